#!/usr/bin/env bash
# Whole-process figures of PNG images, run by hand: wall time, CPU time and peak memory of the Release
# brivane-cli (best of three, /usr/bin/time -v; RUNS, TIMEOUT and MEMORY_MB as in bench/measure.sh).
#   bench/render_png.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenario, from a seeded generator: one sheet of 2,000 rows x 100 columns of numbers and texts, every
# seventh cell filled, borders round a block, and one data-bar rule over a column. Drawn whole at scale
# 0.5 (3200 x 20000 pixels) and as a 400 x 20 range; opening alone (info) is the part that is not drawing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"

python3 "$root/bench/make_png_bench.py" "$work/png.json"

cd "$work"
measure "info png.json (opening alone)" "$cli" info png.json
measure "render png.json big.png --scale 0.5 (3200 x 20000 px)" "$cli" render png.json big.png --scale 0.5
measure "render png.json small.png --range A1:T400 (400 x 20 cells)" "$cli" render png.json small.png --range A1:T400
"$cli" render png.json big.png --scale 0.5
"$cli" render png.json small.png --range A1:T400
