#!/bin/sh
# "qdhost status" against the fixture printer: the sample printer's port names
# the fixture's SNMP port, and the status lists the morvane profile's
# location, alerts, toners and trays; "qdhost port" shows and sets the port's values.
#   statustest.sh ROOT QDHOST QDSEED SEED FIXTUREPRINTER
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4 FIXTURE=$5
. "$(dirname "$0")/fixtureprinter.sh"
# The seed's [file] sources are found beside it.
cp "$(dirname "$SEED")"/sample* "$ROOT/"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" status > "$ROOT/status.out"
cat "$ROOT/status.out"
grep -qx 'location: Print room 2' "$ROOT/status.out"
grep -qx 'alert: critical Paper jam in the fuser' "$ROOT/status.out"
# The sample printer's product data names its toner order (black, cyan,
# magenta, yellow): the profile's supplies as percentages of their capacity;
# cyan reports no capacity.
grep -Eqx 'toner: black 50, cyan [^,]+, magenta 99, yellow 0' "$ROOT/status.out"
grep -qx 'tray: tray-1 ready, level 50, stationery (Plain Paper)' "$ROOT/status.out"
grep -qx 'tray: tray-2 empty, level 0, stationery-letterhead (Letterhead)' "$ROOT/status.out"
# The toner levels, or why the product data kept them from being asked; the
# Printer MIB's markers in words, never as numbers below zero.
grep -Eqx 'toner: (not asked: the product data .*|black [^-]*)' "$ROOT/status.out"
! grep -q "did not answer" "$ROOT/status.out"
# The same record as one JSON document.
QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json status > "$ROOT/status.json"
python3 - "$ROOT/status.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["command"] == "status" and doc["unanswered"] == "", doc
assert doc["location"] == "Print room 2", doc
assert {"severity": "critical", "text": "Paper jam in the fuser", "location": ""} in doc["alerts"], doc
trays = {t["tray"]: t for t in doc["trays"]}
assert trays["tray-1"]["level"] == 50 and trays["tray-1"]["mediaText"] == "Plain Paper", trays
toner = doc["toner"]
assert "notAsked" in toner or all(isinstance(v, int) and v >= 0 or
                                  v in ("some remain", "unknown", "no limit")
                                  for v in toner.values()), toner
PY
# Without the printer: a usage error for a stray option, a print-system error
# for a printer that does not exist.
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" status --nonsense > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" status "No Such Printer" > /dev/null 2>&1 || status=$?
[ $status -eq 3 ]
# The port's values as the device readers take them, and set anew.
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port show IP_127.0.0.1 > "$ROOT/port.out"
grep -qx "port IP_127.0.0.1: host 127.0.0.1, SNMP port $PORT, HTTP port 80" "$ROOT/port.out"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port add "Standard TCP/IP Port" IP_127.0.0.1 \
    IPAddress=127.0.0.1 HostName=localhost HTTPPortNumber=8080 > /dev/null
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port show IP_127.0.0.1 > "$ROOT/port.out"
grep -qx "port IP_127.0.0.1: host 127.0.0.1, SNMP port 161, HTTP port 8080" "$ROOT/port.out"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json port show IP_127.0.0.1 > "$ROOT/port.json"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert d == {"command": "port", "operation": "show", "port": "IP_127.0.0.1", "host": "127.0.0.1", "snmpPort": 161, "httpPort": 8080}, d' \
    "$ROOT/port.json"
# A port of another monitor is not taken over; a value needs its name.
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port add "Other Monitor" IP_127.0.0.1 A=b \
    > /dev/null 2>&1 || status=$?
[ $status -eq 3 ]
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port add "Standard TCP/IP Port" IP_127.0.0.1 =x \
    > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]
# No device at the port's address: one line that says where and how long it
# waited, and the exit status of an unreachable device.
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" status > "$ROOT/unreachable.out" 2> "$ROOT/unreachable.err" ||
    status=$?
[ $status -eq 5 ]
[ ! -s "$ROOT/unreachable.out" ]
[ "$(wc -l < "$ROOT/unreachable.err")" -eq 1 ]
grep -Eq '^qdhost: status: no device answered at 127\.0\.0\.1 port 161 \(SNMP, waited [0-9.]+ s\)$' \
    "$ROOT/unreachable.err"
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json status 2> "$ROOT/unreachable.json" || status=$?
[ $status -eq 5 ]
python3 -c 'import json, sys; e = json.load(open(sys.argv[1]))["error"]; assert e["code"] == 5 and e["name"] == "device unreachable" and "127.0.0.1" in e["message"], e' \
    "$ROOT/unreachable.json"
