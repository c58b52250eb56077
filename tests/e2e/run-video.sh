#!/bin/sh
# The video settings page in the real program: opened from the settings with the mouse, its apply
# button is greyed (nothing differs from the settings it opened with), and leaving it by a side-bar
# button, by Escape and by a video tab changes nothing: the window keeps its 1024 x 768 and the
# video is never restarted. Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-video.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
run=video
. "$(dirname "$0")/menu_window.sh"

e2e_wait_for_log 60 'SetActiveMenu\(main\)' || e2e_die "the menus never opened"
sleep 0.5
xdotool key --window "$window" space
sleep 3

window_size() { xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
[ "$(window_size)" = 1024x768 ] || e2e_die "the window starts at $(window_size), not 1024x768"

open_video_page() {
    click 160 115   # the main menu's settings button (129, 109): the controls page
    sleep 1
    click 160 92    # the side bar's video button (125, 86)
    sleep 1
}

open_video_page
shoot e2e_video_page baseKV || e2e_die "no video page screenshot"
shot="$work/data/baseKV/screenshots/e2e_video_page.tga"
if e2e_is_uniform "$(e2e_spread "$shot")"; then
    echo "e2e-video: the video page screenshot is blank" >&2; fail=1
fi
# The apply button (501, 245, 110 x 100) above its label: dark grey while greyed, purple when it
# asks for changes to be applied.
apply=$(e2e_mean_colour "$shot" 140x80+808+400)
set -- $apply
if [ $# -ne 3 ] || [ $(($1 - $3)) -gt 12 ] || [ $(($3 - $1)) -gt 12 ] || [ $(($1 - $2)) -gt 12 ] || [ "$1" -gt 120 ]; then
    echo "e2e-video: the apply button is not greyed (mean colour '$apply')" >&2; fail=1
else
    echo "e2e-video: the apply button is greyed (mean colour $apply)"
fi
xdotool key --window "$window" grave   # the screenshot left the console open
sleep 0.5

click 160 115   # the side bar's sound button (125, 109)
click 160 92    # back to the video page
xdotool key --window "$window" Escape   # leaves the settings
sleep 1
open_video_page
click 60 290    # the display tab (30, 283)
sleep 2

size=$(window_size)
[ "$size" = 1024x768 ] || { echo "e2e-video: leaving the video page changed the window to $size" >&2; fail=1; }
shoot e2e_video_after baseKV || e2e_die "no screenshot after leaving the video page"
shotsize=$(identify -format '%wx%h' "$work/data/baseKV/screenshots/e2e_video_after.tga" 2>/dev/null)
[ "$shotsize" = 1024x768 ] || { echo "e2e-video: the screenshot after leaving is $shotsize" >&2; fail=1; }
starts=$(grep -c 'VKimp_Init( )' "$log")
[ "$starts" -eq 1 ] || { echo "e2e-video: the video was started $starts times" >&2; fail=1; }

quit_and_finish
