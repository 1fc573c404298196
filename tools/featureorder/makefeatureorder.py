#!/usr/bin/env python3
"""Writes the compiled-in feature order of the constraint engine as a row file.

Usage: makefeatureorder.py <text with the numbered rows> [<output file>]

The input holds the rows as numbered lines, each a path of one to four quoted
keywords, outermost first, separated by " / ":
    12. "vdrv-device-black-and-white-only"
    13. "installable-options-actual-col" / "installable-hold-for-authentication-actual"
The rows are the numbered lines that follow the line starting "The rows, in
order" up to the next blank-line-separated heading. The output file defaults to
src/datamodel/datamodeldll/featureorder.def of this repository; it is committed
and this script is run again only when the rows change.
"""

import pathlib
import re
import sys

HEADER = """\
// Compiled-in feature order of the constraint engine, one path a row, in order.
// Columns: one to four feature keywords, outermost level first. A feature later
// in the order gives way first when a constraint must change one of two features.
"""

ROW = re.compile(r'^(\d+)\. ("[^"]+"(?: / "[^"]+")*)\s*$')


def read_rows(text):
    rows = []
    started = False
    for line in text.splitlines():
        if line.startswith("The rows, in order"):
            started = True
            continue
        if not started:
            continue
        if line.startswith("**"):
            break
        match = ROW.match(line)
        if not match:
            continue
        number = int(match.group(1))
        if number != len(rows) + 1:
            raise SystemExit(f"row {number} out of order")
        rows.append(re.findall(r'"([^"]+)"', match.group(2)))
    return rows


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    rows = read_rows(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    root = pathlib.Path(__file__).resolve().parents[2]
    out = (pathlib.Path(sys.argv[2]) if len(sys.argv) > 2
           else root / "src/datamodel/datamodeldll/featureorder.def")
    lines = [HEADER]
    for keywords in rows:
        if not 1 <= len(keywords) <= 4:
            raise SystemExit(f"a row of {len(keywords)} levels")
        lines.append("QD_FEATURE_ORDER_ROW(" + ", ".join(f'u"{k}"' for k in keywords) + ")\n")
    out.write_text("".join(lines), encoding="utf-8")
    print(f"{len(rows)} rows written to {out}")


if __name__ == "__main__":
    main()
