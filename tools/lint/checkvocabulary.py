#!/usr/bin/env python3
"""Finds the feature and value numbers of the vocabulary that production code
writes by hand where their names exist.

The names are those of DataModelIds::tagFeatureEnum and tagValueEnum: the
ones the build writes from the row files of src/datamodel/vocabulary/
(tools/vocabulary/makeenums.py) and the ones vocabularyids.h declares itself.
A production file (under src/ or tools/, not a test, not test support) names a
number by hand when, outside comments and string literals, it holds

  a cast of a literal to either enumeration
                 static_cast<tagFeatureEnum>(210), tagValueEnum(5001),
                 As<tagFeatureEnum>(210)
  a literal given to a converter of its own kind
                 Feature(210), F(210), AttributeBytesFeatureId(210) for
                 features; Value(7364), V(7364), AttributeBytesValueId(7364)
                 for values
  a constant of its own named for a feature or a value
                 constexpr int kFeatMediaCol = 210;  (a name holding "Feat" or
                 "FEAT_", "Val" or "VAL_", and a number of that kind)
  a feature given in the list of a path builder
                 P({477, 210}), Path({kFeatFax, 210}), PathOf({210})

and the number is one that has a name. Other tables of plain numbers are not
seen; they read as data.

Some files must keep numbers: tables that a format or a peer fixes, code that
shows the number itself. The allow-list names each such file with its reason;
a line that no longer matches a finding is reported as stale.

Allow-list lines: "<path> <reason>"; "#" starts a comment.

Usage:
  checkvocabulary.py <tree> [--allow FILE]   the check (exit 1 on a fault)
  checkvocabulary.py <tree> --list           every finding, one a line
  checkvocabulary.py <tree> --count          findings and files, by part
"""
import argparse
import os
import re
import sys

TOKENS = re.compile(
    r"""(?P<lc>//[^\n]*)
    |(?P<bc>/\*.*?\*/)
    |(?P<raw>(?:u8|[uUL])?R"(?P<d>[^ ()\\\t\n]{0,16})\(.*?\)(?P=d)")
    |(?P<str>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
    |(?P<chr>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')""", re.S | re.X)

ENUM = r"(?:DataModelIds::)?tag(?P<kind>Feature|Value)Enum"
CAST = re.compile(r"\b(?:static_cast<\s*" + ENUM + r"\s*>|As<\s*" + ENUM.replace("kind", "kind2")
                  + r"\s*>|" + ENUM.replace("kind", "kind3") + r")\s*[({]\s*(?P<n>\d+)\s*[)}]")
CALL = re.compile(r"\b(?P<name>Feature|F|AttributeBytesFeatureId|Value|V|AttributeBytesValueId)"
                  r"\(\s*(?P<n>\d+)\s*\)")
CONSTANT = re.compile(r"\b(?P<name>\w*(?:Feat|FEAT_|Val|VAL_)\w*)\s*(?:=|\{)\s*(?P<n>\d+)\s*\}?\s*;")
FEATURE_CALLS = {"Feature", "F", "AttributeBytesFeatureId"}
PATH = re.compile(r"\b(?:P|Path|PathOf)\(\s*\{(?P<list>[^{}()]*)\}\s*\)")
LITERAL = re.compile(r"(?<![\w.])(?P<n>\d+)(?![\w.])")


def blank(text):
    """The text with comments and literals blanked, line breaks kept."""
    def keep_lines(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return TOKENS.sub(keep_lines, text)


def load_names(tree):
    sys.path.insert(0, os.path.join(tree, "tools", "vocabulary"))
    import makeenums  # noqa: E402  (the generator's own naming)
    import pathlib
    rows = pathlib.Path(tree, "src", "datamodel", "vocabulary")
    features = {n: name for n, (name, _) in makeenums.feature_names(rows).items()}
    values = {n: name for n, (name, _) in
              makeenums.value_names(rows, makeenums.feature_names(rows)).items()}
    header = open(os.path.join(tree, "src", "utilities", "utilitiesdll", "vocabularyids.h"),
                  encoding="utf-8").read()
    for enum, names in (("tagFeatureEnum", features), ("tagValueEnum", values)):
        body = re.search(r"enum " + enum + r"\b[^{]*\{(.*?)\};", header, re.S).group(1)
        for name, number in re.findall(r"\b((?:FEAT|VAL)_\w+)\s*=\s*(\d+)", blank(body)):
            names.setdefault(int(number), name)
    return features, values


def is_production(relative):
    name = os.path.basename(relative)
    if not name.endswith((".cpp", ".h")):
        return False
    if name.endswith(("_test.cpp", "_testsupport.h")) or name.startswith("test_"):
        return False
    parts = relative.split("/")
    return parts[0] in ("src", "tools") and not {"testing", "testdata", "tooltests",
                                                   "processtests"} & set(parts)


def findings_of(text, features, values):
    """(line, number, name) of each number written by hand."""
    text = blank(text)
    line_of = lambda at: text.count("\n", 0, at) + 1  # noqa: E731
    found = []
    for match in CAST.finditer(text):
        kind = match.group("kind") or match.group("kind2") or match.group("kind3")
        names = features if kind == "Feature" else values
        number = int(match.group("n"))
        if number in names:
            found.append((line_of(match.start()), number, names[number]))
    for match in CALL.finditer(text):
        names = features if match.group("name") in FEATURE_CALLS else values
        number = int(match.group("n"))
        if number in names:
            found.append((line_of(match.start()), number, names[number]))
    for match in CONSTANT.finditer(text):
        name = match.group("name")
        names = features if ("Feat" in name or "FEAT_" in name) else values
        number = int(match.group("n"))
        if number in names and name != names[number]:
            found.append((line_of(match.start()), number, names[number]))
    for match in PATH.finditer(text):
        for item in LITERAL.finditer(match.group("list")):
            number = int(item.group("n"))
            if number in features:
                at = match.start("list") + item.start()
                found.append((line_of(at), number, features[number]))
    return sorted(set(found))


def scan(tree, features, values):
    result = {}
    for top in ("src", "tools"):
        for root, dirs, files in os.walk(os.path.join(tree, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("build", "testdata"))
            for name in sorted(files):
                path = os.path.join(root, name)
                relative = os.path.relpath(path, tree).replace(os.sep, "/")
                if not is_production(relative):
                    continue
                with open(path, encoding="utf-8", errors="replace") as stream:
                    found = findings_of(stream.read(), features, values)
                if found:
                    result[relative] = found
    return result


def read_allow(path):
    allowed, faults = {}, []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split(None, 1)
            if len(parts) < 2:
                faults.append(f"{path}:{number}: an allowed file needs its reason")
                continue
            allowed[parts[0]] = parts[1]
    return allowed, faults


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("tree")
    parser.add_argument("--allow")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--count", action="store_true")
    args = parser.parse_args(argv)
    features, values = load_names(args.tree)
    result = scan(args.tree, features, values)
    if args.list:
        for relative, found in result.items():
            for line, number, name in found:
                print(f"{relative}:{line}: {number} is {name}")
        return 0
    if args.count:
        parts = {}
        for relative, found in result.items():
            part = "tools/qdhost" if relative.startswith("tools/qdhost/") else relative.split("/")[0]
            count, files = parts.get(part, (0, 0))
            parts[part] = (count + len(found), files + 1)
        for part, (count, files) in sorted(parts.items()):
            print(f"{part}: {count} number(s) in {files} file(s)")
        return 0
    allowed, faults = read_allow(args.allow) if args.allow else ({}, [])
    for relative, found in result.items():
        if relative in allowed:
            continue
        for line, number, name in found:
            faults.append(f"{relative}:{line}: writes {number} by hand; its name is {name}")
    for relative in allowed:
        if relative not in result:
            faults.append(f"allow-list: {relative} writes no vocabulary number by hand any more")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s): name the vocabulary's numbers "
              "(DataModelIds::FEAT_..., VAL_...) or allow the file with its reason")
        return 1
    print("every vocabulary number of the production code is written by its name")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
