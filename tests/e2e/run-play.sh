#!/bin/sh
# Plays the sample map for real: the program starts the level under Xvfb with the software Vulkan
# driver and SDL's dummy audio, then a config of button commands makes the player walk forward
# onto the rifle that lies straight ahead of the start, pick it up and fire. The log must show the
# view moved past the rifle and a shot fired with the rifle among the player's weapons, and the
# screenshot after the walk must differ from the one at the start. Log and screenshots go to
# BUILD_DIR/artifacts.
#   usage: tests/e2e/run-play.sh BUILD_DIR
# The start view is also checked for the rifle lying ahead (drawn by the client game's items);
# KV_E2E_ITEM=0 leaves that check out.
set -u
. "$(dirname "$0")/common.sh"
e2e_begin play "${1:?usage: run-play.sh BUILD_DIR}"
check_item=${KV_E2E_ITEM:-1}

# The level opens with a short scripted shot (about two seconds of game time from the first
# second on) that holds the player's input and view; the 480 waits before the config (at least
# four seconds at the cap) let it end first.
# The player starts at -400 0 24 facing +x; the rifle lies at -320 0 16. "wait" counts passes of
# the command buffer, which runs twice a frame, and the game runs on real time (at most 100 ms a
# frame): N waits are at least N x 8 ms of game time at the 60 fps cap, and more on a slow
# machine. The walk of 60 waits (at least 480 ms, nine ticks) reaches the rifle on the seventh
# tick; on a slow machine it ends further east in the room.
# Picking up the rifle switches to it (cg_autoswitch): 450 ms of game time from the pickup, and a
# press that ends before the rifle is up fires nothing. So attack is held from the end of the walk
# for 70 waits (at least 560 ms at the cap): the rifle fires on the first tick it is up, however
# the frames fall.
# "developer" (set on the command line too, so the level start sees it) lets the game report each
# shot with the weapons the player holds; "entitylist", a command of the game library, lists the
# map's entities; "nav totals" counts the graph's nodes.
# "cg_debugevents" has the client game name each event it handles, the room's effects among them;
# "boltOn add" twice puts the sample's helmet on the player, and the second one says it is worn.
# After the walk "weapon 2" changes to the compression rifle (drop and raise take under a second of
# the 90 waits) and a second press fires it.
# First the HUD: a shot with the status bars and the crosshair up, then one with a centre print
# that a script sends ("runscript" runs kvsample/notice on the player); the 2-D drawing is then
# turned off, so the views checked after it show the world alone. The objectives notice across
# the middle of the screen ends at once.
cat >"$work/data/baseKV/e2e_play.cfg" <<'EOF'
set developer 1
set cg_debugevents 1
boltOn add helmet
boltOn add helmet
entitylist
nav totals
set cg_missionInfoFlashTime 0
wait 60
screenshot e2e_play_hud
runscript kvsample/notice
wait 30
screenshot e2e_play_caption
wait 5
set cg_draw2D 0
wait 5
viewpos
screenshot e2e_play_start
wait 5
+forward
wait 60
-forward
+attack
wait 70
-attack
viewpos
wait 10
screenshot e2e_play
weapon 2
wait 90
+attack
wait 30
-attack
wait 10
screenshot e2e_play_weapon2
weapon 4
wait 90
+lookdown
wait 60
-lookdown
set cg_shadows 0
set cg_drawGun 0
wait 10
screenshot e2e_play_floor
+attack
wait 20
-attack
wait 40
screenshot e2e_play_mark
wait 5
EOF

e2e_run 180 +set developer 1 +ruzi kvsample +wait 480 +exec e2e_play.cfg +quit

# "entitylist" is none of the engine's commands: the console hands it to the game library, which
# lists the sample map's entities, "<number>:<type> <classname>", one a line.
listed=1
for entity in 'ET_ITEM *weapon_kralvan_rifle' 'ET_ITEM *ammo_crystal_kralvan' 'ET_MOVER *func_door' \
              'ET_GENERAL *trigger_multiple' 'ET_GENERAL *target_print' 'ET_GENERAL *fx_spark' \
              'ET_GENERAL *fx_drip'; do
    if ! grep -qE "^ *[0-9]+:$entity\$" "$log"; then
        echo "e2e-play: \"entitylist\" did not list '$entity'" >&2
        listed=0
    fi
done
if grep -q 'Unknown command "entitylist"' "$log"; then
    echo "e2e-play: the console did not hand \"entitylist\" to the game" >&2
    listed=0
fi
if [ "$listed" -eq 1 ]; then
    echo "e2e-play: entitylist listed the map's entities"
else
    fail=1
fi

# The effects of room A raise their events on their timers, and the client game handles them.
for event in EV_FX_SPARK EV_FX_DRIP EV_FX_BOLT; do
    if grep -qE "^\[kvsp I/RUZI\] $event\$" "$log"; then
        echo "e2e-play: the client game handled $event"
    else
        echo "e2e-play: the log shows no $event of the room's effects" >&2
        fail=1
    fi
done

# The sample's bolt-on file was read, and the helmet it defines went on the player.
if ! grep -q 'Parsing ext_data/boltOns.cfg' "$log" || grep -q 'Unknown boltOn name' "$log"; then
    echo "e2e-play: the bolt-on file was not read or does not define the helmet" >&2
    fail=1
elif ! grep -q 'already has boltOn turned on' "$log"; then
    echo "e2e-play: the helmet did not go on the player" >&2
    fail=1
else
    echo "e2e-play: the sample's helmet bolt-on went on the player"
fi

# Developer mode from the start lets the level start report the map's combat point, stored where
# the sample map puts it.
if grep -q 'combat point 0 at (-200 128 24), kinds 0x0' "$log"; then
    echo "e2e-play: the level start stored the map's combat point"
else
    echo "e2e-play: no combat point reported at the level start" >&2
    fail=1
fi

# The map's four waypoints, linked both ways in a chain, become the navigation graph at level
# start (no nav file is cached in the fresh data folder); "nav totals" reports the same nodes.
if grep -q '^Navigation: 4 nodes, 6 links$' "$log" && grep -qE '^Total Nodes: +4$' "$log"; then
    echo "e2e-play: the level built its navigation graph: 4 nodes, 6 links"
else
    echo "e2e-play: no navigation graph of 4 nodes and 6 links in the log:" >&2
    grep -E 'Navigation|Total Nodes|NAV_' "$log" >&2
    fail=1
fi

# The map's four squad-path waypoints become two squad paths at level start (no squad file is
# cached in the fresh data folder).
if grep -q '^2 squadPaths generated$' "$log"; then
    echo "e2e-play: the level built its squad paths: 2 paths"
else
    echo "e2e-play: no squad path built in the log:" >&2
    grep -E 'squadPath|waypoint_squadpath' "$log" >&2
    fail=1
fi

# The sample map's warden spawns at level start in the north room; its first think logs it.
if grep -qE '^NPC KvWarden spawned at \(-400 600 -?[0-9]+\)$' "$log"; then
    echo "e2e-play: the warden NPC spawned"
else
    echo "e2e-play: the log shows no spawn of the warden NPC" >&2
    fail=1
fi

# "viewpos" prints "<map> (x y z) : yaw": once at the start and once after the walk.
positions=$(sed -n 's/.*maps\/kvsample\.bsp (\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)) : \(-*[0-9]*\).*/\1 \2 \3 \4/p' "$log")
set -- $positions
if [ $# -ne 8 ]; then
    echo "e2e-play: expected two view positions in the log, found '${positions}'" >&2
    fail=1
else
    startx=$1 starty=$2 endx=$5 endy=$6
    # Facing +x from -400 0: the view starts there and ends beyond the rifle at -320, inside the
    # map (its east wall is at 528), without drifting sideways.
    if [ "$startx" -ne -400 ] || [ "$starty" -ne 0 ]; then
        echo "e2e-play: the view did not start at the player start (-400 0): $startx $starty" >&2
        fail=1
    elif [ "$endx" -le -320 ] || [ "$endx" -ge 528 ] || [ "$endy" -lt -8 ] || [ "$endy" -gt 8 ]; then
        echo "e2e-play: the walk ended at $endx $endy, not past the rifle at -320 0" >&2
        fail=1
    else
        echo "e2e-play: walked from $startx $starty to $endx $endy"
    fi
fi

# "weapon 2" changes to the compression rifle, and the next shot is that weapon's.
if ! grep -q 'G_ProcessClientEvents: entity 0 fired weapon 2,' "$log"; then
    echo "e2e-play: no shot of weapon 2 after the weapon command changed to it" >&2
    fail=1
else
    echo "e2e-play: the weapon command changed to the compression rifle and it fired"
fi

# The shot's report carries the weapon bits: the kralvan rifle is weapon 4, so bit 0x10 says the
# rifle was picked up on the way.
shot=$(grep -m 1 'G_ProcessClientEvents: entity 0 fired weapon' "$log")
weapons=$(printf '%s\n' "$shot" | sed -n 's/.*weapons \(0x[0-9a-f]*\),.*/\1/p')
shots=$(printf '%s\n' "$shot" | sed -n 's/.*shots \([0-9]*\).*/\1/p')
if [ -z "$shot" ] || [ -z "$weapons" ] || [ -z "$shots" ]; then
    echo "e2e-play: the log shows no shot of the player" >&2
    fail=1
elif [ $((weapons & 0x10)) -eq 0 ]; then
    echo "e2e-play: the player fired without the rifle (weapons $weapons): no pickup" >&2
    fail=1
elif [ "$shots" -lt 1 ]; then
    echo "e2e-play: the shot was not counted (shots $shots)" >&2
    fail=1
else
    echo "e2e-play: fired with weapons $weapons (rifle held), shot $shots"
fi

shots_dir="$work/data/baseKV/screenshots"
for name in e2e_play_start e2e_play e2e_play_weapon2; do
    e2e_keep_shot "$name" || continue
    spread=$(e2e_spread "$shot")
    if e2e_is_uniform "$spread"; then
        echo "e2e-play: $name is blank or uniform (spread '${spread}')" >&2; fail=1; continue
    fi
    # At the start the rifle lies on the floor straight ahead: green at the middle of the foot.
    if [ "$name" = e2e_play_start ] && [ "$check_item" = 1 ]; then
        if ! e2e_dominant e2e-play "$name" "$shot" "the rifle ahead on the floor" south 6%x8%+0+0 g 60; then
            fail=1
            continue
        fi
    fi
    # The first-person weapon sits right of and below the eye: the green kralvan rifle after the
    # pickup, the orange compression rifle once "weapon 2" changed to it.
    if [ "$name" = e2e_play ] && ! e2e_dominant e2e-play "$name" "$shot" "the rifle in hand" southeast \
        12%x10%+5+3 g 60; then
        fail=1
        continue
    fi
    # Orange, not the brown floor behind it: far more red than blue (the floor has about 80 more).
    if [ "$name" = e2e_play_weapon2 ]; then
        set -- $(e2e_mean_colour "$shot" 12%x10%+5+3 southeast)
        if [ $# -ne 3 ] || [ "$1" -lt $(($2 + 40)) ] || [ "$1" -lt $(($3 + 110)) ]; then
            echo "e2e-play: $name misses the compression rifle in hand (mean colour '$*')" >&2
            fail=1
            continue
        fi
        echo "e2e-play: $name shows the compression rifle in hand (mean colour $*)"
    fi
    echo "e2e-play: $name ok ($(identify -format '%wx%h' "$shot"), spread $spread)"
done

# The HUD (1024 x 768, the 640 x 480 layout scaled by 1.6): the health cap at the foot of the left
# edge in its dark orange, the ammunition cap at the foot of the right edge, the crosshair's
# strokes in the middle, and the centre print's white letters above the middle in the second
# shot; each against the same place in the start view, taken right after without the 2-D drawing.
hud=$(ls "$shots_dir"/e2e_play_hud.* 2>/dev/null | head -n 1)
caption=$(ls "$shots_dir"/e2e_play_caption.* 2>/dev/null | head -n 1)
plain=$(ls "$shots_dir"/e2e_play_start.* 2>/dev/null | head -n 1)
if [ -z "$hud" ] || [ -z "$caption" ] || [ -z "$plain" ]; then
    echo "e2e-play: the HUD screenshots are missing" >&2
    fail=1
else
    cp "$hud" "$caption" "$build/artifacts/"
    e2e_dominant e2e-play e2e_play_hud "$hud" "the health cap, bottom left" southwest 20x50+36+10 r 60 || fail=1
    set -- $(e2e_mean_colour "$hud" 24x40+6+12 southeast) $(e2e_mean_colour "$plain" 24x40+6+12 southeast)
    if [ $# -ne 6 ] || [ $(( ($1 - $4) * ($1 - $4) + ($2 - $5) * ($2 - $5) + ($3 - $6) * ($3 - $6) )) -lt 2500 ]; then
        echo "e2e-play: e2e_play_hud misses the ammunition cap, bottom right (mean colour '$1 $2 $3', without HUD '$4 $5 $6')" >&2
        fail=1
    else
        echo "e2e-play: e2e_play_hud shows the ammunition cap, bottom right (mean colour $1 $2 $3, without HUD $4 $5 $6)"
    fi
    # The crosshair is white, or tinted by what it points at (the opening shot's door, as far as
    # it has come): its strokes are where the brightest channel stands near full.
    brightest_share() {
        convert "$1" -gravity center -crop 40x40+0+0 +repage -separate -evaluate-sequence max -threshold 85% \
            -format '%[fx:int(1000*mean)]' info: 2>/dev/null
    }
    with=$(brightest_share "$hud") without=$(brightest_share "$plain")
    if [ -z "$with" ] || [ -z "$without" ] || [ "$with" -lt $((without + 20)) ]; then
        echo "e2e-play: e2e_play_hud misses the crosshair in the middle (bright share '$with', without HUD '$without')" >&2
        fail=1
    else
        echo "e2e-play: e2e_play_hud shows the crosshair in the middle (bright share $with, without HUD $without)"
    fi
    with=$(e2e_bright_share "$caption" 240x44+0-186 center) without=$(e2e_bright_share "$plain" 240x44+0-186 center)
    if [ -z "$with" ] || [ -z "$without" ] || [ "$with" -lt $((without + 25)) ]; then
        echo "e2e-play: e2e_play_caption misses the centre print (bright share '$with', without HUD '$without')" >&2
        fail=1
    else
        echo "e2e-play: e2e_play_caption shows the centre print (bright share $with, without HUD $without)"
    fi
fi
if grep -qE 'centre print: HUD CHECK$' "$log"; then
    echo "e2e-play: the client game showed the script's centre print"
else
    echo "e2e-play: no \"centre print: HUD CHECK\" in the log" >&2
    fail=1
fi

# Walking forward brings the far wall closer: the picture after the walk is not the one at the
# start. The console's notify lines alone differ by about 0.03; a walk past the rifle by 0.13 or
# more.
first=$(ls "$shots_dir"/e2e_play_start.* 2>/dev/null | head -n 1)
last=$(ls "$shots_dir"/e2e_play.* 2>/dev/null | head -n 1)
if [ -n "$first" ] && [ -n "$last" ]; then
    difference=$(compare -metric RMSE "$first" "$last" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
    if [ -z "$difference" ] || awk -v d="$difference" 'BEGIN { exit !(d < 0.07) }'; then
        echo "e2e-play: the view after the walk looks like the start view (difference '${difference}')" >&2
        fail=1
    else
        echo "e2e-play: the view changed with the walk (difference $difference)"
    fi
fi

# Then the player takes the kralvan rifle again, looks down at the floor and fires: its burn mark, clipped onto the
# floor by the renderer, darkens the middle of the view where the shot struck. The player's blob shadow and the
# gun are off for both pictures: the shadow lies where the mark lands and the gun hides most of it.
floor=$(ls "$shots_dir"/e2e_play_floor.* 2>/dev/null | head -n 1)
mark=$(ls "$shots_dir"/e2e_play_mark.* 2>/dev/null | head -n 1)
if [ -z "$floor" ] || [ -z "$mark" ]; then
    echo "e2e-play: no screenshots of the floor before and after the shot at it" >&2
    fail=1
else
    cp "$floor" "$mark" "$build/artifacts/"
    # The shot leaves the muzzle right of and below the eye, so its mark lies in the middle half of
    # the view but not at its centre: in 16-pixel cells of the middle half, the one that changed
    # most must have turned darker, by a third of the scale.
    middle="50%x50%+0+0"
    change=$(convert "$floor" "$mark" -gravity center -crop "$middle" +repage -compose difference -composite \
        -colorspace gray -scale 6.25% -format '%[fx:int(100*maxima)]' info: 2>/dev/null)
    set -- $(e2e_mean_colour "$floor" "$middle" center) $(e2e_mean_colour "$mark" "$middle" center)
    if [ $# -ne 6 ] || [ -z "$change" ]; then
        echo "e2e-play: cannot read the middle of the floor screenshots" >&2
        fail=1
    elif [ "$change" -lt 25 ] || [ $(($4 + $5 + $6)) -ge $(($1 + $2 + $3)) ]; then
        echo "e2e-play: no burn mark where the shot struck the floor (largest change ${change}%, mean colour '$1 $2 $3' before, '$4 $5 $6' after)" >&2
        fail=1
    else
        echo "e2e-play: the shot left its burn mark on the floor (largest change ${change}%, mean colour $1 $2 $3 before, $4 $5 $6 after)"
    fi
fi

[ "$fail" -eq 0 ] || { echo "e2e-play: FAILED; log in $build/artifacts/e2e-play.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
