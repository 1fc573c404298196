#!/bin/sh
# What the host echoes of values a user, an application or a DEVMODE gave is
# shown with its controls escaped: a job name with ESC set through "model"
# and through the settings API, and a DEVMODE whose device name holds a
# carriage return and 0x02, through "devmode show".
#   echotest.sh ROOT QDHOST QDSEED SEED
set -eu
ROOT=$1 QDHOST=$2 QDSEED=$3 SEED=$4
rm -rf "$ROOT"
mkdir -p "$ROOT"
QD_MACHINE_ROOT="$ROOT" "$QDSEED" "$SEED" >/dev/null
ESC=$(printf '\033')
fail() {
    echo "echotest: $1" >&2
    exit 1
}
has_control() {
    # Any C0 control but the line end, or DEL.
    LC_ALL=C grep -q "$(printf '[\001-\011\013-\037\177]')" "$1"
}

QD_MACHINE_ROOT="$ROOT" "$QDHOST" model "job-name=a${ESC}b" >"$ROOT/model.out"
has_control "$ROOT/model.out" && fail "model printed a control character"
grep -q 'job-name .*-> a\\x1bb' "$ROOT/model.out" || fail "model did not show the escaped name"

QD_MACHINE_ROOT="$ROOT" "$QDHOST" settings "Velkor Sample Printer" set "job-name=c${ESC}d" \
    get job-name >"$ROOT/settings.out" || true
has_control "$ROOT/settings.out" && fail "settings printed a control character"
grep -q 'c\\x1bd' "$ROOT/settings.out" || fail "settings did not show the escaped name"

# A DEVMODE of 220 bytes: device name "P", CR, 0x02, "Q"; dmSize 220 at 68.
python3 -c '
import struct, sys
b = bytearray(220)
name = "P\r\x02Q".encode("utf-16-le")
b[0:len(name)] = name
struct.pack_into("<HHHH", b, 64, 0x0401, 0x0600, 220, 0)
sys.stdout.buffer.write(bytes(b))' >"$ROOT/controls.devmode"
QD_MACHINE_ROOT="$ROOT" "$QDHOST" devmode show "$ROOT/controls.devmode" >"$ROOT/devmode.out"
has_control "$ROOT/devmode.out" && fail "devmode show printed a control character"
grep -q 'dmDeviceName .*P\\x0d\\x02Q' "$ROOT/devmode.out" || fail "devmode show did not escape the name"
exit 0
