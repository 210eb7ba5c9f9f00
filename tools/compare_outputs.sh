#!/usr/bin/env bash
# compare_outputs.sh OLD NEW OUTDIR: every template and test document through both binaries; lists differences.
set -u
old="$(realpath "$1")"; new="$(realpath "$2")"; out="$3"
rm -rf "$out"; mkdir -p "$out/old" "$out/new" "$out/docs"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ids=$("$new" templates | awk '{print $1}')
export TZ=UTC
for id in $ids; do
  for b in old new; do
    bin=$old; [ $b = new ] && bin=$new
    "$bin" new "$out/$b/$id.json" --template "$id" --date 2026-03-15 >/dev/null 2>&1
    "$bin" render "$out/$b/$id.json" "$out/$b/$id.pdf" --now 2026-03-15 >/dev/null 2>&1
    "$bin" render "$out/$b/$id.json" "$out/$b/$id.png" --now 2026-03-15 >/dev/null 2>&1
    "$bin" convert "$out/$b/$id.json" "$out/$b/$id.xlsx" >/dev/null 2>&1
    "$bin" convert "$out/$b/$id.json" "$out/$b/$id.csv" >/dev/null 2>&1
  done
done
# documents under tests/data that open
find $repo/tests/data -type f \( -name '*.json' -o -name '*.brivane' -o -name '*.xlsx' -o -name '*.csv' -o -name '*.xml' \) | grep -v '/layers/' | while read f; do
  base=$(echo "$f" | sed "s|$repo/tests/data/||; s|/|_|g")
  for b in old new; do
    bin=$old; [ $b = new ] && bin=$new
    for ext in pdf png xlsx csv json; do
      timeout 60 "$bin" convert "$f" "$out/$b/doc_$base.$ext" >/dev/null 2>&1
    done
  done
done
cd "$out"
for f in old/*; do
  n=new/${f#old/}
  [ -f "$n" ] || { echo "MISSING $n"; continue; }
  case "$f" in
    *.xlsx)
      d=$(python3 - "$f" "$n" <<'PY'
import sys, zipfile, re
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
na, nb = a.namelist(), b.namelist()
if na != nb: print("parts differ"); sys.exit()
for p in na:
    x, y = a.read(p), b.read(p)
    if p == 'docProps/core.xml':
        x = re.sub(rb'<dcterms:(created|modified)[^<]*</dcterms:\w+>', b'', x); y = re.sub(rb'<dcterms:(created|modified)[^<]*</dcterms:\w+>', b'', y)
    if x != y: print("part", p)
PY
)
      [ -n "$d" ] && echo "DIFF $f: $d";;
    *.json) cmp -s <(sed -E 's/"(created|modified)(At)?": *"[^"]*"//g' "$f") <(sed -E 's/"(created|modified)(At)?": *"[^"]*"//g' "$n") || echo "DIFF $f";;
    *.pdf) cmp -s <(grep -av 'CreationDate\|ModDate' "$f") <(grep -av 'CreationDate\|ModDate' "$n") || echo "DIFF $f";;
    *) cmp -s "$f" "$n" || echo "DIFF $f";;
  esac
done
echo "compared $(ls old | wc -l) files"
