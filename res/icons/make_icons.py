#!/usr/bin/env python3
"""Builds the program's .ico files from their pixel sources (*.txt beside this script).

Each source is a grid of characters, one a pixel, '#' lines being comments. The images are
16-colour (4 bits a pixel) device-independent bitmaps with a transparency mask, as icon
resources of that depth are laid out.

It also writes icons_argb.h: the same images as 32-bit ARGB pixels, the form in which X11
window managers take a window's icon (_NET_WM_ICON: width, height, pixels, for each image).

Usage: make_icons.py [OUTPUT_DIR]   (default: this folder)
"""
import pathlib
import struct
import sys

# The standard 16-colour palette, in palette order: character, (red, green, blue).
PALETTE = [
    ("K", (0x00, 0x00, 0x00)),  # black
    ("r", (0x80, 0x00, 0x00)),  # dark red
    ("g", (0x00, 0x80, 0x00)),  # dark green
    ("o", (0x80, 0x80, 0x00)),  # olive
    ("b", (0x00, 0x00, 0x80)),  # navy
    ("p", (0x80, 0x00, 0x80)),  # purple
    ("t", (0x00, 0x80, 0x80)),  # teal
    ("s", (0xC0, 0xC0, 0xC0)),  # silver
    ("d", (0x80, 0x80, 0x80)),  # grey
    ("R", (0xFF, 0x00, 0x00)),  # red
    ("G", (0x00, 0xFF, 0x00)),  # green
    ("Y", (0xFF, 0xFF, 0x00)),  # yellow
    ("B", (0x00, 0x00, 0xFF)),  # blue
    ("M", (0xFF, 0x00, 0xFF)),  # magenta
    ("A", (0x00, 0xFF, 0xFF)),  # cyan
    ("W", (0xFF, 0xFF, 0xFF)),  # white
]
TRANSPARENT = "."
INDEX = {char: i for i, (char, _) in enumerate(PALETTE)}

# Which sources make which icon file: a file holds one image per source, smallest first.
ICONS = {
    "free_bonus.ico": ["free_bonus_16.txt", "free_bonus_32.txt"],
    "free_bonus_alt.ico": ["free_bonus_alt_32.txt"],
}


def read_grid(path):
    rows = [line.rstrip("\n") for line in path.read_text().splitlines() if not line.startswith("#")]
    size = len(rows)
    for row in rows:
        if len(row) != size:
            raise SystemExit(f"{path}: every row must be {size} pixels wide")
        for char in row:
            if char != TRANSPARENT and char not in INDEX:
                raise SystemExit(f"{path}: unknown pixel {char!r}")
    return rows


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def image_bytes(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, (r, g, b) in PALETTE)
    colour, mask = b"", b""
    for row in reversed(rows):  # bitmaps are stored bottom-up
        indices = [INDEX.get(char, 0) for char in row]
        colour += padded(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2)))
        bits = 0
        row_mask = bytearray()
        for i, char in enumerate(row):
            bits = (bits << 1) | (char == TRANSPARENT)
            if i % 8 == 7:
                row_mask.append(bits)
                bits = 0
        mask += padded(bytes(row_mask))
    return header + palette + colour + mask


def icon_file(grids):
    images = [image_bytes(rows) for rows in grids]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for rows, data in zip(grids, images):
        size = len(rows)
        directory += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return directory + b"".join(images)


def argb_array(name, grids):
    values = []
    for rows in grids:
        values += [len(rows), len(rows)]
        for row in rows:
            for char in row:
                if char == TRANSPARENT:
                    values.append(0)
                else:
                    r, g, b = PALETTE[INDEX[char]][1]
                    values.append(0xFF000000 | (r << 16) | (g << 8) | b)
    lines = [", ".join(f"0x{v:08x}" for v in values[i:i + 8]) for i in range(0, len(values), 8)]
    body = ",\n    ".join(lines)
    return f"static const uint32_t {name}[] = {{\n    {body}}};\n"


def main():
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here
    out.mkdir(parents=True, exist_ok=True)
    for name, sources in ICONS.items():
        grids = [read_grid(here / source) for source in sources]
        (out / name).write_bytes(icon_file(grids))
    header = ["/* Made by make_icons.py from the pixel sources; do not edit. */\n#include <stdint.h>\n"]
    for name, sources in ICONS.items():
        symbol = "k" + "".join(part.title() for part in name[:-4].split("_")) + "Argb"
        header.append(argb_array(symbol, [read_grid(here / source) for source in sources]))
    (out / "icons_argb.h").write_text("\n".join(header))


if __name__ == "__main__":
    main()
