#!/bin/sh
# Builds the bolt-on file fuzz target with clang and runs it for the given number of seconds on
# seeds: the sample data's file and a few blocks that reach each key and fault.
# Usage: tests/fuzz/run-bolton.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-bolton
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_bolton
corpus=$build/corpus
mkdir -p "$corpus" "$build/artifacts"
cp "$root/sample/pak0/ext_data/boltOns.cfg" "$corpus/sample.cfg"
printf 'a\n{\n modelName models/a.md3\n targetModel 2\n targetTag tag_head\n scale 50\n scaleX 20\n tint 3\n alpha 9\n xOffset 1.5\n pitchOffset -2\n}\n' >"$corpus/keys.cfg"
printf 'a\n{\n targetModel 9\n}\nb\n{\n scale -1\n alpha\n' >"$corpus/faults.cfg"
printf '{{ x /* c */ {\n// line\n"quoted name" { modelName "../up" }\n' >"$corpus/odd.cfg"
echo "== fuzz_bolton for ${seconds}s"
"$build/bin/fuzz_bolton" -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/bolton-" "$corpus"
