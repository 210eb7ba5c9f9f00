"""The one way the hand-run peer scripts (Python) start LibreOffice: `soffice(args, recalc=False)` runs
`soffice --headless ARGS` with a profile folder of this run's own, made on first use and removed when
the script ends, so that no two runs share a profile and none is left behind. `recalc=True` takes a
second profile of the run's that recalculates every file on loading. tools/libreoffice.sh is the same
rule for the shell scripts."""
import atexit
import pathlib
import shutil
import subprocess
import tempfile

_RECALC_ON_LOAD = ('<?xml version="1.0" encoding="UTF-8"?><oor:items xmlns:oor="http://openoffice.org/2001/registry">'
                   '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" '
                   'oor:op="fuse"><value>0</value></prop></item></oor:items>')
_profiles = None


def _profile(recalc):
    global _profiles
    if _profiles is None:
        _profiles = pathlib.Path(tempfile.mkdtemp(prefix="lo-run."))
        atexit.register(shutil.rmtree, _profiles, True)
    profile = _profiles / ("recalc" if recalc else "plain")
    if recalc and not (profile / "user").exists():
        (profile / "user").mkdir(parents=True)
        (profile / "user/registrymodifications.xcu").write_text(_RECALC_ON_LOAD)
    return profile


def soffice(args, recalc=False, **kwargs):
    """subprocess.run of soffice --headless with ARGS (strings or paths) and this run's profile; keyword
    arguments go to subprocess.run (check=True unless given)."""
    kwargs.setdefault("check", True)
    command = ["soffice", "--headless", "-env:UserInstallation=" + _profile(recalc).as_uri()]
    return subprocess.run(command + [str(a) for a in args], **kwargs)
