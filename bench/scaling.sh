#!/usr/bin/env bash
# Whether costs grow in proportion to what a file holds: the workbooks of bench/make_scaling_inputs.py at
# four sizes doubling, each run by older builds of the program and by this one side by side
# (bench/builds.sh). Run by hand from the repository root:
#   BRIVANE_CLI_OLD=PROGRAM[:PROGRAM...] bench/scaling.sh [ROUNDS] [FOLDER] [FAMILY...]
# Families: merges, wide (merges across two column bands beside the same within one), tall (one-row
# merges with and without one as tall as the sheet) and framed (the tall ones framed cell by cell, also a
# PNG of their first 1,500 rows), all printed to PDF; rules (saved as .xlsx), names and
# sheets (recalculated), floods and shared (info), import (the 100,000-row workbook of
# bench/make_xlsx_bench.py: info, recalc, PDF), missing (50,000 references to a sheet that does not exist
# beside 1,000 to 8,000 sheets, and the same naming one that does: recalculated), querytables (a sheet of
# 4,000 to 32,000 query tables: info); printed rows held by many merges: beside (a print area beside 2,000
# to 16,000 merges as tall as it) and nested (5,000 to 40,000 merges nested at A1), printed to PDF; chains
# of defined names: namechain (N formulas =Nm_1+i over a chain of N names Nm_1 = Nm_2+1 ... Nm_N = 1) and
# namesheets (N sheets each =Nm_1 over the same chain), N = 500 to 4,000, recalculated; summary (a first
# sheet of N formulas each summing a column of 200 formulas of its own sheet, N = 400 to 6,400 sheets at five
# sizes: recalculated, the engine's first build over sheets an earlier sheet reads). Default: all. When
# gnumeric's ssconvert is installed, the names are recalculated by it too. Inputs go into FOLDER (default
# /tmp/brivane-scaling), written when missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
rounds="${1:-3}"
dir="${2:-/tmp/brivane-scaling}"
shift $(($# < 2 ? $# : 2))
families=("$@")
[ ${#families[@]} -gt 0 ] || families=(merges wide tall framed rules names sheets floods shared import missing querytables beside nested namechain namesheets summary)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mkdir -p "$dir"

for family in "${families[@]}"; do
  case "$family" in
    merges)
      [ -f "$dir/merges_200000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" merges
      for n in 25000 50000 100000 200000; do side_by_side "$rounds" "merges_$n.xlsx to PDF" render "$dir/merges_$n.xlsx" "$out/m.pdf"; done ;;
    wide)
      [ -f "$dir/narrow_320000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" wide
      for n in 40000 80000 160000 320000; do
        for name in wide narrow; do side_by_side "$rounds" "${name}_$n.xlsx to PDF" render "$dir/${name}_$n.xlsx" "$out/w.pdf"; done
      done ;;
    tall)
      [ -f "$dir/flat_240000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" tall
      for n in 30000 60000 120000 240000; do
        for name in tall flat; do side_by_side "$rounds" "${name}_$n.xlsx to PDF" render "$dir/${name}_$n.xlsx" "$out/t.pdf"; done
      done ;;
    framed)
      [ -f "$dir/framed_240000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" framed
      for n in 30000 60000 120000 240000; do
        side_by_side "$rounds" "framed_$n.xlsx to PDF" render "$dir/framed_$n.xlsx" "$out/f.pdf"
        side_by_side "$rounds" "framed_$n.xlsx A1:H1500 to PNG" render "$dir/framed_$n.xlsx" "$out/f.png" --range A1:H1500
      done ;;
    rules)
      [ -f "$dir/rules_80000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" rules
      for n in 10000 20000 40000 80000; do side_by_side "$rounds" "rules_$n.xlsx to .xlsx" convert "$dir/rules_$n.xlsx" "$out/r.xlsx"; done ;;
    names)
      [ -f "$dir/names_case_80000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" names
      for n in 10000 20000 40000 80000; do
        for file in "names_$n.xlsx" "names_case_$n.xlsx"; do
          side_by_side "$rounds" "$file recalculated" recalc "$dir/$file" --out "$out/n.xlsx"
          if command -v ssconvert >/dev/null; then
            python3 "$root/bench/interleaved.py" "$rounds" \
              "ssconvert=ssconvert --recalc $dir/$file $out/g.xlsx 2>/dev/null"
          fi
        done
      done ;;
    sheets)
      [ -f "$dir/sheets_8000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" sheets
      for n in 1000 2000 4000 8000; do side_by_side "$rounds" "sheets_$n.xlsx recalculated" recalc "$dir/sheets_$n.xlsx" --out "$out/s.xlsx"; done ;;
    floods)
      [ -f "$dir/flood_selection.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" floods
      for name in flood_breaks flood_cols flood_selection; do side_by_side "$rounds" "$name.xlsx info" info "$dir/$name.xlsx"; done ;;
    shared)
      [ -f "$dir/shared_part.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" shared
      side_by_side "$rounds" "shared_part.xlsx info" info "$dir/shared_part.xlsx" ;;
    import)
      [ -f "$dir/bench.xlsx" ] || python3 "$root/bench/make_xlsx_bench.py" "$dir"
      side_by_side "$rounds" "bench.xlsx info" info "$dir/bench.xlsx"
      side_by_side "$rounds" "bench.xlsx recalculated" recalc "$dir/bench.xlsx" --out "$out/b.xlsx"
      side_by_side "$rounds" "bench.xlsx to PDF" render "$dir/bench.xlsx" "$out/b.pdf" ;;
    missing)
      [ -f "$dir/missing_8000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" missing
      for n in 1000 2000 4000 8000; do
        for file in "missing_$n.xlsx" "found_$n.xlsx"; do side_by_side "$rounds" "$file recalculated" recalc "$dir/$file" --dry-run; done
      done ;;
    querytables)
      [ -f "$dir/querytables_32000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" querytables
      for n in 4000 8000 16000 32000; do side_by_side "$rounds" "querytables_$n.xlsx info" info "$dir/querytables_$n.xlsx"; done ;;
    namechain | namesheets)
      [ -f "$dir/${family}_4000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" "$family"
      for n in 500 1000 2000 4000; do
        side_by_side "$rounds" "${family}_$n.xlsx recalculated" recalc "$dir/${family}_$n.xlsx" --out "$out/c_$n.xlsx"
      done ;;
    summary)
      [ -f "$dir/summary_6400.json" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" summary
      for n in 400 800 1600 3200 6400; do
        side_by_side "$rounds" "summary_$n.json recalculated" recalc "$dir/summary_$n.json" --dry-run
      done ;;
    # Printed rows held by many merges.
    beside)
      [ -f "$dir/beside_16000.xlsx" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" beside
      for n in 2000 4000 8000 16000; do side_by_side "$rounds" "beside_$n.xlsx to PDF" render "$dir/beside_$n.xlsx" "$out/b.pdf"; done ;;
    nested)
      [ -f "$dir/nested_40000.json" ] || python3 "$root/bench/make_scaling_inputs.py" "$dir" nested
      for n in 5000 10000 20000 40000; do side_by_side "$rounds" "nested_$n.json to PDF" render "$dir/nested_$n.json" "$out/n.pdf"; done ;;
    *) echo "unknown family: $family" >&2; exit 2 ;;
  esac
done
