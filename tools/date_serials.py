#!/usr/bin/env python3
"""Prints the 1900-system serials of the dates written by hand into the date function tests.

From 1900-03-01 (serial 61) on a serial counts days since 1899-12-30, so Python's datetime is an
independent oracle. Run by hand: python3 tools/date_serials.py
"""
from datetime import date

BASE = date(1899, 12, 30)
DATES = [
    "2024-02-29", "2024-03-05", "2024-03-15",
]

for text in DATES:
    print(text, (date.fromisoformat(text) - BASE).days)
