#!/bin/sh
# Builds the pipeline cache file fuzz target with clang and runs it for the given number of
# seconds on seeds: a good file for the target's device, and files one field off each.
# Usage: tests/fuzz/run-pipecache.sh SECONDS
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-pipecache
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_pipecache
corpus=$build/corpus
mkdir -p "$corpus" "$build/artifacts"
# A header for the target's device (vendor 0x10005, device 0, driver 1, cache id 0..15) over a
# blob, little-endian; the hash is FNV-1a of the blob.
python3 - "$corpus" <<'PY'
import struct, sys
def fnv(b):
    h = 0x811C9DC5
    for c in b:
        h = ((h ^ c) * 0x01000193) & 0xFFFFFFFF
    return h
def cache(blob, magic=b"CPKV", version=1, size=None, vendor=0x10005, driver=1):
    size = len(blob) if size is None else size
    return magic + struct.pack("<IIIIII", version, size, fnv(blob), vendor, 0, driver) + bytes(range(16)) + blob
blob = bytes((i * 37) & 255 for i in range(96))
seeds = {
    "good": cache(blob),
    "short": cache(blob)[:40],
    "empty-data": cache(b""),
    "long": cache(blob) + b"\0",
    "size-off": cache(blob, size=95),
    "magic": cache(blob, magic=b"CPKW"),
    "version": cache(blob, version=2),
    "vendor": cache(blob, vendor=0x1002),
    "driver": cache(blob, driver=2),
    "hash": cache(blob)[:50] + b"\xff" + cache(blob)[51:],
}
for name, data in seeds.items():
    open(sys.argv[1] + "/" + name + ".bin", "wb").write(data)
PY
echo "== fuzz_pipecache for ${seconds}s"
"$build/bin/fuzz_pipecache" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/pipecache-" "$corpus"
