// Attribute-bytes items: the worked examples byte by byte, reading from a
// buffer, ownership, equality and order.
#include "utilities/attributebytes/attributebytes.h"

#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytescapabilityid.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesnewfeatureid.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

TEST(AttributeBytesTest, WorkedExamplesWriteAndReadByteForByte)
{
    const struct
    {
        const char* pszCase;
        std::function<AttributeBytes()> fnMake;
        ByteBuffer oGolden;
    } s_aCases[] = {
        {"feature 100 with the integer 5, specified",
         [] { return AttributeBytes(AttributeBytesFeatureId(100), AttributeBytesIntegerValue(5)); },
         {
             0x02,                    // identifier type 2, feature
             0x64, 0x00, 0x00, 0x00,  // i32 feature 100
             0x03,                    // value type 3, integer
             0x00,                    // specified
             0x05, 0x00, 0x00, 0x00,  // i32 5
         }},
        {"capability type 2 of feature 300 with true, not specified",
         []
         {
             return AttributeBytes(AttributeBytesCapabilityId(300, 2),
                                   AttributeBytesBooleanValue(true, false));
         },
         {
             0x07,                    // identifier type 7, capability
             0x02, 0x00,              // i16 capability type 2
             0x2C, 0x01, 0x00, 0x00,  // i32 feature 300
             0x05,                    // value type 5, Boolean
             0x01,                    // not specified
             0x01,                    // true
         }},
        {"run-time feature Ab with the string xy, specified",
         [] {
             return AttributeBytes(AttributeBytesNewFeatureId(u"Ab"),
                                   AttributeBytesStringValue(u"xy"));
         },
         {
             0x03,                    // identifier type 3, run-time feature
             0x02, 0x00,              // i16 count: 2 units
             0x41, 0x00, 0x62, 0x00,  // "Ab"
             0x04,                    // value type 4, string
             0x00,                    // specified
             0x02, 0x00,              // i16 count: 2 units
             0x78, 0x00, 0x79, 0x00,  // "xy"
         }},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const AttributeBytes oItem = oCase.fnMake();
        EXPECT_EQ(oItem.GetAttributeBytesState(), oCase.oGolden);
        EXPECT_TRUE(AttributeBytes(oCase.oGolden) == oItem);
        // The form given a buffer replaces what the buffer held.
        ByteBuffer oReplaced{0xEE, 0xEE, 0xEE};
        oItem.GetAttributeBytesState(oReplaced);
        EXPECT_EQ(oReplaced, oCase.oGolden);

        const BYTE* pbCursor = oCase.oGolden.data();
        auto dwRemaining = static_cast<DWORD>(oCase.oGolden.size());
        const SharedPtr<AttributeBytes> poWalked =
            AttributeBytes::WalkBufferToCreateAttributeBytes(pbCursor, dwRemaining);
        EXPECT_EQ(dwRemaining, 0u);
        EXPECT_TRUE(*poWalked == oItem);
        EXPECT_TRUE(poWalked.OwnsObject());
        EXPECT_EQ(poWalked.GetReferenceCount(), 1u);
    }
}

TEST(AttributeBytesTest, AnItemThatCannotBeWrittenLeavesTheBufferAsItWas)
{
    const AttributeBytes oTooLong(AttributeBytesFeatureId(2),
                                  AttributeBytesStringValue(CVString(u'x', 40000)));
    ByteBuffer oState{0x01, 0x02};
    EXPECT_THROW(oTooLong.GetAttributeBytesState(oState), ExceptionInvalidArgument);
    EXPECT_EQ(oState, (ByteBuffer{0x01, 0x02}));
}

TEST(AttributeBytesTest, ReadingFromABufferIgnoresWhatFollowsAndRefusesTooLittle)
{
    AttributeBytes oItem(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1));
    oItem.ImportAttributeBytesState(
        ByteBuffer{0x02, 0x64, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0x00, 0x00, 0x00, 0x99, 0x98});
    EXPECT_TRUE(oItem ==
                AttributeBytes(AttributeBytesFeatureId(100), AttributeBytesIntegerValue(5)));

    EXPECT_THROW(AttributeBytes(ByteBuffer{}), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_THROW(AttributeBytes(ByteBuffer{0x01}), ExceptionUnhandledSyntax);
    EXPECT_THROW(AttributeBytes(ByteBuffer{0x0A}), ExceptionUnhandledSyntax);
    EXPECT_THROW(AttributeBytes(ByteBuffer{0x02, 0x64, 0x00, 0x00, 0x00}),
                 ExceptionNotEnoughBytesForDesiredDataType);
}

TEST(AttributeBytesTest, FailedImportKeepsTheNewIdentifierAndTheOldValue)
{
    AttributeBytes oItem(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(42));
    EXPECT_THROW(oItem.ImportAttributeBytesState(ByteBuffer{0x02, 0x07, 0x00, 0x00, 0x00, 0x0D}),
                 ExceptionUnhandledSyntax);
    EXPECT_TRUE(oItem.GetAttributeBytesId().IsEqual(AttributeBytesFeatureId(7)));
    EXPECT_TRUE(oItem.GetAttributeBytesValue().IsEqual(AttributeBytesIntegerValue(42)));
}

TEST(AttributeBytesTest, ItemsOwnTheirPartsAndCopiesCloneThem)
{
    AttributeBytesFeatureId oCallerId(5);
    AttributeBytesIntegerValue oCallerValue(6);
    AttributeBytes oItem(oCallerId, oCallerValue);
    oCallerId.SetFeatureId(50);
    oCallerValue.SetValue(60);
    EXPECT_TRUE(oItem.GetAttributeBytesId().IsEqual(AttributeBytesFeatureId(5)));
    EXPECT_TRUE(oItem.GetAttributeBytesValue().IsEqual(AttributeBytesIntegerValue(6)));

    AttributeBytes oCopy(oItem);
    static_cast<AttributeBytesIntegerValue&>(oItem.GetAttributeBytesValue()).SetValue(7);
    EXPECT_TRUE(oCopy.GetAttributeBytesValue().IsEqual(AttributeBytesIntegerValue(6)));
    oCopy = oItem;
    oCopy = std::as_const(oCopy);  // assigned to itself
    EXPECT_TRUE(oCopy == oItem);

    auto* poId = new AttributeBytesValueId(9);
    oItem.SetAttributeBytesId(poId);
    EXPECT_EQ(&oItem.GetAttributeBytesId(), poId);
    oItem.SetAttributeBytesId(poId);  // the same object: kept
    EXPECT_EQ(&oItem.GetAttributeBytesId(), poId);
    oItem.SetAttributeBytesValue(AttributeBytesStringValue(u"s"));
    EXPECT_TRUE(oItem.GetAttributeBytesValue().IsEqual(AttributeBytesStringValue(u"s")));

    EXPECT_THROW(AttributeBytes(static_cast<AttributeBytesId*>(nullptr),
                                static_cast<AttributeBytesValue*>(nullptr)),
                 ExceptionInvalidArgumentNullPointer);
}

TEST(AttributeBytesTest, EqualityNeedsEqualFlagsOrderLooksAtIdentifiersAlone)
{
    const AttributeBytes oSpecified(AttributeBytesFeatureId(3),
                                    AttributeBytesIntegerValue(1, true));
    const AttributeBytes oUnspecified(AttributeBytesFeatureId(3),
                                      AttributeBytesIntegerValue(1, false));
    EXPECT_FALSE(oSpecified == oUnspecified);
    EXPECT_FALSE(oSpecified < oUnspecified);
    EXPECT_FALSE(oUnspecified < oSpecified);

    const AttributeBytes oBigValue(AttributeBytesFeatureId(2), AttributeBytesIntegerValue(999));
    EXPECT_TRUE(oBigValue < oSpecified);
}

TEST(AttributeBytesTest, DumpNamesIdentifierAndValue)
{
    const AttributeBytes oItem(AttributeBytesFeatureId(100), AttributeBytesIntegerValue(5));
    EXPECT_EQ(oItem.GetDumpDisplayString().ToUtf8(),
              "ID=ABIDE_FEATURE AttributeBytes Id: 100 (0x64) value=ABVTE_INTEGER value "
              "<specified>: Value=5 (0x5)");
}
