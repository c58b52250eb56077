#!/bin/sh
# The gallery screens of the main menu in the real program: the ship tour, the space map and a
# crew biography opened with the mouse (xdotool, as a player would), then the closing credits
# from the console; each is photographed, and each picture must not be blank and must show the
# sample art where it belongs: the tour's first topic picture in gold, the star map's deep blue,
# the first crew member's green portrait, the credits' red-orange logo. Log and screenshots go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-gallery.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
build=${1:?usage: run-gallery.sh BUILD_DIR}
build=$(cd "$build" && pwd)
program="$build/bin/halvernsp"
[ -x "$program" ] || { echo "e2e-gallery: no program at $program" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e-gallery.XXXXXX")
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
rm -f "$build/artifacts"/e2e_gallery_* "$build/artifacts/e2e-gallery.log"
fail=0

finish() {
    cp "$log" "$build/artifacts/e2e-gallery.log" 2>/dev/null
    for f in "$work"/data/*/screenshots/e2e_gallery_*; do
        [ -f "$f" ] && cp "$f" "$build/artifacts/"
    done
    [ "$fail" -ne 0 ] && { echo "e2e-gallery: FAILED; log in $build/artifacts/e2e-gallery.log" >&2; tail -n 30 "$log" >&2; }
    exit "$fail"
}
die() { echo "e2e-gallery: $*" >&2; fail=1; finish; }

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
timeout "${KV_E2E_GALLERY_TIMEOUT:-180}" "$program" --data-dir "$work/data" \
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
shoot e2e_gallery_tour baseKV || die "no ship tour screenshot"
check_shot e2e_gallery_tour "the ship tour" "the bridge picture" 160x96+704+416 r 20
click 164 410   # back
sleep 3

# The space map button of the main menu (305, 86); the walk starts on the first region's map.
click 370 95
sleep 1.5
shoot e2e_gallery_spacemap baseKV || die "no space map screenshot"
# Right of the places and below their descriptions: the star map alone.
check_shot e2e_gallery_spacemap "the space map" "the star map" 240x128+704+544 b
click 547 145   # back

# The crew button (305, 62), then the first crew member (96, 164); the page is typed in 0.3 s.
sleep 3
click 370 71
click 166 173
sleep 1
shoot e2e_gallery_crew baseKV || die "no crew biography screenshot"
# The upper part of the portrait at (252, 186), above the description lines.
check_shot e2e_gallery_crew "the crew biography" "the portrait" 170x140+418+306 g
click 547 145

# The closing credits from the console, as the campaign's end opens them; the logo page.
sleep 3
printf 'toggleconsole\nui_closingcredits 0\nwait 30\nscreenshot e2e_gallery_credits\n' >"$work/data/baseKV/e2e_gallery_credits.cfg"
xdotool key --window "$window" grave
sleep 0.5
xdotool type --window "$window" --delay 40 "exec e2e_gallery_credits.cfg"
xdotool key --window "$window" Return
limit=$(($(date +%s) + 30))
while [ ! -s "$work/data/baseKV/screenshots/e2e_gallery_credits.tga" ]; do
    [ "$(date +%s)" -ge "$limit" ] && die "no credits screenshot"
    sleep 0.3
done
sleep 1
# The middle of the logo at (64, 30), above the page's texts.
check_shot e2e_gallery_credits "the closing credits" "the logo" 224x96+400+112 r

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
[ "$status" -eq 0 ] || { echo "e2e-gallery: the program ended with status $status" >&2; fail=1; }
if e2e_log_errors "$log" >&2; then
    echo "e2e-gallery: the log reports errors" >&2
    fail=1
fi
[ "$fail" -eq 0 ] && echo "e2e-gallery: ok"
finish
