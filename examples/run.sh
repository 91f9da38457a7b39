#!/bin/sh
# Converts the bundled sample levels. Builds nothing: it expects a build
# directory holding brushforge and make_samples (default build/, or the first
# argument), writes the levels into examples/levels/ and the converted .map
# files into examples/out/.
#
#   cmake -S . -B build && cmake --build build -j4 && examples/run.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
for tool in brushforge examples/make_samples; do
    if [ ! -x "$build/$tool" ]; then
        echo "run.sh: $build/$tool not found; build the project first" >&2
        exit 1
    fi
done

"$build/examples/make_samples" "$here/levels" >/dev/null
mkdir -p "$here/out"
status=0
while read -r name options; do
    [ -n "$name" ] || continue
    # Loose level files are looked up in the current directory.
    # shellcheck disable=SC2086
    if (cd "$here/levels" && "$build/brushforge" $options "$here/out/$name.map" -Replace \
            </dev/null >"$here/out/$name.log" 2>&1); then
        echo "$name: $here/out/$name.map"
    else
        echo "$name: conversion failed, see $here/out/$name.log" >&2
        status=1
    fi
done <"$here/levels/samples.txt"
exit $status
