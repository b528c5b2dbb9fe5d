# Which Windows build this machine can run under Wine. Sourced by the scripts.
#
# tobrin.exe is a 32-bit program, and 32-bit Wine needs a kernel that executes 32-bit code.
# Some virtual machines run 64-bit user code only; there the same program's 64-bit build is
# run instead, under 64-bit Wine. An emulator registered for 32-bit programs does not count:
# Wine under emulation takes about a minute a program.

host_runs_32bit_code() {
  local entry
  for entry in /proc/sys/fs/binfmt_misc/*; do
    if grep -qs '^enabled' "$entry" && grep -qs '^magic 7f454c46010101' "$entry"; then
      return 1
    fi
  done
  /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

# Sets windows_preset, wine_loader and windows_note.
choose_windows_build() {
  if host_runs_32bit_code; then
    windows_preset=windows
    wine_loader=/usr/lib/wine/wine
    windows_note="tobrin.exe, 32-bit, under 32-bit Wine"
  else
    windows_preset=windows-x64
    wine_loader=/usr/lib/wine/wine64
    windows_note="this machine cannot execute 32-bit code, so the same program's 64-bit build runs under 64-bit Wine"
  fi
}
