#!/bin/sh
# The ship tour in the real program, as a player goes through it with the mouse (xdotool): the
# tour menu from the main menu starts a new tour on its first deck; the team-orders key's dialog
# saves the tour; the transporter console jumps to another site's level; the level-select key's
# dialog loads the tour save, which brings the first deck back; the in-game menu's leave entry,
# declining to save, ends the tour at the main menu. Each step is checked in the log, the
# transporter console and the loaded deck by screenshot. Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-tour.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
run=tour
. "$(dirname "$0")/menu_window.sh"

e2e_wait_for_log 60 'SetActiveMenu\(main\)' || e2e_die "the menus never opened"
sleep 0.5
xdotool key --window "$window" space
sleep 3

# Runs console lines from a config typed into the console; the config closes the console first,
# so what the lines open takes the keys.
run_lines() {
    printf 'toggleconsole\nwait 10\n%b\n' "$2" >"$work/data/baseKV/$1.cfg"
    e2e_console_type "exec $1.cfg"
    sleep 1.5
}
# Waits until the screenshot $1 is whole, then checks it is not blank.
shot_ok() {
    f="$work/data/baseKV/screenshots/$1.tga"
    e2e_wait_for_shot "$f" || return 1
    ! e2e_is_uniform "$(e2e_spread "$f")"
}
# Keys typed into the window, with the pointer resting in a corner where no menu item is.
keys() {
    xdotool mousemove --window "$window" 1010 755
    for k in "$@"; do
        xdotool key --window "$window" "$k"
        sleep 0.3
    done
}

# The ship tour button (481, 62), then "start a new tour" (482, 345; 130 x 79): without a tour
# save it starts at once, on the tour's first deck.
click 546 71
sleep 1
click 547 384
e2e_wait_for_log 90 "SP map 'tour/deck02' loaded" || e2e_die "the new tour did not start on its first deck"
sleep 2
grep -q 'wipe hub/tour' "$log" && e2e_die "a first tour wiped saves it has not got"

# In the tour the team-orders key asks to save the tour; its dialog opens on yes, which writes
# the save "virtual".
run_lines e2e_tour_save "ui_teamOrders"
keys Return
e2e_wait_for_log 30 'save: wrote .*virtual' || e2e_die "the tour's save dialog wrote no tour save"
sleep 1

# The transporter console opens on exit (energize is grey until a site is chosen): down past it
# to the first and the second site, choose the second, up twice to energize, and press it: the
# site's command jumps to its level.
run_lines e2e_tour_transporter "ui_transporter\nwait 20\nscreenshot e2e_tour_transporter"
shot_ok e2e_tour_transporter || e2e_die "the transporter console screenshot is blank or missing"
keys Down Down Return Up Up Return
e2e_wait_for_log 90 "SP map 'kvsample' loaded" || e2e_die "the transporter's energize did not jump to the bridge site's level"
sleep 2

# The level-select key asks to load the tour save: yes loads it, back on the first deck.
run_lines e2e_tour_load "levelselect"
keys Return
e2e_wait_for_log 30 'load: .*virtual' || e2e_die "the tour's load dialog loaded no tour save"
e2e_wait_for_log 90 'CG_R_LOADWORLDMAP maps/tour/deck02.bsp' 2 || e2e_die "the tour save did not bring the first deck back"
sleep 2
run_lines e2e_tour_loaded "screenshot e2e_tour_loaded"
shot_ok e2e_tour_loaded || e2e_die "the loaded tour's screenshot is blank or missing"

# Leaving: Escape, "leave game" (305, 86), yes (215, 365), and "no" (371, 365) to the offer to
# save the tour first: the game ends at the main menu.
xdotool key --window "$window" Escape
sleep 1
click 370 95
click 266 374
click 422 374
e2e_wait_for_log 30 'SetActiveMenu\(main\)' 2 || e2e_die "leaving the tour did not end at the main menu"
sleep 1

quit_and_finish
