#!/bin/sh
# Builds the engine's reader fuzz target (config scripts, WAV sounds, pak archives, ambient sound
# sets, the console history) with clang and runs it for the given number of seconds on seeds made by the project's own
# writers.
# Usage: tests/fuzz/run-engine.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-engine
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_engine fuzz_engine_seeds
corpus=$build/engine-corpus
mkdir -p "$corpus" "$build/engine-artifacts"
"$build/bin/fuzz_engine_seeds" "$corpus" "$root/sample"
"$build/bin/fuzz_engine" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/engine-artifacts/" "$corpus"
