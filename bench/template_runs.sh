#!/usr/bin/env bash
# Whole `new --template` runs of the Release brivane-cli, each template saved as .json (or EXT=pdf,
# printed), run by hand: for each template id the mean wall time of hyperfine and the peak memory of
# /usr/bin/time -v (best of three), the sum of the means, and every one of them run one after another as a
# single measured command.
#   bench/template_runs.sh [ID...]      (default: every template that `templates` lists)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/run" --version >/dev/null
cli="$root/build/release/brivane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

ids=("$@")
if [ ${#ids[@]} -eq 0 ]; then
  mapfile -t ids < <("$cli" templates --json | python3 -c 'import json, sys; print("\n".join(t["id"] for t in json.load(sys.stdin)))')
fi

total=0
loop=""
for id in "${ids[@]}"; do
  run="$cli new $id.${EXT:-json} --template $id --date 2025-03-15 --force"
  $run >/dev/null
  hyperfine -N --warmup 3 --runs 30 --export-json "$work/h.json" --style none "$run" >/dev/null
  mean="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"] * 1000)' "$work/h.json")"
  rss=""
  for _ in 1 2 3; do
    /usr/bin/time -v $run >/dev/null 2>"$work/time.txt"
    kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
    if [ -z "$rss" ] || [ "$kb" -lt "$rss" ]; then rss="$kb"; fi
  done
  printf '%-22s %8.1f ms wall (mean) %7.1f MB peak\n' "$id" "$mean" "$(awk "BEGIN { print $rss / 1024 }")"
  total="$(awk "BEGIN { print $total + $mean }")"
  loop+="$run >/dev/null; "
done
printf '%-22s %8.1f ms wall (sum of the means)\n' "all ${#ids[@]}" "$total"
hyperfine --warmup 3 --runs 20 --style basic -n "all ${#ids[@]} templates, one run each" "$loop"
