// The indexed list: its state byte by byte, key order across identifier
// types, duplicate refusal, replacing and sharing items, the typed getters
// with their defaults, and collections.
#include "utilities/attributebytes/attributebytesindexedlist.h"

#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytescapabilityid.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesnewcapabilityid.h"
#include "utilities/attributebytes/attributebytesnewfeatureid.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrangevalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Builds an entry keyed by a feature identifier and holding an integer value. Only iFeature
// decides whether two such entries collide in a list: Item(5, 1), Item(5, 2) and Item(5, 1, false)
// all count as duplicates of one another.
AttributeBytes Item(std::int32_t iFeature, std::int32_t iValue, bool bSpecified = true)
{
    return AttributeBytes(AttributeBytesFeatureId(iFeature),
                          AttributeBytesIntegerValue(iValue, bSpecified));
}

/// The identifiers' dump texts in the list's order.
std::vector<std::string> KeysInOrder(const AttributeBytesIndexedList& oList)
{
    std::vector<std::string> vKeys;
    // The validity test has to come before each read, because reading through an iterator that has
    // reached the end throws ExceptionIndexOutOfBounds. An empty list skips the loop and gives an
    // empty vector.
    for (AttributeBytesIndexedListIterator oIterator = oList.GetIndexedListIterator();
         oList.IsValidIndexedListIterator(oIterator); oList.IncrementIndexedListIterator(oIterator))
    {
        // The dump text names the identifier type as well as its number or name, so equal numbers
        // under different types stay distinguishable in a comparison.
        vKeys.push_back(oList.GetAttributeBytesRefFromIndexedListIterator(oIterator)
                            .GetAttributeBytesId()
                            .GetDumpDisplayString()
                            .ToUtf8());
    }
    return vKeys;
}

}  // namespace

TEST(AttributeBytesIndexedListTest, EmptyStateIsTheTwoMarks)
{
    const ByteBuffer oEmpty{0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C};
    // The buffer starts with a stray byte, so equality with the eight expected bytes shows that
    // the getter replaces what the buffer held and does not append to it.
    ByteBuffer oState{0x01};
    AttributeBytesIndexedList().GetAttributeBytesIndexedListState(oState);
    EXPECT_EQ(oState, oEmpty);
    // Reading the state back closes the round trip: two marks with nothing after them are a valid
    // state, not one that is too short.
    const AttributeBytesIndexedList oRead(oEmpty);
    EXPECT_TRUE(oRead.IsEmpty());
    EXPECT_FALSE(oRead.LengthIsExactlyOne());
}

TEST(AttributeBytesIndexedListTest, StateListsItemsInKeyOrderByteForByte)
{
    AttributeBytesIndexedList oList;
    // The entries go in as feature 20, value 7, feature 3 and must come out as feature 3, feature
    // 20, value 7. The identifier type is compared before the number, otherwise value 7 would land
    // between the two features.
    oList.AddAttributeBytes(Item(20, 1));
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesValueId(7), AttributeBytesIntegerValue(2)));
    oList.AddAttributeBytes(Item(3, 3));
    // After the two four-byte marks come three items of eleven bytes, five for the identifier and
    // six for the integer value, which makes 41 bytes in all.
    ByteBuffer oState;
    oList.GetAttributeBytesIndexedListState(oState);
    EXPECT_EQ(oState, (ByteBuffer{
                          0x41, 0x42, 0x49, 0x4C,              // "ABIL"
                          0x41, 0x42, 0x52, 0x4C,              // "ABRL"
                          0x02, 0x03, 0x00, 0x00, 0x00,        // feature 3
                          0x03, 0x00, 0x03, 0x00, 0x00, 0x00,  // integer 3
                          0x02, 0x14, 0x00, 0x00, 0x00,        // feature 20
                          0x03, 0x00, 0x01, 0x00, 0x00, 0x00,  // integer 1
                          0x04, 0x07, 0x00, 0x00, 0x00,        // value 7 (type 4)
                          0x03, 0x00, 0x02, 0x00, 0x00, 0x00,  // integer 2
                      }));

    // A reader takes the items in any order and sorts them.
    const ByteBuffer oUnsorted{
        0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C,                    // marks
        0x04, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00,  // value 7
        0x02, 0x14, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,  // feature 20
        0x02, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00,  // feature 3
    };
    ByteBuffer oResorted;
    // Exporting again compares whole states, so identifiers and values are checked together: a
    // value that got separated from its key during sorting would show up here.
    AttributeBytesIndexedList(oUnsorted).GetAttributeBytesIndexedListState(oResorted);
    EXPECT_EQ(oResorted, oState);
}

// Covers eight identifier classes with fourteen keys. The makers return base-class pointers
// because the classes differ, and each call creates a new identifier for one entry.
TEST(AttributeBytesIndexedListTest, KeyOrderAcrossAndWithinIdentifierTypes)
{
    // Added in scrambled order; the list walks them in the expected order.
    std::vector<std::function<AttributeBytesId*()>> vMakers = {
        [] { return new AttributeBytesNameSpacesId(1); },
        [] { return new AttributeBytesCapabilityId(20, 0); },
        [] { return new AttributeBytesValueId(5001); },
        [] { return new AttributeBytesNewCapabilityId(u"b", 1); },
        [] { return new AttributeBytesFeatureId(1000); },
        [] { return new AttributeBytesCapabilityId(10, 2); },
        [] { return new AttributeBytesListOfValuesItemId(0); },
        [] { return new AttributeBytesNewValueId(u"abc"); },
        [] { return new AttributeBytesCapabilityId(10, 1); },
        [] { return new AttributeBytesNewFeatureId(u"ab"); },
        [] { return new AttributeBytesFeatureId(-3); },
        [] { return new AttributeBytesNewCapabilityId(u"a", 7); },
        [] { return new AttributeBytesNewFeatureId(u"a"); },
        [] { return new AttributeBytesNewValueId(u"ab"); },
    };
    AttributeBytesIndexedList oList;
    for (const auto& fnMake : vMakers)
        oList.AddAttributeBytes(AttributeBytes(fnMake(), AttributeBytesIntegerValue(0)));
    // The type ranks first, then each type has its own rule. Feature numbers compare as signed: -3
    // comes before 1000, although its bit pattern 0xfffffffd would sort last as unsigned. Names
    // compare as text with a prefix first, so "a" precedes "ab". Capabilities compare by feature
    // and then by type: (10, 1), (10, 2), (20, 0). Named capabilities compare by name first, so
    // ("a", 7) precedes ("b", 1) despite the larger type.
    EXPECT_EQ(KeysInOrder(oList),
              (std::vector<std::string>{
                  "ABIDE_FEATURE AttributeBytes Id: -3 (0xfffffffd)",
                  "ABIDE_FEATURE AttributeBytes Id: 1000 (0x3e8)",
                  "ABIDE_NEWFEATURE AttributeBytes Id: a",
                  "ABIDE_NEWFEATURE AttributeBytes Id: ab",
                  "ABIDE_VALUE AttributeBytes Id: 5001 (0x1389)",
                  "ABIDE_NEWVALUE AttributeBytes Id: ab",
                  "ABIDE_NEWVALUE AttributeBytes Id: abc",
                  "ABIDE_LISTOFVALUESITEM AttributeBytes Id: index 0",
                  "ABIDE_CAPABILITY AttributeBytes Id: feature 10 (0xa), type 1 (0x1)",
                  "ABIDE_CAPABILITY AttributeBytes Id: feature 10 (0xa), type 2 (0x2)",
                  "ABIDE_CAPABILITY AttributeBytes Id: feature 20 (0x14), type 0 (0x0)",
                  "ABIDE_NEWCAPABILITY AttributeBytes Id: feature a, type 7 (0x7)",
                  "ABIDE_NEWCAPABILITY AttributeBytes Id: feature b, type 1 (0x1)",
                  "ABIDE_NAMESPACE AttributeBytes Id: 1",
              }));
}

// Each case pairs two entries with equal identifiers that differ in value, value type or flag,
// then sends the pair through every way of adding used here. Identity rests on the identifier
// alone, and only SetAttributeBytes may put the second entry in place of the first.
TEST(AttributeBytesIndexedListTest, DuplicateIdentifiersAreRefusedEveryWay)
{
    const struct
    {
        const char* pszCase;
        // Factories are stored in place of entries, so the entries are built inside the loop, once
        // the trace naming the case is active.
        std::function<AttributeBytes()> fnFirst;
        std::function<AttributeBytes()> fnSecond;
    } s_aCases[] = {
        {"same feature, other value", [] { return Item(5, 1); }, [] { return Item(5, 2); }},
        {"same feature, other flag", [] { return Item(5, 1); }, [] { return Item(5, 1, false); }},
        {"same capability",
         [] {
             return AttributeBytes(AttributeBytesCapabilityId(5, 2), AttributeBytesIntegerValue(1));
         },
         [] {
             return AttributeBytes(AttributeBytesCapabilityId(5, 2),
                                   AttributeBytesStringValue(u"x"));
         }},
        {"same run-time value name",
         []
         { return AttributeBytes(AttributeBytesNewValueId(u"n"), AttributeBytesIntegerValue(1)); },
         []
         { return AttributeBytes(AttributeBytesNewValueId(u"n"), AttributeBytesIntegerValue(2)); }},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const AttributeBytes oFirst = oCase.fnFirst();
        const AttributeBytes oSecond = oCase.fnSecond();

        // By copy.
        AttributeBytesIndexedList oList;
        oList.AddAttributeBytes(oFirst);
        EXPECT_THROW(oList.AddAttributeBytes(oSecond), ExceptionDuplicateAttributeId);
        // A refused add changes nothing: the count stays at one and the stored entry still equals
        // the first, value included.
        EXPECT_EQ(oList.GetNumberOfAttributeBytes(), 1u);
        EXPECT_TRUE(oList.GetAttributeBytesRef(oFirst.GetAttributeBytesId()) == oFirst);

        // By shared pointer.
        const SharedPtr<AttributeBytes> poSecond(new AttributeBytes(oSecond));
        // The shared-pointer overload would otherwise hold a reference to the caller's object. A
        // count of 1 after the throw means poSecond is the sole owner; a list that stored the
        // pointer before checking for duplicates would leave 2.
        EXPECT_THROW(oList.AddAttributeBytes(poSecond), ExceptionDuplicateAttributeId);
        EXPECT_EQ(poSecond.GetReferenceCount(), 1u);  // the list kept no copy

        // From a state: the import stops, holding the first.
        AttributeBytesRawList oRaw;
        // The raw list accepts both entries although their identifiers are equal, which is what
        // makes it possible to produce a state containing a duplicate.
        oRaw.AddAttributeBytes(oFirst);
        oRaw.AddAttributeBytes(oSecond);
        // An indexed-list state is its own four-byte mark followed by a complete raw-list state,
        // which brings its own mark. Appending the raw export therefore gives well-formed input
        // whose only fault is the repeated key.
        ByteBuffer oState{0x41, 0x42, 0x49, 0x4C};
        const ByteBuffer oRawState = oRaw.GetAttributeBytesRawListState();
        oState.insert(oState.end(), oRawState.begin(), oRawState.end());
        AttributeBytesIndexedList oImported;
        EXPECT_THROW(oImported.ImportAttributeBytesIndexedListState(oState),
                     ExceptionDuplicateAttributeId);
        // The import is not all-or-nothing once the marks have been accepted. A caller that
        // catches this exception holds a partly filled list and must not take it for the earlier
        // contents.
        EXPECT_EQ(oImported.GetNumberOfAttributeBytes(), 1u);
        EXPECT_TRUE(oImported.GetAttributeBytesRef(oFirst.GetAttributeBytesId()) == oFirst);

        // From a raw list.
        EXPECT_THROW(oImported.ImportFromRawList(oRaw), ExceptionDuplicateAttributeId);

        // SetAttributeBytes replaces instead.
        oList.SetAttributeBytes(oSecond.GetAttributeBytesId(), oSecond.GetAttributeBytesValue());
        EXPECT_TRUE(oList.GetAttributeBytesRef(oFirst.GetAttributeBytesId()) == oSecond);
    }
}

// The marks are checked before the current contents are given up. That differs from a duplicate
// found later in the state, where entries already read remain in the list.
TEST(AttributeBytesIndexedListTest, StatesWithBadMarksAreRefusedAndLeaveTheList)
{
    const struct
    {
        const char* pszCase;
        ByteBuffer oState;
        // Selects the expected exception. Input that ends before both marks are complete, such as
        // seven bytes where eight are needed, reports missing bytes; input that is long enough but
        // has a wrong mark reports a bad format.
        bool bTooShort;
    } s_aCases[] = {
        {"empty", {}, true},
        {"three bytes", {0x41, 0x42, 0x49}, true},
        {"mark alone", {0x41, 0x42, 0x49, 0x4C}, true},
        {"raw mark cut", {0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52}, true},
        {"raw-list mark first", {0x41, 0x42, 0x52, 0x4C, 0x41, 0x42, 0x52, 0x4C}, false},
        {"raw part without its mark", {0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x49, 0x4C}, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        AttributeBytesIndexedList oList;
        // One entry is present beforehand so that the final count can tell a kept list from a
        // cleared one. On an empty list both outcomes would look the same.
        oList.AddAttributeBytes(Item(1, 1));
        if (oCase.bTooShort)
            EXPECT_THROW(oList.ImportAttributeBytesIndexedListState(oCase.oState),
                         ExceptionNotEnoughBytesForDesiredDataType);
        else
            EXPECT_THROW(oList.ImportAttributeBytesIndexedListState(oCase.oState),
                         ExceptionMissingOrBadAttributeBytesFormat);
        EXPECT_EQ(oList.GetNumberOfAttributeBytes(), 1u);
    }
}

TEST(AttributeBytesIndexedListTest, CopiesShareItemsAndReplacingDoesNotTouchThem)
{
    AttributeBytesIndexedList oList;
    oList.AddAttributeBytes(Item(1, 10));
    const AttributeBytesIndexedList oCopy(oList);
    // Pointers are compared, not values: equal addresses show that both lists refer to one entry
    // object, where a deep copy would give equal values at different addresses.
    EXPECT_EQ(oCopy.GetAttributeBytesPtr(AttributeBytesFeatureId(1)),
              oList.GetAttributeBytesPtr(AttributeBytesFeatureId(1)));
    // Replacing must install a new entry and not write into the shared one. Writing in place would
    // change what oCopy reads from 10 to 11.
    oList.SetAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(11));
    EXPECT_EQ(oCopy.GetIntegerValue(AttributeBytesFeatureId(1)), 10);
    EXPECT_EQ(oList.GetIntegerValue(AttributeBytesFeatureId(1)), 11);

    AttributeBytesIndexedList oAssigned;
    // This entry must be gone after the assignment. Had the lists been merged, the count below
    // would be 2, not 1.
    oAssigned.AddAttributeBytes(Item(2, 2));
    oAssigned = oList;
    // The const reference still names the same object, so source and target coincide. An
    // assignment that cleared the target before copying would lose the single entry checked below.
    oAssigned = std::as_const(oAssigned);  // assigned to itself
    EXPECT_EQ(oAssigned.GetNumberOfAttributeBytes(), 1u);
    EXPECT_EQ(oAssigned.GetIntegerValue(AttributeBytesFeatureId(1)), 11);

    // ImportFromOtherList into an indexed list shares too.
    AttributeBytesIndexedList oShared;
    oShared.ImportFromOtherList(oList);
    EXPECT_EQ(oShared.GetAttributeBytesPtr(AttributeBytesFeatureId(1)),
              oList.GetAttributeBytesPtr(AttributeBytesFeatureId(1)));
}

TEST(AttributeBytesIndexedListTest, LookupDeleteAndIterationAtTheEdges)
{
    AttributeBytesIndexedList oList;
    // The two lookups treat an absent key differently: the pointer form returns null, while the
    // reference form throws because it has nothing to refer to.
    EXPECT_EQ(oList.GetAttributeBytesPtr(AttributeBytesFeatureId(1)), nullptr);
    EXPECT_THROW(oList.GetAttributeBytesRef(AttributeBytesFeatureId(1)), ExceptionFeatureNotFound);
    oList.DeleteAttributesBytes(AttributeBytesFeatureId(1));  // absent: nothing

    oList.AddAttributeBytes(Item(1, 1));
    EXPECT_TRUE(oList.LengthIsExactlyOne());
    AttributeBytesIndexedListIterator oIterator = oList.GetIndexedListIterator();
    // This call returns the current entry and then advances. With one entry in the list, the first
    // call leaves the iterator at the end, so both the next call and a plain read through the same
    // iterator throw.
    EXPECT_TRUE(oList.GetNextAttributeBytesFromIndexedListIterator(oIterator) == Item(1, 1));
    EXPECT_THROW(oList.GetNextAttributeBytesFromIndexedListIterator(oIterator),
                 ExceptionIndexOutOfBounds);
    EXPECT_THROW(oList.GetAttributeBytesRefFromIndexedListIterator(oIterator),
                 ExceptionIndexOutOfBounds);

    // The generic iterator arrives as a raw pointer that the caller owns, so it goes straight into
    // a unique_ptr. It follows the same end rule as the indexed iterator: invalid after the last
    // entry, and reading there throws.
    const std::unique_ptr<AttributeBytesListIterator> poIterator(oList.GetIterator());
    EXPECT_TRUE(oList.IsValid(*poIterator));
    EXPECT_TRUE(oList.GetAttributeBytesRef(*poIterator) == Item(1, 1));
    oList.Increment(*poIterator);
    EXPECT_FALSE(oList.IsValid(*poIterator));
    EXPECT_THROW(oList.GetAttributeBytesRef(*poIterator), ExceptionIndexOutOfBounds);

    const AttributeBytesRawList oRaw;
    const std::unique_ptr<AttributeBytesListIterator> poForeign(oRaw.GetIterator());
    // An iterator made by a raw list is refused with a type mismatch, even by the validity test.
    // IsValid therefore returns false only for an iterator of the list's own kind.
    EXPECT_THROW(oList.IsValid(*poForeign), ExceptionAttributeValueTypeMismatch);

    oList.DeleteAttributesBytes(AttributeBytesFeatureId(1));
    EXPECT_TRUE(oList.IsEmpty());
}

TEST(AttributeBytesIndexedListTest, TypedGettersReturnContentOnlyWhenPresentTypedAndSpecified)
{
    // The four situations a typed getter can meet. Content and a true flag are due for Matching
    // alone; the other three must all give the default and a false flag.
    enum class StoredEnum
    {
        Absent,
        Matching,
        MatchingUnspecified,
        OtherType,
    };
    const AttributeBytesFeatureId oKey(42);
    // Each getter, the value it asks for, and what it answers.
    const struct
    {
        const char* pszGetter;
        std::function<AttributeBytesValue*(bool)> fnMatching;  ///< given the flag
        // Turns each getter's answer into text, so one loop can compare results of different
        // types. The flag pointer is passed through and may be null.
        std::function<std::string(const AttributeBytesIndexedList&, bool*)> fnGet;
        std::string sStored;   ///< the answer for the matching, specified value
        // The defaults differ by getter: 5001 for an option, empty text for names and strings, 0
        // for an integer, 0..0 for a range and false for a boolean. The data blob has no default
        // of its own.
        std::string sDefault;  ///< the answer otherwise
    } s_aGetters[] = {
        {"GetOptionValue",
         [](bool b) { return new AttributeBytesOptionValue(AttributeBytesValueId(5005), b); },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         { return std::to_string(o.GetOptionValue(oKey, pb)); },
         "5005", "5001"},
        {"GetNewOptionValueId",
         [](bool b) { return new AttributeBytesOptionValue(AttributeBytesNewValueId(u"nv"), b); },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         { return o.GetNewOptionValueId(oKey, pb).ToUtf8(); },
         "nv", ""},
        {"GetStringValue", [](bool b) { return new AttributeBytesStringValue(u"text", b); },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         { return o.GetStringValue(oKey, pb).ToUtf8(); },
         "text", ""},
        {"GetIntegerValue", [](bool b) { return new AttributeBytesIntegerValue(-7, b); },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         { return std::to_string(o.GetIntegerValue(oKey, pb)); },
         "-7", "0"},
        {"GetRangeOfIntegerValue", [](bool b) { return new AttributeBytesRangeValue(3, 9, b); },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         {
             // The bounds start at values that are neither the stored answer nor the default. The
             // expected 0..0 proves that the getter writes both outputs even when it finds
             // nothing, unlike the blob getter below.
             std::int32_t iLow = 55;
             std::int32_t iHigh = 66;
             o.GetRangeOfIntegerValue(oKey, iLow, iHigh, pb);
             return std::to_string(iLow) + ".." + std::to_string(iHigh);
         },
         "3..9", "0..0"},
        {"GetDimensionValue",
         [](bool b) {
             return new AttributeBytesDimensionValue(Dimension(2.0, Dimension::UNITS_MILLIMETERS),
                                                     b);
         },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         {
             // The unit is part of the compared text, so the default dimension is checked for its
             // unit number as well as for its zero amount.
             const Dimension oValue = o.GetDimensionValue(oKey, pb);
             return std::to_string(oValue.GetDoubleValue(Dimension::UNITS_MILLIMETERS)) + " " +
                    std::to_string(oValue.GetUnits());
         },
         "2.000000 5", "0.000000 7"},
        {"GetDataBlobValue",
         [](bool b) {
             return new AttributeBytesDataBlobValue(ByteBuffer{0x01, 0x02}, b);
         },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         {
             ByteBuffer oBlob{0xEE};  // left as it was unless found
             o.GetDataBlobValue(oKey, oBlob, pb);
             return oBlob.getAsHexBinaryString().ToUtf8();
         },
         "0102", "EE"},
        {"GetBooleanValue", [](bool b) { return new AttributeBytesBooleanValue(true, b); },
         [&](const AttributeBytesIndexedList& o, bool* pb)
         { return std::string(o.GetBooleanValue(oKey, pb) ? "true" : "false"); },
         "true", "false"},
    };
    for (const auto& oGetter : s_aGetters)
    {
        // Eight getters times four situations gives 32 runs, each on a fresh list so that nothing
        // stored earlier can influence an answer.
        for (StoredEnum eStored : {StoredEnum::Absent, StoredEnum::Matching,
                                   StoredEnum::MatchingUnspecified, StoredEnum::OtherType})
        {
            SCOPED_TRACE(std::string(oGetter.pszGetter) + " stored " +
                         std::to_string(static_cast<int>(eStored)));
            AttributeBytesIndexedList oList;
            if (eStored == StoredEnum::Matching || eStored == StoredEnum::MatchingUnspecified)
            {
                // The value is destroyed at the end of this block, before any getter runs, so the
                // list must not depend on the object passed in.
                const std::unique_ptr<AttributeBytesValue> poValue(
                    oGetter.fnMatching(eStored == StoredEnum::Matching));
                oList.SetAttributeBytes(oKey, *poValue);
            }
            else if (eStored == StoredEnum::OtherType)
            {
                // A list value: no getter above asks for one.
                oList.SetAttributeBytes(oKey, AttributeBytesListValue(1, AttributeBytesRawList()));
            }
            // The flag starts as the opposite of the expected result: false for Matching and true
            // for the rest. A getter that forgot to write it would fail in every situation.
            bool bFlag = eStored != StoredEnum::Matching;  // the getter must overwrite it
            const std::string sAnswer = oGetter.fnGet(oList, &bFlag);
            EXPECT_EQ(sAnswer,
                      eStored == StoredEnum::Matching ? oGetter.sStored : oGetter.sDefault);
            EXPECT_EQ(bFlag, eStored == StoredEnum::Matching);
            // The flag is optional: passing null must neither fail nor change the answer.
            EXPECT_EQ(oGetter.fnGet(oList, nullptr), sAnswer);
        }
    }
}

TEST(AttributeBytesIndexedListTest, OptionGettersByTheClassOfTheHeldIdentifier)
{
    // Three options that hold different identifier classes: a numbered value, a named value and a
    // feature. The getters below answer by that class, not merely by whether an option is present.
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(1),
                            AttributeBytesOptionValue(AttributeBytesValueId(5010)));
    oList.SetAttributeBytes(AttributeBytesFeatureId(2),
                            AttributeBytesOptionValue(AttributeBytesNewValueId(u"abc")));
    oList.SetAttributeBytes(AttributeBytesFeatureId(3),
                            AttributeBytesOptionValue(AttributeBytesFeatureId(77)));

    CVString sName = u"untouched";
    bool bFlag = false;
    EXPECT_EQ(oList.GetOptionValueOrNewId(AttributeBytesFeatureId(1), sName, &bFlag), 5010);
    EXPECT_EQ(sName.ToUtf8(), "untouched");
    // The return value tells the caller whether the name was written. A numbered value returns its
    // number and leaves the name alone, a named one returns 11166 and fills it in, and anything
    // else returns 5001 with the name unchanged. The name must therefore be read only after 11166.
    EXPECT_EQ(oList.GetOptionValueOrNewId(AttributeBytesFeatureId(2), sName, &bFlag), 11166);
    EXPECT_EQ(sName.ToUtf8(), "abc");
    EXPECT_TRUE(bFlag);
    // The previous call left "abc" here. Without this reset, the next check could not tell an
    // untouched name from a leftover one.
    sName = u"untouched";
    EXPECT_EQ(oList.GetOptionValueOrNewId(AttributeBytesFeatureId(3), sName, &bFlag), 5001);
    EXPECT_EQ(sName.ToUtf8(), "untouched");
    // Key 4 is absent and key 3 holds a feature, yet both return 5001. The number alone does not
    // distinguish them.
    EXPECT_EQ(oList.GetOptionValueOrNewId(AttributeBytesFeatureId(4), sName, &bFlag), 5001);
    EXPECT_FALSE(bFlag);

    // GetOptionValue answers 5001 for an option that holds something else,
    // while the flag still says that a specified option is there.
    EXPECT_EQ(oList.GetOptionValue(AttributeBytesFeatureId(2), &bFlag), 5001);
    EXPECT_TRUE(bFlag);
    // The reverse mismatch: asking for a name where a numbered value is held gives an empty
    // string.
    EXPECT_TRUE(oList.GetNewOptionValueId(AttributeBytesFeatureId(1)).IsEmpty());
}

TEST(AttributeBytesIndexedListTest, ByIndexGettersUseListItemKeys)
{
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(0),
                            AttributeBytesOptionValue(AttributeBytesValueId(5002)));
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(2),
                            AttributeBytesOptionValue(AttributeBytesNewValueId(u"late")));
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(3), AttributeBytesRangeValue(1, 2));
    EXPECT_EQ(oList.GetOptionValueByIndex(0), 5002);
    // Index 1 has no entry, so the by-index getter gives the same default as the by-key getter
    // does for an absent key.
    EXPECT_EQ(oList.GetOptionValueByIndex(1), 5001);
    std::int32_t iLow = 0;
    std::int32_t iHigh = 0;
    oList.GetRangeOfIntegerValueByIndex(3, iLow, iHigh);
    EXPECT_EQ(iHigh, 2);

    // Three items: indexes 0, 1 and 2 are looked at; 3 never is.
    const auto vValues = oList.GetListOfValues();
    ASSERT_EQ(vValues.size(), 3u);
    EXPECT_EQ(vValues[0].first, 5002);
    EXPECT_TRUE(vValues[0].second.IsEmpty());
    // The gap at index 1 yields a 5001 placeholder and is not skipped, so positions in the result
    // match the indexes. The option stored at index 2 is found at position 2.
    EXPECT_EQ(vValues[1].first, 5001);
    EXPECT_EQ(vValues[2].first, 11166);
    // The second member of a pair carries the name of a named value; it is empty for a numbered
    // value, as the first pair shows.
    EXPECT_EQ(vValues[2].second.ToUtf8(), "late");
}

// The entry count is the upper bound for the indexes. Two entries mean that indexes 0 and 1 are
// read: 5003 is found, the gap gives 5001, and 5004 at index 2 is never reached. Item keys must
// run from 0 without gaps for every entry to be returned.
TEST(AttributeBytesIndexedListTest, ListOfValuesWithAGapStopsAtTheItemCount)
{
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(0),
                            AttributeBytesOptionValue(AttributeBytesValueId(5003)));
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(2),
                            AttributeBytesOptionValue(AttributeBytesValueId(5004)));
    const auto vValues = oList.GetListOfValues();
    ASSERT_EQ(vValues.size(), 2u);
    EXPECT_EQ(vValues[0].first, 5003);
    EXPECT_EQ(vValues[1].first, 5001);
    EXPECT_TRUE(vValues[1].second.IsEmpty());
}

TEST(AttributeBytesIndexedListTest, ListOfFeaturesTakesSpecifiedFeatureOptionsOnly)
{
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(0),
                            AttributeBytesOptionValue(AttributeBytesFeatureId(210)));
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(1),
                            AttributeBytesOptionValue(AttributeBytesFeatureId(211), false));
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(2),
                            AttributeBytesOptionValue(AttributeBytesValueId(5001)));
    oList.SetAttributeBytes(AttributeBytesListOfValuesItemId(3),
                            AttributeBytesOptionValue(AttributeBytesFeatureId(2)));
    // Of the four entries, 211 is dropped as unspecified and 5001 because it is a value
    // identifier, not a feature. Dropped entries leave no placeholder, unlike in GetListOfValues,
    // so positions here do not match indexes. The order follows the index and not the number: 210
    // comes before 2.
    EXPECT_EQ(oList.GetListOfFeatures(), (std::vector<DataModelIds::tagFeatureEnum>{
                                             static_cast<DataModelIds::tagFeatureEnum>(210),
                                             static_cast<DataModelIds::tagFeatureEnum>(2)}));
}

TEST(AttributeBytesIndexedListTest, CollectionsImportOnlySpecifiedLists)
{
    AttributeBytesRawList oMembers;
    oMembers.AddAttributeBytes(AttributeBytes(
        AttributeBytesFeatureId(172),
        AttributeBytesDimensionValue(Dimension(210.0, Dimension::UNITS_MILLIMETERS))));
    oMembers.AddAttributeBytes(AttributeBytes(
        AttributeBytesFeatureId(173),
        AttributeBytesDimensionValue(Dimension(297.0, Dimension::UNITS_MILLIMETERS))));
    AttributeBytesListValue oUnspecified(1, oMembers);
    // The members stay in place and only the flag changes, so a refusal can be due to nothing but
    // the flag.
    oUnspecified.SetIsSpecified(false);

    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(10), AttributeBytesListValue(1, oMembers));
    oList.SetAttributeBytes(AttributeBytesFeatureId(11), oUnspecified);
    oList.SetAttributeBytes(AttributeBytesFeatureId(12), AttributeBytesIntegerValue(1));

    AttributeBytesIndexedList oTarget;
    // Entry 99 reveals what happens to the target. The three refusals (unspecified list, integer
    // value, absent key) must leave it alone, while the successful call must drop it, since the
    // collection replaces the contents and is not merged into them: the count becomes 2, not 3.
    oTarget.AddAttributeBytes(Item(99, 99));
    EXPECT_FALSE(oList.GetCollection(AttributeBytesFeatureId(11), oTarget));
    EXPECT_FALSE(oList.GetCollection(AttributeBytesFeatureId(12), oTarget));
    EXPECT_FALSE(oList.GetCollection(AttributeBytesFeatureId(13), oTarget));
    EXPECT_EQ(oTarget.GetNumberOfAttributeBytes(), 1u);
    EXPECT_TRUE(oList.GetCollection(AttributeBytesFeatureId(10), oTarget));
    EXPECT_EQ(oTarget.GetNumberOfAttributeBytes(), 2u);
    EXPECT_EQ(oTarget.GetAttributeBytesPtr(AttributeBytesFeatureId(99)), nullptr);

    // A list may take a collection of its own.
    AttributeBytesIndexedList oSelf = oList;
    // Source and target are the same object, so the collection being read is itself an entry of
    // the list being replaced. Both members must still arrive even though entry 10 makes way for
    // them.
    EXPECT_TRUE(oSelf.GetCollection(AttributeBytesFeatureId(10), oSelf));
    EXPECT_EQ(oSelf.GetNumberOfAttributeBytes(), 2u);

    // Starting from one inch makes it visible whether the outputs were written: a refused lookup
    // must leave them as they were and report that through the flag alone.
    Dimension oX(1.0, Dimension::UNITS_INCHES);
    Dimension oY(1.0, Dimension::UNITS_INCHES);
    bool bFlag = true;
    oList.GetPaperSizeValues(AttributeBytesFeatureId(11), oX, oY, &bFlag);
    EXPECT_FALSE(bFlag);
    EXPECT_EQ(oX, Dimension(1.0, Dimension::UNITS_INCHES));
    oList.GetPaperSizeValues(AttributeBytesFeatureId(10), oX, oY, &bFlag);
    EXPECT_TRUE(bFlag);
    // Member 172 ends up in the first output and member 173 in the second, giving 210 by 297
    // millimetres.
    EXPECT_EQ(oX, Dimension(210.0, Dimension::UNITS_MILLIMETERS));
    EXPECT_EQ(oY, Dimension(297.0, Dimension::UNITS_MILLIMETERS));
}

TEST(AttributeBytesIndexedListTest, DateTimeGetterDefaultsToNow)
{
    AttributeBytesIndexedList oList;
    UtcTime oStored;
    // An assertion that ends the test is used here because the comparison below means nothing if
    // the known time could not be set.
    ASSERT_TRUE(oStored.SetWithTime64(1000000));
    oList.SetAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesDateTimeValue(oStored));
    bool bFlag = false;
    EXPECT_EQ(oList.GetDateTimeValue(AttributeBytesFeatureId(1), &bFlag).GetAsTime64(), 1000000);
    EXPECT_TRUE(bFlag);
    // The clock is read before the getter is called, so a default taken from the current time
    // cannot be earlier. The comparison is "at least" and not "equal" because the second may
    // change between the two readings.
    const time64 tNow = UtcTime().GetAsTime64();
    EXPECT_GE(oList.GetDateTimeValue(AttributeBytesFeatureId(2), &bFlag).GetAsTime64(), tNow);
    EXPECT_FALSE(bFlag);
}
