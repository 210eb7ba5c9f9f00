#!/usr/bin/env python3
"""Prints the 1900-system serials of the dates written by hand into the date function tests.

From 1900-03-01 (serial 61) on a serial counts days since 1899-12-30, so Python's datetime is an
independent oracle. Run by hand: python3 tools/date_serials.py
"""
from datetime import date

BASE = date(1899, 12, 30)
DATES = [
    "2024-02-29", "2024-03-05", "2024-03-15",
    "2025-02-01", "2023-12-31", "2024-02-28", "1999-01-01", "3799-01-01", "2024-02-03", "9999-12-31",
    "2024-06-15", "2024-01-31", "2024-01-15", "2024-03-31", "2024-04-15", "2024-03-01", "2024-02-01",
    "2024-03-17", "2024-01-06", "2024-01-07", "2021-01-03", "2021-01-04", "2024-03-11", "2024-03-04",
    "2024-03-09", "2024-03-10", "2020-02-29", "2021-03-01", "2024-01-01", "2024-07-01", "1930-03-15",
]

for text in DATES:
    print(text, (date.fromisoformat(text) - BASE).days)
