"""What poppler reads back from a PDF's pages, for the hand-run scripts that set our pages beside
LibreOffice's: each page's words with their boxes, its text, the page count, and one line per check."""
import re
import subprocess


def words(pdf, page):
    """The words of a page (numbered from 1) as (xMin, yMin, xMax, yMax, text), in points from the top left."""
    out = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"],
                         capture_output=True, text=True).stdout
    return [(float(a), float(b), float(c), float(d), w) for a, b, c, d, w in
            re.findall(r'xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)<', out)]


def pages(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    return int(re.search(r"Pages:\s+(\d+)", out).group(1))


def text(pdf, page):
    """A page's text in the order it is drawn (`pdftotext -raw`)."""
    return subprocess.run(["pdftotext", "-raw", "-f", str(page), "-l", str(page), pdf, "-"],
                          capture_output=True, text=True).stdout


def check(ok, what, detail):
    print(("OK   " if ok else "DIFF ") + what + ": " + detail)
