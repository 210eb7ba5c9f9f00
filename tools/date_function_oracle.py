#!/usr/bin/env python3
"""Writes tests/data/formula/date_functions.tsv: date function formulas (Spanish form) and their results.

Python's datetime and calendar give the calendar: from serial 61 (1900-03-01) on, a serial of the 1900
date system counts days since 1899-12-30. Every date argument and result stays from 61 on, so the
fictitious 1900-02-29 never enters. Arguments are written as serials; the rules of week numbers, working
days, DATEDIF and YEARFRAC are applied to the calendar parts Python gives.

Run by hand: python3 tools/date_function_oracle.py
Rows: formula<TAB>expected, the expected value the shortest repr of a double or an error literal.
"""
import calendar
import pathlib
import random
from datetime import date, datetime, timedelta

BASE = date(1899, 12, 30)
FIRST = 61  # 1900-03-01
LAST = 2958465  # 9999-12-31
OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "formula" / "date_functions.tsv"

rng = random.Random(20240315)
rows = []


def serial(d: date) -> int:
    return (d - BASE).days


def day_of(s: int) -> date:
    return BASE + timedelta(days=s)


def some_serial(lo=FIRST, hi=LAST) -> int:
    # Half the draws near today's dates, where spreadsheets live; the rest anywhere.
    if rng.random() < 0.5:
        return rng.randint(max(lo, 36000), min(hi, 56000))
    return rng.randint(lo, hi)


def number(x) -> str:
    return repr(float(x))


def spanish(x) -> str:
    """A number as formula text: decimal comma, enough digits to read back the same double."""
    text = "%.17g" % x
    return text.replace(".", ",")


def add(formula: str, expected):
    rows.append(f"{formula}\t{expected if isinstance(expected, str) else number(expected)}")


def add_edge_rows():
    """Results past 9999-12-31."""
    add(f"=FECHA.MES({LAST};1)", "#NUM!")
    add(f"=FIN.MES({LAST - 10};1)", "#NUM!")
    add("=FECHA(9999;12;32)", "#NUM!")


def round15(x: float) -> float:
    return float("%.15g" % x)


# DATE: months and days beyond their ranges move into other months and years.
for _ in range(300):
    y = rng.randint(1900, 9999) if rng.random() < 0.8 else rng.randint(0, 1899)
    m = rng.randint(-40, 40)
    d = rng.randint(-500, 500)
    year = y + 1900 if y <= 1899 else y
    total = year * 12 + (m - 1)
    yy, mm = divmod(total, 12)
    if not 1900 <= yy <= 9999:
        continue
    first = date(yy, mm + 1, 1)
    if serial(first) < FIRST:
        continue
    result = serial(first) + d - 1
    if result > LAST:
        add(f"=FECHA({y};{m};{d})", "#NUM!")
    elif result >= FIRST:
        add(f"=FECHA({y};{m};{d})", result)

# YEAR .. SECOND of a serial with a time of day in whole seconds.
for _ in range(200):
    s = some_serial(hi=LAST - 1)
    seconds = rng.randint(0, 86399)
    moment = datetime(1899, 12, 30) + timedelta(days=s, seconds=seconds)
    x = spanish(s + seconds / 86400)
    add(f"=AÑO({x})", moment.year)
    add(f"=MES({x})", moment.month)
    add(f"=DIA({x})", moment.day)
    add(f"=HORA({x})", moment.hour)
    add(f"=MINUTO({x})", moment.minute)
    add(f"=SEGUNDO({x})", moment.second)

# EDATE and EOMONTH.
for _ in range(300):
    s = some_serial()
    n = rng.randint(-2400, 2400)
    start = day_of(s)
    total = start.year * 12 + start.month - 1 + n
    yy, mm = divmod(total, 12)
    mm += 1
    for name, end_of_month in (("FECHA.MES", False), ("FIN.MES", True)):
        if yy > 9999:
            add(f"={name}({s};{n})", "#NUM!")
            continue
        if yy < 1900:
            continue
        last = calendar.monthrange(yy, mm)[1]
        result = serial(date(yy, mm, last if end_of_month else min(start.day, last)))
        if result >= FIRST:
            add(f"={name}({s};{n})", result)

# DAYS, WEEKDAY, WEEKNUM and ISOWEEKNUM.
WEEK_START = {1: 7, 2: 1, 11: 1, 12: 2, 13: 3, 14: 4, 15: 5, 16: 6, 17: 7}  # ISO weekday of the first day
for _ in range(200):
    s = some_serial()
    d = day_of(s)
    t = some_serial()
    add(f"=DIAS({t};{s})", t - s)
    iso = d.isoweekday()  # Monday 1 .. Sunday 7
    add(f"=DIASEM({s})", iso % 7 + 1)
    add(f"=DIASEM({s};1)", iso % 7 + 1)
    add(f"=DIASEM({s};2)", iso)
    add(f"=DIASEM({s};3)", iso - 1)
    for first in range(1, 8):
        add(f"=DIASEM({s};{10 + first})", (iso - first) % 7 + 1)
    january1 = date(d.year, 1, 1)
    # In 1900 the serials count the fictitious February 29 and start the year on a "Sunday".
    for kind, start_day in (WEEK_START.items() if d.year > 1900 else ()):
        offset = (january1.isoweekday() - start_day) % 7
        add(f"=NUM.DE.SEMANA({s};{kind})", ((d - january1).days + offset) // 7 + 1)
    if d.year > 1900 and s <= LAST - 3:
        add(f"=NUM.DE.SEMANA({s};21)", d.isocalendar()[1])
        add(f"=ISO.NUM.DE.SEMANA({s})", d.isocalendar()[1])


# NETWORKDAYS and NETWORKDAYS.INTL, counted day by day.
def working_days(a: int, b: int, weekend: set, holidays: set) -> int:
    lo, hi = min(a, b), max(a, b)
    count = sum(1 for x in range(lo, hi + 1) if day_of(x).isoweekday() not in weekend and x not in holidays)
    return count if b >= a else -count


WEEKEND_NUMBERS = {1: {6, 7}, 2: {7, 1}, 3: {1, 2}, 4: {2, 3}, 5: {3, 4}, 6: {4, 5}, 7: {5, 6},
                   11: {7}, 12: {1}, 13: {2}, 14: {3}, 15: {4}, 16: {5}, 17: {6}}
for _ in range(200):
    a = some_serial(lo=FIRST + 20000, hi=LAST - 20000)
    b = a + (rng.randint(-60, 60) if rng.random() < 0.7 else rng.randint(-15000, 15000))
    holidays = sorted({rng.randint(min(a, b) - 5, max(a, b) + 5) for _ in range(rng.randint(0, 4))})
    listed = holidays + holidays[:1]  # one listed twice
    array = "{" + ";".join(str(h) for h in listed) + "}" if listed else ""
    add(f"=DIAS.LAB({a};{b}{';' + array if array else ''})", working_days(a, b, {6, 7}, set(holidays)))
    code = rng.choice(list(WEEKEND_NUMBERS))
    add(f"=DIAS.LAB.INTL({a};{b};{code}{';' + array if array else ''})",
        working_days(a, b, WEEKEND_NUMBERS[code], set(holidays)))
    bits = "".join(rng.choice("0011") for _ in range(7))
    if bits != "1111111":
        weekend = {i + 1 for i, bit in enumerate(bits) if bit == "1"}
        add(f'=DIAS.LAB.INTL({a};{b};"{bits}"{";" + array if array else ""})',
            working_days(a, b, weekend, set(holidays)))


# DATEDIF and YEARFRAC from the calendar parts.
def month_length(year: int, month: int) -> int:
    return calendar.monthrange(year, month)[1]


def datedif(a: int, b: int, unit: str):
    p, q = day_of(a), day_of(b)
    months = (q.year - p.year) * 12 + q.month - p.month - (1 if q.day < p.day else 0)
    if unit == "y":
        return months // 12
    if unit == "m":
        return months
    if unit == "d":
        return b - a
    if unit == "ym":
        return months % 12
    if unit == "md":
        diff = q.day - p.day
        if diff >= 0:
            return diff
        before = 12 if q.month == 1 else q.month - 1
        return diff + month_length(q.year, before)
    # "yd"
    def anniversary(year):
        return serial(date(year, p.month, min(p.day, month_length(year, p.month))))
    s = anniversary(q.year)
    if s > b:
        s = anniversary(q.year - 1)
    return b - s


def yearfrac(a: int, b: int, basis: int) -> float:
    f, g = min(a, b), max(a, b)
    p, q = day_of(f), day_of(g)
    days = g - f
    base = (q.year - p.year) * 360 + (q.month - p.month) * 30
    if basis == 0:
        d1, d2 = p.day, q.day
        if p.month == 2 and d1 == month_length(p.year, 2):
            d1 = 30
            if q.month == 2 and d2 == month_length(q.year, 2):
                d2 = 30
        d2a = 30 if d2 == 31 and d1 > 29 else d2
        d1a = 30 if d1 == 31 else d1
        return round15((base + d2a - d1a) / 360)
    if basis == 1:
        within = p.year == q.year or (q.year == p.year + 1 and (q.month, q.day) <= (p.month, p.day))
        if within:
            leap = (p.year == q.year and calendar.isleap(p.year)) or \
                   (p.year != q.year and calendar.isleap(p.year) and f <= serial(date(p.year, 2, 29))) or \
                   (calendar.isleap(q.year) and serial(date(q.year, 2, 29)) <= g)
            return round15(days / (366 if leap else 365))
        spanned = serial(date(q.year + 1, 1, 1)) if q.year < 9999 else serial(date(9999, 12, 31)) + 1
        spanned -= serial(date(p.year, 1, 1))
        return round15(days / (spanned / (q.year - p.year + 1)))
    if basis == 2:
        return round15(days / 360)
    if basis == 3:
        return round15(days / 365)
    return round15((base + min(q.day, 30) - min(p.day, 30)) / 360)


YEAR_1902 = serial(date(1902, 1, 1))  # the rules read January 1 of the year before the end's
for _ in range(250):
    a = some_serial(lo=YEAR_1902, hi=LAST - 40000)
    # Month ends and February 29 are where the rules differ; draw them often.
    if rng.random() < 0.3:
        d = day_of(a)
        a = serial(date(d.year, d.month, month_length(d.year, d.month)))
    b = a + (rng.randint(0, 800) if rng.random() < 0.6 else rng.randint(0, 40000))
    for unit in ("y", "m", "d", "ym", "md", "yd"):
        add(f'=SIFECHA({a};{b};"{unit}")', datedif(a, b, unit))
    for basis in range(5):
        first, second = (a, b) if rng.random() < 0.5 else (b, a)
        add(f"=FRAC.AÑO({first};{second};{basis})", yearfrac(a, b, basis))

add_edge_rows()
OUT.parent.mkdir(parents=True, exist_ok=True)
OUT.write_text("\n".join(rows) + "\n", encoding="utf-8")
print(f"{len(rows)} rows written to {OUT}")
