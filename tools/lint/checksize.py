#!/usr/bin/env python3
"""Finds the production files and functions that have outgrown their size.

A production file is a source of src/ or tools/ that is not a test nor test
support (the same split as the reach check: *_test.cpp, *_testsupport.h, the
testing, tooltests, processtests and testdata folders). A file longer than
1,500 lines, or a function whose definition (from the line of its name to
its closing brace) is longer than 150 lines, is a fault unless the
allow-list names it, with the reason it stays:

  table   rows of data written as code (a table of keywords, operators,
          messages), where one row a line is the clearest form
  owned   under work of its own elsewhere; the split comes with that work

Row files (.def) are tables by design and are not counted.

Allow-list lines: "<path> <reason> [note]" for a file, "<path>
<Qualified::Name> <reason> [note]" for a function; "#" starts a comment.
Entries that no longer match a finding are reported as stale.

Usage:
  checksize.py <tree> [--allow FILE]     the check (exit 1 on a fault)
  checksize.py <tree> --list             every finding, one a line
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkreach  # noqa: E402

MAX_FILE_LINES = 1500
MAX_FUNCTION_LINES = 150
SOURCE_SUFFIXES = (".cpp", ".cc", ".h", ".hpp", ".inc")
REASONS = ("table", "owned")


class Bodies:
    """The sink of the parser that keeps the length of every function body."""

    def __init__(self):
        self.functions = {}  # (path, qualified) -> (line, lines), the longest of a name
        self.exports = set()

    def body(self, path, line, lines, qualified):
        key = (path, qualified)
        if key not in self.functions or self.functions[key][1] < lines:
            self.functions[key] = (line, lines)

    def reference(self, name, path, holder):
        pass

    def declaration(self, owner, name, flags):
        pass

    def definition(self, definition):
        pass


def production_files(root):
    for top in ("src", "tools"):
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            relative_folder = os.path.relpath(folder, root).replace(os.sep, "/")
            if relative_folder.startswith("tools/lint"):
                continue
            for name in sorted(files):
                relative = relative_folder + "/" + name
                if name.endswith(SOURCE_SUFFIXES) and not checkreach.is_test_path(relative):
                    yield relative


def findings(root):
    """(path, line, qualified name or None for the file, lines) of each file
    and function over its limit."""
    result = []
    for relative in production_files(root):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as stream:
            text = stream.read()
        count = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        if count > MAX_FILE_LINES:
            result.append((relative, 1, None, count))
        tokens, _ = checkreach.tokenize(text)
        sink = Bodies()
        checkreach.FileParser(relative, tokens, sink).parse()
        for (path, qualified), (line, lines) in sorted(sink.functions.items(),
                                                         key=lambda item: item[1][0]):
            if lines > MAX_FUNCTION_LINES:
                result.append((path, line, qualified, lines))
    return result


def read_allow(path):
    entries = {}
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if len(words) >= 2 and words[1] in REASONS:
                entries[(words[0], None)] = words[1]
            elif len(words) >= 3 and words[2] in REASONS:
                entries[(words[0], words[1])] = words[2]
            else:
                raise ValueError(f"{path}:{number}: want <path> [<name>] <reason> [note], "
                                 f"reason one of {', '.join(REASONS)}")
    return entries


def check(root, allow_path):
    """Lines of faults (unlisted findings) and of stale entries."""
    allowed = read_allow(allow_path) if allow_path else {}
    faults, matched = [], set()
    for path, line, qualified, lines in findings(root):
        key = (path, qualified)
        if key in allowed:
            matched.add(key)
            continue
        if qualified is None:
            faults.append(f"{path}: {lines} lines, more than {MAX_FILE_LINES}: split it along "
                          f"its sections, or name it in the allow-list with the reason it stays")
        else:
            faults.append(f"{path}:{line}: {qualified} is {lines} lines, more than "
                          f"{MAX_FUNCTION_LINES}: split it into named steps, or name it in the "
                          f"allow-list with the reason it stays")
    stale = [f"{path}{' ' + name if name else ''}: in the allow-list, but within its limit "
             f"or gone" for (path, name) in sorted(set(allowed) - matched,
                                                   key=lambda key: (key[0], key[1] or ""))]
    return faults, stale


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("tree")
    parser.add_argument("--allow")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args(argv)
    if args.list:
        for path, line, qualified, lines in findings(args.tree):
            print(f"{path}:{line}: {qualified or '(file)'} {lines} lines")
        return 0
    return checkreach.report(*check(args.tree, args.allow))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
