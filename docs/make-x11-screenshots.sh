#!/usr/bin/env bash
# Takes the screenshots of the Linux desktop program's boxes in docs/screenshots, on Xvfb under
# openbox for the title bar. Run after scripts/test.sh has built the native programs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
session=$root/build/native/screenshot-x-session
work=$(mktemp -d)
trap 'tests/tools/x-session stop "$session"; rm -rf "$work"' EXIT
tests/tools/x-session start "$session" openbox
# shellcheck source=/dev/null
. "$session/session.env"

shoot() {  # name, caption, ini contents
  rm -rf "${work:?}"/*
  [ -n "$3" ] && printf '%s\n' "$3" >"$work/tobrin.ini"
  (cd "$work" && "$root/build/native/bin/tobrin" </dev/null >/dev/null 2>&1 &)
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$2\$" | head -n 1)
  sleep 0.5
  import -frame -window "$id" "docs/screenshots/$1.png"
  xdotool key --window "$id" Return 2>/dev/null || true
  for _ in $(seq 100); do
    xdotool search --name '^Free Bonus$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  echo "docs/screenshots/$1.png"
}

shoot x11-box-missing-command "Unable to Install Free Bonus" ""
shoot x11-box-not-found "Free Bonus" $'[Bonus]\nCommand=no-such-bonus'
# The same box at 192 dpi: every size follows the font.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n'
shoot x11-box-missing-command-192dpi "Unable to Install Free Bonus" ""
xprop -root -remove RESOURCE_MANAGER
