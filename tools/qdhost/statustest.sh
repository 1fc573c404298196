#!/bin/sh
# "qdhost status" against the fixture printer: the sample printer's port names
# the fixture's SNMP port, and the status lists the morvane profile's
# location, alerts and trays.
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
grep -qx 'tray: tray-1 ready, level 50, stationery (Plain Paper)' "$ROOT/status.out"
grep -qx 'tray: tray-2 empty, level 0, stationery-letterhead (Letterhead)' "$ROOT/status.out"
# Without the printer: a usage error for a stray option, a print-system error
# for a printer that does not exist.
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" status --nonsense > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" status "No Such Printer" > /dev/null 2>&1 || status=$?
[ $status -eq 3 ]
