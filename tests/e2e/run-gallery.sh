#!/bin/sh
# The gallery screens of the main menu in the real program: the ship tour, the space map and a
# crew biography opened with the mouse (xdotool, as a player would), then the closing credits
# from the console; each is photographed, and each picture must not be blank and must show the
# sample art where it belongs: the tour's first topic picture in gold, the star map's deep blue,
# the first crew member's green portrait, the credits' red-orange logo. Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-gallery.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
run=gallery
. "$(dirname "$0")/menu_window.sh"

e2e_wait_for_log 60 'SetActiveMenu\(main\)' || e2e_die "the menus never opened"
sleep 0.5
xdotool key --window "$window" space
sleep 3

# Checks a screenshot: not blank, and the region (in the 1024 x 768 picture) dominated by a channel.
check_shot() {
    shot="$work/data/baseKV/screenshots/$1.tga"
    if e2e_is_uniform "$(e2e_spread "$shot")"; then
        echo "e2e-gallery: the $2 screenshot is blank" >&2; fail=1; return
    fi
    e2e_dominant e2e-gallery "$2" "$shot" "$3" northwest "$4" "$5" "${6:-40}" || fail=1
}

# The ship tour button (481, 62); its first topic's picture at (425, 200).
click 546 71
sleep 1
shoot e2e_gallery_tour baseKV || e2e_die "no ship tour screenshot"
check_shot e2e_gallery_tour "the ship tour" "the bridge picture" 160x96+704+416 r 20
click 164 410   # back
sleep 3

# The space map button of the main menu (305, 86); the walk starts on the first region's map.
click 370 95
sleep 1.5
shoot e2e_gallery_spacemap baseKV || e2e_die "no space map screenshot"
# Right of the places and below their descriptions: the star map alone.
check_shot e2e_gallery_spacemap "the space map" "the star map" 240x128+704+544 b
click 547 145   # back

# The crew button (305, 62), then the first crew member (96, 164); the page is typed in 0.3 s.
sleep 3
click 370 71
click 166 173
sleep 1
shoot e2e_gallery_crew baseKV || e2e_die "no crew biography screenshot"
# The upper part of the portrait at (252, 186), above the description lines.
check_shot e2e_gallery_crew "the crew biography" "the portrait" 170x140+418+306 g
click 547 145

# The closing credits from the console, as the campaign's end opens them; the logo page.
sleep 3
printf 'toggleconsole\nui_closingcredits 0\nwait 30\nscreenshot e2e_gallery_credits\n' >"$work/data/baseKV/e2e_gallery_credits.cfg"
e2e_console_type "exec e2e_gallery_credits.cfg"
e2e_wait_for_shot "$work/data/baseKV/screenshots/e2e_gallery_credits.tga" || e2e_die "no credits screenshot"
# The middle of the logo at (64, 30), above the page's texts.
check_shot e2e_gallery_credits "the closing credits" "the logo" 224x96+400+112 r

quit_and_finish
