#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, starting
# from seed corpora that make_corpus writes with the test fixture builders,
# and keeping what it finds in a scratch corpus. A target whose source has a
# .dict file beside it gets that dictionary. Inputs that crash, leak or hang
# are kept in BUILD_DIR/fuzz-artifacts; the script exits non-zero when any
# target failed.
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

cmake --build "$build" --target make_corpus >/dev/null
"$build/fuzz/make_corpus" "$work/seeds"
# The targets' own scratch files go below the work directory too.
export TMPDIR="$work"

status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/corpus/$name" "$work/seeds/$name"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
           -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  [ -f "$here/$name.dict" ] && options+=(-dict="$here/$name.dict")
  echo "== $name (${seconds}s)"
  if ! (cd "$work" && "$target" "${options[@]}" "$work/corpus/$name" "$work/seeds/$name" \
        >"$work/$name.log" 2>&1); then
    status=1
    tail -n 60 "$work/$name.log"
    echo "== $name FAILED; reproduce with: $target $artifacts/$name-*"
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/$name.log" || true
  fi
done
exit $status
