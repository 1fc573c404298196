"""Each command's example, as "qdhost COMMAND --help" prints it, runs as
printed on a fresh machine root with the sample printer (from the source
folder, where the examples' files are), and ends with exit status 0; the
commands that ask the printer's device are left out (no device answers here).

    examplestest.py QDHOST QDSEED SEED ROOT SOURCE
"""
import os
import shlex
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT, SOURCE = sys.argv[1:6]
ASKS_THE_DEVICE = {"status", "device", "jobs", "options", "demo"}

shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)
environment = {**os.environ, "QD_MACHINE_ROOT": ROOT}
subprocess.run([QDSEED, SEED], env=environment, check=True, capture_output=True)
listing = subprocess.run([QDHOST, "--help"], capture_output=True, text=True, check=True).stdout
commands = [line.split()[0] for line in listing.splitlines() if line.startswith("                ")]
failures = []
ran = 0
for command in commands:
    if command in ASKS_THE_DEVICE:
        continue
    usage = subprocess.run([QDHOST, command, "--help"], capture_output=True, text=True).stdout
    example = [line[len("example: "):] for line in usage.splitlines() if line.startswith("example: ")]
    if not example:
        failures.append(f"qdhost {command} --help gives no example")
        continue
    words = shlex.split(example[0])
    done = subprocess.run([QDHOST, "--non-interactive", *words[1:]], capture_output=True, text=True,
                          cwd=SOURCE, env=environment, timeout=120, input="")
    ran += 1
    if done.returncode != 0:
        failures.append(f"{example[0]}: exit {done.returncode}:\n{done.stdout}{done.stderr}")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{ran} examples run as printed")
