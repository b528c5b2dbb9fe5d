#!/usr/bin/env bash
# Measures the Linux program's start-up with the C++ runtime linked in (-static-libstdc++) and
# with Debian's shared libstdc++, side by side with the protocol-limit program: instructions of a
# whole run (callgrind, the dynamic loader included) and interleaved wall times, each run
# starting /bin/true from a tobrin.ini on an Xvfb without a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${TOBRIN_BENCH_RUNS:-40}
for p in valgrind; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >&2
done
flags=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTOBRIN_TESTS=OFF)
for linking in static shared; do
  option=ON
  [ "$linking" = static ] || option=OFF
  cmake -S . -B "build/bench-$linking" "${flags[@]}" -DTOBRIN_STATIC_LIBSTDCXX=$option >/dev/null
  cmake --build "build/bench-$linking" --target tobrin >/dev/null
done
cmake --preset native >/dev/null
cmake --build --preset native --target bench_x_minimal >/dev/null

work=$(mktemp -d)
session=$work/x
trap 'tests/tools/x-session stop "$session" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
tests/tools/x-session start "$session" >/dev/null
# shellcheck source=/dev/null
. "$session/session.env"
printf '[Bonus]\nCommand=/bin/true\n' >"$work/tobrin.ini"
cd "$work"
static=$root/build/bench-static/bin/tobrin
shared=$root/build/bench-shared/bin/tobrin
minimal=$root/build/native/bin/bench_x_minimal

echo "| program | size (bytes) | libraries loaded | instructions of a run (callgrind) |"
echo "|---|---:|---:|---:|"
for pair in "tobrin, libstdc++ linked in|$static /M=BENCH /D=1" \
  "tobrin, shared libstdc++|$shared /M=BENCH /D=1" "limit: bench_x_minimal|$minimal BENCH 1 /bin/true"; do
  label=${pair%%|*}
  read -r -a command <<<"${pair#*|}"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "${command[@]}" >/dev/null 2>"$work/cg.err"
  instructions=$(sed -n 's/.*Collected : //p' "$work/cg.err")
  libraries=$(ldd "${command[0]}" | grep -c '=>')
  echo "| $label | $(stat -c %s "${command[0]}") | $libraries | $instructions |"
done
echo
echo "Wall time of a run, ms, $runs interleaved rounds (median min max):"
python3 "$root/bench/interleave.py" "$runs" "$static /M=BENCH /D=1" "$shared /M=BENCH /D=1" \
  "$minimal BENCH 1 /bin/true" | paste <(printf '%s\n' "libstdc++ linked in" "shared libstdc++" "limit") -
