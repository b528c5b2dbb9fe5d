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

# Where GTK cannot be loaded, tobrin draws the box itself: a folder whose libgtk-3.so.0 is none.
mkdir "$work/no-gtk"
echo "not a library" >"$work/no-gtk/libgtk-3.so.0"
library_path=""

shoot() {  # name, caption, ini contents
  find "$work" -mindepth 1 -maxdepth 1 ! -name no-gtk -exec rm -rf {} +
  [ -n "$3" ] && printf '%s\n' "$3" >"$work/tobrin.ini"
  (cd "$work" && LD_LIBRARY_PATH=$library_path "$root/build/native/bin/tobrin" </dev/null \
    >/dev/null 2>&1 &)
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

# GTK's box, then the drawn one; each at 96 dpi and at Xft.dpi 192. GTK's also at GDK_SCALE=2,
# as a desktop at 200 % runs it.
shoot x11-box-missing-command "Unable to Install Free Bonus" ""
shoot x11-box-not-found "Free Bonus" $'[Bonus]\nCommand=no-such-bonus'
library_path=$work/no-gtk
shoot x11-drawn-box-missing-command "Unable to Install Free Bonus" ""
shoot x11-drawn-box-not-found "Free Bonus" $'[Bonus]\nCommand=no-such-bonus'
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n'
shoot x11-drawn-box-missing-command-192dpi "Unable to Install Free Bonus" ""
library_path=""
shoot x11-box-missing-command-192dpi "Unable to Install Free Bonus" ""
xprop -root -remove RESOURCE_MANAGER
export GDK_SCALE=2
shoot x11-box-missing-command-gdk-scale-2 "Unable to Install Free Bonus" ""
unset GDK_SCALE
