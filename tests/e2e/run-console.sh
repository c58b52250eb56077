#!/bin/sh
# A ship console in the sample map, used for real: the level starts under Xvfb with the software
# Vulkan driver and SDL's dummy audio, and "use liftpanel" fires the map's target_interface, which
# queues "genericmenu vertrail". The lift panel opens over the paused game and is screenshot
# (checked not blank, and for the lift picture in its place); keys typed into the window choose
# deck 1 and press go, which closes the UI and runs the deck's command. The player then walks:
# a walk while the panel was open must not have moved the view, the one after it must.
# Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-console.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin console "${1:?usage: run-console.sh BUILD_DIR}"
[ -f "$build/bin/libkvui.so" ] || { echo "e2e-console: no libkvui.so in $build/bin" >&2; exit 2; }
e2e_need_tools Xvfb xdotool convert
shots="$work/data/baseKV/screenshots"
mkdir -p "$build/artifacts"
rm -f "$build/artifacts"/e2e_console_* "$build/artifacts/e2e-console.log"

e2e_start_display || e2e_die "Xvfb did not start: $(cat "$work/xvfb.log")"

# The level's opening shot holds the view for about two seconds; the 480 waits let it end. The
# target_interface appends "genericmenu vertrail" behind the rest of the config, so the config
# only uses it; the walk under the open panel and its screenshot come from the console.
# "viewpos" before and after each walk shows whether the game ran.
cat >"$work/data/baseKV/e2e_console.cfg" <<'CFG'
viewpos
use liftpanel
CFG
# walk_cfg NAME SHOT [LINE...]: a config NAME.cfg that closes the console, walks forward, prints
# the view position and takes screenshot SHOT; the lines given follow.
walk_cfg() {
    { printf 'toggleconsole\nwait 10\n+forward\nwait 40\n-forward\nwait 5\nviewpos\nscreenshot %s\n' "$2"
      shift 2
      for line in "$@"; do printf '%s\n' "$line"; done; } >"$work/data/baseKV/$1.cfg"
}
walk_cfg e2e_console_open e2e_console_vertrail
walk_cfg e2e_console_after e2e_console_after "wait 5" quit

e2e_start_program "${KV_E2E_CONSOLE_TIMEOUT:-180}" +set developer 1 +set scr_conspeed 100 \
    +ruzi kvsample +wait 480 +exec e2e_console.cfg
e2e_find_window || e2e_die "no program window appeared"
# The pointer rests in the window over a corner where no console item is.
xdotool mousemove --window "$window" 1010 755

e2e_wait_for_log 90 'maps/kvsample\.bsp \(' || e2e_die "the level did not start"
sleep 2
e2e_console_type "exec e2e_console_open.cfg"
shot="$shots/e2e_console_vertrail.tga"
e2e_wait_for_shot "$shot" || e2e_die "no screenshot of the lift panel"
if e2e_is_uniform "$(e2e_spread "$shot")"; then
    echo "e2e-console: the lift panel screenshot is blank" >&2
    fail=1
fi
# The lift picture at (100, 86), 128 x 128 menu units, tinted LTBLUE1: at 1024 x 768 its middle
# is the box 230,208 64 x 64 pixels.
e2e_dominant e2e-console "the lift panel" "$shot" "the lift picture" northwest 64x64+230+208 b 60 || fail=1

# The panel opens with the focus on exit (go is greyed): down to deck 1, choose it, up twice to
# go, press it.
sleep 0.5
for k in Down Return Up Up Return; do
    xdotool key --window "$window" "$k"
    sleep 0.3
done
e2e_wait_for_log 20 '^Vertrail: deck 1$' || e2e_die "going to deck 1 did not run the deck's command"
sleep 0.5
e2e_console_type "exec e2e_console_after.cfg"
limit=$(($(date +%s) + 60))
while kill -0 "$program_pid" 2>/dev/null; do
    [ "$(date +%s)" -ge "$limit" ] && e2e_die "the program did not quit"
    sleep 0.3
done
e2e_await_end

# Three view positions: the start, after the walk under the open panel, after the walk once the
# panel was left.
positions=$(sed -n 's/.*maps\/kvsample\.bsp (\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)) : \(-*[0-9]*\).*/\1/p' "$log" | tr '\n' ' ')
set -- $positions
if [ $# -ne 3 ]; then
    echo "e2e-console: expected three view positions in the log, found '${positions}'" >&2
    fail=1
elif [ "$1" -ne "$2" ]; then
    echo "e2e-console: the player moved from x $1 to $2 while the panel was open: the game was not paused" >&2
    fail=1
elif [ "$3" -le "$2" ]; then
    echo "e2e-console: the player did not move after the panel closed (x $2 then $3): the game did not resume" >&2
    fail=1
else
    echo "e2e-console: paused under the panel at x $2, walked to x $3 after leaving it"
fi
e2e_finish
