#!/usr/bin/env bash
# Whole `new --template` runs of the Release brivane-cli, run by hand: for each template id, the mean
# wall time of hyperfine and the peak memory of /usr/bin/time -v (best of three); then the sum of the
# means, the time a script building every one of them would wait.
#   bench/template_runs.sh [ID...]      (default: every template the catalogue can build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/run" --version >/dev/null
cli="$root/build/release/brivane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

ids=("$@")
if [ ${#ids[@]} -eq 0 ]; then
  mapfile -t listed < <("$cli" templates --json | python3 -c 'import json, sys; print("\n".join(t["id"] for t in json.load(sys.stdin)))')
  for id in "${listed[@]}"; do
    if "$cli" new probe.json --template "$id" --date 2025-03-15 --force >/dev/null 2>&1; then ids+=("$id"); fi
  done
fi

total=0
for id in "${ids[@]}"; do
  hyperfine --warmup 3 --runs 30 --export-json "$work/h.json" --style none \
    "$cli new $id.json --template $id --date 2025-03-15 --force" >/dev/null
  mean="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"] * 1000)' "$work/h.json")"
  rss=""
  for _ in 1 2 3; do
    /usr/bin/time -v "$cli" new "$id.json" --template "$id" --date 2025-03-15 --force >/dev/null 2>"$work/time.txt"
    kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
    if [ -z "$rss" ] || [ "$kb" -lt "$rss" ]; then rss="$kb"; fi
  done
  printf '%-22s %8.1f ms wall (mean) %7.1f MB peak\n' "$id" "$mean" "$(awk "BEGIN { print $rss / 1024 }")"
  total="$(awk "BEGIN { print $total + $mean }")"
done
printf '%-22s %8.1f ms wall\n' "all ${#ids[@]}" "$total"
