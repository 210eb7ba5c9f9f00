#!/usr/bin/env bash
# Framed merged ranges beside LibreOffice, run by hand: the workbooks of tools/merged_frame_fixtures.py (a
# frame kept cell by cell around B2:J20, the same frame on B2 alone, a frame around a merge over 5 x 7
# pages, right sides that change along their length) go to PDF through the Release brivane-cli and through
# `soffice --headless` (tools/libreoffice.sh), and B2:J20 to PNG through ours. Rasterised by `pdftoppm -r 96`,
# each file gives its page count, the red pixels of each page, how much of each side of the B2:J20 frame is
# drawn, and the thickness of the right sides row by row. Prints one line per check, OK or DIFF with the
# figures, and `qpdf --check` of ours.
#   tools/merged_frames_peer.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/peer_workdir.sh"
source "$root/tools/libreoffice.sh"

/usr/bin/python3 "$root/tools/merged_frame_fixtures.py" .
for f in frame_cells frame_anchor frame_pages frame_varying; do
  "$cli" render "$f.xlsx" "$f.pdf" >/dev/null 2>&1
  qpdf --check "$f.pdf" >/dev/null 2>&1 && echo "OK   qpdf --check $f.pdf" || echo "DIFF qpdf --check $f.pdf"
done
"$cli" render frame_cells.xlsx frame_cells.png --range A1:K21 >/dev/null 2>&1
"$cli" render frame_anchor.xlsx frame_anchor.png --range A1:K21 >/dev/null 2>&1
"${libreoffice[@]}" --convert-to pdf --outdir lo frame_cells.xlsx frame_anchor.xlsx frame_pages.xlsx \
  frame_varying.xlsx >/dev/null 2>&1

PYTHONPATH="$root/tools" python3 - <<'PY'
import subprocess
from pdf_pages import check, pages
from png_pixels import decode


def red_at(pixels, width, x, y):
    i = 3 * (y * width + x)
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    return r > 0xbf and g < 0x40 and b < 0x40


def raster(pdf, page):
    data = subprocess.run(["pdftoppm", "-r", "96", "-f", str(page), "-l", str(page), pdf],
                          capture_output=True).stdout
    kind, w, h, depth, pixels = data.split(maxsplit=4)
    w, h = int(w), int(h)
    return w, h, pixels[-w * h * 3:]


def sides(w, h, pixels):
    """The red box and, per side, the share of its positions (corners left out) with red within 4 pixels."""
    xs, ys = [], []
    for y in range(h):
        row = pixels[3 * y * w:3 * (y + 1) * w]
        for x in range(w):
            if row[3 * x] > 0xbf and row[3 * x + 1] < 0x40 and row[3 * x + 2] < 0x40:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    x0, y0, x1, y1 = min(xs), min(ys), max(xs) + 1, max(ys) + 1
    def share(points):
        points = list(points)
        return sum(1 for strip in points if any(red_at(pixels, w, x, y) for x, y in strip)) / max(1, len(points))
    return {"box": (x0, y0, x1, y1),
            "top": share([(x, y) for y in range(y0, min(y1, y0 + 4))] for x in range(x0 + 4, x1 - 4)),
            "bottom": share([(x, y) for y in range(max(y0, y1 - 4), y1)] for x in range(x0 + 4, x1 - 4)),
            "left": share([(x, y) for x in range(x0, min(x1, x0 + 4))] for y in range(y0 + 4, y1 - 4)),
            "right": share([(x, y) for x in range(max(x0, x1 - 4), x1)] for y in range(y0 + 4, y1 - 4))}


def png_pixels(path):
    """Our RGB image's width, height and pixels, read by tools/png_pixels.py."""
    with open(path, "rb") as f:
        w, h, _, _, _, rows = decode(f.read(), True)
    return w, h, b"".join(bytes(row) for row in rows)


def closed(found):
    return found is not None and all(found[s] > 0.98 for s in ("top", "bottom", "left", "right"))


def describe(found):
    if found is None:
        return "no red"
    return "box %s, sides drawn top %.2f right %.2f bottom %.2f left %.2f" % (
        found["box"], found["top"], found["right"], found["bottom"], found["left"])


# 1. B2:J20 framed cell by cell: every side drawn, in our PDF and PNG and in LibreOffice's. Framed on B2
# alone: every side in ours (the first cell's sides go all round), LibreOffice's shown beside it.
for name in ("frame_cells", "frame_anchor"):
    for pdf in (name + ".pdf", "lo/" + name + ".pdf"):
        found = sides(*raster(pdf, 1))
        if pdf.startswith("lo/") and name == "frame_anchor":
            print("     %s: %s" % (pdf, describe(found)))
        else:
            check(closed(found), pdf + " frame closed", describe(found))
    found = sides(*png_pixels(name + ".png"))
    check(closed(found), name + ".png frame closed", describe(found))

# 2. The merge over 5 x 7 pages: the pages printed, each with red on it.
ours, theirs = pages("frame_pages.pdf"), pages("lo/frame_pages.pdf")
check(ours == theirs, "frame_pages.pdf page count as LibreOffice's", "ours %d, LibreOffice %d" % (ours, theirs))
for pdf, count in (("frame_pages.pdf", ours), ("lo/frame_pages.pdf", theirs)):
    reds = []
    for page in range(1, count + 1):
        w, h, pixels = raster(pdf, page)
        reds.append(sum(1 for r, g, b in zip(pixels[0::3], pixels[1::3], pixels[2::3])
                        if r > 0xbf and g < 0x40 and b < 0x40))
    check(all(reds), pdf + " red on every page", "red pixels by page: %s" % reds)


# 3. Right sides that change along their length: the red run's width on each row of B2:D9's and F2:H9's
# right sides (rows 2-5 hold a thick side, rows 6-9 none; F2 holds a thin one), where the top sides' red
# runs end, a row down from their top.
def runs(pixels, w, y):
    out, start = [], None
    for x in range(w + 1):
        red = x < w and red_at(pixels, w, x, y)
        if red and start is None:
            start = x
        elif not red and start is not None:
            out.append((start, x))
            start = None
    return out


def right_widths(w, h, pixels):
    found = sides(w, h, pixels)
    if found is None:
        return None
    x0, y0, x1, y1 = found["box"]
    tops = [run for run in runs(pixels, w, y0) if run[1] - run[0] > 20]
    height = y1 - y0  # eight rows
    out = []
    for _, right in tops:
        widths = []
        for row in range(8):
            y = y0 + (2 * row + 1) * height // 16
            widths.append(sum(1 for x in range(right - 6, right + 4) if red_at(pixels, w, x, y)))
        out.append(widths)
    return out


expected = [[3, 3, 3, 3, 0, 0, 0, 0], [3, 3, 3, 3, 1, 1, 1, 1]]
for pdf in ("frame_varying.pdf", "lo/frame_varying.pdf"):
    widths = right_widths(*raster(pdf, 1))
    if pdf.startswith("lo/"):
        print("     %s right side widths by row (rows 2-9): %s" % (pdf, widths))
    else:
        check(widths == expected, pdf + " right sides by row", "B2:D9, F2:H9 (rows 2-9): %s" % widths)
PY
