#!/bin/sh
# The larger sample map (kvcity) for real: the program starts it under Xvfb with the software
# Vulkan driver and SDL's dummy audio and looks across the courtyard from the start (sky over the
# pillars, floor at the foot), then stands before a beacon on the west wall and photographs it
# several times: its shader shows two pictures in turn, lit and dark, so both must be seen. From
# there one frame is counted ("framecounts": draws, binds, pixels shaded and the world surfaces
# left out behind nearer ones must be reported) and one frame is the empty frame (r_emptyFrame 1),
# which must show nothing at all. The log must hold no error and no polygon the renderer refused.
# Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-city.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin city "${1:?usage: run-city.sh BUILD_DIR}"

# The HUD stays off so nothing stands over the checked regions; "setviewpos" needs the cheats.
# The beacon at the west wall (x -2040..-2008, y -1808..-1776, z 96..128) is 200 units ahead of
# -1800 -1792 looking west, above the middle of the picture. Its pictures change every half
# second; the shots between are spaced unevenly in waits, so whatever a wait is worth on this
# machine they do not all fall in the same half of the blink.
beacons="e2e_city_beacon1 e2e_city_beacon2 e2e_city_beacon3 e2e_city_beacon4 e2e_city_beacon5 e2e_city_beacon6"
cat >"$work/data/baseKV/e2e_city.cfg" <<'EOF'
set cg_draw2D 0
set sv_cheats 1
screenshot e2e_city_court
setviewpos -1800 -1792 24 180
wait 20
screenshot e2e_city_beacon1
wait 13
screenshot e2e_city_beacon2
wait 17
screenshot e2e_city_beacon3
wait 23
screenshot e2e_city_beacon4
wait 31
screenshot e2e_city_beacon5
wait 41
screenshot e2e_city_beacon6
wait 5
framecounts
wait 3
set r_emptyFrame 1
wait 10
screenshot e2e_city_empty
wait 20
set r_emptyFrame 0
wait 5
EOF

e2e_run 180 +ruzi kvcity +wait 120 +exec e2e_city.cfg +quit
refused=$(grep -c "NULL poly shader" "$log")
if [ "$refused" -ne 0 ]; then
    echo "e2e-city: the renderer refused $refused polygons without a picture" >&2
    fail=1
fi

shots="$work/data/baseKV/screenshots"
shot() { ls "$shots/$1".* 2>/dev/null | head -n 1; }
for name in e2e_city_court $beacons e2e_city_empty; do
    [ -n "$(shot "$name")" ] || { echo "e2e-city: no screenshot $name in $shots" >&2; fail=1; }
done
[ "$fail" -eq 0 ] || { echo "e2e-city: FAILED; log in $build/artifacts/e2e-city.log" >&2; tail -n 30 "$log" >&2; exit 1; }
cp "$shots"/e2e_city_* "$build/artifacts/"

# From the start, looking north-east across the courtyard: the sky over the pillars (pale blue,
# where a sky that is not drawn leaves black) and the brown floor at the foot.
court=$(shot e2e_city_court)
e2e_dominant e2e-city e2e_city_court "$court" "the sky over the pillars" north 30%x3%+0+0 b 30 || fail=1
e2e_dominant e2e-city e2e_city_court "$court" "the floor at the foot" south 40%x8%+0+0 r 40 || fail=1

# The beacon's glass: bright red when lit, dark red when not.
lit=0 dark=0
for name in $beacons; do
    colour=$(e2e_mean_colour "$(shot "$name")" 40x40+492+200)
    set -- $colour
    if [ $# -ne 3 ]; then
        echo "e2e-city: $name: cannot read the beacon's colour" >&2; fail=1; continue
    fi
    if [ "$1" -gt 150 ] && [ "$1" -gt $(($2 + 100)) ]; then
        lit=$((lit + 1))
    elif [ "$1" -lt 110 ] && [ "$1" -gt $(($2 + 20)) ]; then
        dark=$((dark + 1))
    else
        echo "e2e-city: $name: the beacon is neither lit nor dark (mean colour '$colour')" >&2; fail=1
    fi
done
if [ "$lit" -eq 0 ] || [ "$dark" -eq 0 ]; then
    echo "e2e-city: the beacon did not blink: $lit shots lit, $dark dark" >&2
    fail=1
else
    echo "e2e-city: the beacon blinks: $lit shots lit, $dark dark"
fi

# The counted frame: draws and binds, and the opaque world covering at least the whole frame.
counts=$(grep -m 1 '^framecounts:' "$log")
echo "e2e-city: $counts"
case "$counts" in
    *" 0 draws"* | *" 0 pipeline binds"* | "") echo "e2e-city: no counted frame with draws in the log" >&2; fail=1 ;;
esac
opaque=$(printf '%s\n' "$counts" | sed -n 's/.*opaque \([0-9.]*\),.*/\1/p')
# The pillars behind the nearer ones are left out of the counted view, not drawn and hidden.
hidden=$(printf '%s\n' "$counts" | sed -n 's/.*; \([0-9]*\) world surfaces left out behind nearer ones.*/\1/p')
[ "${hidden:-0}" -ge 1 ] ||
    { echo "e2e-city: the counted view left out no world surface behind nearer ones" >&2; fail=1; }
awk -v o="${opaque:-0}" 'BEGIN { exit !(o >= 0.9) }' ||
    { echo "e2e-city: the counted frame's opaque draws cover ${opaque:-nothing} of the frame" >&2; fail=1; }
# The empty frame draws nothing: not the world, not the gun, not a picture. (A wait is less than
# a frame, so the switch stays on well past the shot's frame.)
e2e_is_uniform "$(e2e_spread "$(shot e2e_city_empty)")" ||
    { echo "e2e-city: the empty frame shows something" >&2; fail=1; }

[ "$fail" -eq 0 ] || { echo "e2e-city: FAILED; log in $build/artifacts/e2e-city.log" >&2; exit 1; }
echo "e2e-city: ok"
