#!/usr/bin/env bash
# Printing documents whose pages hold far more cells than they store, and the PNG border figure, run by
# hand with two builds side by side: runs interleaved (before, after, before, ...), each under
# /usr/bin/time -v, cut at TIMEOUT seconds (default 60) and MEMORY_MB of address space (default 4096);
# the median wall time and peak memory of each, how it ended, and the ratios after/before.
#   BRIVANE_CLI_OLD=BEFORE_CLI [BRIVANE_CLI=AFTER_CLI] bench/print_bombs.sh [WORKDIR]     (RUNS, default 3)
# (bench/builds.sh names the builds; the first older build is the one compared.) This script keeps a timer
# of its own: a run cut at its limits is a figure here, where bench/interleaved.py stops.
# Documents: see bench/make_print_bombs.py.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
[ ${#old_builds[@]} -gt 0 ] || { echo "name the build compared against: BRIVANE_CLI_OLD=PROGRAM" >&2; exit 2; }
before="$(realpath "${old_builds[0]}")"
after="$(realpath "$cli")"
bench_workdir "${1:-}"
runs="${RUNS:-3}"
limit="${TIMEOUT:-60}"
memory_kb=$(( ${MEMORY_MB:-4096} * 1024 ))
python3 "$root/bench/make_print_bombs.py" "$work"
cd "$work"

# One run: "wall_seconds peak_mb outcome" (outcome: ok, refused, over-time or out-of-memory).
once() {
  local status=0
  (ulimit -v "$memory_kb"; /usr/bin/time -v timeout "$limit" "$@" >/dev/null 2>time.txt) || status=$?
  local wall rss outcome=ok
  wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' time.txt | awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')"
  rss="$(awk -F': ' '/Maximum resident set size/ {print $2 / 1024}' time.txt)"
  if [ "$status" = 124 ]; then outcome=over-time
  elif grep -q '^error: ' time.txt; then outcome=refused
  elif [ "$status" != 0 ]; then outcome=out-of-memory
  fi
  echo "$wall $rss $outcome"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {  # label, then the arguments after the program
  local label="$1"; shift
  : >b.txt; : >a.txt
  for _ in $(seq "$runs"); do
    once "$before" "$@" >>b.txt
    once "$after" "$@" >>a.txt
  done
  local bw br bo aw ar ao
  bw="$(cut -d' ' -f1 b.txt | median)"; br="$(cut -d' ' -f2 b.txt | median)"; bo="$(cut -d' ' -f3 b.txt | sort -u | paste -sd/)"
  aw="$(cut -d' ' -f1 a.txt | median)"; ar="$(cut -d' ' -f2 a.txt | median)"; ao="$(cut -d' ' -f3 a.txt | sort -u | paste -sd/)"
  printf '%-34s before %7.2f s %7.1f MB %-13s after %7.2f s %7.1f MB %-8s  time x%.2f  memory x%.2f\n' \
    "$label" "$bw" "$br" "$bo" "$aw" "$ar" "$ao" "$(awk "BEGIN { print $aw / $bw }")" "$(awk "BEGIN { print $ar / $br }")"
}

compare "0.1-px rows and columns, PDF" render tenth_px.json out.pdf
compare "0.5-px rows and columns, PDF" render half_px.json out.pdf
compare "1-px rows and a fill rule, PDF" render rule_rows.xlsx out.pdf
compare "1-px rows, grid lines, PDF" render gridlines.json out.pdf
compare "2.48M cells, PNG at 0.1" render plain_png.json out.png --scale 0.1
compare "2.48M cells, A1 bordered, PNG" render border_png.json out.png --scale 0.1
