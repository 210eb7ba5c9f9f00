#!/usr/bin/env bash
# Checks the names of tests/data/xml/ against libxml2 (xmllint --noout), run by hand:
#   ok_*      well-formed for xmllint too
#   bad_*     refused by xmllint too
#   lenient_* refused by xmllint although the pull scanner reads them, by design
#   refused_* well-formed for xmllint but refused by the readers for safety (document types)
# Prints each file whose name xmllint contradicts and exits 1 when there is one.
set -uo pipefail
dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/data/xml"
status=0
for file in "$dir"/*.xml; do
  name="$(basename "$file")"
  if xmllint --noout --nonet --huge "$file" >/dev/null 2>&1; then wellFormed=yes; else wellFormed=no; fi
  case "$name" in
    ok_*|refused_*) expected=yes ;;
    bad_*|lenient_*) expected=no ;;
    *) echo "unnamed kind: $name"; status=1; continue ;;
  esac
  if [ "$wellFormed" != "$expected" ]; then
    echo "xmllint disagrees with $name (well-formed: $wellFormed)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "xmllint agrees with every name in $dir"
exit $status
