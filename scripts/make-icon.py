#!/usr/bin/env python3
"""Writes app/tree.ico: the program's 16 x 16, 16-colour icon, a small branching tree.

Standard library only. The picture is the grid below, one letter a pixel; the file
is one 4-bit image with its transparency mask, as the resource compiler takes it.
"""
import pathlib
import struct
import sys

PICTURE = """
.L..L......L..L.
.LG.GL....LG.GL.
..G.G......G.G..
...GG......GG...
....G......G....
....G......G....
.....G....G.....
......G..G......
.......BB.......
.......BB.......
.......BB.......
.......BB.......
.......BB.......
......BBBB......
.....BB..BB.....
................
""".split()

# Index: (red, green, blue). The rest of the 16 entries stay black.
PALETTE = {
    ".": 0,  # transparent (masked)
    "G": (1, (0x00, 0x80, 0x00)),  # branches
    "L": (2, (0x00, 0xFF, 0x00)),  # leaves at the tips
    "B": (3, (0x80, 0x50, 0x20)),  # trunk
}


def build() -> bytes:
    assert len(PICTURE) == 16 and all(len(row) == 16 for row in PICTURE)
    colours = [(0, 0, 0)] * 16
    for entry in PALETTE.values():
        if entry:
            colours[entry[0]] = entry[1]
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)

    def index(ch: str) -> int:
        entry = PALETTE[ch]
        return entry[0] if entry else 0

    xor_rows, and_rows = [], []
    for row in reversed(PICTURE):  # bitmaps are stored bottom-up
        nibbles = [index(ch) for ch in row]
        xor_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, 16, 2)))
        bits = 0
        for ch in row:
            bits = (bits << 1) | (1 if ch == "." else 0)
        and_rows.append(struct.pack(">H", bits) + b"\0\0")  # rows padded to 4 bytes
    xor_bits, and_bits = b"".join(xor_rows), b"".join(and_rows)

    # Height is doubled: the colour image and the mask are stacked.
    header = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 4, 0, len(xor_bits) + len(and_bits),
                         0, 0, 16, 0)
    image = header + palette + xor_bits + and_bits
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 16, 16, 16, 0, 1, 4, len(image), 6 + 16)
    return icondir + entry + image


def main() -> int:
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "app" / "tree.ico"
    out.write_bytes(build())
    return 0


if __name__ == "__main__":
    sys.exit(main())
