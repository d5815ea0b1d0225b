#!/bin/sh
# Makes the placeable Windows-metafile fixtures and their reference renders.
# Writers: LibreOffice's headless converter (name-lo.wmf) and Inkscape (name-ink.wmf), each from the line
# drawings ../emf/name.svg. Reference renders: Inkscape's own WMF import at 96 pixels per inch, flattened
# on white (name-lo.png, name-ink.png). Needs libreoffice-draw, inkscape, imagemagick.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for drawing in benzene shapes label; do
    cp "../emf/$drawing.svg" "$work/$drawing-lo.svg"
    soffice --headless --convert-to wmf --outdir "$work" "$work/$drawing-lo.svg" >/dev/null 2>&1
    cp "$work/$drawing-lo.wmf" .
    inkscape "../emf/$drawing.svg" --export-type=wmf --export-filename="$drawing-ink.wmf" 2>/dev/null
    for file in "$drawing-lo" "$drawing-ink"; do
        inkscape "$file.wmf" --export-type=png --export-dpi=96 --export-filename="$work/$file.png" 2>/dev/null
        /usr/bin/convert "$work/$file.png" -background white -flatten -strip "$file.png"
    done
done
