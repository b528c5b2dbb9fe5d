#!/usr/bin/env bash
# Builds the demo product's installers from a folder that holds the files they install
# (tobrin.exe, tobrin.ini, notice_receiver.exe as the product's program, free-bonus.exe as the
# bonus program), into OUTPUT:
#   demo-product-setup.exe          NSIS, starts tobrin at the end of setup
#   demo-product-start-product.exe  NSIS, starts the product's program, which starts tobrin
#   demo-product.msi                Windows Installer (wixl): starts tobrin, or, installed with
#                                   START_PRODUCT=1, the product's program
#
#   build-installers.sh FILES OUTPUT
# Needs Debian's nsis, wixl and msitools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
files=$(realpath "$1")
mkdir -p "$2"
output=$(realpath "$2")

makensis -V2 -DFILES="$files" -DOUTFILE="$output/demo-product-setup.exe" "$here/demo-product.nsi"
makensis -V2 -DFILES="$files" -DOUTFILE="$output/demo-product-start-product.exe" -DSTART_PRODUCT \
  "$here/demo-product.nsi"

# wixl takes source paths relative to where it runs; it warns about the Directory of the two
# custom actions, which it leaves out, and which the second step writes.
(cd "$files" && wixl -D FILES=. -o "$output/demo-product.msi" "$here/demo-product.wxs") 2>&1 |
  { grep -v -e "has no property named 'Directory'" -e "custom_action_add: assertion 'Source != NULL'" \
    -e '^$' || true; } >&2
python3 "$here/wixl-directory-actions.py" "$here/demo-product.wxs" "$output/demo-product.msi"
