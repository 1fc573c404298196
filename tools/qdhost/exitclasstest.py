"""The exit statuses of README.md's table, command by command: each command
that takes a file is given a missing file (3), a directory, a file whose
reading fails and a file of another format (6); each command that names a
printer, driver or port is given one that does not exist (3); and each is
given an operand that is not its own (2), which the error names. Every run
is made again with --json: standard output is one JSON document (when there
is one) and each line of standard error one JSON object, all of it UTF-8,
whatever bytes the operands hold.

    exitclasstest.py QDHOST QDSEED SEED ROOT
"""
import json
import os
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT = sys.argv[1:5]
P = "Velkor Sample Printer"
NO = "No Such Printer"
failures = []

shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)
subprocess.run([QDSEED, SEED], env={**os.environ, "QD_MACHINE_ROOT": ROOT}, check=True,
               capture_output=True)
FOLDER = os.path.join(ROOT, "a-folder")
os.makedirs(FOLDER)
MISSING = os.path.join(ROOT, "no-such-file")
UNREADABLE = "/proc/self/mem"
PNG = os.path.join(ROOT, "picture.png")
with open(PNG, "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xffa"
              + bytes(range(256)) * 2)
GOOD_DEVMODE = os.path.join(ROOT, "merged.dm")
subprocess.run([QDHOST, "--root", ROOT, "devmode", "default", P, "--out", GOOD_DEVMODE],
               check=True, capture_output=True)
KINDS = {"missing": (MISSING, 3), "folder": (FOLDER, 6), "unreadable": (UNREADABLE, 6),
         "other format": (PNG, 6)}


def run(arguments, expected, names=None):
    """Runs qdhost ARGUMENTS as text and with --json; checks the exit status
    both times, that standard error names `names` when given, and that the
    JSON form is UTF-8 JSON."""
    where = "qdhost " + " ".join(str(a) for a in arguments)
    done = subprocess.run([QDHOST, "--root", ROOT, "--non-interactive", *arguments],
                          capture_output=True, timeout=120)
    if done.returncode != expected:
        failures.append(f"{where}: exit {done.returncode}, not {expected}:\n"
                        f"{done.stdout.decode(errors='replace')}{done.stderr.decode(errors='replace')}")
    if names is not None and names.encode() not in done.stderr:
        failures.append(f"{where}: standard error does not name {names!r}:\n"
                        f"{done.stderr.decode(errors='replace')}")
    if b"basic_filebuf" in done.stderr or b"exception" in done.stderr:
        failures.append(f"{where}: an exception reached the user:\n{done.stderr.decode(errors='replace')}")
    done = subprocess.run([QDHOST, "--root", ROOT, "--non-interactive", "--json", *arguments],
                          capture_output=True, timeout=120)
    if done.returncode != expected:
        failures.append(f"--json {where}: exit {done.returncode}, not {expected}")
    try:
        out = done.stdout.decode("utf-8")
        err = done.stderr.decode("utf-8")
    except UnicodeDecodeError as error:
        failures.append(f"--json {where}: not UTF-8: {error}")
        return
    try:
        if out.strip():
            json.loads(out)
        for line in err.splitlines():
            if line.strip():
                json.loads(line)
    except json.JSONDecodeError as error:
        failures.append(f"--json {where}: not JSON: {error}\n{out}{err}")


# Each command that takes a file, with the file in its place ("F"), and the
# kinds of file it is given.
FILE_COMMANDS = [
    ["devmode", "show", "F"],
    ["devmode", "merge", P, "--in", "F"],
    ["devmode", "convert", P, "--in", "F"],
    ["print", P, "--devmode", "F"],
    ["caps", P, "6", "--devmode", "F"],
    ["job-attributes", P, "--level", "1", "--devmode", "F"],
    ["mxdc-area", P, "--devmode", "F", "--rect", "0,0,215900,279400"],
    ["printticket", P, "--devmode", "F"],
    ["printticket", P, "--merge", "F"],
    ["settings", P, "--session", "devmode=F", "get", "copies"],
    ["settings", P, "--batch", "F"],
    ["faxdata", P, "--set", "F"],
    ["options", P, "--rules", "F"],
    ["model", "--cbr", "F"],
    ["model", "--constraints", "F"],
    ["constraints", "check", "F"],
    ["ticket", "--import", "F"],
]
# The answers file, a global option: the same classes.
for kind, (path, expected) in KINDS.items():
    done = subprocess.run([QDHOST, "--root", ROOT, "--answers", path, "status", NO],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != expected or path not in done.stderr:
        failures.append(f"--answers of a {kind} file: exit {done.returncode}, not {expected}:\n"
                        f"{done.stderr}")
for command in FILE_COMMANDS:
    for kind, (path, expected) in KINDS.items():
        arguments = [a.replace("F", path) if a in ("F", "devmode=F") else a for a in command]
        run(arguments, expected, names=path)

# A restrictions document that is none: the model is shown without it, and
# the error names the file, the line and the parser's reason (or the root
# element found).
GOOD_CBR = ('<?xml version="1.0" encoding="UTF-8"?>\n<GetPrintContextBasedRestrictionsResponse '
            'version="2.0">\n<context-based-restrictions syntax="1setOf"/>\n'
            '</GetPrintContextBasedRestrictionsResponse>\n').encode()
for name, data, reason in (
        ("empty", b"", "line 1: Document is empty"),
        ("truncated", GOOD_CBR[:len(GOOD_CBR) // 2], "line "),
        ("wrongly encoded", GOOD_CBR.replace(b'version="2.0"', b'version="2.0" a="\xe9\xff"'),
         "line 2: "),
        ("not XML", b"copies=7\n", "line 1: "),
        ("of another root", b"<inter-attribute-relationships/>",
         "its root element is <inter-attribute-relationships>")):
    path = os.path.join(ROOT, "cbr-" + name.replace(" ", "-") + ".xml")
    with open(path, "wb") as cbr:
        cbr.write(data)
    run(["model", "--cbr", path], 6, names=f"--cbr {path}: {reason}")
GOOD_CBR_FILE = os.path.join(ROOT, "cbr-good.xml")
with open(GOOD_CBR_FILE, "wb") as cbr:
    cbr.write(GOOD_CBR)
run(["model", "--cbr", GOOD_CBR_FILE], 0)

# Output that has nowhere to go: a file where the folder should be, a folder
# where the file should be, a folder that cannot be made. Nothing is said to
# be done.
A_FILE = os.path.join(ROOT, "a-file")
with open(A_FILE, "w") as file:
    file.write("kept\n")
OUTPUT = [
    ["print", P, "--out", A_FILE],
    ["print", P, "--out", os.path.join(A_FILE, "below")],
    ["devmode", "default", P, "--out", FOLDER],
    ["devmode", "default", P, "--out", os.path.join(MISSING, "x.dm")],
    ["props", P, "--document", "--ok", "--out", FOLDER],
    ["printticket", P, "--to-devmode", FOLDER],
]
for arguments in OUTPUT:
    run(arguments, 6, names=arguments[-1])
with open(A_FILE) as file:
    if file.read() != "kept\n":
        failures.append("print --out FILE changed the file")

# Each command that names a printer, a driver or a port that does not exist.
UNKNOWN = [
    ["status", NO], ["jobs", NO], ["device", NO], ["options", NO], ["load", NO],
    ["devmode", "default", NO], ["devmode", "merge", NO], ["caps", NO, "6"],
    ["job-attributes", NO, "--level", "1"], ["print", NO], ["print", NO, "--xps"],
    ["settings", NO, "get", "copies"], ["faxdata", NO, "--show"], ["customsize", NO, "list"],
    ["printticket", NO], ["props", NO, "--document"], ["upgrade", NO],
    ["printer", "delete", NO], ["printer", "event", NO, "3"],
    ["mxdc-area", NO, "--devmode", GOOD_DEVMODE, "--rect", "0,0,215900,279400"],
]
for arguments in UNKNOWN:
    run(arguments, 3, names=f'no printer "{NO}"')
run(["driver-event", "No Such Driver", "1"], 3, names='no driver "No Such Driver"')
run(["port", "show", "NOPORT"], 3, names='no port "NOPORT"')
run(["port", "add", "No Such Monitor", "IP_127.0.0.1"], 3, names='no port monitor "No Such Monitor"')

# An operand that is not the command's: the error names it.
EXTRA = [
    (["status", P, "extra"], "extra"),
    (["jobs", P, "cancel"], "cancel"),
    (["jobs", P, "cancel", "abc"], "abc"),
    (["device", P, "extra"], "extra"),
    (["options", P, "extra"], "extra"),
    (["load", P, "extra"], "extra"),
    (["devmode", "show", GOOD_DEVMODE, "extra"], "extra"),
    (["caps", P, "abc"], "abc"),
    (["caps", P, "6", "extra"], "extra"),
    (["job-attributes", P, "--level", "9"], "9"),
    (["customsize", P, "add", "Card", "100", "148", "--units", "furlong"], "furlong"),
    (["print", P, "--datatype", "pdf"], "pdf"),
    (["print", P, "extra"], "extra"),
    (["device", P, "--bidi", "3"], "3"),
    (["mxdc-area", P, "--devmode", GOOD_DEVMODE, "--rect", "1,2,3"], "1,2,3"),
    (["papers", "add", "Heavy A"], "Heavy A"),
    (["upgrade", P, "--level", "9"], "9"),
    (["upgrade", P, "extra"], "extra"),
    (["printer", "delete", P, "extra"], "extra"),
    (["faxdata", P, "extra"], "extra"),
    (["port", "show", "IP_127.0.0.1", "extra"], "extra"),
    (["port", "add", "Standard TCP/IP Port", "IP_127.0.0.1", "SNMPPortNumber=99999"],
     "SNMPPortNumber"),
    (["port", "add", "Standard TCP/IP Port", "IP_127.0.0.1", "SNMPPortNumber=abc"],
     "SNMPPortNumber"),
    (["props", P, "--document", "extra"], "extra"),
    (["printticket", P, "extra"], "extra"),
    (["constraints", "check", GOOD_DEVMODE, "extra"], "extra"),
    (["settings", P, "get", "copies", "extra"], "extra"),
    (["--app-version", "libraries"], "libraries"),
]
for arguments, names in EXTRA:
    run(arguments, 2, names=names)

# Names the print system cannot hold, a trace that cannot be written and an
# empty root: said before anything runs, the name shown short.
for name in ("", "a,b", "x" * 5000):
    done = subprocess.run([QDHOST, "--root", ROOT, "printer", "add", name, "--driver",
                           "Velkor Universal Printer Driver", "--port", "IP_127.0.0.1"],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 2 or len(done.stderr) > 400 or "1801" in done.stderr:
        failures.append(f"printer add of a {len(name)}-character name: exit {done.returncode}:\n"
                        f"{done.stderr[:400]}")
run(["--trace", os.path.join(MISSING, "trace.log"), "status", NO], 6, names="--trace")
run(["--trace", FOLDER, "status", NO], 6, names="--trace")
run_root = subprocess.run([QDHOST, "--root", os.path.join(A_FILE, "root"), "status"],
                          capture_output=True, text=True, timeout=120)
if run_root.returncode != 6 or "--root" not in run_root.stderr or "no printer" in run_root.stderr:
    failures.append(f"a root below a file: exit {run_root.returncode}:\n{run_root.stderr}")
done = subprocess.run([QDHOST, "--root", "", "status", NO], capture_output=True, text=True,
                      timeout=120)
if done.returncode != 2 or "--root" not in done.stderr:
    failures.append(f"--root \"\": exit {done.returncode}:\n{done.stderr}")

# Bytes that are no UTF-8 in a printer's name, a title and a keyword.
run(["status", "\udcff\udcfeprinter"], 3)
run(["settings", P, "get", "\udcff\udcfe"], 3)
run(["print", P, "--title", "\udcff\udcfe title", "--out", os.path.join(ROOT, "out")], 0)

# A constraint file outside the machine root is read through a copy in the
# root's temporary folder: no copy stays, one that an ended run left is
# removed, and what the readers say names the user's file.
TEMP = os.path.join(ROOT, "drive-c", "Users", "root", "AppData", "Local", "Temp")
os.makedirs(TEMP, exist_ok=True)
LEFT = os.path.join(TEMP, "qdhost-constraints-2147483646.xml")
with open(LEFT, "w") as left:
    left.write("<inter-attribute-relationships/>")
BROKEN = os.path.join(ROOT, "..", os.path.basename(ROOT) + "-broken-constraints.xml")
with open(BROKEN, "w") as broken:
    broken.write('<inter-attribute-relationships version="1.0">\n<oops>\n'
                 '</inter-attribute-relationships>\n')
done = subprocess.run([QDHOST, "--root", ROOT, "constraints", "check", BROKEN], capture_output=True,
                      text=True, timeout=120)
if "qdhost-constraints-" in done.stderr or "buffer" in done.stderr or BROKEN not in done.stderr:
    failures.append(f"constraints check names no file of the user's:\n{done.stderr}")
run(["model", "--constraints", BROKEN], 6)
left_over = [name for name in os.listdir(TEMP) if name.startswith("qdhost-constraints-")]
if left_over:
    failures.append(f"copies of constraint files are left: {left_over}")
os.remove(BROKEN)
# An empty file and one of another format are said as such.
EMPTY = os.path.join(ROOT, "empty.xml")
open(EMPTY, "w").close()
run(["constraints", "check", EMPTY], 6, names="the file is empty")
run(["constraints", "check", PNG], 6, names="it is no XML document")

if failures:
    print("\n".join(failures))
    print(f"{len(failures)} failed")
    sys.exit(1)
print("every command's exit status is its class")
