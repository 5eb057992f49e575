"""Exit 0 when a PNG holds a picture rather than one flat colour (no image library needed).

The decompressed, still filtered scan lines of a flat picture are almost all one byte value;
a drawn screen with text has many."""
import collections
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("not a PNG")
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
raw = zlib.decompress(idat)
counts = collections.Counter(raw)
top = counts.most_common(1)[0][1] / len(raw)
sys.exit(0 if len(counts) >= 32 and top < 0.995 else 1)
