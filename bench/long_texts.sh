#!/usr/bin/env bash
# Whole-process figures of long texts printed and drawn, run by hand: one cell of 128 MiB of words,
# centred, right-aligned, wrapped, turned 45, 90 and -90 degrees and stacked, each to PDF and to PNG (the
# aim: within 5 s and 1 GB), and one level text of 900 MiB to PDF and PNG (within 2 GB; left out with
# LONG_TEXTS_SKIP_900=1, or when the work folder has less than 3 GB free). Opening alone (info) is the part
# that is not printing. Wall time and peak memory of each run, best of RUNS (bench/measure.sh).
#   bench/long_texts.sh [WORKDIR]
# With BRIVANE_CLI_OLD (bench/builds.sh), each run of the older builds and of this one go side by side,
# interleaved ROUNDS times (default 3), with the ratio of their median times.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"
source "$root/bench/builds.sh"

size=$((128 << 20))
looks=(centred right wrapped turned45 turned90 turned-90 stacked)
for look in "${looks[@]}"; do python3 "$root/bench/make_long_text.py" "$work/$look.json" "$size" "$look"; done
big=""
free_kb=$(df -Pk "$work" | awk 'NR == 2 {print $4}')
if [ "${LONG_TEXTS_SKIP_900:-0}" != 1 ] && [ "$free_kb" -gt $((3 << 20)) ]; then
  python3 "$root/bench/make_long_text.py" "$work/level900.json" $((900 << 20)) level
  big=level900
fi

cd "$work"
if [ ${#old_builds[@]} -gt 0 ]; then
  for look in "${looks[@]}" $big; do
    for out in pdf png; do side_by_side "${ROUNDS:-3}" "$look.json to .$out" render "$look.json" "out.$out"; done
  done
  exit 0
fi
measure "info centred.json (opening alone)" "$cli" info centred.json
for look in "${looks[@]}"; do
  measure "render $look.json $look.pdf" "$cli" render "$look.json" "$look.pdf"
  measure "render $look.json $look.png" "$cli" render "$look.json" "$look.png"
done
if [ -n "$big" ]; then
  measure "info level900.json (opening alone)" "$cli" info level900.json
  measure "render level900.json level900.pdf" "$cli" render level900.json level900.pdf
  measure "render level900.json level900.png" "$cli" render level900.json level900.png
fi
