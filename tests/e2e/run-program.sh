#!/bin/sh
# Runs the real program on a copy of the sample data under Xvfb with the software Vulkan driver
# and SDL's dummy audio: it must start, draw, take its screenshots and quit cleanly. The
# screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-program.sh BUILD_DIR
set -u
build=${1:?usage: run-program.sh BUILD_DIR}
build=$(cd "$build" && pwd)
program="$build/bin/halvernsp"
[ -x "$program" ] || { echo "e2e: no program at $program" >&2; exit 2; }
[ -d "$build/sampledata/baseKV" ] || { echo "e2e: no sample data in $build/sampledata" >&2; exit 2; }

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
    mapsteps="+ruzi kvsample +wait 120 +screenshot e2e_map +wait 10"
else
    echo "e2e: no libkvgame.so: the sample map is left out"
fi
XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --data-dir "$work/data" \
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
if grep -nE '^(ERROR|Error)|\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*|runtime error|AddressSanitizer' "$log" >&2; then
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
    spread=$(convert "$shot" -colorspace gray -format '%[fx:maxima-minima]' info: 2>/dev/null)
    case "$spread" in
        ''|0|0.0*) echo "e2e: $name is blank or uniform (spread '${spread}')" >&2; fail=1; continue ;;
    esac
    # The player starts on the floor facing along the room, so the middle of the picture's foot
    # is floor: brown, red well above blue. Walls are blue and the sky pale blue, so this also
    # tells the floor from the default picture and from a view inside a wall.
    if [ "$name" = e2e_map ]; then
        foot=$(convert "$shot" -gravity south -crop 40%x12%+0+0 +repage -resize '1x1!' \
            -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null)
        set -- $foot
        if [ $# -ne 3 ] || [ "$1" -lt $(($3 + 40)) ]; then
            echo "e2e: $name shows no floor at the foot of the picture (mean colour '${foot}')" >&2
            fail=1
            continue
        fi
        echo "e2e: $name floor at the foot (mean colour $foot)"
    fi
    echo "e2e: $name ok ($(identify -format '%wx%h' "$shot"), spread $spread)"
done

[ "$fail" -eq 0 ] || { echo "e2e: FAILED; log in $build/artifacts/e2e-program.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
