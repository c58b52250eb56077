#!/bin/sh
# Builds the collision fuzz target with clang and runs it for the given number of seconds on a
# seed corpus made by the map builder. Usage: tests/fuzz/run-cm.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_cm fuzz_cm_seeds
corpus=$build/cm-corpus
mkdir -p "$corpus" "$build/cm-artifacts"
"$build/bin/fuzz_cm_seeds" "$corpus"
"$build/bin/fuzz_cm" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/cm-artifacts/" "$corpus"
