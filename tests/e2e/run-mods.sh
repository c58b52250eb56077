#!/bin/sh
# The mods menu in the real program: from the main menu (clicked with xdotool, as a player
# would), the sample mod is chosen and loaded; the game folder restarts: the log lists the mod's
# pak over the base game's, the process-id file moves to the mod's folder, the menus come back,
# and at quit the configuration is written into the mod's folder. Log and screenshots go to
# BUILD_DIR/artifacts.
#   usage: tests/e2e/run-mods.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
run=mods
. "$(dirname "$0")/menu_window.sh"
[ -d "$build/sampledata/kvsamplemod" ] || e2e_die "no sample mod in $build/sampledata"
pidfile="Tamsel Halvern SP.pid"

e2e_wait_for_log 60 'SetActiveMenu\(main\)' || e2e_die "the menus never opened"
sleep 0.5
xdotool key --window "$window" space
sleep 3
[ -f "$work/data/baseKV/$pidfile" ] || e2e_die "no process-id file in baseKV while running"

# The mods button of the main menu (481, 86); the menu lists the base game, then the sample mod.
click 540 94
shoot e2e_mods_menu baseKV || e2e_die "no mods menu screenshot"
if e2e_is_uniform "$(e2e_spread "$work/data/baseKV/screenshots/e2e_mods_menu.tga")"; then
    echo "e2e-mods: the mods menu screenshot is blank" >&2; fail=1
fi
grep -q "2 mods parsed" "$log" || e2e_die "the mods menu did not list the sample mod"
click 200 219   # its row
click 330 422   # load

e2e_wait_for_log 60 'FS_InitFilesystem' 2 || e2e_die "the game folder did not restart"
e2e_wait_for_log 60 'SetActiveMenu\(main\)' 2 || e2e_die "the menus did not come back after the switch"
grep -q 'kvsamplemod/pak0.pk3' "$log" || { echo "e2e-mods: the search path does not list the mod's pak" >&2; fail=1; }
sleep 1
[ -f "$work/data/kvsamplemod/$pidfile" ] || { echo "e2e-mods: the process-id file did not move to the mod" >&2; fail=1; }
[ -f "$work/data/baseKV/$pidfile" ] && { echo "e2e-mods: the base game's process-id file is left" >&2; fail=1; }

e2e_find_window || e2e_die "no window after the switch"
e2e_quit
[ -f "$work/data/kvsamplemod/kvspconfig.cfg" ] ||
    { echo "e2e-mods: the configuration was not written into the mod's folder" >&2; fail=1; }
[ "$fail" -eq 0 ] && echo "e2e-mods: ok"
e2e_finish
