# Shared by the real-program runs: reading their logs and their screenshots.
#   . "$(dirname "$0")/common.sh"

# Prints the lines of a program log that report errors; true when there are any.
e2e_log_errors() {
    grep -nE '^(ERROR|Error)|\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*|runtime error|AddressSanitizer' "$1"
}

# The spread of a picture's grey levels (0..1); empty or 0 means nothing was drawn.
e2e_spread() {
    convert "$1" -colorspace gray -format '%[fx:maxima-minima]' info: 2>/dev/null
}

# True when a spread says the picture is blank or of one colour.
e2e_is_uniform() {
    case "$1" in
        ''|0|0.0*) return 0 ;;
    esac
    return 1
}

# The mean colour "r g b" (0..255) of a region of a picture: PICTURE GEOMETRY [GRAVITY].
e2e_mean_colour() {
    convert "$1" -gravity "${3:-northwest}" -crop "$2" +repage -resize '1x1!' \
        -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null
}

# Checks that one channel of a region's mean colour stands above the other two by a margin:
#   e2e_dominant PREFIX NAME PICTURE WHAT GRAVITY GEOMETRY CHANNEL(r, g or b) MARGIN
e2e_dominant() {
    colour=$(e2e_mean_colour "$3" "$6" "$5")
    set -- "$1" "$2" "$4" "$7" "$8" $colour
    if [ $# -ne 8 ]; then
        echo "$1: $2: cannot read the colour where $3 should be" >&2
        return 1
    fi
    case "$4" in
        r) main=$6 other1=$7 other2=$8 ;;
        g) main=$7 other1=$6 other2=$8 ;;
        *) main=$8 other1=$6 other2=$7 ;;
    esac
    if [ "$main" -lt $((other1 + $5)) ] || [ "$main" -lt $((other2 + $5)) ]; then
        echo "$1: $2 misses $3 (mean colour '$6 $7 $8')" >&2
        return 1
    fi
    echo "$1: $2 shows $3 (mean colour $6 $7 $8)"
}

# The share (per mille, 0..1000) of a region's pixels that are near white: PICTURE GEOMETRY [GRAVITY].
# Thin white strokes such as text and a crosshair show in it where a mean colour would hide them.
e2e_bright_share() {
    convert "$1" -gravity "${3:-northwest}" -crop "$2" +repage -colorspace gray -threshold 85% \
        -format '%[fx:int(1000*mean)]' info: 2>/dev/null
}

# e2e_keep_shot NAME: sets shot to the program's screenshot NAME (of any picture type, in the
# sample's game folder) and keeps a copy in BUILD_DIR/artifacts; when there is none, says so, sets
# fail and is false.
e2e_keep_shot() {
    shot=$(ls "$work/data/baseKV/screenshots/$1".* 2>/dev/null | head -n 1)
    if [ -z "$shot" ]; then
        echo "$e2e: no screenshot $1" >&2
        fail=1
        return 1
    fi
    mkdir -p "$build/artifacts"
    cp "$shot" "$build/artifacts/"
}

# At the end of a run: the program and the display it started in the background (program_pid
# and xvfb_pid, when set) are stopped and the work folder goes.
e2e_cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

# The start the runs share: e2e_begin NAME BUILD_DIR sets build, program, e2e (the prefix
# "e2e-NAME" of the run's messages), work (a copy of the sample data and a private runtime
# folder, removed at exit) and log; a missing program, game library or sample data ends the
# script with 2.
e2e_begin() {
    e2e_name=$1
    e2e=e2e-$1
    e2e_keep=""
    fail=0
    build=$(cd "$2" && pwd)
    program="$build/bin/halvernsp"
    [ -x "$program" ] || { echo "$e2e: no program at $program" >&2; exit 2; }
    [ -f "$build/bin/libkvgame.so" ] || { echo "$e2e: no libkvgame.so in $build/bin" >&2; exit 2; }
    [ -d "$build/sampledata/baseKV" ] || { echo "$e2e: no sample data in $build/sampledata" >&2; exit 2; }
    work=$(mktemp -d "${TMPDIR:-/tmp}/kv-$e2e.XXXXXX")
    xvfb_pid=""
    program_pid=""
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    cp -r "$build/sampledata" "$work/data"
    mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
    log="$work/program.log"
}

# e2e_need_tools TOOL...: ends the script with 2 when a tool the run drives the program with is
# not installed.
e2e_need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$e2e: $tool is not installed (scripts/deps.sh)" >&2; exit 2; }
    done
}

# e2e_run SECONDS ARGS...: the program for at most SECONDS under a display of its own with the
# software Vulkan driver and SDL's dummy audio, in a 1024x768 window at up to 60 frames a
# second, ARGS after that on its command line. Its output goes to the log, kept as
# BUILD_DIR/artifacts/e2e-NAME.log; fail is 1 when it ended badly or the log reports errors,
# else 0.
e2e_run() {
    seconds=$1
    shift
    XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    timeout "$seconds" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --data-dir "$work/data" \
        +set r_mode -1 +set r_customwidth 1024 +set r_customheight 768 +set com_maxfps 60 "$@" >"$log" 2>&1
    status=$?
    mkdir -p "$build/artifacts"
    cp "$log" "$build/artifacts/$e2e.log"
    fail=0
    e2e_judge_end "$status"
}

# e2e_judge_end STATUS: fail becomes 1 when the program's exit status is not 0 or its log
# reports errors; each is said.
e2e_judge_end() {
    if [ "$1" -ne 0 ]; then
        echo "$e2e: the program ended with status $1" >&2
        fail=1
    fi
    if e2e_log_errors "$log" >&2; then
        echo "$e2e: the log reports errors" >&2
        fail=1
    fi
}

# e2e_await_end: waits for the program started in the background (program_pid) to end and judges
# its end (e2e_judge_end).
e2e_await_end() {
    wait "$program_pid"
    status=$?
    program_pid=""
    e2e_judge_end "$status"
}

# The end of a run that started the program in the background: the log and the run's screenshots
# (e2e_NAME_* in any game folder), with the work files named in e2e_keep (kept as e2e-NAME-FILE),
# are copied to BUILD_DIR/artifacts; a failed run says so with the log's last lines. Exits with
# $fail.
e2e_finish() {
    mkdir -p "$build/artifacts"
    cp "$log" "$build/artifacts/$e2e.log" 2>/dev/null
    for f in "$work"/data/*/screenshots/e2e_${e2e_name}_*; do
        [ -f "$f" ] && cp "$f" "$build/artifacts/"
    done
    for f in $e2e_keep; do
        cp "$f" "$build/artifacts/$e2e-$(basename "$f")" 2>/dev/null
    done
    if [ "$fail" -ne 0 ]; then
        echo "$e2e: FAILED; log in $build/artifacts/$e2e.log" >&2
        tail -n 30 "$log" >&2
    fi
    exit "$fail"
}

# e2e_die WORDS...: says what went wrong and ends the run as failed.
e2e_die() {
    echo "$e2e: $*" >&2
    fail=1
    e2e_finish
}

# A display of the run's own: Xvfb picks a free number and tells it on a descriptor; -noreset
# keeps it from resetting when the program's window closes. Sets xvfb_pid and exports DISPLAY;
# false when it does not start (its own words are in $work/xvfb.log).
e2e_start_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || return 1
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

# e2e_start_program SECONDS ARGS...: the program in the background (program_pid) for at most
# SECONDS on the display started by e2e_start_display, with the software Vulkan driver and SDL's
# audio driver e2e_audio (dummy when unset), in a window of e2e_width x e2e_height (1024 x 768
# when unset) at up to 60 frames a second, ARGS after that on its command line; its output goes
# to the log. A signal sent to program_pid reaches the program once: timeout in the foreground
# passes it on without signalling its group as well (a second signal ends the program at once,
# with status 1).
e2e_start_program() {
    seconds=$1
    shift
    XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER="${e2e_audio:-dummy}" \
    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    timeout --foreground "$seconds" "$program" --data-dir "$work/data" \
        +set r_mode -1 +set r_customwidth "${e2e_width:-1024}" +set r_customheight "${e2e_height:-768}" \
        +set com_maxfps 60 "$@" >"$log" 2>&1 &
    program_pid=$!
}

# e2e_wait_for_log SECONDS PATTERN [COUNT]: waits until COUNT (1 when not given) lines of the
# log match the extended expression; false when the program (program_pid) ended first or the time
# ran out.
e2e_wait_for_log() {
    limit=$(($(date +%s) + $1))
    while [ "$(grep -cE "$2" "$log" 2>/dev/null)" -lt "${3:-1}" ]; do
        kill -0 "$program_pid" 2>/dev/null || return 1
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.2
    done
}

# e2e_find_window: sets window to the program's window once it shows (up to 30 seconds), the
# newest where a restart of the game folder made another; false when it never does.
e2e_find_window() {
    window=""
    for _ in $(seq 1 150); do
        window=$(xdotool search --name "Tamsel Halvern SP" 2>/dev/null | tail -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# e2e_wait_for_shot FILE: waits until a screenshot the program writes is whole (there, and its size
# held between two looks), for up to 30 seconds; false when it never is.
e2e_wait_for_shot() {
    limit=$(($(date +%s) + 30))
    last=-1
    while :; do
        size=$(stat -c %s "$1" 2>/dev/null || echo -1)
        [ "$size" -gt 0 ] && [ "$size" -eq "$last" ] && return 0
        last=$size
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.3
    done
}

# e2e_console_type LINE: the program's console opens on its key (in $window) and LINE is typed
# into it and entered.
e2e_console_type() {
    xdotool key --window "$window" grave
    sleep 0.5
    xdotool type --window "$window" --delay 40 "$1"
    xdotool key --window "$window" Return
}

# e2e_quit: "quit" typed into the console, as a player would end the program; its end is awaited
# (up to 20 seconds) and judged (e2e_judge_end).
e2e_quit() {
    e2e_console_type quit
    for _ in $(seq 1 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.2
    done
    e2e_await_end
}
