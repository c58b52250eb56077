#!/bin/sh
# Every weapon of the game in the player's hands, in one start of the sample map: a config of
# console commands gives the player each of the 31 weapons in turn ("give weaponnum", a cheat),
# selects it ("weapon N"), photographs it held and fires it. Each weapon must draw (its view model
# changes the lower right of the view from the photograph without a gun), the server game must
# report its shot, and the client game must show the weapon's effect: the effect event the weapon
# raises (a missile's its miss or hit), or for the beams the effects alive while they fire
# (fx_debug counts them each frame). Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-weapons.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin weapons "${1:?usage: run-weapons.sh BUILD_DIR}"

# The weapon numbers and the effect each one's shot shows: the event its shot raises in the client
# game's event log (cg_debugevents); "missile" for the weapons whose missile is drawn by its
# missile function in flight and ends in the missile's miss or hit event; "beam" for the two
# whose beam is drawn each frame while they fire, shown by the effects alive (fx_debug counts
# them each frame); "-" for those whose shot has no effect of its own: the vizulor (a scanner),
# the ombrix tools and the melee weapons and blades, which reach nothing from the start, and the
# turret's gun, which only the turret fires.
weapons='1 beam
2 EV_COMPRESSION_RIFLE
3 EV_ZELK
4 missile
5 missile
6 EV_GRENADE_BOUNCE
7 EV_QUAXIL
8 missile
9 beam
10 EV_ARDANO_GUN
11 -
12 EV_HYPO_PUFF
13 EV_HYPO_PUFF
14 EV_HYPO_PUFF
15 missile
16 EV_OTASER_X
17 -
18 -
19 missile
20 missile
21 missile
22 missile
23 missile
24 missile
25 -
26 missile
27 -
28 -
29 -
30 EV_RIFLE
31 missile'

# The level opens with a short scripted shot that holds the player's input; the 480 waits before
# the config let it end. God mode keeps the player standing through his own blasts; the 2-D
# drawing is off so the photographs show the world and the gun alone. Each weapon is given again
# before it is chosen (the blue hypo takes both hypos away when used), with full ammunition, and
# chosen once the client game has seen it given; raising it takes under a second of the 90 waits
# (fewer were seen to miss it on a loaded machine), and the shot is photographed 6 waits into the
# press, with its flash and effects. A missile flies for the 60 waits after the press, so its
# missile function runs and it meets the wall even when the frames come fast. A screenshot is
# taken at the end of its frame, so the gun is drawn again only after the one without it. "echo"
# marks each weapon's part of the log.
{
    echo "set developer 1"
    echo "set cg_debugevents 1"
    echo "god"
    echo "give all"
    echo "set cg_draw2D 0"
    echo "set cg_drawGun 0"
    echo "wait 20"
    echo "screenshot e2e_weapons_nogun"
    echo "wait 5"
    echo "set cg_drawGun 1"
    echo "set fx_debug 1"
    printf '%s\n' "$weapons" | while read -r w effect; do
        # A beam is told by the effects alive while it fires against those at the end of its
        # raise, so the last weapon's explosions and smoke must have died out first.
        [ "$effect" = beam ] && echo "wait 200"
        echo "echo e2e-weapons: weapon $w up"
        echo "give weaponnum $w"
        echo "give ammo"
        # The client game selects only what the player's last snapshot says he owns: the give
        # must reach a snapshot first, and frames come faster than the server's ticks.
        echo "wait 60"
        echo "weapon $w"
        echo "wait 90"
        echo "screenshot e2e_weapons_${w}_held"
        echo "echo e2e-weapons: weapon $w fires"
        echo "+attack"
        echo "wait 6"
        echo "screenshot e2e_weapons_${w}_fire"
        # A beam is held through a whole rise and fall of the level's own bursts, so its median
        # frame is not taken from a lull between them alone.
        if [ "$effect" = beam ]; then echo "wait 70"; else echo "wait 10"; fi
        echo "-attack"
        # A beam's firing stretch ends here; the rest of its part is the beam dying out.
        [ "$effect" = beam ] && echo "echo e2e-weapons: weapon $w released"
        echo "wait 60"
    done
    echo "echo e2e-weapons: done"
} >"$work/data/baseKV/e2e_weapons.cfg"

e2e_run 300 +set developer 1 +set sv_cheats 1 +ruzi kvsample +wait 480 +exec e2e_weapons.cfg +quit

shots_dir="$work/data/baseKV/screenshots"
mkdir -p "$build/artifacts"
cp "$shots_dir"/e2e_weapons_* "$build/artifacts/" 2>/dev/null

# The part of the log between a weapon's two marks, or after its second mark up to the next weapon.
# A beam's "released" mark does not end its part; "firing" is the stretch up to it.
part() {
    awk -v from="e2e-weapons: weapon $1 $2" '
        index($0, "e2e-weapons: ") == 1 && $0 !~ / released$/ && on { exit }
        $0 == from { on = 1; next }
        on' "$log"
}
firing() {
    awk -v from="e2e-weapons: weapon $1 fires" '
        index($0, "e2e-weapons: ") == 1 && on { exit }
        $0 == from { on = 1; next }
        on' "$log"
}

# The effects alive in the median frame of a part of the log (fx_debug's count each frame).
median_effects() {
    sed -n 's/^Number of Effects Active: \([0-9]*\)$/\1/p' | sort -n | awk '{ n[NR] = $1 } END { if (NR) print n[int((NR + 1) / 2)] }'
}

# From a weapon's shot to the next weapon's: the slowest missiles land while the next is raised.
after_shot() {
    awk -v from="e2e-weapons: weapon $1 fires" '
        on && (/^e2e-weapons: weapon [0-9]+ fires$/ || /^e2e-weapons: done$/) { exit }
        $0 == from { on = 1; next }
        on' "$log"
}

# The lower right of the view, where the held weapon hangs.
region=320x300+620+420
nogun="$shots_dir/e2e_weapons_nogun.tga"
[ -f "$nogun" ] || { echo "e2e-weapons: no screenshot without the gun" >&2; exit 1; }
base=$(e2e_mean_colour "$nogun" "$region")

if ! grep -q '^e2e-weapons: done$' "$log"; then
    echo "e2e-weapons: the run did not reach its end" >&2
    fail=1
fi

drawn=0 fired=0 effects=0
while read -r w effect; do
    held="$shots_dir/e2e_weapons_${w}_held.tga"
    # Drawn: the region differs from the view without a gun by more than a few grey levels.
    colour=$(e2e_mean_colour "$held" "$region")
    if [ -z "$colour" ]; then
        echo "e2e-weapons: weapon $w: no screenshot of it held" >&2
        fail=1
    else
        difference=$(echo "$base $colour" | awk '{ d = 0; for (i = 1; i <= 3; i++) { x = $i - $(i + 3); d += x < 0 ? -x : x } print d }')
        if [ "$difference" -lt 12 ]; then
            echo "e2e-weapons: weapon $w is not drawn (lower right $colour, without a gun $base)" >&2
            fail=1
        else
            drawn=$((drawn + 1))
        fi
    fi
    if part "$w" fires | grep -q "G_ProcessClientEvents: entity 0 fired weapon $w,"; then
        fired=$((fired + 1))
    else
        echo "e2e-weapons: weapon $w did not fire" >&2
        fail=1
    fi
    case "$effect" in
        -) ;;
        beam)
            # The beam's effects: clearly more alive while it fires than while it is raised. The
            # level's own emitters add short bursts of a dozen or more effects now and then, so
            # the usual count (the median frame) of each stretch is compared, not one frame; the
            # frames after the release, while the beam dies out, are not part of its firing.
            before=$(part "$w" up | median_effects)
            during=$(firing "$w" | median_effects)
            if [ "${during:-0}" -ge $((${before:-0} + 4)) ]; then
                effects=$((effects + 1))
            else
                echo "e2e-weapons: weapon $w's beam drew no effect (${during:-0} effects alive in the median frame while it fires, ${before:-0} while it is raised)" >&2
                fail=1
            fi ;;
        missile)
            if after_shot "$w" | grep -qE '^\[kvsp I/RUZI\] EV_MISSILE_(MISS|HIT)$'; then
                effects=$((effects + 1))
            else
                echo "e2e-weapons: weapon $w's missile showed no miss or hit" >&2
                fail=1
            fi ;;
        *)
            if part "$w" fires | grep -qE "^\[kvsp I/RUZI\] $effect\$"; then
                effects=$((effects + 1))
            else
                echo "e2e-weapons: weapon $w's shot showed no $effect" >&2
                fail=1
            fi ;;
    esac
done <<EOF
$weapons
EOF
echo "e2e-weapons: $drawn weapons drawn, $fired fired, $effects with their effects shown"

# Nothing the weapons or their effects ask for is missing from the sample data: no sound, and no
# polygon dropped for want of a picture.
missing=$(grep -c "couldn't load sound\|WARNING: couldn't load" "$log")
refused=$(grep -c "NULL poly shader" "$log")
if [ "$missing" -ne 0 ] || [ "$refused" -ne 0 ]; then
    echo "e2e-weapons: $missing sounds missing, $refused polygons refused:" >&2
    grep "couldn't load\|NULL poly shader" "$log" | sort -u | head -n 20 >&2
    fail=1
fi
exit "$fail"
