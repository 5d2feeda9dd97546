#!/usr/bin/env python3
"""Runs objinfo and texinfo of a build folder on hostile but realistic inputs and prints the
table of docs/FAILURES.md: each input, the first line the tool writes on stderr (or stdout when
it loads), the exit code, the wall time and the peak memory (GNU time's maximum resident set).
Inputs are made in a scratch folder; the large model is a 10-million-triangle grid.
    scripts/measure-hostile-inputs.py [build-dir]"""
import math, os, shutil, struct, subprocess, sys, tempfile, zlib

build = sys.argv[1] if len(sys.argv) > 1 else "build"
objinfo = os.path.join(build, "bin", "objinfo")
texinfo = os.path.join(build, "bin", "texinfo")
scratch = tempfile.mkdtemp(prefix="velmora-hostile-")


def path(name):
    return os.path.join(scratch, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


def sparse(name, size):
    with open(path(name), "wb") as f:
        f.truncate(size)
    return path(name)


def png(width, height, colour_type, rows, chunks=()):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + b"".join(chunk(k, b) for k, b in chunks) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def bmp(width, height, bits, compression, pixels):
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + header + pixels


def grid(name, cells):
    with open(path(name), "w") as f:
        n = cells + 1
        for y in range(n):
            f.write("".join("v %.6f %.6f %.6f\n" % (x * 0.01, math.sin(x * 0.05) * math.cos(y * 0.05), y * 0.01)
                            for x in range(n)))
        for y in range(n):
            f.write("".join("vt %.6f %.6f\n" % (x / cells, y / cells) for x in range(n)))
        for y in range(n):
            f.write("vn 0.000000 1.000000 0.000000\n" * n)
        for y in range(cells):
            f.write("".join("f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n" % (
                (a := y * n + x + 1,) * 3 + ((a + n),) * 3 + ((a + n + 1),) * 3 +
                (a,) * 3 + ((a + n + 1),) * 3 + ((a + 1),) * 3) for x in range(cells)))
    return path(name)


def run(tool, target):
    result = subprocess.run(["/usr/bin/time", "-f", "@@ %e %M", tool, target], capture_output=True, text=True,
                            timeout=600)
    lines = [l for l in result.stderr.splitlines() if not l.startswith("@@ ")]
    seconds, kib = result.stderr.splitlines()[-1].split()[1:]
    said = lines[0] if lines else result.stdout.splitlines()[0]
    return said.replace(scratch + "/", ""), result.returncode, float(seconds), int(kib) / 1024


fifo = path("fifo")
os.mkfifo(fifo)
os.symlink("/dev/zero", path("zero.mtl"))
os.mkfifo(path("fifo.mtl"))
good_png = open("Assets/SpaceCar/body.png", "rb").read()
tga = b"\x00\x00\x02" + b"\x00" * 9 + struct.pack("<HH", 1024, 512) + b"\x20\x20" + b"\x7f" * (1024 * 512 * 4)
damaged = bytearray(good_png)
damaged[len(damaged) // 2] ^= 0x40

models = [
    ("OBJ: `/dev/zero`", "/dev/zero"),
    ("OBJ: a FIFO with no writer", fifo),
    ("OBJ: a 2 GB sparse file without a line break", sparse("sparse.obj", 2_000_000_000)),
    ("OBJ: a 3 GB sparse file", sparse("huge.obj", 3_000_000_000)),
    ("OBJ: empty", write("empty.obj", b"")),
    ("OBJ: a byte-order mark before the first statement", write("bom.obj", b"\xef\xbb\xbfv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")),
    ("OBJ: faces naming texture coordinates and normals never defined",
     write("undefined.obj", b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/2 3/3\nf 1//1 2//1 3//1\nf 1//2 2//2 3//2\n")),
    ("OBJ: `mtllib` naming a link to `/dev/zero`", write("zero.obj", b"mtllib zero.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")),
    ("OBJ: `mtllib` naming a FIFO", write("fifomtl.obj", b"mtllib fifo.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")),
    ("OBJ: a 10-million-triangle grid (1.1 GB)", grid("grid.obj", 2236)),
]
textures = [
    ("texture: `/dev/zero`", "/dev/zero"),
    ("texture: a FIFO with no writer", fifo),
    ("texture: a 1 GB sparse file", sparse("junk.bin", 1_000_000_000)),
    ("texture: 300 MB of zeros", write("zeros.bin", b"\0" * 300_000_000)),
    ("texture: 100 bytes of a 2 MB TGA", write("short.tga", tga[:100])),
    ("texture: a BMP cut after half its pixels", write("short.bmp", bmp(64, 64, 24, 0, b"\x80" * (64 * 64 * 3))[:6000])),
    ("texture: a top-down BMP", write("topdown.bmp", bmp(2, -2, 24, 0, b"\x00\x00\xff\x00\xff\x00\x00\x00" * 2))),
    ("texture: an RLE BMP", write("rle.bmp", bmp(4, 4, 8, 1, b"\x04\x01\x00\x00" * 4 + b"\x00\x01"))),
    ("texture: a PNG with one damaged byte", write("damaged.png", bytes(damaged))),
    ("texture: a palette PNG without its palette", write("nopalette.png", png(2, 2, 3, b"\x00\x00\x00" * 2))),
    ("texture: a 0 x 0 PNG", write("empty.png", png(0, 0, 6, b""))),
    ("texture: a PNG 16385 pixels wide", write("wide.png", png(16385, 1, 0, b"\x00" * 16386))),
    ("texture: a 16384 x 4096 PNG of zeros (a 254 KiB file)", write("bomb.png", png(16384, 4096, 0, b"\x00" * (16385 * 4096)))),
    ("texture: a PSD file", write("image.psd", b"8BPS\x00\x01" + b"\x00" * 20)),
    ("texture: a Radiance HDR file", write("image.hdr", b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x02\x02\x02\x80")),
    ("texture: a PPM file", write("image.ppm", b"P6\n1 1\n255\n\xff\x00\x00")),
]

print("| Input | Tool | Exit | Time (s) | Peak memory (MiB) | First line written |")
print("|---|---|---|---|---|---|")
for tool, cases in ((objinfo, models), (texinfo, textures)):
    for name, target in cases:
        said, code, seconds, mib = run(tool, target)
        print("| %s | %s | %d | %.2f | %.0f | `%s` |" % (name, os.path.basename(tool), code, seconds, mib, said))
shutil.rmtree(scratch)
