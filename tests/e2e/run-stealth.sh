#!/bin/sh
# Sight in the dark: the program starts the sample map under Xvfb with the software Vulkan driver
# and SDL's dummy audio, waits out the opening shot and puts the player in room C's dark corner
# (the sample map's one dark light-grid volume), facing west, and spawns a kralvan sentry (a
# patrolling trooper) just in front of it, facing the player. The sentry never notices the player
# there: it never fires. Then the NPCs are killed, the player stands at the lit start facing west
# and a second sentry is spawned the same way: it notices the player and fires at once. Log goes
# to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-stealth.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin stealth "${1:?usage: run-stealth.sh BUILD_DIR}"

# As in the play run, 480 waits let the opening shot end first. "developer" lets an NPC report
# each shot it decides on; "setviewpos" and "npc spawn" need the cheats. A spawned NPC stands 64
# units in front of the player facing +x, so the player faces west (yaw 180) to be faced.
cat >"$work/data/baseKV/e2e_stealth.cfg" <<'CFG'
set developer 1
set sv_cheats 1
setviewpos 150 576 24 180
wait 20
npc spawn KvSentry sentry_dark
wait 300
npc kill all
wait 20
setviewpos -400 0 24 180
wait 20
npc spawn KvSentry sentry_lit
wait 300
npc kill all
wait 5
CFG

e2e_run 180 +ruzi kvsample +wait 480 +exec e2e_stealth.cfg +quit
if [ "$(grep -cE '^NPC KvSentry spawned at ' "$log")" -ne 2 ]; then
    echo "$e2e: the two sentries did not both spawn" >&2
    fail=1
fi
if grep -qE '^NPC sentry_dark fires weapon' "$log"; then
    echo "$e2e: the sentry saw the player in the dark and fired" >&2
    fail=1
fi
shot=$(grep -m 1 -E '^NPC sentry_lit fires weapon [0-9]+ at player$' "$log")
if [ -z "$shot" ]; then
    echo "$e2e: the sentry never noticed the player in the light" >&2
    fail=1
else
    echo "$e2e: in the light: $shot; in the dark: no shot"
fi
[ "$fail" -eq 0 ] || { echo "$e2e: FAILED; log in $build/artifacts/$e2e.log" >&2; tail -n 30 "$log" >&2; }
exit $fail
