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
for drawing in gradients; do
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
