#!/bin/sh
# A pause in the sample level, played with keys under Xvfb with the software Vulkan driver and
# SDL's disk audio driver (which writes what the mixer plays to a file, at the pace of a real
# device):
#   1. the level's music plays; Escape opens the in-game menu, which pauses the game and stops
#      every sound; Escape closes it, and the music plays again: the audio written before the
#      menu and after it both hold many loud samples;
#   2. a key bound to "messagemode2" opens the chat line ("say_team:"): typed text and Enter send
#      it and close the line, then Escape opens the in-game menu; the key again, then Escape
#      leaves the line without sending, and the next Escape opens the menu;
#   3. the start registers each file-system root once: the log (with developer messages) holds no
#      warning of a root given a second initial value;
#   4. the command line is longer than 1023 characters (a long setting comes first) and still
#      starts the level; "timescale nan" on it is refused; "screenshot silent" and a refused name
#      in one frame write one picture and say nothing of it.
# Log and audio go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-pause.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin pause "${1:?usage: run-pause.sh BUILD_DIR}"
[ -f "$build/bin/libkvui.so" ] || { echo "$e2e: no libkvui.so in $build/bin" >&2; exit 2; }
e2e_need_tools Xvfb xdotool od
mkdir -p "$build/artifacts"
rm -f "$build/artifacts/$e2e.log" "$build/artifacts/$e2e-audio.raw"
audio="$work/audio.raw"
e2e_keep=$audio

# How many times the in-game menu has opened so far.
menus_opened() { grep -c 'SetActiveMenu(ingame)' "$log" 2>/dev/null; }

# The audio written so far, in bytes, rounded down to whole 16-bit samples.
audio_mark() { echo $(( $(stat -c %s "$audio" 2>/dev/null || echo 0) / 2 * 2 )); }

# The loud 16-bit samples of the audio between two marks.
loud_between() {
    tail -c +$(($1 + 1)) "$audio" | head -c $(($2 - $1)) | od -An -v -t d2 -w2 |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > 500) n++ } END { print n + 0 }'
}

# The loud samples of the next $1 seconds of audio.
loud_for() {
    from=$(audio_mark)
    sleep "$1"
    loud_between "$from" "$(audio_mark)"
}

press() {
    xdotool key --window "$window" "$1"
    sleep 0.4
}

e2e_start_display || e2e_die "Xvfb did not start: $(cat "$work/xvfb.log")"

export SDL_DISKAUDIOFILE="$audio"
e2e_audio=disk
e2e_start_program "${KV_E2E_PAUSE_TIMEOUT:-180}" \
    +set e2e_padding "$(printf '%01100d' 0)" +set timescale nan \
    +set developer 1 +set s_musicvolume 1 +bind t messagemode2 +ruzi kvsample \
    +wait 30 +screenshot silent +screenshot ../e2e_outside

e2e_find_window || e2e_die "no program window appeared"
xdotool mousemove --window "$window" 1010 755

e2e_wait_for_log 90 'SP_DrawFrame #2' || e2e_die "the level did not start"
# The opening shot holds the view for about two seconds; the music plays through it.
sleep 3

# 1. Music, the menu, music again.
before=$(loud_for 2)
opened=$(menus_opened)
press Escape
e2e_wait_for_log 10 'SetActiveMenu\(ingame\)' || e2e_die "Escape did not open the in-game menu"
sleep 1.5
during=$(loud_for 1.5)
press Escape
sleep 1
after=$(loud_for 2)
echo "$e2e: loud samples: $before before the menu, $during while it is open, $after after it"
if [ "$before" -lt 5000 ]; then
    echo "$e2e: the level's music did not play before the pause" >&2; fail=1
elif [ "$after" -lt 5000 ]; then
    echo "$e2e: the level's music did not come back after the menu was closed" >&2; fail=1
else
    echo "$e2e: the level's music plays before the pause and again after the menu is closed"
fi

# 2. The chat line: the bound key, text and Enter, then Escape opens the menu.
opened=$(menus_opened)
press t
xdotool type --window "$window" --delay 40 "hello"
press Return
press Escape
[ "$(menus_opened)" -gt "$opened" ] || e2e_die "after a line sent from the chat line, Escape did not open the in-game menu"
press Escape
echo "$e2e: a line typed into the chat line and sent, Escape opens the in-game menu"
# The key again, Escape leaves the line (no menu yet), the next Escape opens the menu.
opened=$(menus_opened)
press t
press Escape
[ "$(menus_opened)" -eq "$opened" ] || e2e_die "Escape on the open chat line opened the menu instead of leaving the line"
press Escape
[ "$(menus_opened)" -gt "$opened" ] || e2e_die "after leaving the chat line, Escape did not open the in-game menu"
press Escape
echo "$e2e: Escape leaves the chat line, and the next Escape opens the in-game menu"

kill -TERM "$program_pid" 2>/dev/null
e2e_await_end
grep -q "'nan' is not a valid value for timescale" "$log" || { echo "$e2e: timescale nan was not refused" >&2; fail=1; }
grep -q "Screenshot name '../e2e_outside' is not allowed" "$log" ||
    { echo "$e2e: the screenshot name outside the folder was not refused" >&2; fail=1; }
if grep -n 'Wrote screenshots/' "$log" >&2; then
    echo "$e2e: a silent screenshot said it was written" >&2; fail=1
fi
shots=$(ls "$work/data/baseKV/screenshots" 2>/dev/null | wc -l)
[ "$shots" -eq 1 ] || { echo "$e2e: $shots screenshots written, one expected" >&2; fail=1; }
# The file system takes the data root the launcher registered, without a second initial value.
if grep -n 'Warning: cvar "fs_.*path" given initial values' "$log" >&2; then
    echo "$e2e: a file-system root was registered twice" >&2
    fail=1
fi
[ "$fail" -eq 0 ] && echo "$e2e: passed"
e2e_finish
