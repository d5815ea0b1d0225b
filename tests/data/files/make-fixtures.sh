#!/bin/sh
# Makes the pictures of the tests in tests/files with independent writers (ImageMagick, Pillow):
# - page-100x50.bmp: 24 bits, a colour pattern (ImageMagick), for opening at a page size and the preview;
# - page-2000x1500.bmp: RLE8 line art larger than the window (ImageMagick), small thanks to its runs;
# - palette-37x21.bmp: 8 bits with a 6-colour table (Pillow), for saving in the page's own kind.
# Needs Debian's imagemagick and python3-pil. Run from anywhere: ./make-fixtures.sh
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert      # the real ImageMagick, not a stand-in earlier on PATH
PY=/usr/bin/python3      # Debian's python, which has Pillow

$IM -size 100x50 gradient:'#ff2000-#0040ff' \
    -fill '#10c040' -draw 'rectangle 10,10 39,29' -fill black -draw 'line 0,49 99,0' \
    -type truecolor BMP3:page-100x50.bmp

$IM -size 2000x1500 xc:white -fill none -stroke black -strokewidth 3 \
    -draw 'rectangle 100,100 1900,1400' -draw 'circle 1000,750 1000,300' \
    -stroke '#c00000' -draw 'line 0,0 1999,1499' \
    -type palette -compress RLE BMP3:page-2000x1500.bmp

$PY - <<'PY'
from PIL import Image
colours = [(0, 0, 0), (255, 255, 255), (200, 30, 40), (20, 160, 60), (40, 60, 220), (250, 200, 0)]
image = Image.new("P", (37, 21))
image.putpalette([c for rgb in colours for c in rgb])
image.putdata([(x // 6 + y // 4) % 6 for y in range(21) for x in range(37)])
image.save("palette-37x21.bmp")
PY
