# Sourced by the hand-run XLSX checks (tools/xlsx_cross_check.sh, tools/xlsx_write_check.sh): the
# programs they need, and a LibreOffice profile that recalculates every .xlsx it loads.

# Exits with a message when python3, xmllint, ssconvert, soffice or /usr/bin/python3's openpyxl is missing.
require_xlsx_oracles() {
  local tool
  for tool in python3 xmllint ssconvert soffice; do
    command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
  done
  /usr/bin/python3 -c "import openpyxl" 2>/dev/null || { echo "missing: openpyxl for /usr/bin/python3"; exit 1; }
}

# recalculating_lo_profile DIR: a LibreOffice profile in DIR that recalculates every .xlsx on load.
recalculating_lo_profile() {
  mkdir -p "$1/user"
  cat > "$1/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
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
