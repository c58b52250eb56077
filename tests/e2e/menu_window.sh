# tests/e2e/menu_window.sh — the start the runs that drive the menus with the mouse share: the
# program on a copy of the sample data under its own Xvfb, at 1024 x 768 with the welcome splash
# already seen (a run may set e2e_width, e2e_height and menu_setup 0 before, for another window
# size and the first-run set-up), and the helpers those runs use. Sourced by a run after common.sh, with the run's
# name in $run (its log is e2e-$run.log and its screenshots e2e_$run_*) and its build folder as
# its first argument; ends once the program's window is found (in $window).
e2e_begin "$run" "${1:?usage: run-$run.sh BUILD_DIR}"
e2e_need_tools Xvfb xdotool convert import
mkdir -p "$build/artifacts"
rm -f "$build/artifacts"/e2e_${run}_* "$build/artifacts/e2e-$run.log"

e2e_width=${e2e_width:-1024}
e2e_height=${e2e_height:-768}

# A click at a point given in the menus' 640 x 480 units (the window is 1024 x 768).
click() {
    xdotool mousemove --window "$window" $(($1 * e2e_width / 640)) $(($2 * e2e_height / 480))
    sleep 0.3
    xdotool click --window "$window" 1
    sleep 0.5
}

# A screenshot taken by the program from its console; the file is looked for in game folder $2.
shoot() {
    printf 'toggleconsole\nwait 10\nscreenshot %s\n' "$1" >"$work/data/$2/$1.cfg"
    e2e_console_type "exec $1.cfg"
    e2e_wait_for_shot "$work/data/$2/screenshots/$1.tga"
}

# The end of a run: the program is quit from its console (e2e_quit); prints the run's verdict
# and finishes.
quit_and_finish() {
    e2e_quit
    [ "$fail" -eq 0 ] && echo "e2e-$run: ok"
    e2e_finish
}

e2e_start_display || e2e_die "Xvfb did not start: $(cat "$work/xvfb.log")"

e2e_start_program "${KV_E2E_WINDOW_TIMEOUT:-180}" +set scr_conspeed 100 +set ui_initialsetup "${menu_setup:-1}"

e2e_find_window || e2e_die "no program window appeared"
