#!/usr/bin/perl
# Writes kvcity.mapdesc, the sample data's larger map: one wide courtyard under the sky with a
# grid of pillars and crates (thousands of surfaces, all in one cluster, so only the view's own
# bounds decide what is drawn), arches, grates, flames, running conduits, blinking beacons and a
# mist.
#   usage: perl sample/maps/kvcity.pl > sample/maps/kvcity.mapdesc
use strict;
use warnings;

my $half = 2048;     # the courtyard runs -half .. half on x and y
my $height = 512;
my $grid = 22;       # pillars each way
my $step = 176;

print <<"HEAD";
# kvcity — the sample data's larger map, written by kvcity.pl (edit that, not this): a courtyard
# of ${grid}x${grid} pillars and crates under the sky, arches, grates, flames, conduits, beacons
# and a mist.
# Built with: kvmapbuild kvcity.mapdesc maps/kvcity.bsp

shader textures/kvsample/floor
shader textures/kvsample/wall
shader textures/kvsample/step flags 0x1000
shader textures/kvsample/sky contents 1 flags 0x10
shader textures/kvsample/flame contents 0
shader textures/kvsample/grate
shader textures/kvsample/conduit
shader textures/kvsample/beacon
shader textures/kvsample/mist contents 0x40 fog

light -$half -$half -16 $half $half $height  40 40 40  24 24 24  0.3 0.2 1

entity {
    "classname" "worldspawn"
    "message" "Halvern sample courtyard"
HEAD

my ($lo, $hi, $top) = (-$half - 16, $half + 16, $height + 16);
print "    box $lo $lo -16  $hi $hi 0  textures/kvsample/floor\n";
print "    box $lo $lo $height  $hi $hi $top  textures/kvsample/sky\n";
print "    box $lo $lo 0  -$half $hi $height  textures/kvsample/wall\n";
print "    box $half $lo 0  $hi $hi $height  textures/kvsample/wall\n";
print "    box -$half $lo 0  $half -$half $height  textures/kvsample/wall\n";
print "    box -$half $half 0  $half $hi $height  textures/kvsample/wall\n";

# The pillars, of heights in a fixed pattern, some with a crate on top and a step beside them;
# the corner near the start is left open.
my $origin = -($grid - 1) * $step / 2;
for my $i (0 .. $grid - 1) {
    for my $j (0 .. $grid - 1) {
        next if $i < 2 && $j < 2;
        my $x = $origin + $i * $step;
        my $y = $origin + $j * $step;
        my $h = 96 + (($i * 7 + $j * 13) % 9) * 32;
        my $r = 24 + (($i + $j) % 3) * 8;
        printf "    box %d %d 0  %d %d %d  textures/kvsample/wall\n", $x - $r, $y - $r, $x + $r, $y + $r, $h;
        if (($i + 2 * $j) % 3 == 0) {
            printf "    box %d %d %d  %d %d %d  textures/kvsample/step\n", $x - 16, $y - 16, $h, $x + 16, $y + 16, $h + 32;
        }
        if (($i * 3 + $j) % 4 == 0) {
            printf "    box %d %d 0  %d %d 16  textures/kvsample/step\n", $x + $r, $y - 20, $x + $r + 24, $y + 20;
        }
    }
}

# Arches between neighbouring pillars along a few rows.
for my $i (1 .. $grid - 2) {
    next if $i % 3;
    my $y = $origin + $i * $step + $step / 2;
    for my $j (2 .. $grid - 2) {
        next if $j % 2;
        my $x0 = $origin + $j * $step - 24;
        my $x1 = $x0 + $step + 48;
        my $xm = ($x0 + $x1) / 2;
        my ($z0, $z1) = (96, 160);
        print "    patch textures/kvsample/wall 3 3 {\n";
        for my $dy (-8, 0, 8) {
            printf "        %d %d %d   %d %d %d   %d %d %d\n", $x0, $y + $dy, $z0, $xm, $y + $dy, $z1, $x1, $y + $dy, $z0;
        }
        print "    }\n";
    }
}

# Grates across the gaps of two rows, flames over some of the crates, conduits on the walls.
for my $j (2 .. $grid - 2) {
    next if $j % 4;
    my $x = $origin + $j * $step + $step / 2;
    for my $i (3, 11) {
        my $y = $origin + $i * $step;
        printf "    box %d %d 0  %d %d 128  textures/kvsample/grate\n", $x - 4, $y - 60, $x + 4, $y + 60;
    }
}
for my $k (0 .. 11) {
    my $x = $origin + (2 + $k) * $step + $step / 2;
    my $y = $origin + (2 + ($k * 5) % 18) * $step + $step / 2;
    printf "    box %d %d 0  %d %d 24  textures/kvsample/step\n", $x - 12, $y - 12, $x + 12, $y + 12;
    printf "    box %d %d 28  %d %d 60  textures/kvsample/flame\n", $x - 16, $y - 1, $x + 16, $y + 1;
}
for my $k (0 .. 15) {
    my $x = -$half + 128 + $k * 240;
    printf "    box %d %d 32  %d %d 224  textures/kvsample/conduit\n", $x, $half - 8, $x + 160, $half;
    printf "    box %d %d 32  %d %d 224  textures/kvsample/conduit\n", $x, -$half, $x + 160, -$half + 8;
}
# Beacons on posts along the two other walls, blinking (two pictures in turn).
for my $k (0 .. 7) {
    my $y = -$half + 256 + $k * 480;
    printf "    box %d %d 0  %d %d 96  textures/kvsample/step\n", -$half + 8, $y - 8, -$half + 24, $y + 8;
    printf "    box %d %d 96  %d %d 128  textures/kvsample/beacon\n", -$half + 8, $y - 16, -$half + 40, $y + 16;
    printf "    box %d %d 0  %d %d 96  textures/kvsample/step\n", $half - 24, $y - 8, $half - 8, $y + 8;
    printf "    box %d %d 96  %d %d 128  textures/kvsample/beacon\n", $half - 40, $y - 16, $half - 8, $y + 16;
}

# A low mist over the far quarter of the courtyard, seen through its top.
print "    box 512 512 0  2048 2048 48  textures/kvsample/mist\n";
print "}\n\n";

print <<"TAIL";
entity {
    "classname" "info_player_start"
    "origin" "-1900 -1900 24"
    "angle" "45"
}
TAIL
