#!/bin/sh
# Builds the movie player's fuzz target with clang and runs it for the given number of seconds on
# seeds encoded here with FFmpeg's own encoders.
# Usage: tests/fuzz/run-movie.sh SECONDS
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-movie
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_movie fuzz_movie_seeds
corpus=$build/movie-corpus
mkdir -p "$corpus" "$build/movie-artifacts"
"$build/bin/fuzz_movie_seeds" "$corpus"
"$build/bin/fuzz_movie" -max_total_time="$seconds" -max_len=32768 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/movie-artifacts/" "$corpus"
