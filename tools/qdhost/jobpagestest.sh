#!/bin/sh
# "qdhost jobs" of a printer of the quorin family, whose jobs are read from
# the fixture printer's job pages over HTTP, in the mode given: "pages"
# (control characters as character references, times beyond any calendar,
# counts of copies no job has), "endless" (a body that never ends) or "huge"
# (a body far too large). The command answers within its time limit, prints
# no control character (a device's are shown escaped) and forges no line.
#   jobpagestest.sh ROOT QDHOST QDSEED SEED FIXTUREPRINTER MODE
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4 FIXTURE=$5 HTTP=$6
. "$(dirname "$0")/fixtureprinter.sh"
DIR=$(dirname "$SEED")
PRODUCT="$ROOT/product/V5.0/VKSP"
mkdir -p "$PRODUCT"
{
    cat "$DIR/sampleprinter.map"
    echo 'CONTROLLERFAMILY: Q'
    echo 'PLATFORMVERSION: 3.7'
} > "$PRODUCT/models.map"
cp "$DIR/sampleprinter.vcap" "$DIR/sampleprinter-constraints.xml" "$PRODUCT/"
(cd "$ROOT/product" && gcab -c -z "$ROOT/qddsupp.cab" V5.0/VKSP/models.map \
    V5.0/VKSP/sampleprinter.vcap V5.0/VKSP/sampleprinter-constraints.xml)
cp "$DIR/sampledriver.ini" "$DIR/sampledriverxps.ini" "$ROOT/"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$ROOT/printer.seed"

started=$(date +%s)
status=0
QD_MACHINE_ROOT="$ROOT" timeout 60 "$QDHOST" jobs > "$ROOT/jobs.out" 2>&1 || status=$?
cat "$ROOT/jobs.out"
[ $status -ne 124 ] || { echo "jobs did not answer within its time limit"; exit 1; }
[ $status -lt 128 ] || { echo "jobs ended by signal $((status - 128))"; exit 1; }
# Two pages of five seconds each at most, and the time to start.
[ $(($(date +%s) - started)) -le 20 ]
! LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$ROOT/jobs.out"
iconv -f UTF-8 -t UTF-8 "$ROOT/jobs.out" > /dev/null
! LC_ALL=C grep -q "$(printf '\302[\200-\237]')" "$ROOT/jobs.out"
! LC_ALL=C grep -q "$(printf '\342\200[\252-\256]')" "$ROOT/jobs.out"
! grep -q '^  9  forged\|^  forged' "$ROOT/jobs.out"
grep -q '^active jobs:$' "$ROOT/jobs.out"
case $HTTP in
pages)
    grep -qF 'Report\x9d0;owned\x9c.pdf\x0d\x0a  9  forged.pdf  owner alice\u202efdp.exe' \
        "$ROOT/jobs.out"
    grep -q '  copies 0  submitted -$' "$ROOT/jobs.out"
    grep -q '^  1  Huge  owner   state .*  copies 0  submitted -$' "$ROOT/jobs.out"
    sed -n '/^completed jobs:$/,$p' "$ROOT/jobs.out" |
        grep -qF '  Invoice\x9b2J\x85  owner bob\x0a  forged  owner mallory'
    sed -n '/^completed jobs:$/,$p' "$ROOT/jobs.out" | grep -q '  completed -$'
    ;;
*)
    # Nothing is read from a page that never ends or is far too large.
    sed -n '/^active jobs:$/,/^completed jobs:$/p' "$ROOT/jobs.out" | grep -qx '  (none)'
    ;;
esac
