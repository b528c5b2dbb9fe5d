#!/usr/bin/env bash
# The X11 box: time from start to the box painted on screen, GTK's dialog against the box tobrin
# draws itself (GTK made unloadable), without a window manager and under openbox, side by side
# with the limit: bench_x_minimal's run (connect, find nothing, notify: what every run pays).
# Then the run without a box: instructions (callgrind) and the libraries it loads, which the
# toolkit box must leave as they were. Prints a Markdown report on standard output.
#
#   bash bench/box-start.sh
#
# TOBRIN_BENCH_RUNS sets the runs per command (default 11), interleaved.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${TOBRIN_BENCH_RUNS:-11}
bash scripts/setup.sh >&2
dpkg-query -W -f='${Status}' valgrind 2>/dev/null | grep -q "install ok installed" ||
  apt-get install -y -q --no-install-recommends valgrind >&2
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null
bin=$root/build/native/bin
work=$(mktemp -d)
trap 'for wm in none openbox; do "$root"/tests/tools/x-session stop "$work/x-$wm" || true; done; rm -rf "$work"' EXIT
mkdir "$work/no-gtk" "$work/run"
echo "not a library" >"$work/no-gtk/libgtk-3.so.0"
cd "$work/run"

box_ms() {  # library path: ms from start to the missing-command box painted, one run
  LD_LIBRARY_PATH=$1 TOBRIN_PROBE_TIMING=1 "$bin/tobrin_xprobe" watch TOBRIN_BENCH "$bin/tobrin" \
    /M=TOBRIN_BENCH /D=1 | sed -n 's/^box painted after \([0-9.]*\) ms.*/\1/p'
}
minimal_ms() {
  TOBRIN_PROBE_TIMING=1 "$bin/tobrin_xprobe" watch TOBRIN_BENCH "$bin/bench_x_minimal" TOBRIN_BENCH 1 |
    sed -n 's/^notice after \([0-9.]*\) ms.*/\1/p'
}
stats() { sort -n | awk '{v[NR]=$1} END {printf "%s ms (%s-%s)", v[int((NR+1)/2)], v[1], v[NR]}'; }

echo "# The X11 box: start to box on screen"
echo
echo "$(nproc) cores; $runs runs each, interleaved; median (min-max). The probe looks every few ms:"
echo "a time is at most that much late. GTK $(dpkg-query -W -f='${Version}' libgtk-3-0)."
echo
echo "| desktop | GTK's box | drawn box | limit: a run without a box, to its notice |"
echo "|---|---|---|---|"
for wm in none openbox; do
  wm_argument=()
  [ "$wm" = none ] || wm_argument=("$wm")
  "$root"/tests/tools/x-session start "$work/x-$wm" "${wm_argument[@]}" >/dev/null
  # shellcheck source=/dev/null
  . "$work/x-$wm/session.env"
  : >"$work/toolkit" && : >"$work/drawn" && : >"$work/minimal"
  for _ in $(seq "$runs"); do
    box_ms "" >>"$work/toolkit"
    box_ms "$work/no-gtk" >>"$work/drawn"
    minimal_ms >>"$work/minimal"
  done
  echo "| $wm | $(stats <"$work/toolkit") | $(stats <"$work/drawn") | $(stats <"$work/minimal") |"
done

echo
echo "# The run without a box"
echo
printf '[Bonus]\nCommand=/bin/true\n' >tobrin.ini
valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$bin/tobrin" /M=TOBRIN_BENCH /D=1 \
  >/dev/null 2>"$work/cg.err"
instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err")
libraries=$(LD_DEBUG=files "$bin/tobrin" /M=TOBRIN_BENCH /D=1 2>&1 | grep -c 'calling init:' || true)
gtk=$(LD_DEBUG=files "$bin/tobrin" /M=TOBRIN_BENCH /D=1 2>&1 | grep -c 'libgtk-3' || true)
echo "Instructions: $instructions. Libraries initialised: $libraries, of them GTK's: $gtk."
