"""A "printer add" ended part way, at every phase of the installation
including before the first, by the host's own hook (QDHOST_STOP_INSTALLATION,
which kills the run just before the next state is written, or pauses it
there holding the printer's installation lock):

- "end": the printer is said to be incomplete, with the phase it stopped
  at, and "printer add" of it again completes it;
- "pause": while the first run is still installing, a second "printer add"
  says that the printer is being installed by another run (exit 4) and
  neither calls the installation stopped nor runs it again, "settings" says
  the same, and the first run then completes the installation;
- "print": a print on a printer whose installation stopped answers at once
  (the test's time limit is the guard) rather than waiting for an
  installation that no run makes.

    interruptedinstalltest.py QDHOST QDSEED SEED ROOT end|pause|print
"""
import os
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT, MODE = sys.argv[1:6]
PRINTER = "Interrupted Printer"
ADD = ["printer", "add", PRINTER, "--driver", "Velkor Universal Printer Driver", "--port",
       "IP_127.0.0.1"]
PHASES = ["none", "Phase1Started", "Phase1Done", "Phase2ADone", "Phase2BDone"]
failures = []

shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)
subprocess.run([QDSEED, SEED], env={**os.environ, "QD_MACHINE_ROOT": ROOT}, check=True,
               capture_output=True)


def host(*arguments, stop=None, **options):
    environment = {key: value for key, value in os.environ.items()
                   if key != "QDHOST_STOP_INSTALLATION"}
    if stop:
        environment["QDHOST_STOP_INSTALLATION"] = stop
    return subprocess.run([QDHOST, "--root", ROOT, "--non-interactive", *arguments],
                          env=environment, capture_output=True, text=True, timeout=120, **options)


def place(phase):
    return "before its first phase" if phase == "none" else f"at {phase}"


def check_completed(done, where):
    if done.returncode != 0 or "installation states: 2 4 8 16 32\n" not in done.stdout:
        failures.append(f"{where}: exit {done.returncode}, the installation not completed:\n"
                        f"{done.stdout}{done.stderr}")


def end_at(phase):
    done = host(*ADD, stop=f"end:{phase}")
    if done.returncode != -9:
        failures.append(f"printer add ended {place(phase)}: exit {done.returncode}, not killed:\n"
                        f"{done.stdout}{done.stderr}")


if MODE == "end":
    for phase in PHASES:
        end_at(phase)
        incomplete = (f'the installation of the printer "{PRINTER}" is incomplete '
                      f"(it stopped {place(phase)})")
        for command in (["settings", PRINTER, "get", "copies"], ["caps", PRINTER, "6"]):
            done = host(*command)
            if incomplete not in done.stderr:
                failures.append(f"{' '.join(command)} of a printer left {place(phase)} does not "
                                f"say it is incomplete:\n{done.stderr}")
        done = host(*ADD)
        check_completed(done, f"printer add of a printer left {place(phase)}")
        if f"stopped {place(phase)}; it is completed" not in done.stderr:
            failures.append(f"printer add of a printer left {place(phase)} does not say so:\n"
                            f"{done.stderr}")
        again = host(*ADD)
        if again.returncode != 4 or "exists already" not in again.stderr:
            failures.append(f"printer add of the completed printer: exit {again.returncode}:\n"
                            f"{again.stderr}")
        host("printer", "delete", PRINTER)

elif MODE == "pause":
    for phase in PHASES:
        environment = {**os.environ, "QDHOST_STOP_INSTALLATION": f"pause:{phase}"}
        first = subprocess.Popen([QDHOST, "--root", ROOT, "--non-interactive", *ADD],
                                 env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        said = first.stderr.readline()
        if f"paused at {phase}" not in said:
            failures.append(f"printer add did not pause at {phase}: {said}")
        second = host(*ADD)
        running = "is being installed by another run"
        if (second.returncode != 4 or running not in second.stderr
                or "stopped" in second.stderr or "initialise event" in second.stdout):
            failures.append(f"a second printer add while the first is {place(phase)}: exit "
                            f"{second.returncode}:\n{second.stdout}{second.stderr}")
        if phase != "none" and f"(it is at {phase})" not in second.stderr:
            failures.append(f"the second printer add does not say where the first is:\n"
                            f"{second.stderr}")
        settings = host("settings", PRINTER, "get", "copies")
        if phase != "none" and (running not in settings.stderr or "stopped" in settings.stderr):
            failures.append(f"settings while the installation is {place(phase)}:\n"
                            f"{settings.stderr}")
        out, err = first.communicate(input="", timeout=120)
        check_completed(subprocess.CompletedProcess(ADD, first.returncode, out, err),
                        f"the printer add paused {place(phase)}")
        host("printer", "delete", PRINTER)

elif MODE == "print":
    end_at("Phase1Started")
    done = host("print", PRINTER, "--out", os.path.join(ROOT, "out"))
    if "is incomplete (it stopped at Phase1Started)" not in done.stderr:
        failures.append(f"print of a printer left at Phase1Started:\n{done.stdout}{done.stderr}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"an installation ended part way ({MODE}): reported and finished")
