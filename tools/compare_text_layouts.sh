#!/usr/bin/env bash
# compare_text_layouts.sh OLD NEW OUTDIR [COUNT]: the documents of tools/text_layout_docs.py through two
# builds, as PDF and as PNG at three scales; lists the files whose bytes differ, then what the differing
# PDFs show (tools/compare_pdf_pixels.sh). Run by hand when changing how cell texts are laid out.
set -u
old="$(realpath "$1")"; new="$(realpath "$2")"; out="$3"; count="${4:-20}"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rm -rf "$out"; mkdir -p "$out/old" "$out/new" "$out/docs"
python3 "$repo/tools/text_layout_docs.py" "$out/docs" "$count"
for doc in "$out"/docs/*.json; do
  name="$(basename "$doc" .json)"
  for b in old new; do
    bin=$old; [ $b = new ] && bin=$new
    timeout 120 "$bin" render "$doc" "$out/$b/$name.pdf" >/dev/null 2>&1 || echo "FAILED $b $name.pdf"
    for scale in 0.5 1 2; do
      timeout 120 "$bin" render "$doc" "$out/$b/$name-$scale.png" --scale "$scale" >/dev/null 2>&1 || echo "FAILED $b $name-$scale.png"
    done
  done
done
same=0
for f in "$out"/old/*; do
  n="$out/new/${f#"$out"/old/}"
  case "$f" in
    *.pdf) cmp -s <(grep -av 'CreationDate\|ModDate' "$f") <(grep -av 'CreationDate\|ModDate' "$n") ;;
    *) cmp -s "$f" "$n" ;;
  esac && same=$((same + 1)) || echo "DIFF ${f#"$out"/old/}"
done
echo "$same of $(ls "$out/old" | wc -l) files the same"
"$repo/tools/compare_pdf_pixels.sh" "$out"
