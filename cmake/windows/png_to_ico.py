#!/usr/bin/env python3
"""Wraps a PNG picture in a one-entry Windows icon file (an ICO that stores the
PNG as it is, as Windows Vista and later read it): png_to_ico.py IN.png OUT.ico"""
import struct
import sys

png = open(sys.argv[1], "rb").read()
if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
    sys.exit("png_to_ico: not a PNG file: " + sys.argv[1])
width, height = struct.unpack(">II", png[16:24])
if width > 256 or height > 256:
    sys.exit("png_to_ico: an icon is at most 256x256")
# ICONDIR, then one ICONDIRENTRY (0 stands for 256), then the picture.
header = struct.pack("<HHH", 0, 1, 1)
entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
with open(sys.argv[2], "wb") as out:
    out.write(header + entry + png)
