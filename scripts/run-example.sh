#!/usr/bin/env bash
# Builds tobrin and runs its main job on the bundled example folder (example/), with /M and /D,
# watched from outside: first tobrin.exe under Wine on a virtual X display, then the Linux
# desktop program on the X display (its own Xvfb when there is none). Prints, for each, the
# command that was started, the box that was shown if any, and the notice received.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
# 32-bit Wine runs under CPU emulation where the kernel runs 64-bit code only.
[ -n "${TOBRIN_I386_EMULATION:-}" ] || exec tests/tools/i386-emulation bash "$0" "$@"

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" >/dev/null
}
build windows
bin=$root/build/windows/bin

work=$(mktemp -d)
session=$root/build/windows/example-session
x_session=$root/build/native/example-x-session
cleanup() {
  tests/tools/wine-session stop "$session" || true
  tests/tools/x-session stop "$x_session" || true
  rm -rf "$work" "$work.bonus.log"
}
trap cleanup EXIT

cp example/tobrin.ini "$work/"
cp "$bin/tobrin.exe" "$work/"
cp "$bin/tobrin_bonus_standin.exe" "$work/bonus_setup.exe"

tests/tools/wine-session start "$session" /usr/lib/wine/wine
# shellcheck source=/dev/null
. "$session/session.env"
TOBRIN_STANDIN_LOG=$("$TOBRIN_WINE" winepath -w "$work.bonus.log" 2>/dev/null)
export TOBRIN_STANDIN_LOG

emulation=""
[ "$TOBRIN_I386_EMULATION" = none ] || emulation=", emulated by $TOBRIN_I386_EMULATION"
echo "== Windows: tobrin.exe (32-bit) under 32-bit Wine$emulation"
echo "Folder: example/ (tobrin.ini: $(grep '^Command=' example/tobrin.ini))"
echo "Command line: tobrin.exe /M=TOBRIN_EXAMPLE_DONE /D=7"
echo
(cd "$work" && "$TOBRIN_WINE" "$bin/tobrin_probe.exe" watch TOBRIN_EXAMPLE_DONE \
  '.\tobrin.exe' /M=TOBRIN_EXAMPLE_DONE /D=7 </dev/null | tr -d '\r')

# The bonus program is not waited for by tobrin; give it a moment to note its start.
for _ in $(seq 50); do [ -s "$work.bonus.log" ] && break; sleep 0.1; done
if [ -s "$work.bonus.log" ]; then
  sed -n 's/^started /started: /p' "$work.bonus.log" | tr -d '\r'
else
  echo "started: nothing"
fi

echo
echo "== Linux desktop: tobrin on X11"
build native
rm -rf "${work:?}"/* "$work.bonus.log"
cp example/tobrin.ini "$work/"
# tobrin beside the bonus program, as a product ships them: a bare command name is looked for in
# tobrin's own folder (then PATH), never in the current folder.
cp "$root/build/native/bin/tobrin" "$work/"
cp "$root/build/native/bin/tobrin_bonus_standin" "$work/bonus_setup.exe"
export TOBRIN_STANDIN_LOG=$work.bonus.log
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  tests/tools/x-session start "$x_session"
  # shellcheck source=/dev/null
  . "$x_session/session.env"
  echo "(no X display: using an Xvfb of its own, $DISPLAY)"
fi
(cd "$work" && "$root/build/native/bin/tobrin_xprobe" watch TOBRIN_EXAMPLE_DONE \
  "$work/tobrin" /M=TOBRIN_EXAMPLE_DONE /D=7)
for _ in $(seq 50); do [ -s "$work.bonus.log" ] && break; sleep 0.1; done
if [ -s "$work.bonus.log" ]; then
  sed -n 's/^started /started: bonus_setup.exe /p' "$work.bonus.log"
else
  echo "started: nothing"
fi
