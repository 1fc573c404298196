#!/usr/bin/env python3
"""Checks that the README's two commands need no Debian package that a fresh
machine lacks and that their bootstrap groups do not install.

    tools/lint/checkpackages.py [--base FILE] [--only run|test] [--keep-traces DIR]

Runs the run command (scripts/run, on a fresh machine root) and the test
command (scripts/test, its configure and build and the tests labelled "tool",
those that start an outside tool or server) under strace, and maps every
program that they ran and every file that they opened below /usr, /etc,
/var/lib, /bin, /sbin and /lib* to the package that owns it (dpkg's file
lists). A package passes when a fresh machine holds it (FILE, by default
.ci/base-packages.txt) or when it is among the packages of the bootstrap
groups that the command asked for (read from the trace, listed by
"scripts/bootstrap --list"), with their dependencies. What bootstrap itself
runs is not counted. A program that is only looked for (an optional
find_program) is never opened, so it is no need.

Prints each missing package with one file that needed it and exits 1 when
there is one. Run it on a clean clone: what a build folder already holds is
not built again, so its tools are not seen.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BOOTSTRAP = os.path.join(ROOT, "scripts", "bootstrap")
PREFIXES = ("/usr/", "/etc/", "/var/lib/", "/bin/", "/sbin/", "/lib")
# The merged /usr: /bin, /sbin and /lib* are links into /usr, and dpkg's lists
# name a file by either spelling.
MERGED = ("/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/", "/libx32/")

LINE = re.compile(r"^(\d+)\s+(\w+)\((.*)$")
RESUMED = re.compile(r"^(\d+)\s+<\.\.\. (\w+) resumed>(.*)$")
RESULT = re.compile(r"\)\s+=\s+(-?\d+)")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def normalized(path):
    path = os.path.normpath(path)
    for prefix in MERGED:
        if path.startswith(prefix):
            return "/usr" + path
    return path


def unquoted(text):
    return text.encode("latin-1", "backslashreplace").decode("unicode_escape").encode(
        "latin-1", "replace").decode("utf-8", "replace")


class Trace:
    """What the processes of one traced command ran and opened."""

    def __init__(self):
        self.parent = {}
        self.files = {}  # pid -> [path, ...]
        self.commands = {}  # pid -> argv
        self.pending = {}

    def feed(self, line):
        resumed = RESUMED.match(line)
        if resumed:
            pid, call, rest = resumed.groups()
            start = self.pending.pop((pid, call), None)
            if start is None:
                return
            line = start + rest
        elif line.endswith("<unfinished ...>"):
            match = LINE.match(line)
            if match:
                self.pending[(match.group(1), match.group(2))] = line[: -len("<unfinished ...>")]
            return
        match = LINE.match(line)
        if not match:
            return
        pid, call, rest = match.groups()
        result = RESULT.search(rest)
        if not result or int(result.group(1)) < 0:
            return
        value = int(result.group(1))
        if call in ("clone", "clone3", "fork", "vfork"):
            self.parent[str(value)] = pid
            return
        strings = STRING.findall(rest)
        if not strings:
            return
        if call == "execve":
            path = unquoted(strings[0])
            argv = rest[rest.find("[") + 1: rest.find("]")] if "[" in rest else ""
            self.commands[pid] = [unquoted(s) for s in STRING.findall(argv)]
            self.files.setdefault(pid, []).append(path)
            interpreter = shebang(path)
            if interpreter:
                self.files[pid].append(interpreter)
            return
        path = unquoted(strings[0])
        if "O_DIRECTORY" in rest or not path.startswith("/"):
            return
        self.files.setdefault(pid, []).append(path)

    def is_bootstrap(self, argv):
        return bool(argv) and any(a.endswith("scripts/bootstrap") for a in argv[:2])

    def groups(self):
        """The bootstrap groups that the command asked for."""
        asked = set()
        for argv in self.commands.values():
            if self.is_bootstrap(argv):
                name = 0 if argv[0].endswith("scripts/bootstrap") else 1
                asked.update(a for a in argv[name + 1:] if not a.startswith("-"))
        return sorted(asked)

    def needs(self):
        """Each file below the system's folders, with the command that needed it."""
        skipped = {pid for pid, argv in self.commands.items() if self.is_bootstrap(argv)}

        def inside_bootstrap(pid):
            seen = set()
            while pid and pid not in seen:
                if pid in skipped:
                    return True
                seen.add(pid)
                pid = self.parent.get(pid)
            return False

        def command_of(pid):
            # A thread, or a child that has not run a program of its own,
            # acts for the nearest ancestor that did.
            seen = set()
            while pid and pid not in seen and pid not in self.commands:
                seen.add(pid)
                pid = self.parent.get(pid)
            return " ".join(self.commands.get(pid, [])[:3])

        for pid, paths in self.files.items():
            if inside_bootstrap(pid):
                continue
            command = command_of(pid)
            for path in paths:
                if path.startswith(PREFIXES):
                    yield path, command


def shebang(path):
    try:
        with open(path, "rb") as program:
            head = program.readline(256)
    except OSError:
        return None
    if not head.startswith(b"#!"):
        return None
    words = head[2:].decode("utf-8", "replace").split()
    return words[0] if words else None


def owners():
    """Each file of an installed package, by its merged-/usr path, with its packages."""
    table = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        package = os.path.basename(listing)[: -len(".list")].split(":")[0]
        with open(listing, encoding="utf-8", errors="replace") as files:
            for path in files:
                table.setdefault(normalized(path.rstrip("\n")), set()).add(package)
    return table


def bootstrap_packages(groups):
    if not groups:
        return set()
    listed = subprocess.run([BOOTSTRAP, "--list", *groups], check=True, capture_output=True,
                            text=True).stdout.split()
    depends = subprocess.run(
        ["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
         "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *listed],
        check=True, capture_output=True, text=True).stdout
    packages = set(listed)
    for line in depends.splitlines():
        if line and not line[0].isspace():
            packages.add(line.strip("<>").split(":")[0])
    return packages


def traced(command, env, keep):
    """Runs command under strace and reads the trace as it is written."""
    trace = Trace()
    folder = tempfile.mkdtemp(prefix="checkpackages-")
    fifo = os.path.join(folder, "trace")
    os.mkfifo(fifo)
    copy = open(os.path.join(keep, command[0].replace("/", "_") + ".trace"), "w") if keep else None

    def read():
        with open(fifo, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                if copy:
                    copy.write(line)
                trace.feed(line.rstrip("\n"))

    reader = threading.Thread(target=read)
    reader.start()
    status = subprocess.run(
        ["strace", "-f", "-z", "--seccomp-bpf", "-qq", "-e", "signal=none", "-s", "512", "-o", fifo,
         "-e", "trace=execve,open,openat,clone,clone3,fork,vfork", *command],
        cwd=ROOT, env=env).returncode
    reader.join()
    if copy:
        copy.close()
    os.remove(fifo)
    os.rmdir(folder)
    return status, trace


def missing_packages(trace, table, allowed):
    """Each package that a file of the trace needs and that is not allowed,
    with the first such file and the command that needed it."""
    missing = {}
    for path, by in trace.needs():
        if os.path.isdir(path):
            continue  # a folder that is listed, such as the fonts' folders
        for candidate in {normalized(path), normalized(os.path.realpath(path))}:
            packages = table.get(candidate)
            if packages and not packages & allowed:
                missing.setdefault(min(packages), (path, by))
    return missing


def check(name, command, env, table, base, keep):
    print("checkpackages: the %s command: %s" % (name, " ".join(command)), flush=True)
    status, trace = traced(command, env, keep)
    if status != 0:
        print("checkpackages: the %s command failed (exit %d) under the trace" % (name, status))
        return False
    groups = trace.groups()
    missing = missing_packages(trace, table, base | bootstrap_packages(groups))
    print("checkpackages: the %s command asks bootstrap for: %s" % (name, " ".join(groups) or "nothing"))
    for package in sorted(missing):
        path, by = missing[package]
        print("checkpackages: the %s command needs %s, which a fresh machine lacks and its groups "
              "(%s) do not install: %s (by %s)" % (name, package, " ".join(groups), path, by))
    return not missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--base", default=os.path.join(ROOT, ".ci", "base-packages.txt"),
                        help="the packages a fresh machine holds, one a line")
    parser.add_argument("--only", choices=["run", "test"], help="check one command only")
    parser.add_argument("--keep-traces", metavar="DIR", help="write the traces into DIR")
    args = parser.parse_args()
    with open(args.base, encoding="utf-8") as listing:
        base = {line.strip() for line in listing if line.strip()}
    table = owners()
    if args.keep_traces:
        os.makedirs(args.keep_traces, exist_ok=True)

    env = dict(os.environ)
    # LeakSanitizer stops the world through ptrace, which strace already holds.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    ok = True
    if args.only in (None, "run"):
        with tempfile.TemporaryDirectory(prefix="checkpackages-root-") as root:
            ok &= check("run", ["scripts/run"], dict(env, QD_MACHINE_ROOT=root), table, base,
                        args.keep_traces)
    if args.only in (None, "test"):
        ok &= check("test", ["scripts/test", "-L", "tool"], env, table, base, args.keep_traces)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
