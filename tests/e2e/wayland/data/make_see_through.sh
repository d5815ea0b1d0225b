#!/bin/sh
# Makes see-through.png, the picture another program offers on the clipboard: 48 x 32, written by
# ImageMagick (Debian's, not the program under test) with an alpha channel: orange with a blue rectangle,
# and a 6 x 4 block that is wholly transparent over black, which a paste must show white.
set -eu
cd "$(dirname "$0")"
/usr/bin/convert -size 48x32 xc:'#ff8040' -fill '#2040c0' -draw 'rectangle 8,6 30,20' -alpha set \
    \( -size 6x4 xc:'rgba(0,0,0,0)' \) -geometry +36+20 -compose Copy -composite \
    -define png:color-type=6 PNG32:see-through.png
