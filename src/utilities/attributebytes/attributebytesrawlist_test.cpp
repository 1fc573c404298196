// The raw list: its state byte by byte, walking, damaged states, equality and
// the imports from other lists.
#include "utilities/attributebytes/attributebytesrawlist.h"

#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytescapabilityid.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesnewcapabilityid.h"
#include "utilities/attributebytes/attributebytesnewfeatureid.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{

// Builds the item most tests use. Its state is 11 bytes: 5 for the identifier (type byte and i32)
// and 6 for the value (type byte, specified byte and i32). The offsets and lengths the tests
// expect are multiples of this.
AttributeBytes Item(std::int32_t iFeature, std::int32_t iValue)
{
    return AttributeBytes(AttributeBytesFeatureId(iFeature), AttributeBytesIntegerValue(iValue));
}

// The 4 bytes of the mark and one 11-byte item, 15 in all. The bytes are written out by hand and
// not produced by the list, so an error shared by its writer and its reader would still show.
const ByteBuffer s_oOneItemState{
    0x41, 0x42, 0x52, 0x4C,              // "ABRL"
    0x02, 0x64, 0x00, 0x00, 0x00,        // feature 100
    0x03, 0x00, 0x05, 0x00, 0x00, 0x00,  // integer 5, specified
};

}  // namespace

TEST(AttributeBytesRawListTest, EmptyStateIsTheMarkAlone)
{
    const AttributeBytesRawList oList(ByteBuffer{0x41, 0x42, 0x52, 0x4C});
    EXPECT_TRUE(oList.IsEmpty());
    // With no bytes there is no first item to decode, so the answer is false and not an exception.
    EXPECT_FALSE(oList.LengthIsExactlyOne());
    // GetIterator hands out a new object that the caller must delete, hence the unique_ptr.
    const std::unique_ptr<AttributeBytesListIterator> poIterator(oList.GetIterator());
    EXPECT_FALSE(oList.IsValid(*poIterator));
    // The parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas of a bare initializer would split it into several macro arguments.
    EXPECT_EQ(oList.GetAttributeBytesRawListState(), (ByteBuffer{0x41, 0x42, 0x52, 0x4C}));
    EXPECT_EQ(AttributeBytesRawList().GetAttributeBytesRawListState(),
              (ByteBuffer{0x41, 0x42, 0x52, 0x4C}));
}

// Checks both directions against the same bytes: first what adding an item writes, then what a
// list imported from those bytes decodes.
TEST(AttributeBytesRawListTest, OneItemStateByteForByte)
{
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(Item(100, 5));
    EXPECT_EQ(oList.GetAttributeBytesRawListState(), s_oOneItemState);
    EXPECT_TRUE(oList.LengthIsExactlyOne());

    const AttributeBytesRawList oRead(s_oOneItemState);
    EXPECT_TRUE(oRead == oList);
    AttributeBytesRawListIterator oIterator = oRead.GetRawListIterator();
    ASSERT_TRUE(oRead.IsValidRawListIterator(oIterator));
    EXPECT_TRUE(*oRead.GetNextAttributeBytesFromRawListIterator(oIterator) == Item(100, 5));
    // Offsets count from the first item, not from the mark. After 5 identifier bytes and 6 value
    // bytes the iterator stands at 11, which is also the list's length, so no item is left.
    EXPECT_EQ(oIterator.GetOffset(), 11u);
    EXPECT_FALSE(oRead.IsValidRawListIterator(oIterator));
}

TEST(AttributeBytesRawListTest, ItemsKeepTheOrderOfAdditionAndDuplicatesStay)
{
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(Item(7, 1));
    // Feature 7 a second time, now through the shared-pointer overload. Both overloads have to
    // append in the same way, and the list must not replace the earlier item of the same
    // identifier.
    const SharedPtr<AttributeBytes> poShared(new AttributeBytes(Item(7, 2)));
    oList.AddAttributeBytes(poShared);
    oList.AddAttributeBytes(Item(3, 3));
    EXPECT_FALSE(oList.LengthIsExactlyOne());

    const AttributeBytesRawList oRead(oList.GetAttributeBytesRawListState());
    // From here the walk uses the generic list interface, which returns items by value, where the
    // test before used the raw list's own iterator functions.
    const std::unique_ptr<AttributeBytesListIterator> poIterator(oRead.GetIterator());
    std::vector<std::int32_t> vValues;
    while (oRead.IsValid(*poIterator))
    {
        const AttributeBytes oItem = oRead.GetNextAttributeBytes(*poIterator);
        // The unchecked cast holds because the items here all come from Item, which gives them
        // integer values. An item of another value type would need its type checked first.
        vValues.push_back(
            static_cast<const AttributeBytesIntegerValue&>(oItem.GetAttributeBytesValue())
                .GetValue());
    }
    // The features were added as 7, 7, 3. Sorting by identifier would put the value 3 first, and
    // merging equal identifiers would lose 1 or 2, so this result shows that neither happens.
    EXPECT_EQ(vValues, (std::vector<std::int32_t>{1, 2, 3}));
    // A step taken at the end is refused with an exception; the walk does not read past the last
    // byte.
    EXPECT_THROW(oRead.GetNextAttributeBytes(*poIterator), ExceptionIndexOutOfBounds);
}

TEST(AttributeBytesRawListTest, HalfAnItemIsFoundWhenTheWalkReachesIt)
{
    ByteBuffer oState = s_oOneItemState;
    // The start of a second item: feature 101, then an integer value, specified, of whose four
    // number bytes just the first is there. That is 8 of the 11 bytes needed, so the list holds 19
    // bytes.
    oState.insert(oState.end(), {0x02, 0x65, 0x00, 0x00, 0x00, 0x03, 0x00, 0x06});
    const AttributeBytesRawList oList(oState);  // the import checks only the mark
    AttributeBytesRawListIterator oIterator = oList.GetRawListIterator();
    EXPECT_TRUE(*oList.GetNextAttributeBytesFromRawListIterator(oIterator) == Item(100, 5));
    const DWORD dwOffset = oIterator.GetOffset();
    // The iterator is valid at offset 11 because 11 is below the length 19. Validity says that
    // bytes remain, not that they form a whole item, so a caller must still expect the next step
    // to throw.
    ASSERT_TRUE(oList.IsValidRawListIterator(oIterator));
    EXPECT_THROW(oList.GetNextAttributeBytesFromRawListIterator(oIterator),
                 ExceptionNotEnoughBytesForDesiredDataType);
    // The failed step leaves the offset at 11. A caller that catches the exception and tries again
    // meets the same damaged item and does not land in the middle of its bytes.
    EXPECT_EQ(oIterator.GetOffset(), dwOffset);

    // A damaged first item makes LengthIsExactlyOne fail as a walk does.
    const AttributeBytesRawList oDamaged(ByteBuffer{0x41, 0x42, 0x52, 0x4C, 0x0D});
    // The single byte 0D is refused as an identifier type before its missing fields matter. That
    // is why the exception differs from the one for the half item above, whose type bytes were
    // good.
    EXPECT_THROW(oDamaged.LengthIsExactlyOne(), ExceptionUnhandledSyntax);
}

TEST(AttributeBytesRawListTest, StatesWithoutTheMarkAreRefusedAndLeaveTheList)
{
    ByteBuffer oBadMark = s_oOneItemState;
    // Changes the last byte of the mark and leaves the size and the item behind it intact, so the
    // mark alone can be the cause of the refusal.
    oBadMark[3] = 0x58;  // "ABRX"
    // bTooShort selects the expected exception: below four bytes the mark cannot be read, from
    // four bytes on it can be read and is wrong. The indexed-list case has a good raw-list mark at
    // offset 4, which must not count, since the mark is looked for at the start.
    const struct
    {
        const char* pszCase;
        ByteBuffer oState;
        bool bTooShort;
    } s_aCases[] = {
        {"fourth byte 58", oBadMark, false},
        {"an indexed-list mark", {0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C}, false},
        {"three bytes", {0x41, 0x42, 0x52}, true},
        {"empty", {}, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The list begins with one item so that an import which emptied it before checking the
        // mark would be noticed. With an empty list the comparison below would prove nothing.
        AttributeBytesRawList oList;
        oList.AddAttributeBytes(Item(1, 1));
        const AttributeBytesRawList oBefore = oList;
        if (oCase.bTooShort)
            EXPECT_THROW(oList.ImportAttributeBytesRawListState(oCase.oState),
                         ExceptionNotEnoughBytesForDesiredDataType);
        else
            EXPECT_THROW(oList.ImportAttributeBytesRawListState(oCase.oState),
                         ExceptionMissingOrBadAttributeBytesFormat);
        EXPECT_TRUE(oList == oBefore);
    }
}

// Both lists hold the same two items and are 22 bytes long, so neither the length nor the set of
// items tells them apart, only the order.
TEST(AttributeBytesRawListTest, EqualityComparesBytesInOrder)
{
    AttributeBytesRawList oAB;
    oAB.AddAttributeBytes(Item(1, 1));
    oAB.AddAttributeBytes(Item(2, 2));
    AttributeBytesRawList oBA;
    oBA.AddAttributeBytes(Item(2, 2));
    oBA.AddAttributeBytes(Item(1, 1));
    EXPECT_FALSE(oAB == oBA);
    const AttributeBytesRawList oCopy(oAB);
    EXPECT_TRUE(oCopy == oAB);
    AttributeBytesRawList oAssigned;
    oAssigned = oBA;
    // An assignment that cleared its target before copying would lose the bytes here, because
    // source and target are one object.
    oAssigned = std::as_const(oAssigned);  // assigned to itself
    EXPECT_TRUE(oAssigned == oBA);
}

TEST(AttributeBytesRawListTest, AppendingDoesNotDisturbAnIteratorAndEmptyingResets)
{
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(Item(1, 1));
    AttributeBytesRawListIterator oIterator = oList.GetRawListIterator();
    oList.GetNextAttributeBytesFromRawListIterator(oIterator);
    // Offset 11 equals the length 11, so the iterator stands at the end.
    EXPECT_FALSE(oList.IsValidRawListIterator(oIterator));
    oList.AddAttributeBytes(Item(2, 2));
    // The second item raises the length to 22, and the same iterator at offset 11 is valid again.
    // Being at the end is therefore not a lasting state: a walk can go on over items appended
    // later, even though the bytes may have been moved as they grew.
    ASSERT_TRUE(oList.IsValidRawListIterator(oIterator));
    EXPECT_TRUE(*oList.GetNextAttributeBytesFromRawListIterator(oIterator) == Item(2, 2));

    oList.DeleteAllAttributeBytes();
    EXPECT_TRUE(oList.IsEmpty());
    // The length is kept in a field beside the bytes, so emptying has to reset both. The state
    // checked next is built from the bytes.
    EXPECT_EQ(oList.GetLength(), 0u);
    EXPECT_EQ(oList.GetAttributeBytesRawListState(), (ByteBuffer{0x41, 0x42, 0x52, 0x4C}));
}

// Value 7 is added first and comes out last, after features 3 and 20. The kind of identifier thus
// counts before its number, since by number alone the order would be 3, 7, 20. Item 99, held
// before the import, must be gone.
TEST(AttributeBytesRawListTest, ImportFromIndexedListReplacesInKeyOrder)
{
    AttributeBytesIndexedList oIndexed;
    oIndexed.AddAttributeBytes(
        AttributeBytes(AttributeBytesValueId(7), AttributeBytesIntegerValue(3)));
    oIndexed.AddAttributeBytes(Item(20, 2));
    oIndexed.AddAttributeBytes(Item(3, 1));

    AttributeBytesRawList oList;
    oList.AddAttributeBytes(Item(99, 99));
    oList.ImportFromIndexedList(oIndexed);

    AttributeBytesRawList oExpected;
    oExpected.AddAttributeBytes(Item(3, 1));
    oExpected.AddAttributeBytes(Item(20, 2));
    oExpected.AddAttributeBytes(
        AttributeBytes(AttributeBytesValueId(7), AttributeBytesIntegerValue(3)));
    EXPECT_TRUE(oList == oExpected);
}

// The same call behaves differently by source. A raw source keeps its order, 5 then 4, while the
// way through an indexed list sorts the items, so they come back as 4 then 5.
TEST(AttributeBytesRawListTest, ImportFromOtherListCopiesRawAndIndexedLists)
{
    AttributeBytesRawList oSource;
    oSource.AddAttributeBytes(Item(5, 1));
    oSource.AddAttributeBytes(Item(4, 2));
    AttributeBytesRawList oTarget;
    oTarget.AddAttributeBytes(Item(9, 9));
    oTarget.ImportFromOtherList(oSource);
    EXPECT_TRUE(oTarget == oSource);

    AttributeBytesIndexedList oIndexed;
    oIndexed.ImportFromOtherList(oSource);
    EXPECT_EQ(oIndexed.GetNumberOfAttributeBytes(), 2u);
    AttributeBytesRawList oBack;
    oBack.ImportFromOtherList(oIndexed);  // in key order now
    AttributeBytesRawList oExpected;
    oExpected.AddAttributeBytes(Item(4, 2));
    oExpected.AddAttributeBytes(Item(5, 1));
    EXPECT_TRUE(oBack == oExpected);
}

// The generic interface accepts an iterator of any list class, so the raw list has to check the
// class before it uses the object as its own. The list holds an item here, so the refusal cannot
// come from having reached the end.
TEST(AttributeBytesRawListTest, IteratorsOfAnotherListClassAreRefused)
{
    const AttributeBytesRawList oList(s_oOneItemState);
    const AttributeBytesIndexedList oIndexed;
    const std::unique_ptr<AttributeBytesListIterator> poForeign(oIndexed.GetIterator());
    EXPECT_THROW(oList.IsValid(*poForeign), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(oList.GetNextAttributeBytes(*poForeign), ExceptionAttributeValueTypeMismatch);
}

TEST(AttributeBytesRawListTest, RefusedItemsLeaveTheListAsItWas)
{
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(Item(1, 1));
    const AttributeBytesRawList oBefore = oList;
    // 40000 units exceed the limit of 32767 for a string. In the item layout the identifier comes
    // before the value, so nothing of feature 2 may stay behind when the string is refused.
    EXPECT_THROW(oList.AddAttributeBytes(AttributeBytes(
                     AttributeBytesFeatureId(2), AttributeBytesStringValue(CVString(u'x', 40000)))),
                 ExceptionInvalidArgument);
    EXPECT_TRUE(oList == oBefore);
    // Equality compares the bytes alone; the separate length field needs its own check.
    EXPECT_EQ(oList.GetLength(), oBefore.GetLength());
    // The next item adds its own bytes alone, after a refused one as after a
    // large one.
    for (const AttributeBytes& oNext :
         {Item(3, 3),
          AttributeBytes(AttributeBytesFeatureId(4),
                         AttributeBytesStringValue(CVString(u'y', 5000))),
          Item(5, 5)})
    {
        // This must be a copy. GetBytes returns a reference to the list's own buffer, which the
        // next addition changes, and a reference would then show the new bytes.
        const ByteBuffer oOld = oList.GetBytes();
        oList.AddAttributeBytes(oNext);
        ByteBuffer oExpected = oOld;
        const ByteBuffer oItem = oNext.GetAttributeBytesState();
        oExpected.insert(oExpected.end(), oItem.begin(), oItem.end());
        EXPECT_EQ(oList.GetBytes(), oExpected);
        EXPECT_EQ(oList.GetLength(), oExpected.size());
    }
}

// Items written straight into the list are the bytes of the item objects
// added, nested lists included; what is refused, or not committed, leaves
// the list as it was.
TEST(AttributeBytesRawListTest, AppendedItemsAreTheBytesOfTheItemObjects)
{
    const AttributeBytesFeatureId oFeature(7);
    const AttributeBytesValueId oValue(5420);
    const CVString sText(u"R\u00e9sum\u00e9");
    AttributeBytesRawList oInner;
    oInner.AddAttributeBytes(Item(1, 2));
    oInner.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(3), AttributeBytesStringValue(sText, false)));
    AttributeBytesRawList oObjects;
    // Both lists start with an item of 11 bytes, so the appender begins at offset 11 and not at 0.
    // A mistake in counting from its start would show in the bytes.
    oObjects.AddAttributeBytes(Item(50, 1));
    oObjects.AddAttributeBytes(Item(100, 5));
    oObjects.AddAttributeBytes(AttributeBytes(oFeature, AttributeBytesOptionValue(oValue, false)));
    oObjects.AddAttributeBytes(AttributeBytes(oFeature, AttributeBytesStringValue(sText)));
    // The smallest i32, written as a difference because 0x80000000 does not fit an int: that
    // literal is unsigned, and so is its negation.
    oObjects.AddAttributeBytes(
        AttributeBytes(oFeature, AttributeBytesIntegerValue(-0x7FFFFFFF - 1, false)));
    oObjects.AddAttributeBytes(AttributeBytes(oFeature, AttributeBytesBooleanValue(true)));
    oObjects.AddAttributeBytes(AttributeBytes(oFeature, AttributeBytesBooleanValue(false, false)));
    AttributeBytesListValue oList(1, oInner);
    oList.SetIsSpecified(false);
    oObjects.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(9), oList));

    AttributeBytesRawList oDirect;
    oDirect.AddAttributeBytes(Item(50, 1));
    {
        // The inner scope ends the appender before the list is looked at again, as the list may be
        // used through the appender alone while that one lives.
        AttributeBytesRawListAppender oAppender(oDirect);
        oAppender.Add(AttributeBytesFeatureId(100), AttributeBytesIntegerValue(5));
        oAppender.AddOption(oFeature, oValue, false);
        oAppender.AddString(oFeature, sText, true);
        oAppender.AddInteger(oFeature, -0x7FFFFFFF - 1, false);
        oAppender.AddBoolean(oFeature, true, true);
        oAppender.AddBoolean(oFeature, false, false);
        const AttributeBytesRawListAppender::NestedListMark oMark =
            oAppender.BeginNestedList(AttributeBytesFeatureId(9), 1, false);
        // The identifier and the head of the list value are already written at this point. Empty
        // therefore means that nothing follows the nested list's first-item position, not that
        // nothing was written since the mark.
        EXPECT_TRUE(oAppender.IsNestedListEmpty(oMark));
        oAppender.Add(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(2));
        // A nested list that ends dropped leaves nothing behind.
        const AttributeBytesRawListAppender::NestedListMark oDropped =
            oAppender.BeginNestedList(AttributeBytesFeatureId(4), 0, true);
        oAppender.Add(AttributeBytesFeatureId(5), AttributeBytesIntegerValue(6));
        // Goes back to the start of feature 4, which removes its head and feature 5 within it.
        // Feature 1, written before that mark, stays in the outer nested list. The inner mark has
        // to end before the outer one.
        oAppender.DropNestedList(oDropped);
        // A refused item leaves what was written before it.
        EXPECT_THROW(oAppender.AddString(oFeature, CVString(u'x', 40000), true),
                     ExceptionInvalidArgument);
        // The nested list is still open after the dropped list and the refused string, and this
        // becomes its second item, as in oInner.
        oAppender.AddString(AttributeBytesFeatureId(3), sText, false);
        EXPECT_FALSE(oAppender.IsNestedListEmpty(oMark));
        oAppender.EndNestedList(oMark);
        oAppender.Commit();
    }
    EXPECT_EQ(oDirect.GetAttributeBytesRawListState(), oObjects.GetAttributeBytesRawListState());
    EXPECT_EQ(oDirect.GetLength(), oObjects.GetLength());

    // The second appender writes an item and ends without Commit, so its destructor has to restore
    // both the bytes and the length.
    const AttributeBytesRawList oBefore = oDirect;
    {
        AttributeBytesRawListAppender oAppender(oDirect);
        oAppender.Add(AttributeBytesFeatureId(100), AttributeBytesIntegerValue(5));
    }
    EXPECT_TRUE(oDirect == oBefore);
    EXPECT_EQ(oDirect.GetLength(), oBefore.GetLength());
}

TEST(AttributeBytesRawListTest, IdentifiersGivenByTheirFieldsWriteTheBytesOfTheirClasses)
{
    // The field structures keep a pointer to the name, not a copy, so these strings must live
    // until the last write below.
    const CVString sName(u"vdrv-run-time-feature");
    const CVString sEmpty;
    // The identifier objects belong to different classes and are reached through their base, hence
    // the pointer. It also makes a Case impossible to copy, so the loop below takes them by
    // reference.
    struct Case
    {
        AttributeBytesIdFields oFields;
        std::unique_ptr<AttributeBytesId> poObject;
    };
    // Fields that a type does not use are left at zero or null. Negative numbers check that the
    // sign survives in both widths, the i32 number and the i16 capability type. The empty name is
    // a valid name of no units, unlike a null pointer, which is refused.
    Case aoCases[] = {
        {{AttributeBytesId::ABIDE_FEATURE, -7, 0, nullptr},
         std::make_unique<AttributeBytesFeatureId>(-7)},
        {{AttributeBytesId::ABIDE_NEWFEATURE, 0, 0, &sName},
         std::make_unique<AttributeBytesNewFeatureId>(sName)},
        {{AttributeBytesId::ABIDE_NEWFEATURE, 0, 0, &sEmpty},
         std::make_unique<AttributeBytesNewFeatureId>(sEmpty)},
        {{AttributeBytesId::ABIDE_VALUE, 5420, 0, nullptr},
         std::make_unique<AttributeBytesValueId>(5420)},
        {{AttributeBytesId::ABIDE_NEWVALUE, 0, 0, &sName},
         std::make_unique<AttributeBytesNewValueId>(sName)},
        {{AttributeBytesId::ABIDE_LISTOFVALUESITEM, 299, 0, nullptr},
         std::make_unique<AttributeBytesListOfValuesItemId>(299)},
        {{AttributeBytesId::ABIDE_CAPABILITY, 300, -2, nullptr},
         std::make_unique<AttributeBytesCapabilityId>(300, -2)},
        {{AttributeBytesId::ABIDE_NEWCAPABILITY, 0, 3, &sName},
         std::make_unique<AttributeBytesNewCapabilityId>(sName, 3)},
        {{AttributeBytesId::ABIDE_NAMESPACE, 6, 0, nullptr},
         std::make_unique<AttributeBytesNameSpacesId>(6)},
    };
    const AttributeBytesIdFields oOption{AttributeBytesId::ABIDE_NEWVALUE, 0, 0, &sName};
    const AttributeBytesNewValueId oOptionObject(sName);
    const CVString sText(u"R\u00e9sum\u00e9");
    for (const Case& o : aoCases)
    {
        // The trace shows the type number, which is the same for the two ABIDE_NEWFEATURE cases,
        // the full name and the empty one.
        SCOPED_TRACE(static_cast<int>(o.oFields.eType));
        AttributeBytesRawList oByObjects;
        AttributeBytesRawList oByFields;
        {
            AttributeBytesRawListAppender oObjects(oByObjects);
            AttributeBytesRawListAppender oFields(oByFields);
            oObjects.AddInteger(*o.poObject, -0x7FFFFFFF - 1, false);
            oFields.AddInteger(o.oFields, -0x7FFFFFFF - 1, false);
            oObjects.AddBoolean(*o.poObject, true, true);
            oFields.AddBoolean(o.oFields, true, true);
            oObjects.AddString(*o.poObject, sText, false);
            oFields.AddString(o.oFields, sText, false);
            oObjects.AddOption(*o.poObject, oOptionObject, true);
            oFields.AddOption(o.oFields, oOption, true);
            // The identifier of the case now serves as the option, because an option value
            // contains an identifier too and that one is also written from fields.
            oObjects.AddOption(oOptionObject, *o.poObject, false);
            oFields.AddOption(oOption, o.oFields, false);
            oObjects.Add(*o.poObject, AttributeBytesIntegerValue(9, false));
            oFields.Add(o.oFields, AttributeBytesIntegerValue(9, false));
            // A mark holds positions counted from its own appender's start, so each appender gets
            // its own mark back when the nested list ends.
            const AttributeBytesRawListAppender::NestedListMark oObjectsMark =
                oObjects.BeginNestedList(*o.poObject, 1, false);
            const AttributeBytesRawListAppender::NestedListMark oFieldsMark =
                oFields.BeginNestedList(o.oFields, 1, false);
            EXPECT_TRUE(oFields.IsNestedListEmpty(oFieldsMark));
            oObjects.AddInteger(*o.poObject, 2, true);
            oFields.AddInteger(o.oFields, 2, true);
            oObjects.EndNestedList(oObjectsMark);
            oFields.EndNestedList(oFieldsMark);
            oObjects.Commit();
            oFields.Commit();
        }
        EXPECT_EQ(oByFields.GetAttributeBytesRawListState(),
                  oByObjects.GetAttributeBytesRawListState());
        EXPECT_EQ(oByFields.GetLength(), oByObjects.GetLength());
    }
}

TEST(AttributeBytesRawListTest, RefusedFieldsWriteNothing)
{
    const CVString sLong(u'x', 40000);
    const AttributeBytesIdFields oFeature{AttributeBytesId::ABIDE_FEATURE, 1, 0, nullptr};
    // Two names beyond 32767 units, a run-time kind without a name, and two types that are no
    // identifier types. The null name raises a different exception from the others, so the loop
    // accepts any.
    const AttributeBytesIdFields aoRefused[] = {
        {AttributeBytesId::ABIDE_NEWFEATURE, 0, 0, &sLong},
        {AttributeBytesId::ABIDE_NEWCAPABILITY, 0, 1, &sLong},
        {AttributeBytesId::ABIDE_NEWVALUE, 0, 0, nullptr},
        {AttributeBytesId::ABIDE_UNSPECIFIED, 0, 0, nullptr},
        {static_cast<AttributeBytesId::AttributeBytesIdEnum>(10), 0, 0, nullptr},
    };
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(Item(1, 1));
    const AttributeBytesRawList oBefore = oList;
    {
        AttributeBytesRawListAppender oAppender(oList);
        for (const AttributeBytesIdFields& o : aoRefused)
        {
            EXPECT_ANY_THROW(oAppender.AddInteger(o, 1, true));
            EXPECT_ANY_THROW(oAppender.AddBoolean(o, true, true));
            EXPECT_ANY_THROW(oAppender.AddString(o, CVString(u"a"), true));
            EXPECT_ANY_THROW(oAppender.AddOption(o, oFeature, true));
            // Here the item's own identifier is good and the option is refused. The option must be
            // checked before the feature is written, or the feature's bytes would be left without
            // a value.
            EXPECT_ANY_THROW(oAppender.AddOption(oFeature, o, true));
            EXPECT_ANY_THROW(oAppender.Add(o, AttributeBytesIntegerValue(1)));
            // A refused beginning returns no mark, so the caller has nothing to end or drop, and
            // the call itself must leave no item open.
            EXPECT_ANY_THROW(oAppender.BeginNestedList(o, 0, true));
        }
        EXPECT_THROW(oAppender.AddString(oFeature, sLong, true), ExceptionInvalidArgument);
        // Commit is what gives the comparison below its meaning. Without it the list would be
        // restored whatever had been written; with it, any stray byte of a refused item would
        // reach the list.
        oAppender.Commit();
    }
    EXPECT_TRUE(oList == oBefore);
    EXPECT_EQ(oList.GetLength(), oBefore.GetLength());
}

TEST(AttributeBytesRawListTest, AMovedListLeavesItsSourceEmpty)
{
    AttributeBytesRawList oSource;
    oSource.AddAttributeBytes(Item(1, 1));
    const AttributeBytesRawList oCopy = oSource;
    AttributeBytesRawList oMoved(std::move(oSource));
    EXPECT_TRUE(oMoved == oCopy);
    EXPECT_EQ(oMoved.GetLength(), oCopy.GetLength());
    EXPECT_TRUE(oSource.IsEmpty());  // NOLINT(bugprone-use-after-move): the state moved from
    // The source remains a usable list after the move, so it can be filled again.
    oSource.AddAttributeBytes(Item(2, 2));
    oMoved = std::move(oSource);
    // One item's 15-byte state less the 4 bytes of the mark, which the length does not count.
    // oMoved already held an item, so 11 and not 22 shows that move assignment replaces the
    // content.
    EXPECT_EQ(oMoved.GetLength(), 15u - 4u);
    EXPECT_TRUE(oSource.IsEmpty());  // NOLINT(bugprone-use-after-move): the state moved from
    EXPECT_EQ(oSource.GetAttributeBytesRawListState(), (ByteBuffer{0x41, 0x42, 0x52, 0x4C}));
}
