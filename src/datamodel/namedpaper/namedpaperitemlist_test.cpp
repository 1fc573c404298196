#include "datamodel/namedpaper/namedpaperitemlist.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using DataModelIds::tagFeatureEnum;

using DataModelIds::FEAT_MEDIA_KEY;
constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
using DataModelIds::FEAT_MEDIA_DESCRIPTION;
using DataModelIds::FEAT_MEDIA_GRAIN;
const ValueId kDescription(DataModelIds::VAL_1);
using DataModelIds::FEAT_MEDIA_COL;
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;

ValueId Name(const char16_t* psz)
{
    return ValueId::GetValueIdForStringValue(FeatureId(FEAT_MEDIA_KEY), CVString(psz));
}

std::string Keyword(const NamedPaperItem& o)
{
    return o.GetName().GetValueName().ToUtf8();
}

FeatureIdWithContext Below(FeatureIdWithContext oPath, std::initializer_list<tagFeatureEnum> le)
{
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

class NamedPaperItemListTest : public ::testing::Test
{
protected:
    Settings& Current() { return m_oModel.m_oCurrent; }

    /// Writes the papers into the user's list in this order.
    void Write(const std::vector<const char16_t*>& vpszNames)
    {
        for (const char16_t* psz : vpszNames)
            NamedPaperItem::CreateNewItem(Current(), Name(psz));
    }

    /// The list's papers, each as keyword@index-in-settings.
    static std::vector<std::string> Papers(const NamedPaperItemList& oList)
    {
        std::vector<std::string> vs;
        for (const auto& po : oList.GetItems())
        {
            SharedListOfValuesItemIdPtr poItem;
            po->GetFeatureIdWithContext().GetSetting(poItem);
            vs.push_back(Keyword(*po) + "@" + std::to_string(poItem->GetItemIndex()));
        }
        return vs;
    }

    /// The names in the settings, in settings order.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> vs;
        const FeatureIdWithContext oRoot = NamedPaperItem::GetRootPath(true);
        const std::uint32_t uCount =
            Current().IsSettingSpecified(oRoot) ? Current().GetNumberOfListItems(oRoot) : 0;
        for (std::uint32_t u = 0; u < uCount; ++u)
            vs.push_back(Keyword(NamedPaperItem(Current(), u, true)));
        return vs;
    }

    TestDataModel m_oModel;
    NamedPaperItemList m_oList{m_oModel, m_oModel.m_oCurrent, true};
};

using Names = std::vector<std::string>;

TEST_F(NamedPaperItemListTest, SortedByNameIgnoringCaseAndStable)
{
    m_oList.ReinitializeFromSettings();
    EXPECT_TRUE(m_oList.IsEmpty());

    Write({u"Plain", u"bond", u"Bond Heavy", u"BOND", u"Bond"});
    m_oList.ReinitializeFromSettings();
    // Equal names keep their order in the settings.
    EXPECT_EQ(Papers(m_oList), (Names{"bond@1", "BOND@3", "Bond@4", "Bond Heavy@2", "Plain@0"}));

    // A new paper of an equal name goes after the others.
    const auto poNew = NamedPaperItem::CreateNewItem(Current(), Name(u"bOnD"));
    m_oList.AddNamedPaper(*poNew);
    EXPECT_EQ(Papers(m_oList),
              (Names{"bond@1", "BOND@3", "Bond@4", "bOnD@5", "Bond Heavy@2", "Plain@0"}));

    // Temporary items are passed over, never compared.
    NamedPaperItemList oOther(m_oList);
    EXPECT_TRUE(oOther.IsEqual(m_oList));
    oOther.ResetIndex();
    oOther.GetNextItem().SetIsTemporary(true);  // "bond"
    const auto poA = NamedPaperItem::CreateNewItem(Current(), Name(u"Art"));
    oOther.AddNamedPaper(*poA);
    EXPECT_EQ(Papers(oOther).at(1), "Art@6");
    EXPECT_FALSE(oOther.IsEqual(m_oList));
}

TEST_F(NamedPaperItemListTest, DeletionsKeepPathsAndCursor)
{
    Write({u"C", u"A", u"B", u"D"});
    m_oList.ReinitializeFromSettings();
    ASSERT_EQ(Papers(m_oList), (Names{"A@1", "B@2", "C@0", "D@3"}));

    // The cursor stands on "C"; deleting "A" before it keeps it there, and
    // the papers after the deleted index move down in the settings.
    m_oList.ResetIndex();
    m_oList.GetNextItem();
    m_oList.GetNextItem();
    m_oList.DeleteItem(m_oList.GetItems()[0].get());
    EXPECT_EQ(Keyword(*m_oList.GetNextItemPtr()), "C");
    EXPECT_EQ(Papers(m_oList), (Names{"B@1", "C@0", "D@2"}));
    EXPECT_EQ(Stored(), (Names{"C", "B", "D"}));
    EXPECT_EQ(Keyword(*m_oList.GetNextItemPtr()), "D");
    EXPECT_EQ(m_oList.GetNextItemPtr(), nullptr);
    EXPECT_EQ(m_oList.GetNextItemPtr(), nullptr);
    m_oList.DeleteItem(nullptr);

    // Several at once, from the settings too.
    SelectedNamedPaperItems oSelected;
    oSelected.AddSelectedItem(*m_oList.GetItems()[0]);  // B
    oSelected.AddSelectedItem(*m_oList.GetItems()[2]);  // D
    m_oList.DeleteItems(oSelected);
    EXPECT_EQ(Stored(), (Names{"C"}));
    m_oList.ReinitializeFromSettings();
    EXPECT_EQ(Papers(m_oList), (Names{"C@0"}));

    m_oList.DeleteAllItems();
    EXPECT_TRUE(m_oList.IsEmpty());
    EXPECT_TRUE(Stored().empty());
}

TEST_F(NamedPaperItemListTest, EditReplacesOneSelectedPaper)
{
    Write({u"A", u"B"});
    m_oList.ReinitializeFromSettings();

    // Two selected: nothing changes; the passed item is released.
    SelectedNamedPaperItems oTwo;
    oTwo.AddSelectedItem(*m_oList.GetItems()[0]);
    oTwo.AddSelectedItem(*m_oList.GetItems()[1]);
    std::weak_ptr<NamedPaperItem> poWeak;
    {
        auto poItem =
            NamedPaperItem::CreateCopyButWithDifferentName(*m_oList.GetItems()[0], Name(u"Z"));
        poWeak = poItem;
        m_oList.EditAndCreateNamedPaper(oTwo, Name(u"Z"), poItem);
    }
    EXPECT_TRUE(poWeak.expired());
    EXPECT_EQ(Papers(m_oList), (Names{"A@0", "B@1"}));

    // One selected: the edited paper takes its place in the settings.
    Current().SetOptionValue(Below(m_oList.GetItems()[0]->GetFeatureIdWithContext(),
                                   {FEAT_MEDIA_COL, FEAT_MEDIA_DESCRIPTION}),
                             kDescription);
    m_oList.ReinitializeFromSettings();
    // "Z" was written by the refused edit: it is the third paper.
    SelectedNamedPaperItems oOne;
    oOne.AddSelectedItem(*m_oList.GetItems()[0]);
    auto poEdit =
        NamedPaperItem::CreateCopyButWithDifferentName(*m_oList.GetItems()[0], Name(u"AA"));
    m_oList.EditAndCreateNamedPaper(oOne, Name(u"E"), poEdit);
    EXPECT_EQ(Stored(), (Names{"B", "Z", "E"}));
    m_oList.ReinitializeFromSettings();
    EXPECT_EQ(Papers(m_oList), (Names{"B@0", "E@2", "Z@1"}));
    EXPECT_FALSE(m_oList.GetItems()[1]->IsNameOnly());
}

TEST_F(NamedPaperItemListTest, NameOnlyAndDumpText)
{
    Write({u"A", u"B", u"C"});
    m_oList.ReinitializeFromSettings();
    NamedPaperItem& oA = *m_oList.GetItems()[0];
    NamedPaperItem& oB = *m_oList.GetItems()[1];
    NamedPaperItem& oC = *m_oList.GetItems()[2];
    EXPECT_TRUE(oA.IsNameOnly());
    Current().SetOptionValue(
        Below(oB.GetFeatureIdWithContext(), {FEAT_MEDIA_COL, FEAT_MEDIA_DESCRIPTION}),
        kDescription);
    EXPECT_FALSE(oB.IsNameOnly());
    Current().SetOptionValue(Below(oC.GetFeatureIdWithContext(),
                                   {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}),
                             ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER));
    EXPECT_FALSE(oC.IsNameOnly());

    EXPECT_FALSE(oA.ContainsUnsupportedValues());
    EXPECT_EQ(oA.GetFeaturesWithUnsupportedValues(), nullptr);
    oA.SetIsUsedInJob(true);
    oA.IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId(FEAT_MEDIA_GRAIN));
    const std::string sDump = oA.GetDumpDisplayString(false).ToUtf8();
    EXPECT_EQ(sDump.rfind("Name: A, ", 0), 0u) << sDump;
    const std::string sTail = "Used in Job!, Has Unsupported Values - Paper not usable";
    ASSERT_GE(sDump.size(), sTail.size());
    EXPECT_EQ(sDump.substr(sDump.size() - sTail.size()), sTail);
    oA.ValidateAgainstCurrentDevice(m_oModel);
    EXPECT_FALSE(oA.ContainsUnsupportedValues());
    // The copy starts without the run-time state.
    oA.IdentifyFeatureAsUnsupported(FeatureId(FEAT_MEDIA_GRAIN));
    const NamedPaperItem oCopy(oA);
    EXPECT_FALSE(oCopy.IsUsedInJob());
    EXPECT_FALSE(oCopy.ContainsUnsupportedFeatures());
}

}  // namespace
