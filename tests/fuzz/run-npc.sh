#!/bin/sh
# Builds the NPC readers' fuzz target with clang and runs it for the given number of seconds on
# seeds made from the sample data's NPC definitions and animation set, and timer save chunks.
# Usage: tests/fuzz/run-npc.sh SECONDS
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz-npc
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
ninja -C "$build" -j4 fuzz_npc
corpus=$build/npc-corpus
mkdir -p "$corpus" "$build/npc-artifacts"
# Each seed is the byte that picks the reader, then the file.
{ printf '\000'; cat "$root/sample/pak0/ext_data/NPCs.cfg"; } >"$corpus/npcs.cfg"
{ printf '\000'; cat "$root/sample/pak0/ext_data/kvfighters.npc"; } >"$corpus/kvfighters.npc"
{ printf '\001'; cat "$root/sample/pak2/models/players/kvwarden/animation.cfg"; } >"$corpus/animation.cfg"
printf '\000Other { legsmodel x/y\n nested { } snd a/b\n}\nKvWarden {\n aim 9\n' >"$corpus/cut.cfg"
# Timer chunks (id bytes reversed, length, data): slot 0 holds "ab" until 1500; the slots after
# it are missing, which reads as empty.
printf '\002EMIT\004\000\000\000\001\000\000\000NLST\004\000\000\000\002\000\000\000MNST\002\000\000\000abATDT\004\000\000\000\334\005\000\000EMIT\004\000\000\000\000\000\000\000' \
    >"$corpus/timers.sav"
echo "== fuzz_npc for ${seconds}s"
"$build/bin/fuzz_npc" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/npc-artifacts/" "$corpus"
