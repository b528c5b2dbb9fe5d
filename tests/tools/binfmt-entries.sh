# Sourced by the emulation wrappers: binfmt_misc entries of a run's own, named PREFIX-PID-..., that
# live as long as the run. A run killed with SIGKILL cannot remove its entries; the next run
# removes them (their process is gone).
misc=/proc/sys/fs/binfmt_misc

binfmt_remove_entry() {
  [ -e "$misc/$1" ] && echo -1 >"$misc/$1" 2>/dev/null || true
}

# Entries whose run has ended without removing them.
binfmt_remove_orphans() {
  local prefix=$1 entry name pid
  for entry in "$misc/$prefix"-*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    pid=${name#"$prefix"-}
    pid=${pid%%-*}
    if ! [[ "$pid" =~ ^[0-9]+$ ]] || ! kill -0 "$pid" 2>/dev/null; then binfmt_remove_entry "$name"; fi
  done
}

# Whether an enabled entry of anybody's already hands programs whose first bytes are MAGIC (hex
# digits, as binfmt_misc shows them) to an emulator.
binfmt_has_magic() {
  local entry
  for entry in "$misc"/*; do
    if grep -qs '^enabled' "$entry" && grep -qs "^magic $1" "$entry"; then return 0; fi
  done
  return 1
}

binfmt_entries=()
binfmt_remove_ours() {
  local name
  for name in "${binfmt_entries[@]}"; do binfmt_remove_entry "$name"; done
}

# Registers NAME for programs that match MAGIC under MASK (binfmt_misc's \x escapes), run by
# INTERPRETER, and removes it, with every other one registered so, on every way out: success,
# failure, Ctrl-C, TERM, HUP. F: the kernel opens the emulator now, so it is found whatever the
# program's root or namespace.
binfmt_register() {
  local name=$1 magic=$2 mask=$3 interpreter=$4
  [ -e "$misc/register" ] || mount -t binfmt_misc binfmt_misc "$misc"
  if [ "${#binfmt_entries[@]}" = 0 ]; then
    trap binfmt_remove_ours EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
  fi
  binfmt_entries+=("$name")
  printf ':%s:M::%s:%s:%s:F' "$name" "$magic" "$mask" "$interpreter" >"$misc/register"
}
