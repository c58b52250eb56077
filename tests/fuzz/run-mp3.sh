#!/bin/sh
# Builds the MP3 reader's fuzz target with clang and runs it for the given number of seconds on
# seeds encoded here with lame's library.
# Usage: tests/fuzz/run-mp3.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-mp3
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_mp3 fuzz_mp3_seeds
corpus=$build/mp3-corpus
mkdir -p "$corpus" "$build/mp3-artifacts"
"$build/bin/fuzz_mp3_seeds" "$corpus"
"$build/bin/fuzz_mp3" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/mp3-artifacts/" "$corpus"
