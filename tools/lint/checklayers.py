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

Where a library groups its folders into tiers (TIER in its FOLDERS), a file of
one of its folders, tests aside, includes the headers of that library only from
its own folder and from lower tiers: an include that goes up a tier, or across
to another folder of its tier, is a fault unless the allow-list names it. Each
line of the allow-list is "<folder> -> <header or folder>: <reason>"; a line
that no include needs any more is a fault too.

Every file of src/ must lie in a folder of the map. With --tools, the files of
tools/ are held to the map as well: a tool's folder (tools/<name>) includes
the headers of src/ only of the libraries that the map's "tool" line of that
folder names, and of every library they reach.

Prints one line per fault and exits 1 when there is any.

Usage: checklayers.py <layers.map> <src folder> [<allow-list>] [--tools <tools folder>]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TEST_FOLDERS = {"tooltests", "processtests", "testdata"}


def read_map(path):
    kinds, reaches, folders, tiers, tools = read_full_map(path)
    return kinds, reaches, folders


def read_full_map(path):
    """The map with its tiers ({library: {folder: tier}}) and its tools
    ({tool folder: libraries it links})."""
    kinds, reaches, folders, tiers, tools = {}, {}, {}, {}, {}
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
            elif what == "tiers":
                for item in rest:
                    folder, _, tier = item.rpartition("=")
                    tiers.setdefault(library, {})[folder] = int(tier)
            elif what == "tool":
                tools.setdefault(library, set()).update(rest)
    return kinds, reaches, folders, tiers, tools


def read_allow_list(path):
    """{(folder, header or folder): reason} of the allow-list; malformed lines
    are returned as faults."""
    allowed, faults = {}, []
    if not path:
        return allowed, faults
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            match = re.match(r"^(\S+)\s+->\s+(\S+):\s*(\S.*)$", text)
            if not match:
                faults.append(f"{os.path.basename(path)}:{number}: not "
                              "\"<folder> -> <header or folder>: <reason>\"")
                continue
            allowed[(match.group(1), match.group(2))] = match.group(3)
    return allowed, faults


def includes_of_src(path, src):
    """(line number, header) of each #include of `path` that names a header
    of src/ (the others: tests/support, generated ones, a tool's own)."""
    with open(path, encoding="utf-8", errors="replace") as stream:
        for number, line in enumerate(stream, 1):
            match = INCLUDE.match(line)
            if match and os.path.isfile(os.path.join(src, match.group(1))):
                yield number, match.group(1)


def tier_fault(folder, included, target_folder, libraries, tiers, allowed, used):
    """The fault of an include that goes up or across the tiers of one of the
    libraries, or None."""
    for library in libraries:
        order = tiers.get(library)
        if not order or folder not in order or target_folder not in order:
            continue
        if target_folder == folder or order[target_folder] < order[folder]:
            continue
        for key in ((folder, included), (folder, target_folder)):
            if key in allowed:
                used.add(key)
                return None
        direction = "up" if order[target_folder] > order[folder] else "across"
        return (f"goes {direction} from tier {order[folder]} to tier "
                f"{order[target_folder]} of {library}")
    return None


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


def check(map_path, src, allow_path=None, tools_path=None):
    kinds, reaches, folders, tiers, tools = read_full_map(map_path)
    reach = closure(reaches)
    testing = {library for library, kind in kinds.items() if kind == "testing"}
    allowed, faults = read_allow_list(allow_path)
    used = set()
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
            for number, included in includes_of_src(path, src):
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
                    reached = set(reach.get(library, {library}))
                    if test:
                        reached |= testing
                    if not targets & reached:
                        faults.append(
                            f"{where}: {library} does not reach "
                            f"{' or '.join(sorted(targets))} in the map of the layers")
                if not test:
                    fault = tier_fault(folder, included, target_folder, libraries, tiers,
                                       allowed, used)
                    if fault:
                        faults.append(f"{where}, which {fault}")
    for key in sorted(set(allowed) - used):
        faults.append(f"allow-list: {key[0]} -> {key[1]} is needed by no include")
    if tools_path:
        faults.extend(check_tools(tools_path, src, folders, reach, testing, tools))
    return faults


def check_tools(tools_path, src, folders, reach, testing, tools):
    """The faults of the includes of tools/ against the libraries each tool
    folder links."""
    faults = []
    for root, _, names in os.walk(tools_path):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, tools_path).replace(os.sep, "/")
            tool = relative.split("/")[0]
            if "/" not in relative or tool == "lint":
                continue
            where_file = f"tools/{relative}"
            if tool not in tools:
                faults.append(f"{where_file}: its folder is no tool of the map")
                continue
            reached = set()
            for library in tools[tool]:
                reached |= reach.get(library, {library})
            if is_test(relative):
                reached |= testing
            for number, included in includes_of_src(path, src):
                where = f"{where_file}:{number}: includes {included}"
                target_folder = owner_folder(included, folders)
                if target_folder is None:
                    faults.append(f"{where}, whose folder is in no library of the map")
                    continue
                if included.endswith("_internal.h"):
                    faults.append(f"{where}, internal to {target_folder}")
                    continue
                targets = set(folders[target_folder])
                if not targets & reached:
                    faults.append(f"{where}: tools/{tool} links none of "
                                  f"{' or '.join(sorted(targets))}")
    return faults


def main():
    arguments = sys.argv[1:]
    tools_path = None
    if "--tools" in arguments:
        at = arguments.index("--tools")
        if at + 1 >= len(arguments):
            print(__doc__.strip().splitlines()[-1], file=sys.stderr)
            return 2
        tools_path = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    faults = check(arguments[0], arguments[1], arguments[2] if len(arguments) == 3 else None,
                   tools_path)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross the map of the layers")
        return 1
    print("every include keeps to the map of the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
