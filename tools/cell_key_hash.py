#!/usr/bin/env python3
"""Prints the hash of formula cell keys as the dependency graph defines it (FNV-1a 64 over the sheet id,
FNV-1a 64 over (row << 32 | col) little-endian, combined); the values the graph tests expect."""
import sys

MASK = (1 << 64) - 1


def fnv1a(data, h=0xCBF29CE484222325):
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & MASK
    return h


def cell_key_hash(sheet, row, col):
    h = fnv1a(sheet.encode())
    k = fnv1a((((row & 0xFFFFFFFF) << 32) | (col & 0xFFFFFFFF)).to_bytes(8, "little"))
    return h ^ ((k + 0x9E3779B97F4A7C15 + ((h << 6) & MASK) + (h >> 2)) & MASK)


if __name__ == "__main__":
    for sheet, row, col in [("s1", 2, 1), ("s10", 1048576, 16384)]:
        print(sheet, row, col, cell_key_hash(sheet, row, col))
