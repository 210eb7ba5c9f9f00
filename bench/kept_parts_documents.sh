#!/usr/bin/env bash
# Workbook documents that hold a large kept part (bench/make_kept_parts_documents.py): `info`, `convert`
# to .xlsx and `convert` to .brivane of each, interleaved (bench/interleaved.py: median wall time, CPU
# time and peak memory), so that what a save costs beyond the open reads as a ratio to `info`; then the
# same with every older build (bench/builds.sh). The saved part is checked against the document's,
# byte for byte, in the package and in the document written.
#   [BRIVANE_CLI_OLD=OLDER_CLI] bench/kept_parts_documents.sh [WORKDIR]
#     SIZES="200 700" (the parts in MiB; 700 MiB is a document of 933 MiB of text), ROUNDS (default 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
bench_workdir "${1:-}"
sizes="${SIZES:-200}"
rounds="${ROUNDS:-3}"
cd "$work"
for size in $sizes; do
  [ -f "kept_doc_$size.brivane" ] || python3 "$root/bench/make_kept_parts_documents.py" "$work" "$size"
  doc="kept_doc_$size.brivane"
  echo "== $doc ($(du -k "$doc" | cut -f1) KB): this build, each command against info"
  python3 "$root/bench/interleaved.py" "$rounds" "info=$cli info $doc" \
    "convert to .xlsx=$cli convert $doc out_$size.xlsx" "convert to .brivane=$cli convert $doc out_$size.brivane"
  for old in ${old_builds[@]+"${old_builds[@]}"}; do
    echo "== $doc: $(build_label "$old")"
    python3 "$root/bench/interleaved.py" 1 "info=$old info $doc" \
      "convert to .xlsx=$old convert $doc old_$size.xlsx" "convert to .brivane=$old convert $doc old_$size.brivane"
  done
  python3 - "$doc" "out_$size.xlsx" "out_$size.brivane" <<'PY'
import base64, gzip, json, sys, zipfile
source, package, document = sys.argv[1:]
def data(path):
    with gzip.open(path) as f:
        return json.load(f)["keptParts"]["parts"][0]["data"]
expected = data(source)
saved = zipfile.ZipFile(package).read("customXml/item1.xml")
print("  %s: part %s; %s: part %s" % (
    package, "byte for byte" if saved == base64.b64decode(expected) else "DIFFERS",
    document, "byte for byte" if data(document) == expected else "DIFFERS"))
PY
done
