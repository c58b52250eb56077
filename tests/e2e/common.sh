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
