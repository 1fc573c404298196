#!/usr/bin/env python3
"""Holds every #include of src/ to the map of the layers.

The map is the one of src/CMakeLists.txt, as the configure step writes it into
the build folder (layers.map): each library, the libraries it reaches through
its DEPS and DELAYLOADS, and its folders. A file belongs to the libraries of
the deepest folder of the map that holds it. It may include:

  - the headers of its own libraries and of every library they reach, directly
    or through others; tests (*_test.cpp, and everything in a tooltests,
    processtests or testdata folder) also those of the test-support libraries;
  - an _internal.h only from the folder of the map that holds that header;
  - a test-support header (*_testsupport.h) only from tests.

Every file of src/ must lie in a folder of the map. Prints one line per fault
and exits 1 when there is any.

Usage: checklayers.py <layers.map> <src folder>
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TEST_FOLDERS = {"tooltests", "processtests", "testdata"}


def read_map(path):
    kinds, reaches, folders = {}, {}, {}
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            words = line.split()
            if len(words) < 2:
                continue
            what, library, rest = words[0], words[1], words[2:]
            if what == "library":
                kinds[library] = rest[0] if rest else "system"
            elif what == "reaches":
                reaches[library] = set(rest) - {library}
            elif what == "folders":
                for folder in rest:
                    folders.setdefault(folder, []).append(library)
    return kinds, reaches, folders


def closure(reaches):
    """The libraries each library reaches, directly or through others."""
    result = {}
    for library in reaches:
        seen, todo = set(), [library]
        while todo:
            for other in reaches.get(todo.pop(), ()):
                if other not in seen:
                    seen.add(other)
                    todo.append(other)
        result[library] = seen | {library}
    return result


def owner_folder(relative_path, folders):
    """The deepest folder of the map that holds the path, or None."""
    parts = relative_path.split("/")[:-1]
    while parts:
        folder = "/".join(parts)
        if folder in folders:
            return folder
        parts.pop()
    return None


def is_test(relative_path):
    parts = relative_path.split("/")
    return (parts[-1].endswith(("_test.cpp", "_testsupport.h"))
            or any(p in TEST_FOLDERS for p in parts[:-1]))


def check(map_path, src):
    kinds, reaches, folders = read_map(map_path)
    reach = closure(reaches)
    testing = {library for library, kind in kinds.items() if kind == "testing"}
    faults = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            folder = owner_folder(relative, folders)
            if folder is None:
                faults.append(f"{relative}: its folder is in no library of the map")
                continue
            libraries = folders[folder]
            test = is_test(relative)
            with open(path, encoding="utf-8", errors="replace") as stream:
                for number, line in enumerate(stream, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    if not os.path.isfile(os.path.join(src, included)):
                        continue  # not a header of src/ (tests/support, generated)
                    where = f"{relative}:{number}: includes {included}"
                    target_folder = owner_folder(included, folders)
                    if target_folder is None:
                        faults.append(f"{where}, whose folder is in no library of the map")
                        continue
                    if included.endswith("_internal.h") and target_folder != folder:
                        faults.append(f"{where}, internal to {target_folder}")
                        continue
                    if included.endswith("_testsupport.h") and not test:
                        faults.append(f"{where}, test support outside the tests")
                        continue
                    targets = set(folders[target_folder])
                    for library in libraries:
                        allowed = set(reach.get(library, {library}))
                        if test:
                            allowed |= testing
                        if not targets & allowed:
                            faults.append(
                                f"{where}: {library} does not reach "
                                f"{' or '.join(sorted(targets))} in the map of the layers")
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    faults = check(sys.argv[1], sys.argv[2])
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross the map of the layers")
        return 1
    print("every include keeps to the map of the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
