# Sourced by the hand-run XLSX checks (tools/xlsx_cross_check.sh, tools/xlsx_write_check.sh): the
# programs they need and their work folder (LibreOffice is started through tools/libreoffice.sh).

# Exits with a message when python3, xmllint, ssconvert, soffice or /usr/bin/python3's openpyxl is missing.
require_xlsx_oracles() {
  local tool
  for tool in python3 xmllint ssconvert soffice; do
    command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
  done
  /usr/bin/python3 -c "import openpyxl" 2>/dev/null || { echo "missing: openpyxl for /usr/bin/python3"; exit 1; }
}

# xlsx_check_workdir [DIR]: sets `work` to DIR, or to a fresh temporary folder removed on exit.
xlsx_check_workdir() {
  work="${1:-}"
  if [ -z "$work" ]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
  fi
  mkdir -p "$work"
}
