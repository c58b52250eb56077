#!/bin/sh
# The stock menu module path in the real program: with sp_ui 0 the menu library is not loaded and
# the client loads the tests' own stock-style module (built into BUILD_DIR/testmodules/stockui)
# from the game folder of the data, under Xvfb with the software Vulkan driver. The log shows it
# loaded and started, asked for the main menu, drawing frames and taking a key; the screenshot
# shows its blue picture in the window's centred 4:3 area with black bands beside it; Escape
# makes it run "quit", and the program ends with status 0.
#   usage: tests/e2e/run-stockui.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin stockui "${1:?usage: run-stockui.sh BUILD_DIR}"
module="$build/testmodules/stockui/uix86_64.so"
[ -f "$module" ] || { echo "$e2e: no test module at $module (build kv_stock_test_ui)" >&2; exit 2; }
e2e_need_tools Xvfb xdotool convert
cp "$module" "$work/data/baseKV/"
mkdir -p "$build/artifacts"
e2e_start_display || e2e_die "Xvfb did not start: $(cat "$work/xvfb.log")"
e2e_height=576
e2e_start_program 120 +set sp_ui 0

e2e_find_window || e2e_die "no program window appeared"
e2e_wait_for_log 60 'stock menu module: drew its first frame' || e2e_die "the stock module drew no frame"
grep -q "Loading stock menu module .*/baseKV/uix86_64.so" "$log" || e2e_die "the module was not loaded from the game folder"
grep -q "stock menu module: started (in game 0)" "$log" || e2e_die "the module was not started"
grep -q "stock menu module: menu 1" "$log" || e2e_die "the module was not asked for its main menu"
grep -q "dlopen libkvui.so" "$log" && e2e_die "the menu library was tried with sp_ui 0"
sleep 1
xdotool key --window "$window" Return
e2e_wait_for_log 10 'stock menu module: key 13 down' || e2e_die "the module did not take the Return key"
shot="$build/artifacts/$e2e.png"
import -window root "$shot" 2>/dev/null || e2e_die "no screenshot"
# The window sits at the display's top left: 1024x576, the 4:3 area 768 wide in its middle.
e2e_dominant "$e2e" "the centre" "$shot" "the module's blue picture" northwest 200x200+412+188 b 60 || fail=1
band=$(e2e_mean_colour "$shot" 100x400+10+88)
case "$band" in
    "0 0 0") echo "$e2e: the left band is black" ;;
    *) echo "$e2e: the left band is not black ($band)" >&2; fail=1 ;;
esac
xdotool key --window "$window" Escape
e2e_await_end
grep -q "stock menu module: shut down" "$log" || { echo "$e2e: the module was not shut down" >&2; fail=1; }
[ "$fail" -eq 0 ] && echo "$e2e: the stock module loaded, drew, took a key and quit the program"
e2e_finish
