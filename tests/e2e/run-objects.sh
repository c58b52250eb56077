#!/bin/sh
# Plays the sample map's room B for real: the program starts the level under Xvfb with the software
# Vulkan driver and SDL's dummy audio, a config puts the player in front of the gun turret, which
# wakes and shoots him, takes him back out of its reach and has the health station serve him. The
# log must list the turret, the station and the usable panel, show the turret firing at the player
# and hurting him, and the station bringing his health back above the lowest it fell to. Log and
# screenshot go to BUILD_DIR/artifacts.
#   usage: tests/e2e/run-objects.sh BUILD_DIR
set -u
. "$(dirname "$0")/common.sh"
e2e_begin objects "${1:?usage: run-objects.sh BUILD_DIR}"

# The opening shot holds the player for its first seconds; the 480 waits before the config let it
# end (see run-play.sh for what a wait is worth). The turret stands at 400 200 facing south and
# wakes for anyone within 300 units; 250 120 is within, the player start far outside. Its head
# fires from a second after it wakes; 400 waits are at least 3.2 s of game time. From 100 -100,
# out of its reach, the view looks north-east at the usable panel in the corner, before and after
# the panel is used away. "developer" lets
# the turret and the station report in the log, "g_debugDamage" the damage the player takes, and
# "setviewpos" needs the cheats. "use" runs a named entity's use with the player as its user.
# The HUD stays off: its notices would stand over the regions the pictures are checked in.
cat >"$work/data/baseKV/e2e_objects.cfg" <<'EOF'
set developer 1
set cg_draw2D 0
set g_debugDamage 1
set sv_cheats 1
entitylist
setviewpos 100 -100 24 30
wait 30
screenshot e2e_objects_panel
setviewpos 250 120 24 30
wait 400
setviewpos 100 -100 24 30
wait 40
use healthstation
wait 200
use eastpanel
wait 30
screenshot e2e_objects_gone
setviewpos 160 -100 24 270
wait 40
screenshot e2e_objects_slab
weapon 6
wait 60
+attack
wait 20
-attack
wait 300
entitylist
screenshot e2e_objects_broken
wait 5
EOF

e2e_run 180 +ruzi kvsample +wait 480 +exec e2e_objects.cfg +quit

for entity in 'ET_GENERAL *misc_turret' 'ET_GENERAL *misc_model_ombrix_health' 'ET_MOVER *func_usable'; do
    if ! grep -qE "^ *[0-9]+:$entity\$" "$log"; then
        echo "e2e-objects: \"entitylist\" did not list '$entity'" >&2
        fail=1
    fi
done

# The turret's head reports each shot; the damage report "[time]client:0 health:H damage:D ..."
# says the player was hit, and H how far his health fell.
if ! grep -q 'G_TurretHeadThink: turret [0-9]* fired at entity 0$' "$log"; then
    echo "e2e-objects: the turret never fired at the player" >&2
    fail=1
fi
lowest=$(sed -n 's/^\[[0-9]*\]client:0 health:\(-*[0-9]*\) damage:\([0-9]*\).*/\1 \2/p' "$log" |
         awk '$2 > 0 { if (min == "" || $1 < min) min = $1 } END { print min }')
if [ -z "$lowest" ]; then
    echo "e2e-objects: the player was never hurt" >&2
    fail=1
elif [ "$lowest" -le 0 ]; then
    echo "e2e-objects: the turret killed the player (health $lowest)" >&2
    fail=1
else
    echo "e2e-objects: the turret shot the player down to health $lowest"
fi

# The station reports the health its serve brought the player to.
served=$(sed -n 's/.*G_HealthStationThink: station [0-9]* served entity 0 to health \([0-9]*\),.*/\1/p' "$log" | tail -n 1)
if [ -z "$served" ]; then
    echo "e2e-objects: the health station served nobody" >&2
    fail=1
elif [ -n "$lowest" ] && [ "$served" -le "$lowest" ]; then
    echo "e2e-objects: the station left the player at health $served, not above $lowest" >&2
    fail=1
else
    echo "e2e-objects: the health station brought the player back to health $served"
fi

# The breakable slab south of the grenade launcher: listed at the start, broken by the player's
# shot and gone from the second listing.
lists=$(grep -cE '^ *[0-9]+:ET_MOVER *func_breakable$' "$log")
if [ "$lists" -ne 1 ] || [ "$(grep -c 'ET_ITEM *weapon_grenade_launcher' "$log")" -lt 1 ]; then
    echo "e2e-objects: the slab should be listed once (before the shot), is listed $lists times" >&2
    fail=1
elif ! grep -q 'G_ProcessClientEvents: entity 0 fired weapon' "$log"; then
    echo "e2e-objects: the player never fired at the slab" >&2
    fail=1
else
    echo "e2e-objects: the player's shot broke the slab: $(grep -m 1 'entity 0 fired weapon' "$log")"
fi

# The panel is a red block a little left of the middle of the view while it stands, and the blue
# wall behind it once it is gone.
# Facing the slab its foot stands over the floor line in the middle of the view; once broken the
# floor shows there.
for name in e2e_objects_slab e2e_objects_broken; do
    e2e_keep_shot "$name" || continue
    if [ "$name" = e2e_objects_slab ]; then
        e2e_dominant e2e-objects "$name" "$shot" "the slab's foot" northwest 200x16+400+584 b 30 || fail=1
    else
        e2e_dominant e2e-objects "$name" "$shot" "the floor where the slab stood" northwest 200x16+400+584 r 25 || fail=1
    fi
done
for name in e2e_objects_panel e2e_objects_gone; do
    e2e_keep_shot "$name" || continue
    spread=$(e2e_spread "$shot")
    if e2e_is_uniform "$spread"; then
        echo "e2e-objects: $name is blank or uniform (spread '${spread}')" >&2
        fail=1
        continue
    fi
    if [ "$name" = e2e_objects_panel ]; then
        e2e_dominant e2e-objects "$name" "$shot" "the usable panel" northwest 40x50+390+380 r 60 || fail=1
    else
        e2e_dominant e2e-objects "$name" "$shot" "the wall where the panel stood" northwest 40x50+390+380 b 30 || fail=1
    fi
done

[ "$fail" -eq 0 ] || { echo "e2e-objects: FAILED; log in $build/artifacts/e2e-objects.log" >&2; tail -n 30 "$log" >&2; }
exit "$fail"
