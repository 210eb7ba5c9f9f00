# What the whole-process scripts share, sourced with the script's work folder argument (empty: a fresh
# temporary folder, removed at exit): $work is set, the Release brivane-cli is built and named by $cli
# (BRIVANE_CLI names another build), and
# `measure LABEL COMMAND...` runs the command RUNS times (default 3) under /usr/bin/time -v and prints the
# best wall time, CPU time (user + system) and peak memory. A run past TIMEOUT seconds (default 600) is
# cut, and one that asks for more than MEMORY_MB of address space (default 8192) fails; either is
# reported on the figure's line and the script goes on. The sourcing script sets $root.
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
runs="${RUNS:-3}"
limit="${TIMEOUT:-600}"
memory_kb=$(( ${MEMORY_MB:-8192} * 1024 ))

"$root/run" --version >/dev/null
cli="${BRIVANE_CLI:-$root/build/release/brivane-cli}"

measure() {  # label, then the command
  local label="$1"; shift
  local best_wall="" best_rss="" best_cpu=""
  for _ in $(seq "$runs"); do
    local status=0
    (ulimit -v "$memory_kb"; /usr/bin/time -v timeout "$limit" "$@" >/dev/null 2>"$work/time.txt") || status=$?
    if [ "$status" = 124 ]; then printf '%-44s   over %s s\n' "$label" "$limit"; return 0; fi
    if [ "$status" != 0 ]; then
      printf '%-44s   failed (%s): %s\n' "$label" "$status" "$(grep -v '^\s' "$work/time.txt" | head -1)"
      return 0
    fi
    local wall rss cpu
    wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt" | awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')"
    rss="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
    cpu="$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$work/time.txt")"
    if [ -z "$best_cpu" ] || awk "BEGIN { exit !($cpu < $best_cpu) }"; then best_cpu="$cpu"; fi
    if [ -z "$best_wall" ] || awk "BEGIN { exit !($wall < $best_wall) }"; then best_wall="$wall"; fi
    if [ -z "$best_rss" ] || [ "$rss" -lt "$best_rss" ]; then best_rss="$rss"; fi
  done
  printf '%-44s %7.2f s wall %7.2f s cpu %8.1f MB\n' "$label" "$best_wall" "$best_cpu" \
    "$(awk "BEGIN { print $best_rss / 1024 }")"
}
