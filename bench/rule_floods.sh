#!/usr/bin/env bash
# Floods of conditional formats and data validations, and the 100,000-row XLSX import, opened by `info`
# with two builds of the program side by side (bench/interleaved.py: runs interleaved, medians of wall
# time and peak memory, and the ratio to the first command). Run by hand from the repository root after
# ./run --version, with the other build of the program (a Release tree of an older commit) first:
#   bench/rule_floods.sh BEFORE_PROGRAM [FLOOD_ROUNDS] [IMPORT_ROUNDS] [FOLDER]
# The flood files (bench/make_rule_floods.py, about 35 MB) are written into FOLDER (default
# /tmp/brivane-rule-floods) when missing; an older build may take a minute and 6 GB of memory on each.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
before="$1"
floodRounds="${2:-1}"
importRounds="${3:-7}"
dir="${4:-/tmp/brivane-rule-floods}"
after="$root/build/release/brivane-cli"
[ -x "$after" ] || { echo "build the Release program first: ./run --version" >&2; exit 1; }
[ -f "$dir/dv_distinct.xlsx" ] || python3 "$root/bench/make_rule_floods.py" "$dir"
[ -f "$dir/bench.xlsx" ] || python3 "$root/bench/make_xlsx_bench.py" "$dir"

for name in cf_same cf_ranges cf_priorities cf_distinct dv_same dv_ranges dv_distinct; do
  echo "== $name.xlsx"
  python3 "$root/bench/interleaved.py" "$floodRounds" "before=$before info $dir/$name.xlsx" \
    "after=$after info $dir/$name.xlsx"
done
echo "== bench.xlsx (100,000 rows)"
python3 "$root/bench/interleaved.py" "$importRounds" "before=$before info $dir/bench.xlsx" \
  "after=$after info $dir/bench.xlsx"
