#!/usr/bin/env python3
# Writes text-without-face.emf and text-without-face.wmf, 4 KB each: short texts, each at a size of its
# own, of characters that no face of a Debian machine with the program's fonts has, beside a covered
# Latin word. The enhanced file's texts hold a letter of each script whose faces Qt takes only by their
# shaping tables (Syriac, Thaana, the Indic scripts, Sinhala, Khmer), where Qt once opened every installed
# face again at each new size, and Thai, Han, private use and unassigned code points; its world transform
# sets each size. The Windows file's texts are Han and Hangul in the double-byte sets, each size set by
# the window's extent.
#   ./make-text-without-face.py [DIR]   (this script's folder by default)
import pathlib
import struct
import sys

LIMIT = 4096
folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent)
TABLE_SCRIPTS = "\u0710\u0780\u0915\u0995\u0a15\u0a95\u0b15\u0b95\u0c15\u0c95\u0d15\u0d9a\u1780"
OTHERS = ["\u0e01", "\u4e2d", "\ue000", "\u0378", "\U000f0000"]


def emf_rec(kind, body=b""):
    return struct.pack("<II", kind, 8 + len(body)) + body


def emf(records):
    body = b"".join(records) + emf_rec(14, struct.pack("<III", 0, 16, 20))
    header = struct.pack("<iiii", 0, 0, 639, 639) + struct.pack("<iiii", 0, 0, 20000, 20000)
    header += struct.pack("<IIIIHHIIIii", 0x464D4520, 0x10000, 0, len(records) + 2, 1, 0, 0, 0, 0, 1024, 768)
    header += struct.pack("<ii", 320, 240) + bytes(12)
    whole = emf_rec(1, header)
    whole = whole[:48] + struct.pack("<I", len(whole) + len(body)) + whole[52:]
    return whole + body


def emf_text(x, y, text):
    units = text.encode("utf-16-le")
    body = struct.pack("<iiiiIff", 0, 0, 0, 0, 1, 1, 1)
    body += struct.pack("<iiIIIiiiiI", x, y, len(units) // 2, 76, 0, 0, 0, 0, 0, 0)
    return emf_rec(84, body + units + bytes(-len(units) % 4))


def emf_file():
    font = emf_rec(82, struct.pack("<IiiiiiBBBBBBBB", 1, -10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
                   + "Arial".encode("utf-16-le").ljust(64, b"\0"))
    records = [font, emf_rec(37, struct.pack("<I", 1))]
    for i in range(1000):
        # Sizes of 10 + i pixels, each text near the frame's top left corner.
        scale = (10 + i) / 10
        transform = emf_rec(35, struct.pack("<ffffff", scale, 0, 0, scale, 0, 0))
        text = TABLE_SCRIPTS + "ab" + OTHERS[i % len(OTHERS)]
        added = [transform, emf_text(2, 2, text)]
        if len(emf(records + added)) > LIMIT:
            break
        records += added
    return emf(records)


def wmf_rec(function, *words, raw=b""):
    body = struct.pack("<%dh" % len(words), *words) + raw
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def wmf(records):
    body = b"".join(records) + wmf_rec(0)
    largest = max(len(r) // 2 for r in records + [wmf_rec(0)])
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, 4, largest, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 640, 640, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + body


def wmf_file():
    # Han and Hangul in the double-byte sets of Windows metafiles (the sets hold no Thai or Devanagari):
    # 中 in Shift-JIS, GB2312 and Big5, 한 in the Korean set.
    sets = [(128, b"\x92\x86"), (134, b"\xd6\xd0"), (136, b"\xa4\xa4"), (129, b"\xc7\xd1")]
    fonts = []
    for charset, _ in sets:
        fonts += [wmf_rec(0x02FB, -10, 0, 0, 0, 400, raw=bytes([0, 0, 0, charset, 0, 0, 0, 0]) + b"Arial\0")]
    # The fonts stay selectable by their index in the object table, 0 to 3.
    records = fonts + [wmf_rec(0x020B, 0, 0)]
    for i in range(1000):
        # The window grows smaller, so a font of 10 units is 10 + i pixels on the 640-pixel frame.
        extent = max(1, round(640 * 10 / (10 + i)))
        charset, character = sets[i % len(sets)]
        text = character + b"ab" + character
        added = [wmf_rec(0x020C, extent, extent), wmf_rec(0x012D, i % len(sets)),
                 wmf_rec(0x0521, len(text), raw=text + struct.pack("<hh", 0, 0))]
        if len(wmf(records + added)) > LIMIT:
            break
        records += added
    return wmf(records)


(folder / "text-without-face.emf").write_bytes(emf_file())
(folder / "text-without-face.wmf").write_bytes(wmf_file())
