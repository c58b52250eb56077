#!/bin/sh
# The campaign's road in the real program, from a first start, with scripted input (xdotool keys
# and console configs typed into the window): the intro movie, the main menu, new game; on the
# first map (ombrix1) the opening cinematic and the opening cutscene (camera and caption), the
# fight in the landing hall (the squad fires, both hostiles die), the hall's objective completed,
# a save and its load; the lift, the breakable panel and the level change to the ship's deck; the
# deck's lift panel console used with the use key; the hub transition back down; the evacuation
# point's end script and the closing credits it rolls, which end the game at the main menu.
# Console commands (setviewpos, give, god, weapon) stand in for the walks between the steps; every
# step is the real one. Each is checked in the log and by a screenshot region. Log and
# screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-campaign.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
run=campaign
. "$(dirname "$0")/menu_window.sh"
shots="$work/data/baseKV/screenshots"
mkdir -p "$shots"

# Console lines from a config typed into the console; the config closes the console first, so
# what the lines open takes the keys. The lines run in their own pass, so what the game queues
# (a level change, a menu) runs right after them, not after a whole scripted walk.
run_lines() {
    printf 'toggleconsole\nwait 10\n%b\n' "$2" >"$work/data/baseKV/$1.cfg"
    e2e_console_type "exec $1.cfg"
    sleep 1
}
# A screenshot NAME from the console, with console lines run before it.
shot() {
    rm -f "$shots/$1.tga"
    run_lines "$1" "${2:-}\nscreenshot $1"
    e2e_wait_for_shot "$shots/$1.tga" || e2e_die "no screenshot $1"
}
# check SHOT WHAT GEOMETRY CHANNEL [MARGIN]: a region of a screenshot taken above, where one
# channel stands above the other two.
check() {
    e2e_dominant e2e-campaign "$1" "$shots/$1.tga" "$2" northwest "$3" "$4" "${5:-40}" || fail=1
}
# The window as the display shows it (for what plays with the console shut: the movies, the
# credits), polled until the region GEOMETRY of the grab has channel CHANNEL above the others by
# 40, for up to $4 s; the grab that shows it is kept as NAME.png.
grab_until() {
    limit=$(($(date +%s) + $4))
    while [ "$(date +%s)" -lt "$limit" ]; do
        if import -window "$window" -crop "$2" +repage "$work/grab.png" 2>/dev/null &&
            e2e_dominant e2e-campaign "$1" "$work/grab.png" "$5" northwest "${2%%+*}+0+0" "$3" 40 >/dev/null 2>&1; then
            import -window "$window" "$shots/$1.png" 2>/dev/null
            echo "e2e-campaign: $1 shows $5"
            return 0
        fi
        kill -0 "$program_pid" 2>/dev/null || break
    done
    echo "e2e-campaign: $1 never showed $5" >&2
    fail=1
    return 1
}
# The last view position of the log on map $1: "x y z".
last_view() {
    sed -n "s/.*maps\/$1\.bsp (\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)) : .*/\1 \2 \3/p" "$log" | tail -n 1
}
# floor SHOT WHAT: the foot of the view is the maps' brown floor (red well above blue).
floor() {
    set -- "$1" "$2" $(e2e_mean_colour "$shots/$1.tga" 400x80+312+640)
    if [ $# -ne 5 ] || [ "$3" -le $(($5 + 40)) ]; then
        echo "e2e-campaign: $1 misses $2 (mean colour '$3 ${4:-} ${5:-}')" >&2
        fail=1
        return 1
    fi
    echo "e2e-campaign: $1 shows $2 (mean colour $3 $4 $5)"
}
need() {
    grep -qE "$1" "$log" || { echo "e2e-campaign: $2" >&2; fail=1; return 1; }
    echo "e2e-campaign: $3"
}

# 1. The intro movie (its orange left half) over the window, then the main menu; Space leaves the
# welcome splash. The script steps and the NPCs' reports go to the log from here on.
grab_until e2e_campaign_intro 200x200+100+300 r 60 "the intro movie's orange half"
e2e_wait_for_log 60 'SetActiveMenu\(main\)' || e2e_die "the menus never opened"
need 'I/bink\] open video/kvlogo\.bik' "the first start did not open the intro movie" "the intro movie played"
sleep 0.5
xdotool key --window "$window" space
sleep 3
shot e2e_campaign_main "set developer 1\nset g_VESPIRDebug 4\nset g_debugDamage 1"
# The main menu's star chart, a dark blue disc (a box between its rings at 206, 350 in menu units).
check e2e_campaign_main "the star chart" 24x24+330+560 b 20

# 2. New game: Enter on the main menu's first button, seven steps down to "start the first
# mission", Enter. The first map's opening: the opening cinematic (violet left, yellow-green
# right) with the game paused under it.
xdotool mousemove --window "$window" 1010 755
xdotool key --window "$window" Return
sleep 1.5
for _ in 1 2 3 4 5 6 7; do
    xdotool key --window "$window" Down
    sleep 0.2
done
xdotool key --window "$window" Return
grab_until e2e_campaign_opening 200x200+700+300 g 90 "the opening cinematic's yellow-green half"
e2e_wait_for_log 90 "SP map 'ombrix1' loaded" || e2e_die "new game did not start the first map"
e2e_wait_for_log 30 'I/bink\] open video/kvopening\.bik' || e2e_die "the opening did not play its cinematic"

# 3. The cutscene: the camera over the hall and the caption, then the squad in formation and the
# view given back.
e2e_wait_for_log 30 'print\("The landing party follows you"\)' || e2e_die "the opening cutscene did not end"
for step in 'camera\( ENABLE \)' 'camera\( MOVE, <-40\.000000 -200\.000000 180\.000000>, 1200\.000000\)' \
            'centre print: Away team: secure the landing hall' 'set\( "SET_OBJECTIVE_SHOW", "OBJ_OMBRIX1_HALL" \)' \
            'camera\( DISABLE \)'; do
    need "$step" "the cutscene lacks the step '$step'" "cutscene step '$step'" || true
done
crew=$(grep -cE '^NPC KvCrewman spawned at ' "$log")
[ "$crew" -eq 2 ] || { echo "e2e-campaign: $crew crewmen called in, not the squad of two" >&2; fail=1; }
# The player's view at the start, once his beam-in's white fade is over (360 frames, at least six
# seconds of game time at the frame cap, whatever the machine's load): the hall's brown floor at
# the foot of the picture.
shot e2e_campaign_start "wait 360\nviewpos"
floor e2e_campaign_start "the hall's floor"

# 4. The fight: past the hall's first third the hostiles come (the raider by the door, the drone
# behind the squad). The player, in god mode with the kralvan rifle, fires east at the raider;
# the squad fires at them; the hall's counter fires the objective's script at the second death.
run_lines e2e_campaign_fight "set sv_cheats 1\ngod\ngive all\nsetviewpos -280 0 24 0\nwait 60\nweapon 4\nwait 60\n+attack"
e2e_wait_for_log 60 'NPC (KvRaider|KvDrone) spawned at ' || e2e_die "the hostiles never came"
e2e_wait_for_log 90 'target_counter hallcount used by .* \(2/2\)' || e2e_die "the hall's hostiles did not both die"
run_lines e2e_campaign_ceasefire "-attack"
need '^NPC squadmate_[ab] fires weapon 2 at NPC$' "no squad member fired at the hostiles" "the squad fired at the hostiles"
need '^NPC hallraider fires weapon 4 at player$' "the raider never fired at the player" "the raider fired at the player"
need 'target_counter hallcount used by halldrone' "the drone did not die" "the drone died"
need 'target_counter hallcount used by hallraider' "the raider did not die" "the raider died"

# 5. The objective completed: the script's steps and its caption; the objectives panel ("+info")
# shows it.
e2e_wait_for_log 20 'centre print: Hall secure' || e2e_die "the cleared hall's caption never came"
need 'set\( "SET_OBJECTIVE_SUCCEEDED", "OBJ_OMBRIX1_HALL" \)' "the hall's objective was not completed" "the hall's objective is completed"
# The panel's first line, the hall, has its circle filled in the done colour (blue); the second,
# the ship, pending, has only its grey ring.
shot e2e_campaign_objectives "+info\nwait 20"
run_lines e2e_campaign_noinfo "-info"
check e2e_campaign_objectives "the hall's objective done" 12x12+150+130 b
if e2e_dominant e2e-campaign e2e_campaign_objectives "$shots/e2e_campaign_objectives.tga" "a done ship objective" \
    northwest 12x12+150+158 b 40 >/dev/null 2>&1; then
    echo "e2e-campaign: the ship's objective is drawn done before it is" >&2
    fail=1
fi

# 6. A save here, a step away, and its load: the player is back where the save was made.
run_lines e2e_campaign_save "viewpos\nsave campaign"
e2e_wait_for_log 30 'save: wrote .*campaign' || e2e_die "the save was not written"
saved=$(last_view ombrix1)
run_lines e2e_campaign_away "setviewpos -450 -150 24 90\nwait 10\nviewpos"
sleep 1
run_lines e2e_campaign_load "load campaign"
e2e_wait_for_log 60 'load: saves/campaign\.sav' || e2e_die "the save was not loaded"
e2e_wait_for_log 60 'SP_FinishTransition: ombrix1 spawn=' || e2e_die "the load did not rebuild the level"
sleep 2
shot e2e_campaign_loaded "viewpos"
loaded=$(last_view ombrix1)
if [ -z "$saved" ] || [ "$saved" != "$loaded" ]; then
    echo "e2e-campaign: the load put the player at '$loaded', not at the save's '$saved'" >&2
    fail=1
else
    echo "e2e-campaign: the load put the player back at $loaded"
fi
floor e2e_campaign_loaded "the hall's floor after the load"

# 7. The lift: on the lowered plat it rises to the ledge, 120 up.
# The view's height is taken every few frames from the step onto the plat; the lowest and the last.
run_lines e2e_campaign_lift "setviewpos 348 0 40 0$(for _ in 1 2 3 4 5 6 7 8 9 10; do printf '\\nwait 4\\nviewpos'; done)"
sleep 4
run_lines e2e_campaign_lifted "viewpos"
heights=$(sed -n 's/.*maps\/ombrix1\.bsp (348 0 \(-*[0-9]*\)) : .*/\1/p' "$log")
set -- $(printf '%s\n' "$heights" | sort -n | head -n 1) $(printf '%s\n' "$heights" | tail -n 1)
if [ $# -ne 2 ] || [ "$2" -lt $(($1 + 100)) ]; then
    echo "e2e-campaign: the lift did not raise the player (heights '$*')" >&2
    fail=1
else
    echo "e2e-campaign: the lift raised the player from $1 to $2"
fi

# 8. The breakable panel across the corridor, red in the middle of the view from the ledge; shot
# down, the corridor's blue stone shows there.
shot e2e_campaign_panel "setviewpos 470 0 160 0\nwait 20"
check e2e_campaign_panel "the corridor's panel" 200x200+412+284 r
shot e2e_campaign_broken "+attack\nwait 60\n-attack\nwait 30"
check e2e_campaign_broken "the corridor behind the broken panel" 200x200+412+284 b 20

# 9. The level change: the transporter point at the corridor's end beams the player to the
# ship's deck, at the spot the level change names; the deck's two consoles (red) face him.
run_lines e2e_campaign_beam "setviewpos 620 0 160 0"
e2e_wait_for_log 60 "SP_MapTransition: -> shipdeck \(spawn 'from_surface' hub 0\)" || e2e_die "the transporter point did not change the level"
e2e_wait_for_log 90 'SP_FinishTransition: shipdeck spawn=from_surface' || e2e_die "the ship's deck did not load"
sleep 1
# Once the beam-in's white fade is over:
shot e2e_campaign_deck "wait 360\nviewpos"
need 'centre print: Aboard the Halvern' "the deck's arrival caption never came" "the deck's arrival caption"
need 'maps/shipdeck\.bsp \(0 0 [0-9]*\) : 90' "the player did not arrive at the deck's beam-in spot" "the player beamed in at the deck's middle"
check e2e_campaign_deck "the lift panel console" 80x60+300+330 r

# 10. The deck's lift panel: the use key at its face opens the Vertrail console over the paused
# game; deck 1 chosen with the keys runs its command.
run_lines e2e_campaign_use "setviewpos -80 200 24 90\nwait 20\n+use\nwait 10\n-use"
sleep 1.5
shot e2e_campaign_console
check e2e_campaign_console "the lift picture" 64x64+230+208 b 60
sleep 0.5
for k in Down Return Up Up Return; do
    xdotool key --window "$window" "$k"
    sleep 0.3
done
e2e_wait_for_log 20 '^Vertrail: deck 1$' || e2e_die "the console's deck 1 did not run its command"

# 11. Back down through the hub: the deck's transporter pad takes the player to the first map's
# lift room, at the spot its level change names, with what he carried.
run_lines e2e_campaign_down "setviewpos 200 -200 24 0"
e2e_wait_for_log 60 "SP_MapTransition: -> ombrix1 \(spawn 'from_ship' hub 1\)" || e2e_die "the transporter pad did not take the player down"
e2e_wait_for_log 90 'SP_FinishTransition: ombrix1 spawn=from_ship' || e2e_die "the first map did not load again"
sleep 1
shot e2e_campaign_back "wait 360\nviewpos"
need 'maps/ombrix1\.bsp \(200 150 [0-9]*\) : (270|-90)' "the player did not land at the lift room's north side" "the player landed back in the lift room"
# Facing south over the lift room: its brown floor at the foot.
floor e2e_campaign_back "the lift room's floor"
# The kralvan rifle he held on the deck (green) is in his hands again, not the striped orange
# compression rifle a fresh start gives.
check e2e_campaign_back "the carried kralvan rifle" 100x100+700+620 g 60

# 12. The end: the evacuation point runs the end script, whose closing credits (their red-orange
# logo) end the game; Escape ends them early and the main menu comes back.
run_lines e2e_campaign_evacuate "setviewpos 90 -200 24 270"
e2e_wait_for_log 30 'centre print: Evacuation complete' || e2e_die "the evacuation point did not run the end"
e2e_wait_for_log 30 'set\( "SET_CLOSINGCREDITS", "1" \)' || e2e_die "the end did not roll the credits"
grab_until e2e_campaign_credits 224x96+400+112 r 30 "the credits' red-orange logo"
menus=$(grep -cE 'SetActiveMenu\(main\)' "$log")
xdotool key --window "$window" Escape
e2e_wait_for_log 30 'SetActiveMenu\(main\)' $((menus + 1)) || e2e_die "the credits did not end the game at the main menu"
echo "e2e-campaign: the credits ended the game at the main menu"

quit_and_finish
