#!/bin/sh
# Makes the metafiles that show how GDI draws raster operations and text in other character sets.
# Writers: LibreOffice's headless converter (name-lo.emf, name-lo.wmf) from the drawings name.fodg beside
# this script, Inkscape (name-ink.emf, name-ink.wmf) from name.svg, its texts kept as text. Needs
# libreoffice-draw and inkscape.
#   gradients: a linear and a radial gradient, which LibreOffice writes as XOR strips around a black fill.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for drawing in gradients; do
    for kind in emf wmf; do
        cp "$drawing.fodg" "$work/$drawing-lo.fodg"
        soffice --headless --convert-to "$kind" --outdir "$work" "$work/$drawing-lo.fodg" >/dev/null 2>&1
        cp "$work/$drawing-lo.$kind" .
    done
done
