#!/usr/bin/env python3
"""Where the sample printer's watermark lands: GDI jobs of printer-ready data
printed through the product's own path (qdhost print), their PostScript
rendered by Ghostscript, and the box of the watermark's ink measured on the
page. A 1-up job lays out no pages, so its centred watermark stands centred on
the page at its full size, not at the half size and in the quarter of a 2-up
sheet, and a landscape job's page, which the core driver gives the page
device as it is, wider than high, has it centred as well. A job whose DEVMODE
names its paper by number alone (A4) has the page device of that paper, with
the watermark at its centre.

  watermarkplacetest.py QDHOST QDSEED SEED ROOT GS
"""
import glob
import os
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT, GS = sys.argv[1:6]
PRINTER = "Velkor Sample Printer"
DPI = 36
failures = []


def host(*arguments):
    done = subprocess.run([QDHOST, "--root", ROOT, "--non-interactive", *arguments],
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        sys.exit(f"qdhost {' '.join(arguments)} exited with {done.returncode}:\n"
                 f"{done.stdout}{done.stderr}")
    return done.stdout


def pages_of(name, *options):
    """The grey maps (width, height, rows of bytes) of each page of a job."""
    folder = os.path.join(ROOT, name)
    shutil.rmtree(folder, ignore_errors=True)
    out = host("print", PRINTER, "--pages", "1", "--out", folder, *options)
    if "printed, 1 pages" not in out and "printed, 1 page" not in out:
        sys.exit(f"{name}: not printed:\n{out}")
    ps = glob.glob(os.path.join(folder, "*.ps"))
    if len(ps) != 1:
        sys.exit(f"{name}: expected one PostScript file, found {ps}")
    subprocess.run([GS, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw",
                    f"-r{DPI}", f"-sOutputFile={folder}/%d.pgm", ps[0]], check=True,
                   capture_output=True)
    pages = []
    for path in sorted(glob.glob(os.path.join(folder, "*.pgm"))):
        data = open(path, "rb").read()
        fields, at = [], 0
        while len(fields) < 4:
            end = data.index(b"\n", at)
            line = data[at:end]
            at = end + 1
            if not line.startswith(b"#"):
                fields.extend(line.split())
        width, height = int(fields[1]), int(fields[2])
        pixels = data[at:]
        pages.append((width, height, [pixels[r * width:(r + 1) * width] for r in range(height)]))
    return pages


def watermark_box(page):
    """The box (left, top, right, bottom) of the ink, without the rows of the
    rule that the core driver draws an inch above the foot of every page."""
    width, height, rows = page
    box = None
    for y in range(0, height):
        if abs(y - (height - DPI)) <= 0.15 * DPI:
            continue
        row = rows[y]
        xs = [x for x in range(width) if row[x] < 255]
        if xs:
            left, right = xs[0], xs[-1]
            box = (left, y, right, y) if box is None else (
                min(box[0], left), box[1], max(box[2], right), y)
    return box


def check_placed(name, page, minimum_share, centred=True):
    width, height, _ = page
    box = watermark_box(page)
    if box is None:
        failures.append(f"{name}: no watermark ink")
        return
    left, top, right, bottom = box
    # Centred within 0.3 inch on each axis: the box is that of the ink of the
    # turned letters, not of the text's cell.
    tolerance = 0.3 * DPI
    centre_x, centre_y = (left + right) / 2, (top + bottom) / 2
    if centred and (abs(centre_x - width / 2) > tolerance or
                    abs(centre_y - height / 2) > tolerance):
        failures.append(f"{name}: the watermark's box {box} is not centred on the "
                        f"{width}x{height} page")
    if right - left < minimum_share * width:
        failures.append(f"{name}: the watermark's box {box} is narrower than "
                        f"{minimum_share:.0%} of the page's width {width}")


shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)
subprocess.run([QDSEED, SEED], env=dict(os.environ, QD_MACHINE_ROOT=ROOT), check=True,
               capture_output=True)
# The first session seeds the store; the next one chooses its first preset,
# "CONFIDENTIAL" anchored at the centre.
host("settings", PRINTER, "get", "vdrv-watermark")
host("settings", PRINTER, "set", "vdrv-watermark=1", "apply")

portrait = pages_of("portrait")
check_placed("1-up portrait", portrait[0], 0.5)
host("settings", PRINTER, "set", "vdrv-ms-orientation=ms-landscape", "apply")
landscape = pages_of("landscape")
if landscape[0][0] <= landscape[0][1]:
    failures.append(f"the landscape page is rendered {landscape[0][0]}x{landscape[0][1]}, "
                    "not wider than high")
check_placed("1-up landscape", landscape[0], 0.45)
host("settings", PRINTER, "set", "vdrv-ms-orientation=ms-portrait", "apply")

# The printer's DEVMODE with its paper named by number alone: A4 (9), no
# paper width or length fields (DM_PAPERSIZE 0x2 set, DM_PAPERLENGTH 0x4 and
# DM_PAPERWIDTH 0x8 clear).
default_devmode = os.path.join(ROOT, "default.dm")
host("devmode", "default", PRINTER, "--out", default_devmode)
devmode = bytearray(open(default_devmode, "rb").read())
fields = int.from_bytes(devmode[72:76], "little")
devmode[72:76] = ((fields | 0x2) & ~0xC).to_bytes(4, "little")
devmode[78:80] = (9).to_bytes(2, "little")
a4_devmode = os.path.join(ROOT, "a4.dm")
open(a4_devmode, "wb").write(bytes(devmode))
a4 = pages_of("a4", "--devmode", a4_devmode)
ps = open(glob.glob(os.path.join(ROOT, "a4", "*.ps"))[0]).read()
if "*PageSize A4" not in ps or "<< /PageSize [595." not in ps:
    failures.append("the A4 job's set-up does not give the page device A4:\n" +
                    ps[:ps.find("%%EndSetup")])
# 210 x 297 mm at DPI dots an inch.
a4_width, a4_height = 210 / 25.4 * DPI, 297 / 25.4 * DPI
if abs(a4[0][0] - a4_width) > 1.5 or abs(a4[0][1] - a4_height) > 1.5:
    failures.append(f"the A4 page is rendered {a4[0][0]}x{a4[0][1]}, not "
                    f"{a4_width:.0f}x{a4_height:.0f}")
check_placed("1-up A4", a4[0], 0.5)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
