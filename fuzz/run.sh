#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, starting from
# the seed corpora in fuzz/corpus/<target> (made by the test fixtures) and
# keeping what it finds in a scratch corpus. Exits non-zero on the first crash,
# leak or hang.
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
build=${1:?build directory}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name"
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
  echo "== $name (${seconds}s)"
  if ! (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 "$work/$name" "${seeds[@]}" \
        >"$work/$name.log" 2>&1); then
    status=1
    tail -n 60 "$work/$name.log"
    echo "== $name FAILED"
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$work/$name.log" | tail -n 2 || true
  fi
done
exit $status
