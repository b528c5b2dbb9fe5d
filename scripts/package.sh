#!/usr/bin/env bash
# Makes tobrin's packages in build/packages:
# - the ZIP for vendors: the 32-bit tobrin.exe, a sample tobrin.ini, the vendor's guide, the release
#   notes, the licences and the receiving example, from the windows-release preset;
# - the Debian source package (debian/) and, built from it by dpkg-buildpackage, the .deb of the
#   Linux desktop program and its debug symbols, for amd64, i386 and arm64 (the two not native to
#   this machine cross-built with Debian's cross toolchains).
# The same commit gives the same bytes wherever it is built: every time stamp is the commit's.
#
#   package.sh [--sign CERT [--key KEY] [--password-file FILE] [--timestamp URL]]
#              [--company NAME] [--copyright TEXT]
#              [--maintainer "NAME <ADDRESS>"] [--homepage URL] [--arch "ARCH ..."] [--zip-only]
#
#   --sign CERT           sign tobrin.exe and the receiver (Authenticode) with a PKCS#12 file
#                         (.p12, .pfx), or with a PEM certificate and --key; unsigned without it
#   --password-file FILE  the password of the PKCS#12 file or of the key, from a file
#   --timestamp URL       an RFC 3161 time-stamping server (the signature outlives the certificate)
#   --company, --copyright
#                         CompanyName and LegalCopyright of tobrin.exe's version block: one
#                         line of UTF-8 text, at most 256 UTF-16 units (refused otherwise)
#   --maintainer, --homepage
#                         who maintains the Debian packages and where they live: the source
#                         package's Maintainer, Upstream-Contact and changelog signature, and its
#                         Homepage (none without it); debian/ holds the defaults
#   --arch                the Debian architectures to build (default "amd64 i386 arm64")
#   --zip-only            the ZIP alone
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=scripts/lib/source-tree.sh
. scripts/lib/source-tree.sh

usage() {
  sed -n '/^#   package.sh/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}
sign_cert="" sign_key="" sign_password_file="" sign_timestamp=""
version_fields=(-UTOBRIN_COMPANY_NAME -UTOBRIN_LEGAL_COPYRIGHT)
maintainer="" homepage="" arches="amd64 i386 arm64" debs=yes
while [ $# -gt 0 ]; do
  if [ "$1" = --zip-only ]; then
    debs=no
    shift
    continue
  fi
  [ $# -ge 2 ] || usage
  case $1 in
    --sign) sign_cert=$(realpath "$2") ;;
    --key) sign_key=$(realpath "$2") ;;
    --password-file) sign_password_file=$(realpath "$2") ;;
    --timestamp) sign_timestamp=$2 ;;
    --company) version_fields[0]=-DTOBRIN_COMPANY_NAME=$2 ;;
    --copyright) version_fields[1]=-DTOBRIN_LEGAL_COPYRIGHT=$2 ;;
    --maintainer) maintainer=$2 ;;
    --homepage) homepage=$2 ;;
    --arch) arches=$2 ;;
    *) usage ;;
  esac
  shift 2
done
for file in "$sign_cert" "$sign_key" "$sign_password_file"; do
  [ -z "$file" ] || [ -r "$file" ] || { echo "package.sh: cannot read $file" >&2; exit 2; }
done
[ -n "$sign_cert" ] || [ -z "$sign_key$sign_password_file$sign_timestamp" ] || usage
# One line of "NAME <ADDRESS>": the control file takes nothing else.
if [ -n "$maintainer" ] && { [[ "$maintainer" == *[[:cntrl:]]* ]] ||
  ! [[ "$maintainer" =~ ^[^\<\>,]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\>$ ]]; }; then
  echo "package.sh: --maintainer must read \"NAME <ADDRESS>\", not \"$maintainer\"" >&2
  exit 2
fi
if [ -n "$homepage" ] && ! [[ "$homepage" =~ ^https?://[^[:space:]]+$ ]]; then
  echo "package.sh: --homepage must be an http or https address, not \"$homepage\"" >&2
  exit 2
fi
if [ "$debs" = yes ]; then
  deb_jobs=()
  for arch in $arches; do deb_jobs+=("deb-$arch"); done
  bash scripts/setup.sh package "${deb_jobs[@]}"
else
  bash scripts/setup.sh package
fi
# Every time stamp in the packages is the commit's (outside a git checkout: VERSION's).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y VERSION)
fi
export SOURCE_DATE_EPOCH
version=$(cat VERSION)
packages=$root/build/packages

# No package from an earlier run is left when this one is refused (a field that cannot be put
# in the version block, a certificate that does not open).
mkdir -p "$packages"
rm -rf "${packages:?}"/tobrin* "$packages/stage"

# Signs the Windows programs of a folder in place, when a certificate was given.
sign_programs() {
  [ -n "$sign_cert" ] || return 0
  local credentials=(-pkcs12 "$sign_cert") program
  [ -z "$sign_key" ] || credentials=(-certs "$sign_cert" -key "$sign_key")
  [ -z "$sign_password_file" ] || credentials+=(-readpass "$sign_password_file")
  [ -z "$sign_timestamp" ] || credentials+=(-ts "$sign_timestamp")
  while IFS= read -r -d '' program; do
    osslsigncode sign "${credentials[@]}" -h sha256 -n tobrin -in "$program" \
      -out "$program.signed" >"$program.log" 2>&1 || {
      echo "package.sh: signing $program failed:" >&2
      cat "$program.log" >&2
      return 1
    }
    mv "$program.signed" "$program"
    rm "$program.log"
  done < <(find "$1" -name '*.exe' -print0 | sort -z)
}

# The ZIP: the vendor's folder as `cmake --install` lays it out, signed, then packed.
top=tobrin-$version-win32
cmake --preset windows-release "${version_fields[@]}" >/dev/null
cmake --build --preset windows-release >/dev/null
cmake --install build/windows-release --prefix "$packages/stage/$top" >/dev/null
sign_programs "$packages/stage/$top"
python3 packaging/windows/pack-zip.py "$packages/stage/$top" "$packages/$top.zip"
rm -rf "$packages/stage"

# The Debian packages, built from the source package's own tree, with the maintainer and home
# page given.
if [ "$debs" = yes ]; then
  work=$root/build/deb
  rm -rf "$work"
  source_tree=$work/tobrin-$version
  mkdir -p "$source_tree"
  copy_source_tree "$source_tree"
  TOBRIN_MAINTAINER=$maintainer TOBRIN_HOMEPAGE=$homepage \
    python3 packaging/linux/set-maintainer.py "$source_tree/debian"
  # Every file dated by the commit, whenever it was checked out or changed: the packages' times
  # are these, clamped to it.
  find "$source_tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  # The source package first, from the clean tree; then each architecture's binary packages.
  (cd "$source_tree" && dpkg-buildpackage -us -uc -S -nc) >"$work/source.log" 2>&1 || {
    cat "$work/source.log" >&2
    exit 1
  }
  native=$(dpkg --print-architecture)
  for arch in $arches; do
    host=()
    [ "$arch" = "$native" ] || host=(-a "$arch")
    (cd "$source_tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
      dpkg-buildpackage -us -uc -b "${host[@]}") >"$work/build-$arch.log" 2>&1 || {
      tail -n 60 "$work/build-$arch.log" >&2
      echo "package.sh: the $arch package did not build (all of it: $work/build-$arch.log)" >&2
      exit 1
    }
  done
  cp "$work"/tobrin_*.dsc "$work"/tobrin_*.tar.* "$work"/tobrin*.deb "$packages/"
fi
# The time stamp these packages carry, for a second build that must match them.
echo "$SOURCE_DATE_EPOCH" >"$packages/source-date-epoch"
find "$packages" -maxdepth 1 -name 'tobrin*' -type f | sort
