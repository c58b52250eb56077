#!/bin/sh
# Builds the interpreter saved-state fuzz target with clang and runs it for the given number of
# seconds on a seed corpus of states left by scripts the script writer made.
# Usage: tests/fuzz/run-script-state.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-script
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_script_state fuzz_script_seeds
corpus=$build/script-state-corpus
mkdir -p "$build/script-seeds" "$corpus" "$build/script-state-artifacts"
"$build/bin/fuzz_script_seeds" "$build/script-seeds" "$corpus"
"$build/bin/fuzz_script_state" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/script-state-artifacts/" "$corpus"
