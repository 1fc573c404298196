#!/bin/sh
# "qdhost options" against the fixture printer: the sample printer's port
# names the fixture's SNMP port, and the morvane profile's rules file finds
# its seven trays and its duplex unit, given on the command line or named by
# the product data of the printer's model.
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
QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json options --rules "$RULES" > "$ROOT/options.json"
python3 - "$ROOT/options.json" "$RULES" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["command"] == "options" and doc["answered"] is True and doc["rules"] == sys.argv[2], doc
options = {o["feature"]: o["value"] for o in doc["options"]}
assert options["installable-input-paper-trays-actual"] == "7-trays", doc
assert options["installable-duplex-unit-actual"] == "installed", doc
PY
# Rules that find nothing on the device: said so, not an empty answer.
printf 'ACF_VALUE_CONTAINS_MAP;installable-duplex-unit-actual;1.3.6.1.2.1.25.3.2.1.3.1\n\tNo Such Model;installed\nend\n' \
    > "$ROOT/nothing.auto"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options --rules "$ROOT/nothing.auto" > "$ROOT/nothing.out"
cat "$ROOT/nothing.out"
grep -qx '(none reported)' "$ROOT/nothing.out"
# A rules file that cannot be read: one error, and the class of a file not
# found.
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options --rules "$ROOT/no-such.auto" > "$ROOT/norules.out" \
    2> "$ROOT/norules.err" || status=$?
[ $status -eq 3 ]
[ ! -s "$ROOT/norules.out" ]
[ "$(wc -l < "$ROOT/norules.err")" -eq 1 ]
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options --nonsense > /dev/null 2>&1 || status=$?
[ $status -eq 2 ]

# Without --rules the rules are those the product data of the printer's
# model names ("AUTO:" of its models.map entry).
DIR=$(dirname "$SEED")
PRODUCT="$ROOT/product/V5.0/VKSP"
mkdir -p "$PRODUCT"
{
    cat "$DIR/sampleprinter.map"
    echo 'AUTO: VKSP\morvane.auto'
} > "$PRODUCT/models.map"
cp "$RULES" "$DIR/sampleprinter.vcap" "$DIR/sampleprinter-constraints.xml" "$PRODUCT/"
(cd "$ROOT/product" && gcab -c -z "$ROOT/qddsupp.cab" V5.0/VKSP/models.map \
    V5.0/VKSP/sampleprinter.vcap V5.0/VKSP/sampleprinter-constraints.xml V5.0/VKSP/morvane.auto)
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" options > "$ROOT/product-rules.out"
cat "$ROOT/product-rules.out"
grep -qx 'installable-input-paper-trays-actual: 7-trays' "$ROOT/product-rules.out"
grep -qx 'installable-duplex-unit-actual: installed' "$ROOT/product-rules.out"
