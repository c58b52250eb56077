#!/bin/sh
# A minute of play in the spawn-class level kvclasses, which places every class of the game's spawn
# table (sample/maps/kvclasses.mapdesc; a unit test holds its class list against the table). A
# config of console commands keeps the player alive and unseen ("god", "notarget"), turns the
# level's groups of effects on and off by name ("use"), fires its one-shot effects, walks the
# player through its four rooms ("setviewpos") and spawns its hostile NPCs, and the level's own
# clock script says when a minute of its time has passed. The run fails on an error or a warning
# in the log, when the minute did not pass, and when a class the level places did not spawn (the
# game reports each spawned class in developer mode). Log goes to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-spawnclasses.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin spawnclasses "${1:?usage: run-spawnclasses.sh BUILD_DIR}"
mapdesc="$(dirname "$0")/../../sample/maps/kvclasses.mapdesc"

# The groups of effects take turns, with a pause for each group's effects to fade, and the
# hostiles come in three groups, each killed before the next, so the scene stays near the
# renderer's limits of polygons. A wait is a pass of the console, twice a frame, and the frames'
# game time follows the clock, so no count of waits is a minute on every machine: after the
# groups the config runs a tick file every 20 waits (a loop of "vstr", so the files do not nest)
# until the level's clock script reports the minute, and then this script makes the tick file
# the run's end.
cat >"$work/data/baseKV/e2e_spawnclasses.cfg" <<'CFG'
god
notarget
echo e2e-spawnclasses: room 0
wait 160
echo e2e-spawnclasses: room 1, the first effects
setviewpos 0 100 40 90
use fx_a
wait 140
use fx_a
wait 40
echo e2e-spawnclasses: room 1, the streams
use fx_b
wait 100
use fx_b
wait 60
echo e2e-spawnclasses: room 1, the steam, the laser and the transporter stream
use fx_d
wait 100
use fx_d
wait 60
echo e2e-spawnclasses: room 0, the third effects
setviewpos 600 -700 40 90
use fx_c
wait 100
use fx_c
wait 60
echo e2e-spawnclasses: room 0, the fountain
use fx_e
wait 80
use fx_e
wait 60
echo e2e-spawnclasses: room 1, the bursts
setviewpos 0 100 40 90
use fx_bursts
wait 60
echo e2e-spawnclasses: room 2, the crew
setviewpos 0 1100 40 90
wait 60
echo e2e-spawnclasses: room 3, the hostiles
setviewpos 0 2100 40 90
use hostiles_a
wait 120
echo e2e-spawnclasses: room 3, the hostiles of group a go
npc kill hostile_a
wait 20
use hostiles_b
wait 120
echo e2e-spawnclasses: room 3, the hostiles of group b go
npc kill hostile_b
wait 20
use hostiles_c
wait 160
set e2e_loop "wait 20; exec e2e_tick.cfg; vstr e2e_loop"
vstr e2e_loop
CFG
echo "// the minute is not over yet" >"$work/data/baseKV/e2e_tick.cfg"

# Once the minute has passed, the tick file ends the run.
(
    until grep -q 'A minute of play in the class hall' "$log" 2>/dev/null; do sleep 1; done
    printf 'echo e2e-spawnclasses: done\nquit\n' >"$work/tick.cfg"
    mv "$work/tick.cfg" "$work/data/baseKV/e2e_tick.cfg"
) &
ticker=$!

e2e_run 240 +set developer 1 +set g_VESPIRDebug 3 +set sv_cheats 1 +set com_maxfps 20 +ruzi kvclasses \
    +wait 20 +exec e2e_spawnclasses.cfg
kill "$ticker" 2>/dev/null

if ! grep -q '^e2e-spawnclasses: done$' "$log"; then
    echo "e2e-spawnclasses: the run did not reach its end" >&2
    fail=1
fi
if ! grep -q 'A minute of play in the class hall' "$log"; then
    echo "e2e-spawnclasses: the level's minute did not pass" >&2
    fail=1
fi

# Every class the level places was spawned: the game names each one it spawned.
missing=0
for class in $(sed -n 's/.*"classname" "\([^"]*\)".*/\1/p' "$mapdesc" | grep -v '^worldspawn$' | sort -u); do
    if ! grep -qx "G_SpawnFromVars: spawned $class" "$log"; then
        echo "e2e-spawnclasses: $class did not spawn" >&2
        missing=$((missing + 1))
    fi
done
classes=$(grep -c '^G_SpawnFromVars: spawned ' "$log")
[ "$missing" -eq 0 ] || fail=1

# No warning or error of the data, the spawn functions or the thinks. Left out, as every start of
# the sample data prints them: the home folder's missing configuration files, the note that a
# sound named .mp3 is taken from the WAV beside it (the sample's sounds are WAVs), the character
# models' .mdr files tried before their MD3, and a cvar the host and the client game both register.
# Also left out: the renderer's note that a frame's polygons are full, and the effects' one warning
# of it, which the fights' marks and effects reach in this level; the polygons over the limit are
# not drawn, and nothing else is lost.
problems=$(grep -nE "[Ww][Aa][Rr][Nn]|[Ee]rror|ERROR|[Cc]ouldn't|[Cc]an't|[Cc]annot|not found|[Uu]nable|[Ff]ail|[Mm]issing|no spawn function|without|with no|[Rr]efused|[Bb]ad |[Ii]nvalid|[Uu]nknown|NULL" "$log" |
    grep -vE "couldn't exec (kvspconfig|autoexec)\.cfg|not present, using .*\.wav instead|Can't read sound file .*\.mp3$|couldn't load .*\.mdr$|cvar \"cg_stereoSeparation\" given initial values" |
    grep -vE "SetActiveMenu\(NULL\)|RE_AddPolyToScene: r_max_polys or r_max_polyverts reached|WARNING: effects reached the scene limit of")
if [ -n "$problems" ]; then
    echo "e2e-spawnclasses: the log reports problems:" >&2
    printf '%s\n' "$problems" | sed 's/[0-9][0-9]*/N/g' | sort | uniq -c | sort -rn | head -n 30 >&2
    fail=1
fi
full=$(grep -c "r_max_polys or r_max_polyverts reached" "$log")
echo "e2e-spawnclasses: $classes entities spawned, $missing placed classes missing, $full polygons over the scene's limit"
exit "$fail"
