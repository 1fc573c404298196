"""The host's --json output read by Python's json module: every data command
writes one JSON document on standard output, and every error is one JSON
object on standard error with its code, name and message.

    jsontest.py QDHOST QDSEED SEED ROOT CONSTRAINTS_FILE DIVERGENT_CONSTRAINTS_FILE
"""
import json
import os
import shutil
import subprocess
import sys

QDHOST, QDSEED, SEED, ROOT, CONSTRAINTS, DIVERGENT = sys.argv[1:7]
PRINTER = "Velkor Sample Printer"
failures = []


def run(*arguments, expect_exit=0):
    """Runs qdhost --json ARGUMENTS; answers the document on standard output
    (None when there is none) and the error objects on standard error."""
    done = subprocess.run([QDHOST, "--root", ROOT, "--json", *arguments], capture_output=True,
                          text=True, timeout=120)
    where = "qdhost --json " + " ".join(arguments)
    if done.returncode != expect_exit:
        failures.append(f"{where}: exit {done.returncode}, not {expect_exit}\n{done.stdout}{done.stderr}")
    document = None
    if done.stdout.strip():
        try:
            document = json.loads(done.stdout)
        except json.JSONDecodeError as error:
            failures.append(f"{where}: standard output is not one JSON document: {error}\n{done.stdout}")
    errors = []
    for line in done.stderr.splitlines():
        if not line.strip():
            continue
        try:
            entry = json.loads(line)
            if "message" in entry and set(entry["message"]) == {"command", "text"}:
                continue
            error = entry["error"]
        except (json.JSONDecodeError, KeyError, TypeError) as problem:
            failures.append(f"{where}: standard error holds no error object: {problem}: {line}")
            continue
        for key in ("code", "name", "message"):
            if key not in error or error[key] in ("", None):
                failures.append(f"{where}: the error object lacks its {key}: {line}")
        if error.get("exit") != done.returncode:
            failures.append(f"{where}: the error's exit {error.get('exit')} is not the status")
        errors.append(error)
    if done.returncode != 0 and not errors:
        failures.append(f"{where}: exit {done.returncode} without an error object")
    return document, errors


def check(condition, what):
    if not condition:
        failures.append(what)


shutil.rmtree(ROOT, ignore_errors=True)
os.makedirs(ROOT)
subprocess.run([QDSEED, SEED], env=dict(os.environ, QD_MACHINE_ROOT=ROOT), check=True,
               capture_output=True)

# The settings API: each operation with its result by name, a refusal with
# its reason, a wrong operand in one error object.
doc, _ = run("settings", PRINTER, "get", "copies", "set", "sides=two-sided-long-edge")
check(doc["session"] == "prefs" and doc["sessionResultName"] == "S_OK", f"settings: {doc}")
check(isinstance(doc["operations"][0]["value"], int) and doc["operations"][0]["specified"] in
      (True, False), f"settings get: {doc}")
check(doc["operations"][1]["ok"] is True, f"settings set: {doc}")
doc, errors = run("settings", PRINTER, "set", "copies=100000", expect_exit=4)
check(errors[0]["code"] == "0x8058000C" and errors[0]["name"] == "OutOfRange",
      f"settings out of range error: {errors}")
operation = doc["operations"][0]
check(operation["result"] == "0x8058000C" and operation["name"] == "OutOfRange",
      f"settings out of range: {operation}")
check(any("the range is 1 to 999" in s for s in operation["answers"]), f"the range: {operation}")
doc, _ = run("settings", PRINTER, "set", "sides=two-sided-long-edge", "set", "output-bin=stacker")
check("sides: moved from two-sided-long-edge to one-sided by the constraints"
      in doc["operations"][1]["answers"], f"settings held by the constraints: {doc}")
# A feature set again in one run is the user's change, not the constraints'.
doc, _ = run("settings", PRINTER, "set", "output-bin=stacker1", "set", "output-bin=stacker2",
             "set", "sides=two-sided-long-edge")
answers = [s for operation in doc["operations"] for s in operation["answers"]]
check(not any(s.startswith("output-bin: moved from stacker1") for s in answers),
      f"a second set counted as the constraints': {doc}")
check(doc["operations"][1]["ok"] is True and doc["operations"][2]["ok"] is True,
      f"the sets after a set of the same feature: {doc}")
doc, _ = run("settings", PRINTER, "set", "sides=bogus", expect_exit=4)
check(any("supported values are one-sided" in s for s in doc["operations"][0]["answers"]),
      f"the supported values: {doc}")
for value in ("1-2", "5-", "", "-", "99999999999", "123456789012345678901234567890"):
    doc, _ = run("settings", PRINTER, "set", "copies=" + value, expect_exit=4)
    check(doc["operations"][0]["ok"] is False, f"copies={value} was taken: {doc}")
doc, errors = run("settings", PRINTER, "set", "copies", "100000", expect_exit=2)
check(doc is None and len(errors) == 1 and errors[0]["name"] == "usage"
      and "expected set KEY=VALUE" in errors[0]["message"], f"settings usage: {errors}")

# The developer's commands on the sample model.
# The model: its settings with typed values, each change with what the
# constraints moved and the values they disable.
doc, _ = run("model", "copies=3", "sides=two-sided-long-edge")
settings = {s["setting"]: s for s in doc["settings"]}
check(settings["copies"]["kind"] == "integer" and settings["copies"]["value"] == 1
      and settings["copies"]["specified"] is True
      and settings["copies"]["supported"] == {"min": 1, "max": 999}, f"model copies: {settings}")
check(settings["finishings"]["value"] == ["3"] and "13" in settings["finishings"]["supported"],
      f"model finishings: {settings}")
check(settings["vdrv-cbr-user-restricted"]["value"] is True, f"model Boolean: {settings}")
check(isinstance(settings["vdrv-media-size-custom-width"]["value"], (int, float))
      and settings["vdrv-media-size-custom-width"]["supported"]["maxMm"] == 25400,
      f"model length: {settings}")
check(settings["web-link-user-restrictions"]["specified"] is False
      and settings["web-link-user-restrictions"]["value"] is None, f"model unspecified: {settings}")
copies, sides = doc["changes"]
check(copies["ok"] is True and copies["changed"] == [
    {"setting": "copies", "from": "1", "to": "3", "byConstraints": False}], f"model set: {copies}")
check({"setting": "output-bin", "from": "stacker", "to": "stacker1", "byConstraints": True}
      in sides["changed"], f"model by constraints: {sides}")
check(any(d["setting"] == "output-bin" and d["value"] == "stacker" and "info" in d
          for d in sides["disabled"]), f"model disabled: {sides}")
doc, errors = run("model", "sides=bogus", "no-such=1", "oops", expect_exit=4)
check([c["ok"] for c in doc["changes"]] == [False, False, False]
      and doc["changes"][0]["refused"] == "not a supported value of sides"
      and doc["changes"][1]["refused"] == "not a setting of the model (name=value)"
      and doc["changes"][2]["refused"].startswith("not a change"), f"model refused: {doc}")
check(len(errors) == 1 and "sides" in errors[0]["message"], f"model refused: {errors}")
user_only = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "datamodel",
                         "cbrs", "testdata", "cbr", "user-only.xml")
doc, _ = run("model", "--cbr", user_only, "--at", "2026-02-01T10:00")
check(set(doc["restrictions"]) == {"instances", "definitionsAdded", "report"},
      f"model --cbr: {doc.get('restrictions')}")
# A constraint file is no restrictions document: the model is shown without
# it, and the error names the file and why.
doc, errors = run("model", "--cbr", CONSTRAINTS, expect_exit=6)
check("restrictions" not in doc and len(errors) == 1
      and "its root element is <inter-attribute-relationships>" in errors[0]["message"]
      and CONSTRAINTS in errors[0]["message"], f"model --cbr of a constraint file: {errors}")
# A restriction holds sides at one-sided: the change says so, with the
# texts of the value's state (the sample's restrictions carry none).
doc, _ = run("model", "--cbr", user_only, "sides=two-sided-long-edge")
change = doc["changes"][0]
check(change["ok"] is True and change["heldAt"] == {"value": "one-sided", "info": None,
                                                     "conflict": None}, f"model held: {change}")
doc, _ = run("model", "copies=2")
check(doc["changes"][0]["heldAt"] is None, f"model not held: {doc['changes']}")
doc, errors = run("model", "--cbr", os.path.join(ROOT, "no-such.xml"), expect_exit=3)
check(doc is None and errors[0]["name"] == "not found", f"model --cbr of no file: {errors}")
doc, errors = run("model", "--cbr", CONSTRAINTS, "--at", "2026-02-30T10:00", expect_exit=2)
check("not a moment" in errors[0]["message"], f"model --at: {errors}")
doc, _ = run("ticket")
check(doc["document"].startswith("<?xml"), f"ticket: {doc}")
doc, _ = run("ticket", "--pjl")
check("@PJL" in doc["document"], f"ticket --pjl: {doc}")
doc, _ = run("capabilities")
check("<vcap" in doc["document"], "capabilities: no document")
doc, _ = run("specialpages")
check({"kind": "exception", "pages": "3-5"} in doc["pages"], f"specialpages: {doc}")
doc, _ = run("papers", "add", "Gloss-200", "labels")
check({"name": "Gloss-200", "type": "labels"} in doc["papers"], f"papers: {doc}")
doc, _ = run("constraints", "check", CONSTRAINTS)
check(doc["agree"] is True and doc["definitions"], f"constraints check: {doc}")
doc, errors = run("constraints", "check", DIVERGENT, expect_exit=6)
check(doc["agree"] is False and doc["difference"]["definition"] >= 1, f"constraints apart: {doc}")
check(len(errors) == 1 and "read the file apart" in errors[0]["message"], f"constraints apart: {errors}")
doc, errors = run("constraints", "check", os.path.join(ROOT, "no-such-file.xml"), expect_exit=3)
check(errors[0]["name"] == "not found", f"constraints check of no file: {errors}")
check(not any(name.startswith("qdhost-constraints-")
              for _, _, names in os.walk(ROOT) for name in names),
      "constraints check left its copy in the machine root")
doc, _ = run("libraries")
check([l["name"] for l in doc["libraries"] if l["loaded"]] ==
      ["qdsupport.dll", "qdengine.dll", "qdticket.dll", "qdrender.dll", "qdui.dll"],
      f"libraries: {doc}")

# The print system's commands on the sample printer.
doc, _ = run("customsize", PRINTER, "add", "Postcard", "100", "148")
check(doc == {"command": "customsize", "saved": "Postcard"}, f"customsize add: {doc}")
doc, _ = run("customsize", PRINTER, "list")
check([(s["name"], s["widthMm"], s["lengthMm"]) for s in doc["sizes"]] == [("Postcard", 100, 148)],
      f"customsize list: {doc}")
doc, _ = run("devmode", "default", PRINTER)
check(doc, "devmode default: no document")
doc, _ = run("caps", PRINTER, "6")
check(doc["values"], f"caps: {doc}")
doc, _ = run("job-attributes", PRINTER, "--level", "1")
check({"name": "job pages per side", "value": "1"} in doc["values"], f"job-attributes: {doc}")
doc, _ = run("faxdata", PRINTER, "--show")
check(doc is not None, "faxdata: no document")
doc, _ = run("printticket", PRINTER)
check("PrintTicket" in doc["document"], f"printticket: {doc}")
# print: the job, its client job data, items and escapes, and the output.
out = os.path.join(ROOT, "print-out")
doc, _ = run("print", PRINTER, "--pages", "2", "--title", "Report \x1b\"1\"", "--out", out)
job = doc["job"]
check(doc["title"] == "Report \x1b\"1\"" and job["deleted"] is False and job["pages"] == 2
      and job["datatype"] == "RAW" and job["renamed"] is None, f"print job: {doc}")
items = {i["name"]: i for i in doc["items"]}
check(items["job id"]["value"] == job["id"] and items["job DEVMODE"]["bytes"] > 0,
      f"print items: {doc['items']}")
check([e["bytes"] > 0 for e in doc["escapes"] if e["kind"] == "pass-through"] == [True, True],
      f"print escapes: {doc['escapes']}")
check(any(e["kind"] == "store item" and e["item"] == 12 for e in doc["escapes"]),
      f"print store item: {doc['escapes']}")
check(all(set(d) in ({"id", "text"}, {"id", "number"}, {"id", "secret", "length"}, {"id", "secret"})
          for d in doc["clientJobData"]), f"print client job data: {doc['clientJobData']}")
check(doc["output"]["path"].startswith(out)
      and doc["output"]["bytes"] == os.path.getsize(doc["output"]["path"]), f"print output: {doc}")
doc, errors = run("print", PRINTER, "--xps", expect_exit=4)
check(doc["command"] == "print" and "lines" in doc and errors, f"print --xps: {doc} {errors}")
doc, errors = run("print", PRINTER, "--pages", "1-2", expect_exit=2)
check("--pages" in errors[0]["message"], f"print --pages 1-2: {errors}")
doc, errors = run("printer", "add", "Other", "--driver", "No Such Driver", "--port",
                  "IP_127.0.0.1", expect_exit=3)
check(errors[0]["code"] == "1797" and errors[0]["name"] == "ERROR_UNKNOWN_PRINTER_DRIVER"
      and "Velkor Universal Printer Driver" in errors[0]["message"], f"printer add: {errors}")

# The device commands with no device at the port's address.
doc, errors = run("status", PRINTER, expect_exit=5)
check(doc is None and errors[0]["name"] == "device unreachable", f"status: {errors}")
doc, errors = run("jobs", PRINTER, expect_exit=5)
check(errors[0]["name"] == "device unreachable", f"jobs: {errors}")
doc, errors = run("device", PRINTER, expect_exit=5)
check(doc is None and errors[0]["name"] == "device unreachable"
      and "127.0.0.1" in errors[0]["message"], f"device: {errors}")
doc, _ = run("options", PRINTER)
check(doc["command"] == "options" and doc["answered"] is False and doc["options"] == [],
      f"options with no device: {doc}")
doc, _ = run("port", "show", "IP_127.0.0.1")
check(doc == {"command": "port", "operation": "show", "port": "IP_127.0.0.1", "host": "127.0.0.1",
              "snmpPort": 161, "httpPort": 80}, f"port show: {doc}")
doc, _ = run("port", "add", "Standard TCP/IP Port", "IP_127.0.0.1", "IPAddress=127.0.0.1",
             "HostName=localhost")
check(doc == {"command": "port", "operation": "add", "monitor": "Standard TCP/IP Port",
              "port": "IP_127.0.0.1", "valuesSet": ["IPAddress", "HostName"]}, f"port add: {doc}")

# Not a command, not an option.
doc, errors = run("no-such-command", expect_exit=2)
check(errors[0]["name"] == "usage" and "no-such-command" in errors[0]["message"], f"{errors}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("every document and error object was read")
