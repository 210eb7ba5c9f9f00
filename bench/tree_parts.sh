#!/usr/bin/env bash
# Parts read whole as trees, each inflated to MIB MiB (default 31) of empty elements in a package of
# about 33 KB (a drawing, a VML drawing, a table, notes, the workbook part), beside the same flood in the
# styles, which are read as a stream; then parts as writers make them, large (200,000 notes, 100,000
# defined names, a table of 16,384 columns, a VML drawing of 200,000 note shapes). `info` and
# `recalc --out` of each under a 2 GB address-space limit, with the builds side by side and interleaved
# (bench/builds.sh, bench/interleaved.py): median wall time, CPU time and peak memory. A run that ends
# in an error (the refusal of a flooded workbook part, or an older build out of memory) is a figure
# too; what each build said is shown once beneath.
#   [BRIVANE_CLI_OLD=OLDER_CLI] bench/tree_parts.sh [WORKDIR]    (ROUNDS, default 3; LARGE_ROUNDS, default 1)
# Documents: see bench/make_tree_parts_bench.py.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
bench_workdir "${1:-}"
python3 "$root/bench/make_tree_parts_bench.py" "$work" "${MIB:-31}"
cd "$work"
limit=$((2 * 1024 * 1024 * 1024))

# The label, the rounds, then the command after the program.
compare() {
  local label="$1" rounds="$2"
  shift 2
  local commands=() build
  for build in "${builds[@]}"; do
    commands+=("${build%%=*}=prlimit --as=$limit ${build#*=} $* >/dev/null 2>&1; true")
  done
  echo "== $label"
  python3 "$root/bench/interleaved.py" "$rounds" "${commands[@]}"
  for build in "${builds[@]}"; do
    local said
    said="$(prlimit --as=$limit "${build#*=}" "$@" 2>&1 | grep -E 'error: |demasiado grande|descartad' | sed 's/^ *//' | head -2 || true)"
    printf '   %s: %s\n' "${build%%=*}" "${said:-no error, nothing left out}"
  done
}

for part in drawing vml table notes workbook styles; do
  compare "$part.xlsx, info" "${ROUNDS:-3}" info "$part.xlsx"
  compare "$part.xlsx, recalc --out" "${ROUNDS:-3}" recalc "$part.xlsx" --out out.xlsx
done
for part in notes_200k names_100k table_16384 vml_200k; do
  compare "$part.xlsx, info" "${LARGE_ROUNDS:-1}" info "$part.xlsx"
done
