#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, starting
# from seed corpora that make_corpus writes with the test fixture builders,
# and keeping what it finds in a scratch corpus. A target with a .dict file
# beside its source gets that dictionary. Inputs that crash, leak or hang are
# kept in BUILD_DIR/fuzz-artifacts; the script exits non-zero when any target
# failed. PARALLEL targets run at a time (default 1), one process each.
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET] [PARALLEL]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-60}
parallel=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
# One export holds at most 256 MiB of pixels; with the sanitizers' shadow and
# quarantine a sound input stays well below a gigabyte, while a size that no
# data backs would ask for several.
rss_mb=1024
malloc_mb=512
mkdir -p "$artifacts"

cmake --build "$build" --target make_corpus >/dev/null
"$build/fuzz/make_corpus" "$work/seeds"
# The targets' own scratch files go below the work directory too.
export TMPDIR="$work"

# Runs one target and prints its summary in one piece; fails when it failed.
run_target() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$work/corpus/$name" "$work/seeds/$name"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss_mb"
                 -malloc_limit_mb="$malloc_mb" -max_len=65536
                 -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  if [ -f "$here/$name.dict" ]; then options+=(-dict="$here/$name.dict"); fi
  if (cd "$work" && "$target" "${options[@]}" "$work/corpus/$name" "$work/seeds/$name" \
      >"$work/$name.log" 2>&1); then
    echo "== $name (${seconds}s): $(grep -E "stat::number_of_executed_units" "$work/$name.log" |
                                     awk '{print $2}') runs"
    return 0
  fi
  { tail -n 60 "$work/$name.log"
    echo "== $name FAILED; reproduce with: $target $artifacts/$name-*"; } >&2
  return 1
}

status=0
running=0
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
