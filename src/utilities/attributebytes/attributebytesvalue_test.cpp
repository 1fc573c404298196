// Values of attribute-bytes items: the byte form of every class, rounding of
// lengths, the reader's refusals and bounds, the nesting cap, equality,
// order and the dump texts.
#include "utilities/attributebytes/attributebytesvalue.h"

#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrangeofdimensionvalue.h"
#include "utilities/attributebytes/attributebytesrangevalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesresolutionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvaluefactory.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>

namespace
{

// Reads one value from the start of the bytes, as in a list at depth 0. Bytes left over are no
// error here, so a caller that expects full consumption passes pdwLeft and checks it. When the
// read throws, pdwLeft is not written.
std::unique_ptr<AttributeBytesValue> Read(const ByteBuffer& oBytes, DWORD* pdwLeft = nullptr)
{
    const BYTE* pbCursor = oBytes.data();
    auto dwRemaining = static_cast<DWORD>(oBytes.size());
    std::unique_ptr<AttributeBytesValue> poValue(
        AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining));
    if (pdwLeft != nullptr)
        *pdwLeft = dwRemaining;
    return poValue;
}

UtcTime TimeOf(time64 tTime)
{
    UtcTime oTime;
    // A rejected time marks the test as failed but does not stop it; the caller then goes on with
    // whatever time oTime holds.
    EXPECT_TRUE(oTime.SetWithTime64(tTime));
    return oTime;
}

/// The raw list holding feature 100 with the integer 5, specified.
AttributeBytesRawList OneItemList()
{
    // The state of this list is 15 bytes: 4 for the mark "ABRL", 5 for the feature identifier and
    // 6 for the integer value part. The expected lengths in the list tests below build on that
    // number.
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(100), AttributeBytesIntegerValue(5, true)));
    return oList;
}

}  // namespace

// Checks each of the value types 2 to 12 against fixed bytes in both directions. Comparing with
// literal bytes matters because a writer and a reader that shared the same mistake would still
// agree with each other.
TEST(AttributeBytesValueTest, EveryClassWritesItsValuePartAndReadsItBack)
{
    const struct
    {
        const char* pszCase;
        // Returns a new object that the caller must delete; the loop below puts it into a
        // unique_ptr at once.
        std::function<AttributeBytesValue*()> fnMake;
        ByteBuffer oGolden;
    } s_aCases[] = {
        {"option value 5001",
         [] { return new AttributeBytesOptionValue(AttributeBytesValueId(5001), true); },
         {
             0x02, 0x00,                    // type 2, option; specified
             0x04, 0x89, 0x13, 0x00, 0x00,  // identifier part: value 5001
         }},
        {"option holding run-time value q, not specified",
         [] { return new AttributeBytesOptionValue(AttributeBytesNewValueId(u"q"), false); },
         {0x02, 0x01, 0x05, 0x01, 0x00, 0x71, 0x00}},
        {"integer 5, not specified",
         [] { return new AttributeBytesIntegerValue(5, false); },
         {
             0x03, 0x01,              // type 3, integer; not specified
             0x05, 0x00, 0x00, 0x00,  // i32 5
         }},
        {"integer -2",
         [] { return new AttributeBytesIntegerValue(-2); },
         {0x03, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"string xy",
         [] { return new AttributeBytesStringValue(u"xy"); },
         {
             0x04, 0x00,              // type 4, string; specified
             0x02, 0x00,              // i16 count: 2 units
             0x78, 0x00, 0x79, 0x00,  // 'x' 'y'
         }},
        {"empty string", [] { return new AttributeBytesStringValue(); }, {0x04, 0x00, 0x00, 0x00}},
        {"Boolean true", [] { return new AttributeBytesBooleanValue(true); }, {0x05, 0x00, 0x01}},
        {"Boolean false", [] { return new AttributeBytesBooleanValue(false); }, {0x05, 0x00, 0x00}},
        {"range -1 to 256",
         [] { return new AttributeBytesRangeValue(-1, 256); },
         {
             0x06, 0x00,              // type 6, range; specified
             0xFF, 0xFF, 0xFF, 0xFF,  // i32 low -1
             0x00, 0x01, 0x00, 0x00,  // i32 high 256
         }},
        {"range of dimensions 1 mm to 1 inch",
         []
         {
             // The two bounds use different units, so each must be converted on its own: 1 mm is
             // 1000 thousandths (0x03E8) and 1 inch is 25.4 mm, or 25400 thousandths (0x6338).
             return new AttributeBytesRangeOfDimensionValue(
                 Dimension(1.0, Dimension::UNITS_MILLIMETERS),
                 Dimension(1.0, Dimension::UNITS_INCHES));
         },
         {
             0x07, 0x00,              // type 7, range of dimensions; specified
             0xE8, 0x03, 0x00, 0x00,  // i32 low 1000 thousandths of a mm
             0x38, 0x63, 0x00, 0x00,  // i32 high 25400
         }},
        {"dimension one inch",
         [] { return new AttributeBytesDimensionValue(Dimension(1.0, Dimension::UNITS_INCHES)); },
         {
             0x08, 0x00,              // type 8, dimension; specified
             0x38, 0x63, 0x00, 0x00,  // i32 25400 thousandths of a mm
         }},
        {"resolution cross-feed 600, feed 1200, units 1",
         [] { return new AttributeBytesResolutionValue(600, 1200, 1); },
         {
             0x09, 0x00,              // type 9, resolution; specified
             0xB0, 0x04, 0x00, 0x00,  // i32 feed 1200 (first on the wire)
             0x58, 0x02, 0x00, 0x00,  // i32 cross-feed 600
             0x01, 0x00,              // i16 units 1
         }},
        {"data block AA BB",
         [] {
             return new AttributeBytesDataBlobValue(ByteBuffer{0xAA, 0xBB});
         },
         {
             0x0A, 0x00,              // type 10, data block; specified
             0x02, 0x00, 0x00, 0x00,  // u32 count 2
             0xAA, 0xBB,              // the bytes
         }},
        {"empty data block",
         [] { return new AttributeBytesDataBlobValue(); },
         {0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"list of kind 0 holding feature 100 = 5",
         [] { return new AttributeBytesListValue(0, OneItemList()); },
         {
             0x0B, 0x00,                          // type 11, list; specified
             0x00,                                // kind 0
             0x0F, 0x00, 0x00, 0x00,              // u32 L = 15
             0x41, 0x42, 0x52, 0x4C,              // "ABRL"
             0x02, 0x64, 0x00, 0x00, 0x00,        // feature 100
             0x03, 0x00, 0x05, 0x00, 0x00, 0x00,  // integer 5, specified
         }},
        {"empty list of kind 1",
         [] { return new AttributeBytesListValue(1, AttributeBytesRawList()); },
         {0x0B, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x41, 0x42, 0x52, 0x4C}},
        {"date and time 2000-01-01 00:00:00 UTC",
         [] { return new AttributeBytesDateTimeValue(TimeOf(946684800)); },
         {
             0x0C, 0x00,                                      // type 12, date and time
             0x80, 0x43, 0x6D, 0x38, 0x00, 0x00, 0x00, 0x00,  // i64 946684800
         }},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::unique_ptr<AttributeBytesValue> poValue(oCase.fnMake());
        EXPECT_EQ(poValue->GetTypeAndValueState(), oCase.oGolden);
        // Starts at a number the read cannot leave behind by chance, so the check for 0 proves
        // that Read stored the count and that the value used up all its bytes.
        DWORD dwLeft = 99;
        const std::unique_ptr<AttributeBytesValue> poRead = Read(oCase.oGolden, &dwLeft);
        EXPECT_EQ(dwLeft, 0u);
        EXPECT_TRUE(poRead->IsEqual(*poValue));
        // Writing the read value again checks the bytes independently of IsEqual, which could
        // itself overlook a field.
        EXPECT_EQ(poRead->GetTypeAndValueState(), oCase.oGolden);
        // Clone hands over ownership. Since IsEqual includes the specified flag, the unspecified
        // cases also show that the copy keeps it.
        const std::unique_ptr<AttributeBytesValue> poClone(poValue->Clone());
        EXPECT_TRUE(poClone->IsEqual(*poValue));
    }
}

TEST(AttributeBytesValueTest, FlagAndBooleanBytesReadLeniently)
{
    // Any non-zero flag is "not specified"; any non-zero Boolean body is true;
    // both are written back canonically.
    const std::unique_ptr<AttributeBytesValue> poInteger =
        Read(ByteBuffer{0x03, 0x02, 0x05, 0x00, 0x00, 0x00});
    EXPECT_FALSE(poInteger->IsSpecified());
    EXPECT_EQ(poInteger->GetTypeAndValueState(), (ByteBuffer{0x03, 0x01, 0x05, 0x00, 0x00, 0x00}));

    const std::unique_ptr<AttributeBytesValue> poBoolean = Read(ByteBuffer{0x05, 0x00, 0x02});
    // The cast relies on the reader making an AttributeBytesBooleanValue for type byte 5.
    EXPECT_TRUE(static_cast<AttributeBytesBooleanValue&>(*poBoolean).GetValue());
    EXPECT_EQ(poBoolean->GetTypeAndValueState(), (ByteBuffer{0x05, 0x00, 0x01}));
}

TEST(AttributeBytesValueTest, LengthsAreStoredToTheNearestThousandthOfAMillimetre)
{
    const struct
    {
        // Given directly in the stored unit, so no conversion between units can move a value off
        // the exact half that the rounding cases need.
        double dThousandths;
        // 2.5 must give 3 and -2.5 must give -3; rounding halves to the even neighbour would give
        // 2 and -2. The last two rows are the ends of the i32 range and must still be accepted.
        std::int32_t iStored;
    } s_aCases[] = {
        {2.5, 3},
        {2.4999, 2},
        {-2.5, -3},
        {-2.4999, -2},
        {0.0, 0},
        {25400.0, 25400},
        {2147483647.0, 2147483647},
        {-2147483648.0, -2147483648LL},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dThousandths);
        const AttributeBytesDimensionValue oValue(
            Dimension(oCase.dThousandths, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS));
        const ByteBuffer oState = oValue.GetTypeAndValueState();
        // Fatal on purpose: the lines below read four bytes from offset 2, which needs the full
        // six bytes of type, flag and i32.
        ASSERT_EQ(oState.size(), 6u);
        const BYTE* pbBody = oState.data() + 2;
        DWORD dwRemaining = 4;
        EXPECT_EQ(ByteBuffer::WalkBufferToGetInt(pbBody, dwRemaining), oCase.iStored);
    }

    // Read back, the unit is always thousandths of a millimetre.
    const std::unique_ptr<AttributeBytesValue> poRead =
        Read(ByteBuffer{0x08, 0x00, 0x38, 0x63, 0x00, 0x00});
    const Dimension oRead = static_cast<AttributeBytesDimensionValue&>(*poRead).GetValue();
    EXPECT_EQ(oRead.GetUnits(), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    // 25400 thousandths of a millimetre and 1 inch are the same length, so this equality holds
    // across units although the stored unit differs.
    EXPECT_EQ(oRead, Dimension(1.0, Dimension::UNITS_INCHES));
}

TEST(AttributeBytesValueTest, LengthsBeyondTheStoredRangeAreRefused)
{
    // Beyond ±2147 m an i32 of thousandths would wrap to another length.
    const double s_adLengths[] = {2147483648.0, 2147483647.5, -2147483649.0, 1e300, -1e300};
    // 2147483647.5 lies less than one above the i32 maximum, yet rounds away from zero to
    // 2147483648, so the range check has to take the rounding into account. Converting a double as
    // large as 1e300 to an integer is undefined in C++, so it must be refused before any
    // conversion.
    for (double dLength : s_adLengths)
    {
        SCOPED_TRACE(dLength);
        const AttributeBytesDimensionValue oValue(
            Dimension(dLength, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS));
        // The byte 0x77 stands for content written earlier. After the refusal it must be the only
        // byte there, without the type and flag of the failed value.
        ByteBuffer oOut{0x77};
        EXPECT_THROW(oValue.AppendTypeAndValueState(oOut), ExceptionInvalidArgument);
        EXPECT_EQ(oOut, ByteBuffer{0x77});
        // The low bound 0 fits and only the high bound does not, so the failure can come after
        // part of the body is written. The partly written value must still leave nothing in oOut.
        const AttributeBytesRangeOfDimensionValue oRange(
            Dimension(0.0, Dimension::UNITS_MILLIMETERS),
            Dimension(dLength, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS));
        EXPECT_THROW(oRange.AppendTypeAndValueState(oOut), ExceptionInvalidArgument);
        EXPECT_EQ(oOut, ByteBuffer{0x77});
    }
}

TEST(AttributeBytesValueTest, ResolutionAccessorsTakeTheCrossFeedFirst)
{
    // Feed and cross-feed differ (1200 and 600), so swapping them anywhere between the bytes and
    // the accessor would show.
    const std::unique_ptr<AttributeBytesValue> poRead =
        Read(ByteBuffer{0x09, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x01, 0x00});
    std::int32_t iCrossFeed = 0;
    std::int32_t iFeed = 0;
    std::int16_t sUnits = 0;
    // The out-parameters are cross-feed, feed, units, while the wire has the feed first. Two of
    // them share a type, so the compiler does not notice a wrong order.
    static_cast<AttributeBytesResolutionValue&>(*poRead).GetValue(iCrossFeed, iFeed, sUnits);
    EXPECT_EQ(iCrossFeed, 600);
    EXPECT_EQ(iFeed, 1200);
    EXPECT_EQ(sUnits, 1);
}

TEST(AttributeBytesValueTest, StringsOfTheLongestCountedLengthRoundTripAndLongerOnesAreRefused)
{
    // 32767 is the largest count an i16 can hold. At two bytes a unit the text takes 65534 bytes,
    // so the whole value part is longer than a 16-bit byte length could express.
    const AttributeBytesStringValue oLongest(CVString(u'\u4E2D', 32767));
    EXPECT_TRUE(Read(oLongest.GetTypeAndValueState())->IsEqual(oLongest));

    // One unit more would turn the i16 count into 0x8000, read back as -32768. The writer has to
    // refuse it, as the reader rejects negative counts.
    const AttributeBytesStringValue oTooLong(CVString(u'a', 32768));
    ByteBuffer oOut;
    EXPECT_THROW(oTooLong.AppendTypeAndValueState(oOut), ExceptionInvalidArgument);
    // Not even the type and flag bytes may remain after the refusal.
    EXPECT_TRUE(oOut.empty());
}

TEST(AttributeBytesValueTest, ReaderRefusesShortInconsistentAndUnknownInput)
{
    // The macro EXPECT_THROW needs the exception class at compile time, so the table stores this
    // enumerator and the switch below picks the class.
    enum class ExpectEnum
    {
        NotEnoughBytes,
        UnhandledSyntax,
        BadFormat,
    };
    // Each row breaks one rule. The count FFFFFFFF must not overflow the bounds check, and string
    // count bytes 00 80 mean -32768. A list length of 3 fails although four bytes follow, because
    // the list may use only its own 3 and the mark needs 4. With a length of 4 but the bytes
    // "ABIL", the size is right and the mark is wrong, which gives the format exception instead.
    const struct
    {
        const char* pszCase;
        ByteBuffer oBytes;
        ExpectEnum eExpect;
    } s_aCases[] = {
        {"empty", {}, ExpectEnum::NotEnoughBytes},
        {"type without its flag", {0x03}, ExpectEnum::NotEnoughBytes},
        {"type 0", {0x00, 0x00}, ExpectEnum::UnhandledSyntax},
        {"type 1 (never written)", {0x01, 0x00}, ExpectEnum::UnhandledSyntax},
        {"type 13", {0x0D, 0x00}, ExpectEnum::UnhandledSyntax},
        {"type 255", {0xFF, 0x00}, ExpectEnum::UnhandledSyntax},
        {"integer cut", {0x03, 0x00, 0x05, 0x00, 0x00}, ExpectEnum::NotEnoughBytes},
        {"string count negative", {0x04, 0x00, 0x00, 0x80}, ExpectEnum::NotEnoughBytes},
        {"string count beyond the bytes",
         {0x04, 0x00, 0x02, 0x00, 0x78, 0x00},
         ExpectEnum::NotEnoughBytes},
        {"Boolean without its byte", {0x05, 0x00}, ExpectEnum::NotEnoughBytes},
        {"range without its high",
         {0x06, 0x00, 0x01, 0x00, 0x00, 0x00},
         ExpectEnum::NotEnoughBytes},
        {"resolution without its units",
         {0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01},
         ExpectEnum::NotEnoughBytes},
        {"data block count FFFFFFFF",
         {0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02},
         ExpectEnum::NotEnoughBytes},
        {"data block count one beyond",
         {0x0A, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02},
         ExpectEnum::NotEnoughBytes},
        {"list without its length", {0x0B, 0x00, 0x00, 0x04}, ExpectEnum::NotEnoughBytes},
        {"list length beyond the bytes",
         {0x0B, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x41, 0x42, 0x52, 0x4C},
         ExpectEnum::NotEnoughBytes},
        {"list length FFFFFFFF",
         {0x0B, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x42, 0x52, 0x4C},
         ExpectEnum::NotEnoughBytes},
        {"list length shorter than the mark",
         {0x0B, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x41, 0x42, 0x52, 0x4C},
         ExpectEnum::NotEnoughBytes},
        {"list without the mark",
         {0x0B, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x41, 0x42, 0x49, 0x4C},
         ExpectEnum::BadFormat},
        {"date and time cut",
         {0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         ExpectEnum::NotEnoughBytes},
        {"option holding an unknown identifier", {0x02, 0x00, 0x0A}, ExpectEnum::UnhandledSyntax},
        {"option cut", {0x02, 0x00, 0x04, 0x89}, ExpectEnum::NotEnoughBytes},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // There is no default, so a new enumerator needs its own case here; without one its rows
        // would pass without being checked.
        switch (oCase.eExpect)
        {
            case ExpectEnum::NotEnoughBytes:
                EXPECT_THROW(Read(oCase.oBytes), ExceptionNotEnoughBytesForDesiredDataType);
                break;
            case ExpectEnum::UnhandledSyntax:
                EXPECT_THROW(Read(oCase.oBytes), ExceptionUnhandledSyntax);
                break;
            case ExpectEnum::BadFormat:
                EXPECT_THROW(Read(oCase.oBytes), ExceptionMissingOrBadAttributeBytesFormat);
                break;
        }
    }
}

TEST(AttributeBytesValueTest, ListValueLeavesTheCursorOnTheByteAfterItsList)
{
    ByteBuffer oBytes = AttributeBytesListValue(1, OneItemList()).GetTypeAndValueState();
    // Two bytes that do not belong to the value, standing for whatever follows it in a larger
    // state.
    oBytes.insert(oBytes.end(), {0xDE, 0xAD});
    const BYTE* pbCursor = oBytes.data();
    auto dwRemaining = static_cast<DWORD>(oBytes.size());
    const std::unique_ptr<AttributeBytesValue> poValue(
        AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining));
    // type and flag, then the kind and the length (5), then L = 15 bytes.
    EXPECT_EQ(dwRemaining, oBytes.size() - (2 + 5 + 15));
    // The two extra bytes are still unread: the list took exactly its declared 15 bytes and did
    // not try to read DE AD as another item.
    EXPECT_EQ(*pbCursor, 0xDE);
    EXPECT_EQ(poValue->GetListValue().GetKindOfList(), 1);
}

TEST(AttributeBytesValueTest, ListsNestToTheCapAndNoDeeper)
{
    // A list value at depth n holds one item whose value is the list value at
    // depth n + 1; the innermost holds an integer.
    const auto Nested = [](std::uint32_t uiLevels)
    {
        // Built from the inside out. Nested(0) is the plain list with the integer, and each pass
        // wraps the list so far in a new one, so uiLevels is the number of list values on the way
        // to the integer.
        AttributeBytesRawList oInner = OneItemList();
        for (std::uint32_t ui = 0; ui < uiLevels; ++ui)
        {
            AttributeBytesRawList oOuter;
            // The loop counter serves as the feature number, so the identifiers differ from level
            // to level.
            oOuter.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(static_cast<int>(ui)),
                                                    AttributeBytesListValue(1, oInner)));
            oInner = oOuter;
        }
        return oInner;
    };
    // Walks every level as a recursive reader would; returns the depth reached.
    std::function<std::uint32_t(const AttributeBytesRawList&)> Walk =
        [&Walk](const AttributeBytesRawList& oList) -> std::uint32_t
    {
        // Taking only the first item is enough, because each list made by Nested holds exactly
        // one.
        AttributeBytesRawListIterator oIterator = oList.GetRawListIterator();
        const SharedPtr<AttributeBytes> poItem =
            oList.GetNextAttributeBytesFromRawListIterator(oIterator);
        // The integer in the innermost list ends the recursion, so Nested(n) gives n when no level
        // is refused.
        if (!poItem->GetAttributeBytesValue().IsList())
            return 0;
        AttributeBytesRawList oInner;
        poItem->GetAttributeBytesValue().GetListValue().GetValue(oInner);
        // The list handed out must carry its depth with it. If it started again at 0, the cap
        // would never be reached, however deep the lists went.
        EXPECT_EQ(oInner.GetListNestingDepth(), oList.GetListNestingDepth() + 1);
        // Walk is a std::function captured by reference because a lambda cannot call itself by
        // name.
        return 1 + Walk(oInner);
    };

    // Going through the state bytes makes a list as if read from outside, which starts at depth 0
    // whatever the depth of the lists it was built from.
    const AttributeBytesRawList oDeepest(Nested(32).GetAttributeBytesRawListState());
    EXPECT_EQ(oDeepest.GetListNestingDepth(), 0u);
    // The outer list is at depth 0 and the innermost at 32, so the limit itself is still allowed.
    EXPECT_EQ(Walk(oDeepest), 32u);

    // Building the list from its bytes must not throw even though it is one level too deep: nested
    // lists are checked only when the item holding them is read, which happens in Walk.
    const AttributeBytesRawList oTooDeep(Nested(33).GetAttributeBytesRawListState());
    EXPECT_THROW(Walk(oTooDeep), ExceptionMissingOrBadAttributeBytesFormat);

    // The cap counts from the depth of the list walked: an item read at the
    // last level may not hold a list.
    const ByteBuffer oListValue = AttributeBytesListValue(0, OneItemList()).GetTypeAndValueState();
    const BYTE* pbCursor = oListValue.data();
    auto dwRemaining = static_cast<DWORD>(oListValue.size());
    // A list value found in a list at depth 32 would stand at 33, so it is refused.
    EXPECT_THROW(AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining, 32),
                 ExceptionMissingOrBadAttributeBytesFormat);
    // The failed walk has already consumed the type and flag bytes, so cursor and count both have
    // to be set back before the next read.
    pbCursor = oListValue.data();
    dwRemaining = static_cast<DWORD>(oListValue.size());
    // From depth 31 the same bytes give a list at depth 32, which is accepted; an exception here
    // would fail the test. The caller owns the result, hence the delete.
    delete AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining, 31);
}

TEST(AttributeBytesValueTest, EqualityIncludesTheFlagAndOrderIgnoresIt)
{
    const AttributeBytesIntegerValue oSpecified(5, true);
    const AttributeBytesIntegerValue oUnspecified(5, false);
    // The same number with different flags is unequal, yet neither value is less than the other.
    // Code that sorts by LessThan therefore cannot take "neither is less" to mean equal.
    EXPECT_FALSE(oSpecified.IsEqual(oUnspecified));
    EXPECT_FALSE(oSpecified.LessThan(oUnspecified));
    EXPECT_FALSE(oUnspecified.LessThan(oSpecified));

    // The two lists are built separately, so they can be equal only by content.
    const AttributeBytesListValue oList1(0, OneItemList());
    const AttributeBytesListValue oList2(0, OneItemList());
    EXPECT_TRUE(oList1.IsEqual(oList2));
    EXPECT_FALSE(oList1.LessThan(oList2));
    EXPECT_FALSE(oList2.LessThan(oList1));
    // Only the kind differs here, 0 against 1, so the kind takes part in equality.
    EXPECT_FALSE(oList1.IsEqual(AttributeBytesListValue(1, OneItemList())));

    // Different types compare by type number: integer (3) before list (11).
    EXPECT_TRUE(oSpecified.LessThan(oList1));
    EXPECT_FALSE(oList1.LessThan(oSpecified));
    // Both hold the number 5, but values of different types are never equal.
    EXPECT_FALSE(oSpecified.IsEqual(AttributeBytesRangeValue(5, 5)));
}

TEST(AttributeBytesValueTest, ContentOrderWithinEachClass)
{
    using MakeFn = std::function<AttributeBytesValue*()>;
    const Dimension o1mm(1.0, Dimension::UNITS_MILLIMETERS);
    const Dimension o2mm(2.0, Dimension::UNITS_MILLIMETERS);
    // In several rows a later field points the other way, so only the right order of comparison
    // passes. The range 1 to 9 comes before 2 to 0 because the low decides, and the resolution
    // with feed 1 comes before feed 2 although its cross-feed is 900 against 100.
    const struct
    {
        const char* pszCase;
        // Makes the value that must come first; fnHigh makes the one after it. Both return objects
        // that the caller owns.
        MakeFn fnLow;
        MakeFn fnHigh;
    } s_aCases[] = {
        {"integer signed", [] { return new AttributeBytesIntegerValue(-1); },
         [] { return new AttributeBytesIntegerValue(0); }},
        {"false before true", [] { return new AttributeBytesBooleanValue(false); },
         [] { return new AttributeBytesBooleanValue(true); }},
        {"string prefix first", [] { return new AttributeBytesStringValue(u"ab"); },
         [] { return new AttributeBytesStringValue(u"abc"); }},
        {"range by low", [] { return new AttributeBytesRangeValue(1, 9); },
         [] { return new AttributeBytesRangeValue(2, 0); }},
        {"range by high for equal lows", [] { return new AttributeBytesRangeValue(1, 1); },
         [] { return new AttributeBytesRangeValue(1, 2); }},
        {"dimension", [&] { return new AttributeBytesDimensionValue(o1mm); },
         [&] { return new AttributeBytesDimensionValue(o2mm); }},
        {"range of dimensions by low",
         [&] { return new AttributeBytesRangeOfDimensionValue(o1mm, o2mm); },
         [&] { return new AttributeBytesRangeOfDimensionValue(o2mm, o1mm); }},
        {"range of dimensions by high for lows equal in another unit",
         [&] { return new AttributeBytesRangeOfDimensionValue(o1mm, o1mm); },
         [&]
         {
             // 100 hundredths of a millimetre equal 1 mm, so the lows tie and the high decides, 1
             // mm before 2 mm. Comparing the bare numbers 1 and 100 would give the same order, so
             // this row shows only that the pair is ordered, with IsEqual false.
             return new AttributeBytesRangeOfDimensionValue(
                 Dimension(100.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS), o2mm);
         }},
        {"resolution by feed", [] { return new AttributeBytesResolutionValue(900, 1, 0); },
         [] { return new AttributeBytesResolutionValue(100, 2, 0); }},
        {"resolution by cross-feed for equal feeds",
         [] { return new AttributeBytesResolutionValue(1, 5, 9); },
         [] { return new AttributeBytesResolutionValue(2, 5, 0); }},
        {"data block unsigned bytes",
         [] { return new AttributeBytesDataBlobValue(ByteBuffer{0x7F}); },
         [] { return new AttributeBytesDataBlobValue(ByteBuffer{0x80}); }},
        {"data block prefix first",
         [] { return new AttributeBytesDataBlobValue(ByteBuffer{0x01}); },
         [] {
             // The block 01 is a prefix of 01 00 and so comes first. In the row before, 7F comes
             // before 80, which holds only when bytes are compared as unsigned; as signed char, 80
             // would be -128.
             return new AttributeBytesDataBlobValue(ByteBuffer{0x01, 0x00});
         }},
        {"date and time", [] { return new AttributeBytesDateTimeValue(TimeOf(1000)); },
         [] { return new AttributeBytesDateTimeValue(TimeOf(1001)); }},
        {"option by identifier",
         [] { return new AttributeBytesOptionValue(AttributeBytesFeatureId(9)); },
         [] { return new AttributeBytesOptionValue(AttributeBytesValueId(1)); }},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::unique_ptr<AttributeBytesValue> poLow(oCase.fnLow());
        const std::unique_ptr<AttributeBytesValue> poHigh(oCase.fnHigh());
        EXPECT_TRUE(poLow->LessThan(*poHigh));
        // Checking both directions catches a comparison that returns true for any two different
        // values.
        EXPECT_FALSE(poHigh->LessThan(*poLow));
        EXPECT_FALSE(poLow->IsEqual(*poHigh));
    }

    // Resolution units take part in equality, not in order.
    const AttributeBytesResolutionValue oUnits1(600, 600, 1);
    const AttributeBytesResolutionValue oUnits2(600, 600, 2);
    EXPECT_FALSE(oUnits1.IsEqual(oUnits2));
    EXPECT_FALSE(oUnits1.LessThan(oUnits2));
    EXPECT_FALSE(oUnits2.LessThan(oUnits1));
}

TEST(AttributeBytesValueTest, OptionValueHoldsAndHandsOutItsIdentifier)
{
    const AttributeBytesOptionValue oDefault;
    EXPECT_EQ(oDefault.GetValue().GetAttributeBytesIdType(),
              AttributeBytesId::ABIDE_LISTOFVALUESITEM);
    // The default identifier is neither a value nor a feature identifier, so both typed accessors
    // refuse it instead of casting to the wrong class.
    EXPECT_THROW(oDefault.GetValueIdValue(), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(oDefault.GetFeatureIdValue(), ExceptionAttributeValueTypeMismatch);

    // The option value takes ownership of the pointer, so the test must not delete the identifier.
    AttributeBytesOptionValue oOption(new AttributeBytesValueId(5005), true);
    EXPECT_EQ(oOption.GetValueIdValue().GetValueId(), 5005);
    oOption.SetValue(AttributeBytesFeatureId(12));
    EXPECT_EQ(oOption.GetFeatureIdValue().GetFeatureId(), 12);
    // The accessors go by the identifier held now: after SetValue replaced the value identifier
    // with a feature, the call that worked before throws.
    EXPECT_THROW(oOption.GetValueIdValue(), ExceptionAttributeValueTypeMismatch);

    // The copy has its own identifier. Replacing the one in oOption on the next line would
    // otherwise change the copy or leave it with a dangling pointer.
    const AttributeBytesOptionValue oCopy(oOption);
    oOption.SetValue(new AttributeBytesValueId(1));
    EXPECT_EQ(oCopy.GetFeatureIdValue().GetFeatureId(), 12);

    // The cast gives the null a pointer type, which selects the constructor that takes ownership.
    // A null identifier is refused there, so the accessors can count on having one.
    EXPECT_THROW(AttributeBytesOptionValue(static_cast<AttributeBytesId*>(nullptr), true),
                 ExceptionInvalidArgumentNullPointer);
}

TEST(AttributeBytesValueTest, GetListValueOnlyForLists)
{
    AttributeBytesListValue oList(0, OneItemList());
    // The calls go through the base class, as they do for a value that comes from the reader.
    AttributeBytesValue& oAsValue = oList;
    // The address is the same, so GetListValue returns the object itself and not a copy; changes
    // made through it reach oList.
    EXPECT_EQ(&oAsValue.GetListValue(), &oList);
    EXPECT_TRUE(oAsValue.IsList());
    AttributeBytesIntegerValue oInteger(1);
    AttributeBytesValue& oIntegerAsValue = oInteger;
    EXPECT_FALSE(oIntegerAsValue.IsList());
    EXPECT_THROW(oIntegerAsValue.GetListValue(), ExceptionAttributeValueTypeMismatch);

    AttributeBytesRawList oOut;
    oList.GetValue(oOut);
    EXPECT_EQ(oOut, OneItemList());
}

TEST(AttributeBytesValueTest, DateTimeThatTheConversionRejectsKeepsTheReadersCurrentTime)
{
    // Taken before the read, as the lower bound for a time the reader sets by itself.
    const time64 tBefore = UtcTime().GetAsTime64();
    // The body is the largest i64, which the time conversion does not accept. The read still
    // succeeds, so a bad time does not make the rest of a state unreadable.
    const std::unique_ptr<AttributeBytesValue> poRead =
        Read(ByteBuffer{0x0C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    const time64 tRead =
        static_cast<AttributeBytesDateTimeValue&>(*poRead).GetValue().GetAsTime64();
    EXPECT_GE(tRead, tBefore);
    // The clock moves on between the two readings, so the result may be a little later than
    // tBefore; 60 seconds leaves room for a slow run.
    EXPECT_LE(tRead, tBefore + 60);
}

TEST(AttributeBytesValueTest, PointerFormCopiesOnlyWhenTheCapacitySuffices)
{
    const AttributeBytesIntegerValue oValue(5);
    // Filled with a byte that does not occur in the value part, so any write would show.
    BYTE abOut[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_THROW(oValue.GetTypeAndValueState(abOut, 5), ExceptionNotEnoughBytesForDesiredDataType);
    // Capacity 5 is one short of the 6 bytes needed. All bytes must be untouched, including the
    // first five that would have fitted.
    EXPECT_EQ(ByteBuffer(abOut, 6), ByteBuffer(6, 0xAA));
    // A capacity equal to the size is enough, and the returned count is the number of bytes
    // written.
    EXPECT_EQ(oValue.GetTypeAndValueState(abOut, 6), 6u);
    EXPECT_EQ(ByteBuffer(abOut, 6), (ByteBuffer{0x03, 0x00, 0x05, 0x00, 0x00, 0x00}));
}

TEST(AttributeBytesValueTest, DumpTexts)
{
    const struct
    {
        // The array owns the values, so they live through the whole loop and are deleted with it.
        std::unique_ptr<AttributeBytesValue> poValue;
        // The full text is compared, so a change of wording or spacing in a dump must be made here
        // too. Resolution puts the cross-feed first, unlike the wire, and integers appear both in
        // decimal and in hexadecimal.
        const char* pszDump;
    } s_aCases[] = {
        {std::make_unique<AttributeBytesIntegerValue>(255, false),
         "ABVTE_INTEGER value <unspecified>: Value=255 (0xff)"},
        {std::make_unique<AttributeBytesStringValue>(u"xy"),
         "ABVTE_STRING value <specified>: Value='xy'"},
        {std::make_unique<AttributeBytesBooleanValue>(true),
         "ABVTE_BOOLEAN value <specified>: Value=TRUE"},
        {std::make_unique<AttributeBytesRangeValue>(1, 2),
         "ABVTE_RANGE value <specified>: Low Value=1 High Value=2"},
        {std::make_unique<AttributeBytesResolutionValue>(600, 1200, 1),
         "ABVTE_RESOLUTION value <specified>: Cross-Feed Value=600, Feed Value=1200, Units "
         "Value=1"},
        {std::make_unique<AttributeBytesListValue>(1, AttributeBytesRawList()),
         "ABVTE_LIST value <specified>: Value is a list (of type 1 / 0x1)"},
        {std::make_unique<AttributeBytesOptionValue>(AttributeBytesValueId(16)),
         "ABVTE_OPTION value <specified>: Value=ABIDE_VALUE AttributeBytes Id: 16 (0x10)"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszDump);
        EXPECT_EQ(oCase.poValue->GetDumpDisplayString().ToUtf8(), oCase.pszDump);
    }
}

TEST(AttributeBytesValueTest, DataBlockDumpGivesTheLengthNeverTheBytes)
{
    // Blocks can hold passcodes; dumps go to logs.
    for (std::size_t nSize : {0u, 2u, 79u, 80u, 4096u})
    {
        SCOPED_TRACE(nSize);
        // Each byte is 0x41, the letter A, so content printed as text would show up as a run of
        // A's.
        const AttributeBytesDataBlobValue oValue(ByteBuffer(nSize, 0x41));
        // Passes true for the flag, to show that this does not add the content to the text either.
        const std::string sDump = oValue.GetDumpDisplayString(true).ToUtf8();
        // Comparing the whole text rules out content in any form, including hexadecimal, which the
        // search for "AA" below would not find as 4141.
        EXPECT_EQ(sDump,
                  "ABVTE_DATABLOB value <specified>: Value=" + std::to_string(nSize) + " bytes");
        EXPECT_EQ(sDump.find("AA"), std::string::npos);
    }
}

TEST(AttributeBytesValueTest, TypeNamesAndFactory)
{
    EXPECT_EQ(
        AttributeBytesValue::GetDebugDisplayString(AttributeBytesValue::ABVTE_DATETIME).ToUtf8(),
        "ABVTE_DATETIME");
    const struct
    {
        // A plain int, because the table also holds 0 and 13, which have no enumerator. The cast
        // below is well defined since the enum has a fixed underlying type.
        int iType;
        const char* pszName;
    } s_aNames[] = {
        {0, "UNKNOWN!"},        {1, "ABVTE_UNSPECIFIED"},
        {2, "ABVTE_OPTION"},    {3, "ABVTE_INTEGER"},
        {4, "ABVTE_STRING"},    {5, "ABVTE_BOOLEAN"},
        {6, "ABVTE_RANGE"},     {7, "ABVTE_RANGEOFDIMENSION"},
        {8, "ABVTE_DIMENSION"}, {9, "ABVTE_RESOLUTION"},
        {10, "ABVTE_DATABLOB"}, {11, "ABVTE_LIST"},
        {12, "ABVTE_DATETIME"}, {13, "UNKNOWN!"},
    };
    for (const auto& oName : s_aNames)
    {
        SCOPED_TRACE(oName.iType);
        EXPECT_EQ(AttributeBytesValue::GetDebugDisplayString(
                      static_cast<AttributeBytesValue::AttributeBytesValueEnum>(oName.iType))
                      .ToUtf8(),
                  oName.pszName);
    }

    const AttributeBytesValueFactory oFactory;
    // Covers exactly the types that have a class; 1 has a name but no class and appears in the
    // refused numbers below.
    for (int iType = 2; iType <= 12; ++iType)
    {
        SCOPED_TRACE(iType);
        const std::unique_ptr<AttributeBytesValue> poValue(oFactory.CreateAttributeBytesValue(
            static_cast<AttributeBytesValue::AttributeBytesValueEnum>(iType)));
        // Ties the factory to the classes: the object made for a number must report that same
        // number, or the reader would take one class's body for another's.
        EXPECT_EQ(poValue->GetAttributeBytesValueType(), iType);
        // A new value starts as specified; the reader then replaces this with the flag byte.
        EXPECT_TRUE(poValue->IsSpecified());
        EXPECT_EQ(poValue->GetTypeDebugDisplayString(),
                  AttributeBytesValue::GetDebugDisplayString(
                      static_cast<AttributeBytesValue::AttributeBytesValueEnum>(iType)));
    }
    // The numbers next to both ends of the valid range, then 0 and the largest value a type byte
    // can have. The reader passes the byte on unchecked, so its refusal of unknown types rests on
    // this exception.
    for (int iType : {0, 1, 13, 255})
    {
        SCOPED_TRACE(iType);
        EXPECT_THROW(oFactory.CreateAttributeBytesValue(
                         static_cast<AttributeBytesValue::AttributeBytesValueEnum>(iType)),
                     ExceptionUnhandledSyntax);
    }
}
