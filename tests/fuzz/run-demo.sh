#!/bin/sh
# Builds the demo and delta decoder fuzz target with clang and runs it for the given number of
# seconds on seeds made by the recorder's own writers.
# Usage: tests/fuzz/run-demo.sh SECONDS
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-demo
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_demo fuzz_demo_seeds
corpus=$build/demo-corpus
mkdir -p "$corpus" "$build/demo-artifacts"
"$build/bin/fuzz_demo_seeds" "$corpus"
echo "== fuzz_demo for ${seconds}s"
"$build/bin/fuzz_demo" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/demo-artifacts/" "$corpus"
