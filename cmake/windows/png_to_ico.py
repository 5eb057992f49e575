"""Wraps a square PNG of at most 256 pixels into a one-picture .ico (PNG entries: Vista and later)."""
import struct
import sys

png_path, ico_path = sys.argv[1], sys.argv[2]
data = open(png_path, "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(f"{png_path}: not a PNG")
width, height = struct.unpack(">II", data[16:24])
if width != height or width > 256:
    sys.exit(f"{png_path}: {width}x{height}, want a square of at most 256")
side = 0 if width == 256 else width  # 0 means 256
header = struct.pack("<HHH", 0, 1, 1)
entry = struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), 6 + 16)
with open(ico_path, "wb") as out:
    out.write(header + entry + data)
