# Sourced by the tests that run qdhost against the fixture printer: starts
# the fixture's morvane agent in the background (stopped when the test
# exits), waits for its SNMP port and writes "$ROOT/printer.seed", the
# sample seed whose port names that port. Needs ROOT, SEED and FIXTURE;
# sets PORT. With HTTP set, the fixture also serves its job pages in that
# mode, and the port names the HTTP port too (HTTP_PORT).
rm -rf "$ROOT"
mkdir -p "$ROOT"
"$FIXTURE" "${PROFILE:-morvane}" ${HTTP:+--http "$HTTP"} > "$ROOT/fixture.out" 2>&1 &
PID=$!
trap 'kill $PID 2>/dev/null || true' EXIT
i=0
until grep -q '^snmp ' "$ROOT/fixture.out" &&
    { [ -z "${HTTP:-}" ] || grep -q '^http ' "$ROOT/fixture.out"; }; do
    i=$((i + 1))
    [ $i -lt 100 ] || { cat "$ROOT/fixture.out"; exit 1; }
    sleep 0.1
done
PORT=$(sed -n 's/^snmp 127\.0\.0\.1://p' "$ROOT/fixture.out")
HTTP_PORT=$(sed -n 's/^http 127\.0\.0\.1://p' "$ROOT/fixture.out")
HTTP_LINE=
[ -z "$HTTP_PORT" ] || HTTP_LINE="\n\"HTTPPortNumber\"=\"$HTTP_PORT\""
sed "s/^\"HostName\"=\"localhost\"\$/&\n\"SNMPPortNumber\"=\"$PORT\"$HTTP_LINE/" "$SEED" \
    > "$ROOT/printer.seed"
