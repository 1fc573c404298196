#!/bin/sh
# "qdhost device" against the fixture printer: the sample printer's port names
# the fixture's SNMP port, the fixture's morvane agent identifies itself as
# the sample model, and the device interface reports the identification,
# the installed options, the connection state, the web links and the
# constraint sets in force; without device communication nothing is asked.
#   devicetest.sh ROOT QDHOST QDSEED SEED FIXTUREPRINTER PROFILES
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4 FIXTURE=$5 PROFILES=$6
. "$(dirname "$0")/fixtureprinter.sh"
DIR=$(dirname "$SEED")
# The sample model answers to the morvane agent's system object.
# The sample model answers to the morvane agent's system object, reads the
# installed options with the morvane rules and offers them in its
# capabilities document.
# The changed product data travel in a product cabinet beside the seed,
# which takes the place of the package's own.
PRODUCT="$ROOT/product/V5.0/VKSP"
mkdir -p "$PRODUCT"
sed 's/^Model: Velkor Sample 4500$/&, 1.3.6.1.4.1.58812.2.31/' "$DIR/sampleprinter.map" \
    > "$PRODUCT/models.map"
echo 'AUTO: VKSP\morvane.auto' >> "$PRODUCT/models.map"
cp "$PROFILES/morvane.auto" "$PRODUCT/"
sed 's|^  </capabilities-attributes>$|    <installable-options-actual-col-supported syntax="1setOf">\
      <value syntax="keyword">installable-input-paper-trays-actual</value>\
      <value syntax="keyword">installable-duplex-unit-actual</value>\
      <value syntax="keyword">installable-job-accounting-system-actual</value>\
      <value syntax="keyword">installable-job-accounting-fdi-option-actual</value>\
    </installable-options-actual-col-supported>\
    <installable-options-actual-col-context syntax="collection">\
      <installable-input-paper-trays-possible syntax="1setOf">\
        <value syntax="keyword">1-tray</value>\
        <value syntax="keyword">2-trays</value>\
        <value syntax="keyword">4-trays</value>\
        <value syntax="keyword">7-trays</value>\
      </installable-input-paper-trays-possible>\
      <installable-duplex-unit-possible syntax="1setOf">\
        <value syntax="keyword">not-installed</value>\
        <value syntax="keyword">installed</value>\
      </installable-duplex-unit-possible>\
      <installable-job-accounting-system-possible syntax="1setOf">\
        <value syntax="keyword">none</value>\
        <value syntax="keyword">standard</value>\
        <value syntax="keyword">network</value>\
      </installable-job-accounting-system-possible>\
      <installable-job-accounting-fdi-option-possible syntax="1setOf">\
        <value syntax="keyword">not-installed</value>\
        <value syntax="keyword">installed</value>\
      </installable-job-accounting-fdi-option-possible>\
    </installable-options-actual-col-context>\
&|; s|^      <value syntax="keyword">copies</value>$|&\
      <value syntax="keyword">installable-options-actual-col</value>|' \
    "$DIR/sampleprinter.vcap" > "$PRODUCT/sampleprinter.vcap"
cp "$DIR/sampleprinter-constraints.xml" "$PRODUCT/"
(cd "$ROOT/product" && gcab -c -z "$ROOT/qddsupp.cab" V5.0/VKSP/models.map \
    V5.0/VKSP/sampleprinter.vcap V5.0/VKSP/sampleprinter-constraints.xml V5.0/VKSP/morvane.auto)
cp "$DIR/sampledriver.ini" "$DIR/sampledriverxps.ini" "$ROOT/"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" device > "$ROOT/device.out"
cat "$ROOT/device.out"
grep -qx 'identification: identified' "$ROOT/device.out"
grep -q '^  model .*, system object .*1\.3\.6\.1\.4\.1\.58812\.2\.31$' "$ROOT/device.out"
grep -qx '  product VKSP, Velkor Sample 4500' "$ROOT/device.out"
grep -q '^connection: device-connection-connected' "$ROOT/device.out"
# The morvane rules find the duplex unit and seven input trays.
grep -q '^  installable-duplex-unit-actual  *installed$' "$ROOT/device.out"
grep -q '^  installable-input-paper-trays-actual  *7-trays$' "$ROOT/device.out"
grep -qx 'constraint sets: C1-C6, C7-C11, CS3-CS4' "$ROOT/device.out"
# The sample offers the system and support links; the system link is made
# from the printer's port.
grep -q '^  web-link-system  *http://' "$ROOT/device.out"
grep -q '^  web-link-support' "$ROOT/device.out"
# The accounting selections offer what the device says is possible, and
# take a value of it through the settings API.
SELECTION=installable-options-actual-col/vdrv-dev-job-accounting-system-selection
QD_MACHINE_ROOT="$ROOT" "$QDHOST" settings "Velkor Sample Printer" \
    values "$SELECTION" set "$SELECTION=standard" get "$SELECTION" > "$ROOT/accounting.out"
cat "$ROOT/accounting.out"
grep -q "^$SELECTION values: none, standard, network$" "$ROOT/accounting.out"
grep -q "^set $SELECTION: ok$" "$ROOT/accounting.out"
grep -q "^$SELECTION = standard (specified)$" "$ROOT/accounting.out"
FDI=installable-options-actual-col/vdrv-dev-job-accounting-fdi-option-selection
QD_MACHINE_ROOT="$ROOT" "$QDHOST" settings "Velkor Sample Printer" values "$FDI" \
    > "$ROOT/fdi.out"
grep -q "^$FDI values: not-installed, installed$" "$ROOT/fdi.out"
# Without device communication the printer is not asked.
# The same as one JSON document.
QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json device > "$ROOT/device.json"
python3 - "$ROOT/device.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["command"] == "device" and doc["bidi"] == 1, doc
assert doc["identification"]["state"] == "identified", doc
assert doc["identification"]["systemObjectId"].endswith("1.3.6.1.4.1.58812.2.31"), doc
assert doc["product"] == {"id": "VKSP", "model": "Velkor Sample 4500"}, doc
options = {o["option"]: o["value"] for o in doc["installedOptions"]}
assert options["installable-duplex-unit-actual"] == "installed", doc
assert options["installable-input-paper-trays-actual"] == "7-trays", doc
assert doc["connection"].startswith("device-connection-connected"), doc
assert doc["constraintSets"] == ["C1-C6", "C7-C11", "CS3-CS4"], doc
links = {o["link"]: o["url"] for o in doc["webLinks"]}
assert links["web-link-system"].startswith("http://"), doc
PY
QD_MACHINE_ROOT="$ROOT" "$QDHOST" device --bidi 0 > "$ROOT/nobidi.out"
grep -qx 'identification: not identified' "$ROOT/nobidi.out"
grep -qx 'connection: device-connection-none' "$ROOT/nobidi.out"
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" device --bidi 7 > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]
# No device at the port's address: one line that says where and how long it
# waited, and the exit status of an unreachable device, instead of "not
# identified" and success.
QD_MACHINE_ROOT="$ROOT" "$QDHOST" port add "Standard TCP/IP Port" IP_127.0.0.1 \
    IPAddress=127.0.0.1 HostName=localhost > /dev/null
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" device > "$ROOT/unreachable.out" 2> "$ROOT/unreachable.err" ||
    status=$?
[ $status -eq 5 ]
[ ! -s "$ROOT/unreachable.out" ]
[ "$(wc -l < "$ROOT/unreachable.err")" -eq 1 ]
grep -Eq '^qdhost: device: no device answered at 127\.0\.0\.1 port 161 \(SNMP, waited [0-9.]+ s\)$' \
    "$ROOT/unreachable.err"
