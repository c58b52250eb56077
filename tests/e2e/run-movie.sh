#!/bin/sh
# The intro movie of the sample data in the real program, under Xvfb with the software Vulkan
# driver and SDL's disk audio driver (which writes what the mixer plays to a file):
#   1. a first start (no "+" command but settings) plays "kvlogo.bik" and opens the main menu
#      after it;
#   2. the "cinematic" command plays it again: a screenshot while it plays shows the movie's
#      orange left half and teal right half over the whole window, and the audio file holds its
#      tone (samples well above silence);
#   2b. "cinematic kvsample.roq" plays the sample's RoQ through the RoQ decoder: a screenshot
#      shows its crimson left half and lime right half, the audio file its tone;
#   2c. with s_useOpenAL 1 the intro's sound goes through the OpenAL back end, into OpenAL
#      Soft's wave writer;
#   3. the sample level plays its MP3 music: with the music on, the audio file holds many more
#      loud samples than with it off.
# Logs, the screenshot and the audio go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-movie.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin movie "${1:?usage: run-movie.sh BUILD_DIR}"
e2e_need_tools convert
mkdir -p "$build/artifacts"
rm -f "$build/artifacts"/e2e_movie* "$build/artifacts"/e2e-movie*
export SDL_DISKAUDIOFILE="$work/audio.raw"

# One display for both runs.
e2e_start_display || { echo "e2e-movie: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

# The program on the sample data: LOG AUDIODRIVER then its commands; a run that hangs is ended
# after two minutes (and fails on its status).
start_program() {
    log=$1 e2e_audio=$2
    shift 2
    e2e_start_program 120 "$@"
}

# Ends with the program's status; a non-zero one or errors in the log fail the check.
finish_program() {
    e2e_await_end
    cp "$log" "$build/artifacts/"
}

# 1. A first start: the intro, then the main menu; a termination request ends the program once
# the menu has opened.
start_log="$work/e2e-movie-start.log"
start_program "$start_log" dummy
limit=$(($(date +%s) + 90))
while ! grep -q 'SetActiveMenu(main)' "$start_log" 2>/dev/null; do
    kill -0 "$program_pid" 2>/dev/null || break
    [ "$(date +%s)" -ge "$limit" ] && break
    sleep 0.3
done
kill -TERM "$program_pid" 2>/dev/null
finish_program "$start_log"
intro=$(grep -n 'I/bink\] open video/kvlogo.bik  320x240 -> 512x256' "$start_log" | head -n 1 | cut -d: -f1)
menu=$(grep -n 'SetActiveMenu(main)' "$start_log" | head -n 1 | cut -d: -f1)
if [ -z "$intro" ]; then
    echo "e2e-movie: a first start did not play the intro movie" >&2; fail=1
elif [ -z "$menu" ] || [ "$menu" -lt "$intro" ]; then
    echo "e2e-movie: the main menu did not open after the intro movie" >&2; fail=1
else
    echo "e2e-movie: a first start plays the intro, then opens the main menu"
fi

# A movie played by a command: the screenshot SHOT taken while it plays shows its two halves,
# and the audio file its square wave (16-bit samples far above silence).
#   check_movie WHAT SHOT LEFT_LABEL LEFT_CHANNEL LEFT_MARGIN RIGHT_LABEL RIGHT_CHANNEL RIGHT_MARGIN
check_movie() {
    what=$1 name=$2
    shot=$(ls "$work/data/baseKV/screenshots/$name".* 2>/dev/null | head -n 1)
    if [ -z "$shot" ]; then
        echo "e2e-movie: no screenshot $name" >&2
        fail=1
    else
        cp "$shot" "$build/artifacts/"
        # The picture is stretched over the 4:3 window; the boxes stay clear of the middle and of
        # the white bar at the foot.
        e2e_dominant e2e-movie "$(basename "$shot")" "$shot" "$3" northwest 300x400+60+80 "$4" "$5" || fail=1
        e2e_dominant e2e-movie "$(basename "$shot")" "$shot" "$6" northeast 300x400+60+80 "$7" "$8" || fail=1
    fi
    if [ ! -s "$work/audio.raw" ]; then
        echo "e2e-movie: the disk audio driver wrote nothing during $what" >&2
        fail=1
        return
    fi
    cp "$work/audio.raw" "$build/artifacts/$name-audio.raw"
    loud=$(od -An -v -t d2 -w2 "$work/audio.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > 1000) n++ } END { print n + 0 }')
    if [ "$loud" -lt 2000 ]; then
        echo "e2e-movie: the audio holds no sound of $what ($loud loud samples)" >&2
        fail=1
    else
        echo "e2e-movie: the sound of $what reached the audio device ($loud loud samples)"
    fi
}

# 2. The movie command; the shot is taken a few frames in, the program quits before the movie's
# two seconds are over, so every sound in the audio file is the movie's. The intro's left half
# is orange (red well above blue), its right half teal (blue above red and green).
rm -f "$work/audio.raw"
log="$work/e2e-movie.log"
start_program "$log" disk +cinematic kvlogo +wait 15 +screenshot e2e_movie +wait 40 +quit
finish_program "$log"
grep -q 'I/bink\] open video/kvlogo.bik' "$log" || { echo "e2e-movie: the command did not open the movie" >&2; fail=1; }
check_movie "the movie" e2e_movie "the movie's orange half" r 80 "the movie's teal half" b 20

# 2b. A RoQ cinematic, through the engine's RoQ decoder: its left half crimson, its right half
# lime green, and its mono tone.
rm -f "$work/audio.raw"
log="$work/e2e-movie-roq.log"
start_program "$log" disk +set developer 1 +cinematic kvsample.roq +wait 15 +screenshot e2e_movie_roq +wait 40 +quit
finish_program "$log"
grep -q 'trFMV::play(), playing video/kvsample.roq' "$log" ||
    { echo "e2e-movie: the RoQ decoder did not play kvsample.roq" >&2; fail=1; }
check_movie "the RoQ" e2e_movie_roq "the RoQ's crimson half" r 80 "the RoQ's lime half" g 60

# 2c. The OpenAL back end (s_useOpenAL 1) plays the intro through OpenAL Soft's wave writer,
# which saves what the device plays as a 16-bit WAV file: the log names the OpenAL device, the
# file holds the movie's tone.
printf '[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = %s\n' "$work/openal.wav" >"$work/alsoft.conf"
log="$work/e2e-movie-openal.log"
export ALSOFT_CONF="$work/alsoft.conf"
start_program "$log" dummy +set s_useOpenAL 1 +cinematic kvlogo +wait 55 +quit
finish_program "$log"
unset ALSOFT_CONF
if ! grep -q '^OpenAL: .*Hz stereo 16-bit' "$log" || grep -q 'OpenAL did not start' "$log"; then
    echo "e2e-movie: s_useOpenAL 1 did not start the OpenAL back end" >&2; fail=1
elif grep -q '^SDL audio' "$log"; then
    echo "e2e-movie: s_useOpenAL 1 opened SDL's audio device as well" >&2; fail=1
else
    echo "e2e-movie: s_useOpenAL 1 plays through OpenAL ($(grep -m1 '^OpenAL: ' "$log"))"
fi
loud=0
[ -s "$work/openal.wav" ] && cp "$work/openal.wav" "$build/artifacts/e2e-movie-openal.wav" &&
    loud=$(tail -c +45 "$work/openal.wav" | od -An -v -t d2 -w2 | awk '{ v = $1 < 0 ? -$1 : $1; if (v > 1000) n++ } END { print n + 0 }')
if [ "$loud" -lt 2000 ]; then
    echo "e2e-movie: OpenAL's output holds no movie sound ($loud loud samples)" >&2; fail=1
else
    echo "e2e-movie: the sound of the movie reached OpenAL's output ($loud loud samples)"
fi

# 3. The sample level's MP3 music through the same driver: the level runs twice, with the music
# off and on; the loud samples the second run adds are the music's.
loud_samples() { od -An -v -t d2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > 500) n++ } END { print n + 0 }'; }
for volume in 0 1; do
    rm -f "$work/audio.raw"
    log="$work/e2e-music-$volume.log"
    start_program "$log" disk +set s_musicvolume $volume +ruzi kvsample +wait 400 +quit
    finish_program "$log"
    [ -s "$work/audio.raw" ] || { echo "e2e-movie: the disk audio driver wrote nothing while the level ran" >&2; fail=1; }
    eval "loud_$volume=\$(loud_samples \"$work/audio.raw\" 2>/dev/null || echo 0)"
done
cp "$work/audio.raw" "$build/artifacts/e2e-music-audio.raw" 2>/dev/null
if [ "$loud_1" -lt $((loud_0 + 2000)) ]; then
    echo "e2e-movie: the level's music is not in the audio ($loud_1 loud samples with it, $loud_0 without)" >&2
    fail=1
else
    echo "e2e-movie: the level's music reached the audio device ($loud_1 loud samples with it, $loud_0 without)"
fi

[ "$fail" -eq 0 ] || { echo "e2e-movie: FAILED; logs in $build/artifacts" >&2; exit 1; }
echo "e2e-movie: passed"
