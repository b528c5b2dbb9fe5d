#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots: each kind of box that tobrin.exe shows, under Wine on
# a virtual display with a window manager (openbox) for the title bar, at 96 dpi, and one box
# again at 192 dpi (200 % display scaling), where the DPI-aware program draws it sharp at full
# size. Run after scripts/test.sh has built the Windows programs (preset windows).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
[ -n "${TOBRIN_I386_EMULATION:-}" ] || exec tests/tools/i386-emulation bash "$0" "$@"
bin=$root/build/windows/bin
session=$root/build/windows/screenshot-session
work=$(mktemp -d)
trap 'kill "${wm_pid:-0}" 2>/dev/null || true; tests/tools/wine-session stop "$session"; rm -rf "$work"' EXIT

tests/tools/wine-session start "$session" /usr/lib/wine/wine
# shellcheck source=/dev/null
. "$session/session.env"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

shoot() {  # name, caption, ini contents
  rm -rf "${work:?}"/*
  cp "$bin/tobrin.exe" "$work/"
  if [[ "$3" == *not-a-program* ]]; then echo "no program" >"$work/not-a-program.exe"; fi
  [ -n "$3" ] && printf '%s\r\n' "$3" >"$work/tobrin.ini"
  (cd "$work" && "$TOBRIN_WINE" ./tobrin.exe </dev/null >/dev/null 2>&1 &)
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$2\$" | head -n 1)
  sleep 1
  import -frame -window "$id" "docs/screenshots/$1.png"
  xdotool windowactivate --sync "$id" key Return
  # The run is over once its hidden window has gone.
  for _ in $(seq 100); do
    xdotool search --name '^Free Bonus$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  echo "docs/screenshots/$1.png"
}

# Display scaling, as the Control Panel sets it; each program reads it when it starts.
set_dpi() {
  "$TOBRIN_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    </dev/null >/dev/null 2>&1
}

set_dpi 96
shoot box-missing-command "Unable to Install Free Bonus" ""
shoot box-not-found "Free Bonus" $'[Bonus]\r\nCommand=no-such-bonus.exe'
shoot box-bad-format "Free Bonus" $'[Bonus]\r\nCommand=not-a-program.exe'
set_dpi 192
shoot box-missing-command-192dpi "Unable to Install Free Bonus" ""
set_dpi 96
