#!/bin/sh
# Makes the benchmark's run-length photograph with ImageMagick: a generated photograph (its plasma
# fractal, always the same for its seed, softened a little as a lens would), reduced to 256 colours with
# Floyd-Steinberg dithering and written as an RLE8 bitmap. Dithering scatters neighbouring indices, so the
# codes are mostly short runs and absolute runs, as in a user's photographs.
#
#   make-photo.sh OUT.bmp WIDTH HEIGHT
set -eu
convert -seed 30 -size "$2x$3" plasma:fractal -blur 0x1 -colors 256 -dither FloydSteinberg -compress RLE \
    "BMP3:$1"
