#!/usr/bin/env bash
# Measures tobrin side by side with the limit and with what a product would use instead, in one
# run: wall times (hyperfine, warm Wine server, Xvfb), instruction counts (callgrind), peak
# memory (/usr/bin/time -v), time to the notice, sizes and library lists. Prints a Markdown
# report on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${TOBRIN_BENCH_RUNS:-30}
export TOBRIN_PROBE_TIMING=1

bash scripts/setup.sh >&2
export DEBIAN_FRONTEND=noninteractive
for p in hyperfine valgrind time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    apt-get install -y -q --no-install-recommends "$p" >&2
done
# 32-bit Wine runs under CPU emulation where the kernel runs 64-bit code only.
[ -n "${TOBRIN_I386_EMULATION:-}" ] || exec tests/tools/i386-emulation bash "$0" "$@"
for preset in native windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
done
native=$root/build/native/bin
win=$root/build/windows/bin

work=$(mktemp -d)
x_session=$root/build/native/bench-x-session
wine_session=$root/build/windows/bench-wine-session
cleanup() {
  tests/tools/x-session stop "$x_session" || true
  tests/tools/wine-session stop "$wine_session" || true
  rm -rf "$work"
}
trap cleanup EXIT

median_ms() {  # hyperfine JSON file, command index
  python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]; print('%.1f' % (r['median']*1000))" "$1" "$2"
}

echo "# tobrin benchmark"
echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(. /etc/os-release; echo "$PRETTY_NAME"), kernel $(uname -r), $(/usr/lib/wine/wine --version 2>/dev/null || true), 32-bit programs emulated: $TOBRIN_I386_EMULATION; $runs runs a command."
echo

# --- X11 -------------------------------------------------------------------------------------
tests/tools/x-session start "$x_session"
# shellcheck source=/dev/null
. "$x_session/session.env"
mkdir -p "$work/x11"
cp "$native/tobrin_bonus_standin" "$work/x11/bonus"
printf '[Bonus]\nCommand=./bonus\n' >"$work/x11/tobrin.ini"
cd "$work/x11"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/x11.json" \
  "$native/bench_spawn_only ./bonus" "$native/tobrin" "$native/tobrin /M=TOBRIN_BENCH /D=1" \
  >/dev/null 2>&1
spawn=$(median_ms "$work/x11.json" 0)
plain=$(median_ms "$work/x11.json" 1)
notice=$(median_ms "$work/x11.json" 2)
instr() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>"$work/cg.log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log"
}
instr_spawn=$(instr "$native/bench_spawn_only" ./bonus)
instr_tobrin=$(instr "$native/tobrin" /M=TOBRIN_BENCH /D=1)
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
peak_spawn=$(peak "$native/bench_spawn_only" ./bonus)
peak_tobrin=$(peak "$native/tobrin" /M=TOBRIN_BENCH /D=1)
x_notice=$("$native/tobrin_xprobe" watch TOBRIN_BENCH "$native/tobrin" /M=TOBRIN_BENCH /D=1 |
  sed -n 's/^notice after \([0-9.]*\) ms.*/\1/p')
cd "$root"

echo "## Linux desktop (X11, Xvfb, no window manager)"
echo
echo "| what | median wall time | instructions (callgrind) | peak memory |"
echo "|---|---|---|---|"
echo "| limit: posix_spawn of the bonus only | $spawn ms | $instr_spawn | $peak_spawn KiB |"
echo "| tobrin, bonus started | $plain ms | | |"
echo "| tobrin, bonus started and notice posted | $notice ms | $instr_tobrin | $peak_tobrin KiB |"
echo
python3 -c "import sys; a,b,c=map(float,sys.argv[1:]); print('Ratio to the limit: %.2f (no notice), %.2f (notice); extra: %.1f ms and %.1f ms.' % (b/a, c/a, b-a, c-a))" "$spawn" "$plain" "$notice"
echo "Time from start to the notice received by a listener: ${x_notice:-?} ms."
echo

# --- Windows ---------------------------------------------------------------------------------
tests/tools/wine-session start "$wine_session" /usr/lib/wine/wine
# shellcheck source=/dev/null
. "$wine_session/session.env"
mkdir -p "$work/win"
cp "$win/tobrin.exe" "$win/bench_winexec_only.exe" "$work/win/"
cp "$win/tobrin_bonus_standin.exe" "$work/win/bonus.exe"
printf '[Bonus]\r\nCommand=bonus.exe\r\n' >"$work/win/tobrin.ini"
cd "$work/win"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/win.json" \
  "$TOBRIN_WINE bench_winexec_only.exe" "$TOBRIN_WINE tobrin.exe" \
  "$TOBRIN_WINE cmd /c start \"\" bonus.exe" >/dev/null 2>&1
limit=$(median_ms "$work/win.json" 0)
tob=$(median_ms "$work/win.json" 1)
cmdstart=$(median_ms "$work/win.json" 2)
w_notice=$("$TOBRIN_WINE" "$win/tobrin_probe.exe" watch TOBRIN_BENCH '.\tobrin.exe' /M=TOBRIN_BENCH /D=1 </dev/null |
  tr -d '\r' | sed -n 's/^notice after \([0-9.]*\) ms.*/\1/p')
cd "$root"

echo "## Windows (32-bit Wine, warm server, Xvfb; 32-bit programs emulated: $TOBRIN_I386_EMULATION)"
echo
echo "| what | median wall time |"
echo "|---|---|"
echo "| limit: a program that only calls WinExec on the command | $limit ms |"
echo "| tobrin.exe | $tob ms |"
echo "| instead: cmd /c start \"\" <command> | $cmdstart ms |"
echo
python3 -c "import sys; a,b,c=map(float,sys.argv[1:]); print('Ratio to the limit: %.2f; to cmd /c start: %.2f.' % (b/a, b/c))" "$limit" "$tob" "$cmdstart"
echo "Time from start to the notice received by a listener: ${w_notice:-?} ms (includes Wine's program start)."
echo

echo "## Sizes and libraries"
echo
echo "| program | size | needs |"
echo "|---|---|---|"
echo "| tobrin.exe (32-bit) | $(stat -c %s build/windows/bin/tobrin.exe) bytes | $(i686-w64-mingw32-objdump -p build/windows/bin/tobrin.exe | sed -n 's/.*DLL Name: //p' | tr '\n' ' ') |"
echo "| tobrin (X11) | $(stat -c %s "$native/tobrin") bytes | $(ldd "$native/tobrin" | awk '{print $1}' | grep -v linux-vdso | tr '\n' ' ') |"
