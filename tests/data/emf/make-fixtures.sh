#!/bin/sh
# Makes the enhanced-metafile fixtures and their reference renders.
# Writers: LibreOffice's headless converter (name-lo.emf) and Inkscape (name-ink.emf), each from the
# line drawings name.svg beside this script. Reference renders: Inkscape's own EMF import, at 96 pixels
# per inch, flattened on white (name-lo.png, name-ink.png). Needs libreoffice-draw, inkscape, imagemagick.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for drawing in benzene shapes label; do
    cp "$drawing.svg" "$work/$drawing-lo.svg"
    soffice --headless --convert-to emf --outdir "$work" "$work/$drawing-lo.svg" >/dev/null 2>&1
    cp "$work/$drawing-lo.emf" .
    inkscape "$drawing.svg" --export-type=emf --export-filename="$drawing-ink.emf" 2>/dev/null
    for file in "$drawing-lo" "$drawing-ink"; do
        inkscape "$file.emf" --export-type=png --export-dpi=96 --export-filename="$work/$file.png" 2>/dev/null
        /usr/bin/convert "$work/$file.png" -background white -flatten -strip "$file.png"
    done
done
