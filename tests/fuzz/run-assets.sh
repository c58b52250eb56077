#!/bin/sh
# Builds the asset-reader fuzz targets (pictures, MD3 models, shader scripts and skins, font files) with clang
# and runs each for the given number of seconds on a seed corpus written in code.
# Usage: tests/fuzz/run-assets.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-assets
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_assets_image fuzz_assets_md3 fuzz_assets_script fuzz_assets_font fuzz_assets_seeds
mkdir -p "$build/image-corpus" "$build/md3-corpus" "$build/script-corpus" "$build/font-corpus" "$build/assets-artifacts"
"$build/bin/fuzz_assets_seeds" "$build/image-corpus" "$build/md3-corpus" "$build/script-corpus" "$root/sample"
# A picture may be 8192 x 8192 as in the game: 256 MB of pixels, decoded once and copied once.
# The single-allocation cap lets that through and stops anything larger.
# A font file is one exact size; a seed of that size lets the fuzzer start inside it.
head -c 20548 /dev/zero >"$build/font-corpus/zeros.dat"
for target in image md3 script font; do
    echo "== fuzz_assets_$target for ${seconds}s"
    "$build/bin/fuzz_assets_$target" -max_total_time="$seconds" -max_len=262144 -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=300 -artifact_prefix="$build/assets-artifacts/$target-" \
        "$build/$target-corpus"
done
