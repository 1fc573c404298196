#!/usr/bin/env python3
"""The layering check against a small tree of its own, with one fault of each
kind planted among includes that keep to the map."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checklayers  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "testdata")


class CheckLayersTest(unittest.TestCase):
    def test_reports_each_crossing_and_nothing_else(self):
        faults = checklayers.check(os.path.join(HERE, "layers.map"), os.path.join(HERE, "src"),
                                   os.path.join(HERE, "tiers.allow"), os.path.join(HERE, "tools"))
        self.assertEqual(sorted(faults), sorted([
            # upward: the lower library includes the one above it
            "low/up.cpp:1: includes high/high.h: low does not reach high in the map of the layers",
            # an internal header from another folder
            "high/peek.cpp:2: includes low/low_internal.h, internal to low",
            # sideways: two libraries on one level
            "side/across.cpp:1: includes high/high.h: side does not reach high in the map of the layers",
            # test support in shipped code (tests may include it)
            "high/shipped.cpp:1: includes low/testing/fake.h: high does not reach lowtesting "
            "in the map of the layers",
            # test support in shipped code
            "low/low.cpp:4: includes low/low_testsupport.h, test support outside the tests",
            # a folder that no library lists
            "stray/stray.h: its folder is in no library of the map",
            # up a tier of the library's folders (its test, and the allowed
            # include, pass)
            "tiered/mid/climb.cpp:2: includes tiered/top/top.h, which goes up from tier 1 "
            "to tier 2 of tiered",
            # across to another folder of the same tier
            "tiered/mid/across.cpp:1: includes tiered/side/side.h, which goes across from "
            "tier 1 to tier 1 of tiered",
            # the allow-list: a line that is not an entry, one that nothing needs
            "tiers.allow:5: not \"<folder> -> <header or folder>: <reason>\"",
            "allow-list: tiered/top -> tiered/base is needed by no include",
            # a tool includes a library it does not link, and an internal header
            "tools/runner/runner.cpp:3: includes high/high.h: tools/runner links none of high",
            "tools/runner/runner.cpp:5: includes low/low_internal.h, internal to low",
            # a tool folder that the map does not name
            "tools/orphan/orphan.cpp: its folder is no tool of the map",
        ]))

    def test_without_tiers_or_tools_only_the_libraries_count(self):
        faults = checklayers.check(os.path.join(HERE, "layers.map"), os.path.join(HERE, "src"))
        self.assertIn("tiered/base/allowed.cpp:1: includes tiered/mid/mid.h, which goes up from "
                      "tier 0 to tier 1 of tiered", faults)
        self.assertFalse([f for f in faults if f.startswith("tools/")])


if __name__ == "__main__":
    unittest.main()
