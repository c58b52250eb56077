#!/bin/sh
# The analysis screen after a death, for real: the program starts the sample map under Xvfb with
# the software Vulkan driver and SDL's dummy audio, the "kill" command ends the player, and a
# screenshot a few seconds later must show the panel's top bar in its rust colour (palette row 27)
# where the level view was before the death. Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-analysis.sh BUILD_DIR
# It needs the frame drawing that calls the analysis screen (CG_DrawActive).
set -u
. "$(dirname "$0")/common.sh"
e2e_begin analysis "${1:?usage: run-analysis.sh BUILD_DIR}"

# The level's opening shot ends within the 480 waits (see run-play.sh); on a loaded machine the
# level start eats into them, so 240 more come before the death. The screen shows one second of
# level time after the death; 400 waits are at least three seconds at the 60 fps cap.
cat >"$work/data/baseKV/e2e_analysis.cfg" <<'EOF'
wait 240
screenshot e2e_analysis_alive
wait 5
kill
wait 400
screenshot e2e_analysis
wait 5
EOF

e2e_run 180 +ruzi kvsample +wait 480 +exec e2e_analysis.cfg +quit

shots_dir="$work/data/baseKV/screenshots"
alive=$(ls "$shots_dir"/e2e_analysis_alive.* 2>/dev/null | head -n 1)
dead=$(ls "$shots_dir"/e2e_analysis.* 2>/dev/null | head -n 1)
if [ -z "$alive" ] || [ -z "$dead" ]; then
    echo "e2e-analysis: the screenshots are missing from $shots_dir" >&2
    exit 1
fi
cp "$alive" "$dead" "$build/artifacts/"

# The top bar of the panel: (135, 73) to (437, 95) on the 640 x 480 screen, at 1024 x 768 from
# (216, 117), 483 x 35; inside it by a few pixels.
region=460x24+228+122
if e2e_dominant e2e-analysis e2e_analysis_alive "$alive" "the panel's bar" northwest "$region" r 60 \
        >/dev/null 2>&1; then
    echo "e2e-analysis: the bar's colour is there before the death; the check shows nothing" >&2
    fail=1
fi
e2e_dominant e2e-analysis e2e_analysis "$dead" "the panel's top bar after the death" northwest "$region" r 60 ||
    fail=1

[ "$fail" -eq 0 ] && echo "e2e-analysis: passed"
exit "$fail"
