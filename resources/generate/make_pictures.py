#!/usr/bin/env python3
"""Draws every picture that Valdrine carries and writes it in its stored form.

The fragment stamps are drawn from the catalogue geometry below (glyph rows, line ends, ring corners, circle
boxes) with one-pixel strokes and no anti-aliasing. The glyphs, the logo and the program icon are drawn here
too. Files are written with struct and zlib only, so the output depends on nothing but this program: running
it twice gives the same bytes.

Usage: make_pictures.py [output folder]   (default: the resources folder above this one)
"""

import math
import os
import struct
import sys
import zlib

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

# The standard 16-colour table, in its usual order.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
MONO = [BLACK, WHITE]

# ---------------------------------------------------------------------------------------------------------
# Canvas and drawing primitives


class Canvas:
    def __init__(self, width, height, background=WHITE):
        self.width = width
        self.height = height
        self.pixels = [[background] * width for _ in range(height)]

    def set(self, x, y, colour=BLACK):
        # A stroke that leaves the picture is a fault in the geometry, not something to clip silently.
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise ValueError(f"pixel {x},{y} outside {self.width} x {self.height}")
        self.pixels[y][x] = colour

    def get(self, x, y):
        return self.pixels[y][x]

    def line(self, x0, y0, x1, y1, colour=BLACK):
        """Bresenham's line, both ends included."""
        dx = abs(x1 - x0)
        dy = -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, corners, colour=BLACK):
        """Closed outline through the corners, in drawing order.

        A corner is a list of pixels: one pixel, or two for a corner that covers two pixels. The edge arriving
        at a corner ends on its first pixel, the edge leaving it starts from its last pixel, so every corner
        pixel is black and the edges meet the corners exactly."""
        for corner in corners:
            for x, y in corner:
                self.set(x, y, colour)
        for i, corner in enumerate(corners):
            nxt = corners[(i + 1) % len(corners)]
            (x0, y0), (x1, y1) = corner[-1], nxt[0]
            self.line(x0, y0, x1, y1, colour)

    def circle(self, left, top, right, bottom, colour=BLACK):
        """Midpoint circle inscribed in the square box left..right x top..bottom (both ends included).

        It works on doubled coordinates, so that a box of even size (centre between two pixels) is drawn as
        exactly as one of odd size; the extreme pixels touch the four sides of the box."""
        if right - left != bottom - top:
            raise ValueError("circle box must be square")
        cx2 = left + right  # doubled centre
        cy2 = top + bottom
        r = right - left  # doubled radius: distance between the centres of the extreme pixels
        u = r % 2  # doubled offsets keep the parity of r
        v = r
        while u <= v:
            for a, b in ((u, v), (v, u)):
                for sa in (-1, 1):
                    for sb in (-1, 1):
                        self.set((cx2 + sa * a) // 2, (cy2 + sb * b) // 2, colour)
            u += 2
            # Midpoint between the candidate rows v and v - 2, compared with the circle.
            if u * u + (v - 1) * (v - 1) > r * r:
                v -= 2

    def flood(self, x, y, colour):
        """Fills the 4-connected area of the colour found at x, y."""
        old = self.get(x, y)
        if old == colour:
            return
        todo = [(x, y)]
        while todo:
            x, y = todo.pop()
            if 0 <= x < self.width and 0 <= y < self.height and self.pixels[y][x] == old:
                self.pixels[y][x] = colour
                todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]


# ---------------------------------------------------------------------------------------------------------
# Glyphs: black pixels of each row as x offsets within the glyph's box ("a-b" is a range, both ends included)


def parse_row(text):
    xs = []
    for part in text.replace(" ", "").split(","):
        if not part:
            continue
        if "-" in part:
            a, b = part.split("-")
            xs.extend(range(int(a), int(b) + 1))
        else:
            xs.append(int(part))
    return xs


class Glyph:
    def __init__(self, width, rows):
        self.width = width
        self.rows = [parse_row(r) for r in rows]
        for xs in self.rows:
            if any(x < 0 or x >= width for x in xs):
                raise ValueError("glyph row outside its box")


def draw_glyph(canvas, glyph, x, y, colour=BLACK):
    for dy, xs in enumerate(glyph.rows):
        for dx in xs:
            canvas.set(x + dx, y + dy, colour)


# The letters of the fragments: serif capitals and two subscript digits, all 11 rows tall.
FRAGMENT_GLYPHS = {
    "C": Glyph(9, ["3-6, 8", "2, 7-8", "1, 8", "0, 8", "0", "0", "0", "0", "1, 8", "2, 7", "3-6"]),
    "H": Glyph(11, ["0-4, 6-10", "2, 8", "2, 8", "2, 8", "2, 8", "2-8", "2, 8", "2, 8", "2, 8", "2, 8",
                    "0-4, 6-10"]),
    "O": Glyph(10, ["3-6", "2, 7", "1, 8", "0, 9", "0, 9", "0, 9", "0, 9", "0, 9", "1, 8", "2, 7", "3-6"]),
    "N": Glyph(12, ["0-2, 7-11", "2, 9", "2-3, 9", "2, 4, 9", "2, 5, 9", "2, 6, 9", "2, 6, 9", "2, 7, 9",
                    "2, 8-9", "2, 9", "0-4, 9"]),
    "2": Glyph(6, ["1-3", "0, 4", "0, 5", "5", "5", "4", "3", "2", "1", "0, 5", "0-5"]),
    "3": Glyph(6, ["1-4", "0, 5", "5", "4", "3", "2-4", "5", "5", "5", "4", "0-3"]),
}

# ---------------------------------------------------------------------------------------------------------
# The fragment catalogue: name, size, stored bit count and the strokes.
# Strokes: ("glyph", letter, x, y), ("line", x0, y0, x1, y1), ("polygon", corners), ("circle", l, t, r, b).

CYCHEX = ("polygon", [[(13, 3)], [(36, 3)], [(49, 23)], [(36, 45)], [(11, 45)], [(1, 24), (1, 23)]])
CYCHEX2_CORNERS = [[(23, 2)], [(45, 15)], [(45, 40)], [(24, 50), (23, 50)], [(3, 38)], [(3, 15)]]


def shifted(corners, dx):
    return [[(x + dx, y) for x, y in corner] for corner in corners]


FRAGMENTS = [
    ("C", 13, 15, 1, [("glyph", "C", 2, 2)]),
    ("H", 16, 18, 1, [("glyph", "H", 3, 4)]),
    ("O", 14, 15, 1, [("glyph", "O", 2, 2)]),
    ("N", 16, 15, 1, [("glyph", "N", 2, 2)]),
    ("SIMPHOR", 19, 7, 1, [("line", 2, 3, 16, 3)]),
    ("SIMPVER", 7, 19, 1, [("line", 3, 2, 3, 16)]),
    ("SIMPINC1", 16, 16, 24, [("line", 2, 2, 13, 13)]),
    ("SIMPINC2", 16, 16, 24, [("line", 13, 2, 2, 13)]),
    ("DOUBHOR", 26, 11, 1, [("line", 2, 3, 23, 3), ("line", 2, 7, 23, 7)]),
    ("CYCHEX", 51, 51, 4, [CYCHEX]),
    ("CYCHEX2", 51, 51, 4, [("polygon", CYCHEX2_CORNERS)]),
    ("BENZ", 51, 51, 4, [CYCHEX, ("circle", 11, 11, 38, 38)]),
    ("BENZ2", 51, 51, 4, [("polygon", shifted(CYCHEX2_CORNERS, 3)), ("circle", 13, 13, 40, 40)]),
    ("CYCPENT2", 51, 51, 4,
     [("polygon", [[(28, 2)], [(44, 24), (44, 25)], [(30, 47), (29, 47)], [(5, 37)], [(5, 16)]])]),
    ("CYCPENT", 51, 51, 4,
     [("polygon", [[(26, 4)], [(47, 20), (47, 21)], [(37, 45)], [(16, 45)], [(2, 22), (2, 21)]])]),
    ("TRIP", 26, 13, 1, [("line", 2, y, 23, y) for y in (2, 6, 10)]),
    ("TRIP2", 13, 26, 1, [("line", x, 2, x, 23) for x in (2, 6, 10)]),
    ("CH3", 34, 25, 1, [("glyph", "C", 3, 3), ("glyph", "H", 13, 3), ("glyph", "3", 25, 11)]),
    ("CH2", 37, 26, 24, [("glyph", "C", 4, 3), ("glyph", "H", 14, 3), ("glyph", "2", 27, 11)]),
    ("CH", 27, 17, 1, [("glyph", "C", 3, 3), ("glyph", "H", 13, 3)]),
    ("CO", 64, 39, 1,
     [("glyph", "C", 15, 14), ("glyph", "O", 52, 14), ("line", 29, 17, 47, 17), ("line", 29, 22, 47, 22),
      ("line", 13, 13, 2, 2), ("line", 14, 26, 4, 36)]),
    ("OH", 29, 17, 1, [("glyph", "O", 4, 3), ("glyph", "H", 15, 3)]),
    ("NH", 29, 17, 1, [("glyph", "N", 3, 3), ("glyph", "H", 15, 3)]),
    ("NH2", 39, 26, 1, [("glyph", "N", 3, 3), ("glyph", "H", 15, 3), ("glyph", "2", 29, 11)]),
    ("CO2", 69, 41, 1,
     [("glyph", "O", 5, 15), ("glyph", "C", 40, 16), ("line", 19, 18, 36, 18), ("line", 19, 23, 36, 23),
      ("line", 53, 14, 64, 3), ("line", 53, 28, 62, 37)]),
    ("DOUBVER", 10, 25, 1, [("line", 2, 2, 2, 23), ("line", 6, 2, 6, 23)]),
]


def draw_fragment(width, height, strokes):
    canvas = Canvas(width, height)
    for stroke in strokes:
        kind, args = stroke[0], stroke[1:]
        if kind == "glyph":
            draw_glyph(canvas, FRAGMENT_GLYPHS[args[0]], args[1], args[2])
        elif kind == "line":
            canvas.line(*args)
        elif kind == "polygon":
            canvas.polygon(args[0])
        elif kind == "circle":
            canvas.circle(*args)
        else:
            raise ValueError(kind)
    if canvas.get(0, height - 1) != WHITE:
        raise ValueError("bottom left pixel must stay white")
    return canvas


# ---------------------------------------------------------------------------------------------------------
# Tool-button glyphs


def draw_fe():
    """The text tool's glyph: "Fe" in black on white, 22 x 17."""
    f = Glyph(9, ["0-8", "2, 8", "2", "2, 6", "2-6", "2, 6", "2", "2", "2", "2", "0-4"])
    e = Glyph(7, ["2-4", "1, 5", "0, 6", "0-6", "0", "1, 6", "2-5"])
    canvas = Canvas(22, 17)
    draw_glyph(canvas, f, 3, 3)
    draw_glyph(canvas, e, 13, 7)  # lower case: its last row on the capital's baseline
    return canvas


def draw_gomme():
    """The eraser tool's glyph, 22 x 20: a block eraser, white rubber end and yellow body, seen from above
    and in front, with its shadow, on the silver button face (the bottom-left pixel stays silver: it is the
    see-through colour)."""
    silver, yellow, olive, grey = VGA16[7], VGA16[11], VGA16[3], VGA16[8]
    canvas = Canvas(22, 20, silver)
    # Outlines first: front face x 2..14, y 11..17; top face leaning 5 pixels up and to the right; the right
    # face behind; a black edge where the white end meets the yellow body.
    for x0, y0, x1, y1 in ((2, 11, 14, 11), (2, 11, 7, 6), (7, 6, 19, 6), (14, 11, 19, 6), (2, 11, 2, 17),
                           (2, 17, 14, 17), (14, 11, 14, 17), (19, 6, 19, 12), (19, 12, 14, 17),
                           (7, 11, 7, 17), (7, 11, 12, 6)):
        canvas.line(x0, y0, x1, y1, BLACK)
    # Then each face is flooded inside its outline (the lines are 8-connected, the flood 4-connected).
    for x, y, colour in ((4, 14, WHITE), (10, 14, yellow), (6, 9, WHITE), (13, 8, yellow), (16, 12, olive)):
        canvas.flood(x, y, colour)
    # The shadow: the eraser's outline moved one pixel down and right, where the face shows.
    body = {(x, y) for y in range(canvas.height) for x in range(canvas.width) if canvas.get(x, y) != silver}
    for x, y in sorted(body):
        if (x + 1, y + 1) not in body and x + 1 < canvas.width and y + 1 < canvas.height:
            canvas.set(x + 1, y + 1, grey)
    if canvas.get(0, 19) != silver:
        raise ValueError("bottom left pixel must stay silver")
    return canvas


# ---------------------------------------------------------------------------------------------------------
# The logo: a shaded sphere and the name in three short lines, on the window colour


LOGO_BACKGROUND = (212, 208, 200)

# A 3 x 5 pixel font of our own, just the letters of the caption (rows top to bottom, '#' is ink).
TINY_FONT = {
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "a": ["...", "##.", "..#", "###", "###"],
    "l": ["#", "#", "#", "#", "#"],
    "d": ["..#", ".##", "#.#", "#.#", ".##"],
    "r": ["...", "#.#", "##.", "#..", "#.."],
    "i": ["#", ".", "#", "#", "#"],
    "n": ["...", "##.", "#.#", "#.#", "#.#"],
    "e": ["...", ".#.", "###", "#..", ".##"],
}


def tiny_text_width(word):
    return sum(len(TINY_FONT[ch][0]) for ch in word) + len(word) - 1


def draw_tiny_text(canvas, word, x, y, colour):
    for ch in word:
        rows = TINY_FONT[ch]
        for dy, row in enumerate(rows):
            for dx, cell in enumerate(row):
                if cell == "#":
                    canvas.set(x + dx, y + dy, colour)
        x += len(rows[0]) + 1


def draw_logo():
    canvas = Canvas(46, 45, LOGO_BACKGROUND)
    # Sphere: centre and radius in pixels; each pixel is shaded at its centre, with a hard rim.
    cx, cy, radius = 17.0, 17.0, 15.0
    lx, ly, lz = -0.45, -0.55, 0.70
    norm = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / norm, ly / norm, lz / norm
    hx, hy, hz = lx, ly, lz + 1.0  # halfway between the light and the viewer (looking along z)
    norm = math.sqrt(hx * hx + hy * hy + hz * hz)
    hx, hy, hz = hx / norm, hy / norm, hz / norm
    base = (30, 80, 190)
    for y in range(canvas.height):
        for x in range(canvas.width):
            nx = (x + 0.5 - cx) / radius
            ny = (y + 0.5 - cy) / radius
            d = nx * nx + ny * ny
            if d > 1.0:
                continue
            nz = math.sqrt(1.0 - d)
            diffuse = max(0.0, nx * lx + ny * ly + nz * lz)
            shine = max(0.0, nx * hx + ny * hy + nz * hz)
            for _ in range(5):  # shine ** 32 by squaring: exact and the same everywhere
                shine *= shine
            if shine > 0.55:
                canvas.set(x, y, WHITE)  # the highlight: pure white exactly
                continue
            shade = 0.22 + 0.78 * diffuse
            # Kept below white, so that pure white is the highlight and nothing else.
            colour = tuple(min(245, int(c * shade + 255 * shine * 1.6)) for c in base)
            canvas.set(x, y, colour)
    ink = (16, 24, 88)
    # Caption at the bottom right, right-aligned, three short lines.
    right = 44
    for i, word in enumerate(("Val", "dri", "ne")):
        draw_tiny_text(canvas, word, right - tiny_text_width(word) + 1, 27 + 6 * i, ink)
    return canvas


# ---------------------------------------------------------------------------------------------------------
# The program icon: a red pencil writing a blue letter C with a double bond, on a transparent background.
# It is a small scene in a 32 x 32 unit square, sampled at any size.

ICON_BLUE = (0, 0, 255)
ICON_RED = (255, 0, 0)
ICON_MAROON = (128, 0, 0)
ICON_WOOD = (192, 192, 192)
ICON_LEAD = (0, 0, 0)
ICON_FERRULE = (128, 128, 128)

C_CENTRE = (11.0, 19.0)
C_OUTER = 9.5
C_INNER = 6.0
C_GAP_SLOPE = math.tan(math.radians(42.0))
PENCIL_TIP = (17.6, 13.4)
PENCIL_LENGTH = 16.0
PENCIL_HALF = 2.8
SQRT_HALF = math.sqrt(0.5)


def icon_colour(x, y):
    """Colour of the scene at the point x, y (units of the 32 x 32 square), or None where it is clear."""
    # The pencil lies over the letter, so it is asked first.
    t = ((x - PENCIL_TIP[0]) - (y - PENCIL_TIP[1])) * SQRT_HALF  # along the pencil, from the tip
    s = ((x - PENCIL_TIP[0]) + (y - PENCIL_TIP[1])) * SQRT_HALF  # across it, positive to the lower right
    if 0.0 <= t <= PENCIL_LENGTH:
        cone = 5.0
        half = PENCIL_HALF * t / cone if t < cone else PENCIL_HALF
        if abs(s) <= half:
            if t < 1.8:
                return ICON_LEAD
            if t < cone:
                return ICON_WOOD
            if t > PENCIL_LENGTH - 2.0:
                return ICON_FERRULE
            if s > half - 1.0:
                return ICON_MAROON  # the shaded side of the body
            return ICON_RED
    # The double bond leaving the C to the right.
    if 20.5 <= x <= 30.0 and (16.5 <= y <= 18.5 or 21.0 <= y <= 23.0):
        return ICON_BLUE
    # The letter C: a thick ring open to the right.
    dx, dy = x - C_CENTRE[0], y - C_CENTRE[1]
    rr = dx * dx + dy * dy
    if C_INNER * C_INNER <= rr <= C_OUTER * C_OUTER and not (dx > 0 and abs(dy) < dx * C_GAP_SLOPE):
        return ICON_BLUE
    return None


def render_icon(size, samples):
    """RGBA rows of the icon at size x size pixels, samples x samples points per pixel."""
    rows = []
    scale = 32.0 / size
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    colour = icon_colour((px + (sx + 0.5) / samples) * scale,
                                         (py + (sy + 0.5) / samples) * scale)
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        covered += 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                total = samples * samples
                row.append(((r + covered // 2) // covered, (g + covered // 2) // covered,
                            (b + covered // 2) // covered, (255 * covered + total // 2) // total))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------------------------------------
# File writers


def row_stride(width, bit_count):
    return (width * bit_count + 31) // 32 * 4


def pack_rows(pixels, width, bit_count, palette):
    """Pixel rows bottom-up, each padded to 4 bytes, as the bitmap file stores them."""
    stride = row_stride(width, bit_count)
    index = {colour: i for i, colour in enumerate(palette)} if palette else None
    out = bytearray()
    for row in reversed(pixels):
        packed = bytearray()
        if bit_count == 24:
            for r, g, b in row:
                packed += bytes((b, g, r))
        else:
            per_byte = 8 // bit_count
            for start in range(0, width, per_byte):
                byte = 0
                for i in range(per_byte):
                    value = index[row[start + i]] if start + i < width else 0
                    byte |= value << (8 - bit_count * (i + 1))
                packed.append(byte)
        packed += bytes(stride - len(packed))
        out += packed
    return bytes(out)


def info_header(width, height, bit_count, image_size):
    # BITMAPINFOHEADER: size, width, height, planes, bit count, compression (none), image size,
    # resolution (none given), colours used (0: the whole table), colours important (all).
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, image_size, 0, 0, 0, 0)


def colour_table(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def bmp_bytes(canvas, bit_count):
    palette = {1: MONO, 4: VGA16, 24: None}[bit_count]
    if palette:
        unknown = {c for row in canvas.pixels for c in row} - set(palette)
        if unknown:
            raise ValueError(f"colours outside the table: {sorted(unknown)}")
    pixels = pack_rows(canvas.pixels, canvas.width, bit_count, palette)
    table = colour_table(palette) if palette else b""
    offset = 14 + 40 + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + info_header(canvas.width, canvas.height, bit_count, len(pixels)) + table + pixels


def ico_bytes(rgba_rows):
    """An icon file of one 16-colour entry: the colour pixels, then the AND mask (1 = clear)."""
    size = len(rgba_rows)
    colours = [[VGA16[0] if a == 0 else (r, g, b) for r, g, b, a in row] for row in rgba_rows]
    xor = pack_rows(colours, size, 4, VGA16)
    mask_rows = [[WHITE if a == 0 else BLACK for r, g, b, a in row] for row in rgba_rows]
    mask = pack_rows(mask_rows, size, 1, MONO)  # white is index 1: a set bit
    dib = info_header(size, size * 2, 4, len(xor) + len(mask)) + colour_table(VGA16) + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(dib), 6 + 16)
    return directory + entry + dib


def png_bytes(rgba_rows):
    height = len(rgba_rows)
    width = len(rgba_rows[0])
    raw = bytearray()
    for row in rgba_rows:
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def checked_icon_colours(rgba_rows):
    """The 32-pixel icon may use the colour table's colours only, each pixel clear or opaque: one sample per
    pixel of a scene painted in those colours gives just that."""
    for row in rgba_rows:
        for r, g, b, a in row:
            if a not in (0, 255) or (a and (r, g, b) not in VGA16):
                raise ValueError("the 32-pixel icon must be sampled without blending")
    return rgba_rows


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for name, width, height, bit_count, strokes in FRAGMENTS:
        write(os.path.join(out, "stamps", name + ".bmp"), bmp_bytes(draw_fragment(width, height, strokes),
                                                                      bit_count))
    write(os.path.join(out, "glyphs", "FE.bmp"), bmp_bytes(draw_fe(), 1))
    write(os.path.join(out, "glyphs", "GOMME.bmp"), bmp_bytes(draw_gomme(), 4))
    write(os.path.join(out, "quorvel.bmp"), bmp_bytes(draw_logo(), 24))
    icon32 = checked_icon_colours(render_icon(32, 1))
    write(os.path.join(out, "MAINICON.ico"), ico_bytes(icon32))
    write(os.path.join(out, "icons", "valdrine-32.png"), png_bytes(icon32))
    for size in (48, 64, 128, 256):
        write(os.path.join(out, "icons", f"valdrine-{size}.png"), png_bytes(render_icon(size, 4)))


if __name__ == "__main__":
    main()
