#!/usr/bin/env bash
# Makes tobrin's two packages in build/packages: the ZIP for vendors (the 32-bit tobrin.exe, a
# sample tobrin.ini, the vendor's guide and the receiving example) and the .deb of the Linux
# desktop program (with its man page). Both come from the release presets.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh package
for preset in windows-release linux-release; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
done
rm -f build/packages/tobrin*.zip build/packages/tobrin*.deb
cpack --preset zip >/dev/null
cpack --preset deb >/dev/null
ls -1 build/packages/tobrin*.zip build/packages/tobrin*.deb
