# Fills a folder as a product ships tobrin: the example's tobrin.ini, tobrin, the notice receiver
# (the product's own program) and the stand-in bonus program under the name the INI file gives.
# The stand-in notes how it was started in bonus.log of that folder.
#   make_example_folder FOLDER BIN_DIR EXE_SUFFIX
make_example_folder() {
  local folder=$1 bin=$2 suffix=$3
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  cp "$root/example/tobrin.ini" "$folder/"
  cp "$bin/tobrin$suffix" "$bin/notice_receiver$suffix" "$folder/"
  cp "$bin/tobrin_bonus_standin$suffix" "$folder/bonus_setup.exe"
  # Relative: the bonus program runs in tobrin's current folder, under Wine as on Linux.
  export TOBRIN_STANDIN_LOG=bonus.log
}

# Prints how the bonus program was started, once it has noted it (tobrin does not wait for it;
# a busy machine may take a while: up to a minute).
print_bonus_start() {
  local log=$1/bonus.log
  for _ in $(seq 600); do [ -s "$log" ] && break; sleep 0.1; done
  if [ -s "$log" ]; then
    sed -n 's/^started /bonus program started: /p' "$log" | tr -d '\r'
  else
    echo "bonus program started: nothing"
  fi
}
