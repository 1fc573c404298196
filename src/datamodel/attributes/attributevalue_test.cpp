/*
 * Checks the value classes through their common base: CPSS text, equality and order, assignment,
 * dump text, kind names, and the empty values that the factory makes. The broad checks are tables
 * whose rows hold a case name, lambdas that build the values and the expected results; a loop
 * builds each row's values afresh and names the row in a trace. Texts go through `Narrow` before
 * they are compared. One test replaces the text source of the running thread and has to put it
 * back, since the other tests run against the same thread state.
 */
#include "datamodel/attributes/attributevalue.h"

#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/pagesizevalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace
{

using ValueMaker = std::function<std::unique_ptr<AttributeValue>()>;

// Turns a text into a `std::string`, which GoogleTest can compare and print readably when an
// expectation fails.
std::string Narrow(const CVString& s)
{
    return s.ToUtf8();
}

Dimension Mm(double d)
{
    return Dimension(d, Dimension::UNITS_MILLIMETERS);
}

// Takes the value over, clears its flag and hands the same object back, so a table row can wrap a
// freshly built value in one expression. The payload stays: an integer 5 becomes an unspecified
// integer that still holds 5. Clearing works for an option too, because `OkToSetToSpecified` is
// consulted only when the flag is to become true.
std::unique_ptr<AttributeValue> Unspecified(std::unique_ptr<AttributeValue> po)
{
    po->SetIsSpecified(false);
    return po;
}

// Builds an option from a bare value number, so rows can use numbers such as 6430 and 6436 without
// naming the enumerators.
std::unique_ptr<AttributeValue> Option(std::int32_t iValue)
{
    return std::make_unique<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(iValue)));
}

TEST(AttributeValueTest, CpssTextOfEveryKindAtItsEdges)
{
    // Covers a leading zero byte, the largest byte and both sides of the sign bit, so lost zeros
    // or sign extension would show in the hexadecimal text. A lambda in the table captures this
    // buffer by reference, so it has to be declared before the table and outlive the loop.
    const ByteBuffer oBytes{0x00, 0xFF, 0x7F, 0x80};
    const struct
    {
        const char* pszCase;
        // A maker instead of a finished value: each value is constructed inside the loop, under
        // the trace of its own row, so a failure or exception during construction is reported with
        // the case name.
        ValueMaker fnMake;
        const char16_t* pszText;
    } s_aCases[] = {
        {"integer zero", [] { return std::make_unique<IntegerValue>(0); }, u"0"},
        {"integer minus one", [] { return std::make_unique<IntegerValue>(-1); }, u"-1"},
        {"integer with seven digits (no grouping)",
         [] { return std::make_unique<IntegerValue>(1234567); }, u"1234567"},
        {"integer maximum", [] { return std::make_unique<IntegerValue>(INT32_MAX); },
         u"2147483647"},
        {"integer minimum", [] { return std::make_unique<IntegerValue>(INT32_MIN); },
         u"-2147483648"},
        {"dimension zero", [] { return std::make_unique<DimensionValue>(Mm(0)); }, u"0"},
        {"dimension A4 width", [] { return std::make_unique<DimensionValue>(Mm(210)); }, u"21000"},
        {"dimension in inches",
         [] { return std::make_unique<DimensionValue>(Dimension(8.5, Dimension::UNITS_INCHES)); },
         u"21590"},
        {"dimension rounds half a hundredth up",
         [] { return std::make_unique<DimensionValue>(Mm(0.005)); }, u"1"},
        {"dimension just under half a hundredth",
         [] { return std::make_unique<DimensionValue>(Mm(0.0049)); }, u"0"},
        {"negative dimension", [] { return std::make_unique<DimensionValue>(Mm(-1)); }, u"-100"},
        {"string empty", [] { return std::make_unique<StringValue>(CVString()); }, u""},
        {"string kept without quoting",
         [] { return std::make_unique<StringValue>(CVString(u"a <b> & \"c\", d")); },
         u"a <b> & \"c\", d"},
        {"boolean true", [] { return std::make_unique<BooleanValue>(true); }, u"true"},
        {"boolean false", [] { return std::make_unique<BooleanValue>(false); }, u"false"},
        {"range built reversed", [] { return std::make_unique<RangeOfIntegerValue>(10, 2); },
         u"2x10"},
        {"range of the whole 32 bits",
         [] { return std::make_unique<RangeOfIntegerValue>(INT32_MIN, INT32_MAX); },
         u"-2147483648x2147483647"},
        {"range of dimensions reversed",
         [] { return std::make_unique<RangeOfDimensionValue>(Mm(297), Mm(210)); }, u"21000x29700"},
        {"page size keeps its order",
         [] { return std::make_unique<PageSizeValue>(Mm(297), Mm(210)); }, u"29700x21000"},
        {"resolution", [] { return std::make_unique<ResolutionValue>(600, 300, 3); }, u"600x300x3"},
        {"resolution of the factory",
         [] { return AttributeValueFactory::CreateAttributeValue(AVTE_RESOLUTION); }, u"0x0x3"},
        {"bytes in upper-case hexadecimal",
         [&oBytes] { return std::make_unique<BytesValue>(oBytes); }, u"00FF7F80"},
        {"bytes empty", [] { return std::make_unique<BytesValue>(ByteBuffer()); }, u""},
        {"option of a value", [] { return Option(6430); }, u"na-letter"},
        {"the unset option", [] { return std::make_unique<OptionValue>(); }, u""},
        {"option of a feature",
         [] { return std::make_unique<OptionValue>(FeatureId(DataModelIds::FEAT_MEDIA_COL)); },
         u"media-col"},
        {"list of values", [] { return std::make_unique<ListOfValues>(); }, u""},
        {"list of attributes", [] { return std::make_unique<ListOfAttributes>(); }, u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The temporary value lives until the end of the whole expression, long enough for its
        // text to be taken and narrowed.
        EXPECT_EQ(Narrow(oCase.fnMake()->GetAsCpssString()), Narrow(CVString(oCase.pszText)));
    }
}

// The expectation comes from `UtcTime` itself, so this ties the value's text to that class's ISO
// 8601 output and does not pin the exact characters.
TEST(AttributeValueTest, DateTimeTextIsTheIso8601TextOfItsTime)
{
    const UtcTime oTime(CVString(u"2021-03-04T05:06:07Z"));
    EXPECT_EQ(Narrow(DateTimeValue(oTime).GetAsCpssString()), Narrow(oTime.GetAsIso8601String()));
}

// The expectation on `Number` is the control of this test: it proves that the replaced texts
// really affect number formatting. Without it, the plain digits expected further down would also
// appear if the replacement had no effect, and the test would prove nothing.
TEST(AttributeValueTest, CpssTextsOfNumbersIgnoreTheLanguageOfTheUserInterface)
{
    // A language whose numbers read "1.234.567,5" and "<-5>": job tickets must
    // still carry the plain digits.
    TextResourceLoader::SetTextSourceForThisThread(
        [](std::uint64_t uiId) -> CVString
        {
            // Answers only the four ids that this test needs for its number format; for any other
            // id the text is empty.
            switch (uiId)
            {
                case 3188:
                    return CVString(u"[%d]");
                case 2549:
                    return CVString(u"<-%d>");
                case 3425:
                    return CVString(u".");
                case 3792:
                    return CVString(u",");
                default:
                    return CVString();
            }
        });
    // The language is in force: a localised number looks different.
    EXPECT_NE(Narrow(Number(1234567).GetStringValue(0, 0.499999, false, false, true)), "1234567");

    // The inputs are chosen so that a localised text could not pass unnoticed: seven digits would
    // show grouping marks, and -5 would show the altered pattern for negative numbers.
    EXPECT_EQ(Narrow(IntegerValue(1234567).GetAsCpssString()), "1234567");
    EXPECT_EQ(Narrow(IntegerValue(-5).GetAsCpssString()), "-5");
    // 12345.67 mm times 100 is 1234567, again long enough for grouping to show.
    EXPECT_EQ(Narrow(DimensionValue(Mm(12345.67)).GetAsCpssString()), "1234567");
    EXPECT_EQ(Narrow(RangeOfDimensionValue(Mm(1), Mm(2)).GetAsCpssString()), "100x200");
    EXPECT_EQ(Narrow(PageSizeValue(Mm(210), Mm(297)).GetAsCpssString()), "21000x29700");
    // The cross-feed figure is the first constructor argument, here 1200, and it too must come
    // without a grouping mark.
    EXPECT_EQ(Narrow(ResolutionValue(1200, 600, 3).GetCrossFeedString()), "1200");
    // An empty source ends the replacement. It is set for the thread, not for this test, so
    // leaving it in place would change the texts seen by later tests. The expectations above are
    // `EXPECT_` checks, which carry on after a failure, so this line is still reached; an
    // `ASSERT_` check would return early and skip it.
    TextResourceLoader::SetTextSourceForThisThread(TextResourceLoader::TextSource());
}

// Equality and order are separate questions here. A specified and an unspecified integer 5 are
// unequal because their flags differ, yet neither is less because only the payload is ordered.
// Code that sorts values must therefore not take "neither is less" to mean equal. Between
// different kinds the payload does not count: an option comes before the smallest integer because
// kind 2 is below kind 3.
TEST(AttributeValueTest, EqualityAndOrderAcrossAndWithinKinds)
{
    // A proper prefix of the next buffer: {01} must sort before {01, 00}. Both buffers are
    // captured by reference in the table and have to outlive the loop.
    const ByteBuffer oPrefix{0x01};
    const ByteBuffer oLonger{0x01, 0x00};
    const struct
    {
        const char* pszCase;
        ValueMaker fnFirst;
        ValueMaker fnSecond;
        // Expected in both directions, so a row also checks that equality is symmetric.
        bool fEqual;
        // Both order flags are needed because "first is not less" leaves two outcomes open. Ranges
        // (1, 5) and (1, 4) expect false and true, whereas resolutions that differ only in their
        // units expect false twice. At most one of the two may be true in a row.
        bool fFirstLess;
        bool fSecondLess;
    } s_aCases[] = {
        {"integer and string order by kind", [] { return std::make_unique<IntegerValue>(5); },
         [] { return std::make_unique<StringValue>(CVString(u"5")); }, false, true, false},
        {"option before integer", [] { return Option(6430); },
         [] { return std::make_unique<IntegerValue>(INT32_MIN); }, false, true, false},
        {"specified and unspecified integers are unequal, yet unordered",
         [] { return std::make_unique<IntegerValue>(5); },
         [] { return Unspecified(std::make_unique<IntegerValue>(5)); }, false, false, false},
        {"two unspecified integers with other payloads are unequal",
         [] { return Unspecified(std::make_unique<IntegerValue>(1)); },
         [] { return Unspecified(std::make_unique<IntegerValue>(2)); }, false, true, false},
        {"integers by signed value", [] { return std::make_unique<IntegerValue>(-3); },
         [] { return std::make_unique<IntegerValue>(2); }, false, true, false},
        {"dimensions equal to the micrometre in other units",
         [] { return std::make_unique<DimensionValue>(Dimension(1, Dimension::UNITS_INCHES)); },
         [] { return std::make_unique<DimensionValue>(Mm(25.4)); }, true, false, false},
        {"strings compare case-sensitively",
         [] { return std::make_unique<StringValue>(CVString(u"B")); },
         [] { return std::make_unique<StringValue>(CVString(u"a")); }, false, true, false},
        {"strings differing after an embedded NUL differ",
         [] { return std::make_unique<StringValue>(CVString(std::u16string_view(u"a\0b", 3))); },
         [] { return std::make_unique<StringValue>(CVString(std::u16string_view(u"a\0c", 3))); },
         false, true, false},
        {"false before true", [] { return std::make_unique<BooleanValue>(false); },
         [] { return std::make_unique<BooleanValue>(true); }, false, true, false},
        {"ranges by lower bound first", [] { return std::make_unique<RangeOfIntegerValue>(1, 99); },
         [] { return std::make_unique<RangeOfIntegerValue>(2, 3); }, false, true, false},
        {"ranges by upper bound when lowers agree",
         [] { return std::make_unique<RangeOfIntegerValue>(1, 5); },
         [] { return std::make_unique<RangeOfIntegerValue>(1, 4); }, false, false, true},
        {"ranges of dimensions by the second bound when the first agree",
         [] { return std::make_unique<RangeOfDimensionValue>(Mm(1), Mm(3)); },
         [] { return std::make_unique<RangeOfDimensionValue>(Mm(1), Mm(2)); }, false, false, true},
        {"page sizes by first edge",
         [] { return std::make_unique<PageSizeValue>(Mm(210), Mm(297)); },
         [] { return std::make_unique<PageSizeValue>(Mm(297), Mm(210)); }, false, true, false},
        {"resolutions that differ only in units are unequal and unordered",
         [] { return std::make_unique<ResolutionValue>(600, 600, 3); },
         [] { return std::make_unique<ResolutionValue>(600, 600, 4); }, false, false, false},
        {"resolutions by cross-feed first",
         [] { return std::make_unique<ResolutionValue>(300, 1200, 3); },
         [] { return std::make_unique<ResolutionValue>(600, 300, 3); }, false, true, false},
        {"bytes: a proper prefix is less",
         [&oPrefix] { return std::make_unique<BytesValue>(oPrefix); },
         [&oLonger] { return std::make_unique<BytesValue>(oLonger); }, false, true, false},
        {"bytes: empty before any", [] { return std::make_unique<BytesValue>(ByteBuffer{}); },
         [] { return std::make_unique<BytesValue>(ByteBuffer{0x00}); }, false, true, false},
        {"bytes compare unsigned", [] { return std::make_unique<BytesValue>(ByteBuffer{0x7F}); },
         [] { return std::make_unique<BytesValue>(ByteBuffer{0x80}); }, false, true, false},
        {"an unspecified bytes value is not the specified empty one",
         [] { return std::make_unique<BytesValue>(); },
         [] { return std::make_unique<BytesValue>(ByteBuffer{}); }, false, false, false},
        {"options by value number", [] { return Option(6430); }, [] { return Option(6436); }, false,
         true, false},
        {"equal options", [] { return Option(6430); }, [] { return Option(6430); }, true, false,
         false},
        {"set and unset option of one id are unequal, yet unordered", [] { return Option(6430); },
         [] { return Unspecified(Option(6430)); }, false, false, false},
        {"times",
         [] { return std::make_unique<DateTimeValue>(UtcTime(CVString(u"2020-01-01T00:00:00Z"))); },
         [] { return std::make_unique<DateTimeValue>(UtcTime(CVString(u"2020-01-01T00:00:01Z"))); },
         false, true, false},
        {"lists of values are never ordered among themselves",
         [] { return std::make_unique<ListOfValues>(); },
         [] { return std::make_unique<ListOfValues>(); }, true, false, false},
        {"list of values before list of attributes",
         [] { return std::make_unique<ListOfValues>(); },
         [] { return std::make_unique<ListOfAttributes>(); }, false, true, false},
        {"bytes after a list of attributes", [] { return std::make_unique<ListOfAttributes>(); },
         [] { return std::make_unique<BytesValue>(); }, false, true, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::unique_ptr<AttributeValue> poFirst = oCase.fnFirst();
        const std::unique_ptr<AttributeValue> poSecond = oCase.fnSecond();
        EXPECT_EQ(poFirst->IsEqual(*poSecond), oCase.fEqual);
        EXPECT_EQ(poSecond->IsEqual(*poFirst), oCase.fEqual);
        EXPECT_EQ(poFirst->LessThan(*poSecond), oCase.fFirstLess);
        EXPECT_EQ(poSecond->LessThan(*poFirst), oCase.fSecondLess);
        // A copy must equal its source, flag and payload alike. This runs for the first value of
        // each row, so the table also exercises `Clone` for many kinds, unspecified values
        // included.
        EXPECT_TRUE(poFirst->IsEqual(*poFirst->Clone()));
    }
}

// Assignment does not convert: a value accepts only its own kind and otherwise stays exactly as it
// was.
TEST(AttributeValueTest, AssignTakesOnlyItsOwnKindAndKeepsRangesAsTheyAre)
{
    IntegerValue oInteger(7);
    // The text "9" could be read as a number but is refused for its kind; the integer keeps both
    // its 7 and its specified flag.
    EXPECT_FALSE(oInteger.Assign(StringValue(CVString(u"9"))));
    EXPECT_EQ(oInteger.GetValue(), 7);
    EXPECT_TRUE(oInteger.IsSpecified());

    // An empty integer of the factory is unspecified and holds 0. Assigning it must carry over
    // both parts, so the target loses its flag and its 7 becomes 0; an assignment that skipped the
    // payload of unspecified sources would fail here.
    std::unique_ptr<AttributeValue> poEmpty =
        AttributeValueFactory::CreateAttributeValue(AVTE_INTEGER);
    EXPECT_TRUE(oInteger.Assign(*poEmpty));
    EXPECT_FALSE(oInteger.IsSpecified());
    EXPECT_EQ(oInteger.GetValue(), 0);

    // The bounds are put in order by the constructor and by `SetValue` alike: 10 and 2 give a
    // lower bound of 2 and an upper bound of 10 either way.
    RangeOfIntegerValue oRange(10, 2);
    EXPECT_EQ(oRange.GetLowerBound(), 2);
    oRange.SetValue(10, 2);
    EXPECT_EQ(oRange.GetLowerBound(), 2);
    EXPECT_EQ(oRange.GetUpperBound(), 10);
    // Assigning a value to itself counts as a successful assignment, not as a refusal.
    EXPECT_TRUE(oRange.Assign(oRange));

    // The edges of a page size are not sorted on assignment: 5 mm by 4 mm arrives as "500x400",
    // larger edge first.
    PageSizeValue oSize(Mm(1), Mm(2));
    EXPECT_TRUE(oSize.Assign(PageSizeValue(Mm(5), Mm(4))));
    EXPECT_EQ(Narrow(oSize.GetAsCpssString()), "500x400");
}

// Four exact texts mean true: "true", "TRUE", "1" and "yes". The other rows come close and still
// give false: "True" and "YES" differ only in case, and " true" shows that leading blanks are not
// trimmed.
TEST(AttributeValueTest, BooleanTextsAreReadCaseSensitively)
{
    const struct
    {
        const char16_t* pszText;
        bool fValue;
    } s_aCases[] = {{u"true", true},   {u"TRUE", true}, {u"1", true},  {u"yes", true},
                    {u"True", false},  {u"YES", false}, {u"0", false}, {u"", false},
                    {u" true", false}, {u"on", false}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Narrow(CVString(oCase.pszText)));
        const BooleanValue oValue{CVString(oCase.pszText)};
        EXPECT_EQ(oValue.GetValue(), oCase.fValue);
        // Text that is not recognised gives a specified false, even when it is empty; the flag
        // therefore does not tell a caller whether the text was understood.
        EXPECT_TRUE(oValue.IsSpecified());
    }
}

// The base class writes the kind and the flag, and each class appends its payload. The payload is
// written for unspecified values as well, as the boolean row shows with "Unspecified: false".
TEST(AttributeValueTest, DumpTexts)
{
    EXPECT_EQ(Narrow(IntegerValue(-4).GetDumpDisplayString(false)),
              "AVTE_INTEGER is Specified: -4");
    EXPECT_EQ(Narrow(StringValue(CVString(u"x")).GetDumpDisplayString(false)),
              "AVTE_STRING is Specified: 'x'");
    // Built as 3 and 1 but dumped as (1, 3), since the range already sorted its bounds on
    // construction.
    EXPECT_EQ(Narrow(RangeOfIntegerValue(3, 1).GetDumpDisplayString(false)),
              "AVTE_RANGEOFINTEGER is Specified: (1, 3)");
    // The dump shows the second constructor argument first, so 600 and 300 read (300, 600), while
    // the CPSS text of the same value is "600x300x3". The two texts must not be compared with each
    // other.
    EXPECT_EQ(Narrow(ResolutionValue(600, 300, 3).GetDumpDisplayString(false)),
              "AVTE_RESOLUTION is Specified: (300, 600, UNITS_DPI)");
    // A units number without a name, here 9, leaves its place empty and does not throw.
    EXPECT_EQ(Narrow(ResolutionValue(1, 2, 9).GetDumpDisplayString(false)),
              "AVTE_RESOLUTION is Specified: (2, 1, )");
    // Both edges are dumped in millimetres with two decimals, whatever unit they were given in:
    // 8.5 inches times 25.4 is 215.90.
    EXPECT_EQ(Narrow(PageSizeValue(Dimension(8.5, Dimension::UNITS_INCHES), Mm(297))
                         .GetDumpDisplayString(false)),
              "AVTE_PAGESIZE is Specified: (215.90,297.00) in millimeters");
    EXPECT_EQ(Narrow(BytesValue(ByteBuffer{0x0A}).GetDumpDisplayString(false)),
              "AVTE_BYTES is Specified: '0A'");
    EXPECT_EQ(
        Narrow(
            AttributeValueFactory::CreateAttributeValue(AVTE_BOOLEAN)->GetDumpDisplayString(false)),
        "AVTE_BOOLEAN is Unspecified: false");
    // A new list is specified from the start, and while it is empty its element kind reads
    // AVTE_UNSPECIFIED.
    EXPECT_EQ(Narrow(ListOfValues().GetDumpDisplayString(false)),
              "AVTE_LISTOFVALUES is Specified: ListOfValues contains 0 elements of type "
              "AVTE_UNSPECIFIED. More info available from Dump() method.");
}

// Checks both ends of the name table, kinds 1 and 14, and the numbers just outside, 0 and 15. A
// missing entry or an offset that is wrong by one would show at these places.
TEST(AttributeValueTest, KindNames)
{
    EXPECT_EQ(Narrow(AttributeValue::GetDebugDisplayString(AVTE_UNSPECIFIED)), "AVTE_UNSPECIFIED");
    EXPECT_EQ(Narrow(AttributeValue::GetDebugDisplayString(AVTE_DATETIME)), "AVTE_DATETIME");
    EXPECT_EQ(Narrow(AttributeValue::GetDebugDisplayString(static_cast<AttributeValueEnum>(0))),
              "UNKNOWN!");
    EXPECT_EQ(Narrow(AttributeValue::GetDebugDisplayString(static_cast<AttributeValueEnum>(15))),
              "UNKNOWN!");
}

TEST(AttributeValueTest, OnlyListsAreListValues)
{
    StringValue oString(CVString(u"x"));
    EXPECT_THROW(oString.GetListValue(), ExceptionAttributeValueTypeMismatch);
    ListOfValues oList;
    // The list view is the same object and not a copy, so changes made through it reach the
    // original.
    EXPECT_EQ(&oList.GetListValue(), &oList);
}

// AVTE_DATETIME is left out of the table because its empty payload is the current time, which has
// no fixed text to expect; only its flag is checked, after the loop.
TEST(AttributeValueFactoryTest, EveryKindStartsEmpty)
{
    const struct
    {
        AttributeValueEnum eKind;
        bool fSpecified;
        const char16_t* pszText;
    } s_aCases[] = {
        {AVTE_OPTION, false, u""},
        {AVTE_INTEGER, false, u"0"},
        {AVTE_DIMENSION, false, u"0"},
        {AVTE_STRING, false, u""},
        {AVTE_BOOLEAN, false, u"false"},
        {AVTE_RANGEOFINTEGER, false, u"0x0"},
        {AVTE_RANGEOFDIMENSION, false, u"0x0"},
        {AVTE_PAGESIZE, false, u"0x0"},
        {AVTE_RESOLUTION, false, u"0x0x3"},
        {AVTE_LISTOFVALUES, true, u""},
        {AVTE_LISTOFATTRIBUTES, true, u""},
        {AVTE_BYTES, false, u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Narrow(AttributeValue::GetDebugDisplayString(oCase.eKind)));
        const std::unique_ptr<AttributeValue> poValue =
            AttributeValueFactory::CreateAttributeValue(oCase.eKind);
        EXPECT_EQ(poValue->GetAttributeValueType(), oCase.eKind);
        EXPECT_EQ(poValue->IsSpecified(), oCase.fSpecified);
        EXPECT_EQ(Narrow(poValue->GetAsCpssString()), Narrow(CVString(oCase.pszText)));
        // A new value has no observer, so its changes go unrecorded until
        // `ProcessTransactorChange` gives it one.
        EXPECT_EQ(poValue->GetTransactor(), nullptr);
    }
    const auto poList = AttributeValueFactory::CreateAttributeValue(AVTE_LISTOFVALUES);
    // The downcast relies on the factory having made a `ListOfValues` for this kind, which the
    // table loop can confirm only through the reported kind.
    EXPECT_EQ(static_cast<ListOfValues&>(*poList).GetElementKind(), AVTE_UNSPECIFIED);
    EXPECT_FALSE(AttributeValueFactory::CreateAttributeValue(AVTE_DATETIME)->IsSpecified());
    // 0, 15 and -3 lie outside the enum, while 1 is a named kind for which there is no value
    // class. The enum has a fixed 32-bit underlying type, so casting these numbers to it is well
    // defined and they reach the factory unchanged.
    for (const int iKind : {0, 1, 15, -3})
    {
        SCOPED_TRACE(iKind);
        EXPECT_THROW(
            AttributeValueFactory::CreateAttributeValue(static_cast<AttributeValueEnum>(iKind)),
            ExceptionUnhandledSyntax);
    }
}

}  // namespace
