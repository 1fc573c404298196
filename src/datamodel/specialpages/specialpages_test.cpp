#include "datamodel/specialpages/specialpages.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/attributefilter.h"
#include "datamodel/translators/vpiftranslator.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

using DataModelIds::FEAT_MEDIA_SIZE;
using DataModelIds::FEAT_SIDES;
constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr auto FEAT_X = DataModelIds::FEAT_X_DIMENSION;
constexpr auto FEAT_Y = DataModelIds::FEAT_Y_DIMENSION;
using DataModelIds::FEAT_PAGES;
constexpr auto FEAT_AFTER = DataModelIds::FEAT_INSERT_AFTER_PAGE_NUMBER;
constexpr auto FEAT_COUNT = DataModelIds::FEAT_INSERT_COUNT;
using DataModelIds::FEAT_COVER_BACK;
using DataModelIds::FEAT_COVER_FRONT;
using DataModelIds::FEAT_INSERT_SHEET;
using DataModelIds::FEAT_MEDIA_COL;
using DataModelIds::FEAT_PAGE_OVERRIDES;
constexpr auto FEAT_BOOKLET = DataModelIds::FEAT_VDRV_BOOKLET;
constexpr auto FEAT_COVER_OPTIONS = DataModelIds::FEAT_VDRV_COVER_OPTIONS;
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
constexpr auto FEAT_PAGES_COL = DataModelIds::FEAT_VDRV_PAGE_INSERTS_PAGES_COL;
constexpr auto FEAT_AFTER_INDEX = DataModelIds::FEAT_VDRV_PAGE_INSERTS_AFTER_INDEX;
constexpr auto FEAT_IMPORT_ENABLED = DataModelIds::FEAT_VDRV_PRIV_UI_IMPORT_ENABLED;
constexpr auto ONE = DataModelIds::VAL_SIDES_ONE_SIDED;
constexpr auto TWO = DataModelIds::VAL_TWO_SIDED_LONG_EDGE;
constexpr auto FRONT_ONLY = DataModelIds::VAL_COVER_FRONT_ONLY;
constexpr auto BACK_ONLY = DataModelIds::VAL_COVER_BACK_ONLY;
constexpr auto BOTH_DIFFERENT = DataModelIds::VAL_COVER_BOTH_DIFFERENT;
constexpr auto MIXED_SIZES = DataModelIds::VAL_MIXED_SIZES;
constexpr auto LETTER = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;

FeatureIdWithContext P(std::initializer_list<tagFeatureEnum> le)
{
    FeatureIdWithContext oPath;
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

FeatureIdWithContext Child(FeatureIdWithContext oPath, tagFeatureEnum e)
{
    oPath.PushSetting(FeatureId(e));
    return oPath;
}

FeatureIdWithContext Element(tagFeatureEnum eList, std::uint32_t u)
{
    FeatureIdWithContext oPath{FeatureId(eList)};
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

FeatureIdWithContext Entry(std::uint32_t uItem, std::uint32_t uEntry)
{
    FeatureIdWithContext oPath = Child(Element(FEAT_INSERT_SHEET, uItem), FEAT_PAGES_COL);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(uEntry));
    return oPath;
}

/// A line of the summary as the tests compare it: its kind and first page.
struct Line
{
    SpecialPageSummaryItem::OrderEnum eKind;
    std::uint32_t uPage;
    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& o, std::ostream* poStream)
{
    *poStream << "{kind " << o.eKind << ", page " << o.uPage << "}";
}

constexpr std::uint32_t LAST = std::numeric_limits<std::uint32_t>::max();

class SpecialPagesServicesTest : public ::testing::Test
{
protected:
    SpecialPagesServicesTest()
    {
        for (tagFeatureEnum e :
             {FEAT_COVER_FRONT, FEAT_COVER_BACK, FEAT_COVER_OPTIONS, FEAT_IMPORT_ENABLED})
            m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                          FeatureId(e), true);
    }

    Settings& Current() { return m_oModel.m_oCurrent; }

    SpecialPagesServices& Facade()
    {
        if (m_poFacade == nullptr)
            m_poFacade = std::make_unique<SpecialPagesServices>(m_oModel.GetFeatureRefComponents());
        return *m_poFacade;
    }

    void Deliver()
    {
        for (int i = 0; i < 4; ++i)
            m_oModel.NotifyObservers();
    }

    /// Both covers printed on one side, chosen through the option.
    void WriteCovers(tagValueEnum eOption)
    {
        Current().SetOptionValue(Child(P({FEAT_COVER_FRONT}), FEAT_SIDES), ValueId(ONE));
        Current().SetOptionValue(Child(P({FEAT_COVER_BACK}), FEAT_SIDES), ValueId(ONE));
        Current().SetOptionValue(P({FEAT_COVER_OPTIONS}), ValueId(eOption));
        Deliver();
    }

    void WriteException(std::uint32_t u, const std::vector<PageRange>& voPages)
    {
        Current().SetOptionValue(Child(Element(FEAT_PAGE_OVERRIDES, u), FEAT_SIDES), ValueId(TWO));
        Current().SetListOfRangeValues(Child(Element(FEAT_PAGE_OVERRIDES, u), FEAT_PAGES), voPages);
    }

    /// One insert element with one entry of one sheet after each page.
    void WriteInsert(std::uint32_t u, const std::vector<std::uint32_t>& vuAfter)
    {
        Current().SetOptionValue(Child(Element(FEAT_INSERT_SHEET, u), FEAT_SIDES), ValueId(ONE));
        for (std::uint32_t j = 0; j < vuAfter.size(); ++j)
        {
            Current().SetIntegerValue(Child(Entry(u, j), FEAT_AFTER), vuAfter[j]);
            Current().SetIntegerValue(Child(Entry(u, j), FEAT_COUNT), 1);
            Current().SetIntegerValue(Child(Entry(u, j), FEAT_AFTER_INDEX), j);
        }
    }

    std::vector<Line> Summary()
    {
        SpecialPagesSummaryItemList oList;
        oList.PopulateFromSpecialPages(Facade(), true, true, true);
        return Lines(oList);
    }

    static std::vector<Line> Lines(SpecialPagesSummaryItemList& oList)
    {
        std::vector<Line> vo;
        oList.ResetIndex();
        while (oList.HasMoreItems())
        {
            const SpecialPageSummaryItem* po = oList.GetNextItem();
            vo.push_back({po->GetSamePageOrderEnum(), po->GetStartingPage()});
        }
        return vo;
    }

    /// The selection of the summary lines at the given positions.
    SelectedSpecialPageItems Select(const std::vector<std::size_t>& vuPositions)
    {
        m_oSummary.PopulateFromSpecialPages(Facade(), true, true, true);
        SelectedSpecialPageItems oSelected;
        for (std::size_t u : vuPositions)
            oSelected.AddSelectedItem(*m_oSummary.GetItemList().at(u));
        return oSelected;
    }

    std::uint32_t Elements(tagFeatureEnum eList)
    {
        return Current().IsSettingSpecified(P({eList})) ? Current().GetNumberOfListItems(P({eList}))
                                                        : 0;
    }

    TestDataModel m_oModel;
    std::unique_ptr<SpecialPagesServices> m_poFacade;
    SpecialPagesSummaryItemList m_oSummary;
};

TEST_F(SpecialPagesServicesTest, TheSummaryIsInPageOrder)
{
    WriteCovers(BOTH_DIFFERENT);
    WriteException(0, {PageRange(8, 9), PageRange(3, 5)});
    WriteInsert(0, {3, 0});
    WriteInsert(1, {9});
    Deliver();
    const std::vector<Line> voExpected = {
        {SpecialPageSummaryItem::ORDER_FRONT_COVER, 0},   {SpecialPageSummaryItem::ORDER_INSERT, 0},
        {SpecialPageSummaryItem::ORDER_EXCEPTION, 3},     {SpecialPageSummaryItem::ORDER_INSERT, 3},
        {SpecialPageSummaryItem::ORDER_EXCEPTION, 8},     {SpecialPageSummaryItem::ORDER_INSERT, 9},
        {SpecialPageSummaryItem::ORDER_BACK_COVER, LAST},
    };
    EXPECT_EQ(Summary(), voExpected);

    // The summary of one kind on another store; the front-cover kind fills
    // nothing.
    SpecialPagesSummaryItemList oList;
    auto poFacade = SpecialPagesServices::PopulateSummaryList(
        Facade(), Current(), SpecialPageSummaryItem::ORDER_FRONT_COVER, oList);
    EXPECT_TRUE(oList.IsEmpty());
    poFacade = SpecialPagesServices::PopulateSummaryList(
        Facade(), Current(), SpecialPageSummaryItem::ORDER_EXCEPTION, oList);
    EXPECT_EQ(Lines(oList), (std::vector<Line>{{SpecialPageSummaryItem::ORDER_EXCEPTION, 3},
                                               {SpecialPageSummaryItem::ORDER_EXCEPTION, 8}}));
    poFacade = SpecialPagesServices::PopulateSummaryList(
        Facade(), Current(), SpecialPageSummaryItem::ORDER_INSERT, oList);
    EXPECT_EQ(oList.GetSize(), 3u);
}

// The job ticket writes exceptions one entry per page range and inserts one
// entry per page, in page order, each with its own pages.
TEST_F(SpecialPagesServicesTest, TheJobTicketWritesExceptionsAndInsertsExpanded)
{
    WriteException(0, {PageRange(8, 9), PageRange(3, 5)});
    WriteInsert(0, {3, 0});
    WriteInsert(1, {9});
    Current().SetIntegerValue(Child(Entry(0, 0), FEAT_COUNT), 2);
    Deliver();
    const FeaturePolicies& oPolicies = m_oModel.m_oCapabilities;
    VpifTranslator oTicket(
        nullptr, nullptr, oPolicies, nullptr, &Facade(), CVString(u"C:\\Data"),
        CreateChannelAttributeFilter(oPolicies, DataModelIds::DM_MODE_DOC_AND_DEVICE,
                                     FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE),
        Current());
    ByteBuffer oOut;
    oTicket.ExportToBuffer(oOut, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    const std::string sTicket(oOut.begin(), oOut.end());

    // The numbers that follow each occurrence of `sMark` inside the element.
    const auto Numbers = [&sTicket](const std::string& sElement, const std::string& sMark)
    {
        std::vector<int> vi;
        const std::size_t uStart = sTicket.find("<" + sElement + " ");
        const std::size_t uEnd = sTicket.find("</" + sElement + ">");
        if (uStart == std::string::npos || uEnd == std::string::npos)
            return vi;
        for (std::size_t u = sTicket.find(sMark, uStart); u < uEnd; u = sTicket.find(sMark, u + 1))
            vi.push_back(std::stoi(sTicket.substr(u + sMark.size())));
        return vi;
    };
    const std::string sInteger = " syntax=\"integer\">";
    EXPECT_EQ(Numbers("page-overrides", "<lower-bound" + sInteger), (std::vector<int>{3, 8}))
        << sTicket;
    EXPECT_EQ(Numbers("page-overrides", "<upper-bound" + sInteger), (std::vector<int>{5, 9}));
    // Each entry keeps its own pages collection too; its page and count
    // stand first, before its "sides".
    const std::regex oEntry(
        "<insert-after-page-number syntax=\"integer\">([0-9]+)"
        "</insert-after-page-number><insert-count syntax=\"integer\">"
        "([0-9]+)</insert-count><sides ");
    std::vector<std::pair<int, int>> vEntries;
    for (auto it = std::sregex_iterator(sTicket.begin(), sTicket.end(), oEntry);
         it != std::sregex_iterator(); ++it)
        vEntries.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    EXPECT_EQ(vEntries, (std::vector<std::pair<int, int>>{{0, 1}, {3, 2}, {9, 1}})) << sTicket;
}

TEST_F(SpecialPagesServicesTest, MaximaOfExceptionsAndInserts)
{
    // Exceptions over the maximum are refused after the change, which stays.
    EXPECT_THROW(Facade().AddExceptions({PageRange(1, 1), PageRange(3, 3), PageRange(5, 6)}, 2),
                 ExceptionMaximumSpecialPageItemsExceeded);
    EXPECT_EQ(Facade().GetExceptions().GetTotalPageRanges(), 3u);

    // Inserts over the maximum are refused before anything changes.
    for (std::uint32_t u = 0; u < 9; ++u)
        WriteInsert(u, {u + 1});
    Deliver();
    ASSERT_EQ(Facade().GetInserts().GetTotalInserts(), 9u);
    EXPECT_THROW(Facade().AddInserts({20, 21}, 10), ExceptionMaximumSpecialPageItemsExceeded);
    EXPECT_EQ(Facade().GetInserts().GetTotalInserts(), 9u);
    EXPECT_EQ(Elements(FEAT_INSERT_SHEET), 9u);

    // Editing one into two: 9 + 2 - 1 is within the maximum.
    const std::vector<Line> voBefore = Summary();
    std::size_t uFirstInsert = 0;
    while (voBefore[uFirstInsert].eKind != SpecialPageSummaryItem::ORDER_INSERT)
        ++uFirstInsert;
    Facade().EditAndCreateInserts(Select({uFirstInsert}), {20, 21}, 10);
    EXPECT_EQ(Facade().GetInserts().GetTotalInserts(), 10u);
    // Two selected into one more than the room left.
    EXPECT_THROW(
        Facade().EditAndCreateInserts(Select({uFirstInsert, uFirstInsert + 1}), {30, 31, 32}, 10),
        ExceptionMaximumSpecialPageItemsExceeded);
    EXPECT_EQ(Facade().GetInserts().GetTotalInserts(), 10u);
}

TEST_F(SpecialPagesServicesTest, DeleteItemsReachesAllThreeKinds)
{
    WriteCovers(BOTH_DIFFERENT);
    WriteException(0, {PageRange(3, 5)});
    WriteInsert(0, {3});
    WriteInsert(1, {7});
    Deliver();
    ASSERT_EQ(Summary().size(), 5u);
    CountingObserver oWatcher;
    m_oModel.RegisterObserver(oWatcher, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
                              P({FEAT_INSERT_SHEET}),
                              FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                              DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    // Front cover, the exception and the first insert.
    SelectedSpecialPageItems oSelected = Select({0, 1, 2});
    Facade().DeleteItems(oSelected);
    EXPECT_EQ(oWatcher.m_iDeliveries, 1);
    Deliver();
    EXPECT_EQ(Summary(), (std::vector<Line>{{SpecialPageSummaryItem::ORDER_INSERT, 7},
                                            {SpecialPageSummaryItem::ORDER_BACK_COVER, LAST}}));
    EXPECT_EQ(Elements(FEAT_PAGE_OVERRIDES), 0u);
    EXPECT_EQ(Elements(FEAT_INSERT_SHEET), 1u);

    Facade().DeleteAllItems();
    Deliver();
    EXPECT_TRUE(Summary().empty());
    m_oModel.UnregisterObserver(oWatcher, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
                                P({FEAT_INSERT_SHEET}),
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
}

TEST_F(SpecialPagesServicesTest, ObserversFollowChangesAfterAThrow)
{
    WriteInsert(0, {2});
    Deliver();
    ASSERT_EQ(Facade().GetInserts().GetSize(), 1u);
    // An element without pages makes the operation's rebuild fail.
    Current().SetOptionValue(Child(Element(FEAT_INSERT_SHEET, 1), FEAT_SIDES), ValueId(TWO));
    EXPECT_THROW(Facade().AddInserts({4}, 10), ExceptionFeatureNotFound);
    // The facade's lists still follow the settings.
    Current().DeleteAllListItems(P({FEAT_INSERT_SHEET}));
    WriteInsert(0, {5});
    WriteInsert(1, {6});
    Deliver();
    EXPECT_EQ(Facade().GetInserts().GetSize(), 2u);
    WriteException(0, {PageRange(2, 2)});
    Deliver();
    EXPECT_EQ(Facade().GetExceptions().GetTotalPageRanges(), 1u);
}

TEST_F(SpecialPagesServicesTest, ABookletKeepsOneCover)
{
    struct Case
    {
        const char* pszName;
        tagValueEnum eOption;
        bool fBooklet;
        bool fFrontAfter;
        bool fBackAfter;
    };
    const Case aCases[] = {
        {"booklet with both covers loses the back", BOTH_DIFFERENT, true, true, false},
        {"booklet with a back cover only keeps it", BACK_ONLY, true, false, true},
        {"booklet with a front cover only keeps it", FRONT_ONLY, true, true, false},
        {"no booklet keeps both", BOTH_DIFFERENT, false, true, true},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        m_poFacade.reset();
        Current().SetIsSpecified(P({FEAT_COVER_FRONT}), false);
        Current().SetIsSpecified(P({FEAT_COVER_BACK}), false);
        Deliver();
        Facade();
        WriteCovers(c.eOption);
        Current().SetBooleanValue(P({FEAT_BOOKLET}), c.fBooklet);
        Facade().MakePrintInstructionAdjustments();
        Deliver();
        EXPECT_EQ(Current().IsSettingSpecified(P({FEAT_COVER_FRONT})), c.fFrontAfter);
        EXPECT_EQ(Current().IsSettingSpecified(P({FEAT_COVER_BACK})), c.fBackAfter);
    }
}

TEST_F(SpecialPagesServicesTest, InsertsGetTheJobsSingleSize)
{
    const FeatureIdWithContext oSize = P({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE});
    Current().SetDimensionValue(Child(oSize, FEAT_X), Dimension(8.5, Dimension::UNITS_INCHES));
    Current().SetDimensionValue(Child(oSize, FEAT_Y), Dimension(11.0, Dimension::UNITS_INCHES));
    WriteInsert(0, {2});
    WriteException(0, {PageRange(4, 4)});
    Deliver();
    const FeatureIdWithContext oInsertX =
        Child(Child(Child(Element(FEAT_INSERT_SHEET, 0), FEAT_MEDIA_COL), FEAT_MEDIA_SIZE), FEAT_X);
    const FeatureIdWithContext oExceptionX = Child(
        Child(Child(Element(FEAT_PAGE_OVERRIDES, 0), FEAT_MEDIA_COL), FEAT_MEDIA_SIZE), FEAT_X);
    const FeatureIdWithContext oOption =
        Child(P({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL}), FEAT_MEDIA_SIZE_OPTION);

    // No size in effect, then several: nothing is filled in.
    Facade().MakePrintInstructionAdjustments();
    EXPECT_FALSE(Current().IsSettingSpecified(oInsertX));
    Current().SetOptionValue(oOption, ValueId(MIXED_SIZES));
    Facade().MakePrintInstructionAdjustments();
    EXPECT_FALSE(Current().IsSettingSpecified(oInsertX));

    // One size: the insert gets it, the exception keeps its own paper.
    Current().SetOptionValue(oOption, ValueId(LETTER));
    Facade().MakePrintInstructionAdjustments();
    Dimension oWidth;
    ASSERT_EQ(Current().GetDimensionValue(oInsertX, oWidth), SETTING_SPECIFIED);
    EXPECT_EQ(oWidth, Dimension(8.5, Dimension::UNITS_INCHES));
    EXPECT_FALSE(Current().IsSettingSpecified(oExceptionX));
}

TEST_F(SpecialPagesServicesTest, TemporaryCollectionsStartFromTheSelection)
{
    WriteException(0, {PageRange(3, 5)});
    WriteInsert(0, {2});
    Current().SetIntegerValue(Child(Entry(0, 0), FEAT_COUNT), 4);
    Deliver();
    const FeatureIdWithContext oExceptionTemp = ExceptionList::GetTemporaryCollectionId();
    const FeatureIdWithContext oInsertTemp = InsertList::GetTemporaryCollectionId();

    // The insert after page 2 comes before the exception on page 3.
    SelectedSpecialPageItems oException = Select({1});
    Facade().InitializeTempExceptionCollectionForAddOrEdit(oException);
    ValueId oSides;
    ASSERT_EQ(Current().GetOptionValue(Child(oExceptionTemp, FEAT_SIDES), oSides),
              SETTING_SPECIFIED);
    EXPECT_EQ(oSides.GetValueEnum(), TWO);
    EXPECT_TRUE(Current().IsSettingSpecified(oExceptionTemp));

    SelectedSpecialPageItems oInsert = Select({0});
    Facade().InitializeTempInsertCollectionForAddOrEdit(oInsert);
    std::uint32_t uCount = 0;
    ASSERT_EQ(Current().GetIntegerValue(Child(oInsertTemp, FEAT_COUNT), uCount), SETTING_SPECIFIED);
    EXPECT_EQ(uCount, 4u);
    EXPECT_FALSE(Current().IsSettingSpecified(Child(oInsertTemp, FEAT_PAGES_COL)));

    // An add leaves the temporary collection unspecified.
    Facade().AddInserts({6}, 10);
    EXPECT_FALSE(Current().IsSettingSpecified(oInsertTemp));
}

// With several inserts selected the temporary collection keeps only what
// they all share, as it does for exceptions: their sides differ, their
// size does not.
TEST_F(SpecialPagesServicesTest, TemporaryCollectionsKeepWhatTheSelectedItemsShare)
{
    WriteInsert(0, {2});
    WriteInsert(1, {7});
    Current().SetOptionValue(Child(Element(FEAT_INSERT_SHEET, 1), FEAT_SIDES), ValueId(TWO));
    for (std::uint32_t u : {0u, 1u})
        Current().SetOptionValue(
            Child(Child(Element(FEAT_INSERT_SHEET, u), FEAT_MEDIA_COL), FEAT_MEDIA_SIZE_OPTION),
            ValueId(LETTER));
    WriteException(0, {PageRange(3, 4)});
    WriteException(1, {PageRange(8, 9)});
    Current().SetOptionValue(Child(Element(FEAT_PAGE_OVERRIDES, 1), FEAT_SIDES), ValueId(ONE));
    Deliver();

    static const struct
    {
        const char* pszKind;
        bool fInserts;
    } s_aCases[] = {{"inserts", true}, {"exceptions", false}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszKind);
        // The summary: insert after 2, exception 3-4, insert after 7,
        // exception 8-9.
        SelectedSpecialPageItems oSelected = o.fInserts ? Select({0, 2}) : Select({1, 3});
        FeatureIdWithContext oTemp;
        if (o.fInserts)
        {
            Facade().InitializeTempInsertCollectionForAddOrEdit(oSelected);
            oTemp = InsertList::GetTemporaryCollectionId();
        }
        else
        {
            Facade().InitializeTempExceptionCollectionForAddOrEdit(oSelected);
            oTemp = ExceptionList::GetTemporaryCollectionId();
        }
        EXPECT_TRUE(Current().IsSettingSpecified(oTemp));
        EXPECT_FALSE(Current().IsSettingSpecified(Child(oTemp, FEAT_SIDES)));
    }
    SelectedSpecialPageItems oInserts = Select({0, 2});
    Facade().InitializeTempInsertCollectionForAddOrEdit(oInserts);
    ValueId oSize;
    EXPECT_EQ(Current().GetOptionValue(
                  Child(Child(InsertList::GetTemporaryCollectionId(), FEAT_MEDIA_COL),
                        FEAT_MEDIA_SIZE_OPTION),
                  oSize),
              SETTING_SPECIFIED);
    EXPECT_EQ(oSize.GetValueEnum(), LETTER);
}

}  // namespace
