"""One error, one message: "qdhost COMMAND --help" gives the command's usage
with an example, "qdhost --help" every command and the exit statuses, and a
wrong operand is one line on standard error that names it and the form
expected, never the whole usage.

    usagetest.py QDHOST ROOT
"""
import subprocess
import sys

QDHOST, ROOT = sys.argv[1:3]
PRINTER = "Velkor Sample Printer"
failures = []


def run(*arguments):
    return subprocess.run([QDHOST, "--root", ROOT, *arguments], capture_output=True, text=True,
                          timeout=60)


done = run("--help")
if done.returncode != 0:
    failures.append(f"qdhost --help: exit {done.returncode}")
commands = [line.split()[0] for line in done.stdout.splitlines()
            if line.startswith("                ")]
for status, name in ((0, "done"), (1, "internal failure"), (2, "usage"), (3, "not found"),
                     (4, "refused by the driver"), (5, "device unreachable"),
                     (6, "bad input file")):
    if f"  {status}  {name}\n" not in done.stdout:
        failures.append(f"qdhost --help lists no exit status {status} {name}")
if len(commands) < 25:
    failures.append(f"qdhost --help lists {len(commands)} commands:\n{done.stdout}")

for command in commands:
    done = run(command, "--help")
    lines = done.stdout.splitlines()
    if (done.returncode != 0 or len(lines) != 2
            or not lines[0].startswith(f"usage: qdhost [OPTIONS] {command}")
            or not lines[1].startswith(f"example: qdhost {command}")):
        failures.append(f"qdhost {command} --help: exit {done.returncode}:\n{done.stdout}")

# What the commands take is named where a user looks: the XPS path of
# "print", every operation of "settings".
for command, words in (("print", ["--xps", "--ticket"]),
                       ("settings", ["set-int", "set-bool", "mass-begin", "mass-end",
                                     "restore-defaults"])):
    usage = run(command, "--help").stdout
    listed = run("--help").stdout
    for word in words:
        if word not in usage or word not in listed:
            failures.append(f"qdhost {command} --help or qdhost --help does not name {word}")

# Each wrong operand: exit status 2, one line naming what was wrong.
cases = [
    (["settings", PRINTER, "set", "copies", "100000"], '"set copies": expected set KEY=VALUE'),
    (["settings", PRINTER, "frobnicate"], '"frobnicate" is not an operation'),
    (["settings", PRINTER, "get"], '"get" lacks its operand: expected get KEY'),
    (["settings", PRINTER, "--session", "nope", "get", "copies"], "--session nope: expected"),
    (["print", PRINTER, "--pages", "5-"], '--pages "5-": not a whole number (1 to 999)'),
    (["print", PRINTER, "--pages", "99999999999999999999"], "out of range 1 to 999"),
    (["devmode", "merge", PRINTER, "--times", ""], '--times "": not a whole number'),
    (["printer", "event", PRINTER, "-"], 'event CODE "-": not a whole number'),
    (["driver-event", "Velkor Universal Printer Driver", "1-2"], 'CODE "1-2"'),
    (["model", "--cbr", "x.xml", "--at", "2026-01-01T23:60"], '--at "2026-01-01T23:60": not a moment'),
    (["model", "--cbr", "x.xml", "--at", "2026-01-01T10:00 tomorrow"], "not a moment"),
    (["model", "--cbr", "x.xml", "--at", ""], '--at "": not a moment'),
    (["model", "--cbr", "x.xml", "--at", "123456789012345678901"], "not a moment"),
    (["status", "--nonsense"], '"--nonsense": expected status [PRINTER] [--watch]'),
    (["jobs", "--nonsense"], "expected jobs [PRINTER]"),
    (["no-such-command"], 'no command "no-such-command"'),
    (["--nonsense"], "unknown option --nonsense"),
]
for arguments, expected in cases:
    done = run(*arguments)
    lines = done.stderr.splitlines()
    if done.returncode != 2 or len(lines) != 1 or expected not in lines[0]:
        failures.append(f"qdhost {arguments}: exit {done.returncode}, standard error:\n{done.stderr}")
    if "usage: qdhost" in done.stderr:
        failures.append(f"qdhost {arguments} printed the whole usage")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(commands)} commands' usage and {len(cases)} wrong operands")
