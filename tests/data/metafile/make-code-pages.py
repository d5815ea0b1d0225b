#!/usr/bin/env python3
# Writes code-pages.txt: each byte of each Windows character set that metafile text may be written in, as
# the GNU C library's iconv program (Debian's libc-bin) decodes it alone: "<charset> <byte> <UTF-16 units>",
# hexadecimal, "fffd" for a byte that is not a character by itself (undefined, or a lead byte that asks for
# a second).
import pathlib
import subprocess

CHARSETS = {0: 1252, 238: 1250, 204: 1251, 161: 1253, 162: 1254, 186: 1257, 177: 1255, 178: 1256,
            163: 1258, 128: 932, 129: 949, 134: 936, 136: 950}

lines = []
for charset, page in CHARSETS.items():
    for byte in range(256):
        run = subprocess.run(["iconv", "-f", f"CP{page}", "-t", "UTF-16LE"], input=bytes([byte]),
                             capture_output=True)
        units = run.stdout if run.returncode == 0 and run.stdout else "\ufffd".encode("utf-16-le")
        hexed = " ".join(f"{units[i] | units[i + 1] << 8:04x}" for i in range(0, len(units), 2))
        lines.append(f"{charset} {byte:02x} {hexed}")
pathlib.Path(__file__).with_name("code-pages.txt").write_text("\n".join(lines) + "\n")
