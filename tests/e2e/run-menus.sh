#!/bin/sh
# Drives the real program's menus with keys on a first start: the welcome splash, the main menu,
# the new-game menu and its "start the first mission" button, into the sample campaign's first map
# (ombrix1). The program runs on one Xvfb display started here, with the
# software Vulkan driver and SDL's dummy audio; xdotool finds its window and types into it.
# Screenshots are taken by the program itself: the console key, then "exec" of a small config
# that closes the console again and takes the shot, so the console is not in the picture (a key
# bound to "screenshot" would not do in a menu: keys in a menu never fire their bindings).
# Checks: the main menu shows the sample star chart, the focused "new game" bar and the black
# fill where the sample art puts them; the log shows the first map loading; the later shot is
# the 3-D view of the map; Escape there opens the in-game menu with the sample suit, whose save
# menu writes a save and shows its thumbnail, and Escape twice returns to play; the load menu
# shows that save's thumbnail and loads it; the controls page draws the player's model in its
# preview; a key bound on the controls page and a texture detail applied on the video page are
# in the configuration written at quit. Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-menus.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin menus "${1:?usage: run-menus.sh BUILD_DIR}"
e2e_need_tools Xvfb xdotool convert
shots="$work/data/baseKV/screenshots"
mkdir -p "$build/artifacts"
# Artefacts of an earlier run must not pass for this one's.
rm -f "$build/artifacts"/e2e_menus_* "$build/artifacts/e2e-menus.log"

# The whole run has a deadline; each wait below also has its own, cut to what is left of the run's.
deadline=$(($(date +%s) + ${KV_E2E_MENUS_TIMEOUT:-240}))
wait_for_log() {
    left=$((deadline - $(date +%s)))
    [ "$left" -gt 0 ] || return 1
    [ "$1" -lt "$left" ] && left=$1
    shift
    e2e_wait_for_log "$left" "$@"
}

# One screenshot NAME taken by the program: the console opens on its key, runs the config that
# closes it, waits a few frames for it to slide away and shoots. Commands given after the name
# run first, with their output in the log. Returns once the file is whole.
shoot() {
    name=$1
    shift
    { for c in "$@"; do printf '%s\n' "$c"; done
      printf 'toggleconsole\nwait 10\nscreenshot %s\n' "$name"; } >"$work/data/baseKV/$name.cfg"
    e2e_console_type "exec $name.cfg"
    e2e_wait_for_shot "$shots/$name.tga"
}

# Mean colour "r g b" (0..255) of a box of the picture given in the 640 x 480 menu units, so the
# boxes below read like the menu art's own coordinates whatever the window size.
mean_colour() {
    shot=$1 x=$2 y=$3 w=$4 h=$5
    set -- $(identify -format '%w %h' "$shot" 2>/dev/null)
    [ $# -eq 2 ] || return 1
    px=$((x * $1 / 640)) py=$((y * $2 / 480)) pw=$((w * $1 / 640)) ph=$((h * $2 / 480))
    e2e_mean_colour "$shot" "${pw}x${ph}+${px}+${py}"
}

# check NAME WHAT TEST SHOT X Y W H: the mean colour of the box, as r g b, must pass TEST.
check_colour() {
    what=$1 test=$2 shot=$3
    colour=$(mean_colour "$shot" "$4" "$5" "$6" "$7")
    set -- $colour
    if [ $# -ne 3 ] || ! eval "r=$1 g=$2 b=$3; $test"; then
        echo "e2e-menus: $(basename "$shot"): $what is missing (mean colour '${colour}')" >&2
        fail=1
        return 1
    fi
    echo "e2e-menus: $(basename "$shot"): $what (mean colour $colour)"
}

not_uniform() {
    spread=$(e2e_spread "$1")
    if e2e_is_uniform "$spread"; then
        echo "e2e-menus: $(basename "$1") is blank or uniform (spread '${spread}')" >&2; fail=1; return 1
    fi
}

e2e_start_display || e2e_die "Xvfb did not start: $(cat "$work/xvfb.log")"

e2e_start_program "${KV_E2E_MENUS_TIMEOUT:-240}" +set scr_conspeed 100
e2e_find_window || e2e_die "no program window appeared"
# The pointer rests in the window (so it has the keyboard) over a corner where no menu item is:
# the item under a resting pointer takes the focus when a menu opens.
xdotool mousemove --window "$window" 1010 755

# A first start plays the intro movie (two seconds of the sample's) and then opens the main menu
# with the welcome splash, so the menu's own line is what is waited for; Space leaves the splash
# for the main menu, whose build-up
# takes about two seconds. The splash also ends by itself after four seconds; Space does nothing
# on the main menu, so on a machine slow enough to let the splash run out first the step still
# ends there (Enter would then press "new game" one menu too early).
wait_for_log 60 'SetActiveMenu\(main\)' || e2e_die "the menus never opened"
sleep 0.5
xdotool key --window "$window" space
sleep 3
# A first start shows the set-up (gamma and languages) before the main menu. Escape does not
# skip it; four steps down from the gamma slider reach "done". Without hardware gamma done
# restarts the video, so the window and the menus (and their welcome splash) come up again.
shoot e2e_menus_setup || e2e_die "no set-up screenshot"
not_uniform "$shots/e2e_menus_setup.tga"
xdotool key --window "$window" Escape
sleep 0.3
for _ in 1 2 3 4; do
    xdotool key --window "$window" Down
    sleep 0.2
done
xdotool key --window "$window" Return
if ! e2e_wait_for_log 60 'SetActiveMenu\(main\)' 2; then
    kill -0 "$program_pid" 2>/dev/null || e2e_die "the program ended after the set-up"
    e2e_die "the menus did not come back after the set-up's video restart"
fi
e2e_find_window || e2e_die "no program window after the video restart"
xdotool mousemove --window "$window" 1010 755
sleep 0.5
xdotool key --window "$window" space
sleep 3
shoot e2e_menus_main || e2e_die "no main menu screenshot"
picmip_before=$(sed -n 's/^seta r_picmip "\(.*\)"/\1/p' "$work/data/baseKV/kvspconfig.cfg" 2>/dev/null)

# Enter on the main menu's first button opens the new-game menu, whose first button is "back";
# seven steps down reach "start the first mission".
xdotool key --window "$window" Return
sleep 1.5
shoot e2e_menus_newgame || e2e_die "no new-game screenshot"
for _ in 1 2 3 4 5 6 7; do
    xdotool key --window "$window" Down
    sleep 0.2
done
xdotool key --window "$window" Return

wait_for_log 90 "SP map 'ombrix1' loaded" || e2e_die "the first map did not load after new game"
# The level opens with a scripted shot of about three seconds that allows no save; the menus come
# after it.
sleep 5
# The cvars the new-game menu wrote for the game: the player's models, printed to the log.
shoot e2e_menus_game legsmodel headmodel sex || e2e_die "no screenshot of the level"

# Escape in play pauses the game under the in-game menu; its cursor starts on "resume", one down
# is "save game", whose menu starts on "back" with "save" one below. Saving writes the first free
# default name and leaves the save menu open; two steps down from "save" (past the comment field,
# the grey delete button and the hidden arrows and question) reach the first row, and Enter there
# chooses it, which fetches its thumbnail. Escape twice goes back to play.
xdotool key --window "$window" Escape
wait_for_log 10 'SetActiveMenu\(ingame\)' || e2e_die "Escape in play did not ask for the in-game menu"
sleep 1
shoot e2e_menus_ingame || e2e_die "no in-game menu screenshot"
xdotool key --window "$window" Down
sleep 0.2
xdotool key --window "$window" Return
sleep 1
xdotool key --window "$window" Down
sleep 0.2
xdotool key --window "$window" Return
wait_for_log 30 'save: wrote .*kvath0' || e2e_die "the save menu's save button wrote no save"
sleep 1
for _ in 1 2; do
    xdotool key --window "$window" Down
    sleep 0.2
done
xdotool key --window "$window" Return
sleep 1
shoot e2e_menus_saved || e2e_die "no save menu screenshot"
xdotool key --window "$window" Escape
sleep 0.5
xdotool key --window "$window" Escape
sleep 1
shoot e2e_menus_back || e2e_die "no screenshot after the menus closed"

# The rest goes by mouse, as a player would click (menu units, the window is 1024 x 768).
click() {
    xdotool mousemove --window "$window" $(($1 * 1024 / 640)) $(($2 * 768 / 480))
    sleep 0.3
    xdotool click --window "$window" 1
    sleep 0.7
}
# Load: Escape, "load game" opens the load menu; a click on the first row (the save just
# written) shows its thumbnail, and "load" loads it.
cp "$log" "$work/before-load.log"
xdotool key --window "$window" Escape
sleep 1
click 169 117
click 124 208
shoot e2e_menus_load || e2e_die "no load menu screenshot"
click 180 109
sleep 4
# Settings from the in-game menu: the first controls page's first row ("weapon 1") takes the K
# key; the video page's texture detail changes and is applied.
xdotool key --window "$window" Escape
sleep 1
click 345 70
# The controls page draws the player's model beside the bindings: the sample's skeletal legs
# and torso of "dravex", the torso a strong blue over the page's dark ground.
sleep 1
shoot e2e_menus_controls || e2e_die "no controls page screenshot"
click 220 192
xdotool key --window "$window" k
sleep 0.5
click 165 94
click 200 286
click 550 260
sleep 3
xdotool mousemove --window "$window" 1010 755

# The program ends from its console, as a player would end it.
e2e_quit
# The settings changed in the menus are in the configuration written at quit.
if ! grep -qiE '^bind k "weapon 1"' "$work/data/baseKV/kvspconfig.cfg"; then
    echo "e2e-menus: kvspconfig.cfg lacks the key bound in the controls page" >&2
    fail=1
fi
picmip=$(sed -n 's/^seta r_picmip "\(.*\)"/\1/p' "$work/data/baseKV/kvspconfig.cfg")
if [ -z "$picmip" ] || [ "$picmip" = "$picmip_before" ]; then
    echo "e2e-menus: kvspconfig.cfg does not hold the new texture detail (r_picmip '$picmip', was '$picmip_before')" >&2
    fail=1
fi
# The set-up is done once: the configuration written at quit remembers it.
if ! grep -q '^seta ui_initialsetup "1"' "$work/data/baseKV/kvspconfig.cfg" 2>/dev/null; then
    echo "e2e-menus: kvspconfig.cfg does not record the finished set-up" >&2
    fail=1
fi
# The new game chose its map through the host: the collision data of the campaign's first map.
if ! grep -q 'CM_LoadMap(maps/ombrix1.bsp)' "$log"; then
    echo "e2e-menus: the log does not show maps/ombrix1.bsp loading" >&2
    fail=1
fi

# Opening the new-game menu chose the male character, as the default "sex" asks.
for cvar in 'legsmodel" is:"dravex/default' 'headmodel" is:"vessik/default' 'sex" is:"male'; do
    if ! grep -qF "\"$cvar" "$log"; then
        echo "e2e-menus: the new-game menu did not set \"$cvar\"" >&2
        fail=1
    fi
done

main="$shots/e2e_menus_main.tga"
newgame="$shots/e2e_menus_newgame.tga"
game="$shots/e2e_menus_game.tga"
# Main menu: the star chart is a dark blue disc (256 x 256 at 168, 168); a box between its
# outer rings, clear of labels and marks, is dark and blue. The focused first bar (129, 62) is light
# purple, brighter than the unfocused bar below it. Right of the chart the fill is black.
if not_uniform "$main"; then
    check_colour "the star chart" '[ "$b" -gt $((r + 20)) ] && [ "$b" -gt $((g + 15)) ] && [ "$r" -lt 40 ]' "$main" 206 350 15 15
    check_colour "the focused new-game bar" '[ "$b" -gt $((g + 25)) ] && [ "$r" -gt "$g" ] && [ "$r" -gt 130 ]' "$main" 232 64 22 14
    check_colour "the unfocused load bar" '[ "$b" -gt $((g + 25)) ] && [ "$r" -gt "$g" ] && [ "$r" -le 130 ]' "$main" 232 88 22 14
    check_colour "the black fill" '[ "$r" -lt 20 ] && [ "$g" -lt 20 ] && [ "$b" -lt 20 ]' "$main" 440 230 30 30
fi
not_uniform "$newgame"
# The level: the player faces along the room, so the foot of the picture is the brown floor
# (red well above blue), and where the menu had its dark blue chart the view shows no menu.
if not_uniform "$game"; then
    check_colour "the floor at the foot" '[ "$r" -gt $((b + 40)) ]' "$game" 192 422 256 57
    check_colour "no star chart" '! { [ "$b" -gt $((r + 20)) ] && [ "$r" -lt 40 ]; }' "$game" 206 350 15 15
fi

controls="$shots/e2e_menus_controls.tga"
# The controls page's player preview (the panel right of the bindings): the torso of the skeletal
# "dravex" model, strong blue, in its middle; without the model the panel is a pale grey.
if not_uniform "$controls"; then
    check_colour "the player preview's torso" '[ "$b" -gt $((r + 80)) ] && [ "$b" -gt $((g + 80)) ]' "$controls" 525 250 50 50
fi

ingame="$shots/e2e_menus_ingame.tga"
saved="$shots/e2e_menus_saved.tga"
back="$shots/e2e_menus_back.tga"
# In-game menu: the sample suit's torso (the suit is 512 x 256 at 140, 170) is a dark blue-grey,
# and the focused "resume" bar at (129, 62) is light purple like the main menu's focused bar.
if not_uniform "$ingame"; then
    check_colour "the suit" '[ "$b" -gt $((r + 20)) ] && [ "$r" -gt 40 ] && [ "$r" -lt 110 ]' "$ingame" 230 300 20 15
    check_colour "the focused resume bar" '[ "$b" -gt $((g + 25)) ] && [ "$r" -gt "$g" ] && [ "$r" -gt 130 ]' "$ingame" 232 64 22 14
fi
# Save menu after saving: the chosen first row's thumbnail (430..601 by 180..308) holds the
# captured frame, not the black of a missing one; the first row's description is drawn bright.
if not_uniform "$saved"; then
    check_colour "the thumbnail of the new save" '[ $((r + g + b)) -gt 45 ]' "$saved" 450 200 130 90
    check_colour "the chosen row" '[ "$r" -gt 20 ] && [ "$g" -gt 20 ]' "$saved" 94 202 60 12
fi
# Back in play: the floor at the foot again and no suit where the menu had it.
if not_uniform "$back"; then
    check_colour "the floor at the foot after the menus" '[ "$r" -gt $((b + 40)) ]' "$back" 192 422 256 57
    check_colour "no suit" '! { [ "$b" -gt $((r + 20)) ] && [ "$r" -gt 40 ] && [ "$r" -lt 110 ]; }' "$back" 230 300 20 15
fi
# The load menu shows the chosen save's thumbnail, and its load button loads it.
loadshot="$shots/e2e_menus_load.tga"
if not_uniform "$loadshot"; then
    check_colour "the thumbnail in the load menu" '[ $((r + g + b)) -gt 45 ]' "$loadshot" 450 200 130 90
fi
if ! grep -q 'load: saves/kvath0.sav' "$log"; then
    echo "e2e-menus: the load menu did not load the save" >&2
    fail=1
fi
if ! grep -q 'save: wrote .*kvath0' "$log"; then
    echo "e2e-menus: the log does not show the menu's save" >&2
    fail=1
fi

[ "$fail" -eq 0 ] && echo "e2e-menus: ok"
e2e_finish
