#!/bin/sh
# Times the real program at 1280x720 under Xvfb with the software Vulkan driver, on the sample map
# and on the larger sample map (kvcity): the time from starting the level to the end of its first
# drawn frame (on a first start, and on a second start seeded from the pipeline cache the first
# one saved), the median frame time from the engine's own per-frame timing (com_speeds, whole
# milliseconds) and the frame rate by the wall clock over a fixed stretch of uncapped frames.
# Each first start times three stretches side by side: the draw path as it ships, then with the
# developer switch r_legacyDrawPath on (no view culling, no nearest-first order, every stage its
# own pass), then the empty frame (r_emptyFrame 1: cleared, copied to the window and presented,
# nothing drawn), the floor each path's cost is given above. Each drawn stretch ends with one
# counted frame ("framecounts"): its passes, draws and pipeline binds, and the pixels shaded per
# frame pixel by its opaque and its blended draws. Each run's peak resident memory (GNU time's
# maximum resident set size, when /usr/bin/time is there) is printed beside its start. It prints;
# it asserts nothing.
#   usage: tests/e2e/bench-frame.sh BUILD_DIR [WAITS]
# WAITS (600) is each stretch in console "wait" steps; the command buffer runs more than once a
# frame, so the frames are counted from the timing lines rather than assumed. The command line's
# "+set" pieces are applied once, at start, before any other runs: a cvar changed between the
# stretches is changed by its name as a command ("+r_emptyFrame 1"), which runs in its turn.
set -u
. "$(dirname "$0")/common.sh"
e2e_begin bench "${1:?usage: bench-frame.sh BUILD_DIR [WAITS]}"
waits=${2:-600}
peak=""
[ -x /usr/bin/time ] && peak="/usr/bin/time -f kvbench-peak-rss=%M"

# Every line is stamped in milliseconds as it arrives (the program flushes each line), so the
# echoed marks time the level's start and the measured stretch. The level is started the way
# "map" would start it, directly, for the reason given in run-program.sh; 60 waits let it settle.
# bench LOG MAP WAITS [ARGS]: one start of the program on the work copy of the data, with ARGS
# on its command line; a stretch of WAITS with the draw path as it ships, then (WAITS above 10)
# one with r_legacyDrawPath switched on.
bench() {
    out=$1 name=$2 count=$3
    shift 3
    legacy=""
    [ "$count" -gt 10 ] && legacy="+echo kvbench-legacy +toggle r_legacyDrawPath +wait 30 +echo kvbench-begin +wait $count +framecounts +wait 30 +echo kvbench-end \
        +echo kvbench-empty +r_legacyDrawPath 0 +r_emptyFrame 1 +wait 30 +echo kvbench-begin +wait $count +echo kvbench-end +r_emptyFrame 0"
    XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $peak "$program" --data-dir "$work/data" \
        +set r_mode -1 +set r_customwidth 1280 +set r_customheight 720 +set com_maxfps 0 +set com_speeds 1 \
        "$@" +set r_legacyDrawPath 0 +wait 30 +echo kvbench-map +ruzi "$name" +wait 60 \
        +echo kvbench-begin +wait "$count" +framecounts +wait 30 +echo kvbench-end $legacy +quit 2>&1 |
        perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.3f %s", time() * 1000, $_' >"$out"
}

# The figures of one log: the time to the first drawn frame (first and, from KV_BENCH_SECOND,
# second start) and a row for each measured stretch, named with KV_BENCH_ROWS after it when
# that is set (and then no start times).
stats='
    my ($t, $text) = /^(\S+) (.*)$/ or next;
    if ($text =~ /^kvbench-map/) { $map = $t; next }
    $peak = $1 if $text =~ /^kvbench-peak-rss=(\d+)/;
    $pictures = $1 if defined $map && $text =~ /^\.\.\.(\d+ picture files: .*)$/;
    $decode = $1 if defined $map && $text =~ /^\.\.\.\d+ picture files: read and decoded in (\d+) ms/;
    if ($text =~ /SP_DrawFrame #0 /) { $drawn = 1; next }
    if ($text =~ /^frame:\d+ all:\s*(\d+)/) {
        $first = $t if $drawn && !defined $first;   # the line closing the first drawn frame
        push @{$all[$path]}, $1 if $in;
        next;
    }
    if ($text =~ /^kvbench-legacy/) { $path = 1; next }
    if ($text =~ /^kvbench-empty/) { $path = 2; next }
    if ($text =~ /^framecounts: (.*)$/) { $counts[$path] = $1; next }
    if ($text =~ /^kvbench-begin/) { $in = 1; $begin[$path] = $t; next }
    if ($text =~ /^kvbench-end/) { $in = 0; $end[$path] = $t; next }
    BEGIN { $path = 0 }
    END {
        my $rows = $ENV{KV_BENCH_ROWS};
        printf "bench: map to first drawn frame %.0f ms\n", $first - $map if defined $map && defined $first && !defined $rows;
        printf "bench:   its %s\n", $pictures if defined $pictures && !defined $rows;
        printf "bench:   the start took %.1f times the reading and decoding of its pictures\n", ($first - $map) / $decode
            if defined $decode && $decode > 0 && defined $first && !defined $rows;
        printf "bench:   peak resident memory of the whole run %.1f MB\n", $peak / 1024 if defined $peak;
        if (defined $ENV{KV_BENCH_SECOND} && open my $second, "<", $ENV{KV_BENCH_SECOND}) {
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
        my @name = map { $_ . ($rows // "") } ("new path", "legacy path (r_legacyDrawPath 1)", "empty frame (r_emptyFrame 1)");
        my @wall;
        for my $p (0, 1, 2) {
            my @s = sort { $a <=> $b } @{$all[$p] || []};
            next unless @s;
            $wall[$p] = ($end[$p] - $begin[$p]) / @s;
            printf "bench:   %-45s %4d frames, median frame time %3d ms (com_speeds), min %d, max %d; wall clock %.1f frames/s (%.2f ms a frame)\n",
                $name[$p], scalar @s, $s[$#s / 2], $s[0], $s[-1], @s * 1000 / ($end[$p] - $begin[$p]), $wall[$p];
        }
        for my $p (0, 1) {
            printf "bench:   %-45s %.2f ms a frame above the empty frame (wall clock)\n", $name[$p], $wall[$p] - $wall[2]
                if defined $wall[$p] && defined $wall[2];
            printf "bench:   %-45s %s\n", $name[$p], $counts[$p] if defined $counts[$p];
        }
        exit 1 unless @{$all[0] || []};
    }'

mkdir -p "$build/artifacts"
echo "bench: build $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt"), 1280x720, lavapipe"
status=0
for map in kvsample kvcity; do
# The first start finds no pipeline cache in the home folder (the data root) and leaves one; the
# second start, only as long as its first frame needs, is seeded from it. Each map starts from a
# fresh copy of the data, so its first start is a first start.
rm -rf "$work/data" && cp -r "$build/sampledata" "$work/data"
log="$work/bench-$map.log"
bench "$log" "$map" "$waits"
bench "$work/second-$map.log" "$map" 10
# The back end on the render thread (latched, so a start of its own), overlapping the next
# frame's game and scene building with this one's drawing.
bench "$work/smp-$map.log" "$map" "$waits" +set r_smp 1
cp "$log" "$build/artifacts/bench-frame-$map.log"
cp "$work/second-$map.log" "$build/artifacts/bench-frame-$map-second.log"
cp "$work/smp-$map.log" "$build/artifacts/bench-frame-$map-smp.log"
grep -q kvbench-end "$log" || { echo "bench: the run on $map did not finish; log in $build/artifacts/bench-frame-$map.log" >&2; status=1; continue; }
echo "bench: map $map"
KV_BENCH_SECOND="$work/second-$map.log" perl -ne "$stats" "$log" || status=1
KV_BENCH_ROWS=", r_smp 1" perl -ne "$stats" "$work/smp-$map.log" || status=1
done

# The panel hall (153 pictures, 43.5 MB): its start beside the time its pictures' reading and
# decoding alone took in the same run, once as the machine stands and once with every core kept
# busy by loops of our own (KV_BENCH_BUSY of them, default one a core) for as long as it starts.
echo "bench: map kvpanels, start only (load average $(cut -d' ' -f1-3 /proc/loadavg))"
for busy in 0 "${KV_BENCH_BUSY:-$(nproc)}"; do
    rm -rf "$work/data" && cp -r "$build/sampledata" "$work/data"
    pids=""
    i=0
    while [ "$i" -lt "$busy" ]; do
        sh -c 'while :; do :; done' &
        pids="$pids $!"
        i=$((i + 1))
    done
    bench "$work/panels-$busy.log" kvpanels 30
    for pid in $pids; do kill "$pid"; done
    wait 2>/dev/null
    cp "$work/panels-$busy.log" "$build/artifacts/bench-frame-kvpanels-busy$busy.log"
    echo "bench: $busy busy loops beside it (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    perl -ne "$stats" "$work/panels-$busy.log" || status=1
done
exit $status
