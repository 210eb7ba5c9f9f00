# Sourced by the hand-run peer scripts (bash) that start LibreOffice, after any EXIT trap of their own:
# "${libreoffice[@]}" ARGS... runs `soffice --headless` with a profile folder of this run's own, made here
# and removed when the script exits (after what its own trap did), so that no two runs, of one script or
# of two, share a profile and none is left behind. "${libreoffice_recalc[@]}" takes a second profile of
# the run's that recalculates every file on loading, as value checks need. As one command line (for a
# timer that runs it through sh): "${libreoffice[*]}". tools/libreoffice.py is the same rule for Python.
libreoffice_profiles="$(mktemp -d "${TMPDIR:-/tmp}/lo-run.XXXXXX")"
libreoffice_cleanup() { rm -rf "$libreoffice_profiles"; }
libreoffice_earlier_exit="$(trap -p EXIT)"
libreoffice_earlier_exit="${libreoffice_earlier_exit#trap -- }"
eval "libreoffice_earlier_exit=${libreoffice_earlier_exit% EXIT}"
trap "libreoffice_cleanup; $libreoffice_earlier_exit" EXIT

mkdir -p "$libreoffice_profiles/recalc/user"
printf '%s' '<?xml version="1.0" encoding="UTF-8"?><oor:items xmlns:oor="http://openoffice.org/2001/registry">' \
  '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse">' \
  '<value>0</value></prop></item></oor:items>' >"$libreoffice_profiles/recalc/user/registrymodifications.xcu"
libreoffice=(soffice --headless "-env:UserInstallation=file://$libreoffice_profiles/plain")
libreoffice_recalc=(soffice --headless "-env:UserInstallation=file://$libreoffice_profiles/recalc")
