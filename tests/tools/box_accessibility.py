"""What a screen reader finds of tobrin's box, and OK pressed through it.

Run on a D-Bus session with the accessibility bus (check-box-accessibility starts both):
    box_accessibility.py BIN_DIR
For each box, tobrin runs in a folder of its own under tobrin_xprobe, which leaves the box
alone and reports the notice and the exit status. The box must be in the accessibility tree as
an alert or dialog named by its caption, holding its text as a label, its icon named by what it
says and an OK button; OK's action must close it and let the run go on to its notice.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

BOXES = [
    # caption, text, icon, tobrin.ini
    ("Unable to Install Free Bonus", "Your Free Bonus could not be installed!", "Information", None),
    ("Free Bonus",
     "Unable to locate Free Bonus installation program.\n"
     "Assure that the proper disc in in the drive and try again.",
     "Error", "[Bonus]\nCommand=no-such-bonus\n"),
]
TIMEOUT = 60


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_box(caption, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            application = desktop.getChildAtIndex(i)
            if application is None or application.name != "tobrin":
                continue
            for window in (application.getChildAtIndex(j) for j in range(application.childCount)):
                if window is not None and window.name == caption:
                    return window
        time.sleep(0.2)
    return None


def check_box(bin_dir, caption, text, icon, ini):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        if ini is not None:
            with open(os.path.join(folder, "tobrin.ini"), "w") as f:
                f.write(ini)
        watch = subprocess.Popen(
            [os.path.join(bin_dir, "tobrin_xprobe"), "watch", "--leave-boxes", "TOBRIN_A11Y",
             os.path.join(bin_dir, "tobrin"), "/M=TOBRIN_A11Y", "/D=7"],
            cwd=folder, stdout=subprocess.PIPE, text=True)
        box = find_box(caption, time.time() + TIMEOUT)
        if box is None:
            watch.kill()
            return [f"{caption}: no accessible box named by its caption"]
        parts = list(walk(box))
        if box.getRoleName() not in ("alert", "dialog"):
            failures.append(f"{caption}: the box is a {box.getRoleName()}")
        labels = [p.name for p in parts if p.getRoleName() == "label"]
        if text not in labels:
            failures.append(f"{caption}: no label holds the text; labels: {labels}")
        icons = [p.name for p in parts if p.getRoleName() == "icon"]
        if icons != [icon]:
            failures.append(f"{caption}: icons {icons}, not [{icon!r}]")
        buttons = [p for p in parts if p.getRoleName() == "push button"]
        if [b.name for b in buttons] != ["OK"]:
            failures.append(f"{caption}: buttons {[b.name for b in buttons]}, not ['OK']")
        else:
            action = buttons[0].queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            if "click" not in names:
                failures.append(f"{caption}: OK has no click action: {names}")
            else:
                action.doAction(names.index("click"))
        try:
            report, _ = watch.communicate(timeout=TIMEOUT + 5)
        except subprocess.TimeoutExpired:
            watch.kill()
            return failures + [f"{caption}: the run did not end after OK"]
        for line in ("notice: TOBRIN_A11Y, wParam 0, lParam 7", "exit code: 0"):
            if line not in report.splitlines():
                failures.append(f"{caption}: the run did not end with \"{line}\":\n{report}")
    print(f"{caption}: {box.getRoleName()}, label, icon {icon}, OK pressed through its action"
          if not failures else "\n".join(failures))
    return failures


def wait_for_registry(deadline):
    # The registry is started on the first request, and on a busy machine its first start may
    # fail (it could not open the display yet) and be started again. An application that appears
    # before it stands is not listed: the boxes are shown only once it answers.
    while time.time() < deadline:
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            if desktop is not None and desktop.childCount >= 0:
                return True
        except Exception:
            pass
        time.sleep(0.2)
    return False


def main():
    bin_dir = sys.argv[1]
    # Asked twice, a second apart: a registry that died at its first start is started again by
    # the second request, before any box is shown.
    for _ in range(2):
        if not wait_for_registry(time.time() + TIMEOUT):
            print("the accessibility registry never answered")
            return 1
        time.sleep(1)
    failures = []
    for caption, text, icon, ini in BOXES:
        failures += check_box(bin_dir, caption, text, icon, ini)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
