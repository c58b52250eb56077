#!/bin/sh
# Records a demo of the sample map while the player walks, then plays it back: the program starts
# the level under Xvfb with the software Vulkan driver and SDL's dummy audio, "record" starts the
# recording, the player walks forward as in run-play.sh, "stoprecord" ends it, and "demo" plays it.
# The playback reports each snapshot's player position (developer mode): they must start at the
# player start, move east without drifting sideways, and end where the walk's "viewpos" ended.
# Before the playback the player steps aside, so the view during playback ("viewpos" and a
# screenshot) must be the recorded walk's, not the player's own place, and be his again after.
# Log and screenshot go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-demo.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin demo "${1:?usage: run-demo.sh BUILD_DIR}"

# The 480 waits before the config let the level's opening shot end (see run-play.sh). The
# playback decodes one snapshot a tick, as they were recorded. The walk ends with the player
# standing for as long again, and each stop is followed by waits that let him come to rest. 16
# waits into the playback (at least two ticks at the cap, and at most a fifth of the recording
# however the frames fall) the client game draws between two of the demo's snapshots; 200 waits
# are more than the recording has ticks.
cat >"$work/data/baseKV/e2e_demo.cfg" <<'CFG'
set developer 1
set g_synchronousClients 1
record e2e_walk
viewpos
+forward
wait 60
-forward
wait 60
viewpos
stoprecord
+moveright
wait 40
-moveright
wait 40
viewpos
screenshot e2e_demo_aside
wait 5
demo e2e_walk
wait 16
viewpos
screenshot e2e_demo
wait 200
viewpos
CFG

e2e_run 180 +set developer 1 +ruzi kvsample +wait 480 +exec e2e_demo.cfg +quit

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

# "viewpos" lines, "<map> (x y z) : yaw": the start, the walk's end, the player stepped aside,
# during playback, after playback.
views=$(sed -n 's/.*maps\/kvsample\.bsp (\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)) : \(-*[0-9]*\).*/\1 \2/p' "$log")
walk=$(printf '%s\n' "$views" | sed -n 2p)
aside=$(printf '%s\n' "$views" | sed -n 3p)
during=$(printf '%s\n' "$views" | sed -n 4p)
after=$(printf '%s\n' "$views" | sed -n 5p)
if [ -z "$after" ]; then
    echo "e2e-demo: expected five view positions, found: $(printf '%s' "$views" | tr '\n' ',')" >&2
    fail=1
else
    set -- $walk $aside $during $after
    # Stepped aside to the right of the walk (facing +x, right is -y); during playback the view is
    # back on the walk's line between its start and end; afterwards it is the player's own again.
    if [ "$4" -gt -16 ]; then
        echo "e2e-demo: the player did not step aside from the walk ($3 $4)" >&2
        fail=1
    elif [ "$6" -lt -8 ] || [ "$6" -gt 8 ] || [ "$5" -lt -410 ] || [ "$5" -gt $(($1 + 2)) ]; then
        echo "e2e-demo: the view during playback ($5 $6) is not on the recorded walk (-400 0 to $1 $2)" >&2
        fail=1
    elif [ $(( $7 - $3 )) -gt 2 ] || [ $(( $3 - $7 )) -gt 2 ] || [ $(( $8 - $4 )) -gt 2 ] || [ $(( $4 - $8 )) -gt 2 ]; then
        echo "e2e-demo: after playback the view ($7 $8) is not the player's own ($3 $4)" >&2
        fail=1
    else
        echo "e2e-demo: the view during playback was on the recorded walk ($5 $6), the player stood at $3 $4"
    fi
fi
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

if e2e_keep_shot e2e_demo; then
    spread=$(e2e_spread "$shot")
    if e2e_is_uniform "$spread"; then
        echo "e2e-demo: the screenshot during playback is blank (spread '${spread}')" >&2
        fail=1
    else
        echo "e2e-demo: screenshot during playback ok (spread $spread)"
    fi
    # The picture during playback is drawn from the walk, not from where the player stands.
    aside=$(ls "$work"/data/baseKV/screenshots/e2e_demo_aside.* 2>/dev/null | head -n 1)
    difference=$(compare -metric RMSE "$aside" "$shot" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
    if [ -z "$aside" ] || [ -z "$difference" ] || awk -v d="$difference" 'BEGIN { exit !(d < 0.07) }'; then
        echo "e2e-demo: the view during playback looks like the player's own (difference '${difference}')" >&2
        fail=1
    else
        cp "$aside" "$build/artifacts/"
        echo "e2e-demo: the view during playback differs from the player's own (difference $difference)"
    fi
fi

e2e_finish
