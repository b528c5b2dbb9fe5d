#!/usr/bin/env bash
# Runs tobrin's main job on the bundled example as a product runs it: the product's own program
# (the notice receiver of example/) starts tobrin with /M and /D in the folder that holds
# tobrin.ini and waits for tobrin's notice. First tobrin.exe under Wine on a virtual X display,
# then the Linux desktop program on the X display (its own Xvfb when there is none). Builds only
# the programs it runs, as they ship (the release presets).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh example
# 32-bit Wine runs under CPU emulation where the kernel runs 64-bit code only.
[ -n "${TOBRIN_I386_EMULATION:-}" ] || exec tests/tools/i386-emulation bash "$0" "$@"
# shellcheck source=scripts/lib/example-folder.sh
. scripts/lib/example-folder.sh

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" >/dev/null
}

work=$(mktemp -d)
session=$root/build/windows-release/example-session
x_session=$root/build/linux-release/example-x-session
cleanup() {
  tests/tools/wine-session stop "$session" || true
  tests/tools/x-session stop "$x_session" || true
  rm -rf "$work"
}
trap cleanup EXIT
failed=0

build windows-release
mkdir "$work/windows"
make_example_folder "$work/windows" build/windows-release/bin .exe
tests/tools/wine-session start "$session" /usr/lib/wine/wine

emulation=""
[ "$TOBRIN_I386_EMULATION" = none ] || emulation=", emulated by $TOBRIN_I386_EMULATION"
echo "== Windows: tobrin.exe (32-bit) under 32-bit Wine$emulation"
echo "Folder: example/ (tobrin.ini: $(grep '^Command=' example/tobrin.ini))"
echo "The product's program: notice_receiver.exe, which runs tobrin.exe /M=TOBRIN_EXAMPLE_DONE /D=7"
echo
(cd "$work/windows" &&
  TOBRIN_WINE_SESSION=$session "$root/tests/tools/wine-run" ./notice_receiver.exe | tr -d '\r') ||
  failed=1
print_bonus_start "$work/windows"

echo
echo "== Linux desktop: tobrin on X11"
build linux-release
mkdir "$work/linux"
# tobrin beside the bonus program, as a product ships them: a bare command name is looked for in
# tobrin's own folder (then PATH), never in the current folder.
make_example_folder "$work/linux" build/linux-release/bin ""
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  tests/tools/x-session start "$x_session"
  # shellcheck source=/dev/null
  . "$x_session/session.env"
  echo "(no X display: using an Xvfb of its own, $DISPLAY)"
fi
echo "The product's program: notice_receiver, which runs ./tobrin /M=TOBRIN_EXAMPLE_DONE /D=7"
echo
(cd "$work/linux" && ./notice_receiver ./tobrin) || failed=1
print_bonus_start "$work/linux"
exit "$failed"
