#!/bin/sh
# An NPC that fights: the program starts the sample map under Xvfb with the software Vulkan
# driver and SDL's dummy audio, waits out the opening shot and spawns a kralvan raider in front of
# the player from the console. The raider stands and shoots: the log must show it firing its
# rifle at the player and the shot leaving the weapon. Log goes to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-npc.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin npc "${1:?usage: run-npc.sh BUILD_DIR}"

# As in the play run, 480 waits let the opening shot end first. "developer" lets an NPC report
# each shot it decides on and the server game each weapon fired; "npc spawn" needs the cheats.
cat >"$work/data/baseKV/e2e_npc.cfg" <<'CFG'
set developer 1
set sv_cheats 1
npc spawn KvRaider raider
wait 300
npc kill all
wait 5
CFG

e2e_run 180 +ruzi kvsample +wait 480 +exec e2e_npc.cfg +quit
if ! grep -qE '^NPC KvRaider spawned at ' "$log"; then
    echo "e2e-npc: the raider never spawned" >&2
    fail=1
fi
# The NPC's own report of a shot names its weapon (4, the kralvan rifle) and its target; the
# server game's report of the weapon going off names the raider's entity.
shot=$(grep -m 1 -E '^NPC raider fires weapon 4 at player$' "$log")
if [ -z "$shot" ]; then
    echo "e2e-npc: the raider never fired at the player" >&2
    fail=1
else
    echo "e2e-npc: $shot"
fi
if ! grep -qE 'G_ProcessClientEvents: entity [1-9][0-9]* fired weapon' "$log"; then
    echo "e2e-npc: no NPC weapon went off" >&2
    fail=1
fi
exit $fail
