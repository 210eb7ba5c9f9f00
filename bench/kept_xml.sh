#!/usr/bin/env bash
# Whether reading kept XML grows in proportion to what the file holds: one sheetView, one
# customSheetView and one workbookPr of N attributes, and N alternate contents under N namespace
# declarations, at N = 25,000 to 200,000 (bench/make_kept_xml_bench.py), each beside its control (the
# same attributes in an extension entry that is not kept; the same alternate contents without the
# declarations). `info` of each, whole process, ROUNDS runs (default 1, the median taken), by the older
# builds (BRIVANE_CLI_OLD, bench/builds.sh) and this one: wall time, CPU time (user and system), peak
# memory, and as ratios of CPU time (on a loaded machine the wall time mostly measures the others' load)
# the shape to itself at half the size and to its control at the same size.
#   [BRIVANE_CLI_OLD=OLDER_CLI] [ROUNDS=3] bench/kept_xml.sh [WORKDIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
bench_workdir "${1:-}"
[ -f "$work/plain_200000.xlsx" ] || python3 "$root/bench/make_kept_xml_bench.py" "$work"

# The median wall time, CPU time (user and system) and peak memory (MB) of `info FILE` with the program,
# over the rounds.
measure() {
  local program="$1" file="$2" i walls=() cpus=() memory=()
  for ((i = 0; i < ${ROUNDS:-1}; i++)); do
    local wall user system kb
    /usr/bin/time -f '%e %U %S %M' -o "$work/.figures" "$program" info "$file" >/dev/null 2>&1 || true
    read -r wall user system kb < <(tail -n 1 "$work/.figures")
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')")
    memory+=("$((kb / 1024))")
  done
  local median=$(((${#walls[@]} + 1) / 2))
  printf '%s %s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -g | sed -n "${median}p")" \
    "$(printf '%s\n' "${cpus[@]}" | sort -g | sed -n "${median}p")" \
    "$(printf '%s\n' "${memory[@]}" | sort -g | sed -n "${median}p")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "x%.2f", a / b; else printf "-" }'; }

for build in "${builds[@]}"; do
  echo "== ${build%%=*}"
  printf '%-11s %7s %7s %7s %6s %11s %10s\n' shape N wall CPU MB "x/doubling" "x control"
  for pair in view:unkept custom:unkept bookpr:bookunkept alternate:plain; do
    shape="${pair%%:*}" control="${pair#*:}"
    rows=() controls=()
    previous="" previousControl=""
    # Each size of the shape and of its control are measured one after the other, so that both meet
    # the same load of the machine.
    for n in 25000 50000 100000 200000; do
      read -r wall cpu mb < <(measure "${build#*=}" "$work/${shape}_$n.xlsx")
      read -r baseWall base baseMb < <(measure "${build#*=}" "$work/${control}_$n.xlsx")
      rows+=("$(printf '%-11s %7d %7.2f %7.2f %6d %11s %10s' "$shape" "$n" "$wall" "$cpu" "$mb" \
        "$([ -n "$previous" ] && ratio "$cpu" "$previous" || echo -)" "$(ratio "$cpu" "$base")")")
      controls+=("$(printf '%-11s %7d %7.2f %7.2f %6d %11s %10s' "$control" "$n" "$baseWall" "$base" "$baseMb" \
        "$([ -n "$previousControl" ] && ratio "$base" "$previousControl" || echo -)" -)")
      previous="$cpu" previousControl="$base"
    done
    printf '%s\n' "${rows[@]}" "${controls[@]}"
  done
done
