#!/bin/sh
# Records a demo of the sample map while the player walks, then plays it back: the program starts
# the level under Xvfb with the software Vulkan driver and SDL's dummy audio, "record" starts the
# recording, the player walks forward as in run-play.sh, "stoprecord" ends it, and "demo" plays it.
# The playback reports each snapshot's player position (developer mode): they must start at the
# player start, move east without drifting sideways, and end where the walk's "viewpos" ended.
# Log and screenshot go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-demo.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
build=${1:?usage: run-demo.sh BUILD_DIR}
build=$(cd "$build" && pwd)
program="$build/bin/halvernsp"
[ -x "$program" ] || { echo "e2e-demo: no program at $program" >&2; exit 2; }
[ -f "$build/bin/libkvgame.so" ] || { echo "e2e-demo: no libkvgame.so in $build/bin" >&2; exit 2; }
[ -d "$build/sampledata/baseKV" ] || { echo "e2e-demo: no sample data in $build/sampledata" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/sampledata" "$work/data"
mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
log="$work/program.log"

# The 480 waits before the config let the level's opening shot end (see run-play.sh). The
# playback decodes one snapshot a frame; 200 waits are more frames than the walk has ticks.
cat >"$work/data/baseKV/e2e_demo.cfg" <<'CFG'
set developer 1
set g_synchronousClients 1
record e2e_walk
viewpos
+forward
wait 60
-forward
wait 5
viewpos
stoprecord
demo e2e_walk
wait 200
screenshot e2e_demo
wait 5
CFG

XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --data-dir "$work/data" \
    +set r_mode -1 +set r_customwidth 1024 +set r_customheight 768 +set com_maxfps 60 +set developer 1 \
    +ruzi kvsample +wait 480 +exec e2e_demo.cfg +quit >"$log" 2>&1
status=$?

mkdir -p "$build/artifacts"
cp "$log" "$build/artifacts/e2e-demo.log"
fail=0
if [ "$status" -ne 0 ]; then
    echo "e2e-demo: the program ended with status $status" >&2
    fail=1
fi
if e2e_log_errors "$log" >&2; then
    echo "e2e-demo: the log reports errors" >&2
    fail=1
fi

for line in 'recording to demos/e2e_walk.kvdemo.' 'Stopped demo.' 'Demo file: demos/e2e_walk.kvdemo' \
            'Playing demo e2e_walk'; do
    if ! grep -qF "$line" "$log"; then
        echo "e2e-demo: the log lacks '$line'" >&2
        fail=1
    fi
done
if grep -q 'is damaged' "$log"; then
    echo "e2e-demo: the recorded demo did not play back whole:" >&2
    grep 'is damaged' "$log" >&2
    fail=1
fi

# The walk's end as the game saw it: the second "viewpos" line, "<map> (x y z) : yaw".
walk=$(sed -n 's/.*maps\/kvsample\.bsp (\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)) : \(-*[0-9]*\).*/\1 \2/p' "$log" | sed -n 2p)
# Playback: "demo e2e_walk: snapshot <n> at <time>: (x y z) : yaw", one a frame.
played=$(sed -n 's/^demo e2e_walk: snapshot [0-9]* at -*[0-9]*: (\(-*[0-9]*\) \(-*[0-9]*\) -*[0-9]*) : -*[0-9]*$/\1 \2/p' "$log")
count=$(printf '%s\n' "$played" | grep -c .)
ended=$(sed -n 's/^Demo e2e_walk: ended after \([0-9]*\) snapshots$/\1/p' "$log")
if [ -z "$walk" ] || [ "$count" -lt 5 ]; then
    echo "e2e-demo: no walk end ('$walk') or too few played snapshots ($count)" >&2
    fail=1
elif [ "$ended" != "$count" ]; then
    echo "e2e-demo: playback reported $count snapshots but ended after '$ended'" >&2
    fail=1
else
    set -- $walk
    endx=$1 endy=$2
    result=$(printf '%s\n' "$played" | awk -v endx="$endx" -v endy="$endy" '
        NR == 1 { firstx = $1; firsty = $2 }
        { if (NR > 1 && $1 < lastx) back = 1; if ($2 < -8 || $2 > 8) drift = 1; lastx = $1; lasty = $2 }
        END {
            if (firstx > -390 || firstx < -410) print "starts at " firstx " " firsty ", not at the player start"
            else if (back) print "moves backwards along the walk"
            else if (drift) print "drifts sideways"
            else if (lastx - endx > 2 || endx - lastx > 2 || lasty - endy > 2 || endy - lasty > 2)
                print "ends at " lastx " " lasty ", the walk at " endx " " endy
            else print "ok " firstx " " lastx
        }')
    case "$result" in
        ok*) set -- $result; echo "e2e-demo: playback of $count snapshots followed the walk from $2 to $3 (walk ended at $endx)" ;;
        *) echo "e2e-demo: the playback $result" >&2; fail=1 ;;
    esac
fi

demo=$(find "$work" -name e2e_walk.kvdemo | head -n 1)
if [ -z "$demo" ]; then
    echo "e2e-demo: no demos/e2e_walk.kvdemo was written" >&2
    fail=1
else
    cp "$demo" "$build/artifacts/"
    echo "e2e-demo: $(basename "$demo") is $(wc -c <"$demo") bytes"
fi

shot=$(ls "$work"/data/baseKV/screenshots/e2e_demo.* 2>/dev/null | head -n 1)
if [ -z "$shot" ]; then
    echo "e2e-demo: no screenshot e2e_demo" >&2
    fail=1
else
    cp "$shot" "$build/artifacts/"
    spread=$(e2e_spread "$shot")
    if e2e_is_uniform "$spread"; then
        echo "e2e-demo: the screenshot during playback is blank (spread '${spread}')" >&2
        fail=1
    else
        echo "e2e-demo: screenshot during playback ok (spread $spread)"
    fi
fi

[ "$fail" -eq 0 ] || { echo "e2e-demo: FAILED; log in $build/artifacts/e2e-demo.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
