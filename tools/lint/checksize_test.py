#!/usr/bin/env python3
"""The size check against a small tree it plants: a file one line over its
limit, functions one line over theirs (free, a constructor, a member written
in its class, one in an anonymous namespace, one of a tool) beside one at the
limit, and tests, test support and row files that are never counted."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checksize  # noqa: E402


def function(name, lines, indent=""):
    """A definition of `lines` lines in all, from its name to its brace."""
    body = [name, "{"] + [f"    x += {i};" for i in range(lines - 4)] + ["    return x;", "}"]
    return [indent + line for line in body]


def plant(root):
    """The tree the tests read, written under root."""
    def write(relative, lines):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as stream:
            stream.write("\n".join(lines) + "\n")

    small = ["// A file one line over its limit, of small functions.", "int x = 0;"]
    for i in range(299):
        small += [f"int Small{i}()", "{", f"    return {i};", "}", ""]
    write("src/lib/big.cpp", small + ["// filler"] * (1501 - len(small)))
    write("src/lib/long.cpp",
          ["// Functions at and over their limit.", "int x = 0;", ""]
          + function("int OverByOne()", 151) + [""]
          + function("int AtTheLimit()", 150) + ["", "class Widget", "{", "public:"]
          + function("Widget()", 151, "    ") + function("int Listed()", 161, "    ")
          + ["};", "", "namespace", "{"] + function("int InsideAnonymous()", 201)
          + ["}  // namespace"])
    # Tests, test support and row files are never counted; a tool is.
    write("src/lib/long_test.cpp", ["// A test."] + function("int InATest()", 301))
    write("src/lib/testing/fake.cpp", ["// Test support."] + function("int InSupport()", 301))
    write("src/lib/rows.def", [f"ROW({i})" for i in range(2000)])
    write("tools/qdhost/command.cpp", ["// A tool."] + function("int CommandLong()", 152))
    write("allow.txt", ["# The planted tree's allow-list.",
                        "src/lib/long.cpp Widget::Listed owned under other work",
                        "src/lib/gone.cpp table a file that is no longer there"])


class CheckSizeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        plant(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_finds_each_file_and_function_over_its_limit_and_nothing_else(self):
        found = {(path, name): lines
                 for path, _, name, lines in checksize.findings(self.folder.name)}
        self.assertEqual(found, {
            ("src/lib/big.cpp", None): 1501,
            ("src/lib/long.cpp", "OverByOne"): 151,
            ("src/lib/long.cpp", "Widget::Widget"): 151,
            ("src/lib/long.cpp", "Widget::Listed"): 161,
            ("src/lib/long.cpp", "InsideAnonymous"): 201,
            ("tools/qdhost/command.cpp", "CommandLong"): 152,
        })

    def test_the_allow_list_excuses_its_entries_and_reports_stale_ones(self):
        faults, stale = checksize.check(self.folder.name,
                                        os.path.join(self.folder.name, "allow.txt"))
        self.assertEqual(len(faults), 5)
        self.assertTrue(any(f.startswith("src/lib/big.cpp: 1501 lines") for f in faults))
        self.assertTrue(any("OverByOne is 151 lines" in f for f in faults))
        self.assertFalse(any("Widget::Listed" in f for f in faults))
        self.assertEqual(stale, ["src/lib/gone.cpp: in the allow-list, but within its limit "
                                 "or gone"])

    def test_an_entry_without_a_known_reason_is_refused(self):
        path = os.path.join(self.folder.name, "bad_allow.txt")
        with open(path, "w", encoding="utf-8") as stream:
            stream.write("src/lib/long.cpp OverByOne because\n")
        with self.assertRaises(ValueError):
            checksize.read_allow(path)


if __name__ == "__main__":
    unittest.main()
