#!/bin/sh
# "qdhost options" against the fixture printer: the sample printer's port
# names the fixture's SNMP port, and the morvane profile's rules file finds
# its seven trays and its duplex unit.
#   optionstest.sh ROOT QDHOST QDSEED SEED FIXTUREPRINTER RULES
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4 FIXTURE=$5 RULES=$6
rm -rf "$ROOT"
mkdir -p "$ROOT"
"$FIXTURE" morvane > "$ROOT/fixture.out" 2>&1 &
PID=$!
trap 'kill $PID 2>/dev/null || true' EXIT
i=0
until grep -q '^snmp ' "$ROOT/fixture.out"; do
    i=$((i + 1))
    [ $i -lt 100 ] || { cat "$ROOT/fixture.out"; exit 1; }
    sleep 0.1
done
PORT=$(sed -n 's/^snmp 127\.0\.0\.1://p' "$ROOT/fixture.out")
sed "s/^\"HostName\"=\"localhost\"\$/&\n\"SNMPPortNumber\"=\"$PORT\"/" "$SEED" > "$ROOT/printer.seed"
cp "$(dirname "$SEED")"/sample* "$ROOT/"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options --rules "$RULES" > "$ROOT/options.out"
cat "$ROOT/options.out"
grep -qx 'installable-input-paper-trays-actual: 7-trays' "$ROOT/options.out"
grep -qx 'installable-duplex-unit-actual: installed' "$ROOT/options.out"
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options --nonsense > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]
