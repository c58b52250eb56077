#!/bin/sh
# Runs the real program three times on one copy of the sample data under Xvfb with the software
# Vulkan driver, each time into the sample map and out again: the first run prewarms the level's
# pipelines and saves the driver's pipeline cache in the home folder; the second is seeded from
# that file; the third finds the file cut short, ignores it with its message, and writes it anew.
#   usage: tests/e2e/run-pipecache.sh BUILD_DIR
set -u
build=${1:?usage: run-pipecache.sh BUILD_DIR}
build=$(cd "$build" && pwd)
program="$build/bin/halvernsp"
[ -x "$program" ] || { echo "e2e: no program at $program" >&2; exit 2; }
[ -d "$build/sampledata/baseKV" ] || { echo "e2e: no sample data in $build/sampledata" >&2; exit 2; }
[ -f "$build/bin/libkvgame.so" ] || { echo "e2e: no libkvgame.so: no level to prewarm" >&2; exit 2; }
. "$(dirname "$0")/common.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/sampledata" "$work/data"
mkdir -p "$work/xdg" && chmod 700 "$work/xdg" "$build/artifacts"
# The data root is the home folder too; the cache lies in it, beside the game folder.
cache="$work/data/vk_pipeline_cache.bin"
fail=0

run() {   # run NAME: one start into the sample map, its log in $work/NAME.log
    XDG_RUNTIME_DIR="$work/xdg" SDL_AUDIODRIVER=dummy \
    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --data-dir "$work/data" \
        +set developer 1 +set r_mode -1 +set r_customwidth 640 +set r_customheight 480 +set com_maxfps 60 \
        +wait 20 +ruzi kvsample +wait 60 +quit >"$work/$1.log" 2>&1
    status=$?
    cp "$work/$1.log" "$build/artifacts/e2e-pipecache-$1.log"
    if [ "$status" -ne 0 ]; then
        echo "e2e: pipecache: the $1 run ended with status $status" >&2; fail=1
    fi
    if e2e_log_errors "$work/$1.log" >&2; then
        echo "e2e: pipecache: the $1 run's log reports errors" >&2; fail=1
    fi
}

expect() {   # expect NAME TEXT: the run's log holds the text
    if grep -qF -- "$2" "$work/$1.log"; then
        echo "e2e: pipecache: $1 run: $(grep -F -- "$2" "$work/$1.log" | head -n 1)"
    else
        echo "e2e: pipecache: the $1 run does not say \"$2\"" >&2; fail=1
    fi
}

run first
expect first "Prewarmed "
expect first "Vulkan: saved pipeline cache ("
[ -s "$cache" ] || { echo "e2e: pipecache: no cache file at $cache after the first run" >&2; fail=1; }
[ ! -e "$cache.tmp" ] || { echo "e2e: pipecache: a temporary file was left behind" >&2; fail=1; }

run second
expect second "Vulkan: seeded pipeline cache from disk ("

truncate -s 60 "$cache"
run third
expect third "Vulkan: pipeline cache header mismatch, ignoring"
if grep -qF "Vulkan: seeded pipeline cache" "$work/third.log"; then
    echo "e2e: pipecache: the damaged file was used" >&2; fail=1
fi
expect third "Vulkan: saved pipeline cache ("

[ "$fail" -eq 0 ] || echo "e2e: pipecache: FAILED; logs in $build/artifacts/e2e-pipecache-*.log" >&2
exit "$fail"
