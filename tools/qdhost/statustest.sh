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
# A port of another monitor is not taken over; a value needs its name.
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port add "Other Monitor" IP_127.0.0.1 A=b \
    > /dev/null 2>&1 || status=$?
[ $status -eq 3 ]
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port add "Standard TCP/IP Port" IP_127.0.0.1 =x \
    > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]
