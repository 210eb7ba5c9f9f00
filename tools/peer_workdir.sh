# Sourced by the hand-run scripts that set our output beside a peer's, after they set `root`: works in the
# folder given as the first argument (with a lo/ folder for the peer's files), else in a fresh temporary
# one removed on exit, and finds the Release brivane-cli as `cli` (BRIVANE_CLI, else built when missing).
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/lo"
cli="${BRIVANE_CLI:-$root/build/release/brivane-cli}"
[ -x "$cli" ] || "$root/run" --version >/dev/null
cd "$work"
