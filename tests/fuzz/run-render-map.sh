#!/bin/sh
# Builds the renderer's map-loader fuzz target with clang and runs it for the given number of
# seconds on the map builder's seed maps (those of the collision target, one with a fog volume
# and a light grid). Usage: tests/fuzz/run-render-map.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_render_map fuzz_cm_seeds
corpus=$build/render-map-corpus
mkdir -p "$corpus" "$build/render-map-artifacts"
"$build/bin/fuzz_cm_seeds" "$corpus"
"$build/bin/fuzz_render_map" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/render-map-artifacts/" "$corpus"
