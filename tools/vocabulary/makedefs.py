#!/usr/bin/env python3
"""Writes the vocabulary row files of the core library from tab-separated tables.

Usage: makedefs.py <folder with features.tsv, capabilities.tsv, values.tsv> [<output folder>]

The output folder defaults to src/datamodel/vocabulary/ of this repository. One
row file is written per filler (featurerows01.def .. featurerows15.def,
capabilityrows01.def .. capabilityrows16.def, valuerows01.def .. valuerows24.def),
one row a line, in the order of the tables. The row files are committed; this
script is run again only when the tables change.

Columns of the tables:
  features.tsv      filler pos name enum form vt syn mode p1..p16 same
  capabilities.tsv  filler pos name feature type vt syn flag list
  values.tsv        filler num name features
"""

import csv
import pathlib
import sys

FEATURE_HEADER = """\
// Compiled-in feature rows of the {ordinal} feature filler, in the order they are added.
// Columns: keyword, feature, list form (1: the entry describes one item of a list
// feature), value type, CPSS syntax, mode, the sixteen policies (capability source,
// CPSS-defined flag, required, immutable, status, Vpif, code-driven, DEVMODE, saved
// settings, default settings, driver defaults, stock list, capabilities validation,
// state-only, parent type, default-name flag), then the features that share its values.
"""

CAPABILITY_HEADER = """\
// Compiled-in capability rows of the {ordinal} capability filler, in the order they are added.
// Columns: name, feature, capability type, value type, CPSS syntax, CPSS-defined flag,
// list form (1: the entry describes item 0 of the capability's list of values).
"""

VALUE_HEADER = """\
// Compiled-in value rows of the {ordinal} value filler, in the order they are added.
// Columns: value number, keyword, then the features the value belongs to.
"""

ORDINALS = [
    "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth",
    "ninth", "tenth", "eleventh", "twelfth", "thirteenth", "fourteenth", "fifteenth",
    "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth",
    "twenty-first", "twenty-second", "twenty-third", "twenty-fourth",
]


def read_table(folder, name):
    with open(folder / name, newline="", encoding="ascii") as stream:
        return list(csv.DictReader(stream, delimiter="\t"))


def quote(text):
    if '"' in text or "\\" in text:
        raise ValueError(f"keyword needs escaping: {text!r}")
    return f'"{text}"'


def group_by_filler(rows):
    fillers = {}
    for row in rows:
        fillers.setdefault(int(row["filler"]), []).append(row)
    return fillers


def write(path, header, lines):
    path.write_text(header + "".join(line + "\n" for line in lines), encoding="ascii")


def feature_line(row):
    columns = [quote(row["name"]), row["enum"], "1" if row["form"] == "list" else "0",
               row["vt"], row["syn"], row["mode"]]
    columns += [row[f"p{i}"] for i in range(1, 17)]
    if row["same"]:
        columns += row["same"].split(",")
    return "QD_FEATURE_ROW(" + ", ".join(columns) + ")"


def capability_line(row):
    columns = [quote(row["name"]), row["feature"], row["type"], row["vt"], row["syn"],
               row["flag"], row["list"]]
    return "QD_CAPABILITY_ROW(" + ", ".join(columns) + ")"


def value_line(row):
    columns = [row["num"], quote(row["name"])] + row["features"].split(",")
    return "QD_VALUE_ROW(" + ", ".join(columns) + ")"


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    source = pathlib.Path(argv[1])
    target = (pathlib.Path(argv[2]) if len(argv) > 2 else
              pathlib.Path(__file__).resolve().parents[2] / "src" / "datamodel" / "vocabulary")
    kinds = [
        ("features.tsv", "featurerows", FEATURE_HEADER, feature_line),
        ("capabilities.tsv", "capabilityrows", CAPABILITY_HEADER, capability_line),
        ("values.tsv", "valuerows", VALUE_HEADER, value_line),
    ]
    for table, stem, header, make_line in kinds:
        fillers = group_by_filler(read_table(source, table))
        for number in sorted(fillers):
            write(target / f"{stem}{number:02d}.def",
                  header.format(ordinal=ORDINALS[number - 1]),
                  [make_line(row) for row in fillers[number]])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
