#!/usr/bin/env bash
# Floods of conditional formats and data validations, and the 100,000-row XLSX import, opened by `info`
# with older builds of the program and this one side by side (bench/builds.sh). Run by hand from the
# repository root:
#   BRIVANE_CLI_OLD=PROGRAM[:PROGRAM...] bench/rule_floods.sh [FLOOD_ROUNDS] [IMPORT_ROUNDS] [FOLDER]
# The flood files (bench/make_rule_floods.py, about 35 MB) are written into FOLDER (default
# /tmp/brivane-rule-floods) when missing; an older build may take a minute and 6 GB of memory on each.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
floodRounds="${1:-1}"
importRounds="${2:-7}"
dir="${3:-/tmp/brivane-rule-floods}"
[ -f "$dir/dv_distinct.xlsx" ] || python3 "$root/bench/make_rule_floods.py" "$dir"
[ -f "$dir/bench.xlsx" ] || python3 "$root/bench/make_xlsx_bench.py" "$dir"
for name in cf_same cf_ranges cf_priorities cf_distinct dv_same dv_ranges dv_distinct; do
  side_by_side "$floodRounds" "$name.xlsx" info "$dir/$name.xlsx"
done
side_by_side "$importRounds" "bench.xlsx (100,000 rows)" info "$dir/bench.xlsx"
