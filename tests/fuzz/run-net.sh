#!/bin/sh
# Builds the network reply fuzz target with clang and runs it for the given number of
# seconds on well-formed replies of each kind.
# Usage: tests/fuzz/run-net.sh SECONDS
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-net
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_net fuzz_net_seeds
corpus=$build/net-corpus
mkdir -p "$corpus" "$build/net-artifacts"
"$build/bin/fuzz_net_seeds" "$corpus"
echo "== fuzz_net for ${seconds}s"
"$build/bin/fuzz_net" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/net-artifacts/" "$corpus"
