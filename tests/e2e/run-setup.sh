#!/bin/sh
# The first-run set-up page in the real program, photographed at a 16:9 and a 4:3 window size
# (1280 x 720 and 856 x 480, the video page's wide mode): each spin control's label starts inside
# its button, its first letter drawn where the button begins. Log and screenshots go to
# BUILD_DIR/artifacts.
#   usage: tests/e2e/run-setup.sh BUILD_DIR WIDTH HEIGHT
set -u
. "$(dirname "$0")/common.sh"
e2e_width=${2:-1280}
e2e_height=${3:-720}
menu_setup=0
run=setup_${e2e_width}x$e2e_height
. "$(dirname "$0")/menu_window.sh"

e2e_wait_for_log 60 'SetActiveMenu\(main\)' || e2e_die "the menus never opened"
sleep 0.5
xdotool key --window "$window" space   # past the welcome splash: the set-up opens in the main menu's place
sleep 3
shot_name=e2e_${run}_page
shoot "$shot_name" baseKV || e2e_die "no set-up page screenshot"
shot="$work/data/baseKV/screenshots/$shot_name.tga"
if e2e_is_uniform "$(e2e_spread "$shot")"; then
    echo "e2e-$run: the set-up page screenshot is blank" >&2; fail=1
fi

# The label's ink inside one spin's bar (x 189 to 269, in the 640 x 480 units the menus are laid
# out in, stretched to the window): the dark letters on the purple bar must keep clear of both
# ends (they may not touch them), since letters past an end are lost against the black around it.
check_label() {
    left=$((189 * e2e_width / 640 + 1)) right=$((269 * e2e_width / 640 - 1))
    top=$((($2 + 3) * e2e_height / 480)) bottom=$((($2 + 15) * e2e_height / 480))
    width=$((right - left)) height=$((bottom - top))
    ink=$(convert "$shot" -crop "${width}x$height+$left+$top" +repage -colorspace gray -threshold 25% -negate \
        -bordercolor black -border 1 -trim -format '%w %X' info: 2>/dev/null | sed 's/+//')
    set -- "$1" $ink
    [ $# -eq 3 ] && set -- "$1" "$2" $(($3 - 1))   # the border the trim measures from
    if [ $# -ne 3 ]; then
        echo "e2e-$run: no label ink found on the $1 bar" >&2; fail=1; return
    fi
    if [ "$3" -lt 1 ] || [ $(($3 + $2)) -gt $((width - 1)) ]; then
        echo "e2e-$run: the $1 label runs to the end of its bar (ink $2 wide from $3 of $width)" >&2; fail=1
    else
        echo "e2e-$run: the $1 label lies on its bar (ink $2 wide from $3 of $width)"
    fi
}
check_label text 260
check_label voice 292
check_label keyboard 324

quit_and_finish
