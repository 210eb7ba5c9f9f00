#!/usr/bin/env python3
"""Writes tests/data/formula/cell_key_hash.tsv: the hash of formula cell keys as the dependency graph
defines it (FNV-1a 64 over the sheet id, FNV-1a 64 over (row << 32 | col) little-endian, combined),
computed here independently of the C++ code. Run by hand: python3 tools/cell_key_hash.py
Columns: sheet id, row, column, hash in decimal.
"""
import pathlib

MASK = (1 << 64) - 1
OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "formula" / "cell_key_hash.tsv"
KEYS = [("s1", 2, 1), ("s10", 1048576, 16384), ("s1", 1, 1), ("s2", 1, 1), ("s1", 1, 2), ("s123", 65536, 256)]


def fnv1a(data, h=0xCBF29CE484222325):
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & MASK
    return h


def cell_key_hash(sheet, row, col):
    h = fnv1a(sheet.encode())
    k = fnv1a((((row & 0xFFFFFFFF) << 32) | (col & 0xFFFFFFFF)).to_bytes(8, "little"))
    return h ^ ((k + 0x9E3779B97F4A7C15 + ((h << 6) & MASK) + (h >> 2)) & MASK)


def main():
    lines = ["# Made by tools/cell_key_hash.py; not edited by hand."]
    lines += [f"{sheet}\t{row}\t{col}\t{cell_key_hash(sheet, row, col)}" for sheet, row, col in KEYS]
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
