"""More causes of README.md's exit table, each answered with its class and
its reason: values refused where they are set (a number or a length out of
its range in "model", a text beyond its number of characters in "settings",
an edit of "props" the sheet refuses, named with its reason,
a port value the monitor does not have or an address that is none), names
and texts with control characters, which reach the terminal only escaped,
and operands and files said for what they are (a missing --level, an extra
operand, a ticket that does not parse, a descriptor that cannot be read, an
empty or garbage constraint file, a FIFO where a file should be). Each run
is made again with --json, which must exit alike.

    exitcausestest.py QDHOST QDSEED SEED ROOT
"""
import os
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT = sys.argv[1:5]
P = "Velkor Sample Printer"
DRIVER = "Velkor Universal Printer Driver"
TCPIP = "Standard TCP/IP Port"
failures = []
results = []

shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)
subprocess.run([QDSEED, SEED], env={**os.environ, "QD_MACHINE_ROOT": ROOT}, check=True,
               capture_output=True)


def run(arguments, expected, names=None, out_names=None, json=True):
    """Runs qdhost ARGUMENTS; checks the exit status, that standard error
    (or standard output, `out_names`) names what is given, and that the
    --json run exits alike. A run that does not end is a failure."""
    where = "qdhost " + " ".join(str(a)[:60] for a in arguments)
    for form in ([], ["--json"]) if json else ([],):
        try:
            done = subprocess.run([QDHOST, "--root", ROOT, "--non-interactive", *form, *arguments],
                                  capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            failures.append(f"{' '.join(form)} {where}: did not end")
            continue
        if done.returncode != expected:
            failures.append(f"{' '.join(form)} {where}: exit {done.returncode}, not {expected}:\n"
                            f"{done.stdout.decode(errors='replace')[-2000:]}"
                            f"{done.stderr.decode(errors='replace')[-2000:]}")
        if form:
            continue
        if names is not None and names.encode() not in done.stderr:
            failures.append(f"{where}: standard error does not name {names!r}:\n"
                            f"{done.stderr.decode(errors='replace')[-2000:]}")
        if out_names is not None and out_names.encode() not in done.stdout:
            failures.append(f"{where}: standard output does not name {out_names!r}:\n"
                            f"{done.stdout.decode(errors='replace')[-2000:]}")
        results.append(done)


def last():
    """The last text run's result."""
    return results[-1]


# Values checked where they are set.
run(["model", "copies=5000"], 4, out_names="out of range: the supported values are 1..999")
run(["model", "booklet-trim-width=5"], 4,
    out_names="out of range: the supported lengths are 100..320 mm")
run(["model", "copies=7", "booklet-trim-width=150"], 0)
run(["model", "nosuch=1"], 3, out_names="not a setting of the model")
run(["model", "set", "copies"], 2, out_names="not a change")
LONG = "a" * 65536
run(["settings", P, "set", "job-name=" + LONG, "apply"], 4,
    out_names="job-name: out of range: a text of 0 to 1024 characters")
if b"apply" in last().stdout:
    failures.append("a refused set of job-name went on to apply:\n"
                    + last().stdout.decode(errors="replace")[-500:])
run(["settings", P, "set", "job-name=" + "a" * 1024, "apply"], 0, out_names="apply: ok")
run(["settings", P, "chars", "job-name"], 0, out_names="job-name characters: any, 0 to 1024 of them")
run(["props", P, "--document", "--set", "copies=5000", "--ok"], 4,
    out_names="edits refused: 1 (the first: copies=5000: out of range: the range is 1 to 999)")
run(["port", "add", TCPIP, "IP_10.0.0.9", "IPAddress=not..an.address"], 2,
    names='IPAddress "not..an.address": not an IPv4 or IPv6 address')
run(["port", "add", TCPIP, "IP_10.0.0.9", "Bogus=1"], 2, names='"Bogus": not a value of a port')
run(["port", "add", TCPIP, "IP_10.0.0.9", "IPAddress=10.0.0.9", "SNMPPortNumber=161"], 0)
run(["port", "add", TCPIP, "IP_10.0.0.9", "IPAddress=fe80::1"], 0)

# Names and texts with control characters reach the terminal escaped.
RAW = "Tab\tName\x1b[31m"
ESCAPED = "Tab\\x09Name\\x1b[31m"
for arguments in (["printer", "add", RAW, "--driver", DRIVER, "--port", "IP_127.0.0.1"],
                  ["caps", RAW, "6"], ["devmode", "default", RAW], ["load", RAW],
                  ["printer", "event", RAW, "5"], ["printer", "delete", RAW]):
    run(arguments, 0, out_names=ESCAPED, json=False)
    if b"\x1b" in last().stdout or b"\t" in last().stdout:
        failures.append(f"qdhost {arguments[0]} printed the name raw:\n{last().stdout!r}"[:2000])
run(["port", "add", TCPIP, "IP_10.0.0.8", "HostName=host\x1b[2Jname"], 0, json=False)
run(["port", "show", "IP_10.0.0.8"], 0, out_names="host host\\x1b[2Jname", json=False)
if b"\x1b" in last().stdout:
    failures.append(f"port show printed the host name raw: {last().stdout!r}")
# A custom size's name is the user's too: "saved" and the listing escape it.
SIZE = "Size\x1b[2J"
for arguments in (["customsize", P, "add", SIZE, "100", "150"], ["customsize", P, "list"]):
    run(arguments, 0, out_names="Size\\x1b[2J", json=False)
    if b"\x1b" in last().stdout:
        failures.append(f"qdhost {' '.join(arguments[:3])} printed the size's name raw: "
                        f"{last().stdout!r}"[:2000])

# Operands and files said for what they are.
run(["job-attributes", P], 2, names="--level N is missing")
run(["printer", "add", "X", "--driver", DRIVER, "--port", "IP_127.0.0.1", "extra"], 2,
    names='"extra"')
NOT_A_TICKET = os.path.join(ROOT, "not-a-ticket.xml")
with open(NOT_A_TICKET, "w") as file:
    file.write("copies=7\n")
run(["ticket", "--import", NOT_A_TICKET], 6, names="(line 1: Start tag expected")
run(["jobs", P, "cancel", "3", "--write-community", "@fd:99"], 2,
    names="--write-community @fd:99: descriptor 99 cannot be read")
EMPTY = os.path.join(ROOT, "empty-constraints.xml")
open(EMPTY, "w").close()
GARBAGE = os.path.join(ROOT, "garbage-constraints.xml")
with open(GARBAGE, "wb") as file:
    file.write(b"garbage\0\x01\x02")
run(["model", "--constraints", EMPTY], 6, names="was not read: the file is empty")
run(["model", "--constraints", GARBAGE], 6, names="was not read: it is no XML document")
FIFO = os.path.join(ROOT, "a-fifo")
os.mkfifo(FIFO)
for arguments in (["devmode", "show", FIFO], ["constraints", "check", FIFO],
                  ["ticket", "--import", FIFO], ["print", P, "--devmode", FIFO]):
    run(arguments, 6, names="it is not a regular file (a FIFO)")

if failures:
    print("\n".join(failures))
    print(f"{len(failures)} failed")
    sys.exit(1)
print("every cause answers its class with its reason")
