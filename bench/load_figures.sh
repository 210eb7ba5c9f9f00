#!/usr/bin/env bash
# The load figures side by side, run by hand: each row's commands interleaved ROUNDS times (default 5) by
# bench/interleaved.py, medians of wall time and peak memory, then whether this build's outputs equal the
# baseline's.
#   BRIVANE_CLI_OLD=PROGRAM bench/load_figures.sh [WORKDIR]
# The baseline is the first older build of BRIVANE_CLI_OLD (bench/builds.sh); gnumeric's ssconvert
# is the peer when installed. Rows: the 100,000-row workbook (bench/make_xlsx_bench.py) recalculated to CSV
# from XLSX beside `unzip -p` of it (the floor) and from JSON; opening alone of that XLSX and of the
# 350,000 x 8 CSV table (bench/make_csv_bench.py), the load share of their conversions to XLSX.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"
source "$root/bench/builds.sh"
[ ${#old_builds[@]} -gt 0 ] || { echo "name the baseline: BRIVANE_CLI_OLD=PROGRAM" >&2; exit 2; }
baseline="$(realpath "${old_builds[0]}")"
rounds="${ROUNDS:-5}"
cd "$work"
python3 "$root/bench/make_xlsx_bench.py" "$work" >/dev/null
python3 "$root/bench/make_csv_bench.py" "$work/big.csv"

peer=()
if command -v ssconvert >/dev/null; then peer=("ssconvert --recalc=ssconvert --recalc bench.xlsx peer.csv"); fi
python3 "$root/bench/interleaved.py" "$rounds" "unzip -p=unzip -p bench.xlsx" \
  "this build, XLSX=$cli recalc bench.xlsx --out out.csv" "baseline, XLSX=$baseline recalc bench.xlsx --out base.csv" \
  "this build, JSON=$cli recalc bench.json --out out-json.csv" \
  "baseline, JSON=$baseline recalc bench.json --out base-json.csv" "${peer[@]}"
python3 "$root/bench/interleaved.py" "$rounds" "this build, info XLSX=$cli info bench.xlsx" \
  "baseline, info XLSX=$baseline info bench.xlsx" "this build, info CSV=$cli info big.csv" \
  "baseline, info CSV=$baseline info big.csv"
for pair in "out.csv base.csv" "out-json.csv base-json.csv"; do
  set -- $pair
  if cmp -s "$1" "$2"; then echo "$1: the same bytes as the baseline's"; else echo "$1: DIFFERS from the baseline's"; fi
done
