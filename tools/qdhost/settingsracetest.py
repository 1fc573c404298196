"""Two "settings ... apply" at once on one printer, each changing another
setting: both answer "apply: ok", and both changes are stored, round after
round (before, each wrote its whole DEVMODE and one change was lost).

    settingsracetest.py QDHOST QDSEED SEED ROOT
"""
import os
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT = sys.argv[1:5]
PRINTER = "Velkor Sample Printer"
ROUNDS = 10

shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)
subprocess.run([QDSEED, SEED], env={**os.environ, "QD_MACHINE_ROOT": ROOT}, check=True,
               capture_output=True)


def settings(*operations):
    return [QDHOST, "--root", ROOT, "--non-interactive", "settings", PRINTER, *operations]


failures = []
for round_ in range(ROUNDS):
    reset = subprocess.run(settings("set", "copies=1", "set", "vdrv-ms-scale=100", "apply"),
                           capture_output=True, text=True, timeout=120)
    if reset.returncode != 0:
        sys.exit(f"the settings could not be reset: {reset.stdout}{reset.stderr}")
    both = [subprocess.Popen(settings("set", change, "apply"), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
            for change in ("copies=3", "vdrv-ms-scale=75")]
    for process in both:
        out, _ = process.communicate(timeout=120)
        if process.returncode != 0 or "apply: ok" not in out:
            failures.append(f"round {round_}: exit {process.returncode}:\n{out}")
    stored = subprocess.run(settings("get", "copies", "get", "vdrv-ms-scale"), capture_output=True,
                            text=True, timeout=120).stdout
    for expected in ("copies = 3 (specified)", "vdrv-ms-scale = 75 (specified)"):
        if expected not in stored:
            failures.append(f"round {round_}: {expected!r} is not stored:\n{stored}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{ROUNDS} rounds of two applies at once: both changes stored every time")
