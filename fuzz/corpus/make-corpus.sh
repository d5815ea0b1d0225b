#!/bin/sh
# Makes the seed corpus of the fuzz targets: per target a few small valid files written by independent
# programs (ImageMagick, Pillow, netpbm, icoutils, LibreOffice) and a few broken ones put together here,
# each a step past a check of the reader (truncated parts, bad fields, absurd sizes and offsets). The
# fuzzers add what they find to their own working corpus, not to these folders; an input that once failed
# joins the seeds, made below where it can be written so, else as the fuzzer found it, a file that no step
# here makes and that the script leaves in place. The seeds named after the costly files of the metafile
# benchmark (stretched-pixels-30.emf, zigzag-clip-900.emf, xor-pattern-blits-220.wmf...) are those
# files as bench/metafile/write-costly-files writes them, at 8192 pixels.
#
# Needs Debian's imagemagick, python3-pil, netpbm, icoutils, inkscape and libreoffice-draw.
# Run from anywhere: ./make-corpus.sh [target...]   (all targets by default)
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert      # the real ImageMagick, not a stand-in earlier on PATH
PY=/usr/bin/python3      # Debian's python, which has Pillow
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targets=${*:-bmp ico emf wmf}

# A 7 x 5 picture of 6 colours (odd width: rows are padded) and a black-and-white one.
$PY - "$work" <<'PYEOF'
import sys
w, h = 7, 5
def ppm(name, pix):
    with open(f"{sys.argv[1]}/{name}.ppm", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(c for p in pix for c in p))
six = [(0, 0, 0), (255, 255, 255), (200, 30, 40), (20, 160, 60), (40, 60, 220), (250, 200, 0)]
ppm("six", [six[(x // 2 + y) % 6] for y in range(h) for x in range(w)])
ppm("two", [(0, 0, 0) if (x + 2 * y) % 3 == 0 else (255, 255, 255) for y in range(h) for x in range(w)])
PYEOF

bmp() {
    mkdir -p bmp
    # Valid files of every header kind, depth and compression.
    ppmtobmp -os2 -bpp=24 "$work/six.ppm" >bmp/core-24.bmp 2>/dev/null
    ppmtobmp -os2 "$work/two.ppm" >bmp/core-1.bmp 2>/dev/null
    ppmtobmp -windows "$work/six.ppm" >bmp/info-4.bmp 2>/dev/null
    $PY -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).quantize(6).save(sys.argv[2])' \
        "$work/six.ppm" bmp/info-8.bmp
    $PY -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.putalpha(im.convert("L"))
im.save(sys.argv[2])' "$work/six.ppm" bmp/info-32.bmp
    $IM "$work/six.ppm" BMP:bmp/v5-24.bmp
    $IM "$work/six.ppm" -define bmp:subtype=RGB565 BMP:bmp/v5-16-565.bmp
    $IM "$work/six.ppm" -alpha set -define bmp:subtype=ARGB4444 BMP:bmp/v5-16-4444.bmp
    $IM "$work/six.ppm" -type palette -compress RLE BMP3:bmp/rle8.bmp
    # Put together byte by byte: what no writer above makes, and broken files.
    $PY - <<'PYEOF'
import struct

def info(w, h, bits, comp=0, used=0, size=40, planes=1):
    return struct.pack("<IiiHHIIiiII", size, w, h, planes, bits, comp, 0, 2835, 2835, used, 0).ljust(size, b"\0")

def bmp(header, rest=b"", off=None):
    off = 14 + len(header) if off is None else off
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rest), 0, 0, off) + header + rest

def save(name, data):
    open(f"bmp/{name}.bmp", "wb").write(data)

table4 = b"".join(struct.pack("<I", c) for c in (0, 0xFFFFFF, 0xC81E28, 0x14A03C))
# RLE4 and RLE8 with every escape: runs, absolute runs (odd, padded), end of line, delta, end of bitmap.
save("rle4-escapes", bmp(info(6, 4, 4, 2, 4), table4 + bytes([
    4, 0x12, 0, 3, 0x30, 0x10, 0, 0, 0, 2, 1, 1, 2, 0x21, 0, 1])))
save("rle8-escapes", bmp(info(6, 4, 8, 1, 4), table4 + bytes([
    3, 2, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 1, 3, 0, 1])))
# Top-down rows; 16 and 32 bits with masks after a 40-byte header; a 56-byte header with its masks.
save("topdown-24", bmp(info(2, -2, 24), bytes(range(16))))
save("masks-16", bmp(info(3, 2, 16, 3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F), bytes(range(16))))
save("masks-32-alpha", bmp(info(2, 2, 32, 6) + struct.pack("<IIII", 0xFF00, 0xFF0000, 0xFF000000, 0xFF),
                           bytes(range(16))))
save("info56", bmp(info(2, 1, 16, 3, size=56)[:40] + struct.pack("<IIII", 0x7C00, 0x3E0, 0x1F, 0x8000),
                   b"\x1f\x7c\xe0\x83"))
# Broken: no signature, planes 0, bad depth, a header cut short, a table cut short, a header size of
# 39, the largest accepted size with no pixels, one pixel more than that, an offset past the end,
# run-length data that runs off every row, a delta past the picture.
good = bmp(info(3, 2, 8, used=2), struct.pack("<II", 0xFF0000, 0xFF) + bytes(8))
save("bad-signature", b"BA" + good[2:])
save("bad-planes", bmp(info(3, 2, 8, planes=0), bytes(8)))
save("bad-depth", bmp(info(3, 2, 7), bytes(8)))
save("cut-header", good[:30])
save("cut-table", good[:14 + 40 + 5])
save("header-39", bmp(info(3, 2, 8, size=40)[:39] + b"\0"))
save("largest", bmp(info(1 << 14, 1 << 14, 24)))
save("too-large", bmp(info((1 << 14) + 1, 1 << 14, 24)))
save("offset-past-end", bmp(info(3, 2, 24), bytes(8), off=1 << 30))
save("rle8-overrun", bmp(info(2, 2, 8, 1, 2), struct.pack("<II", 0xFF, 0xFF00) + bytes([
    200, 1, 0, 50] + [1] * 50)))
save("rle4-delta-far", bmp(info(2, 2, 4, 2, 2), struct.pack("<II", 0xFF, 0xFF00) + bytes([
    0, 2, 255, 255, 2, 0x11])))
# Run-length codes past what writers make: runs cut at the end of their row (found by the fuzzer: read in
# stages, the second row was white).
save("rle8-runs-past-rows", bmp(info(2, 2, 8, 1, 2), struct.pack("<II", 0xFF, 0xFF00) + bytes(
    [2, 1] + [5, 0] * 20 + [0, 0, 2, 1, 0, 1])))
save("empty", b"")
PYEOF
}

ico() {
    mkdir -p ico
    # Valid: icoutils from ImageMagick's drawings: several sizes and depths with AND masks, a PNG entry.
    for s in 8 16; do
        $IM -size ${s}x${s} xc:none +antialias -fill red -draw "circle $((s / 2)),$((s / 2)) $((s / 2)),1" \
            -strip -define png:exclude-chunks=date,time "PNG32:$work/d$s.png"
    done
    icotool -c -o ico/sizes.ico -b 4 "$work/d8.png" -b 8 "$work/d16.png" -b 32 "$work/d16.png"
    icotool -c -o ico/mono.ico -b 1 "$work/d8.png"
    icotool -c -o ico/png.ico -b 32 "$work/d8.png" --raw="$work/d16.png"
    $PY - <<'PYEOF'
import struct

def entry(w, h, bits, size, offset):
    return struct.pack("<BBBBHHII", w & 255, h & 255, 0, 0, 1, bits, size, offset)

def dib(w, h, bits, data=b"", comp=0):
    return struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bits, comp, 0, 0, 0, 0, 0) + data

def ico(images, kind=1, count=None):
    count = len(images) if count is None else count
    head = struct.pack("<HHH", 0, kind, count)
    at = 6 + 16 * len(images)
    out, body = head, b""
    for w, h, bits, data in images:
        out += entry(w, h, bits, len(data), at + len(body))
        body += data
    return out + body

def save(name, data):
    open(f"ico/{name}.ico", "wb").write(data)

# A 2 x 2 24-bit entry with its mask, put together by hand.
good = ico([(2, 2, 24, dib(2, 2, 24, bytes(16) + bytes(8)))])
save("hand-24", good)
# Broken: type 2, no image, a count the file cannot hold, an offset and a size past the end, entries of
# 65535 x 65535 and 16384 x 16384 pixels in 40 bytes, run-length data in an entry, a truncated PNG
# entry, a header cut short.
save("type-2", good[:2] + b"\x02\x00" + good[4:])
save("count-0", good[:4] + b"\x00\x00" + good[6:])
save("count-65535", good[:4] + b"\xff\xff" + good[6:])
d = bytearray(good); struct.pack_into("<I", d, 6 + 12, 1 << 31); save("offset-past-end", bytes(d))
d = bytearray(good); struct.pack_into("<I", d, 6 + 8, 1 << 20); save("size-past-end", bytes(d))
save("huge-dib", ico([(0, 0, 32, dib(65535, 65535, 32))]))
# (the second was once opened: 1 GiB of white, found by the fuzzer)
save("largest-dib", ico([(0, 0, 32, dib(16384, 16384, 32))]))
save("rle-entry", ico([(2, 2, 8, dib(2, 2, 8, bytes(1024) + b"\x02\x01\x00\x01", comp=1))]))
png = open("ico/png.ico", "rb").read()
save("png-cut", png[:len(png) - 40])
save("cut-header", good[:5])
# Found by the fuzzer: a text chunk announcing 700 MB in a PNG entry (the PNG reader took the memory).
png = open("ico/png.ico", "rb").read()
size, at = struct.unpack_from("<II", png, 6 + 16 + 8)
end = at + size - 12  # the IEND chunk
huge = struct.pack(">I", 700 << 20) + b"tEXt" + b"x" * 30
d = bytearray(png[:end] + huge + png[end:])
struct.pack_into("<I", d, 6 + 16 + 8, size + len(huge))
save("png-chunk-huge", bytes(d))
PYEOF
}

# Line drawings of our own (lines, a curve, a filled shape, a dash, text) as EMF and WMF files written by
# Inkscape and by LibreOffice.
drawings() {
    cat >"$work/lines.svg" <<'SVGEOF'
<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40" viewBox="0 0 60 40">
  <path d="M5 35 L20 5 L35 35 Z" fill="none" stroke="#000" stroke-width="2"/>
  <path d="M40 30 C45 5 55 5 58 30" fill="#c81e28" stroke="#000" stroke-dasharray="3 2"/>
  <rect x="38" y="32" width="18" height="6" fill="#14a03c"/>
  <text x="6" y="22" font-family="DejaVu Sans" font-size="8">CH3</text>
</svg>
SVGEOF
    inkscape "$work/lines.svg" --export-type=emf --export-filename="$work/lines-ink.emf" 2>/dev/null
    inkscape "$work/lines.svg" --export-type=wmf --export-filename="$work/lines-ink.wmf" 2>/dev/null
    cp "$work/lines.svg" "$work/lines-lo.svg"
    soffice --headless --convert-to emf --outdir "$work" "$work/lines-lo.svg" >/dev/null 2>&1
    soffice --headless --convert-to wmf --outdir "$work" "$work/lines-lo.svg" >/dev/null 2>&1
}

emf() {
    mkdir -p emf
    [ -f "$work/lines-ink.emf" ] || drawings
    cp "$work/lines-ink.emf" "$work/lines-lo.emf" emf/
    # Texts of scripts that no face has, each at a size of its own (once a search through every installed
    # face at each size).
    $PY ../../tests/data/metafile/make-text-without-face.py "$work"
    cp "$work/text-without-face.emf" emf/
    $PY - <<'PYEOF'
import struct

def rec(kind, body=b""):
    return struct.pack("<II", kind, 8 + len(body)) + body

def emf(records, frame=(0, 0, 2000, 2000), nrecords=None, size=None):
    body = b"".join(records) + rec(14, struct.pack("<III", 0, 16, 20))
    n = len(records) + 2 if nrecords is None else nrecords
    header = struct.pack("<iiii", 0, 0, 75, 75) + struct.pack("<iiii", *frame)
    header += struct.pack("<IIIIHHIIIii", 0x464D4520, 0x10000, 0, n, 1, 0, 0, 0, 0, 1024, 768)
    header += struct.pack("<ii", 320, 240) + bytes(12)
    whole = rec(1, header)
    total = len(whole) + len(body) if size is None else size
    whole = whole[:48] + struct.pack("<I", total) + whole[52:]
    return whole + body

def save(name, data):
    open(f"emf/{name}.emf", "wb").write(data)

pen = rec(38, struct.pack("<IIiiI", 1, 0, 3, 0, 0x0000FF))
line = [pen, rec(37, struct.pack("<I", 1)), rec(27, struct.pack("<ii", 5, 5)), rec(54, struct.pack("<ii", 70, 60))]
save("hand-line", emf(line))
# Every kind of state a file can pile up: nested saves, a world transform, a clip, a path.
save("nested-saves", emf([rec(33)] * 300 + line + [rec(34, struct.pack("<i", -1000))]))
save("transform", emf([rec(35, struct.pack("<ffffff", 0.5, 0.3, -0.3, 0.5, 10, 10))] + line))
save("path", emf([rec(59)] + line[2:] + [rec(60), rec(64, struct.pack("<iiii", 0, 0, 75, 75))]))
# A 2 x 2 24-bit bitmap drawn stretched, and one that announces 65535 x 65535 pixels in a few bytes.
def stretch(w, h, bits, sw=None, sh=None):
    bmi = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
    src = (w if sw is None else sw, h if sh is None else sh)
    return rec(81, struct.pack("<iiii", 0, 0, 75, 75) + struct.pack("<iiiiii", 0, 0, 0, 0, *src)
               + struct.pack("<IIII", 80, len(bmi), 80 + len(bmi), len(bits))
               + struct.pack("<IIii", 0, 0x00CC0020, 70, 70) + bmi + bits)
save("bitmap", emf([stretch(2, 2, bytes(range(16)))]))
save("bitmap-huge", emf([stretch(65535, 65535, bytes(16))]))
# Found by the fuzzer: a transform that is not a number, text advances whose sum passes 2^31 (both once
# undefined conversions when saved as a Windows metafile), a bitmap's source rectangle of 2^30 x 2^30
# (once copied out whole when saved as a Windows metafile).
save("bitmap-source-huge", emf([stretch(2, 2, bytes(range(16)), 1 << 30, 1 << 30)]))
# ... and a source whose edges overflow 32 bits (once an int overflow in the player).
save("bitmap-source-overflow", emf([stretch(2, 2, bytes(range(16)), 0x7FFFFFFF, 0x7FFFFFFF)]))
save("transform-nan", emf([rec(35, struct.pack("<ffffff", float("nan"), 0, 0, 1, 0, 0))] + line))
text = struct.pack("<iiiiIff", 0, 0, 0, 0, 1, 1, 1)
text += struct.pack("<iiIIIiiiiI", 10, 10, 3, 76, 0x100, 0, 0, 0, 0, 84) + "ABC".encode("utf-16-le") + bytes(2)
save("text-advances-huge", emf([rec(84, text + struct.pack("<iii", *[0x7FFFFFFF] * 3))]))
# ... and the same text under an elliptic clip (its clip records once traced past the range of int).
ellipse = [rec(59), rec(42, struct.pack("<iiii", 8, 8, 60, 60)), rec(60), rec(67, struct.pack("<I", 5))]
save("text-far-under-clip", emf(ellipse + [rec(84, text + struct.pack("<iii", *[0x7FFFFFFF] * 3))]))
# Broken: a record of 4 bytes, a record past the end, a header announcing more bytes than the file,
# a frame of 2^31 units, a polyline announcing 2^30 points.
good = emf(line)
first = struct.unpack_from("<I", good, 4)[0]  # the first record after the header
d = bytearray(good); struct.pack_into("<I", d, first + 4, 4); save("record-4-bytes", bytes(d))
d = bytearray(good); struct.pack_into("<I", d, first + 4, 1 << 20); save("record-past-end", bytes(d))
save("size-past-end", emf(line, size=1 << 20))
save("frame-huge", emf(line, frame=(-(1 << 31), -(1 << 31), (1 << 31) - 1, (1 << 31) - 1)))
save("polyline-2-30", emf([rec(87, struct.pack("<iiiiI", 0, 0, 75, 75, 1 << 30) + bytes(16))]))
save("header-only", good[:108])
# Costly to draw over a frame of 2048 pixels (54187 hundredths of a millimetre; 1734 device pixels): a
# self-crossing star of 51 points (once seconds of anti-aliasing), 100 glyphs of the frame's height at one
# place, gradient triangles and a turned one-pixel bitmap (once full-frame bitmaps when saved as a
# Windows metafile), run-length pattern brushes without data (once 64 MiB each).
import math
big = (0, 0, 54187, 54187)
brush = [rec(39, struct.pack("<IIII", 1, 0, 0x0000FF, 0)), rec(37, struct.pack("<I", 1))]
star = [(int(867 + 867 * math.cos(2 * math.pi * (i * 25 % 51) / 51)),
         int(867 + 867 * math.sin(2 * math.pi * (i * 25 % 51) / 51))) for i in range(51)]
save("star-51", emf(brush + [rec(3, struct.pack("<iiiiI", 0, 0, 1734, 1734, 51)
                                 + b"".join(struct.pack("<ii", *p) for p in star))], frame=big))
font = rec(82, struct.pack("<IiiiiiBBBBBBBB", 1, -1734, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
           + "Arial".encode("utf-16-le").ljust(64, b"\0"))
glyphs = struct.pack("<iiiiIff", 0, 0, 0, 0, 1, 1, 1)
glyphs += struct.pack("<iiIIIiiiiI", 0, 0, 100, 76, 0x100, 0, 0, 0, 0, 276) + "W".encode("utf-16-le") * 100
save("glyphs-stacked", emf([font, rec(37, struct.pack("<I", 1)), rec(84, glyphs + bytes(400))], frame=big))
corners = [(0, 0, 0xFF00, 0, 0), (1734, 0, 0, 0xFF00, 0), (1734, 1734, 0, 0, 0xFF00), (0, 1734, 0xFF00, 0xFF00, 0)]
vertices = b"".join(struct.pack("<iiHHHH", x, y, r, g, b, 0) for x, y, r, g, b in corners)
save("gradient-triangles", emf([rec(118, struct.pack("<iiiiIII", 0, 0, 1734, 1734, 4, 3, 2) + vertices
                                    + struct.pack("<9I", 0, 1, 2, 1, 2, 3, 2, 3, 0))], frame=big))
turn = rec(35, struct.pack("<ffffff", 0.866, 0.5, -0.5, 0.866, 550, -317))
save("turned-stretch", emf([turn, stretch(1, 1, bytes(4), 1, 1)], frame=big))
# ... stretched 3,276,870 units down (once seconds of anti-aliasing along its edges; found by the EMF fuzz
# target).
tall = bytearray(stretch(1, 1, bytes(4), 1, 1))
struct.pack_into("<i", tall, 8 + 68, 3276870)  # cyDest
save("turned-stretch-far", emf([turn, bytes(tall)], frame=big))
rle = struct.pack("<IiiHHIIiiII", 40, 4096, 4096, 1, 8, 1, 0, 0, 0, 2, 0) + struct.pack("<II", 0, 0xFFFFFF)
save("rle-brushes-without-data", emf([rec(94, struct.pack("<IIIIII", 1 + i, 0, 32, len(rle), 32 + len(rle), 0) + rle)
                                      for i in range(10)], frame=big))
# Saved as a Windows metafile: a French sentence of 60 distinct letters (once read freed memory while
# cut into runs of one character set each).
sentence = ("Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë au-delà des îles, près "
            "du mälström où brûlent les novæ. Dès Noël 1896, Zoé, Ève et Jérôme Quéru firent 23 kilos de "
            "bœuf à 57 °C !")
units = sentence.encode("utf-16-le")
french = struct.pack("<iiiiIff", 0, 0, 0, 0, 1, 1, 1)
french += struct.pack("<iiIIIiiiiI", 2, 10, len(units) // 2, 76, 0x100, 0, 0, 0, 0, 0) + units + bytes(-len(units) % 4)
save("text-french-sentence", emf([rec(84, french)]))
# A clipping path under a shear of 10^12 across, whose bounds lie past 32-bit pixels (once an int
# overflow in the player, the clip's whole-pixel bounds saturated), then a square drawn within it.
shear = rec(36, struct.pack("<ffffffI", 1, 0, 1e12, 1, 0, 0, 2))
square = rec(43, struct.pack("<iiii", -40, -40, 40, 40))
save("clip-sheared-far-away", emf([shear, rec(59), square, rec(60), rec(67, struct.pack("<I", 5)),
                                   rec(35, struct.pack("<ffffff", 1, 0, 0, 1, 0, 0))] + brush
                                  + [rec(43, struct.pack("<iiii", 5, 5, 70, 70))]))
# Numbers at the ends of their fields (each once an int overflow in the player): a pen of width -2^31,
# a monochrome brush of height -2^31, a bitmap's source that its own transform scales from -2^30 to 2^30.
save("pen-width-most-negative", emf([rec(38, struct.pack("<IIiiI", 1, 0, -(1 << 31), 0, 0))] + line[1:]))
mono = struct.pack("<IiiHHIIiiII", 40, 2, -(1 << 31), 1, 1, 0, 0, 0, 0, 2, 0) + struct.pack("<II", 0, 0xFFFFFF)
save("mono-brush-height-most-negative", emf([rec(93, struct.pack("<IIIIII", 1, 0, 32, len(mono), 32 + len(mono), 8)
                                                 + mono + struct.pack("<II", 0x80, 0x40)), rec(37, struct.pack("<I", 1)),
                                             rec(43, struct.pack("<iiii", 0, 0, 75, 75))]))
def stretchBlt(x, width, xform, bits):
    bmi = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 0, 0, 0, 0, 0)
    return rec(77, struct.pack("<iiii", 0, 0, 75, 75) + struct.pack("<iiiiIii", 0, 0, 75, 75, 0x00CC0020, x, 0)
               + struct.pack("<ffffff", *xform) + struct.pack("<IIIIIIii", 0, 0, 108, len(bmi), 108 + len(bmi),
                                                             len(bits), width, 1) + bmi + bits)
save("bitmap-source-scaled-far", emf([stretchBlt(-(1 << 29), 1 << 30, (2, 0, 0, 2, 0, 0), bytes(range(16)))]))
# A turned bitmap 10^10 pixels away, then one turned into the picture (saved as a Windows metafile, the
# first once took the second's share of bitmaps: its bounds made whole pixels saturated).
far = [rec(35, struct.pack("<ffffff", 0, 1, -1, 0, dx, 0)) for dx in (1e10, 75)]
bmi = struct.pack("<IiiHHIIiiII", 40, 65, 65, 1, 1, 0, 0, 0, 0, 2, 0) + struct.pack("<II", 0xFF0000, 0xFFFFFF)
red = rec(81, struct.pack("<iiii", 0, 0, 75, 75) + struct.pack("<iiiiii", 0, 0, 0, 0, 65, 65)
          + struct.pack("<IIII", 80, len(bmi), 80 + len(bmi), 12 * 65) + struct.pack("<IIii", 0, 0x00CC0020, 65, 65)
          + bmi + bytes(12 * 65))
save("turned-bitmap-far-away", emf([far[0], red, far[1], red]))
# A font of 2^31 - 1 units scaled 10^10 times (its pixel size once rounded past the range, to 1 pixel).
huge = rec(82, struct.pack("<IiiiiiBBBBBBBB", 1, 0x7FFFFFFF, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
           + "DejaVu Sans".encode("utf-16-le").ljust(64, b"\0"))
block = struct.pack("<iiiiIff", 0, 0, 0, 0, 1, 1, 1) + struct.pack("<iiIIIiiiiI", 0, 0, 1, 76, 0x100, 0, 0, 0, 0, 0)
save("font-scaled-past-the-sizes", emf([huge, rec(37, struct.pack("<I", 1)), rec(35, struct.pack("<ffffff", 1e10, 0, 0, 1e10, 0, 0)),
                                        rec(84, block + "\u2588".encode("utf-16-le") + bytes(2))]))
PYEOF
}

wmf() {
    mkdir -p wmf
    [ -f "$work/lines-ink.wmf" ] || drawings
    cp "$work/lines-ink.wmf" wmf/
    # Han and Hangul that no face has, each text at a size of its own.
    $PY ../../tests/data/metafile/make-text-without-face.py "$work"
    cp "$work/text-without-face.wmf" wmf/
    # LibreOffice writes a placeable file when the drawing has a size; keep it only if it did.
    if [ "$(od -An -tx4 -N4 "$work/lines-lo.wmf" | tr -d ' ')" = 9ac6cdd7 ]; then cp "$work/lines-lo.wmf" wmf/; fi
    $PY - <<'PYEOF'
import struct

def rec(function, *words, raw=b""):
    body = struct.pack("<%dh" % len(words), *words) + raw
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body

def wmf(records, bounds=(0, 0, 1000, 1000), inch=1440, key=0x9AC6CDD7, checksum=None):
    body = b"".join(records) + rec(0)
    largest = max(len(r) // 2 for r in records + [rec(0)])
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, 4, largest, 0)
    placeable = struct.pack("<IHhhhhHI", key, 0, *bounds, inch, 0)
    sum_ = 0
    for (w,) in struct.iter_unpack("<H", placeable):
        sum_ ^= w
    placeable += struct.pack("<H", sum_ if checksum is None else checksum)
    return placeable + header + body

def save(name, data):
    open(f"wmf/{name}.wmf", "wb").write(data)

pen = rec(0x02FA, 0, 20, 0, raw=struct.pack("<I", 0x0000FF))
line = [rec(0x020B, 0, 0), rec(0x020C, 1000, 1000), pen, rec(0x012D, 0), rec(0x0214, 100, 100),
        rec(0x0213, 900, 800), rec(0x0324, 3, 100, 900, 500, 100, 900, 900)]
save("hand-line", wmf(line))
save("nested-saves", wmf([rec(0x001E)] * 300 + line + [rec(0x0127, -1000)]))
# A 2 x 2 24-bit bitmap stretched onto the picture, and one announcing 65535 x 65535 pixels.
def stretchdib(w, h, bits):
    bmi = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
    return rec(0x0F43, raw=struct.pack("<IHhhhhhhhh", 0x00CC0020, 0, h, w, 0, 0, 1000, 1000, 0, 0) + bmi + bits)
save("bitmap", wmf([stretchdib(2, 2, bytes(range(16)))]))
save("bitmap-huge", wmf([stretchdib(32767, 32767, bytes(16))]))
# Text, a region and a clip.
save("text", wmf(line + [rec(0x0521, 3, raw=b"CH3\0" + struct.pack("<hh", 500, 100))]))
# Broken: wrong key, wrong checksum, a record of 2 words, a record past the end, a polygon announcing
# 32767 points in 6 words, bounds with no area, a file cut inside the metafile header.
good = wmf(line)
save("bad-key", wmf(line, key=0x9AC6CDD6))
save("bad-checksum", wmf(line, checksum=0x1234))
d = bytearray(good); struct.pack_into("<I", d, 40, 2); save("record-2-words", bytes(d))
d = bytearray(good); struct.pack_into("<I", d, 40, 1 << 30); save("record-past-end", bytes(d))
save("polygon-32767", wmf([rec(0x0324, 32767, 1, 2)]))
save("no-area", wmf(line, bounds=(500, 500, 500, 500)))
save("cut-header", good[:30])
# A zig-zag of 120 points across 2048 pixels with a pen 500 pixels wide: its outline crosses itself at
# every turn (once seconds of anti-aliasing).
zig = [v for i in range(120) for v in ((2048 if i % 2 else 0), 1024 + (256 if i % 2 else -256) + i)]
save("zigzag-wide-pen", wmf([rec(0x02FA, 0, 500, 0, raw=struct.pack("<I", 0)), rec(0x012D, 0), rec(0x0325, 120, *zig)],
                            bounds=(0, 0, 2048, 2048), inch=96))
# A French sentence of 60 distinct letters in the ANSI set, which the Windows-metafile writer of the
# translation cuts into runs (where a sentence like it once read freed memory).
sentence = ("Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë au-delà des îles, près "
            "du mälström où brûlent les novæ. Dès Noël 1896, Zoé, Ève et Jérôme Quéru firent 23 kilos de "
            "bœuf à 57 °C !").encode("cp1252")
font = rec(0x02FB, -20, 0, 0, 0, 400, raw=bytes(8) + b"Arial".ljust(32, b"\0"))
save("text-french-sentence", wmf([font, rec(0x012D, 0), rec(0x0521, len(sentence), raw=sentence + bytes(len(sentence) % 2)
                                                                + struct.pack("<hh", 100, 20))]))
PYEOF
}

for t in $targets; do "$t"; done
ls -l $targets | awk 'NR > 1 { n++; s += $5 } END { printf "%d files, %d bytes\n", n, s }'
