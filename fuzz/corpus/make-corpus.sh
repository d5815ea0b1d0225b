#!/bin/sh
# Makes the seed corpus of the fuzz targets: per target a few small valid files written by independent
# programs (ImageMagick, Pillow, netpbm, icoutils, LibreOffice) and a few broken ones put together here,
# each a step past a check of the reader (truncated parts, bad fields, absurd sizes and offsets). The
# fuzzers add what they find to their own working corpus, not to these folders.
#
# Needs Debian's imagemagick, python3-pil, netpbm. Run from anywhere: ./make-corpus.sh [target...]
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert      # the real ImageMagick, not a stand-in earlier on PATH
PY=/usr/bin/python3      # Debian's python, which has Pillow
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targets=${*:-bmp}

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
    rm -f bmp/*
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
save("empty", b"")
PYEOF
}

for t in $targets; do "$t"; done
ls -l $targets | awk 'NR > 1 { n++; s += $5 } END { printf "%d files, %d bytes\n", n, s }'
