"""A printer deleted while a "settings" session on it runs: the operations
that follow fail, and the command answers exit 3 (no printer) saying that the
printer was deleted, in the text and the --json form, instead of the data
model's own failure with exit 1. The session is held before "apply" by the
host's hook (QDHOST_PAUSE_SETTINGS), so that the deletion falls between the
session's start and its apply every time.

    settingsdeletedtest.py QDHOST QDSEED SEED ROOT
"""
import json
import os
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT = sys.argv[1:5]
PRINTER = "Velkor Sample Printer"

failures = []
for form in ([], ["--json"]):
    shutil.rmtree(ROOT, ignore_errors=True)
    os.makedirs(ROOT)
    subprocess.run([QDSEED, SEED], env={**os.environ, "QD_MACHINE_ROOT": ROOT}, check=True,
                   capture_output=True)
    # The --json form keeps standard error for its document: the hook's
    # notice is waited for in a file of its own (a FIFO, read once).
    notice = os.path.join(ROOT, "paused")
    os.mkfifo(notice)
    session = subprocess.Popen(
        [QDHOST, "--root", ROOT, "--non-interactive", *form, "settings", PRINTER, "set",
         "copies=2", "apply"],
        env={**os.environ, "QDHOST_PAUSE_SETTINGS": f"apply:{notice}"}, stdin=subprocess.PIPE,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    with open(notice, encoding="utf-8") as fifo:
        paused = fifo.read()
    if "paused before apply" not in paused:
        session.kill()
        sys.exit(f"the session did not pause before apply: {paused}")
    deleted = subprocess.run([QDHOST, "--root", ROOT, "printer", "delete", PRINTER],
                             capture_output=True, text=True, timeout=120)
    if deleted.returncode != 0:
        session.kill()
        sys.exit(f"the printer could not be deleted: {deleted.stdout}{deleted.stderr}")
    out, err = session.communicate(input="", timeout=120)
    name = "json" if form else "text"
    if session.returncode != 3:
        failures.append(f"{name}: exit {session.returncode}, not 3:\n{out}{err}")
    if "was deleted while the session ran" not in err:
        failures.append(f"{name}: the error does not say the printer was deleted:\n{err}")
    if form:
        document = json.loads(out)
        if document.get("exit") != 3 or document.get("class") != "not found":
            failures.append(f"json: the document's exit is not 3, not found:\n{out}")
        if err.count("was deleted") != 1:
            failures.append(f"json: the cause is not said once:\n{err}")

if failures:
    sys.exit("\n".join(failures))
print("a printer deleted during a settings session answers exit 3, in both forms")
