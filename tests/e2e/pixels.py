"""Pictures as plain RGB pixels: read through ImageMagick, written as PNG, cropped, stamped and compared.

Reading goes through Debian's ImageMagick (/usr/bin/convert), a writer and reader independent of the
program under test, so a saved file is checked by another program's decoding of it.
"""

import struct
import subprocess
import zlib

CONVERT = "/usr/bin/convert"
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Picture:
    """Width x height pixels, each three bytes (red, green, blue), rows from the top."""

    def __init__(self, width, height, fill=WHITE, data=None):
        self.width = width
        self.height = height
        self.data = bytearray(data) if data is not None else bytearray(bytes(fill) * (width * height))
        assert len(self.data) == width * height * 3

    # Reading and writing.

    @staticmethod
    def from_ppm(data):
        """A binary PPM (P6, 8 bits), as ImageMagick writes it."""
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at : at + 1].isspace():
                at += 1
            if data[at : at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while not data[end : end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit PPM picture")
        width, height = int(fields[1]), int(fields[2])
        at += 1  # the one white-space character after the header
        return Picture(width, height, data=data[at : at + width * height * 3])

    @staticmethod
    def read(path_or_bytes, kind=None):
        """A picture file, or the bytes of one of the given kind ("png", "bmp"), decoded by ImageMagick."""
        if isinstance(path_or_bytes, (bytes, bytearray)):
            source, feed = (kind + ":-") if kind else "-", bytes(path_or_bytes)
        else:
            source, feed = str(path_or_bytes), None
        decoded = subprocess.run([CONVERT, source, "-alpha", "off", "-depth", "8", "ppm:-"], input=feed,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        if decoded.returncode != 0 or not decoded.stdout:
            said = decoded.stderr.decode(errors="replace").strip()
            raise ValueError("ImageMagick cannot read %s: %s" % ("the picture" if feed else source, said))
        return Picture.from_ppm(decoded.stdout)

    def png(self):
        rows = b"".join(b"\0" + bytes(self.data[y * self.width * 3 : (y + 1) * self.width * 3])
                        for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6))
                + chunk(b"IEND", b""))

    def save_png(self, path):
        with open(path, "wb") as out:
            out.write(self.png())

    # Pixels.

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at : at + 3])

    def set_pixel(self, x, y, colour):
        at = (y * self.width + x) * 3
        self.data[at : at + 3] = bytes(colour)

    def copy(self):
        return Picture(self.width, self.height, data=self.data)

    def crop(self, left, top, width, height, outside=WHITE):
        """The given rectangle; its parts beyond the picture take the colour outside."""
        part = Picture(width, height, fill=outside)
        for y in range(max(0, -top), min(height, self.height - top)):
            x0, x1 = max(0, -left), min(width, self.width - left)
            if x0 >= x1:
                continue
            source = ((top + y) * self.width + left + x0) * 3
            target = (y * width + x0) * 3
            part.data[target : target + (x1 - x0) * 3] = self.data[source : source + (x1 - x0) * 3]
        return part

    def fill(self, left, top, width, height, colour):
        """Fills the rectangle, clipped to the picture."""
        row = bytes(colour) * width
        for y in range(max(0, top), min(self.height, top + height)):
            x0, x1 = max(0, left), min(self.width, left + width)
            if x0 < x1:
                at = (y * self.width + x0) * 3
                self.data[at : at + (x1 - x0) * 3] = row[: (x1 - x0) * 3]

    def draw(self, picture, left, top, mode="copy"):
        """Draws another picture with its top-left corner at (left, top), clipped, by copy or by a bitwise
        AND of each colour channel."""
        for y in range(max(0, top), min(self.height, top + picture.height)):
            x0, x1 = max(0, left), min(self.width, left + picture.width)
            if x0 >= x1:
                continue
            target = (y * self.width + x0) * 3
            source = ((y - top) * picture.width + x0 - left) * 3
            count = (x1 - x0) * 3
            if mode == "copy":
                self.data[target : target + count] = picture.data[source : source + count]
            else:
                mine = int.from_bytes(self.data[target : target + count], "big")
                theirs = int.from_bytes(picture.data[source : source + count], "big")
                self.data[target : target + count] = (mine & theirs).to_bytes(count, "big")

    def differences(self, expected, ignored=()):
        """The pixels that differ from the expected picture, outside the ignored rectangles
        (left, top, width, height): a list of (x, y, seen, expected)."""
        if (self.width, self.height) != (expected.width, expected.height):
            return [("size", (self.width, self.height), (expected.width, expected.height))]
        wanted = expected.copy()
        for left, top, width, height in ignored:  # what is ignored is taken as seen
            wanted.draw(self.crop(left, top, width, height), left, top)
        if self.data == wanted.data:
            return []
        found = []
        for y in range(self.height):
            row = slice(y * self.width * 3, (y + 1) * self.width * 3)
            if self.data[row] != wanted.data[row]:
                found += [(x, y, self.pixel(x, y), wanted.pixel(x, y)) for x in range(self.width)
                          if self.pixel(x, y) != wanted.pixel(x, y)]
        return found

    def ink(self, left, top, width, height, threshold=128):
        """The dark pixels of a rectangle (every channel below the threshold): their count and bounding
        box (left, top, right, bottom, inclusive), or (0, None)."""
        count, box = 0, None
        for y in range(max(0, top), min(self.height, top + height)):
            for x in range(max(0, left), min(self.width, left + width)):
                if max(self.pixel(x, y)) < threshold:
                    count += 1
                    box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x),
                                                            max(box[3], y))
        return count, box


def describe(differences, limit=6):
    """A short text naming the first differing pixels."""
    if not differences:
        return "no difference"
    if differences[0][0] == "size":
        return "size %s, expected %s" % (differences[0][1], differences[0][2])
    shown = ", ".join("(%d,%d) seen %s expected %s" % d for d in differences[:limit])
    return "%d pixels differ: %s%s" % (len(differences), shown, ", ..." if len(differences) > limit else "")
