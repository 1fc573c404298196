"""The machine root as the host finds it, however it is given (--root DIR or
QD_MACHINE_ROOT=DIR): a root that may not be written (its files without write
permission, or on a read-only file system), a root whose disk is full and a
root that another version of the store made answer bad input (6) with the
reason in every command that stores something, and nothing is said to be done
that was not stored. A DEVMODE file cut short is refused (6, the driver's
reason) by every command that takes one, and a private block that is not the
driver's, or whose check sum does not match, is said to be left out by
"print --devmode". Every run is made again with --json.

    rootwritestest.py QDHOST QDSEED SEED ROOT

The full and the read-only file systems are tmpfs mounts made in a mount
namespace of the test's own (unshare -m), which go with it.
"""
import json
import os
import re
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT = sys.argv[1:5]
IN_NAMESPACE = sys.argv[5:6] == ["--in-namespace"]
P = "Velkor Sample Printer"
DRIVER = "Velkor Universal Printer Driver XPS"
failures = []

# What stores something, and the words that would claim it done.
STORING = [
    (["customsize", P, "add", "Card", "100", "148"], "saved"),
    (["customsize", P, "delete", "Postcard"], "deleted"),
    (["papers", "add", "Heavy-B", "labels"], "Heavy-B"),
    (["settings", P, "set", "copies=3", "apply"], "apply: ok"),
    (["printer", "add", "Second Printer", "--driver", DRIVER, "--port", "IP_127.0.0.1"], None),
    (["port", "add", "Standard TCP/IP Port", "IP_192.0.2.7", "SNMPPortNumber=161"],
     "port IP_192.0.2.7"),
    (["print", P], None),
]


def seed(root):
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root, exist_ok=True)
    subprocess.run([QDSEED, SEED], env={**os.environ, "QD_MACHINE_ROOT": root}, check=True,
                   capture_output=True)
    # A size of the user's that a delete may try to take.
    subprocess.run([QDHOST, "--root", root, "customsize", P, "add", "Postcard", "100", "148"],
                   check=True, capture_output=True)


def host(root, road, arguments, json_errors=False):
    """qdhost ARGUMENTS on `root` given by `road` ("--root" or
    "QD_MACHINE_ROOT")."""
    env = dict(os.environ)
    env.pop("QD_MACHINE_ROOT", None)
    options = ["--non-interactive"] + (["--json"] if json_errors else [])
    if road == "--root":
        command = [QDHOST, "--root", root, *options, *arguments]
    else:
        env["QD_MACHINE_ROOT"] = root
        command = [QDHOST, *options, *arguments]
    return subprocess.run(command, env=env, capture_output=True, text=True, errors="replace",
                          timeout=120)


def expect(where, done, status, reason, claim=None):
    """The run answered `status`, its standard error says `reason`, and its
    standard output never says `claim`."""
    text = done.stdout + done.stderr
    if done.returncode != status:
        failures.append(f"{where}: exit {done.returncode}, not {status}:\n{text}")
    elif reason not in done.stderr:
        failures.append(f"{where}: standard error does not say {reason!r}:\n{text}")
    if claim is not None and claim in done.stdout:
        failures.append(f"{where}: says {claim!r} of what was not stored:\n{text}")
    if "exception" in done.stderr:
        failures.append(f"{where}: an exception reached the user:\n{done.stderr}")


def expect_json(where, done, status):
    """With --json: the exit status, standard error one JSON object a line,
    among them the error object of that class."""
    if done.returncode != status:
        failures.append(f"--json {where}: exit {done.returncode}, not {status}:\n{done.stderr}")
        return
    try:
        objects = [json.loads(line) for line in done.stderr.splitlines() if line.strip()]
    except json.JSONDecodeError as problem:
        failures.append(f"--json {where}: standard error is not JSON ({problem}):\n{done.stderr}")
        return
    if not any(o.get("error", {}).get("exit") == status for o in objects):
        failures.append(f"--json {where}: no error object of exit {status}:\n{done.stderr}")
    # A document that gives the exit status gives the process's.
    if done.stdout.strip():
        try:
            document = json.loads(done.stdout)
        except json.JSONDecodeError as problem:
            failures.append(f"--json {where}: standard output is not JSON ({problem}):\n"
                            f"{done.stdout}")
            return
        if isinstance(document, dict) and document.get("exit", status) != status:
            failures.append(f"--json {where}: the document says exit {document['exit']}:\n"
                            f"{done.stdout}")


def storing_commands(kind, root, reason, roads=("--root", "QD_MACHINE_ROOT")):
    for road in roads:
        for arguments, claim in STORING:
            where = f"{kind}, {road}: qdhost {' '.join(arguments)}"
            expect(where, host(root, road, arguments), 6, reason, claim)
            expect_json(where, host(root, road, arguments, json_errors=True), 6)


def nothing_stored(kind, root):
    """What the refused commands were to store is not there, and what was
    there is."""
    listed = host(root, "--root", ["customsize", P, "list"])
    if "Card:" in listed.stdout or "Postcard:" not in listed.stdout:
        failures.append(f"{kind}: the custom sizes changed:\n{listed.stdout}{listed.stderr}")
    papers = host(root, "--root", ["papers", "list"])
    if "Heavy-B" in papers.stdout:
        failures.append(f"{kind}: the paper was stored:\n{papers.stdout}")
    port = host(root, "--root", ["port", "show", "IP_192.0.2.7"])
    if port.returncode != 3:
        failures.append(f"{kind}: the port was stored:\n{port.stdout}{port.stderr}")
    copies = host(root, "--root", ["settings", P, "get", "copies"])
    if "copies: 3" in copies.stdout:
        failures.append(f"{kind}: the setting was stored:\n{copies.stdout}")


def mounted_cases():
    """In the test's own mount namespace: a full disk and a read-only one."""
    mount = os.path.join(ROOT, "mount")
    os.makedirs(mount, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8m", "tmpfs", mount], check=True)
    root = os.path.join(mount, "root")
    seed(root)
    # A full disk: reading still works; every write fails, by either road.
    with open(os.path.join(mount, "filler"), "wb") as filler:
        try:
            while True:
                filler.write(b"\0" * 65536)
                filler.flush()
        except OSError:
            pass
    listed = host(root, "QD_MACHINE_ROOT", ["customsize", P, "list"])
    if listed.returncode != 0 or "Postcard:" not in listed.stdout:
        failures.append(f"full disk: the sizes cannot be read:\n{listed.stdout}{listed.stderr}")
    storing_commands("full disk", root, "no space left on the disk")
    # A seed that finds no space is no seed done: its digest is not written.
    os.remove(os.path.join(root, "seed-digest"))
    reseed = subprocess.run([QDSEED, "--if-changed", SEED],
                            env={**os.environ, "QD_MACHINE_ROOT": root}, capture_output=True,
                            text=True, timeout=120)
    if (reseed.returncode != 6 or "no space left on the disk" not in reseed.stderr
            or os.path.exists(os.path.join(root, "seed-digest"))):
        failures.append(f"qdseed on a full disk: exit {reseed.returncode}:\n{reseed.stderr}")
    os.remove(os.path.join(mount, "filler"))
    nothing_stored("full disk", root)
    # A read-only file system: the root cannot be written, by either road,
    # before any command runs.
    subprocess.run(["mount", "-o", "remount,ro", mount], check=True)
    storing_commands("read-only file system", root, "cannot be written")
    for road, named in (("--root", "--root " + root), ("QD_MACHINE_ROOT", "QD_MACHINE_ROOT=" + root)):
        expect(f"read-only file system, {road}: qdhost status", host(root, road, ["status", P]), 6,
               named + ": the folder cannot be written: Read-only file system")
    subprocess.run(["mount", "-o", "remount,rw", mount], check=True)
    nothing_stored("read-only file system", root)
    subprocess.run(["umount", mount], check=True)


if IN_NAMESPACE:
    mounted_cases()
    print("\n".join(failures))
    sys.exit(1 if failures else 0)

shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)

# The mounts, in a mount namespace of their own (a user namespace too when
# the test does not run as root).
unshare = ["unshare", "-m", "--propagation", "private"]
if os.geteuid() != 0:
    unshare = ["unshare", "-r", "-m", "--propagation", "private"]
done = subprocess.run([*unshare, sys.executable, __file__, *sys.argv[1:5], "--in-namespace"],
                      capture_output=True, text=True, timeout=1200)
if done.returncode != 0:
    failures.append(f"the full and read-only file systems:\n{done.stdout}{done.stderr}")

# Files and folders without write permission: the store opens its hives for
# reading only, whoever runs, so the root is said to be one that cannot be
# written before any command runs.
READ_ONLY = os.path.join(ROOT, "read-only")
seed(READ_ONLY)
for folder, folders, files in os.walk(READ_ONLY):
    for name in folders + files:
        os.chmod(os.path.join(folder, name), 0o555 if name in folders else 0o444)
os.chmod(READ_ONLY, 0o555)
storing_commands("no write permission", READ_ONLY, "no permission")
for road, named in (("--root", "--root " + READ_ONLY),
                    ("QD_MACHINE_ROOT", "QD_MACHINE_ROOT=" + READ_ONLY)):
    expect(f"no write permission, {road}: qdhost customsize list",
           host(READ_ONLY, road, ["customsize", P, "list"]), 6,
           named + ": the machine root cannot be written: ")
for folder, folders, files in os.walk(READ_ONLY):
    os.chmod(folder, 0o755)
    for name in files:
        os.chmod(os.path.join(folder, name), 0o644)
nothing_stored("no write permission", READ_ONLY)

# A root whose store another version made: not an empty machine.
OTHER = os.path.join(ROOT, "other-version")
seed(OTHER)
subprocess.run([sys.executable, "-c",
                "import sqlite3, sys\n"
                "c = sqlite3.connect(sys.argv[1])\n"
                "c.execute(\"UPDATE meta SET value = '2' WHERE name = 'schema'\")\n"
                "c.commit()\n", os.path.join(OTHER, "registry", "machine.db")], check=True)
VERSION = 'was made by another version: its store '
for road in ("--root", "QD_MACHINE_ROOT"):
    for arguments in (["status", P], ["customsize", P, "list"], ["settings", P, "get", "copies"],
                      ["printer", "add", "Second Printer", "--driver", DRIVER, "--port",
                       "IP_127.0.0.1"]):
        where = f"another version, {road}: qdhost {' '.join(arguments)}"
        expect(where, host(OTHER, road, arguments), 6, VERSION)
        expect_json(where, host(OTHER, road, arguments, json_errors=True), 6)
reseed = subprocess.run([QDSEED, "--if-changed", SEED], env={**os.environ, "QD_MACHINE_ROOT": OTHER},
                        capture_output=True, text=True, timeout=120)
if reseed.returncode != 6 or VERSION not in reseed.stderr or 'schema version "2"' not in reseed.stderr:
    failures.append(f"qdseed --if-changed of another version's root: exit {reseed.returncode}:\n"
                    f"{reseed.stderr}")

# DEVMODE files: one cut short, one whose private block bears another
# signature, one whose block's check sum does not match.
GOOD = os.path.join(ROOT, "devmode-root")
seed(GOOD)
GOOD_DEVMODE = os.path.join(ROOT, "good.dm")
subprocess.run([QDHOST, "--root", GOOD, "devmode", "default", P, "--out", GOOD_DEVMODE],
               check=True, capture_output=True)
with open(GOOD_DEVMODE, "rb") as file:
    good = file.read()
shown = subprocess.run([QDHOST, "--root", GOOD, "devmode", "show", GOOD_DEVMODE],
                       capture_output=True, text=True, check=True).stdout
at = int(re.search(r"private block +at (\d+),", shown).group(1))
CUT = os.path.join(ROOT, "cut.dm")
with open(CUT, "wb") as file:
    file.write(good[:300])
DAMAGED = {}
for name, offset, reason in (
        ("signature", 4, "the plug-in's block there does not bear this driver's signature"),
        ("checksum", 56, "the plug-in's block's check sum does not match its entries")):
    damaged = bytearray(good)
    damaged[at + offset] ^= 0x01
    DAMAGED[name] = (os.path.join(ROOT, name + ".dm"), reason)
    with open(DAMAGED[name][0], "wb") as file:
        file.write(damaged)
DEVMODE_COMMANDS = [
    ["print", P, "--devmode", "F"],
    ["devmode", "merge", P, "--in", "F"],
    ["devmode", "convert", P, "--in", "F"],
    ["printticket", P, "--devmode", "F"],
    ["settings", P, "--session", "devmode=F", "get", "copies"],
    ["caps", P, "6", "--devmode", "F"],
    ["job-attributes", P, "--level", "1", "--devmode", "F"],
    ["mxdc-area", P, "--devmode", "F", "--rect", "0,0,215900,279400"],
]
for command in DEVMODE_COMMANDS:
    arguments = [a.replace("F", CUT) if a in ("F", "devmode=F") else a for a in command]
    where = f"a DEVMODE cut short: qdhost {' '.join(arguments)}"
    expect(where, host(GOOD, "--root", arguments), 6,
           f"{CUT}: refused by the driver: DEVMODE input refused: it is cut short")
    expect_json(where, host(GOOD, "--root", arguments, json_errors=True), 6)
for name, (path, reason) in DAMAGED.items():
    where = f"a DEVMODE whose block's {name} is wrong: qdhost print --devmode"
    expect(where, host(GOOD, "--root", ["print", P, "--devmode", path]), 0,
           f"--devmode {path}: refused by the driver: DEVMODE input's private part refused: "
           + reason)

if failures:
    print("\n".join(failures))
    print(f"{len(failures)} failed")
    sys.exit(1)
print("every root, however given, and every DEVMODE answer with their reasons")
