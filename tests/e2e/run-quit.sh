#!/bin/sh
# Ends the real program the two ways a player does, several times over, with a level running and
# SDL's dummy audio device pulling from the mixer: "quit" at the console, and a termination
# request (SIGTERM, as a desktop session or "kill" sends it). Each end must be clean: status 0,
# no crash report, no error in the log.
#   usage: tests/e2e/run-quit.sh BUILD_DIR [RUNS]
set -u
. "$(dirname "$0")/common.sh"
e2e_begin quit "${1:?usage: run-quit.sh BUILD_DIR [RUNS]}"
runs=${2:-4}
mkdir -p "$build/artifacts"

# One run; "quit" ends it from the console, "term" with SIGTERM once the level stands.
run_once() {
    how=$1 log=$2
    rm -f "$work/pid"
    if [ "$how" = quit ]; then ending="+wait 60 +quit"; else ending=""; fi
    XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        sh -c '"$@" & echo $! >"'"$work/pid"'"; wait $!' sh \
        "$program" --data-dir "$work/data" +set r_mode -1 +set r_customwidth 640 +set r_customheight 480 \
        +set com_maxfps 60 +ruzi kvsample $ending >"$log" 2>&1 &
    runner=$!
    if [ "$how" = term ]; then
        # The level stands, and the frames go on, before the request comes.
        i=0
        while [ $i -lt 600 ] && ! grep -q "spmap: SP map 'kvsample' loaded" "$log" 2>/dev/null; do
            sleep 0.1; i=$((i + 1))
        done
        sleep 1
        [ -s "$work/pid" ] && kill -TERM "$(cat "$work/pid")"
    fi
    wait "$runner"
}

fail=0
n=1
while [ $n -le "$runs" ]; do
    for how in quit term; do
        log="$work/quit-$how-$n.log"
        run_once "$how" "$log"
        status=$?
        bad=""
        [ "$status" -eq 0 ] || bad="status $status"
        grep -q "spmap: SP map 'kvsample' loaded" "$log" || bad="${bad:+$bad, }no level"
        grep -q "SIGNAL" "$log" && bad="${bad:+$bad, }a crash report"
        e2e_log_errors "$log" >/dev/null && bad="${bad:+$bad, }errors in the log"
        if [ "$how" = term ] && ! grep -q "Received signal 15, quitting" "$log"; then
            bad="${bad:+$bad, }the request was not taken as one"
        fi
        if [ -n "$bad" ]; then
            echo "e2e-quit: run $n ($how) ended badly: $bad" >&2
            cp "$log" "$build/artifacts/e2e-quit-$how-$n.log"
            tail -n 20 "$log" >&2
            fail=1
        fi
    done
    n=$((n + 1))
done
[ "$fail" -eq 0 ] && echo "e2e-quit: $runs runs each of \"quit\" and SIGTERM ended cleanly with status 0"
exit "$fail"
