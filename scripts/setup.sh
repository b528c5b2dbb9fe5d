#!/usr/bin/env bash
# Installs the Debian packages that a job needs, and no more. Safe to run again: it does nothing
# when they are all there.
#   setup.sh native     the Linux program and its tests only (preset native): no Wine, no mingw-w64
#   setup.sh example    build the programs and run the example (Wine, Xvfb, the X11 program)
#   setup.sh package    build the programs and make the ZIP and the .deb
#   setup.sh test       everything: build every configuration, run every test, check the packages
set -euo pipefail

# The Linux program: the compiler, the X libraries and a font, and a virtual display to run it on.
linux_build=(
  cmake ninja-build g++ pkg-config xvfb x11-utils
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-randr0-dev libxft-dev libfontconfig-dev
  fonts-dejavu-core
)
# Both builds and what runs them: the above, mingw-w64 for tobrin.exe and 32-bit Wine for it (its
# wineserver the 64-bit one).
build_and_run=(
  "${linux_build[@]}"
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 wine64
)
# The Linux program and its native tests: the above for Linux, the window managers the X11 tests
# run under (openbox, icewm, fluxbox, xfwm4 with xfconf's settings daemon, twm), GoogleTest, Python for
# the icon check.
window_managers=(openbox icewm fluxbox xfwm4 xfconf twm)
native=("${linux_build[@]}" "${window_managers[@]}" googletest python3)
# dpkg-shlibdeps and file find the .deb's library dependencies; osslsigncode signs tobrin.exe
# when the vendor gives a certificate.
packaging=(dpkg-dev file osslsigncode)
# The test suites' tools: GoogleTest, clang for the fuzz targets, the window managers, window and
# image tools for the end-to-end tests and screenshots, lintian and mandoc for the packages,
# openssl for a throwaway signing certificate, diffoscope to name what differs between two
# builds, and the 64-bit mingw-w64 compiler for the receiver's 64-bit build line.
testing=(
  clang libclang-rt-14-dev googletest clang-format python3
  xdotool imagemagick "${window_managers[@]}" lintian mandoc openssl diffoscope-minimal
  g++-mingw-w64-x86-64-win32
)

packages=()
for job in "${@:-test}"; do
  case $job in
    native) packages+=("${native[@]}") ;;
    example) packages+=("${build_and_run[@]}") ;;
    package) packages+=("${build_and_run[@]}" "${packaging[@]}") ;;
    test) packages+=("${build_and_run[@]}" "${packaging[@]}" "${testing[@]}") ;;
    *)
      echo "setup.sh: unknown job '$job' (native, example, package or test)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -gt 0 ] || exit 0

sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
# 32-bit Wine's packages are of the i386 architecture; the native job needs none of them.
if [[ " ${missing[*]} " == *":i386 "* ]]; then
  dpkg --print-foreign-architectures | grep -qx i386 || "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
