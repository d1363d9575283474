#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Writes the fuzzer's seed corpus into corpus/ beside this script: one small picture of each
# format the decoder may meet, some of the kinds within them, and the bad files the decoder
# must refuse. The pictures are drawn here (four coloured quarters); the files are committed, so
# that a build needs no image tools. Needs Debian's python3-pil.
import io
import os
import struct
import zlib

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)
for old in os.listdir(out):
    os.remove(os.path.join(out, old))


def quarters(mode="RGB", size=(16, 12)):
    picture = Image.new("RGB", size)
    w, h = size
    colours = [(200, 30, 30), (30, 160, 40), (30, 60, 200), (230, 200, 40)]
    for y in range(h):
        for x in range(w):
            picture.putpixel((x, y), colours[(y >= h // 2) * 2 + (x >= w // 2)])
    return picture.convert(mode)


def encoded(picture, fmt, **options):
    data = io.BytesIO()
    picture.save(data, fmt, **options)
    return data.getvalue()


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_of(width, height, depth, kind, rows):
    header = struct.pack(">IIBBBBB", width, height, depth, kind, 0, 0, 0)
    pixels = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(pixels)) + png_chunk(b"IEND", b""))


def sixteen_bit_png(picture):
    # Each 8-bit value v becomes the 16-bit 257 v, in red, green, blue and an opaque alpha.
    w, h = picture.size
    rows = [b"".join(struct.pack(">HHHH", *(257 * v for v in picture.getpixel((x, y))), 65535)
                     for x in range(w)) for y in range(h)]
    return png_of(w, h, 16, 6, rows)


jpeg = encoded(quarters(), "JPEG", quality=90)
png = encoded(quarters(), "PNG")
write("baseline.jpg", jpeg)
write("progressive.jpg", encoded(quarters(), "JPEG", quality=90, progressive=True))
write("cmyk.jpg", encoded(quarters("CMYK"), "JPEG", quality=90))
write("grey.jpg", encoded(quarters("L"), "JPEG", quality=90))
exif = Image.Exif()
exif[0x0112] = 6
write("turned.jpg", encoded(quarters(), "JPEG", quality=90, exif=exif.tobytes()))
write("rgb.png", png)
write("alpha.png", encoded(quarters("RGBA"), "PNG"))
write("grey.png", encoded(quarters("L"), "PNG"))
write("paletted.png", encoded(quarters("P"), "PNG"))
write("sixteen-bit.png", sixteen_bit_png(quarters()))
frames = [quarters("P"), quarters("P").rotate(180)]
write("animated.gif", encoded(frames[0], "GIF", save_all=True, append_images=frames[1:]))
write("picture.bmp", encoded(quarters(), "BMP"))
write("picture.ppm", encoded(quarters(), "PPM"))
write("picture.webp", encoded(quarters(), "WEBP", lossless=True))
write("picture.tiff", encoded(quarters(), "TIFF"))
write("picture.xpm", b"""/* XPM */
static char *picture[] = {
"4 2 3 1",
"r c #C81E1E",
"g c #1EA028",
"  c None",
"rrgg",
"  gg"
};
""")
write("picture.svg", b"""<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="12" viewBox="0 0 16 12">
<rect width="8" height="6" fill="#c81e1e"/><rect x="8" width="8" height="6" fill="#1ea028"/>
<circle cx="8" cy="9" r="3" fill="#1e3cc8" opacity="0.5"/><text x="1" y="11">M</text>
</svg>
""")
write("empty", b"")
write("text.jpg", b"This is a note, not a picture.\n")
write("cut-short.jpg", jpeg[: len(jpeg) * 2 // 3])
write("cut-short.png", png[: len(png) * 2 // 3])
write("damaged-header.png", png[:16] + b"\0\0\0\0" + png[20:])
write("huge-header.png", png_of(40000, 40000, 8, 2, [b"\0\0\0"]))
