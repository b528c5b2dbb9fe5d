# Sourced by the scripts that build from a copy of the source: copy_source_tree DEST copies the
# source as the source package holds it into DEST, an existing folder: the tracked files and the
# new ones not ignored (files removed but not yet committed left out), or, outside a git checkout,
# every file but the build's.
copy_source_tree() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
      tar --null -T - -cf - | tar -xf - -C "$1"
  else
    tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$1"
  fi
}
