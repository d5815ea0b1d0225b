#!/bin/sh
# Makes colours.bmp, the picture the session opens: 120 x 80, 24 bits per pixel, uncompressed, written
# by ImageMagick (Debian's, not the program under test): a gradient from blue to orange with a green
# square, so that a stamp drawn by AND on it keeps the colours under its white and blackens them under
# its strokes.
set -eu
cd "$(dirname "$0")"
/usr/bin/convert -size 120x80 gradient:'#ff8040-#4080ff' -rotate 90 -resize 120x80! \
    -fill '#30c030' -draw 'rectangle 70,10 110,40' -type TrueColor -compress none BMP3:colours.bmp
