// Identifiers of attribute-bytes items: the byte form of every class, the
// reader's refusals, the key order and the names of the types.
#include "utilities/attributebytes/attributebytesid.h"

#include "utilities/attributebytes/attributebytescapabilityid.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesidfactory.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesnewcapabilityid.h"
#include "utilities/attributebytes/attributebytesnewfeatureid.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace
{

// Tests identifiers against fixed byte sequences, so that an error shared by writer and reader
// still shows, and then checks refusals, ordering, equality, copying, texts and the factory. Most
// cases sit in tables whose loops name the current case with SCOPED_TRACE. The Read helper runs
// the static reader over a whole buffer, takes ownership of the result and can report how many
// bytes were left.
std::unique_ptr<AttributeBytesId> Read(const ByteBuffer& oBytes, DWORD* pdwLeft = nullptr)
{
    const BYTE* pbCursor = oBytes.data();
    auto dwRemaining = static_cast<DWORD>(oBytes.size());
    std::unique_ptr<AttributeBytesId> poId(
        AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(pbCursor, dwRemaining));
    // Reached only when the reader returns, so *pdwLeft keeps its old value if the read throws.
    if (pdwLeft != nullptr)
        *pdwLeft = dwRemaining;
    return poId;
}

CVString Repeated(char16_t ch, int iCount)
{
    return CVString(ch, iCount);
}

}  // namespace

// Each row pairs a maker with the exact bytes expected. The loop writes the identifier, reads the
// bytes back and clones it, so a change to the stored form of a listed class fails here even if
// its reader was changed to match.
TEST(AttributeBytesIdTest, EveryClassWritesItsIdentifierPartAndReadsItBack)
{
    const struct
    {
        const char* pszCase;
        // A function that makes a new object on each call; the loop puts the raw pointer into a
        // unique_ptr at once, which then owns it.
        std::function<AttributeBytesId*()> fnMake;
        ByteBuffer oGolden;
    } s_aCases[] = {
        {"feature 100",
         [] { return new AttributeBytesFeatureId(100); },
         {
             0x02,                    // type 2, feature
             0x64, 0x00, 0x00, 0x00,  // i32 100
         }},
        {"feature -2",
         [] { return new AttributeBytesFeatureId(-2); },
         {0x02, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"run-time feature Ab",
         [] { return new AttributeBytesNewFeatureId(u"Ab"); },
         {
             0x03,        // type 3, run-time feature
             0x02, 0x00,  // i16 count: 2 units
             0x41, 0x00,  // 'A'
             0x62, 0x00,  // 'b'
         }},
        {"run-time feature, empty name",
         [] { return new AttributeBytesNewFeatureId(); },
         {0x03, 0x00, 0x00}},
        {"value 5001",
         [] { return new AttributeBytesValueId(5001); },
         {
             0x04,                    // type 4, value
             0x89, 0x13, 0x00, 0x00,  // i32 5001
         }},
        {"run-time value abc",
         [] { return new AttributeBytesNewValueId(u"abc"); },
         {0x05, 0x03, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
        {"list item 2",
         [] { return new AttributeBytesListOfValuesItemId(2); },
         {0x06, 0x02, 0x00, 0x00, 0x00}},
        {"capability (feature 300, type 2)",
         [] { return new AttributeBytesCapabilityId(300, 2); },
         {
             0x07,                    // type 7, capability
             0x02, 0x00,              // i16 capability type 2, first on the wire
             0x2C, 0x01, 0x00, 0x00,  // i32 feature 300
         }},
        {"run-time capability (x, type -1)",
         [] { return new AttributeBytesNewCapabilityId(u"x", -1); },
         {
             0x08,        // type 8, run-time capability
             0xFF, 0xFF,  // i16 capability type -1
             0x01, 0x00,  // i16 count: 1 unit
             0x78, 0x00,  // 'x'
         }},
        {"name space 3",
         [] { return new AttributeBytesNameSpacesId(3); },
         {0x09, 0x03, 0x00, 0x00, 0x00}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::unique_ptr<AttributeBytesId> poId(oCase.fnMake());
        EXPECT_EQ(poId->GetTypeAndIdentifierState(), oCase.oGolden);

        // The two filler bytes must disappear. If this overload appended instead of replacing, the
        // 5 bytes of feature 100 would come out as 7.
        ByteBuffer oFilled{0xEE, 0xEE};
        poId->GetTypeAndIdentifierState(oFilled);
        EXPECT_EQ(oFilled, oCase.oGolden);

        // Starts at a count that the reader cannot leave, so the 0 below shows both that the count
        // was set and that the body was read to its last byte.
        DWORD dwLeft = 99;
        const std::unique_ptr<AttributeBytesId> poRead = Read(oCase.oGolden, &dwLeft);
        EXPECT_EQ(dwLeft, 0u);
        EXPECT_EQ(poRead->GetAttributeBytesIdType(), poId->GetAttributeBytesIdType());
        // Asked from both sides, because IsEqual is virtual and each call runs the check of the
        // object on its left.
        EXPECT_TRUE(poRead->IsEqual(*poId));
        EXPECT_TRUE(poId->IsEqual(*poRead));

        // The clone is an object of its own, deleted separately from poId.
        const std::unique_ptr<AttributeBytesId> poClone(poId->Clone());
        EXPECT_TRUE(poClone->IsEqual(*poId));
    }
}

// Tests both sides of the limit of the i16 count: 32767 units (0x7FFF) must survive a round trip,
// and one more unit must be refused without harm to the output buffer.
TEST(AttributeBytesIdTest, NamesOfTheLongestCountedLengthRoundTripAndLongerOnesAreRefused)
{
    // U+00E9 takes one UTF-16 unit but two bytes in UTF-8, so this passes only if the limit counts
    // UTF-16 units. The state of a run-time feature is then 1 + 2 + 65534 = 65537 bytes.
    const CVString sLongest = Repeated(u'\u00E9', 32767);
    // The list holds plain pointers and all three objects exist before the first pass; each pass
    // takes ownership of its own one.
    for (const AttributeBytesId* poId : std::initializer_list<const AttributeBytesId*>{
             new AttributeBytesNewFeatureId(sLongest), new AttributeBytesNewValueId(sLongest),
             new AttributeBytesNewCapabilityId(sLongest, 4)})
    {
        const std::unique_ptr<const AttributeBytesId> poOwned(poId);
        SCOPED_TRACE(poId->GetTypeDebugDisplayString().ToUtf8());
        const ByteBuffer oState = poId->GetTypeAndIdentifierState();
        EXPECT_TRUE(Read(oState)->IsEqual(*poId));
    }

    // 32768 units would write the count 0x8000, which reads back as negative.
    const CVString sTooLong = Repeated(u'a', 32768);
    // Making the objects must succeed even with a name that is too long, since the limit is
    // enforced only when the identifier is written.
    const std::unique_ptr<AttributeBytesId> apoTooLong[] = {
        std::make_unique<AttributeBytesNewFeatureId>(sTooLong),
        std::make_unique<AttributeBytesNewValueId>(sTooLong),
        std::make_unique<AttributeBytesNewCapabilityId>(sTooLong, 4),
    };
    for (const auto& poId : apoTooLong)
    {
        SCOPED_TRACE(poId->GetTypeDebugDisplayString().ToUtf8());
        ByteBuffer oOut{0x11, 0x22};
        // The two bytes already in the buffer must be all that is left after the throw, with no
        // type byte or count behind them.
        EXPECT_THROW(poId->AppendTypeAndIdentifierState(oOut), ExceptionInvalidArgument);
        EXPECT_EQ(oOut, (ByteBuffer{0x11, 0x22}));
        // The replacing overload must not clear the buffer before it fails either.
        EXPECT_THROW(poId->GetTypeAndIdentifierState(oOut), ExceptionInvalidArgument);
        EXPECT_EQ(oOut, (ByteBuffer{0x11, 0x22}));
    }
}

// Feeds the reader input that is cut short or has an unknown type byte, and checks which of the
// two exceptions comes out.
TEST(AttributeBytesIdTest, ReaderRefusesShortAndUnknownInput)
{
    enum class ExpectEnum
    {
        NotEnoughBytes,
        UnhandledSyntax,
    };
    // The cut rows stop inside or just before a field: "name cut short" announces 2 units, which
    // need 4 bytes, and has 3. A count of FF FF is -1 as an i16 and is expected to fail as too few
    // bytes. "type 255" has no body at all, so its result shows that the type is judged before the
    // body is read.
    const struct
    {
        const char* pszCase;
        ByteBuffer oBytes;
        ExpectEnum eExpect;
    } s_aCases[] = {
        {"empty", {}, ExpectEnum::NotEnoughBytes},
        {"type 0", {0x00, 0x01, 0x00, 0x00, 0x00}, ExpectEnum::UnhandledSyntax},
        {"type 1 (never written)", {0x01, 0x01, 0x00, 0x00, 0x00}, ExpectEnum::UnhandledSyntax},
        {"type 10", {0x0A, 0x01, 0x00, 0x00, 0x00}, ExpectEnum::UnhandledSyntax},
        {"type 255", {0xFF}, ExpectEnum::UnhandledSyntax},
        {"feature cut after 3 bytes", {0x02, 0x64, 0x00, 0x00}, ExpectEnum::NotEnoughBytes},
        {"name without its count", {0x03, 0x02}, ExpectEnum::NotEnoughBytes},
        {"name cut short", {0x05, 0x02, 0x00, 0x41, 0x00, 0x62}, ExpectEnum::NotEnoughBytes},
        {"name count negative", {0x03, 0xFF, 0xFF, 0x41, 0x00}, ExpectEnum::NotEnoughBytes},
        {"capability without its feature",
         {0x07, 0x02, 0x00, 0x2C, 0x01},
         ExpectEnum::NotEnoughBytes},
        {"run-time capability without its name", {0x08, 0x02, 0x00}, ExpectEnum::NotEnoughBytes},
        {"name space cut", {0x09, 0x01}, ExpectEnum::NotEnoughBytes},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // EXPECT_THROW needs the exception type at compile time, so the table carries an
        // enumerator and the choice is made here.
        if (oCase.eExpect == ExpectEnum::NotEnoughBytes)
            EXPECT_THROW(Read(oCase.oBytes), ExceptionNotEnoughBytesForDesiredDataType);
        else
            EXPECT_THROW(Read(oCase.oBytes), ExceptionUnhandledSyntax);
    }
}

// Checks how far the reader has moved when it refuses a type, and which function the exception
// names as its origin.
TEST(AttributeBytesIdTest, UnknownTypeStaysConsumedAndNamesTheFactory)
{
    // 0x0A is type 10, which has no class; the 0x55 behind it must stay unread.
    const ByteBuffer oBytes{0x0A, 0x55};
    const BYTE* pbCursor = oBytes.data();
    DWORD dwRemaining = 2;
    // A try block instead of EXPECT_THROW, because the content of the exception is checked too.
    try
    {
        AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(pbCursor, dwRemaining);
        // Without this line a reader that returned normally would skip the catch block, and its
        // checks would go unnoticed.
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const ExceptionUnhandledSyntax& e)
    {
        EXPECT_TRUE(e.GetExceptionMesage().IsEmpty());
        EXPECT_EQ(e.GetExceptionLocationFunctionName().ToUtf8(),
                  "AttributeBytesIdFactory::CreateAttributeBytesId");
    }
    // Of the 2 bytes only the type byte is gone, and the count and the cursor must have moved by
    // the same amount.
    EXPECT_EQ(dwRemaining, 1u);
    EXPECT_EQ(pbCursor, oBytes.data() + 1);
}

// Checks the overload for a caller's block at the exact boundary: a feature identifier takes 5
// bytes, so a capacity of 4 must fail and 5 must do.
TEST(AttributeBytesIdTest, PointerFormCopiesOnlyWhenTheCapacitySuffices)
{
    const AttributeBytesFeatureId oId(100);
    // The filler 0xAA differs from the bytes of the state, so any write into the block can be
    // seen.
    BYTE abOut[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_THROW(oId.GetTypeAndIdentifierState(abOut, 4),
                 ExceptionNotEnoughBytesForDesiredDataType);
    // A refused copy must leave the whole block alone, including the first 4 bytes that would have
    // fitted.
    for (BYTE b : abOut)
        EXPECT_EQ(b, 0xAA);
    EXPECT_EQ(oId.GetTypeAndIdentifierState(abOut, 5), 5u);
    // Compares one byte more than was written; the sixth must still be 0xAA, which shows that the
    // copy stopped at the state's size.
    EXPECT_EQ(ByteBuffer(abOut, 6), (ByteBuffer{0x02, 0x64, 0x00, 0x00, 0x00, 0xAA}));
}

// Checks the order that indexed lists rely on, with one pair of identifiers for each rule.
TEST(AttributeBytesIdTest, KeyOrderIsTypeFirstThenTheClassOrder)
{
    using MakeFn = std::function<AttributeBytesId*()>;
    // In each row fnLow must sort before fnHigh. Many rows give the lower side the larger content,
    // such as feature 1000 against value 1, so an order that looked at content before type would
    // fail. Capability (10, 1) before (20, 0) shows that the feature outranks the type although
    // the type comes first on the wire. The name rows follow code units: B is 0x42 and a is 0x61,
    // while U+E000 would be negative as a signed 16-bit number and sort before z.
    const struct
    {
        const char* pszCase;
        MakeFn fnLow;
        MakeFn fnHigh;
    } s_aCases[] = {
        // Different types: the type number alone decides.
        {"feature 1000 before value 1", [] { return new AttributeBytesFeatureId(1000); },
         [] { return new AttributeBytesValueId(1); }},
        {"feature before run-time feature", [] { return new AttributeBytesFeatureId(1 << 30); },
         [] { return new AttributeBytesNewFeatureId(u""); }},
        {"value before list item", [] { return new AttributeBytesValueId(99999); },
         [] { return new AttributeBytesListOfValuesItemId(0); }},
        {"list item before capability", [] { return new AttributeBytesListOfValuesItemId(7); },
         [] { return new AttributeBytesCapabilityId(0, 0); }},
        {"capability before run-time capability",
         [] { return new AttributeBytesCapabilityId(9, 9); },
         [] { return new AttributeBytesNewCapabilityId(u"", 0); }},
        {"run-time capability before name space",
         [] { return new AttributeBytesNewCapabilityId(u"zz", 9); },
         [] { return new AttributeBytesNameSpacesId(-5); }},
        // Numbers compare signed.
        {"feature -1 before feature 0", [] { return new AttributeBytesFeatureId(-1); },
         [] { return new AttributeBytesFeatureId(0); }},
        {"value 5001 before value 5002", [] { return new AttributeBytesValueId(5001); },
         [] { return new AttributeBytesValueId(5002); }},
        {"list item 1 before list item 10", [] { return new AttributeBytesListOfValuesItemId(1); },
         [] { return new AttributeBytesListOfValuesItemId(10); }},
        {"name space 1 before name space 3", [] { return new AttributeBytesNameSpacesId(1); },
         [] { return new AttributeBytesNameSpacesId(3); }},
        // Capabilities: feature, then capability type.
        {"capability (10, 1) before (20, 0)", [] { return new AttributeBytesCapabilityId(10, 1); },
         [] { return new AttributeBytesCapabilityId(20, 0); }},
        {"capability (10, -1) before (10, 0)",
         [] { return new AttributeBytesCapabilityId(10, -1); },
         [] { return new AttributeBytesCapabilityId(10, 0); }},
        // Names: ordinal by unsigned code unit, a prefix first.
        {"name ab before abc", [] { return new AttributeBytesNewFeatureId(u"ab"); },
         [] { return new AttributeBytesNewFeatureId(u"abc"); }},
        {"empty name before a", [] { return new AttributeBytesNewValueId(u""); },
         [] { return new AttributeBytesNewValueId(u"a"); }},
        {"name B before a (code units, not letters)",
         [] { return new AttributeBytesNewValueId(u"B"); },
         [] { return new AttributeBytesNewValueId(u"a"); }},
        {"name z before U+E000 (unsigned)", [] { return new AttributeBytesNewValueId(u"z"); },
         [] { return new AttributeBytesNewValueId(u"\uE000"); }},
        {"run-time capability by name first",
         [] { return new AttributeBytesNewCapabilityId(u"a", 9); },
         [] { return new AttributeBytesNewCapabilityId(u"b", 0); }},
        {"run-time capability by type for equal names",
         [] { return new AttributeBytesNewCapabilityId(u"a", 1); },
         [] { return new AttributeBytesNewCapabilityId(u"a", 2); }},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::unique_ptr<AttributeBytesId> poLow(oCase.fnLow());
        const std::unique_ptr<AttributeBytesId> poHigh(oCase.fnHigh());
        // The four checks together ask for a strict order: true one way, false the other way, not
        // equal, and never less than itself. A sorted container loses or duplicates keys if one of
        // them is broken.
        EXPECT_TRUE(poLow->LessThan(*poHigh));
        EXPECT_FALSE(poHigh->LessThan(*poLow));
        EXPECT_FALSE(poLow->IsEqual(*poHigh));
        EXPECT_FALSE(poLow->LessThan(*poLow));
    }
}

// Gives different classes the same content, so that only the type can tell them apart, and then
// varies one field within a class.
TEST(AttributeBytesIdTest, EqualityNeedsTheSameTypeAndContent)
{
    const AttributeBytesFeatureId oFeature(7);
    const AttributeBytesValueId oValue(7);
    const AttributeBytesListOfValuesItemId oItem(7);
    const AttributeBytesNameSpacesId oNameSpace(7);
    // The number 7 is the same in both objects; a check that cast before it compared types could
    // take them for equal.
    EXPECT_FALSE(oFeature.IsEqual(oValue));
    EXPECT_FALSE(oValue.IsEqual(oItem));
    EXPECT_FALSE(oItem.IsEqual(oNameSpace));
    // The one pair that must be equal: two separate objects with the same type and number, so
    // identity is not what counts.
    EXPECT_TRUE(oFeature.IsEqual(AttributeBytesFeatureId(7)));
    // The same feature with another capability type is another identifier; the last check does the
    // same with the name.
    EXPECT_FALSE(AttributeBytesCapabilityId(7, 1).IsEqual(AttributeBytesCapabilityId(7, 2)));
    EXPECT_FALSE(AttributeBytesNewFeatureId(u"a").IsEqual(AttributeBytesNewValueId(u"a")));
    EXPECT_FALSE(
        AttributeBytesNewCapabilityId(u"a", 1).IsEqual(AttributeBytesNewCapabilityId(u"b", 1)));
}

// Checks that a copy shares nothing with its source, for an identifier of two numbers and for one
// that holds a string.
TEST(AttributeBytesIdTest, CopiesAndSettersKeepTheirOwnFields)
{
    AttributeBytesCapabilityId oCapability(300, 2);
    AttributeBytesCapabilityId oCopy(oCapability);
    // The source changes after the copy was made, so the copy must still give 300 and 2.
    oCapability.SetFeatureId(1);
    oCapability.SetCapabilityTypeEnum(5);
    EXPECT_EQ(oCopy.GetFeatureId(), 300);
    EXPECT_EQ(oCopy.GetCapabilityTypeEnum(), 2);
    oCopy = oCapability;
    // std::as_const changes only the type of the expression, so source and target are the same
    // object, and the fields must stay at 1 and 5.
    oCopy = std::as_const(oCopy);  // assigned to itself
    EXPECT_EQ(oCopy.GetFeatureId(), 1);
    EXPECT_EQ(oCopy.GetCapabilityTypeEnum(), 5);

    AttributeBytesNewValueId oName(u"first");
    // The name is fetched before the setter runs; "first" must survive in sName when the
    // identifier's own string is replaced.
    CVString sName = oName.GetNewValueId();
    oName.SetNewValueId(u"second");
    EXPECT_EQ(sName.ToUtf8(), "first");
    EXPECT_EQ(oName.GetNewValueId().ToUtf8(), "second");
}

// Pins the texts for types and dumps, including numbers that have no enumerator.
TEST(AttributeBytesIdTest, TypeNamesAndDumpTexts)
{
    const struct
    {
        // A plain int, so that 0 and 10, the neighbours of the valid range, can be listed as well.
        int iType;
        const char* pszName;
    } s_aNames[] = {
        {0, "UNKNOWN!"},
        {1, "ABIDE_UNSPECIFIED"},
        {2, "ABIDE_FEATURE"},
        {3, "ABIDE_NEWFEATURE"},
        {4, "ABIDE_VALUE"},
        {5, "ABIDE_NEWVALUE"},
        {6, "ABIDE_LISTOFVALUESITEM"},
        {7, "ABIDE_CAPABILITY"},
        {8, "ABIDE_NEWCAPABILITY"},
        {9, "ABIDE_NAMESPACE"},
        {10, "UNKNOWN!"},
    };
    for (const auto& oName : s_aNames)
    {
        SCOPED_TRACE(oName.iType);
        // The enum has a fixed underlying type, std::int32_t, so the cast is well defined even for
        // numbers without an enumerator.
        EXPECT_EQ(AttributeBytesId::GetDebugDisplayString(
                      static_cast<AttributeBytesId::AttributeBytesIdEnum>(oName.iType))
                      .ToUtf8(),
                  oName.pszName);
    }

    // The expected texts show numbers twice, signed in decimal and then as unsigned hexadecimal:
    // -1 is followed by 0xffffffff. List items and name spaces have the decimal number only.
    const struct
    {
        std::unique_ptr<AttributeBytesId> poId;
        const char* pszDump;
    } s_aDumps[] = {
        {std::make_unique<AttributeBytesFeatureId>(255),
         "ABIDE_FEATURE AttributeBytes Id: 255 (0xff)"},
        {std::make_unique<AttributeBytesValueId>(-1),
         "ABIDE_VALUE AttributeBytes Id: -1 (0xffffffff)"},
        {std::make_unique<AttributeBytesListOfValuesItemId>(3),
         "ABIDE_LISTOFVALUESITEM AttributeBytes Id: index 3"},
        {std::make_unique<AttributeBytesNameSpacesId>(2), "ABIDE_NAMESPACE AttributeBytes Id: 2"},
        {std::make_unique<AttributeBytesCapabilityId>(300, 2),
         "ABIDE_CAPABILITY AttributeBytes Id: feature 300 (0x12c), type 2 (0x2)"},
        {std::make_unique<AttributeBytesNewFeatureId>(u"Ab"),
         "ABIDE_NEWFEATURE AttributeBytes Id: Ab"},
        {std::make_unique<AttributeBytesNewCapabilityId>(u"Ab", 16),
         "ABIDE_NEWCAPABILITY AttributeBytes Id: feature Ab, type 16 (0x10)"},
    };
    for (const auto& oDump : s_aDumps)
    {
        SCOPED_TRACE(oDump.pszDump);
        // Passes true although the flag has no effect on identifiers; the text must be the same as
        // without it.
        EXPECT_EQ(oDump.poId->GetDumpDisplayString(true).ToUtf8(), oDump.pszDump);
    }
}

// Checks the factory directly, without the reader: it makes an object for each type from 2 to 9
// and throws for other numbers.
TEST(AttributeBytesIdTest, FactoryMakesDefaultsAndRefusesOtherTypes)
{
    const AttributeBytesIdFactory oFactory;
    for (int iType = 2; iType <= 9; ++iType)
    {
        SCOPED_TRACE(iType);
        const std::unique_ptr<AttributeBytesId> poId(oFactory.CreateAttributeBytesId(
            static_cast<AttributeBytesId::AttributeBytesIdEnum>(iType)));
        // The object must report the type that was asked for, which catches two classes swapped in
        // the factory.
        EXPECT_EQ(poId->GetAttributeBytesIdType(), iType);
    }
    // A new capability identifier starts with both fields 0, giving 1 + 2 + 4 = 7 bytes. The
    // temporary unique_ptr lives until the end of the full expression, so the object still exists
    // while its state is built, and is deleted afterwards.
    EXPECT_EQ(std::unique_ptr<AttributeBytesId>(
                  oFactory.CreateAttributeBytesId(AttributeBytesId::ABIDE_CAPABILITY))
                  ->GetTypeAndIdentifierState(),
              (ByteBuffer{0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // Takes the numbers just outside the range on both sides, and one far above it that would
    // still fit the type byte.
    for (int iType : {0, 1, 10, 200})
    {
        SCOPED_TRACE(iType);
        // The call is expected to throw, so there is no returned pointer to take over.
        EXPECT_THROW(oFactory.CreateAttributeBytesId(
                         static_cast<AttributeBytesId::AttributeBytesIdEnum>(iType)),
                     ExceptionUnhandledSyntax);
    }
}
