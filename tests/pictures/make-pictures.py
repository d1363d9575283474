#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Writes the pictures that tst_picture_file reads and that Qt cannot write itself: a CMYK JPEG, a
# progressive JPEG, a JPEG whose orientation says it is turned, an animated GIF, and a WebP and a
# TIFF picture, which Qt writes only with the plugins that the tests also read them without.
# Each is our own picture of four coloured quarters, 60 x 50 as shown. The files are committed
# beside this script, so that a build needs no image tools. Needs Debian's python3-pil.
import os

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
RED, GREEN, BLUE, YELLOW = (220, 20, 20), (20, 200, 20), (20, 20, 220), (230, 220, 20)


def quarters(colours, size=(60, 50)):
    """Top left, top right, bottom left, bottom right."""
    picture = Image.new("RGB", size)
    w, h = size
    for y in range(h):
        for x in range(w):
            picture.putpixel((x, y), colours[(y >= h // 2) * 2 + (x >= w // 2)])
    return picture


shown = quarters([RED, GREEN, BLUE, YELLOW])
shown.convert("CMYK").save(os.path.join(here, "cmyk.jpg"), "JPEG", quality=95)
shown.save(os.path.join(here, "progressive.jpg"), "JPEG", quality=95, progressive=True)

# Orientation 6 tells a viewer to turn the stored picture 90 degrees clockwise: stored is the
# shown picture turned a quarter anticlockwise, 50 x 60. Shown, its left sixth is white, which a
# cut of the picture as stored would lose.
exif = Image.Exif()
exif[0x0112] = 6
upright = shown.copy()
upright.paste((255, 255, 255), (0, 0, 10, 50))
upright.transpose(Image.Transpose.ROTATE_90).save(
    os.path.join(here, "turned.jpg"), "JPEG", quality=95, exif=exif.tobytes())

# Two frames: the first is the picture, the second all blue, which must never be shown.
frames = [shown.convert("P"), Image.new("RGB", (60, 50), BLUE).convert("P")]
frames[0].save(os.path.join(here, "animated.gif"), "GIF", save_all=True,
               append_images=frames[1:], duration=100, loop=0)

# The formats whose readers come in a package of their own, lossless.
shown.save(os.path.join(here, "picture.webp"), "WEBP", lossless=True)
shown.save(os.path.join(here, "picture.tiff"), "TIFF", compression="tiff_deflate")
