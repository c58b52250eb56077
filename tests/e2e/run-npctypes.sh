#!/bin/sh
# Every fighting NPC type of the sample data in the empty arena, spawned from the console in
# front of the player (who looks at them): each must fire at him or hurt him within its time.
# The types that name themselves when they shoot ("NPC NAME fires weapon N at player", a
# developer report) come all at once, side by side across the hall; the others come one after
# another, each alone, so that a hit on the player (g_debugDamage's "client:0 ... damage:N") or a
# weapon going off ("G_ProcessClientEvents: entity N fired weapon") is theirs. Between turns the
# NPCs are killed and the player is healed; he is undying throughout. Every behaviour script the
# NPCs ask for must be found. A type whose team weapon has no record in the sample's weapons.dat
# is named and left out, since its weapon cannot be drawn. Log goes to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-npctypes.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin npctypes "${1:?usage: run-npctypes.sh BUILD_DIR}"

# The types: the weapon the game gives each one's team, and how it is checked. "named" types
# fight together and are told apart by their shots; "alone" ones fight on their own, with the
# game time (ms) they have. The ghedrin alpha taunts, walks to a combat point and charges its gun
# first (its first shot came 6 to 7 s after it was spawned),
# the boss picks one of its attacks at random (it names its fireballs and rockets; its tendrils,
# which rise under the player later, hurt him), the hunter seeker closes in from the air: they
# take longer. The head bot has no attack of its own (it flies to a headless bot's body and docks
# there, a map's scripted scene): "spawn" asks only that it spawns and lives through its time.
# The medic fights no one: the player is wounded (a tenth of his undying health) before it comes,
# and "medic" asks that it heals him ("NPC NAME heals player to health N", a developer report).
# The scout bot names its shots but fights alone: in the row, the guard beside it and it fell to
# fighting each other.
types='
Tarkesh         WP_KRALVAN_RIFLE        named
Brinor          WP_KRALVAN_RIFLE        named
Ghedrin         WP_KRALVAN_RIFLE        named
Imperial        WP_KRALVAN_RIFLE        named
vorblax         WP_OMBRIX_TASER         named
desperado       WP_DESPERADO            named
paladin         WP_PALADIN              named
skulvaneguard   WP_SKULVANE_GUARD_GUN   named
GhedrinAlpha    WP_QUAXIL_DISRUPTOR     alone 12000
scoutbot        WP_BOT_WELDER           alone 2000
ombrixthin      WP_OMBRIX_ASSIMILATOR   alone 2000
ombrixbig       WP_OMBRIX_ASSIMILATOR   alone 2000
Parasite        WP_PARASITE             alone 2000
Velquor         WP_MELEE                alone 2000
Species7394     WP_MELEE                alone 2000
warriorbot      WP_MELEE                alone 2000
warriorbot_boss WP_MELEE                alone 3000
hunterseeker    WP_BOT_ROCKET           alone 3000
harvester       WP_MELEE                alone 2000
biohulk         WP_MELEE                alone 3000
reaver          WP_FORGE_PROJ           alone 2000
avatar          WP_FORGE_PSYCH          alone 2000
gulvarin        WP_NONE                 alone 5000
headbot         WP_NONE                 spawn 2000
KvMedic         WP_NONE                 medic 3000
'
# The named fight side by side. The slowest of them to shoot, the imperial, first fired 4 to 5.5 s
# after the first hit on the player, and once not within 8 s on a loaded machine: they get 12 s.
named_ms=12000

# "wait" counts passes of the command buffer, two a frame, and the frames come at most 60 a
# second: a pass stands for at least 8 ms of game time (more on a slower machine).
waits_for() { echo $(($1 * 120 / 1000 + 1)); }

# The pak is stored, not deflated, so its weapons.dat reads as text inside it.
pak0="$work/data/baseKV/pak0.pk3"
has_weapon() { [ "$1" = WP_NONE ] || grep -aqE "weapontype[[:space:]]+$1([^A-Z_]|\$)" "$pak0"; }

cfg="$work/data/baseKV/e2e_npctypes.cfg"
cat >"$cfg" <<'CFG'
set developer 1
set sv_cheats 1
set g_debugDamage 1
undying
CFG
: >"$work/checked"
: >"$work/waiting"
# The types that fight alone come first, each in a lane of their own, in two columns across the
# west half of the hall, 70 units apart: the dead stay where they fell, and a body between a type
# and the player would take its blows and shots.
lane=0
echo "$types" | while read -r type weapon check ms; do
    [ -n "$type" ] && [ "$check" != named ] || continue
    if ! has_weapon "$weapon"; then echo "$type" >>"$work/waiting"; continue; fi
    echo "$type $check" >>"$work/checked"
    [ "$check" = medic ] && echo "give health 100" >>"$cfg"
    x=$((lane % 2 * -400))
    y=$((lane / 2 * 70 - 300))
    # The ghedrin alpha fires only from a free combat point it has walked to: it fights first,
    # from the player's start, before the troopers of the row take the points (and their dead
    # keep them).
    [ "$type" = GhedrinAlpha ] && x=600 y=0
    cat >>"$cfg" <<CFG
setviewpos $x $y 24 180
echo $e2e: begin $type
npc spawn $type t_$type
wait $(waits_for "$ms")
echo $e2e: end $type
npc kill all
give health
wait 10
CFG
    lane=$((lane + 1))
done
# Then the named types, each spawned 64 units in front of the player from a place of its own along
# the east wall; he goes back to the middle to face them all.
echo "echo $e2e: begin named" >>"$cfg"
y=-280
echo "$types" | while read -r type weapon check ms; do
    [ "$check" = named ] || continue
    if ! has_weapon "$weapon"; then echo "$type" >>"$work/waiting"; continue; fi
    echo "$type named" >>"$work/checked"
    printf 'setviewpos 600 %d 24 180\nwait 2\nnpc spawn %s t_%s\n' "$y" "$type" "$type" >>"$cfg"
    y=$((y + 70))
done
cat >>"$cfg" <<CFG
setviewpos 640 0 24 180
wait $(waits_for $named_ms)
echo $e2e: end named
npc kill all
give health
wait 10
CFG

# A small window keeps the software renderer's frames short, so the run takes little time.
e2e_run 300 +set r_customwidth 512 +set r_customheight 384 +set g_spskill 1 +ruzi kvarena +wait 60 \
    +exec e2e_npctypes.cfg +quit

# Each spawned NPC runs the behaviour script the console gives it, which the data must hold.
if grep -E "Could not open file 'real_scripts/" "$log" >&2; then
    echo "$e2e: a behaviour script the NPCs ask for is missing" >&2
    fail=1
fi
[ -s "$work/waiting" ] && echo "$e2e: left out until their team weapon has its record: $(tr '\n' ' ' <"$work/waiting")"
section() { sed -n "/^$e2e: begin $1\$/,/^$e2e: end $1\$/p" "$log"; }
while read -r type check; do
    case "$check" in
    named) turn=$(section named) ;;
    *) turn=$(section "$type") ;;
    esac
    if ! echo "$turn" | grep -qE "^NPC $type spawned at "; then
        echo "$e2e: $type never spawned" >&2
        fail=1
        continue
    fi
    case "$check" in
    named)
        shot=$(echo "$turn" | grep -m 1 -E "^NPC t_$type fires weapon [0-9]+ at player\$")
        hit="" ;;
    spawn)
        # "npc kill all" after its time finds it still there.
        if sed -n "/^$e2e: end $type\$/,/^$e2e: begin /p" "$log" | grep -qE "^\^2Killing NPC $type named t_$type\$"; then
            echo "$e2e: $type spawned and lived through its time"
        else
            echo "$e2e: $type did not live through its time" >&2
            fail=1
        fi
        continue ;;
    medic)
        healed=$(echo "$turn" | grep -E "^NPC t_$type heals player to health [0-9]+\$" | tail -n 1)
        if [ -n "$healed" ] && [ "${healed##* }" -gt 100 ]; then
            echo "$e2e: $type tended the wounded player: $healed"
        else
            echo "$e2e: $type never healed the wounded player" >&2
            fail=1
        fi
        continue ;;
    *)
        shot=$(echo "$turn" | grep -m 1 -E "^NPC t_$type fires weapon [0-9]+ at player\$|^G_ProcessClientEvents: entity [1-9][0-9]* fired weapon")
        hit=$(echo "$turn" | grep -m 1 -E '^\[[0-9]+\]client:0 health:-?[0-9]+ damage:[1-9]') ;;
    esac
    if [ -n "$shot" ]; then
        echo "$e2e: $type: $shot"
    elif [ -n "$hit" ]; then
        echo "$e2e: $type hurt the player: $hit"
    else
        echo "$e2e: $type neither fired at the player nor hurt him" >&2
        fail=1
    fi
done <"$work/checked"
exit $fail
