#!/usr/bin/env bash
# Whether reading windows and printer settings grows in proportion to the file: N workbookView elements
# whose tabs fall among N chart sheets left out on reading, and one sheet of N custom views each naming
# its own printer settings part, at N growing by 4 (bench/make_read_proportion_bench.py), each beside its
# control (one window; the custom views naming no part). `info` of each, whole process, by the older
# builds (BRIVANE_CLI_OLD, bench/builds.sh) and this one side by side, interleaved ROUNDS times (default
# 3, bench/interleaved.py): the median CPU time (user and system), its ratio to the same shape at the
# size before (a quarter of it by default), and to its control. With COUNT=1, callgrind's instruction
# counts instead (one run each). SIZES (default "2500 10000 40000") chooses the sizes.
#   [BRIVANE_CLI_OLD=OLDER_CLI] [ROUNDS=3] [COUNT=1] [SIZES="..."] bench/read_proportion.sh [WORKDIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
bench_workdir "${1:-}"
sizes=(${SIZES:-2500 10000 40000})
for n in "${sizes[@]}"; do
  [ -f "$work/printers_$n.xlsx" ] || python3 "$root/bench/make_read_proportion_bench.py" "$work" "${sizes[@]}"
done

# The figure of `info FILE` per build, one a line, in the order of `builds`: median CPU seconds, or
# instructions under callgrind.
figures() {
  local file="$1" build
  if [ "${COUNT:-0}" = 1 ]; then
    for build in "${builds[@]}"; do
      # A caller's GLIBC_TUNABLES keeps the program from starting itself again, which valgrind refuses.
      GLIBC_TUNABLES= valgrind --tool=callgrind --callgrind-out-file=/dev/null "${build#*=}" info "$file" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
    done
    return
  fi
  local commands=()
  for build in "${builds[@]}"; do commands+=("${build%%=*}=${build#*=} info $file"); done
  python3 "$root/bench/interleaved.py" "${ROUNDS:-3}" "${commands[@]}" | awk '{ print $(NF - 2) }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "x%.2f", a / b; else printf "-" }'; }

unit=$([ "${COUNT:-0}" = 1 ] && echo instructions || echo "CPU s")
for pair in windows:onewindow printers:noprinters; do
  shape="${pair%%:*}" control="${pair#*:}"
  echo "== $shape (control: $control), $unit"
  printf '%-32s %7s %15s %8s %15s %9s\n' build N "$shape" "x/prev" "$control" "x control"
  declare -A previous=()
  for n in "${sizes[@]}"; do
    mapfile -t shaped < <(figures "$work/${shape}_$n.xlsx")
    mapfile -t controls < <(figures "$work/${control}_$n.xlsx")
    for i in "${!builds[@]}"; do
      printf '%-32s %7d %15s %8s %15s %9s\n' "${builds[$i]%%=*}" "$n" "${shaped[$i]}" \
        "$([ -n "${previous[$i]:-}" ] && ratio "${shaped[$i]}" "${previous[$i]}" || echo -)" "${controls[$i]}" \
        "$(ratio "${shaped[$i]}" "${controls[$i]}")"
      previous[$i]="${shaped[$i]}"
    done
  done
  unset previous
done
