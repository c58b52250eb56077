#!/bin/sh
# The mods menu in the real program: from the main menu (clicked with xdotool, as a player
# would), the sample mod is chosen and loaded; the game folder restarts: the log lists the mod's
# pak over the base game's, the process-id file moves to the mod's folder, the menus come back,
# and at quit the configuration is written into the mod's folder. Log and screenshots go to
# BUILD_DIR/artifacts.
#   usage: tests/e2e/run-mods.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
build=${1:?usage: run-mods.sh BUILD_DIR}
build=$(cd "$build" && pwd)
program="$build/bin/halvernsp"
[ -x "$program" ] || { echo "e2e-mods: no program at $program" >&2; exit 2; }
[ -d "$build/sampledata/kvsamplemod" ] || { echo "e2e-mods: no sample mod in $build/sampledata" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e-mods.XXXXXX")
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cp -r "$build/sampledata" "$work/data"
mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
log="$work/program.log"
mkdir -p "$build/artifacts"
rm -f "$build/artifacts"/e2e_mods_* "$build/artifacts/e2e-mods.log"
fail=0
pidfile="Tamsel Halvern SP.pid"

finish() {
    cp "$log" "$build/artifacts/e2e-mods.log" 2>/dev/null
    for f in "$work"/data/*/screenshots/e2e_mods_*; do
        [ -f "$f" ] && cp "$f" "$build/artifacts/"
    done
    [ "$fail" -ne 0 ] && { echo "e2e-mods: FAILED; log in $build/artifacts/e2e-mods.log" >&2; tail -n 30 "$log" >&2; }
    exit "$fail"
}
die() { echo "e2e-mods: $*" >&2; fail=1; finish; }

wait_for_log() {
    limit=$(($(date +%s) + $1))
    while [ "$(grep -cE "$2" "$log" 2>/dev/null)" -lt "${3:-1}" ]; do
        kill -0 "$program_pid" 2>/dev/null || return 1
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.2
    done
}

# A click at a point given in the menus' 640 x 480 units (the window is 1024 x 768).
click() {
    xdotool mousemove --window "$window" $(($1 * 1024 / 640)) $(($2 * 768 / 480))
    sleep 0.3
    xdotool click --window "$window" 1
    sleep 0.5
}

# A screenshot taken by the program from its console; the file is looked for in game folder $2.
shoot() {
    printf 'toggleconsole\nwait 10\nscreenshot %s\n' "$1" >"$work/data/$2/$1.cfg"
    xdotool key --window "$window" grave
    sleep 0.5
    xdotool type --window "$window" --delay 40 "exec $1.cfg"
    xdotool key --window "$window" Return
    limit=$(($(date +%s) + 30))
    last=-1
    while :; do
        size=$(stat -c %s "$work/data/$2/screenshots/$1.tga" 2>/dev/null || echo -1)
        [ "$size" -gt 0 ] && [ "$size" -eq "$last" ] && return 0
        last=$size
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.3
    done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(cat "$work/display")
export DISPLAY

XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
timeout "${KV_E2E_MODS_TIMEOUT:-180}" "$program" --data-dir "$work/data" \
    +set r_mode -1 +set r_customwidth 1024 +set r_customheight 768 +set com_maxfps 60 \
    +set scr_conspeed 100 +set ui_initialsetup 1 >"$log" 2>&1 &
program_pid=$!

find_window() {
    window=""
    for _ in $(seq 1 150); do
        window=$(xdotool search --name "Tamsel Halvern SP" 2>/dev/null | tail -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}
find_window || die "no program window appeared"

wait_for_log 60 'SetActiveMenu\(main\)' || die "the menus never opened"
sleep 0.5
xdotool key --window "$window" space
sleep 3
[ -f "$work/data/baseKV/$pidfile" ] || die "no process-id file in baseKV while running"

# The mods button of the main menu (481, 86); the menu lists the base game, then the sample mod.
click 540 94
shoot e2e_mods_menu baseKV || die "no mods menu screenshot"
if e2e_is_uniform "$(e2e_spread "$work/data/baseKV/screenshots/e2e_mods_menu.tga")"; then
    echo "e2e-mods: the mods menu screenshot is blank" >&2; fail=1
fi
grep -q "2 mods parsed" "$log" || die "the mods menu did not list the sample mod"
click 200 219   # its row
click 330 422   # load

wait_for_log 60 'FS_InitFilesystem' 2 || die "the game folder did not restart"
wait_for_log 60 'SetActiveMenu\(main\)' 2 || die "the menus did not come back after the switch"
grep -q 'kvsamplemod/pak0.pk3' "$log" || { echo "e2e-mods: the search path does not list the mod's pak" >&2; fail=1; }
sleep 1
[ -f "$work/data/kvsamplemod/$pidfile" ] || { echo "e2e-mods: the process-id file did not move to the mod" >&2; fail=1; }
[ -f "$work/data/baseKV/$pidfile" ] && { echo "e2e-mods: the base game's process-id file is left" >&2; fail=1; }

find_window || die "no window after the switch"
xdotool key --window "$window" grave
sleep 0.5
xdotool type --window "$window" --delay 40 "quit"
xdotool key --window "$window" Return
for _ in $(seq 1 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
done
wait "$program_pid"
status=$?
program_pid=""
[ "$status" -eq 0 ] || { echo "e2e-mods: the program ended with status $status" >&2; fail=1; }
[ -f "$work/data/kvsamplemod/kvspconfig.cfg" ] ||
    { echo "e2e-mods: the configuration was not written into the mod's folder" >&2; fail=1; }
if e2e_log_errors "$log" >&2; then
    echo "e2e-mods: the log reports errors" >&2
    fail=1
fi
[ "$fail" -eq 0 ] && echo "e2e-mods: ok"
finish
