"""The Spanish form of an English formula, for the oracle scripts that give gnumeric the English form
and write the Spanish one into a test table: names translated through a table, ";" between arguments,
"\\" between the rows of an array constant, a decimal comma; quoted texts stay as they are."""
import re


def to_spanish(formula, names):
    out = []
    depth = 0
    i = 0
    while i < len(formula):
        c = formula[i]
        if c == '"':
            j = formula.index('"', i + 1)
            out.append(formula[i:j + 1])
            i = j + 1
            continue
        word = re.match(r"[A-Z][A-Z0-9.]*", formula[i:])
        if word and (i == 0 or not formula[i - 1].isalnum()):
            name = word.group(0)
            called = formula[i + len(name):i + len(name) + 1] == "("
            out.append(names.get(name, name) if called or name in ("TRUE", "FALSE") else name)
            i += len(name)
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        if c == ",":
            out.append(";")
        elif c == ";" and depth > 0:
            out.append("\\")
        elif c == "." and i > 0 and formula[i - 1].isdigit():
            out.append(",")
        else:
            out.append(c)
        i += 1
    return "=" + "".join(out)
