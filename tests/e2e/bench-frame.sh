#!/bin/sh
# Times the real program on the sample map at 1280x720 under Xvfb with the software Vulkan driver:
# the time from starting the level to the end of its first drawn frame (on a first start, and on a
# second start seeded from the pipeline cache the first one saved), the median frame time
# from the engine's own per-frame timing (com_speeds, whole milliseconds) and the frame rate by
# the wall clock over a fixed stretch of uncapped frames. It prints; it asserts nothing.
#   usage: tests/e2e/bench-frame.sh BUILD_DIR [WAITS]
# WAITS (600) is the stretch in console "wait" steps; the command buffer runs more than once a
# frame, so the frames are counted from the timing lines rather than assumed.
set -u
build=${1:?usage: bench-frame.sh BUILD_DIR [WAITS]}
waits=${2:-600}
build=$(cd "$build" && pwd)
program="$build/bin/halvernsp"
[ -x "$program" ] || { echo "bench: no program at $program" >&2; exit 2; }
[ -f "$build/bin/libkvgame.so" ] || { echo "bench: no libkvgame.so in $build/bin" >&2; exit 2; }
[ -d "$build/sampledata/baseKV" ] || { echo "bench: no sample data in $build/sampledata" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/sampledata" "$work/data"
mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
log="$work/bench.log"

# Every line is stamped in milliseconds as it arrives (the program flushes each line), so the
# echoed marks time the level's start and the measured stretch. The level is started the way
# "map" would start it, directly, for the reason given in run-program.sh; 60 waits let it settle.
# bench LOG WAITS: one start of the program on the work copy of the data.
bench() {
    XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --data-dir "$work/data" \
        +set r_mode -1 +set r_customwidth 1280 +set r_customheight 720 +set com_maxfps 0 +set com_speeds 1 \
        +wait 30 +echo kvbench-map +ruzi kvsample +wait 60 \
        +echo kvbench-begin +wait "$2" +echo kvbench-end +quit 2>&1 |
        perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.3f %s", time() * 1000, $_' >"$1"
}
# The first start finds no pipeline cache in the home folder (the data root) and leaves one; the
# second start, only as long as its first frame needs, is seeded from it.
bench "$log" "$waits"
bench "$work/second.log" 10

mkdir -p "$build/artifacts"
cp "$log" "$build/artifacts/bench-frame.log"
cp "$work/second.log" "$build/artifacts/bench-frame-second.log"
grep -q kvbench-end "$log" || { echo "bench: the run did not finish; log in $build/artifacts/bench-frame.log" >&2; exit 1; }

echo "bench: build $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt"), 1280x720, lavapipe"
KV_BENCH_SECOND="$work/second.log" perl -ne '
    my ($t, $text) = /^(\S+) (.*)$/ or next;
    if ($text =~ /^kvbench-map/) { $map = $t; next }
    if ($text =~ /SP_DrawFrame #0 /) { $drawn = 1; next }
    if ($text =~ /^frame:\d+ all:\s*(\d+)/) {
        $first = $t if $drawn && !defined $first;   # the line closing the first drawn frame
        push @all, $1 if $in;
        next;
    }
    if ($text =~ /^kvbench-begin/) { $in = 1; $begin = $t; next }
    if ($text =~ /^kvbench-end/) { $in = 0; $end = $t; next }
    END {
        printf "bench: map to first drawn frame %.0f ms\n", $first - $map if defined $map && defined $first;
        if (open my $second, "<", $ENV{KV_BENCH_SECOND}) {
            my ($smap, $sdrawn, $sfirst);
            while (<$second>) {
                my ($t, $text) = /^(\S+) (.*)$/ or next;
                $smap = $t if $text =~ /^kvbench-map/;
                $sdrawn = 1 if $text =~ /SP_DrawFrame #0 /;
                $sfirst = $t if $sdrawn && !defined $sfirst && $text =~ /^frame:\d+ all:/;
            }
            printf "bench: map to first drawn frame, first start %.0f ms, second start (pipeline cache seeded) %.0f ms\n",
                $first - $map, $sfirst - $smap
                if defined $map && defined $first && defined $smap && defined $sfirst;
        }
        my @s = sort { $a <=> $b } @all;
        exit 1 unless @s;
        printf "bench: %d frames, median frame time %d ms (com_speeds), min %d, max %d\n",
            scalar @s, $s[$#s / 2], $s[0], $s[-1];
        printf "bench: wall clock %.1f frames/s (%.2f ms a frame)\n",
            @s * 1000 / ($end - $begin), ($end - $begin) / @s;
    }' "$log"
