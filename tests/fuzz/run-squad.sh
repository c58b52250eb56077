#!/bin/sh
# Builds the squad file fuzz target with clang and runs it for the given number of seconds on a
# seed corpus of small path tables. Usage: tests/fuzz/run-squad.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-squad
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_squad fuzz_squad_seeds
corpus=$build/squad-corpus
mkdir -p "$corpus" "$build/squad-artifacts"
"$build/bin/fuzz_squad_seeds" "$corpus"
"$build/bin/fuzz_squad" -max_total_time="$seconds" -max_len=300000 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/squad-artifacts/" "$corpus"
