#!/usr/bin/env bash
# Whole-process figures for data files large in one direction, run by hand: `info` of each file, its
# wall and CPU time and peak memory (bench/measure.sh, best of RUNS, default 1 here), for this build and
# (with BRIVANE_CLI_OLD) another.
#   BRIVANE_CLI_OLD=PATH [BRIVANE_CLI=PATH] [RUNS=1] bench/large_data_inputs.sh [WORKDIR]
# - a CSV whose second row is one quoted field of 1 GiB (should stay within 2 GB), and one of 512 MiB
#   (within 1,100 MB);
# - a TSV whose second row is one unquoted cell of 600 MiB;
# - an XML data file of one record with 5,000,000 attributes (about 60 MB; within 10 s of CPU and 1 GB).
# BRIVANE_CLI is this build (default build/release/brivane-cli). WORKDIR keeps the generated files (about
# 2.2 GB; default: a temporary folder, removed at the end).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
old="${BRIVANE_CLI_OLD:-}"
RUNS="${RUNS:-1}"
source "$root/bench/measure.sh" "${1:-}"
cd "$work"

python3 - <<'PY'
import os

def field_file(name, size, quoted, delimiter):
    if os.path.exists(name) and os.path.getsize(name) > size:
        return
    piece = b"x" * (1 << 20)
    with open(name, "wb") as f:
        f.write(b"nombre" + delimiter + b"texto\n1" + delimiter + (b'"' if quoted else b""))
        for _ in range(size >> 20):
            f.write(piece)
        f.write((b'"' if quoted else b"") + b"\n")

field_file("field-1g.csv", 1 << 30, True, b";")
field_file("field-512m.csv", 512 << 20, True, b";")
field_file("cell-600m.tsv", 600 << 20, False, b"\t")
if not os.path.exists("attributes.xml"):
    with open("attributes.xml", "w") as f:
        f.write('<?xml version="1.0"?>\n<datos><fila')
        for i in range(5_000_000):
            f.write(' a%d="%d"' % (i, i % 10))
        f.write("/></datos>\n")
PY

for file in field-1g.csv field-512m.csv cell-600m.tsv attributes.xml; do
  [ -n "$old" ] && measure "old info $file" "$old" info "$file"
  measure "new info $file" "$cli" info "$file"
done
