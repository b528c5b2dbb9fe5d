#!/usr/bin/env bash
# Installs what the build needs, builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
. scripts/lib/windows-host.sh
choose_windows_build

run_preset() {
  cmake --preset "$1"
  cmake --build --preset "$1"
  shift
  ctest --preset "$@"
}

# Core, framework, the recording platform's contract and the X11 program, natively; then the
# same suites under AddressSanitizer and UndefinedBehaviorSanitizer.
run_preset native native
run_preset sanitize sanitize
# Every parser of outside text, fuzzed for a bounded time each.
run_preset fuzz fuzz

# The deliverable, tobrin.exe (32-bit). Its own checks always run; its tests run under Wine
# where the machine can execute 32-bit code.
if [ "$windows_preset" = windows ]; then
  run_preset windows windows
else
  echo "NOTE: $windows_note; tobrin.exe itself gets its static checks only." >&2
  run_preset windows windows -L static
  run_preset windows-x64 windows-x64
fi
