#!/bin/sh
# Builds the compiled-script fuzz target with clang and runs it for the given number of seconds
# on a seed corpus made by the script writer. Usage: tests/fuzz/run-script.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-script
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_script fuzz_script_seeds
corpus=$build/script-corpus
mkdir -p "$corpus" "$build/script-state-seeds" "$build/script-artifacts"
"$build/bin/fuzz_script_seeds" "$corpus" "$build/script-state-seeds"
"$build/bin/fuzz_script" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/script-artifacts/" "$corpus"
