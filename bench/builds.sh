# Sourced by the whole-process scripts that set this build beside older ones, after they set `root`: the
# one way to name the builds compared against and the one timer. BRIVANE_CLI_OLD lists the older builds
# (Release brivane-cli programs of older commits), separated by ":"; BRIVANE_CLI is this build (default
# build/release/brivane-cli, built when missing). Sets `cli` and the array `old_builds`, and
# `side_by_side ROUNDS LABEL ARGS...` runs the same command line with every older build and then this
# one, interleaved ROUNDS times (bench/interleaved.py: medians of wall time, CPU time and peak memory,
# each time as a ratio to the first line's), under a line "== LABEL"; the array `builds` names every
# build as LABEL=PROGRAM, the older ones first.
cli="${BRIVANE_CLI:-$root/build/release/brivane-cli}"
[ -x "$cli" ] || "$root/run" --version >/dev/null
old_builds=()
if [ -n "${BRIVANE_CLI_OLD:-}" ]; then
  IFS=: read -r -a old_builds <<<"$BRIVANE_CLI_OLD"
fi
for old_build in ${old_builds[@]+"${old_builds[@]}"}; do
  [ -x "$old_build" ] || { echo "not a program: $old_build (BRIVANE_CLI_OLD)" >&2; exit 2; }
done

# Sets `work`: the folder given (the script's first argument), else a fresh temporary one removed on exit.
bench_workdir() {
  work="${1:-}"
  if [ -z "$work" ]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
  fi
}

# The label of a build in the figures: the name of the folder that holds its build/ tree.
build_label() {
  local path="$1"
  case "$path" in
    */build/*) path="${path%%/build/*}" ;;
  esac
  basename "$path"
}

# Every build as LABEL=PROGRAM, the older ones first, for scripts that time each build themselves.
builds=()
for old_build in ${old_builds[@]+"${old_builds[@]}"}; do builds+=("$(build_label "$old_build")=$(realpath "$old_build")"); done
builds+=("this build ($(build_label "$cli"))=$(realpath "$cli")")

side_by_side() {
  local rounds="$1" label="$2"
  shift 2
  local commands=() old
  for old in ${old_builds[@]+"${old_builds[@]}"}; do commands+=("$(build_label "$old")=$old $*"); done
  commands+=("this build ($(build_label "$cli"))=$cli $*")
  echo "== $label"
  python3 "$root/bench/interleaved.py" "$rounds" "${commands[@]}"
}
