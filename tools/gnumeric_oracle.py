#!/usr/bin/env python3
"""Writes tests/data/formula/gnumeric_oracle.tsv: statistical, financial and distribution formulas with
the results gnumeric gives, which a test compares with ours.

Run by hand (needs Debian's gnumeric for ssconvert): python3 tools/gnumeric_oracle.py
Each case pairs the formula a test writes (Spanish form) with the same call in gnumeric's English
syntax; gnumeric recalculates them all. The figures of tests/formula/functions/*_test.cpp that cite
gnumeric come from this table.
Lines: "case<TAB>formula<TAB>number|text|error<TAB>value".
"""
import os
import pathlib
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "formula" / "gnumeric_oracle.tsv"

CASES = [
    # descriptive statistics and order statistics
    ("=DESVEST(1;2;3;4)", "=STDEV(1,2,3,4)"),
    ("=DESVEST.P(1;2;3;4)", "=STDEVP(1,2,3,4)"),
    ("=VAR(1000000001;1000000002;1000000003)", "=VAR(1000000001,1000000002,1000000003)"),
    ("=COEF.DE.CORREL({1;2;3;4;5};{2;4;5;4;5})", "=CORREL({1,2,3,4,5},{2,4,5,4,5})"),
    ("=PENDIENTE({2;4;5;4;5};{1;2;3;4;5})", "=SLOPE({2,4,5,4,5},{1,2,3,4,5})"),
    ("=INTERSECCION.EJE({2;4;5;4;5};{1;2;3;4;5})", "=INTERCEPT({2,4,5,4,5},{1,2,3,4,5})"),
    ("=PERCENTIL({15;20;35;40;50};0,4)", "=PERCENTILE({15,20,35,40,50},0.4)"),
    ("=CUARTIL({1;2;3;4};1)", "=QUARTILE({1,2,3,4},1)"),
    # financial
    ("=PAGO(0,05/12;360;200000)", "=PMT(0.05/12,360,200000)"),
    ("=PAGO(0,05/12;360;200000;0;1)", "=PMT(0.05/12,360,200000,0,1)"),
    ("=VA(0,1;2;-100)", "=PV(0.1,2,-100)"),
    ("=VF(0,1;2;-100;0;1)", "=FV(0.1,2,-100,0,1)"),
    ("=NPER(0,01;-100;1000)", "=NPER(0.01,-100,1000)"),
    ("=TASA(10;-100;800)", "=RATE(10,-100,800)"),
    ("=VNA(0,1;100;100)", "=NPV(0.1,100,100)"),
    ("=TIR({-100;60;60})", "=IRR({-100,60,60})"),
    ("=TIR({-100;110})", "=IRR({-100,110})"),
    # distributions and cash-flow schedules
    ("=DISTR.NORM.N(1;0;1;VERDADERO)", "=NORMDIST(1,0,1,TRUE)"),
    ("=DISTR.NORM.N(3;1;2;FALSO)", "=NORMDIST(3,1,2,FALSE)"),
    ("=INV.NORM(0,975;0;1)", "=NORMINV(0.975,0,1)"),
    ("=INV.NORM(0,01;0;1)", "=NORMINV(0.01,0,1)"),
    ("=INV.NORM(0,9;10;2)", "=NORMINV(0.9,10,2)"),
    ("=INV.NORM(1E-10;0;1)", "=NORMINV(1e-10,0,1)"),
    ("=INV.NORM(0,999;0;1)", "=NORMINV(0.999,0,1)"),
    ("=PRUEBA.T.N({1;2;3;4};{2;3;4;5};2;2)", "=TTEST({1,2,3,4},{2,3,4,5},2,2)"),
    ("=PRUEBA.T.N({1;2;3;4};{2;3;4;5};1;2)", "=TTEST({1,2,3,4},{2,3,4,5},1,2)"),
    ("=PRUEBA.T.N({1;2;3;4;5};{2;4;3;8;9};2;1)", "=TTEST({1,2,3,4,5},{2,4,3,8,9},2,1)"),
    ("=PRUEBA.T.N({1;2;3};{4;5;9;12};2;3)", "=TTEST({1,2,3},{4,5,9,12},2,3)"),
    ("=PRUEBA.T.N({1;2;3};{4;5;9;12};1;2)", "=TTEST({1,2,3},{4,5,9,12},1,2)"),
    ("=PRUEBA.T.N({10;12;14;20;25;30};{11;11;13;15;16;40};2;1)", "=TTEST({10,12,14,20,25,30},{11,11,13,15,16,40},2,1)"),
    ("=PAGOINT(0,1;2;3;1000)", "=IPMT(0.1,2,3,1000)"),
    ("=PAGOINT(0,1;2;3;1000;0;1)", "=IPMT(0.1,2,3,1000,0,1)"),
    ("=PAGOINT(0,05/12;10;360;200000;-5000)", "=IPMT(0.05/12,10,360,200000,-5000)"),
    ("=PAGOPRIN(0,1;1;3;1000)", "=PPMT(0.1,1,3,1000)"),
    ("=PAGOPRIN(0,1;3;3;1000;0;1)", "=PPMT(0.1,3,3,1000,0,1)"),
    ("=VNA.NO.PER(0,1;{-1000;1100};{40000;40365})", "=XNPV(0.1,{-1000,1100},{40000,40365})"),
    ("=VNA.NO.PER(0,08;{-1000;300;400;500};{40000;40100;40300;40700})",
     "=XNPV(0.08,{-1000,300,400,500},{40000,40100,40300,40700})"),
    ("=TIR.NO.PER({-1000;1100};{40000;40365})", "=XIRR({-1000,1100},{40000,40365})"),
    ("=TIR.NO.PER({-1000;300;400;500};{40000;40100;40300;40700})",
     "=XIRR({-1000,300,400,500},{40000,40100,40300,40700})"),
]


def workbook(formulas):
    cells = "".join(
        f'<gnm:Cell Row="{row}" Col="0">{escape(formula)}</gnm:Cell>' for row, formula in enumerate(formulas))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
            '<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>'
            '<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name>'
            f'<gnm:MaxCol>0</gnm:MaxCol><gnm:MaxRow>{len(formulas) - 1}</gnm:MaxRow>'
            f'<gnm:Cells>{cells}</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n')


def main():
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "cases.gnumeric")
        target = os.path.join(folder, "cases.csv")
        with open(source, "w", encoding="utf-8") as f:
            f.write(workbook([english for _, english in CASES]))
        subprocess.run(["ssconvert", "--recalc", source, target], check=True, capture_output=True)
        with open(target, encoding="utf-8") as f:
            results = [line.split(",")[0].strip() for line in f.read().splitlines()]
    if len(results) != len(CASES):
        sys.exit(f"expected {len(CASES)} results, got {len(results)}")
    lines = ["# Made by tools/gnumeric_oracle.py from gnumeric's results; not edited by hand."]
    for (spanish, _), result in zip(CASES, results):
        if result.startswith("#"):
            kind = "error"
        else:
            try:
                float(result)
                kind = "number"
            except ValueError:
                kind = "text"
        lines.append(f"case\t{spanish}\t{kind}\t{result}")
    OUT.write_text("\n".join(lines) + "\n", encoding="utf-8")

if __name__ == "__main__":
    main()
