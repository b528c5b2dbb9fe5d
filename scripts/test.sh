#!/usr/bin/env bash
# Installs what the build and the tests need, builds every configuration, runs every test, and
# makes and checks the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

# Configures, builds and tests one preset; words after the name wrap the test run.
run_preset() {
  cmake --preset "$1"
  cmake --build --preset "$1"
  "${@:2}" ctest --preset "$1"
}

# Core, framework, the recording platform's contract and the X11 program, natively; then the
# same suites under AddressSanitizer and UndefinedBehaviorSanitizer.
run_preset native
run_preset sanitize
# Every parser of outside text, fuzzed for a bounded time each.
run_preset fuzz

# The deliverable, tobrin.exe (32-bit): its image checks, then every Wine suite on it, under
# 32-bit Wine; on a kernel that runs 64-bit code only, with the 32-bit programs under CPU emulation.
run_preset windows tests/tools/i386-emulation

# The packages as their users meet them: the vendors' ZIP, and the source package and the .debs of
# every architecture, installed, run and removed; then as a vendor relies on them: signed, their
# fields; last, built twice under varied conditions to the same bytes.
bash scripts/package.sh
tests/tools/check-packages
tests/tools/check-vendor-build
# The ZIP's installer examples, built with NSIS and wixl, installed and removed under 32-bit Wine.
tests/tools/i386-emulation tests/tools/check-installers
tests/tools/check-reproducible
