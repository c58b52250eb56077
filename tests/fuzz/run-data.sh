#!/bin/sh
# Builds the data-file fuzz targets of the game and menu libraries with clang and runs each for
# the given number of seconds on seeds made from the sample data and the sample-art tool.
# Usage: tests/fuzz/run-data.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-data
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_game_data fuzz_ui_data fuzz_data_seeds
mkdir -p "$build/game-corpus" "$build/ui-corpus" "$build/data-artifacts"
"$build/bin/fuzz_data_seeds" "$build/game-corpus" "$build/ui-corpus" "$root/sample"
for target in game ui; do
    echo "== fuzz_${target}_data for ${seconds}s"
    "$build/bin/fuzz_${target}_data" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/data-artifacts/$target-" "$build/$target-corpus"
done
