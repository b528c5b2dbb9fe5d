#!/usr/bin/env bash
# Installs the Debian packages that a job needs, and no more. Safe to run again: it does nothing
# when they are all there.
#   setup.sh native     the Linux program and its tests only (preset native): no Wine, no mingw-w64
#   setup.sh example    build the programs and run the example (Wine, Xvfb, the X11 program)
#   setup.sh package    build the programs and make the ZIP
#   setup.sh deb-ARCH   build the Debian packages for ARCH (amd64, i386, arm64): natively, or
#                       cross-built with Debian's cross toolchain and ARCH's libraries
#   setup.sh test       everything: build every configuration, run every test, make and check
#                       the packages of every architecture
set -euo pipefail

# The X libraries the Linux program builds against (debian/control's Build-Depends too).
x11_libraries=(libx11-dev libx11-xcb-dev libxcb1-dev libxcb-randr0-dev libxft-dev libfontconfig-dev)
# The Linux program: the compiler, the X libraries and a font, a virtual display to run it on, and
# GTK 3 for its box (the toolkit's dialog; without it the box tobrin draws itself).
linux_build=(
  cmake ninja-build g++ pkg-config xvfb x11-utils "${x11_libraries[@]}" fonts-dejavu-core
  libgtk-3-0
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
# the icon check, XTest for the probe's clicks, and what a screen reader reads the box through (the
# accessibility bus and its Python client, on a D-Bus session of the test's own).
window_managers=(openbox icewm fluxbox xfwm4 xfconf twm)
box_testing=(libxtst-dev at-spi2-core python3-pyatspi dbus-daemon)
native=("${linux_build[@]}" "${window_managers[@]}" googletest python3 "${box_testing[@]}")
# osslsigncode signs tobrin.exe when the vendor gives a certificate; Python packs the ZIP.
packaging=(osslsigncode python3)
# What the Debian packages are built with (debian/control's Build-Depends besides the libraries).
deb_tools=(dpkg-dev debhelper fakeroot file cmake ninja-build pkgconf)
native_arch=$(dpkg --print-architecture)
# The test suites' tools: GoogleTest, clang for the fuzz targets, the window managers, window and
# image tools for the end-to-end tests and screenshots, lintian and mandoc for the packages,
# openssl for a throwaway signing certificate, reprotest (with disorderfs) to build the packages
# twice under varied conditions and diffoscope to name what differs, qemu-user to run the
# packages of other architectures, the 64-bit mingw-w64 compiler for the receiver's 64-bit
# build line, and NSIS, wixl and msitools for the installer examples.
testing=(
  clang libclang-rt-14-dev googletest clang-format python3
  xdotool imagemagick "${window_managers[@]}" "${box_testing[@]}" lintian mandoc openssl diffoscope-minimal
  reprotest disorderfs faketime locales-all qemu-user g++-mingw-w64-x86-64-win32
  nsis wixl msitools
)
every_arch=(amd64 i386 arm64)

packages=()
# What building the Debian packages for one architecture needs.
add_deb_build() {
  packages+=("${deb_tools[@]}")
  if [ "$1" = "$native_arch" ]; then
    packages+=("${x11_libraries[@]}")
  else
    # The C++ runtime of that architecture too: dpkg-shlibdeps reads its dependencies from it.
    packages+=("crossbuild-essential-$1" "libstdc++6:$1" "${x11_libraries[@]/%/:$1}")
  fi
}
for job in "${@:-test}"; do
  case $job in
    native) packages+=("${native[@]}") ;;
    example) packages+=("${build_and_run[@]}") ;;
    package) packages+=("${build_and_run[@]}" "${packaging[@]}") ;;
    deb-*) add_deb_build "${job#deb-}" ;;
    test)
      packages+=("${build_and_run[@]}" "${packaging[@]}" "${testing[@]}")
      for arch in "${every_arch[@]}"; do add_deb_build "$arch"; done
      ;;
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
# Packages of another architecture (32-bit Wine's are i386; the cross builds' libraries) need it
# added to dpkg first; the native job needs none of them.
for package in "${missing[@]}"; do
  case $package in
    *:*)
      arch=${package##*:}
      dpkg --print-foreign-architectures | grep -qx "$arch" ||
        "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
      ;;
  esac
done
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
