#!/bin/sh
# Makes the icon fixtures with icoutils' icotool from PNG drawings made by ImageMagick, and the reference
# image of the entry the page shows, extracted again by icotool (name.png).
#   sizes.ico  16x16 8-bit, 32x32 4-bit, 32x32 32-bit, 48x48 32-bit: shown 32x32 32-bit (entry 3)
#   masked.ico 32x32 4-bit, and 1-bit in black and white, each with a transparent ground (AND mask): shown
#              the 4-bit one (entry 1)
#   png.ico    16x16 32-bit DIB, 32x32 stored as a PNG stream: shown the PNG (entry 2)
#   big.ico    256x256 stored as a PNG stream (for the benchmark)
# Needs icoutils and imagemagick.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
draw() { # size file: a red disc with a black ring and a white bar on a transparent ground
    s=$1
    /usr/bin/convert -size "${s}x${s}" xc:none +antialias -fill "${3:-red}" -stroke black -strokewidth $((s / 16 + 1)) \
        -draw "circle $((s / 2)),$((s / 2)) $((s / 2)),$((s / 8))" -stroke none -fill white \
        -draw "rectangle $((s / 4)),$((s * 7 / 16)) $((s * 3 / 4)),$((s * 9 / 16))" \
        "PNG32:$2"
}
for s in 16 32 48 256; do draw $s "$work/d$s.png"; done
draw 32 "$work/mono.png" black
icotool -c -o sizes.ico -b 8 "$work/d16.png" -b 4 "$work/d32.png" -b 32 "$work/d32.png" -b 32 "$work/d48.png"
icotool -c -o masked.ico -b 4 "$work/d32.png" -b 1 "$work/mono.png"
icotool -c -o png.ico -b 32 "$work/d16.png" --raw="$work/d32.png"
icotool -c -o big.ico --raw="$work/d256.png"
extract() { # file index reference
    icotool -x -i "$2" -o "$work/x.png" "$1"
    /usr/bin/convert "$work/x.png" -strip "PNG32:$3"
}
extract sizes.ico 3 sizes.png
extract masked.ico 1 masked.png
extract png.ico 2 png.png
