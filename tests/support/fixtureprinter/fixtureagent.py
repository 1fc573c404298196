#!/usr/bin/env python3
"""The fixture printer's SNMP objects: an snmpd pass_persist program.

It serves the objects of a profile file, one object a line:

    OID TYPE VALUE

TYPE is one of integer, gauge, counter, timeticks, ipaddress, objectid,
string (VALUE runs to the end of the line; \\xHH and \\\\ escapes),
octet (VALUE is hex bytes, spaces allowed) and repeat (VALUE is a count and
a text: a string of that text repeated, for very long answers). Lines starting with '#' are
comments. The file is read again whenever its modification time or size
changes, so a test changes what the printer reports by rewriting it.

Every set is appended to the log file given as the second argument
("set OID TYPE VALUE"); an object whose line says "-rw" after the value
accepts sets of integers. Accepted values are kept in the file beside the
profile named like it with ".sets" added, so that they outlive the program
when snmpd starts it again.
"""

import os
import sys

TYPES = ("integer", "gauge", "counter", "timeticks", "ipaddress", "objectid", "string", "octet",
         "repeat")


def oid_key(oid):
    return tuple(int(part) for part in oid.strip(".").split(".") if part != "")


def oid_text(key):
    return "." + ".".join(str(part) for part in key)


def unescape(text):
    out = bytearray()
    i = 0
    raw = text.encode("utf-8")
    while i < len(raw):
        if raw[i:i + 2] == b"\\x" and i + 4 <= len(raw):
            out.append(int(raw[i + 2:i + 4], 16))
            i += 4
        elif raw[i:i + 2] == b"\\\\":
            out.append(0x5C)
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return bytes(out)


class Profile:
    def __init__(self, path):
        self.path = path
        self.stamp = None
        self.objects = {}
        self.writable = set()
        self.sets_path = path + ".sets"

    def load_sets(self):
        sets = {}
        try:
            with open(self.sets_path, "r", encoding="utf-8") as stream:
                for line in stream:
                    oid, _, value = line.strip().partition(" ")
                    if oid:
                        sets[oid_key(oid)] = ("integer", value)
        except OSError:
            pass
        return sets

    def store_set(self, key, value):
        with open(self.sets_path, "a", encoding="utf-8") as stream:
            stream.write("%s %s\n" % (oid_text(key), value))
        self.objects[key] = ("integer", value)

    def refresh(self):
        try:
            info = os.stat(self.path)
        except OSError:
            return
        try:
            sets_info = os.stat(self.sets_path)
            sets_stamp = (sets_info.st_mtime_ns, sets_info.st_size)
        except OSError:
            sets_stamp = None
        stamp = (info.st_mtime_ns, info.st_size, sets_stamp)
        if stamp == self.stamp:
            return
        self.stamp = stamp
        objects = {}
        writable = set()
        with open(self.path, "r", encoding="utf-8") as stream:
            for line in stream:
                line = line.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                oid, _, rest = line.partition(" ")
                kind, _, value = rest.partition(" ")
                if kind not in TYPES:
                    continue
                if value.endswith(" -rw"):
                    value = value[:-4]
                    writable.add(oid_key(oid))
                if kind == "repeat":
                    count, _, text = value.partition(" ")
                    kind, value = "string", text * int(count)
                objects[oid_key(oid)] = (kind, value)
        objects.update(self.load_sets())
        self.objects = objects
        self.writable = writable

    def get(self, key):
        return self.objects.get(key)

    def next(self, key):
        candidates = [k for k in self.objects if k > key]
        return min(candidates) if candidates else None


def answer(kind, value):
    if kind == "string":
        data = unescape(value)
        if all(0x20 <= b < 0x7F for b in data):
            return "string", data.decode("ascii")
        return "octet", " ".join("%02X" % b for b in data)
    if kind == "octet":
        return "octet", " ".join(value.split())
    return kind, value


def reply(lines):
    sys.stdout.write("\n".join(lines) + "\n")
    sys.stdout.flush()


def main():
    profile = Profile(sys.argv[1])
    log_path = sys.argv[2] if len(sys.argv) > 2 else None
    while True:
        command = sys.stdin.readline()
        if not command:
            return
        command = command.strip()
        if not command:
            # snmpd ends a set with an empty line of its own.
            continue
        if command == "PING":
            reply(["PONG"])
            continue
        oid = sys.stdin.readline().strip()
        profile.refresh()
        key = oid_key(oid)
        if command == "set":
            value_line = sys.stdin.readline().strip()
            if log_path:
                with open(log_path, "a", encoding="utf-8") as log:
                    log.write("set %s %s\n" % (oid_text(key), value_line))
            kind, _, value = value_line.partition(" ")
            if key in profile.writable and kind == "integer":
                profile.store_set(key, value)
                reply(["DONE"])
            else:
                reply(["not-writable"])
            continue
        if command == "get":
            found = profile.get(key)
            if found is None:
                reply(["NONE"])
            else:
                reply([oid_text(key)] + list(answer(*found)))
            continue
        if command == "getnext":
            following = profile.next(key)
            if following is None:
                reply(["NONE"])
            else:
                reply([oid_text(following)] + list(answer(*profile.objects[following])))
            continue
        reply(["NONE"])


if __name__ == "__main__":
    main()
