#!/bin/sh
# Makes the metafiles that show how GDI draws raster operations and text in other character sets.
# Writers: LibreOffice's headless converter (name-lo.emf, name-lo.wmf) from the drawings name.fodg beside
# this script, Inkscape (name-ink.emf, name-ink.wmf) from name.svg, its texts kept as text. Needs
# libreoffice-draw and inkscape.
#   gradients: a linear and a radial gradient, which LibreOffice writes as XOR strips around a black fill.
#   clips: a circle and two bars as clipping paths, which Inkscape writes as EMR_SELECTCLIPPATH.
#   shape-clips: fills clipped to a star and to a circle with a turned square, lines of several widths
#     clipped to a circle, and a mark in each corner of the frame.
#   scripts: Greek, Cyrillic and Polish text. LibreOffice writes the first two in the Greek and Russian
#     character sets of Windows metafiles; Inkscape writes the Greek in the Symbol font.
#   rtl: Hebrew, Arabic and mixed ("abc", Arabic, "123") lines of right-to-left paragraphs in DejaVu Sans
#     (fonts-dejavu-core), which LibreOffice writes in logical order with TA_RTLREADING, the mixed one as a
#     text record for each direction. LibreOffice's own render of each file (rtl-lo-emf.png,
#     rtl-lo-wmf.png) is the reference; it shows an imported picture centred on an A4 page at 96 pixels per
#     inch, from which the drawing's 8 x 4.5 cm are cut. Needs imagemagick too.
#   text: the same frames with Latin lines, whose Windows metafile LibreOffice writes as text records.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Inkscape turns texts into paths unless told otherwise in its preferences.
mkdir "$work/profile"
cat >"$work/profile/preferences.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<inkscape version="1">
  <group id="extensions" org.inkscape.output.wmf.textToPath="false" org.inkscape.output.emf.textToPath="false" />
</inkscape>
XML
for drawing in scripts; do
    for kind in emf wmf; do
        cp "$drawing.svg" "$work/$drawing-lo.svg"
        soffice --headless --convert-to "$kind" --outdir "$work" "$work/$drawing-lo.svg" >/dev/null 2>&1
        cp "$work/$drawing-lo.$kind" .
        INKSCAPE_PROFILE_DIR="$work/profile" inkscape "$drawing.svg" --export-type="$kind" \
            --export-filename="$drawing-ink.$kind" 2>/dev/null
    done
done
for drawing in gradients text; do
    for kind in emf wmf; do
        cp "$drawing.fodg" "$work/$drawing-lo.fodg"
        soffice --headless --convert-to "$kind" --outdir "$work" "$work/$drawing-lo.fodg" >/dev/null 2>&1
        cp "$work/$drawing-lo.$kind" .
    done
done
for drawing in clips shape-clips; do
    INKSCAPE_PROFILE_DIR="$work/profile" inkscape "$drawing.svg" --export-type=emf \
        --export-filename="$drawing-ink.emf" 2>/dev/null
done
for kind in emf wmf; do
    cp rtl.fodg "$work/rtl-lo.fodg"
    soffice --headless --convert-to "$kind" --outdir "$work" "$work/rtl-lo.fodg" >/dev/null 2>&1
    cp "$work/rtl-lo.$kind" .
    cp "rtl-lo.$kind" "$work/rtl-lo-$kind.$kind"
    soffice --headless --convert-to png --outdir "$work" "$work/rtl-lo-$kind.$kind" >/dev/null 2>&1
    /usr/bin/convert "$work/rtl-lo-$kind.png" -background white -flatten -gravity center -crop 302x170+0+0 \
        +repage -strip "rtl-lo-$kind.png"
done
