# tests/e2e/menu_window.sh — the start the runs that drive the menus with the mouse share: the
# program on a copy of the sample data under its own Xvfb, at 1024 x 768 with the welcome splash
# already seen (a run may set menu_width, menu_height and menu_setup 0 before, for another window
# size and the first-run set-up), and the helpers those runs use. Sourced by a run after common.sh, with the run's
# name in $run (its log is e2e-$run.log and its screenshots e2e_$run_*) and its build folder as
# its first argument; ends once the program's window is found (in $window).
e2e_begin "$run" "${1:?usage: run-$run.sh BUILD_DIR}"
mkdir -p "$build/artifacts"
rm -f "$build/artifacts"/e2e_${run}_* "$build/artifacts/e2e-$run.log"
fail=0

finish() {
    cp "$log" "$build/artifacts/e2e-$run.log" 2>/dev/null
    for f in "$work"/data/*/screenshots/e2e_${run}_*; do
        [ -f "$f" ] && cp "$f" "$build/artifacts/"
    done
    [ "$fail" -ne 0 ] && { echo "e2e-$run: FAILED; log in $build/artifacts/e2e-$run.log" >&2; tail -n 30 "$log" >&2; }
    exit "$fail"
}
die() { echo "e2e-$run: $*" >&2; fail=1; finish; }

wait_for_log() {
    limit=$(($(date +%s) + $1))
    while [ "$(grep -cE "$2" "$log" 2>/dev/null)" -lt "${3:-1}" ]; do
        kill -0 "$program_pid" 2>/dev/null || return 1
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.2
    done
}

menu_width=${menu_width:-1024}
menu_height=${menu_height:-768}

# A click at a point given in the menus' 640 x 480 units (the window is 1024 x 768).
click() {
    xdotool mousemove --window "$window" $(($1 * menu_width / 640)) $(($2 * menu_height / 480))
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
    e2e_wait_for_shot "$work/data/$2/screenshots/$1.tga"
}

# The end of a run: "quit" typed into the console (opened here), the program's end awaited; its
# status must be 0 and its log free of errors. Prints the run's verdict and finishes.
quit_and_finish() {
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
    [ "$status" -eq 0 ] || { echo "e2e-$run: the program ended with status $status" >&2; fail=1; }
    if e2e_log_errors "$log" >&2; then
        echo "e2e-$run: the log reports errors" >&2
        fail=1
    fi
    [ "$fail" -eq 0 ] && echo "e2e-$run: ok"
    finish
}

e2e_start_display || die "Xvfb did not start: $(cat "$work/xvfb.log")"

XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
timeout "${KV_E2E_WINDOW_TIMEOUT:-180}" "$program" --data-dir "$work/data" \
    +set r_mode -1 +set r_customwidth "$menu_width" +set r_customheight "$menu_height" +set com_maxfps 60 \
    +set scr_conspeed 100 +set ui_initialsetup "${menu_setup:-1}" >"$log" 2>&1 &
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
