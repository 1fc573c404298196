#!/bin/sh
# "qdhost options" against the fixture printer: the sample printer's port
# names the fixture's SNMP port, and the morvane profile's rules file finds
# its seven trays and its duplex unit.
#   optionstest.sh ROOT QDHOST QDSEED SEED FIXTUREPRINTER RULES
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4 FIXTURE=$5 RULES=$6
. "$(dirname "$0")/fixtureprinter.sh"
cp "$(dirname "$SEED")"/sample* "$ROOT/"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options --rules "$RULES" > "$ROOT/options.out"
cat "$ROOT/options.out"
grep -qx 'installable-input-paper-trays-actual: 7-trays' "$ROOT/options.out"
grep -qx 'installable-duplex-unit-actual: installed' "$ROOT/options.out"
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options --nonsense > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]
