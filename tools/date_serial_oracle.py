#!/usr/bin/env python3
"""Writes tests/data/numfmt/date_serials.tsv: serials from 61 on, and below 0, with their calendar parts, from Python's datetime.

From serial 61 (1900-03-01) on, a serial of the 1900 date system counts days since 1899-12-30, and so
does a negative serial, as openpyxl and LibreOffice read one, so datetime arithmetic is an independent
oracle. Run by hand: python3 tools/date_serial_oracle.py
Columns: serial (shortest repr), year, month, day, hour, minute, second, weekday (1 = Sunday).
Besides a seeded sample, the table holds the dates that the date function tests write as serials.
"""
import datetime
import pathlib
import random

BASE = datetime.datetime(1899, 12, 30)
# The dates whose serials the date function tests write by hand.
TEST_DATES = [
    "2024-02-29", "2024-03-05", "2024-03-15",
    "2025-02-01", "2023-12-31", "2024-02-28", "1999-01-01", "3799-01-01", "2024-02-03", "9999-12-31",
    "2024-06-15", "2024-01-31", "2024-01-15", "2024-03-31", "2024-04-15", "2024-03-01", "2024-02-01",
    "2024-03-17", "2024-01-06", "2024-01-07", "2021-01-03", "2021-01-04", "2024-03-11", "2024-03-04",
    "2024-03-09", "2024-03-10", "2020-02-29", "2021-03-01", "2024-01-01", "2024-07-01", "1930-03-15",
]
OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "numfmt" / "date_serials.tsv"


def row(moment: datetime.datetime) -> str:
    delta = moment - BASE
    seconds = delta.days * 86400 + delta.seconds
    serial = seconds / 86400
    weekday = (moment.isoweekday() % 7) + 1  # isoweekday: Monday 1 .. Sunday 7
    return "\t".join(
        str(v)
        for v in (repr(serial), moment.year, moment.month, moment.day, moment.hour, moment.minute,
                  moment.second, weekday)
    )


def main() -> None:
    rng = random.Random(20250101)
    moments = [
        datetime.datetime(1900, 3, 1),
        datetime.datetime(1904, 2, 29, 23, 59, 59),
        datetime.datetime(2000, 2, 29, 12),
        datetime.datetime(2100, 3, 1),
        datetime.datetime(9999, 12, 31, 23, 59, 59),
        datetime.datetime(1899, 12, 29),
        datetime.datetime(1899, 12, 29, 18),
        datetime.datetime(1850, 7, 14),
        datetime.datetime(1850, 7, 14, 12, 30, 15),
        datetime.datetime(1600, 2, 29, 12),
        datetime.datetime(1, 1, 1),
    ]
    moments += [datetime.datetime.fromisoformat(text) for text in TEST_DATES]
    start = datetime.datetime(1900, 3, 1)
    span = (datetime.datetime(9999, 12, 31) - start).days
    for _ in range(300):
        moments.append(start + datetime.timedelta(days=rng.randrange(span), seconds=rng.randrange(86400)))
    lines = ["# made by tools/date_serial_oracle.py; not edited by hand"] + [row(m) for m in moments]
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
