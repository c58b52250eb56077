#!/bin/sh
# Records a demo of the sample map while the player walks, then plays it back twice, in the level
# and from the main menu. The program runs under Xvfb with the software Vulkan driver and SDL's
# dummy audio. In the first run "record" starts the recording, the player walks east into the
# field that opens the east door and stands there while it opens, and "stoprecord" ends it;
# "demo" then ends the level and plays the recording in a level of its own, whose game runs no
# frame: what moves there moves as recorded. The second run starts at the main menu and plays the
# same demo from there. Checks: the playback reports each snapshot's player position (developer
# mode), which must follow the walk; the view during playback is the walk's; the door is closed
# at the playback's start and open once the recorded player stands in its field, although the
# playback's own level never opened it; from the menu the playback shows the level, not the
# menu; each playback ends after all its snapshots and brings the main menu back.
# Logs and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-demo.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin demo "${1:?usage: run-demo.sh BUILD_DIR}"
shots="$work/data/baseKV/screenshots"

# The 480 waits before the config let the level's opening shot end (see run-play.sh). The walk
# is short of the door's field however the frames fall; then the player is put into the field
# (x -120 and beyond) and stands there for 600 waits, so the door opens and stays open for the
# rest of the recording. The playback decodes one snapshot a tick, as they were recorded, and the
# frames of a playback fall faster or slower than the recording's: 16 waits into it the player is
# still on his walk with the door closed before him, 250 waits into it he stands in the field
# before the open door (which is open after about 120 waits of the recording), and 1500 more
# waits outlast the recording even when the playback's frames come at the full 60 a second, three
# to a tick.
cat >"$work/data/baseKV/e2e_demo.cfg" <<'CFG'
set developer 1
set sv_cheats 1
set g_synchronousClients 1
record e2e_walk
viewpos
+forward
wait 30
-forward
wait 20
viewpos
setviewpos -60 0 24 0
wait 600
viewpos
stoprecord
wait 5
demo e2e_walk
wait 16
viewpos
screenshot e2e_demo_start
wait 234
viewpos
screenshot e2e_demo_door
wait 1500
CFG
e2e_run 300 +set developer 1 +ruzi kvsample +wait 480 +exec e2e_demo.cfg +quit
failed=$fail

for line in 'recording to demos/e2e_walk.kvdemo.' 'Stopped demo.' 'Demo file: demos/e2e_walk.kvdemo' \
            'Playing demo e2e_walk'; do
    if ! grep -qF "$line" "$log"; then
        echo "$e2e: the log lacks '$line'" >&2
        failed=1
    fi
done
if grep -q 'is damaged' "$log"; then
    echo "$e2e: the recorded demo did not play back whole:" >&2
    grep 'is damaged' "$log" >&2
    failed=1
fi

# Each playback ends after as many snapshots as it reported, and then the main menu opens.
# played LOG: sets played (the snapshots' "x y") and count; false when the playback did not end
# after all of them with the main menu after it.
played() {
    played=$(sed -n 's/^demo e2e_walk: snapshot [0-9]* at -*[0-9]*: (\(-*[0-9]*\) \(-*[0-9]*\) -*[0-9]*) : -*[0-9]*$/\1 \2/p' "$1")
    count=$(printf '%s\n' "$played" | grep -c .)
    ended=$(sed -n 's/^Demo e2e_walk: ended after \([0-9]*\) snapshots$/\1/p' "$1")
    if [ "$count" -lt 5 ] || [ "$ended" != "$count" ]; then
        echo "$e2e: the playback reported $count snapshots and ended after '$ended'" >&2
        return 1
    fi
    if ! sed -n '/^Demo e2e_walk: ended after/,$p' "$1" | grep -qF 'SetActiveMenu(main)'; then
        echo "$e2e: the main menu did not open when the playback ended" >&2
        return 1
    fi
    echo "$e2e: the playback ended after its $count snapshots and the main menu opened"
}

# "viewpos" lines, "<map> (x y z) : yaw": the walk's start and end, the player in the door's
# field, then the playback's view early on and at the door.
views=$(sed -n 's/.*maps\/kvsample\.bsp (\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)) : \(-*[0-9]*\).*/\1 \2/p' "$log")
set -- $(printf '%s\n' "$views" | sed -n 2,5p)
if [ $# -ne 8 ]; then
    echo "$e2e: expected five view positions, found: $(printf '%s' "$views" | tr '\n' ',')" >&2
    failed=1
    endx=0 endy=0
else
    endx=$3 endy=$4
    if [ "$6" -lt -8 ] || [ "$6" -gt 8 ] || [ "$5" -lt -410 ] || [ "$5" -gt $(($1 + 2)) ]; then
        echo "$e2e: the view early in the playback ($5 $6) is not on the walk (-400 0 to $1 $2)" >&2
        failed=1
    elif [ $(($7 - $3)) -gt 2 ] || [ $(($3 - $7)) -gt 2 ] || [ $(($8 - $4)) -gt 2 ] || [ $(($4 - $8)) -gt 2 ]; then
        echo "$e2e: the view at the door in the playback ($7 $8) is not where the player stood ($3 $4)" >&2
        failed=1
    else
        echo "$e2e: the playback's view went from $5 $6 to $7 $8 as the recording did"
    fi
fi
if played "$log"; then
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
        ok*) set -- $result; echo "$e2e: the playback followed the walk from $2 to $3" ;;
        *) echo "$e2e: the playback $result" >&2; failed=1 ;;
    esac
else
    failed=1
fi

# The door fills the middle of the view: red while closed, room B beyond it once open. The
# playback's level runs no frame, so its own door never moves: an open door is the recording's.
door=200x120+0+0
door_open() {
    colour=$(e2e_mean_colour "$2" "$door" center)
    set -- "$1" "$2" $colour
    if [ $# -ne 5 ] || [ "$3" -ge $(($4 + 60)) ] || [ "$3" -ge $(($5 + 60)) ]; then
        echo "$e2e: at the door $1 shows it closed (mean colour '$colour')" >&2
        return 1
    fi
    echo "$e2e: at the door $1 shows it open as recorded (mean colour $colour)"
}
shot() { ls "$shots/$1".* 2>/dev/null | head -n 1; }
start=$(shot e2e_demo_start) atdoor=$(shot e2e_demo_door)
if [ -z "$start" ] || [ -z "$atdoor" ]; then
    echo "$e2e: the playback's screenshots are missing" >&2
    failed=1
else
    cp "$start" "$atdoor" "$build/artifacts/"
    e2e_dominant "$e2e" "the playback's start" "$start" "the closed door" center "$door" r 60 || failed=1
    door_open "the playback" "$atdoor" || failed=1
fi

demo=$(find "$work/data" -name e2e_walk.kvdemo | head -n 1)
if [ -z "$demo" ]; then
    echo "$e2e: no demos/e2e_walk.kvdemo was written" >&2
    exit 1
fi
cp "$demo" "$build/artifacts/"
echo "$e2e: $(basename "$demo") is $(wc -c <"$demo") bytes"

# From the main menu: no level runs when "demo" is typed. The playback stands the recorded level
# up: at the door the picture holds the level's brown floor and blue wall where the menu has
# neither, and the door open as recorded.
cat >"$work/data/baseKV/e2e_menudemo.cfg" <<'CFG'
set developer 1
demo e2e_walk
wait 250
viewpos
screenshot e2e_menudemo_door
wait 1500
CFG
e2e=e2e-demo-menu log="$work/menu.log"
rm -f "$shots"/e2e_menudemo_door.*
e2e_run 240 +set developer 1 +wait 120 +exec e2e_menudemo.cfg +quit
[ "$fail" -eq 0 ] || failed=1
if grep -qF 'spmap: loading' "$log" || ! grep -qF 'Playing demo e2e_walk' "$log"; then
    echo "$e2e: the demo did not start from the menu alone" >&2
    failed=1
fi
played "$log" || failed=1
# A playback's level is no game of the player's: it writes no save.
if grep -qF 'level-entry autosave' "$log"; then
    echo "$e2e: the playback's level wrote an autosave" >&2
    failed=1
fi
menushot=$(shot e2e_menudemo_door)
if [ -z "$menushot" ]; then
    echo "$e2e: no screenshot during the playback from the menu" >&2
    failed=1
else
    cp "$menushot" "$build/artifacts/"
    e2e_dominant "$e2e" "the playback from the menu" "$menushot" "the level's floor" northwest 300x60+220+540 r 30 ||
        failed=1
    e2e_dominant "$e2e" "the playback from the menu" "$menushot" "the level's wall" northeast 100x180+0+150 b 30 ||
        failed=1
    door_open "the playback from the menu" "$menushot" || failed=1
fi

[ "$failed" -eq 0 ] || { echo "e2e-demo: FAILED; logs in $build/artifacts/e2e-demo*.log" >&2; exit 1; }
exit 0
