#!/usr/bin/env bash
# Makes tobrin's two packages in build/packages: the ZIP for vendors (the 32-bit tobrin.exe, a
# sample tobrin.ini, the vendor's guide, the licences and the receiving example) and the .deb of
# the Linux desktop program (with its man page). Both come from the release presets, and the same
# commit gives the same bytes wherever it is built: file times are the commit's time.
#
#   package.sh [--sign CERT [--key KEY] [--password-file FILE] [--timestamp URL]]
#              [--company NAME] [--copyright TEXT]
#
#   --sign CERT           sign tobrin.exe and the receiver (Authenticode) with a PKCS#12 file
#                         (.p12, .pfx), or with a PEM certificate and --key; unsigned without it
#   --password-file FILE  the password of the PKCS#12 file or of the key, from a file
#   --timestamp URL       an RFC 3161 time-stamping server (the signature outlives the certificate)
#   --company, --copyright
#                         CompanyName and LegalCopyright of tobrin.exe's version block: one
#                         line of UTF-8 text, at most 256 UTF-16 units (refused otherwise)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '/^#   package.sh/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}
sign_cert="" sign_key="" sign_password_file="" sign_timestamp=""
version_fields=(-UTOBRIN_COMPANY_NAME -UTOBRIN_LEGAL_COPYRIGHT)
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --sign) sign_cert=$(realpath "$2") ;;
    --key) sign_key=$(realpath "$2") ;;
    --password-file) sign_password_file=$(realpath "$2") ;;
    --timestamp) sign_timestamp=$2 ;;
    --company) version_fields[0]=-DTOBRIN_COMPANY_NAME=$2 ;;
    --copyright) version_fields[1]=-DTOBRIN_LEGAL_COPYRIGHT=$2 ;;
    *) usage ;;
  esac
  shift 2
done
for file in "$sign_cert" "$sign_key" "$sign_password_file"; do
  [ -z "$file" ] || [ -r "$file" ] || { echo "package.sh: cannot read $file" >&2; exit 2; }
done
[ -n "$sign_cert" ] || [ -z "$sign_key$sign_password_file$sign_timestamp" ] || usage

bash scripts/setup.sh package
# Every time stamp in the packages is the commit's (outside a git checkout: VERSION's).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y VERSION)
fi
export SOURCE_DATE_EPOCH

# No package from an earlier run is left when this one is refused (a field that cannot be put
# in the version block, a certificate that does not open).
rm -f build/packages/tobrin*.zip build/packages/tobrin*.deb
cmake --preset windows-release "${version_fields[@]}" >/dev/null
cmake --preset linux-release >/dev/null
for preset in windows-release linux-release; do
  cmake --build --preset "$preset" >/dev/null
done
TOBRIN_SIGN_CERT=$sign_cert TOBRIN_SIGN_KEY=$sign_key \
  TOBRIN_SIGN_PASSWORD_FILE=$sign_password_file TOBRIN_SIGN_TIMESTAMP_URL=$sign_timestamp \
  cpack --preset zip >/dev/null
cpack --preset deb >/dev/null
# The time stamp these packages carry, for a second build that must match them.
echo "$SOURCE_DATE_EPOCH" >build/packages/source-date-epoch
ls -1 build/packages/tobrin*.zip build/packages/tobrin*.deb
