#!/usr/bin/env bash
# Whole-process figures for data files large in one direction, run by hand: `info` of each file with
# /usr/bin/time, its CPU time and peak memory, for this build and (with BRIVANE_CLI_OLD) another.
#   BRIVANE_CLI_OLD=PATH [BRIVANE_CLI=PATH] bench/large_data_inputs.sh [WORKDIR]
# - a CSV whose second row is one quoted field of 1 GiB (should stay within 2 GB), and one of 512 MiB
#   (within 1,100 MB);
# - a TSV whose second row is one unquoted cell of 600 MiB;
# - an XML data file of one record with 5,000,000 attributes (about 60 MB; within 10 s of CPU and 1 GB).
# BRIVANE_CLI is this build (default build/release/brivane-cli). WORKDIR keeps the generated files (about
# 2.2 GB; default: a temporary folder, removed at the end).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${BRIVANE_CLI:-$root/build/release/brivane-cli}"
old="${BRIVANE_CLI_OLD:-}"
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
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

# One line per file and build: CPU seconds (user + system) and peak resident memory in MB.
measure() {
  local label="$1" program="$2" file="$3"
  local report
  report="$(mktemp)"
  /usr/bin/time -v "$program" info "$file" >/dev/null 2>"$report" || true
  awk -v label="$label" -v file="$file" '
    /User time/ { user = $NF } /System time/ { sys = $NF } /Maximum resident/ { rss = $NF }
    END { printf "%-4s %-16s cpu %6.2f s  peak %7.0f MB\n", label, file, user + sys, rss / 1024 }' "$report"
  rm -f "$report"
}
for file in field-1g.csv field-512m.csv cell-600m.tsv attributes.xml; do
  [ -n "$old" ] && measure old "$old" "$file"
  measure new "$cli" "$file"
done
