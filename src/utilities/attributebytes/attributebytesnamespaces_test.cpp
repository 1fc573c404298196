// Name spaces: the state byte by byte with its version stamp, order, replace
// and delete, refused states; and the reader's getters over a list.
#include "utilities/attributebytes/attributebytesnamespaces.h"

#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/dimension.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{

/// The version bytes that every writer stamps.
ByteBuffer VersionBytes()
{
    return gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer();
}

ByteBuffer Concat(std::initializer_list<ByteBuffer> aParts)
{
    ByteBuffer oAll;
    for (const ByteBuffer& oPart : aParts)
        oAll.insert(oAll.end(), oPart.begin(), oPart.end());
    return oAll;
}

AttributeBytesRawList ListOf(std::int32_t iFeature, std::int32_t iValue)
{
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(iFeature), AttributeBytesIntegerValue(iValue)));
    return oList;
}

/// A reader over a list of its own.
class ListReader final : public AttributeBytesReader
{
public:
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override
    {
        return m_oList;
    }
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return m_oList; }
    void Dump() const override {}

private:
    AttributeBytesIndexedList m_oList;
};

}  // namespace

TEST(AttributeBytesNameSpacesTest, EmptyStateIsTwentyBytesWithTheBuildVersion)
{
    ByteBuffer oState;
    AttributeBytesNameSpaces().GetAttributeBytesNameSpacesState(oState);
    EXPECT_EQ(oState, Concat({
                          {0x41, 0x42, 0x4E, 0x53},                          // "ABNS"
                          VersionBytes(),                                    // four u16 components
                          {0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C},  // empty list
                      }));
    EXPECT_EQ(VersionBytes(), (ByteBuffer{0x39, 0x15, 0x20, 0x03, 0x00, 0x00, 0x00, 0x00}));

    DriverVersion oVersion;
    const AttributeBytesNameSpaces oRead(oState, &oVersion);
    EXPECT_TRUE(oRead.IsEmpty());
    EXPECT_EQ(oVersion, gkoCurrentBuildDriverVersion);
}

TEST(AttributeBytesNameSpacesTest, NameSpaceItemsByteForByteInAscendingNumber)
{
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(3), ListOf(100, 5));
    oNameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1), AttributeBytesRawList());
    ByteBuffer oState;
    oNameSpaces.GetAttributeBytesNameSpacesState(oState);
    EXPECT_EQ(oState, Concat({
                          {0x41, 0x42, 0x4E, 0x53},
                          VersionBytes(),
                          {0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C},
                          {
                              0x09, 0x01, 0x00, 0x00, 0x00,  // name space 1
                              0x0B, 0x00, 0x00,              // list, specified, kind 0
                              0x04, 0x00, 0x00, 0x00,        // L = 4
                              0x41, 0x42, 0x52, 0x4C,        // "ABRL", no items
                          },
                          {
                              0x09, 0x03, 0x00, 0x00, 0x00,  // name space 3
                              0x0B, 0x00, 0x00,              // list, specified, kind 0
                              0x0F, 0x00, 0x00, 0x00,        // L = 15
                              0x41, 0x42, 0x52, 0x4C,        // "ABRL"
                              0x02, 0x64, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0x00, 0x00, 0x00,
                          },
                      }));

    const AttributeBytesNameSpaces oRead(oState, nullptr);
    EXPECT_EQ(oRead.GetNumberOfNameSpaces(), 2u);
    AttributeBytesRawList oList;
    oRead.GetNameSpaceByIndex(0, oList);
    EXPECT_TRUE(oList.IsEmpty());
    oRead.GetNameSpaceByIndex(1, oList);
    EXPECT_TRUE(oList == ListOf(100, 5));
    EXPECT_THROW(oRead.GetNameSpaceByIndex(2, oList), ExceptionIndexOutOfBounds);
}

// A state written in place, head first and then each name space's items
// through one appender, is the state of an object that holds the lists.
TEST(AttributeBytesNameSpacesTest, StateWrittenInPlaceIsTheStateOfTheObject)
{
    const AttributeBytesRawList oFirst = ListOf(100, 5);
    const AttributeBytesRawList oSecond = ListOf(7, -1);
    const AttributeBytesRawList oEmpty;
    AttributeBytesNameSpaces oObject;
    oObject.SetNameSpaceAttributes(AttributeBytesNameSpacesId(23004), oFirst);
    oObject.SetNameSpaceAttributes(AttributeBytesNameSpacesId(-3), oSecond);
    oObject.SetNameSpaceAttributes(AttributeBytesNameSpacesId(0), oEmpty);
    ByteBuffer oExpected;
    oObject.GetAttributeBytesNameSpacesState(oExpected);

    ByteBuffer oState;
    AttributeBytesNameSpaces::AppendNameSpacesStateHead(oState);
    AttributeBytesNameSpaces().GetAttributeBytesNameSpacesState(oExpected);
    EXPECT_EQ(oState, oExpected);
    {
        AttributeBytesRawListAppender oAppender(oState);
        for (const auto& [iNumber, poList] :
             {std::pair{-3, &oSecond}, std::pair{0, &oEmpty}, std::pair{23004, &oFirst}})
        {
            const AttributeBytesRawListAppender::NestedListMark oMark =
                oAppender.BeginNestedList(AttributeBytesNameSpacesId(iNumber), 0, true);
            const std::unique_ptr<AttributeBytesListIterator> poIt(poList->GetIterator());
            while (poList->IsValid(*poIt))
            {
                const AttributeBytes oItem = poList->GetNextAttributeBytes(*poIt);
                oAppender.Add(oItem.GetAttributeBytesId(), oItem.GetAttributeBytesValue());
            }
            oAppender.EndNestedList(oMark);
        }
        oAppender.Commit();
    }
    oObject.GetAttributeBytesNameSpacesState(oExpected);
    EXPECT_EQ(oState, oExpected);
    // An appender that ends without committing leaves the buffer as it was.
    {
        AttributeBytesRawListAppender oAppender(oState);
        oAppender.Add(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(1));
    }
    EXPECT_EQ(oState, oExpected);
}

TEST(AttributeBytesNameSpacesTest, SetReplacesDeleteRemovesAbsentIsNotFound)
{
    AttributeBytesNameSpaces oNameSpaces;
    const AttributeBytesNameSpacesId oTwo(2);
    oNameSpaces.SetNameSpaceAttributes(oTwo, ListOf(1, 1));
    oNameSpaces.SetNameSpaceAttributes(oTwo, ListOf(2, 2));
    EXPECT_TRUE(oNameSpaces.Exists(oTwo));
    EXPECT_EQ(oNameSpaces.GetNumberOfNameSpaces(), 1u);
    AttributeBytesRawList oList;
    oNameSpaces.GetNameSpaceAttributes(oTwo, oList);
    EXPECT_TRUE(oList == ListOf(2, 2));

    const AttributeBytesNameSpaces oCopy = oNameSpaces;
    oNameSpaces.DeleteNameSpaceAttributes(oTwo);
    oNameSpaces.DeleteNameSpaceAttributes(oTwo);
    EXPECT_FALSE(oNameSpaces.Exists(oTwo));
    EXPECT_TRUE(oCopy.Exists(oTwo));
    EXPECT_THROW(oNameSpaces.GetNameSpaceAttributes(oTwo, oList), ExceptionFeatureNotFound);
}

TEST(AttributeBytesNameSpacesTest, RefusedStatesLeaveTheObject)
{
    const struct
    {
        const char* pszCase;
        ByteBuffer oState;
        bool bTooShort;
    } s_aCases[] = {
        {"three bytes", {0x41, 0x42, 0x4E}, true},
        {"mark and five bytes", {0x41, 0x42, 0x4E, 0x53, 0x01, 0x02, 0x03, 0x04, 0x05}, true},
        {"mark and version only", Concat({{0x41, 0x42, 0x4E, 0x53}, VersionBytes()}), true},
        {"another mark", {0x41, 0x42, 0x49, 0x4C, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1), ListOf(1, 1));
        if (oCase.bTooShort)
            EXPECT_THROW(oNameSpaces.ImportAttributeBytesNameSpacesState(oCase.oState),
                         ExceptionNotEnoughBytesForDesiredDataType);
        else
            EXPECT_THROW(oNameSpaces.ImportAttributeBytesNameSpacesState(oCase.oState),
                         ExceptionMissingOrBadAttributeBytesFormat);
        EXPECT_TRUE(oNameSpaces.Exists(AttributeBytesNameSpacesId(1)));
    }
}

TEST(AttributeBytesNameSpacesTest, ImportReturnsTheVersionItFinds)
{
    const ByteBuffer oState = Concat({
        {0x41, 0x42, 0x4E, 0x53},
        {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00},
        {0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C},
    });
    AttributeBytesNameSpaces oNameSpaces;
    EXPECT_EQ(oNameSpaces.ImportAttributeBytesNameSpacesState(oState), DriverVersion(1, 2, 3, 4));
}

TEST(AttributeBytesNameSpacesTest, NameSpaceThatIsNotAListFailsOnlyWhenAskedFor)
{
    const ByteBuffer oState = Concat({
        {0x41, 0x42, 0x4E, 0x53},
        VersionBytes(),
        {0x41, 0x42, 0x49, 0x4C, 0x41, 0x42, 0x52, 0x4C},
        {0x09, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00},  // 5: integer 1
    });
    const AttributeBytesNameSpaces oNameSpaces(oState, nullptr);
    EXPECT_TRUE(oNameSpaces.Exists(AttributeBytesNameSpacesId(5)));
    AttributeBytesRawList oList;
    EXPECT_THROW(oNameSpaces.GetNameSpaceAttributes(AttributeBytesNameSpacesId(5), oList),
                 ExceptionAttributeValueTypeMismatch);
}

TEST(AttributeBytesReaderTest, GettersAnswerThroughTheDerivedList)
{
    ListReader oReader;
    EXPECT_TRUE(oReader.IsAttributeBytesListEmpty());
    AttributeBytesIndexedList& oList = oReader.GetAttributeBytesIndexedListRef();
    oList.SetAttributeBytes(AttributeBytesFeatureId(1),
                            AttributeBytesOptionValue(AttributeBytesValueId(5007)));
    oList.SetAttributeBytes(AttributeBytesFeatureId(2),
                            AttributeBytesOptionValue(AttributeBytesNewValueId(u"mine")));
    oList.SetAttributeBytes(AttributeBytesFeatureId(3), AttributeBytesIntegerValue(9, false));
    oList.SetAttributeBytes(AttributeBytesFeatureId(4),
                            AttributeBytesListValue(1, AttributeBytesRawList()));

    const auto eDefault = static_cast<DataModelIds::tagValueEnum>(5999);
    bool bFlag = true;
    EXPECT_EQ(
        oReader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(1), eDefault, &bFlag),
        5007);
    EXPECT_EQ(
        oReader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(9), eDefault, &bFlag),
        5999);
    EXPECT_FALSE(bFlag);
    EXPECT_EQ(
        oReader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(2), eDefault, &bFlag),
        5999);
    EXPECT_TRUE(bFlag);
    EXPECT_EQ(oReader.GetNewValueIdFromAttributeBytes(AttributeBytesFeatureId(2)).ToUtf8(), "mine");

    EXPECT_EQ(oReader.GetValueTypeFromAttributeBytes(AttributeBytesFeatureId(9)),
              AttributeBytesValue::ABVTE_UNSPECIFIED);
    EXPECT_EQ(oReader.GetValueTypeFromAttributeBytes(AttributeBytesFeatureId(4)),
              AttributeBytesValue::ABVTE_LIST);
    EXPECT_TRUE(oReader.IsSpecifiedInAttributeBytes(AttributeBytesFeatureId(4)));
    EXPECT_FALSE(oReader.IsSpecifiedInAttributeBytes(AttributeBytesFeatureId(3)));
    EXPECT_FALSE(oReader.IsSpecifiedInAttributeBytes(AttributeBytesFeatureId(9)));
    EXPECT_EQ(oReader.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(3), &bFlag), 0);
    EXPECT_FALSE(bFlag);
    EXPECT_TRUE(oReader.GetDataBlobValueFromAttributeBytes(AttributeBytesFeatureId(1)).empty());

    AttributeBytesIndexedList oCollection;
    EXPECT_TRUE(oReader.GetCollectionFromAttributeBytes(AttributeBytesFeatureId(4), oCollection));
    EXPECT_FALSE(oReader.GetCollectionFromAttributeBytesByIndex(0, oCollection));

    // The paper of a collection: its x and y dimensions; none leaves both.
    AttributeBytesRawList oSize;
    oSize.AddAttributeBytes(AttributeBytes(
        AttributeBytesFeatureId(172),
        AttributeBytesDimensionValue(Dimension(210.0, Dimension::UNITS_MILLIMETERS))));
    oSize.AddAttributeBytes(AttributeBytes(
        AttributeBytesFeatureId(173),
        AttributeBytesDimensionValue(Dimension(297.0, Dimension::UNITS_MILLIMETERS))));
    oList.SetAttributeBytes(AttributeBytesFeatureId(164), AttributeBytesListValue(1, oSize));
    Dimension oX(1.0, Dimension::UNITS_INCHES);
    Dimension oY(2.0, Dimension::UNITS_INCHES);
    oReader.GetPaperSizesFromAttributeBytes(AttributeBytesFeatureId(165), oX, oY, &bFlag);
    EXPECT_FALSE(bFlag);
    EXPECT_EQ(oY, Dimension(2.0, Dimension::UNITS_INCHES));
    oReader.GetPaperSizesFromAttributeBytes(AttributeBytesFeatureId(164), oX, oY, &bFlag);
    EXPECT_TRUE(bFlag);
    EXPECT_EQ(oX, Dimension(210.0, Dimension::UNITS_MILLIMETERS));
    EXPECT_EQ(oY, Dimension(297.0, Dimension::UNITS_MILLIMETERS));
}
