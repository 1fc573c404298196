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
        faults = checklayers.check(os.path.join(HERE, "layers.map"), os.path.join(HERE, "src"))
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
        ]))


if __name__ == "__main__":
    unittest.main()
