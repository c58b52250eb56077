#!/bin/sh
# A squad and a fight in the sample map: the program starts the level under Xvfb with the software
# Vulkan driver and SDL's dummy audio; the console calls in the map's squad of two crewmen and its
# formation target puts them in the player's formation. The player walks east and the log must
# show both members following him along their squad paths. Then the map's hostiles of two teams,
# a kralvan raider and an ombrix drone, are called in: both fire, and the player takes damage
# from their shots while the squad fires back. Log goes to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-squad.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin squad "${1:?usage: run-squad.sh BUILD_DIR}"

# As in the play run, 480 waits let the opening shot end first (see run-play.sh for what a wait
# is worth). "use squad" fires the map's two named crew spawners, "use squadform" its formation
# target; in developer mode a member in formation reports its place and its leader's twice a
# second. The walk is the play run's: 60 waits of +forward from the start (-400 0) facing east,
# then 200 waits for the squad to catch up. The player then steps ahead of his squad, toward room
# A's east wall, so the nearest enemy the hostiles see is he. "use hostiles" fires the spawners at
# that wall; "g_debugDamage" reports each hit on a client, the player being client 0.
cat >"$work/data/baseKV/e2e_squad.cfg" <<'CFG'
set developer 1
set g_debugDamage 1
set sv_cheats 1
use squad
wait 60
use squadform
wait 60
viewpos
+forward
wait 60
-forward
viewpos
wait 200
setviewpos -130 0 24 0
wait 10
use hostiles
wait 400
viewpos
wait 5
CFG

e2e_run 180 +set developer 1 +ruzi kvsample +wait 480 +exec e2e_squad.cfg +quit
if ! grep -q '^2 squadPaths generated$' "$log"; then
    echo "e2e-squad: the level did not build the map's two squad paths" >&2
    fail=1
fi
crew=$(grep -cE '^NPC KvCrewman spawned at ' "$log")
if [ "$crew" -ne 2 ]; then
    echo "e2e-squad: $crew crewmen spawned, not the squad of two" >&2
    fail=1
fi

# The part of the log before the hostiles come: the squad's walk.
hostiles=$(grep -n -m 1 -E '^NPC (KvRaider|KvDrone) spawned at ' "$log" | cut -d: -f1)
[ -n "$hostiles" ] || hostiles=$(($(wc -l <"$log") + 1))
walk=$(head -n $((hostiles - 1)) "$log")

# Each member's first and last report of the walk, "NPC <name> in formation at (x y z), leader at
# (x y z)": it must have walked east along its path, toward where the leader ended, by 100 units
# or more, and end within 160 units of him; a leader who walked past the paths' east end (x -150,
# on a slow machine) may leave the member standing there, further off.
for member in squadmate_a:-60 squadmate_b:60; do
    name=${member%%:*} pathy=${member#*:}
    places=$(printf '%s\n' "$walk" |
        sed -n "s/^NPC $name in formation at (\(-*[0-9]*\) \(-*[0-9]*\) -*[0-9]*), leader at (\(-*[0-9]*\) \(-*[0-9]*\) -*[0-9]*)\$/\1 \2 \3 \4/p")
    count=$(printf '%s\n' "$places" | grep -c .)
    if [ "$count" -lt 2 ]; then
        echo "e2e-squad: $name never reported its place in formation" >&2
        fail=1
        continue
    fi
    set -- $(printf '%s\n' "$places" | head -n 1) $(printf '%s\n' "$places" | tail -n 1)
    x0=$1 y0=$2 x1=$5 y1=$6 lx=$7 ly=$8
    before=$(( (lx - x0) * (lx - x0) + (ly - y0) * (ly - y0) ))
    after=$(( (lx - x1) * (lx - x1) + (ly - y1) * (ly - y1) ))
    if [ $((x1 - x0)) -lt 100 ]; then
        echo "e2e-squad: $name did not follow: from $x0 $y0 to $x1 $y1, leader at $lx $ly" >&2
        fail=1
    elif { [ "$lx" -le -150 ] && [ "$after" -gt $((160 * 160)) ]; } || [ "$after" -ge "$before" ]; then
        echo "e2e-squad: $name ended at $x1 $y1, too far from its leader at $lx $ly" >&2
        fail=1
    elif [ $((y1 - pathy)) -lt -24 ] || [ $((y1 - pathy)) -gt 24 ]; then
        echo "e2e-squad: $name left its squad path (y $pathy): ended at $x1 $y1" >&2
        fail=1
    else
        echo "e2e-squad: $name followed the player from $x0 $y0 to $x1 $y1 ($count reports), leader at $lx $ly"
    fi
done

# The fight: both hostiles spawned; the raider reports its shots at the player (weapon 4, the
# kralvan rifle) and the drone's weapon (15, the ombrix weapon, nobody else's) goes off.
for type in KvRaider KvDrone; do
    if ! grep -qE "^NPC $type spawned at " "$log"; then
        echo "e2e-squad: the $type never spawned" >&2
        fail=1
    fi
done
shot=$(grep -n -m 1 -E '^NPC eastraider fires weapon 4 at player$' "$log" | cut -d: -f1)
if [ -z "$shot" ]; then
    echo "e2e-squad: the raider never fired at the player" >&2
    fail=1
else
    echo "e2e-squad: the raider fires at the player (log line $shot)"
fi
if grep -qE 'G_ProcessClientEvents: entity [1-9][0-9]* fired weapon 15,' "$log"; then
    echo "e2e-squad: the ombrix drone fires its weapon"
else
    echo "e2e-squad: the ombrix drone never fired" >&2
    fail=1
fi

# The squad fights back while it stands in formation: a member reports a shot of its compression
# rifle (weapon 2) at one of the hostiles.
fight=$(grep -m 1 -E '^NPC squadmate_[ab] fires weapon 2 at NPC$' "$log")
if [ -z "$fight" ]; then
    echo "e2e-squad: no squad member fired back at the hostiles" >&2
    fail=1
else
    echo "e2e-squad: $fight"
fi

# The player's damage, "[time]client:0 health:H damage:D armor:A": none on the walk, and after the
# hostiles' first shot at least one hit that took health.
if printf '%s\n' "$walk" | grep -qE '^\[[0-9]+\]client:0 health:'; then
    echo "e2e-squad: the player took damage before the hostiles came" >&2
    fail=1
fi
if [ -n "$shot" ]; then
    hits=$(tail -n +"$shot" "$log" | sed -n 's/^\[[0-9]*\]client:0 health:\(-*[0-9]*\) damage:\([0-9]*\) .*/\1 \2/p')
    count=$(printf '%s\n' "$hits" | grep -c .)
    if [ "$count" -lt 1 ]; then
        echo "e2e-squad: the hostiles' shots never damaged the player" >&2
        fail=1
    else
        set -- $(printf '%s\n' "$hits" | tail -n 1)
        echo "e2e-squad: the hostiles hit the player $count times, health $1 after the last hit of $2"
    fi
fi

[ "$fail" -eq 0 ] || { echo "e2e-squad: FAILED; log in $build/artifacts/e2e-squad.log" >&2; }
exit "$fail"
