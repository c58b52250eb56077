#!/bin/sh
# Light flares in the real program: the sample map's lamp flare, high on room A's wall to room
# B left of the doorway, seen from the player's start. With r_flares 1 its glow is drawn there;
# set to 0 in the same view, the wall shows through as it is. Log and screenshots go to
# BUILD_DIR/artifacts.
#   usage: tests/e2e/run-flares.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin flares "${1:?usage: run-flares.sh BUILD_DIR}"

# As in the program run, 720 waits see the player's own view after the opening shot; the gun is
# left out so nothing of the player's own lies over the wall. The command line's "+set"s all take
# effect at the start, so the switch in mid-run comes from a file.
cat >"$work/data/baseKV/e2e_flares.cfg" <<'CFG'
screenshot e2e_flares_on
wait 10
set r_flares 0
wait 30
screenshot e2e_flares_off
wait 10
CFG
e2e_run 150 +set r_flares 1 +set cg_drawGun 0 +ruzi kvsample +wait 720 +exec e2e_flares.cfg +quit

# The flare's point lies 150 units left of the view's middle and 130 above the eye, 396 ahead:
# about (281, 187) of the 1024 x 768 picture, where the glow is brightest.
region=32x32+265+171
for state in on off; do
    e2e_keep_shot "e2e_flares_$state" || continue
    bright=$(e2e_bright_share "$shot" "$region")
    colour=$(e2e_mean_colour "$shot" "$region")
    echo "$e2e: flares $state: $bright per mille near white where the flare is (mean colour $colour)"
    case "$state" in
        on) [ "${bright:-0}" -ge 700 ] || { echo "$e2e: the flare's glow is not drawn with r_flares 1" >&2; fail=1; } ;;
        off) [ -n "$bright" ] && [ "$bright" -le 20 ] || { echo "$e2e: a glow is drawn with r_flares 0" >&2; fail=1; } ;;
    esac
done

[ "$fail" -eq 0 ] || { echo "$e2e: FAILED; log in $build/artifacts/$e2e.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
