#!/bin/sh
# Runs the real program on a copy of the sample data under Xvfb with the software Vulkan driver
# and SDL's dummy audio: it must start, draw, take its screenshots and quit cleanly. The
# screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-program.sh BUILD_DIR [+cvar settings...]
# Settings after BUILD_DIR go on the program's command line first (e.g. "+set r_smp 1").
# The view of the sample map is also checked for the rifle lying ahead of the player (drawn by
# the client game's items) and for the door in the far wall (a mover, drawn from the map's brush
# model); KV_E2E_ITEM=0 or KV_E2E_DOOR=0 leaves out a check.
set -u
build=${1:?usage: run-program.sh BUILD_DIR [+cvar settings...]}
shift
build=$(cd "$build" && pwd)
program="$build/bin/halvernsp"
[ -x "$program" ] || { echo "e2e: no program at $program" >&2; exit 2; }
[ -d "$build/sampledata/baseKV" ] || { echo "e2e: no sample data in $build/sampledata" >&2; exit 2; }

check_item=${KV_E2E_ITEM:-1}
check_door=${KV_E2E_DOOR:-1}
. "$(dirname "$0")/common.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/sampledata" "$work/data"
mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
log="$work/program.log"

# The 2-D picture first (menus and console), then the sample map in 3-D when the game library
# is built. The "map" command queues the level's loading behind whatever the command line still
# holds, so the shot and the quit after it would run before the level exists; the command line
# therefore starts the level with the new-game command that "map" queues.
shotnames="e2e_front"
mapsteps=""
if [ -f "$build/bin/libkvgame.so" ]; then
    shotnames="e2e_front e2e_map"
    # The level opens with a scripted shot that opens the door, which closes three seconds after:
    # 720 waits (at least six seconds at the cap) see the player's own view with the door shut.
    mapsteps="+ruzi kvsample +wait 720 +screenshot e2e_map +wait 10"
else
    echo "e2e: no libkvgame.so: the sample map is left out"
fi
XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --data-dir "$work/data" "$@" \
    +set r_mode -1 +set r_customwidth 1024 +set r_customheight 768 +set com_maxfps 60 \
    +wait 30 +screenshot e2e_front +wait 10 $mapsteps +quit >"$log" 2>&1
status=$?

mkdir -p "$build/artifacts"
cp "$log" "$build/artifacts/e2e-program.log"
fail=0
if [ "$status" -ne 0 ]; then
    echo "e2e: the program ended with status $status" >&2
    fail=1
fi
if e2e_log_errors "$log" >&2; then
    echo "e2e: the log reports errors" >&2
    fail=1
fi

shots="$work/data/baseKV/screenshots"
for name in $shotnames; do
    shot=$(ls "$shots/$name".* 2>/dev/null | head -n 1)
    if [ -z "$shot" ]; then
        echo "e2e: no screenshot $name in $shots" >&2
        fail=1
        continue
    fi
    cp "$shot" "$build/artifacts/"
    # A picture of one colour means nothing was drawn.
    spread=$(e2e_spread "$shot")
    if e2e_is_uniform "$spread"; then
        echo "e2e: $name is blank or uniform (spread '${spread}')" >&2; fail=1; continue
    fi
    # The player starts on the floor facing along the room towards the door, with the rifle on
    # the floor 80 units ahead. The foot of the picture left of the rifle is floor: brown, red
    # well above blue; walls are blue and the sky pale blue, so this also tells the floor from
    # the default picture and from a view inside a wall. The rifle is green and lies at the
    # middle of the picture's foot; the door is red and fills the doorway at the picture's
    # middle, where without it the blue wall of the room beyond shows.
    if [ "$name" = e2e_map ]; then
        seen=0
        e2e_dominant e2e "$name" "$shot" "the floor at the foot" southwest 25%x12%+102+0 r 40 || seen=1
        if [ "$check_item" = 1 ]; then
            e2e_dominant e2e "$name" "$shot" "the rifle ahead on the floor" south 6%x8%+0+0 g 60 || seen=1
        fi
        if [ "$check_door" = 1 ]; then
            e2e_dominant e2e "$name" "$shot" "the door in the far wall" center 8%x12%+0+0 r 60 || seen=1
        fi
        # The top of the picture is the sky over room A, drawn from its cloud layer: pale blue,
        # where a sky that is not drawn leaves black.
        e2e_dominant e2e "$name" "$shot" "the sky overhead" north 40%x4%+0+0 b 30 || seen=1
        if [ "$seen" -ne 0 ]; then
            fail=1
            continue
        fi
    fi
    echo "e2e: $name ok ($(identify -format '%wx%h' "$shot"), spread $spread)"
done

[ "$fail" -eq 0 ] || { echo "e2e: FAILED; log in $build/artifacts/e2e-program.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
