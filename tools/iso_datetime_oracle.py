#!/usr/bin/env python3
"""Writes tests/data/text/iso_datetime.tsv with Python's datetime as the oracle.

Rows "parse<TAB>text<TAB>serial": an ISO 8601 text (or a time of day alone) and its 1900-system serial
of the UTC instant, fractions of a second included. Rows "serial<TAB>serial<TAB>text": a serial and its
date and time to the second. Serials from 61 (1900-03-01) on count days from 1899-12-30, which is where
the 1900 system and the real calendar agree; so do serials before 1899-12-31, as openpyxl and
LibreOffice read them; in between, the fictitious 1900-02-29 makes them one less.
"""
import pathlib
from datetime import datetime, time, timedelta, timezone

BASE = datetime(1899, 12, 30)

PARSE = [
    "2024-01-15",
    "2024-01-15 10:30",
    "2024-01-15T10:30:00",
    "2024-01-15t10:30:05,5z",
    "2024-01-15T10:30+0100",
    "2024-01-15T10:30+01",
    "2024-01-15T10:30:00+02:00",
    "2024-01-15T00:30:00+02:00",
    "2024-01-15T23:30:00-05:30",
    "2024-02-29T12:00:00Z",
    "1900-03-01",
    "1900-03-01T00:00:00",
    "9999-12-31T23:59:59",
    "2000-02-29 23:59:59.999",
    "  2024-01-15T06:00\t",
    "1850-07-14",
    "1850-07-14T12:00:00.5",
    "1899-12-29T18:00",
    "1899-12-30T12:00",
    "1899-12-31T12:00",
    "1900-01-01",
    "1900-02-28T23:00",
    "0001-01-01",
    "1900-03-01T00:30+01:00",
    "10:10:10",
    "12:00:00.750",
    "23:59:59,999999",
    "00:00",
]

SERIALS = [61, 61.5, 45306, 45306.25, 45306.5, 45351.5, 45658, 45658.99999999, 2958465.99998843,
           36585.0000115741, 100000.123456]


def to_datetime(text):
    t = text.strip(" \t")
    t = t.replace("t", "T").replace("z", "Z").replace(",", ".")
    if t.endswith("Z"):
        t = t[:-1] + "+00:00"
    if len(t) > 2 and t[2] == ":":  # a time of day alone lies on the day of serial 0
        return datetime.combine(datetime(1899, 12, 31), time.fromisoformat(t))
    dt = datetime.fromisoformat(t)
    if dt.tzinfo is not None:
        dt = dt.astimezone(timezone.utc).replace(tzinfo=None)
    return dt


def serial_of(dt):
    days = (dt - BASE) / timedelta(days=1)
    return days - 1 if datetime(1899, 12, 31) <= dt < datetime(1900, 3, 1) else days


def main():
    rows = []
    for text in PARSE:
        serial = serial_of(to_datetime(text))
        rows.append(f"parse\t{text}\t{serial!r}")
    for serial in SERIALS:
        dt = BASE + timedelta(days=serial)
        dt = (dt + timedelta(microseconds=500_000)).replace(microsecond=0)
        rows.append(f"serial\t{serial!r}\t{dt:%Y-%m-%dT%H:%M:%S}")
    root = pathlib.Path(__file__).resolve().parent.parent
    (root / "tests/data/text/iso_datetime.tsv").write_text("\n".join(rows) + "\n", encoding="utf-8")


main()
