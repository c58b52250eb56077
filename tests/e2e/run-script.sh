#!/bin/sh
# The sample map's opening shot, run by the script system for real: the level starts under Xvfb
# with the software Vulkan driver and SDL's dummy audio and the script trace on (g_VESPIRDebug 4).
# The worldspawn's spawn script kvsample/intro takes the camera, moves it away from the player's
# eyes, opens the door, sends a caption, shows an objective, waits, signals "intro_done" and gives
# the view back; the trigger around the start runs kvsample/welcome, which waits for that signal.
# The log must show each step in order, "viewpos" must find the camera away from the start during
# the shot and the player's eyes after it, and the shot's picture must differ from the one after.
# Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-script.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin script "${1:?usage: run-script.sh BUILD_DIR}"

# The shot runs from 1.5 s to about 3 s of game time; the level starts at 1 s. "wait" counts
# passes of the command buffer (two a frame), so where a given wait falls in game time depends on
# the machine: three views are taken early on, each with "viewpos", and the run uses those the
# camera held. The last view comes long after the shot (at least five seconds at the cap).
cat >"$work/data/baseKV/e2e_script.cfg" <<'CFG'
viewpos
screenshot e2e_script_shot1
wait 40
viewpos
screenshot e2e_script_shot2
wait 40
viewpos
screenshot e2e_script_shot3
wait 600
viewpos
screenshot e2e_script_after
wait 5
CFG

e2e_run 180 +set g_VESPIRDebug 4 +ruzi kvsample +wait 60 +exec e2e_script.cfg +quit

# The steps, in the order they must come: each pattern's first line after the previous one's.
# The intro's print of an "@" key is the caption, sent to the client game as a "cp" command.
last=0
while IFS= read -r step; do
    [ -n "$step" ] || continue
    at=$(grep -nF -- "$step" "$log" | awk -F: -v after="$last" '$1 > after { print $1; exit }')
    if [ -z "$at" ]; then
        echo "e2e-script: no '$step' in the log after line $last" >&2
        fail=1
    else
        last=$at
    fi
done <<'STEPS'
attempting to run bSet usescript (kvsample/welcome)
Script real_scripts/kvsample/welcome executed by trigger_once
waitsignal("intro_done")
attempting to run bSet usescript (kvsample/intro)
Script real_scripts/kvsample/intro executed
camera( ENABLE )
camera( MOVE, <-480.000000 -220.000000 200.000000>, 0.000000)
camera( PAN, <25.000000 20.000000 0.000000>
camera( MOVE, <-200.000000 -220.000000 200.000000>, 1200.000000)
use( "eastdoor" )
print("@SP_INGAME_SAMPLE_INTRO")
set( "SET_OBJECTIVE_SHOW", "OBJ_SAMPLE_EAST" )
wait( 1500 )
signal( "intro_done" )
camera( DISABLE )
INFO: The intro is over
INFO: The east door stands open
STEPS
[ "$fail" -eq 0 ] && echo "e2e-script: the log shows the intro's and the welcome's steps in order"

# The views: "<map> (x y z) : yaw", one before each screenshot. The camera sits 200 units up on
# the south wall (y -220); the player's eyes are at -400 0.
positions=$(sed -n 's/.*maps\/kvsample\.bsp (\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)) : \(-*[0-9]*\).*/\1 \2 \3/p' "$log")
shots_dir="$work/data/baseKV/screenshots"
cp "$shots_dir"/e2e_script_* "$build/artifacts/" 2>/dev/null
set -- $positions
if [ $# -ne 12 ]; then
    echo "e2e-script: expected four view positions in the log, found '${positions}'" >&2
    fail=1
else
    during=""
    for name in e2e_script_shot1 e2e_script_shot2 e2e_script_shot3; do
        if [ "$2" -eq -220 ] && [ "$3" -eq 200 ] && [ "$1" -ge -480 ] && [ "$1" -le -200 ]; then
            [ -n "$during" ] || during=$name
        fi
        shift 3
    done
    if [ "$1" -ne -400 ] || [ "$2" -ne 0 ]; then
        echo "e2e-script: after the shot the view is at $1 $2 $3, not the player's at -400 0" >&2
        fail=1
    fi
    if [ -z "$during" ]; then
        echo "e2e-script: no view was taken from the camera on the south wall: '${positions}'" >&2
        fail=1
    else
        shot=$(ls "$shots_dir/$during".* 2>/dev/null | head -n 1)
        after=$(ls "$shots_dir"/e2e_script_after.* 2>/dev/null | head -n 1)
        if [ -z "$shot" ] || [ -z "$after" ]; then
            echo "e2e-script: the screenshots $during and e2e_script_after are missing" >&2
            fail=1
        else
            spread=$(e2e_spread "$shot")
            if e2e_is_uniform "$spread"; then
                echo "e2e-script: $during is blank or uniform (spread '${spread}')" >&2
                fail=1
            fi
            # From up on the wall the view looks down at the floor: brown at the foot, red well
            # above blue. After the shot the player's eyes see the rifle ahead again.
            # The floor is brown to yellow (red and green close): only red over blue tells it.
            # The strip lies above the cinematic bars (a tenth of the 768 rows each), which are
            # fully in when the view is taken late in the camera's move.
            set -- $(e2e_mean_colour "$shot" 50%x15%+0+80 south)
            if [ $# -eq 3 ] && [ "$1" -gt $(($3 + 40)) ]; then
                echo "e2e-script: $during shows the floor below the camera (mean colour $1 $2 $3)"
            else
                echo "e2e-script: $during misses the floor below the camera (mean colour '$*')" >&2
                fail=1
            fi
            e2e_dominant e2e-script e2e_script_after "$after" "the rifle ahead on the floor" south 6%x8%+0+0 g 60 || fail=1
            difference=$(compare -metric RMSE "$shot" "$after" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
            if [ -z "$difference" ] || awk -v d="$difference" 'BEGIN { exit !(d < 0.08) }'; then
                echo "e2e-script: the camera's view looks like the player's (difference '${difference}')" >&2
                fail=1
            else
                echo "e2e-script: $during is the camera's view, away from the player's (difference $difference)"
            fi
        fi
    fi
fi

[ "$fail" -eq 0 ] || { echo "e2e-script: FAILED; log in $build/artifacts/e2e-script.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
