#!/usr/bin/env python3
"""The size check against a small tree of its own: a file one line over its
limit, functions one line over theirs (free, a constructor, a member written
in its class, one in an anonymous namespace, one of a tool) beside one at the
limit, and tests, test support and row files that are never counted."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checksize  # noqa: E402

TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "testdata", "size")


class CheckSizeTest(unittest.TestCase):
    def test_finds_each_file_and_function_over_its_limit_and_nothing_else(self):
        found = {(path, name): lines for path, _, name, lines in checksize.findings(TREE)}
        self.assertEqual(found, {
            ("src/lib/big.cpp", None): 1501,
            ("src/lib/long.cpp", "OverByOne"): 151,
            ("src/lib/long.cpp", "Widget::Widget"): 151,
            ("src/lib/long.cpp", "Widget::Listed"): 161,
            ("src/lib/long.cpp", "InsideAnonymous"): 201,
            ("tools/qdhost/command.cpp", "CommandLong"): 152,
        })

    def test_the_allow_list_excuses_its_entries_and_reports_stale_ones(self):
        faults, stale = checksize.check(TREE, os.path.join(TREE, "allow.txt"))
        self.assertEqual(len(faults), 5)
        self.assertTrue(any(f.startswith("src/lib/big.cpp: 1501 lines") for f in faults))
        self.assertTrue(any("OverByOne is 151 lines" in f for f in faults))
        self.assertFalse(any("Widget::Listed" in f for f in faults))
        self.assertEqual(stale, ["src/lib/gone.cpp: in the allow-list, but within its limit "
                                 "or gone"])

    def test_an_entry_without_a_known_reason_is_refused(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "checksize_bad_allow.txt")
        with open(path, "w", encoding="utf-8") as stream:
            stream.write("src/lib/long.cpp OverByOne because\n")
        try:
            with self.assertRaises(ValueError):
                checksize.read_allow(path)
        finally:
            os.remove(path)


if __name__ == "__main__":
    unittest.main()
