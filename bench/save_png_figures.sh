#!/usr/bin/env bash
# The save and PNG figures side by side, run by hand: each row's commands interleaved ROUNDS times (default
# 5) by bench/interleaved.py, medians of wall time and peak memory, then the start-up of `eval =1+2`
# (400 alternating runs, medians of wall and CPU time).
#   BRIVANE_CLI_OLD=PROGRAM bench/save_png_figures.sh [WORKDIR]
# The baseline is the first older build of BRIVANE_CLI_OLD (bench/builds.sh); gnumeric's ssconvert
# is the peer of the XLSX rows when installed. Rows: the 100,000-row XLSX workbook saved as XLSX
# (bench/make_xlsx_bench.py; `unzip -p` and opening alone for the floor), the 350,000 x 8 CSV table saved as
# XLSX (bench/make_csv_bench.py; opening alone beside it), the PNG workbook (bench/make_png_bench.py) drawn
# whole at scale 0.5 and as a 400 x 20 range.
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
python3 "$root/bench/make_png_bench.py" "$work/png.json"

peer=()
if command -v ssconvert >/dev/null; then peer=("ssconvert=ssconvert bench.xlsx peer.xlsx"); fi
python3 "$root/bench/interleaved.py" "$rounds" "${peer[@]}" "baseline=$baseline convert bench.xlsx base.xlsx" \
  "this build=$cli convert bench.xlsx out.xlsx" "opening alone=$cli info bench.xlsx" "unzip -p=unzip -p bench.xlsx"
if command -v ssconvert >/dev/null; then peer=("ssconvert=ssconvert big.csv peer.xlsx"); fi
python3 "$root/bench/interleaved.py" "$rounds" "${peer[@]}" "baseline=$baseline convert big.csv base.xlsx" \
  "this build=$cli convert big.csv out.xlsx" "opening alone=$cli info big.csv"
python3 "$root/bench/interleaved.py" "$rounds" "baseline 3200 x 20000=$baseline render png.json base.png --scale 0.5" \
  "this build 3200 x 20000=$cli render png.json out.png --scale 0.5" \
  "baseline 1280 x 8000=$baseline render png.json base.png --range A1:T400" \
  "this build 1280 x 8000=$cli render png.json out.png --range A1:T400"
python3 - "$baseline" "$cli" <<'PY'
import os, statistics, sys, time
devnull = os.open(os.devnull, os.O_WRONLY)
runs = {path: ([], []) for path in sys.argv[1:]}
for _ in range(400):
    for path, (wall, cpu) in runs.items():
        start = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            os.dup2(devnull, 1)
            os.execv(path, [path, "eval", "=1+2"])
        _, _, usage = os.wait4(pid, 0)
        wall.append(time.perf_counter() - start)
        cpu.append(usage.ru_utime + usage.ru_stime)
for label, (wall, cpu) in zip(["baseline", "this build"], runs.values()):
    print("eval =1+2 %-12s wall %.2f ms, cpu %.2f ms (medians)" % (label, 1000 * statistics.median(wall),
                                                                  1000 * statistics.median(cpu)))
PY
