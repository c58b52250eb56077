#!/bin/sh
# Builds the save-reader fuzz target with clang and runs it for the given number of seconds on a
# seed corpus of saves laid out chunk by chunk. The host logs each load on the error output;
# -close_fd_mask=2 drops that (the fuzzer keeps its own output and its reports).
# Usage: tests/fuzz/run-save.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-save
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_save fuzz_save_seeds
corpus=$build/save-corpus
mkdir -p "$corpus" "$build/save-artifacts"
"$build/bin/fuzz_save_seeds" "$corpus"
"$build/bin/fuzz_save" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 \
    -artifact_prefix="$build/save-artifacts/" "$corpus"
