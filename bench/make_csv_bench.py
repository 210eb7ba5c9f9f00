#!/usr/bin/env python3
"""Writes the seeded 350,000 x 8 CSV table of the benchmarks: ids, dd/mm/yyyy dates, decimal-comma amounts
and short texts, ';'-separated with a header line. Usage: bench/make_csv_bench.py OUT.csv
"""
import random
import sys

random.seed(350)
words = ["norte", "sur", "este", "oeste", "centro", "alta", "baja"]
with open(sys.argv[1], "w") as f:
    f.write("id;fecha;importe;zona;cliente;cantidad;precio;nota\n")
    for r in range(1, 350_001):
        f.write("%d;%02d/%02d/%d;%d,%02d;%s;c%05d;%d;%d,%d;%s %s\n" % (
            r, random.randint(1, 28), random.randint(1, 12), random.randint(2015, 2025),
            random.randint(0, 99_999), random.randint(0, 99), random.choice(words), random.randint(0, 99_999),
            random.randint(1, 500), random.randint(0, 999), random.randint(0, 9),
            random.choice(words), random.choice(words)))
