#!/usr/bin/env bash
# The X11 tobrin at the protocol limit: round trips and wall times of a run with /M and /D, side
# by side with bench_x_minimal (the same job, each step in one flight), by number of top-level
# windows, without a window manager and under openbox and icewm (the deepest tree), directly and
# through relays that add 2 ms and 10 ms each way. Round trips are counted twice, not timed: by a relay
# that reads the protocol, and by a counter of the program's waits of 2 ms or more through the
# delaying relay (each counts a large flight more than once where its replies arrive in
# pieces). Also instructions (callgrind) and peak memory of one run on an empty display. Prints
# a Markdown report on standard output.
#
#   bash bench/x11-scaling.sh [--before OLD_TOBRIN]
#
# --before adds the round trips and wall times of another tobrin binary (an older build) to the
# tables. TOBRIN_BENCH_RUNS sets the runs per command (default 11); TOBRIN_BENCH_COUNTS the window
# counts (default "0 50 200 1000 3000"); TOBRIN_BENCH_WMS the window managers (default "none openbox
# icewm"; also fluxbox, xfwm4, twm, and metacity, mutter, kwin_x11 and i3, installed when named).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
before=""
[ "${1:-}" = --before ] && before=$(realpath "$2")
runs=${TOBRIN_BENCH_RUNS:-11}
counts=${TOBRIN_BENCH_COUNTS:-"0 50 200 1000 3000"}
latency_counts="0 50 200"
wms=${TOBRIN_BENCH_WMS:-none openbox icewm}

bash scripts/setup.sh >&2
export DEBIAN_FRONTEND=noninteractive
extra=()
for wm in $wms; do
  case $wm in
    metacity | mutter) extra+=("$wm") ;;
    kwin_x11) extra+=(kwin-x11) ;;
    i3) extra+=(i3-wm) ;;
  esac
done
for p in valgrind time "${extra[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    apt-get install -y -q --no-install-recommends "$p" >&2
done
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null
bin=$root/build/native/bin

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for wm in $wms; do "$root"/tests/tools/x-session stop "$work/x-$wm" || true; done
  rm -f /tmp/.X11-unix/X"${relay_display:-none}" /tmp/.X11-unix/X"${slow_display:-none}" \
    /tmp/.X11-unix/X"${slower_display:-none}"
  rm -rf "$work"
}
trap cleanup EXIT

free_display() {  # the first display number from $1 on with no socket
  local n=$1
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo "$n"
}

mkdir -p "$work/run"
cp "$bin/tobrin_bonus_standin" "$work/run/bonus"
printf '[Bonus]\nCommand=./bonus\n' >"$work/run/tobrin.ini"
cd "$work/run"
tobrin_cmd="$bin/tobrin /M=TOBRIN_BENCH /D=1"
minimal_cmd="$bin/bench_x_minimal TOBRIN_BENCH 1"
before_cmd="${before:+$before /M=TOBRIN_BENCH /D=1}"

waits() {  # command...: the waits of 2 ms or more of one run through the delaying relay
  rm -f "$work/waits.txt"
  DISPLAY=:$slow_display LD_PRELOAD=$bin/libbench_x_wait_counter.so TOBRIN_WAITS_FILE=$work/waits.txt \
    TOBRIN_WAITS_MIN_US=2000 "$@" >/dev/null 2>&1
  sed -n 's/^waits \([0-9]*\)$/\1/p' "$work/waits.txt" | head -n 1
}

round_trips() {  # display, command...: the round trips of one run through the counting relay
  local report=$work/relay.txt
  : >"$report"
  DISPLAY=:$relay_display "$@" >/dev/null 2>&1
  for _ in $(seq 50); do [ -s "$report" ] && break; sleep 0.05; done
  sed -n 's/.*round_trips \([0-9]*\).*/\1/p' "$report" | tail -n 1
}

cell() { awk '{printf "%s ms (%s-%s)", $1, $2, $3}'; }

echo "# X11 round trips and wall times by number of windows"
echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(. /etc/os-release; echo "$PRETTY_NAME"), kernel $(uname -r); Xvfb $(dpkg-query -W -f='${Version}' xvfb), openbox $(dpkg-query -W -f='${Version}' openbox); $runs runs a command, interleaved; wall times as median (min-max)."
echo

declare -A latency_rows
for wm in $wms; do
  "$root"/tests/tools/x-session start "$work/x-$wm" "$([ "$wm" != none ] && echo "$wm" || true)"
  # shellcheck source=/dev/null
  . "$work/x-$wm/session.env"
  display=${DISPLAY#:}
  relay_display=$(free_display $((display + 100)))
  "$bin/bench_x_relay" "$relay_display" "$display" 0 "$work/relay.txt" &
  pids+=($!)
  slow_display=$(free_display $((relay_display + 1)))
  "$bin/bench_x_relay" "$slow_display" "$display" 2000 "$work/slow.txt" &
  pids+=($!)
  slower_display=$(free_display $((slow_display + 1)))
  "$bin/bench_x_relay" "$slower_display" "$display" 10000 "$work/slower.txt" &
  pids+=($!)
  sleep 0.5

  echo "## Window manager: $wm"
  echo
  echo "| top-level windows | round trips: tobrin | limit | ${before:+before |} waits: tobrin | limit | wall time: tobrin | limit | ${before:+before |} ratio |"
  echo "|---|---|---|${before:+---|}---|---|---|---|${before:+---|}---|"
  for n in $counts; do
    exec {to_windows}> >(exec "$bin/bench_x_windows" "$n" >"$work/windows.out")
    windows_pid=$!
    for _ in $(seq 1200); do grep -q ready "$work/windows.out" 2>/dev/null && break; sleep 0.1; done
    rt_tobrin=$(round_trips $tobrin_cmd)
    rt_minimal=$(round_trips $minimal_cmd)
    rt_before=""
    [ -n "$before" ] && rt_before=$(round_trips $before_cmd)
    # shellcheck disable=SC2086
    waits_tobrin=$(waits $tobrin_cmd)
    # shellcheck disable=SC2086
    waits_minimal=$(waits $minimal_cmd)
    mapfile -t times < <(python3 "$root/bench/interleave.py" "$runs" "$tobrin_cmd" "$minimal_cmd" ${before:+"$before_cmd"})
    ratio=$(python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "${times[0]%% *}" "${times[1]%% *}")
    echo "| $n | $rt_tobrin | $rt_minimal | ${before:+$rt_before |} $waits_tobrin | $waits_minimal | $(cell <<<"${times[0]}") | $(cell <<<"${times[1]}") | ${before:+$(cell <<<"${times[2]}") |} $ratio |"
    if [[ " $latency_counts " == *" $n "* ]]; then
      # The old program takes minutes a run with windows on a slow link: it is timed at 0 only.
      slow_before=""
      [ "$n" = 0 ] && slow_before=$before_cmd
      for link in "2 ms:$slow_display" "10 ms:$slower_display"; do
        mapfile -t slow < <(DISPLAY=:${link#*:} python3 "$root/bench/interleave.py" "$runs" "$tobrin_cmd" "$minimal_cmd" ${slow_before:+"$slow_before"})
        ratio=$(python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "${slow[0]%% *}" "${slow[1]%% *}")
        before_cell=""
        [ -n "$before" ] && before_cell="$( [ -n "$slow_before" ] && cell <<<"${slow[2]}" || echo "not run") |"
        latency_rows[$wm-$n]+="| ${link%%:*} | $wm | $n | $(cell <<<"${slow[0]}") | $(cell <<<"${slow[1]}") | $before_cell $ratio |"$'\n'
      done
    fi
    exec {to_windows}>&-
    wait "$windows_pid" 2>/dev/null || true
    rm -f "$work/windows.out"
  done
  echo

  if [ "$wm" = none ]; then
    instr() {
      valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>"$work/cg.log"
      sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log"
    }
    peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
    echo "On the empty display: instructions (callgrind) and peak memory of one run."
    echo
    echo "| program | instructions | peak memory |"
    echo "|---|---|---|"
    # shellcheck disable=SC2086
    echo "| tobrin | $(instr $tobrin_cmd) | $(peak $tobrin_cmd) KiB |"
    # shellcheck disable=SC2086
    [ -n "$before" ] && echo "| before | $(instr $before_cmd) | $(peak $before_cmd) KiB |"
    # shellcheck disable=SC2086
    echo "| limit (bench_x_minimal) | $(instr $minimal_cmd) | $(peak $minimal_cmd) KiB |"
    echo
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pids=()
  rm -f "/tmp/.X11-unix/X$relay_display" "/tmp/.X11-unix/X$slow_display" "/tmp/.X11-unix/X$slower_display"
  "$root"/tests/tools/x-session stop "$work/x-$wm"
done

echo "## Through relays that add 2 ms and 10 ms each way (a remote display)"
echo
echo "| link, each way | window manager | top-level windows | tobrin | limit | ${before:+before |} ratio |"
echo "|---|---|---|---|---|${before:+---|}---|"
for wm in $wms; do
  for n in $latency_counts; do
    [ -n "${latency_rows[$wm-$n]:-}" ] && printf '%s' "${latency_rows[$wm-$n]}"
  done
done
