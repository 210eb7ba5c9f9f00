#!/usr/bin/env bash
# compare_pdf_pixels.sh OUTDIR [DPI]: after tools/compare_outputs.sh OLD NEW OUTDIR, what the PDFs whose
# bytes differ show: each page of old/ and new/ rasterised by pdftoppm (default 150 dpi) and compared
# pixel for pixel, the words of each page (pdftotext, as a sorted list, since the order of a page's
# content may change without changing what it shows), and qpdf --check of the new file. One line a file;
# for pages that differ, how many pixels and the box that holds them.
set -u
out="$(realpath "$1")"; dpi="${2:-150}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cd "$out"
words() { pdftotext -f "$2" -l "$2" "$1" - 2>/dev/null | tr -s ' \n\f' '\n\n\n' | sort; }
for f in old/*.pdf; do
  n="new/${f#old/}"
  [ -f "$n" ] || continue
  cmp -s <(grep -av 'CreationDate\|ModDate' "$f") <(grep -av 'CreationDate\|ModDate' "$n") && continue
  pages=$(pdfinfo "$f" 2>/dev/null | awk '/^Pages:/ {print $2}')
  [ "$pages" = "$(pdfinfo "$n" 2>/dev/null | awk '/^Pages:/ {print $2}')" ] || { echo "${f#old/}: page counts differ"; continue; }
  rm -f "$work"/*.ppm
  pdftoppm -r "$dpi" "$f" "$work/o"; pdftoppm -r "$dpi" "$n" "$work/n"
  report=""
  for p in "$work"/o-*.ppm; do
    q="$work/n-${p##*/o-}"
    cmp -s "$p" "$q" && continue
    page="${p##*/o-}"; page="${page%.ppm}"
    report+=" page $((10#$page)): $(python3 - "$p" "$q" <<'PY'
import sys
def load(path):
    data = open(path, 'rb').read()
    kind, width, height, depth, pixels = data.split(maxsplit=4)
    return int(width), int(height), pixels[-int(width) * int(height) * 3:]
w, h, a = load(sys.argv[1]); _, _, b = load(sys.argv[2])
xs, ys = [], []
for y in range(h):
    row = slice(y * w * 3, (y + 1) * w * 3)
    if a[row] == b[row]: continue
    for x in range(w):
        if a[y * w * 3 + x * 3: y * w * 3 + x * 3 + 3] != b[y * w * 3 + x * 3: y * w * 3 + x * 3 + 3]:
            xs.append(x); ys.append(y)
print("%d pixels in x %d-%d y %d-%d" % (len(xs), min(xs), max(xs), min(ys), max(ys)))
PY
);"
  done
  for p in $(seq 1 "$pages"); do
    cmp -s <(words "$f" "$p") <(words "$n" "$p") || report+=" page $p: words differ;"
  done
  qpdf --check "$n" >/dev/null 2>&1 || report+=" qpdf --check fails;"
  echo "${f#old/}: bytes differ,${report:- every page the same pixels and words}"
done
