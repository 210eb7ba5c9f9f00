#!/usr/bin/env bash
# Opens every file of tools/hostile_files.py with the Release program and prints, per run, the exit
# code, the wall time, the processor time (user and system: on a shared machine the wall time says more
# about the other users), the peak resident memory and the first line the program wrote to standard
# error. Run by hand from the repository root after ./run --version (the 1 GiB files need about 14 GB
# of free disk and 3 GB of memory):
#   tools/hostile_figures.sh [folder]       # default /tmp/brivane-hostile
# BRIVANE_PROGRAM names another build of the program (build/sanitize/brivane-cli, say); with
# HOSTILE_SKIP_GIB=1 the 1 GiB files are neither written nor measured.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${BRIVANE_PROGRAM:-$root/build/release/brivane-cli}"
dir="${1:-/tmp/brivane-hostile}"
skipGib="${HOSTILE_SKIP_GIB:-0}"
[ -x "$program" ] || { echo "build the Release program first: ./run --version" >&2; exit 1; }
generate=(--all)
if [ "$skipGib" = 1 ]; then generate+=(--without-gib); fi
python3 "$root/tools/hostile_files.py" "${generate[@]}" "$dir" || exit 1

printf '%-32s %-22s %4s %8s %8s %9s  %s\n' file command exit seconds "cpu s" "peak MB" "first line of standard error"
measure() {  # file, label, then the command's arguments with @ for the file
  local file="$1"
  local label="$2"
  shift 2
  local args=()
  for arg in "$@"; do args+=("${arg//@/$dir/$file}"); done
  local timing
  timing="$(mktemp)"
  /usr/bin/time -o "$timing" -f '%e %U %S %M' "$program" "${args[@]}" >/dev/null 2>"$timing.err"
  local code=$?
  local seconds user system kilobytes
  read -r seconds user system kilobytes < <(tail -n 1 "$timing")  # after "Command exited with ..." when it failed
  printf '%-32s %-22s %4s %8s %8.2f %9s  %s\n' "$file" "$label" "$code" "$seconds" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    "$((kilobytes / 1024))" \
    "$(head -c 100 "$timing.err" | head -n 1)"
  rm -f "$timing" "$timing.err"
}

isGib() {
  case "$1" in whitespace_bomb.brivane | one_text_cell.brivane | over_gib_text.*) return 0 ;; esac
  return 1
}

for path in "$dir"/*; do
  case "$path" in *.out.*) continue ;; esac
  name="$(basename "$path")"
  if [ "$skipGib" = 1 ] && isGib "$name"; then continue; fi
  measure "$name" info info @
done
if [ "$skipGib" != 1 ]; then
  for target in csv xml json brivane; do
    measure one_text_cell.brivane "convert .$target" convert @ "$dir/one_text_cell.out.$target"
    rm -f "$dir/one_text_cell.out.$target"
  done
  # A text too long to compress is saved plain, and the saved file opens.
  measure over_gib_text.json "convert .brivane" convert @ "$dir/over_gib_text.out.brivane"
  measure over_gib_text.out.brivane info info @
  rm -f "$dir/over_gib_text.out.brivane"
fi
measure cells_in_row_one.json "recalc --out .json" recalc @ --out "$dir/cells_in_row_one.out.json"
rm -f "$dir/cells_in_row_one.out.json"
# The packages built against the XLSX import, through every command that reads them; what is written
# must reopen.
for file in many_names.xlsx unknown_functions.xlsx shared_text.xlsx many_styles.xlsx whole_sheet_table.xlsx \
  far_formatted_cell.xlsx oversized_styles.xlsx; do
  for target in json xlsx csv pdf png; do
    out="$dir/${file%.xlsx}.out.$target"
    measure "$file" "convert .$target" convert @ "$out"
    case "$target" in
      json | xlsx) [ ! -f "$out" ] || "$program" info "$out" >/dev/null 2>&1 || echo "  $out does not reopen" ;;
      pdf) [ ! -f "$out" ] || qpdf --check "$out" >/dev/null 2>&1 || echo "  $out fails qpdf --check" ;;
      png) [ ! -f "$out" ] || pngcheck -q "$out" >/dev/null 2>&1 || echo "  $out fails pngcheck" ;;
    esac
    rm -f "$out"
  done
done
measure far_formatted_cell.xlsx "recalc --out .csv" recalc @ --out "$dir/far_formatted_cell.out.csv"
rm -f "$dir/far_formatted_cell.out.csv"
