#!/usr/bin/perl
# Writes kvpanels.mapdesc, the sample data's panel hall: a long hall whose two walls carry 153
# panels, each with a picture of its own (textures/kvpanels/panel000 .. panel152, drawn by
# kvsampleart: 150 of 256 x 256, two of 512, one of 1024), as many pictures as a retail level
# loads, so its start shows what the pictures' upload costs.
#   usage: perl sample/maps/kvpanels.pl > sample/maps/kvpanels.mapdesc
use strict;
use warnings;

my $panels = 153;
my $columns = 39;    # panels along each wall, in two rows
my $step = 48;
my $half = ($columns * $step) / 2 + 64;

print <<"HEAD";
# kvpanels — the sample data's panel hall, written by kvpanels.pl (edit that, not this): 153
# panels along the walls of one hall, each with a picture of its own.
# Built with: kvmapbuild kvpanels.mapdesc maps/kvpanels.bsp

shader textures/kvsample/floor
shader textures/kvsample/wall
HEAD
printf "shader textures/kvpanels/panel%03d\n", $_ for 0 .. $panels - 1;
print <<"WORLD";

entity {
    "classname" "worldspawn"
    "message" "Halvern sample panel hall"
    box -$half -272 -16  $half 272 0  textures/kvsample/floor
    box -$half -272 256  $half 272 272  textures/kvsample/wall
    box -$half -272 0  $half -256 256  textures/kvsample/wall
    box -$half 256 0  $half 272 256  textures/kvsample/wall
    box -$half -256 0  -@{[$half - 16]} 256 256  textures/kvsample/wall
    box @{[$half - 16]} -256 0  $half 256 256  textures/kvsample/wall
WORLD

# Each panel 40 wide and 56 tall, standing 4 units off its wall, in rows at 48 and 128.
for my $n (0 .. $panels - 1) {
    my $wall = $n % 2;
    my $row = int($n / 2) % 2;
    my $column = int($n / 4);
    my $x = -$columns * $step / 2 + $column * $step;
    my $z = $row ? 128 : 48;
    my ($y0, $y1) = $wall ? (248, 256) : (-256, -248);
    printf "    box %d %d %d  %d %d %d  textures/kvpanels/panel%03d\n", $x, $y0, $z, $x + 40, $y1, $z + 56, $n;
}
print "}\n\n";

my $start = -$half + 64;
print <<"TAIL";
entity {
    "classname" "info_player_start"
    "origin" "$start 0 24"
    "angle" "0"
}
TAIL
