#!/usr/bin/env python3
"""The reach check against a small tree of its own: functions that the product
calls in the ways C++ calls them, beside ones that only a test, a comment, a
string or their own body names."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkreach  # noqa: E402

TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "testdata", "reach")


class CheckReachTest(unittest.TestCase):
    def test_finds_each_uncalled_function_and_nothing_else(self):
        found = {(d.path, d.qualified): where
                 for d, where, _ in checkreach.findings(checkreach.scan(TREE))}
        self.assertEqual(found, {
            # a test calls it, the product does not
            ("src/lib/widget.h", "Widget::OnlyTestsAskThis"): "tests",
            ("src/lib/widget.cpp", "TestedButUnwired"): "tests",
            # only a function that only tests call calls it
            ("src/lib/widget.cpp", "CalledOnlyByTheUnwired"): "nowhere",
            # only the constructor of a class that only tests make calls it
            ("src/lib/widget.cpp", "BuildsAGadget"): "nowhere",
            # only a slot calls it, and no allow-list says the slot is run
            ("src/lib/widget.cpp", "RunFromAnInterfaceSlot"): "nowhere",
            # after an operator's body
            ("src/lib/widget.cpp", "AfterAnOperator"): "tests",
            # only its own body calls it
            ("src/lib/widget.cpp", "Countdown"): "nowhere",
            # named only where names are no calls
            ("src/lib/widget.cpp", "NamedOnlyInAComment"): "nowhere",
            ("src/lib/widget.cpp", "NamedOnlyInAString"): "nowhere",
            # a slot nobody calls by name: reported, marked as a slot
            ("src/lib/widget.cpp", "IShape::OnEvent"): "nowhere",
            # found by name by a loader: reported, for the allow-list to name
            ("src/lib/widget.cpp", "LibraryEntry"): "nowhere",
            ("src/lib/widget.cpp", "LibraryOtherEntry"): "nowhere",
            # the product calls Area, never on a Sketch: only tests make one
            # (its copy constructor's declaration makes none)
            ("src/lib/widget.h", "Sketch::Area"): "tests",
            # only the destructor of a class that only tests make calls it
            ("src/lib/parts.cpp", "CalledOnlyByADestructor"): "nowhere",
            # after an out-of-line operator=, a macro invocation on a line of
            # its own, a conversion operator, a function named in capitals
            ("src/lib/parts.cpp", "AfterAnAssignment"): "tests",
            ("src/lib/parts.cpp", "AfterAMacroLine"): "nowhere",
            ("src/lib/widget.h", "Flag::AfterAConversion"): "nowhere",
            ("src/lib/parts.cpp", "SUCCEEDED"): "nowhere",
            ("src/lib/parts.cpp", "AfterACapitalName"): "nowhere",
            # members of other classes than the ones called, of the same
            # names: the product calls Printer's Reset and the base's
            # members of Derived, and calls Notify only through a slot
            ("src/lib/namesakes.cpp", "Scanner::Reset"): "nowhere",
            ("src/lib/namesakes.cpp", "Stranger::Prepare"): "nowhere",
            ("src/lib/namesakes.cpp", "Stranger::Helper"): "nowhere",
            ("src/lib/namesakes.cpp", "Notify"): "nowhere",
            # a bare call in a member names the member, not the free
            # function of its name; ::Doodle names the free one, not the
            # member (the bases' members named through a namespace, an
            # alias and a template are all called)
            ("src/lib/kinship.cpp", "Refresh"): "nowhere",
            ("src/lib/kinship.cpp", "Painter::Doodle"): "nowhere",
        })

    def test_marks_exported_entries(self):
        flags = {d.qualified: f for d, _, f in checkreach.findings(checkreach.scan(TREE))}
        self.assertIn("exported", flags["LibraryEntry"])
        self.assertIn("exported", flags["LibraryOtherEntry"])
        self.assertNotIn("exported", flags["TestedButUnwired"])
        self.assertIn("interface", flags["IShape::OnEvent"])
        self.assertEqual(checkreach.reason_for(
            next(d for d, _, _ in checkreach.findings(checkreach.scan(TREE))
                 if d.qualified == "IShape::OnEvent"), flags["IShape::OnEvent"]), "interface")

    def test_the_allow_list_excuses_its_entries_and_reports_stale_ones(self):
        faults, stale = checkreach.check(TREE, os.path.join(TREE, "allow.txt"))
        self.assertEqual(len(faults), 21)
        self.assertTrue(any("Widget::OnlyTestsAskThis is reached only from tests" in f
                            for f in faults))
        self.assertTrue(any("Countdown is reached from nowhere" in f for f in faults))
        self.assertFalse(any("LibraryEntry" in f for f in faults))
        self.assertEqual(stale, ["src/lib/widget.cpp Gone: in the allow-list, but the product "
                                 "calls it or it is gone"])

    def test_the_allow_lists_slots_and_entries_are_run_from_outside(self):
        # Without the allow-list the slot's body is not run; with it, what the
        # body calls is reached (the slot itself stays a finding, excused).
        bare = {d.qualified for d, _, _ in checkreach.findings(checkreach.scan(TREE))}
        self.assertIn("RunFromAnInterfaceSlot", bare)
        rooted = {d.qualified for d, _, _ in checkreach.findings(
            checkreach.scan(TREE), ["IShape::OnEvent"])}
        self.assertNotIn("RunFromAnInterfaceSlot", rooted)
        self.assertIn("IShape::OnEvent", rooted)

    def test_an_entry_without_a_known_reason_is_refused(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "checkreach_bad_allow.txt")
        with open(path, "w", encoding="utf-8") as stream:
            stream.write("src/lib/widget.cpp Countdown because\n")
        try:
            with self.assertRaises(ValueError):
                checkreach.read_allow(path)
        finally:
            os.remove(path)


if __name__ == "__main__":
    unittest.main()
