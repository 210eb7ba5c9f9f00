#!/usr/bin/env bash
# Whole `new --template` runs of the Release brivane-cli, every built-in template saved as .json, run by
# hand with hyperfine: each template alone, then all of them one after another as one command (the
# figure to compare with the budget for the whole catalogue). A template that cannot be built yet is
# reported and left out.
#   bench/new_every_template.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

"$root/run" --version >/dev/null
cli="$root/build/release/brivane-cli"
cd "$work"

ids=()
for id in $("$cli" templates --json | python3 -c 'import json, sys; print(" ".join(t["id"] for t in json.load(sys.stdin)))'); do
  if "$cli" new "$id.json" --template "$id" --date 2025-03-15 --force >/dev/null 2>"$work/err.txt"; then
    ids+=("$id")
  else
    echo "left out $id: $(cat "$work/err.txt")" >&2
  fi
done

commands=()
loop=""
for id in "${ids[@]}"; do
  commands+=("$cli new $id.json --template $id --date 2025-03-15 --force")
  loop+="'$cli' new $id.json --template $id --date 2025-03-15 --force >/dev/null; "
done
hyperfine -N --warmup 3 --runs 30 --style basic "${commands[@]}"
hyperfine --warmup 3 --runs 20 --style basic -n "all ${#ids[@]} templates, one run each" "$loop"
