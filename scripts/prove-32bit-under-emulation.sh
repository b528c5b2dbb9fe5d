#!/usr/bin/env bash
# On a machine whose kernel cannot execute 32-bit code, runs the 32-bit tobrin.exe itself under
# 32-bit Wine anyway, with every 32-bit Linux program emulated by qemu-user (registered through
# binfmt_misc for this run only). Slow (about a minute for each program Wine starts), so it is
# not part of the test command: it runs the unit suite and the bundled example once, to show
# that the 32-bit build behaves as the 64-bit one that the test command exercises.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
export DEBIAN_FRONTEND=noninteractive
dpkg-query -W qemu-user-static >/dev/null 2>&1 || apt-get install -y -q --no-install-recommends qemu-user-static

misc=/proc/sys/fs/binfmt_misc
[ -e "$misc/register" ] || mount -t binfmt_misc binfmt_misc "$misc"
for kind in 02 03; do  # executables and shared objects
  name=tobrin-i386-$kind
  [ -e "$misc/$name" ] && echo -1 >"$misc/$name"
  echo ":$name:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x$kind\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F" >"$misc/register"
done
session=$root/build/windows/qemu-session
cleanup() {
  tests/tools/wine-session stop "$session" || true
  for kind in 02 03; do [ -e "$misc/tobrin-i386-$kind" ] && echo -1 >"$misc/tobrin-i386-$kind"; done
}
trap cleanup EXIT

cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
bin=$root/build/windows/bin

started=$(date +%s)
tests/tools/wine-session start "$session" /usr/lib/wine/wine
echo "32-bit Wine session ready after $(($(date +%s) - started)) s"
export TOBRIN_WINE_SESSION=$session

echo "== unit suite, 32-bit build"
tests/tools/wine-run "$root/build/windows/tests/unit/tobrin_unit_tests.exe" --gtest_brief=1 | tr -d '\r' | tail -n 3

echo "== the example, 32-bit tobrin.exe"
work=$(mktemp -d)
cp example/tobrin.ini "$bin/tobrin.exe" "$work/"
cp "$bin/tobrin_bonus_standin.exe" "$work/bonus_setup.exe"
# shellcheck source=/dev/null
. "$session/session.env"
TOBRIN_STANDIN_LOG=$("$TOBRIN_WINE" winepath -w "$work.bonus.log" 2>/dev/null | tr -d '\r')
export TOBRIN_STANDIN_LOG
(cd "$work" && "$TOBRIN_WINE" "$bin/tobrin_probe.exe" watch TOBRIN_EXAMPLE_DONE \
  '.\tobrin.exe' /M=TOBRIN_EXAMPLE_DONE /D=7 </dev/null | tr -d '\r')
for _ in $(seq 1200); do [ -s "$work.bonus.log" ] && break; sleep 0.1; done
sed -n 's/^started /started: /p' "$work.bonus.log" 2>/dev/null | tr -d '\r' || echo "started: nothing"
rm -rf "$work" "$work.bonus.log"
echo "done after $(($(date +%s) - started)) s"
