#!/bin/sh
# "qdhost status", "device", "jobs" and "options" against the fixture printer
# answering garbage (the garbage profile): each answers within its time
# limit, prints no control character and no byte that is not UTF-8 (a
# device's are shown escaped), forges no line, and shows no level or count
# that a tray, a supply or a job cannot have.
#   garbagetest.sh ROOT QDHOST QDSEED SEED FIXTUREPRINTER PROFILES
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4 FIXTURE=$5 PROFILES=$6
PROFILE="$PROFILES/garbage.profile"
. "$(dirname "$0")/fixtureprinter.sh"
DIR=$(dirname "$SEED")
# The sample model of the morvane family, identified by the agent's system
# object, with the morvane rules of its installed options.
PRODUCT="$ROOT/product/V5.0/VKSP"
mkdir -p "$PRODUCT"
{
    sed 's/^Model: Velkor Sample 4500$/&, 1.3.6.1.4.1.58812.2.31/' "$DIR/sampleprinter.map"
    echo 'CONTROLLERFAMILY: M'
    echo 'AUTO: VKSP\morvane.auto'
} > "$PRODUCT/models.map"
cp "$PROFILES/morvane.auto" "$DIR/sampleprinter.vcap" "$DIR/sampleprinter-constraints.xml" \
    "$PRODUCT/"
(cd "$ROOT/product" && gcab -c -z "$ROOT/qddsupp.cab" V5.0/VKSP/models.map \
    V5.0/VKSP/sampleprinter.vcap V5.0/VKSP/sampleprinter-constraints.xml V5.0/VKSP/morvane.auto)
cp "$DIR/sampledriver.ini" "$DIR/sampledriverxps.ini" "$ROOT/"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"

# Each command within its time limit; what it prints is checked below.
for command in status device jobs options; do
    arguments=
    [ $command != options ] || arguments="--rules $PROFILES/morvane.auto"
    status=0
    # shellcheck disable=SC2086
    QD_MACHINE_ROOT="$ROOT" timeout 60 "$QDHOST" $command $arguments > "$ROOT/$command.out" 2>&1 ||
        status=$?
    cat "$ROOT/$command.out"
    [ $status -ne 124 ] || { echo "$command did not answer within its time limit"; exit 1; }
    [ $status -lt 128 ] || { echo "$command ended by signal $((status - 128))"; exit 1; }
    # No control character but the line ends, no byte that is not UTF-8, no
    # C1 control and no text-direction override in UTF-8.
    ! LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$ROOT/$command.out"
    ! LC_ALL=C grep -q "$(printf '\r')" "$ROOT/$command.out"
    iconv -f UTF-8 -t UTF-8 "$ROOT/$command.out" > /dev/null
    ! LC_ALL=C grep -q "$(printf '\302[\200-\237]')" "$ROOT/$command.out"
    ! LC_ALL=C grep -q "$(printf '\342\200[\252-\256]')" "$ROOT/$command.out"
    # No line that the device wrote.
    ! grep -q '^alert: critical forged\|^alert: info forged\|^tray: forged\|^duplex: forged' \
        "$ROOT/$command.out"
    ! grep -q '^  9  forged' "$ROOT/$command.out"
done

# The device's texts, shown escaped.
grep -qF 'location: Hall\x1b[31m 1\x0d\x0aalert: critical forged line\x08\x7f' "$ROOT/status.out"
grep -qF 'Toner low\x1b[8m\x0aalert: info forged\x07' "$ROOT/status.out"
grep -qF '(Plain\x1b[5m Paper\x0a' "$ROOT/status.out"
grep -qF 'Report\x1b[2J.pdf\x0a  9  forged.pdf' "$ROOT/jobs.out"
grep -qF 'Invoice\x07\x08\x08\x08' "$ROOT/jobs.out"
# Tray and toner levels are per cents or the markers; an impossible figure is
# unknown.
# Each level is a percentage or one of the markers in words.
sed -n 's/^tray: .* level \([^,]*\),.*$/\1/p' "$ROOT/status.out" > "$ROOT/levels"
sed -n 's/^toner: //p' "$ROOT/status.out" | tr ',' '\n' |
    sed -n 's/^ *[a-z]* \(.*\)$/\1/p' >> "$ROOT/levels"
[ -s "$ROOT/levels" ]
while read -r level; do
    case $level in
    "some remain" | unknown | "no limit") ;;
    *[!0-9]* | '') echo "impossible level $level"; exit 1 ;;
    *) [ "$level" -le 100 ] || { echo "impossible level $level"; exit 1; } ;;
    esac
done < "$ROOT/levels"
grep -q '^tray: tray-1 .*, level unknown,' "$ROOT/status.out"
grep -q '^toner: black unknown,' "$ROOT/status.out"
# A time that is no date is no time; a negative count of copies is none.
grep -q '^  0  Report.*  copies 0  submitted -$' "$ROOT/jobs.out"
sed -n '/^completed jobs:$/,$p' "$ROOT/jobs.out" | grep -q '^  Invoice.*  completed -$'
# The rules read the garbage as far as it goes.
grep -qx 'installable-duplex-unit-actual: installed' "$ROOT/options.out"
# With --json the device's texts are the strings of one JSON document, as the
# device gave them: the writer escapes what JSON needs escaped.
for command in status device jobs options; do
    arguments=
    [ $command != options ] || arguments="--rules $PROFILES/morvane.auto"
    # shellcheck disable=SC2086
    QD_MACHINE_ROOT="$ROOT" timeout 60 "$QDHOST" --json $command $arguments \
        > "$ROOT/$command.json" 2> /dev/null || true
    ! LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$ROOT/$command.json"
done
python3 - "$ROOT" <<'PY'
import json, os, sys
root = sys.argv[1]
docs = {c: json.load(open(os.path.join(root, c + ".json"))) for c in ("status", "device", "jobs", "options")}
assert docs["jobs"]["active"][0]["name"].startswith("Report\x1b[2J.pdf\n  9  forged.pdf"), docs["jobs"]
assert any(j["name"].startswith("Invoice\x07\x08") for j in docs["jobs"]["completed"]), docs["jobs"]
assert docs["device"]["identification"]["state"] == "identified", docs["device"]
assert {"feature": "installable-duplex-unit-actual", "value": "installed"} in docs["options"]["options"]
PY
