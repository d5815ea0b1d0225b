#!/bin/sh
# Makes the BMP fixtures of tests/formats/BmpFixturesTest.cpp with independent writers (ImageMagick,
# Pillow, netpbm), and beside each NAME.bmp a NAME.ppm reference decoded by another program than the one
# that wrote it, where one decodes the variant faithfully. A few variants no writer makes (52/56-byte and
# 108-byte headers, top-down rows, short tables, run-length escapes) are rewritten from a writer's file or
# put together byte by byte below, and decoded by ImageMagick and Pillow.
#
# Needs Debian's imagemagick, python3-pil and netpbm. Run from anywhere: ./make-fixtures.sh
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert      # the real ImageMagick, not a stand-in earlier on PATH
PY=/usr/bin/python3      # Debian's python, which has Pillow
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f ./*.bmp ./*.ppm

# Sources: a 13 x 9 colour picture, one with 5 colours, one with 40, one with 2 (odd widths pad rows).
$PY - "$work" <<'EOF'
import sys
w, h = 13, 9
def ppm(name, pix):
    with open(f"{sys.argv[1]}/{name}.ppm", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(c for p in pix for c in p))
ppm("photo", [((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (255 - x * 19 - y * 7) % 256)
              for y in range(h) for x in range(w)])
five = [(0, 0, 0), (255, 255, 255), (200, 30, 40), (20, 160, 60), (40, 60, 220)]
ppm("five", [five[(x // 3 + y // 2) % 5] for y in range(h) for x in range(w)])
forty = [((i * 53) % 256, (i * 97 + 40) % 256, (i * 31 + 90) % 256) for i in range(40)]
ppm("forty", [forty[(x * 3 + y * 7 + (x * y) % 5) % 40] for y in range(h) for x in range(w)])
ppm("two", [(0, 0, 0) if (x + 2 * y) % 3 == 0 else (255, 255, 255) for y in range(h) for x in range(w)])
EOF

# reference NAME DECODER: NAME.ppm from NAME.bmp, decoded by "im" or "pil" (alpha dropped, not blended).
reference() {
    case $2 in
    # ImageMagick warns of an end of file when run-length data ends (end of bitmap) before the last
    # row, yet decodes it; the picture is then checked against Pillow's below.
    im) $IM "$1.bmp" -alpha off -depth 8 "ppm:$1.ppm" 2>/dev/null || test -s "$1.ppm" ;;
    pil) $PY -c 'import sys; from PIL import Image
Image.open(sys.argv[1] + ".bmp").convert("RGBA").convert("RGB").save(sys.argv[1] + ".ppm")' "$1" ;;
    esac
}
pil() { $PY -c "import sys; from PIL import Image; im = Image.open(sys.argv[1]); $2" "$work/$1.ppm" "$3.bmp"; }

# netpbm: core (OS/2 1.x) headers and a 40-byte header without an announced table.
ppmtobmp -os2 -bpp=24 "$work/photo.ppm" >core-24.bmp 2>/dev/null && reference core-24 im
ppmtobmp -os2 "$work/five.ppm" >core-4.bmp 2>/dev/null && reference core-4 im
ppmtobmp -os2 "$work/two.ppm" >core-1.bmp 2>/dev/null && reference core-1 pil
ppmtobmp -os2 -bpp=8 "$work/forty.ppm" >core-8.bmp 2>/dev/null && reference core-8 im
ppmtobmp -windows "$work/five.ppm" >info-4-full-table.bmp 2>/dev/null && reference info-4-full-table im

# Pillow: 40-byte headers at 1, 8 (palette and grey), 24 and 32 bits (the fourth byte is alpha).
pil photo 'im.save(sys.argv[2])' info-24 && reference info-24 im
pil photo 'a = im.convert("L"); im.putalpha(a); im.save(sys.argv[2])' info-32 && reference info-32 pil
pil forty 'im.quantize(40).save(sys.argv[2])' info-8 && reference info-8 im
pil photo 'im.convert("L").save(sys.argv[2])' info-8-grey && reference info-8-grey im
pil two 'im.convert("1").save(sys.argv[2])' info-1 && reference info-1 im

# ImageMagick: 40-byte headers (BMP3), 124-byte headers (BMP), 16-bit masks, alpha masks, RLE8.
$IM "$work/five.ppm" -type palette BMP3:info-4.bmp && reference info-4 pil
$IM "$work/two.ppm" -monochrome BMP3:info-1-im.bmp && reference info-1-im pil
$IM "$work/photo.ppm" BMP:v5-24.bmp && reference v5-24 pil
$IM "$work/photo.ppm" \( "$work/photo.ppm" -colorspace gray \) -alpha off -compose copy-opacity -composite \
    BMP:v5-32-alpha.bmp && reference v5-32-alpha pil
$IM "$work/photo.ppm" -define bmp:subtype=RGB565 BMP:v5-16-565.bmp && reference v5-16-565 im
$IM "$work/photo.ppm" -define bmp:subtype=RGB555 BMP:v5-16-555.bmp && reference v5-16-555 im
$IM "$work/photo.ppm" -alpha set -channel A -fx 'i%2' +channel -define bmp:subtype=ARGB1555 \
    BMP:v5-16-1555.bmp && reference v5-16-1555 im
$IM "$work/photo.ppm" -alpha set -define bmp:subtype=ARGB4444 BMP:v5-16-4444.bmp && reference v5-16-4444 im
$IM "$work/forty.ppm" -type palette -compress RLE BMP3:rle8-im.bmp && reference rle8-im pil
$IM "$work/photo.ppm" -colors 60 -type palette -compress RLE BMP3:rle8-im-photo.bmp && reference rle8-im-photo pil

# Variants rewritten or put together here byte by byte, decoded by ImageMagick (Pillow where IM cannot).
$PY - <<'EOF'
import struct

def parts(name):
    d = open(name + ".bmp", "rb").read()
    off = struct.unpack_from("<I", d, 10)[0]
    hs = struct.unpack_from("<I", d, 14)[0]
    return d, off, hs

def bmp(header, masks_after, table, data):
    mid = header + masks_after + table
    off = 14 + len(mid)
    return b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off) + mid + data

def info(size, w, h, bits, comp, image, used, masks=()):
    hdr = struct.pack("<IiiHHIIiiII", size, w, h, 1, bits, comp, image, 2835, 2835, used, 0)
    hdr += b"".join(struct.pack("<I", m) for m in masks)
    return hdr.ljust(size, b"\0")

def save(name, d):
    open(name + ".bmp", "wb").write(d)

# 52, 56 and 108-byte headers from ImageMagick's 124-byte 565 / 1555 / 32-bit alpha files.
for src, size, name in (("v5-16-565", 52, "info52-16-565"), ("v5-16-1555", 56, "info56-16-1555"),
                        ("v5-32-alpha", 108, "v4-32-alpha"), ("v5-24", 108, "v4-24")):
    d, off, hs = parts(src)
    save(name, bmp(d[14:14 + size].replace(struct.pack("<I", hs), struct.pack("<I", size), 1),
                   b"", b"", d[off:]))

# A 40-byte header with masks after it, 16 and 32 bits, from the 124-byte files' pixels.
for src, name, bits in (("v5-16-565", "info-16-565-masks", 16), ("v5-32-alpha", "info-32-masks", 32)):
    d, off, hs = parts(src)
    w, h = struct.unpack_from("<ii", d, 18)
    masks = d[54:54 + 12]
    save(name, bmp(info(40, w, h, bits, 3, len(d) - off, 0), masks, b"", d[off:]))

# 16 bits uncompressed (5-5-5 implied, no masks stored) from ImageMagick's 5-5-5 pixels.
d, off, hs = parts("v5-16-555")
w, h = struct.unpack_from("<ii", d, 18)
save("info-16-555", bmp(info(40, w, h, 16, 0, len(d) - off, 0), b"", b"", d[off:]))

# 32 bits with unusual 8-bit masks: RGB order swapped, and the colour in the high three bytes.
d, off, hs = parts("v5-24")
w, h = struct.unpack_from("<ii", d, 18)
row24 = (w * 3 + 3) // 4 * 4
rows = [d[off + y * row24: off + y * row24 + 3 * w] for y in range(h)]
def pixels32(pack):
    return b"".join(b"".join(pack(r[3 * x + 2], r[3 * x + 1], r[3 * x]) for x in range(w)) for r in rows)
swapped = pixels32(lambda r, g, b: struct.pack("<I", r | g << 8 | b << 16))
save("info-32-rgb-order", bmp(info(40, w, h, 32, 3, len(swapped), 0), struct.pack("<III", 0xFF, 0xFF00, 0xFF0000),
                              b"", swapped))
high = pixels32(lambda r, g, b: struct.pack("<I", r << 24 | g << 16 | b << 8))
save("info-32-high-bytes", bmp(info(40, w, h, 32, 3, len(high), 0),
                               struct.pack("<III", 0xFF000000, 0xFF0000, 0xFF00), b"", high))

# Top-down rows: Pillow's 24-bit and 8-bit files with the rows reversed and the height negated.
for src, name in (("info-24", "topdown-24"), ("info-8", "topdown-8")):
    d, off, hs = parts(src)
    w, h, planes, bits = struct.unpack_from("<iiHH", d, 18)
    stride = (w * bits + 31) // 32 * 4
    rows = [d[off + y * stride: off + (y + 1) * stride] for y in range(h)]
    save(name, d[:22] + struct.pack("<i", -h) + d[26:off] + b"".join(reversed(rows)))

# A short table: Pillow's 8-bit file with its table cut to the 40 entries it uses.
d, off, hs = parts("info-8")
used = max(d[off:]) + 1
save("info-8-short-table", bmp(d[14:46] + struct.pack("<I", used) + d[50:54], b"", d[54:54 + 4 * used], d[off:]))

# Run-length files with every escape (end of line, delta, absolute runs odd and even, end of bitmap),
# 11 x 7, bottom row first. No run or delta goes past the end of a row: readers differ there.
table = b"".join(struct.pack("<I", c) for c in (0x000000, 0xFFFFFF, 0xC81E28, 0x14A03C, 0x283CDC, 0xF0C814,
                                               0x8C8C8C, 0x6E1E82) + (0x102030,) * 8)
rle8 = bytes([
    11, 1, 0, 0,                                   # row 0: a whole row run, end of line
    3, 2, 0, 5, 3, 4, 5, 6, 7, 0,                  # row 1: run, absolute 5 (+pad)
    0, 2, 2, 1,                                    # delta +2 right, +1 down: skipped pixels
    1, 1, 0, 0,                                    # row 2: run at x 10, end of line
    0, 4, 2, 3, 2, 3, 2, 6, 0, 0,                  # row 3: absolute 4 (no pad), run, end of line
    0, 0,                                          # row 4: empty line
    1, 5, 0, 2, 2, 0, 0, 3, 6, 6, 7, 0, 0, 0,      # row 5: run, delta within the row, absolute 3
    2, 7,                                          # row 6: run at x 0
    0, 1,                                          # end of bitmap: the rest is skipped
])
rle4 = bytes([
    11, 0x12, 0, 0,                                # row 0: alternating run
    0, 5, 0x34, 0x56, 0x70, 0, 2, 0x22,            # row 1: absolute 5 (3 bytes + pad), run
    0, 2, 3, 1,                                    # delta +3, +1: to x 10 of row 2
    1, 0x33, 0, 0,                                 # row 2: run of one, end of line
    0, 4, 0x12, 0x34, 3, 0x56, 0, 0,               # row 3: absolute 4 (2 bytes), run, end of line
    0, 0,                                          # row 4: empty line
    0, 11, 0x12, 0x34, 0x56, 0x71, 0x23, 0x40, 0, 0, # row 5: absolute 11 (6 bytes), end of line
    4, 0x67, 0, 2, 2, 0, 3, 0x11,                  # row 6: run, delta within the row, run
    0, 1,                                          # end of bitmap: the rest is skipped
])
# RLE8 with the escapes that Pillow 9 reads right, so that it confirms ImageMagick's reading: not delta
# (Pillow takes its two bytes twice; netpbm refuses deltas) nor an empty line (Pillow ignores an end of line
# at the start of a row), and every row given (Pillow refuses an early end of bitmap). Pillow also misreads
# odd absolute runs in RLE4, so ImageMagick alone decodes the RLE4 file.
rle8_runs = bytes([
    11, 1, 0, 0,                                   # row 0: a whole row run, end of line
    3, 2, 0, 5, 3, 4, 5, 6, 7, 0, 3, 1, 0, 0,      # row 1: run, absolute 5 (+pad), run, end of line
    0, 4, 2, 3, 2, 3, 2, 6, 0, 0,                  # row 2: absolute 4 (no pad), run, end of line
    4, 3, 0, 0,                                    # row 3: run, end of line
    0, 3, 6, 6, 7, 0, 0, 0,                        # row 4: absolute 3, end of line
    5, 5, 0, 0,                                    # row 5: run, end of line
    11, 2, 0, 1,                                   # row 6: run, end of bitmap (Pillow wants every row)
])
save("rle8-escapes", bmp(info(40, 11, 7, 8, 1, len(rle8), 8), b"", table[:32], rle8))
save("rle4-escapes", bmp(info(40, 11, 7, 4, 2, len(rle4), 16), b"", table, rle4))
save("rle8-runs", bmp(info(40, 11, 7, 8, 1, len(rle8_runs), 8), b"", table[:32], rle8_runs))
EOF
for name in info-16-555 info52-16-565 info56-16-1555 v4-32-alpha v4-24 info-16-565-masks info-32-masks info-32-rgb-order \
    info-32-high-bytes topdown-24 topdown-8 info-8-short-table rle8-escapes rle4-escapes rle8-runs; do
    reference $name im
done
# Pillow must agree with ImageMagick where both read the variant; a disagreement stops the script.
for name in topdown-24 topdown-8 info-8-short-table rle8-runs v4-24 info-32-masks; do
    $PY -c 'import sys; from PIL import Image
a = Image.open(sys.argv[1] + ".bmp").convert("RGB"); b = Image.open(sys.argv[1] + ".ppm").convert("RGB")
sys.exit(0 if list(a.getdata()) == list(b.getdata()) else "Pillow and ImageMagick disagree on " + sys.argv[1])' $name
done
ls ./*.bmp | wc -l
