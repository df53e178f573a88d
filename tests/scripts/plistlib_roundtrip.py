#!/usr/bin/env python3
"""The keyed archive as Python's plistlib sees it.

  plistlib_roundtrip.py check PATH   reads an archive Fernhollow wrote and
                                     checks its form and contents
  plistlib_roundtrip.py write PATH   writes the same contents the way the
                                     platform's archiver lays them out

Both sides agree on one sample object (see KeyedArchivePlistlib_test.cpp).
"""
import plistlib
import sys
from plistlib import UID

ROOT_KEY = "root"
MANY = ["s%d" % i for i in range(300)]  # enough objects for two-byte UIDs

# The sample as plain Python values: records are ("class", {fields}).
VIEW = ("FileViewSetting", {"path": "/tmp/shared"})
EXPECTED = ("Settings", {
    "name": "Grüße, 世界 😀",
    "count": 42,
    "negative": -7,
    "flag": True,
    "ratio": 0.333,
    "none": None,
    "bytes": b"\x00\x01\xfe",
    "when": ("date", 12.5),
    "frame": ("NSValue", {"NS.rectval": "{{1, 2}, {3.5, 4}}", "NS.special": 3}),
    "items": ["a", 1, 2.5, False],
    "table": {"ключ": "value", "n": 3},
    "shared": [VIEW, VIEW],
    "many": MANY,
    "$dollar": "escaped",
})

CHAINS = {
    "Settings": ["Settings", "NSObject"],
    "FileViewSetting": ["FileViewSetting", "NSObject"],
    "NSValue": ["NSValue", "NSObject"],
    "NSDate": ["NSDate", "NSObject"],
    "NSMutableArray": ["NSMutableArray", "NSArray", "NSObject"],
    "NSMutableDictionary": ["NSMutableDictionary", "NSDictionary", "NSObject"],
}


def fail(message):
    print("plistlib_roundtrip: " + message, file=sys.stderr)
    sys.exit(1)


def walk_uids(value, found):
    if isinstance(value, UID):
        found.append(value.data)
    elif isinstance(value, dict):
        for item in value.values():
            walk_uids(item, found)
    elif isinstance(value, list):
        for item in value:
            walk_uids(item, found)


def unarchive(objects, uid, depth=0):
    if depth > 64:
        fail("nesting too deep")
    if uid == 0:
        return None
    obj = objects[uid]
    if not isinstance(obj, dict):
        return obj
    cls = objects[obj["$class"].data]
    name = cls["$classname"]
    if cls["$classes"][0] != name:
        fail("class record %r does not start with its name" % cls)

    def ref(value):
        if not isinstance(value, UID):
            fail("%s holds %r in place of a UID" % (name, value))
        return unarchive(objects, value.data, depth + 1)

    if name in ("NSArray", "NSMutableArray"):
        return [ref(item) for item in obj["NS.objects"]]
    if name in ("NSDictionary", "NSMutableDictionary"):
        keys = obj["NS.keys"]
        values = obj["NS.objects"]
        return {ref(k): ref(v) for k, v in zip(keys, values)}
    if name == "NSDate":
        return ("date", obj["NS.time"])
    fields = {}
    for key, value in obj.items():
        if key == "$class":
            continue
        if key.startswith("$$"):
            key = key[1:]
        elif key.startswith("$"):
            fail("unexpected archiver key %r" % key)
        fields[key] = unarchive(objects, value.data, depth + 1) if isinstance(value, UID) else value
    return (name, fields)


def typed(value):
    """The value with the type of every number made explicit: plain equality
    would take True for 1 and 1 for 1.0."""
    if isinstance(value, (bool, int, float)):
        return (type(value).__name__, value)
    if isinstance(value, list):
        return [typed(v) for v in value]
    if isinstance(value, tuple):
        return tuple(typed(v) for v in value)
    if isinstance(value, dict):
        return {k: typed(v) for k, v in value.items()}
    return value


def check(path):
    with open(path, "rb") as f:
        raw = f.read()
    if not raw.startswith(b"bplist00"):
        fail("not a binary property list")
    archive = plistlib.loads(raw)
    if set(archive) != {"$archiver", "$version", "$top", "$objects"}:
        fail("top keys %r" % sorted(archive))
    if archive["$archiver"] != "NSKeyedArchiver" or archive["$version"] != 100000:
        fail("archiver %r version %r" % (archive["$archiver"], archive["$version"]))
    objects = archive["$objects"]
    if objects[0] != "$null":
        fail("$objects[0] is %r" % objects[0])
    top = archive["$top"]
    if list(top) != [ROOT_KEY] or not isinstance(top[ROOT_KEY], UID):
        fail("$top is %r" % top)
    uids = []
    walk_uids(objects, uids)
    walk_uids(top, uids)
    if any(u >= len(objects) for u in uids):
        fail("a UID beyond $objects")

    # The form: a record's own numbers in place, objects by UID, nil as UID 0,
    # one class record per chain, a shared record stored once.
    root = objects[top[ROOT_KEY].data]
    for key, kind in (("count", int), ("negative", int), ("flag", bool), ("ratio", float)):
        if type(root[key]) is not kind:
            fail("%s is stored as %r" % (key, root[key]))
    for key in ("name", "bytes", "when", "frame", "items", "table", "shared", "many", "none"):
        if not isinstance(root[key], UID):
            fail("%s is not a UID" % key)
    if root["none"].data != 0 or "$$dollar" not in root:
        fail("nil or escaped key stored wrongly")
    shared = objects[root["shared"].data]["NS.objects"]
    if len(shared) != 2 or shared[0] != shared[1]:
        fail("the shared record is stored twice")
    chains = [tuple(o["$classes"]) for o in objects if isinstance(o, dict) and "$classname" in o]
    if len(chains) != len(set(chains)):
        fail("a class record is repeated")

    value = unarchive(objects, top[ROOT_KEY].data)
    if typed(value) != typed(EXPECTED):
        fail("contents differ:\n%r\n%r" % (value, EXPECTED))


class Writer:
    """Lays out $objects as the platform's archiver does, except that it
    stores some numbers by reference, which the reader must accept too."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}
        self.memo = {}

    def add(self, obj):
        self.objects.append(obj)
        return UID(len(self.objects) - 1)

    def klass(self, name):
        if name not in self.classes:
            self.classes[name] = self.add({"$classes": CHAINS[name], "$classname": name})
        return self.classes[name]

    def record(self, name, fields):
        uid = self.add(None)
        obj = {}
        for key, value in fields.items():
            stored = "$" + key if key.startswith("$") else key
            if type(value) in (bool, float) or (type(value) is int and key != "count"):
                obj[stored] = value
            else:
                obj[stored] = self.encode(value)
        obj["$class"] = self.klass(name)
        self.objects[uid.data] = obj
        return uid

    def encode(self, value):
        if value is None:
            return UID(0)
        if id(value) in self.memo:
            return self.memo[id(value)]
        if isinstance(value, tuple) and value[0] == "date":
            uid = self.add({"NS.time": value[1], "$class": self.klass("NSDate")})
        elif isinstance(value, tuple):
            uid = self.record(*value)
        elif isinstance(value, list):
            uid = self.add(None)
            self.objects[uid.data] = {"NS.objects": [self.encode(v) for v in value],
                                      "$class": self.klass("NSMutableArray")}
        elif isinstance(value, dict):
            uid = self.add(None)
            keys = [self.encode(k) for k in value]
            values = [self.encode(v) for v in value.values()]
            self.objects[uid.data] = {"NS.keys": keys, "NS.objects": values,
                                      "$class": self.klass("NSMutableDictionary")}
        else:
            uid = self.add(value)
        if isinstance(value, (tuple, list, dict)):
            self.memo[id(value)] = uid
        return uid


def write(path):
    writer = Writer()
    root = writer.encode(EXPECTED)
    archive = {"$version": 100000, "$archiver": "NSKeyedArchiver",
               "$top": {ROOT_KEY: root}, "$objects": writer.objects}
    with open(path, "wb") as f:
        plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY, sort_keys=False)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "write"):
        fail("usage: plistlib_roundtrip.py check|write PATH")
    (check if sys.argv[1] == "check" else write)(sys.argv[2])
