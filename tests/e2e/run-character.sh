#!/bin/sh
# The player's body as others see it: the program starts the sample map under Xvfb with the
# software Vulkan driver, waits out the opening shot, turns to the third-person view and takes a
# screenshot. The sample character (pale legs, blue torso, peach head hung on each other's tags)
# must stand in the middle of the picture, its back to the camera: the blue torso at the foot of
# the picture and the green head above it in the middle; the first-person view before it shows
# neither. Then the player puts on the sample helmet ("boltOn add helmet"): the head's place
# turns the helmet's cyan. Log and screenshots go to
# BUILD_DIR/artifacts.
#   usage: tests/e2e/run-character.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin character "${1:?usage: run-character.sh BUILD_DIR}"

# As in the play run, 480 waits let the opening shot end first. The player starts at -400 0 24
# facing +x; the third-person camera stands 40 units behind and looks at the body's back.
cat >"$work/data/baseKV/e2e_character.cfg" <<'CFG'
screenshot e2e_character_first
wait 5
set cg_thirdPerson 1
wait 20
screenshot e2e_character
wait 5
boltOn add helmet
wait 20
screenshot e2e_character_helmet
wait 5
CFG

e2e_run 180 +ruzi kvsample +wait 480 +exec e2e_character.cfg +quit
if grep -q 'Failed to load model file\|Failed to load skin file' "$log"; then
    echo "e2e-character: the sample character's models did not load" >&2
    fail=1
fi

shots_dir="$work/data/baseKV/screenshots"
first=$(ls "$shots_dir"/e2e_character_first.* 2>/dev/null | head -n 1)
third=$(ls "$shots_dir"/e2e_character.* 2>/dev/null | head -n 1)
helmet=$(ls "$shots_dir"/e2e_character_helmet.* 2>/dev/null | head -n 1)
if [ -z "$first" ] || [ -z "$third" ] || [ -z "$helmet" ]; then
    echo "e2e-character: a screenshot is missing in $shots_dir" >&2
    fail=1
else
    cp "$first" "$third" "$helmet" "$build/artifacts/"
    # 1024 x 768 pictures. The torso fills the foot of the picture: strongly blue, far above red
    # and green (the map's blue walls are far less so). The head stands above it, a little below
    # the middle: green.
    e2e_dominant e2e-character e2e_character "$third" "the torso's blue" south 200x50+0+0 b 120 || fail=1
    e2e_dominant e2e-character e2e_character "$third" "the head above the torso" center 40x40+0+100 g 50 || fail=1
    # In first person the player's own body is not in the view.
    for region in "south 200x50+0+0 b 120" "center 40x40+0+100 g 50"; do
        set -- $region
        if e2e_dominant e2e-character e2e_character_first "$first" "the body" "$1" "$2" "$3" "$4" \
            >/dev/null 2>&1; then
            echo "e2e-character: the first-person view shows the player's own body ($region)" >&2
            fail=1
        fi
    done
    # The helmet (models/items/helmet.md3, cyan) hangs on the head: where the head was green, the
    # picture is now far more blue and green than red.
    set -- $(e2e_mean_colour "$helmet" 40x40+0+100 center)
    if [ $# -ne 3 ] || [ "$3" -lt $(($1 + 80)) ] || [ "$2" -lt $(($1 + 80)) ]; then
        echo "e2e-character: the helmet does not show on the head (mean colour '$*')" >&2
        fail=1
    else
        echo "e2e-character: e2e_character_helmet shows the helmet on the head (mean colour $*)"
    fi
    [ "$fail" -eq 0 ] && echo "e2e-character: the player's body shows in third person and not in first person"
fi

[ "$fail" -eq 0 ] || { echo "e2e-character: FAILED; log in $build/artifacts/e2e-character.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
