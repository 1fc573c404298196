#!/bin/sh
# "qdhost jobs" against the fixture printer with jobs in its maker's job
# tables: the sample model of the morvane family lists the active and the
# completed jobs, and a cancel needs the write community, which is taken only
# from standard input or a descriptor.
#   jobstest.sh ROOT QDHOST QDSEED SEED FIXTUREPRINTER PROFILES
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4 FIXTURE=$5 PROFILES=$6
PROFILE="$PROFILES/morvanejobs.profile"
. "$(dirname "$0")/fixtureprinter.sh"
DIR=$(dirname "$SEED")
# The sample model of the morvane family, in a product cabinet beside the
# seed that takes the place of the package's own.
PRODUCT="$ROOT/product/V5.0/VKSP"
mkdir -p "$PRODUCT"
{ cat "$DIR/sampleprinter.map"; echo 'CONTROLLERFAMILY: M'; } > "$PRODUCT/models.map"
cp "$DIR/sampleprinter.vcap" "$DIR/sampleprinter-constraints.xml" "$PRODUCT/"
(cd "$ROOT/product" && gcab -c -z "$ROOT/qddsupp.cab" V5.0/VKSP/models.map \
    V5.0/VKSP/sampleprinter.vcap V5.0/VKSP/sampleprinter-constraints.xml)
cp "$DIR/sampledriver.ini" "$DIR/sampledriverxps.ini" "$ROOT/"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" jobs > "$ROOT/jobs.out"
cat "$ROOT/jobs.out"
grep -q '^  0  Report.pdf  owner alice  state 8355  copies 2  submitted 2026-12-31T10:00:00$' \
    "$ROOT/jobs.out"
sed -n '/^completed jobs:$/,$p' "$ROOT/jobs.out" | grep -q '^  Invoice  owner bob'
# The same jobs as one JSON document, each field of its own type.
QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json jobs > "$ROOT/jobs.json"
python3 - "$ROOT/jobs.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["command"] == "jobs" and doc["tracksJobs"] is True, doc
assert doc["active"] == [{"index": 0, "name": "Report.pdf", "owner": "alice", "state": 8355,
                          "copies": 2, "submitted": "2026-12-31T10:00:00"}], doc
assert doc["completed"] == [{"name": "Invoice", "owner": "bob", "state": 8357,
                             "completed": "2026-12-31T09:30:05"}], doc
assert "cancel" not in doc, doc
PY
# A community on the command line is refused before anything is asked.
status=0
QD_MACHINE_ROOT="$ROOT" "$QDHOST" jobs cancel 0 --write-community private > /dev/null 2>&1 ||
    status=$?
[ $status -eq 2 ]
# The read community changes nothing on the device.
status=0
echo public | QD_MACHINE_ROOT="$ROOT" "$QDHOST" jobs cancel 0 --write-community @- \
    > "$ROOT/wrong.out" || status=$?
[ $status -eq 4 ]
grep -q '^cancel 0: refused' "$ROOT/wrong.out"
echo private | QD_MACHINE_ROOT="$ROOT" "$QDHOST" jobs cancel 0 --write-community @- \
    > "$ROOT/cancel.out"
grep -qx 'cancel 0: confirmed' "$ROOT/cancel.out"
# A refused cancel with --json: the document says so, and one error object.
status=0
echo public | QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json jobs cancel 0 --write-community @- \
    > "$ROOT/wrong.json" 2> "$ROOT/wrong.err" || status=$?
[ $status -eq 4 ]
python3 - "$ROOT/wrong.json" "$ROOT/wrong.err" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["cancel"]["index"] == 0 and doc["cancel"]["confirmed"] is False, doc
errors = [json.loads(line)["error"] for line in open(sys.argv[2]) if line.strip()]
assert len(errors) == 1 and errors[0]["exit"] == 4 and "cancel 0" in errors[0]["message"], errors
PY
! grep -q public "$ROOT/wrong.json" "$ROOT/wrong.err"
# The community is never shown.
! grep -q private "$ROOT/cancel.out" "$ROOT/wrong.out" "$ROOT/jobs.out"
# A product of the family listed as keeping no job list is not asked.
{ cat "$DIR/sampleprinter.map"; echo 'CONTROLLERFAMILY: M'; echo 'NOJOBLISTPRODUCTS: OTHR, VKSP'; } \
    > "$PRODUCT/models.map"
(cd "$ROOT/product" && gcab -c -z "$ROOT/qddsupp.cab" V5.0/VKSP/models.map \
    V5.0/VKSP/sampleprinter.vcap V5.0/VKSP/sampleprinter-constraints.xml)
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" --json jobs > "$ROOT/nolist.json"
python3 - "$ROOT/nolist.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
assert doc["tracksJobs"] is False and "active" not in doc, doc
PY
