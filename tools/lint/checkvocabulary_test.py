#!/usr/bin/env python3
"""The vocabulary-number check and the names it holds code to: the forms in
which code writes a number by hand, beside numbers that are no vocabulary
numbers or sit in comments and strings; and the naming of the generator."""
import os
import pathlib
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "vocabulary"))
import checkvocabulary  # noqa: E402
import makeenums  # noqa: E402

FEATURES = {1: "FEAT_ANY", 210: "FEAT_MEDIA_COL", 175: "FEAT_MEDIA_TYPE"}
VALUES = {5001: "VAL_UNSPECIFIED", 7364: "VAL_NONE_OF_WATERMARK"}


class FindingsTest(unittest.TestCase):
    CASES = [
        # (code, expected (number, name) findings)
        ("auto e = static_cast<tagFeatureEnum>(210);", [(210, "FEAT_MEDIA_COL")]),
        ("auto e = static_cast<DataModelIds::tagValueEnum>( 5001 );",
         [(5001, "VAL_UNSPECIFIED")]),
        ("FeatureId o{DataModelIds::tagFeatureEnum(1)};", [(1, "FEAT_ANY")]),
        ("auto e = As<tagFeatureEnum>(175);", [(175, "FEAT_MEDIA_TYPE")]),
        ("o.Push(Feature(210)); o.Set(V(7364));",
         [(210, "FEAT_MEDIA_COL"), (7364, "VAL_NONE_OF_WATERMARK")]),
        ("oMedia.Get(AttributeBytesFeatureId(175));", [(175, "FEAT_MEDIA_TYPE")]),
        ("constexpr int kFeatMediaCol = 210;", [(210, "FEAT_MEDIA_COL")]),
        ("constexpr std::int32_t kUnsetValue{5001};", [(5001, "VAL_UNSPECIFIED")]),
        # a number of the other kind, or of neither, is no finding
        ("auto e = static_cast<tagValueEnum>(210);", []),
        ("constexpr int kFeatCount = 7;", []),
        ("o.Push(Feature(iIndex)); Resize(210);", []),
        ("o.Get(P({477, 210, 175}), Path({kFeatFax, 210}));",
         [(175, "FEAT_MEDIA_TYPE"), (210, "FEAT_MEDIA_COL")]),
        ("o.Get(PathOf({iFeature, 12}));", []),
        # comments and literals are no code
        ("// static_cast<tagFeatureEnum>(210)\n/* Feature(210) */", []),
        ('Trace("kFeatMediaCol = 210;");', []),
        # a table of plain numbers reads as data
        ("constexpr int s_aiPath[] = {477, 210, 175};", []),
        # the name itself
        ("constexpr auto FEAT_MEDIA_COL = 210;", []),
    ]

    def test_each_form_is_found_and_nothing_else(self):
        for code, expected in self.CASES:
            with self.subTest(code=code):
                found = checkvocabulary.findings_of(code, FEATURES, VALUES)
                self.assertEqual([(n, name) for _, n, name in found], expected)

    def test_the_line_of_a_finding_is_counted_past_comments(self):
        code = "/* one\n two */\n\nauto e = F(210);\n"
        self.assertEqual(checkvocabulary.findings_of(code, FEATURES, VALUES),
                         [(4, 210, "FEAT_MEDIA_COL")])

    def test_only_production_files_are_held_to_it(self):
        for path, production in [("src/lib/widget.cpp", True), ("tools/qdhost/run.h", True),
                                 ("src/lib/widget_test.cpp", False),
                                 ("src/lib/widget_testsupport.h", False),
                                 ("src/platform/testing/fake.cpp", False),
                                 ("src/lib/rows.def", False), ("tests/integration/a.cpp", False),
                                 ("tools/lint/testdata/x.cpp", False)]:
            with self.subTest(path=path):
                self.assertEqual(checkvocabulary.is_production(path), production)


class NamesTest(unittest.TestCase):
    def test_value_names_are_qualified_only_where_keywords_are_shared(self):
        with tempfile.TemporaryDirectory() as folder:
            rows = pathlib.Path(folder)
            (rows / "featurerows01.def").write_text(
                'QD_FEATURE_ROW("media-type", 175, 0)\n'
                'QD_FEATURE_ROW("sides", 46, 0)\n', encoding="ascii")
            (rows / "valuerows01.def").write_text(
                "// a comment line\n"
                'QD_VALUE_ROW(5001, "unspecified", 1)\n'
                'QD_VALUE_ROW(6800, "stationery", 175)\n'
                'QD_VALUE_ROW(5420, "none", 46)\n'
                'QD_VALUE_ROW(6801, "none", 175)\n'
                'QD_VALUE_ROW(6817, "stationery-s1", 175)\n'
                'QD_VALUE_ROW(10346, "stationery_s1", 175, 46)\n', encoding="ascii")
            features = makeenums.feature_names(rows)
            self.assertEqual(features[175][0], "FEAT_MEDIA_TYPE")
            names = {n: name for n, (name, _) in makeenums.value_names(rows, features).items()}
        self.assertEqual(names, {
            5001: "VAL_UNSPECIFIED",  # its feature has no row
            6800: "VAL_STATIONERY",
            5420: "VAL_SIDES_NONE",
            6801: "VAL_MEDIA_TYPE_NONE",
            6817: "VAL_MEDIA_TYPE_STATIONERY_S1_6817",
            10346: "VAL_MEDIA_TYPE_STATIONERY_S1_10346",
        })

    def test_two_features_of_one_name_are_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            rows = pathlib.Path(folder)
            (rows / "featurerows01.def").write_text(
                'QD_FEATURE_ROW("media-col", 210, 0)\n'
                'QD_FEATURE_ROW("media_col", 211, 0)\n', encoding="ascii")
            with self.assertRaisesRegex(ValueError, "FEAT_MEDIA_COL also names feature 210"):
                makeenums.feature_names(rows)


class AllowListTest(unittest.TestCase):
    def test_an_allowed_file_needs_its_reason(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as stream:
            stream.write("# comment\nsrc/a.cpp the format fixes these numbers\nsrc/b.cpp\n")
        try:
            allowed, faults = checkvocabulary.read_allow(stream.name)
        finally:
            os.unlink(stream.name)
        self.assertEqual(allowed, {"src/a.cpp": "the format fixes these numbers"})
        self.assertEqual(len(faults), 1)
        self.assertIn("needs its reason", faults[0])


if __name__ == "__main__":
    unittest.main()
