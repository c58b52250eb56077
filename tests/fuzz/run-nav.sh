#!/bin/sh
# Builds the nav file fuzz target with clang and runs it for the given number of seconds on a
# seed corpus of small graphs. Usage: tests/fuzz/run-nav.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-nav
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_nav fuzz_nav_seeds
corpus=$build/nav-corpus
mkdir -p "$corpus" "$build/nav-artifacts"
"$build/bin/fuzz_nav_seeds" "$corpus"
"$build/bin/fuzz_nav" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/nav-artifacts/" "$corpus"
