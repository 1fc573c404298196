// The feature context tracker over a real data model: the contexts of a
// feature from the capabilities, the concrete contexts following the item
// count of a list of collections (2, then 4, then 1), a capability that
// stops supporting the feature, and the wildcard feature.
#include "datamodel/handlers/featurecontexttracker.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// Keeps the order of the contexts, so comparing the result with a literal vector checks order as
// well as content, and a failure prints readable paths.
std::vector<std::string> Texts(const std::vector<FeatureIdWithContext>& vo)
{
    std::vector<std::string> vs;
    vs.reserve(vo.size());
    for (const FeatureIdWithContext& o : vo)
        vs.push_back(PathText(o));
    return vs;
}

/// media-col at the job and in the items of insert-sheet, both supporting
/// media-weight-metric.
class FeatureContextTrackerTest : public HandlersTest
{
protected:
    // The item level is written once, as Item(0), and stands for each item of the list, however
    // many the current settings hold. FEAT_MEDIA_TYPE is given to the job's media-col only, so
    // finding it in the items' media-col shows that the two lists are merged.
    FeatureContextTrackerTest()
        : m_oSource({{FeatureIdWithContext(),
                      Capability::SupportedFeatures,
                      {FEAT_MEDIA_COL, FEAT_INSERT_SHEET}},
                     {Path({FEAT_MEDIA_COL}),
                      Capability::SupportedFeatures,
                      {FEAT_MEDIA_WEIGHT_METRIC, FEAT_MEDIA_TYPE}},
                     {Path({FEAT_INSERT_SHEET}), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
                     {Path({FEAT_INSERT_SHEET, Level::Item(0), FEAT_MEDIA_COL}),
                      Capability::SupportedFeatures,
                      {FEAT_MEDIA_WEIGHT_METRIC}}}),
          m_poModel(PopulatedModel(m_oSource, false))
    {
    }
    /// Makes insert-sheet a list of `uItems` empty collections.
    void SetItems(std::uint32_t uItems)
    {
        // Builds a whole new list and puts it in place of the old one, so a smaller count removes
        // items: SetItems(1) after SetItems(4) leaves only item 0.
        auto poList = std::make_unique<ListOfValues>();
        for (std::uint32_t u = 0; u < uItems; ++u)
        {
            auto poItem = std::make_unique<ListOfAttributes>();
            poItem->SetIsSpecified(true);
            poList->AddAttribute(Attribute(ListOfValuesItemId(u), std::move(poItem)));
        }
        // Has to come before the move in the next statement, which leaves poList empty.
        poList->SetIsSpecified(true);
        m_poModel->GetCurrentSettingsRef().SetValue(Path({FEAT_INSERT_SHEET}), std::move(poList));
        // Delivers the change to the observers before a test asks for contexts.
        m_poModel->NotifyObservers();
    }
    // Starts from a fresh vector on each call because the queries append. With two items,
    // FEAT_MEDIA_WEIGHT_METRIC gives two contexts for fConcrete false and three for true.
    std::vector<std::string> Contexts(tagFeatureEnum eFeature, bool fConcrete)
    {
        std::vector<FeatureIdWithContext> vo;
        if (fConcrete)
            m_poModel->GetAllContextsForFeature(FeatureId(eFeature), vo);
        else
            m_poModel->GetAllSupportedContextsForFeature(FeatureId(eFeature), vo);
        return Texts(vo);
    }
    static std::string Text(const FeatureIdWithContext& o) { return PathText(o); }
    // For u = 0 the text serves twice: as the context with zeroed list items and as the concrete
    // path of the first item.
    static std::string ItemMediaCol(std::uint32_t u)
    {
        return Text(Path({FEAT_INSERT_SHEET, Level::Item(u), FEAT_MEDIA_COL}));
    }

    // Declared ahead of m_poModel because members are initialised in this order and the model is
    // populated from the source; it is also destroyed after the model.
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(FeatureContextTrackerTest, ContextsFromTheCapabilitiesAndItemsFromTheCurrentList)
{
    SetItems(2);
    // Two items still give one zeroed context. The insert-sheet path (200) is expected ahead of
    // the job's media-col (210).
    EXPECT_EQ(Contexts(FEAT_MEDIA_WEIGHT_METRIC, false),
              (std::vector<std::string>{ItemMediaCol(0), Text(Path({FEAT_MEDIA_COL}))}));
    EXPECT_EQ(
        Contexts(FEAT_MEDIA_WEIGHT_METRIC, true),
        (std::vector<std::string>{ItemMediaCol(0), ItemMediaCol(1), Text(Path({FEAT_MEDIA_COL}))}));
    // The items' media-col merges its own list into the job media-col's.
    EXPECT_EQ(
        Contexts(FEAT_MEDIA_TYPE, true),
        (std::vector<std::string>{ItemMediaCol(0), ItemMediaCol(1), Text(Path({FEAT_MEDIA_COL}))}));
    // Pins the text form the other expectations rest on: 200 is insert-sheet, [1] the second item
    // counted from zero, 210 media-col.
    EXPECT_EQ(ItemMediaCol(1), "200/[1]/210");
}

TEST_F(FeatureContextTrackerTest, TheConcreteContextsFollowTheItemCount)
{
    SetItems(2);
    // Two items plus the job's media-col. Asking here also makes the feature's entry, so the later
    // steps test that an existing entry is updated.
    EXPECT_EQ(Contexts(FEAT_MEDIA_WEIGHT_METRIC, true).size(), 3u);
    SetItems(4);
    EXPECT_EQ(Contexts(FEAT_MEDIA_WEIGHT_METRIC, true),
              (std::vector<std::string>{ItemMediaCol(0), ItemMediaCol(1), ItemMediaCol(2),
                                        ItemMediaCol(3), Text(Path({FEAT_MEDIA_COL}))}));
    // Shrinking is the other half of the case: items 1 to 3 must disappear from the concrete
    // contexts.
    SetItems(1);
    EXPECT_EQ(Contexts(FEAT_MEDIA_WEIGHT_METRIC, true),
              (std::vector<std::string>{ItemMediaCol(0), Text(Path({FEAT_MEDIA_COL}))}));
}

TEST_F(FeatureContextTrackerTest, ACapabilityThatDropsTheFeatureDropsItsContext)
{
    SetItems(2);
    // The zeroed item context and the job's media-col, counted before the capability changes.
    EXPECT_EQ(Contexts(FEAT_MEDIA_WEIGHT_METRIC, false).size(), 2u);
    FeatureIdList oList;
    oList.AddFeature(FEAT_MEDIA_TYPE);
    // The new list names FEAT_MEDIA_TYPE alone and is expected to take the place of the earlier
    // one, so the weight metric is no longer supported there.
    m_poModel->GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
        Path({FEAT_INSERT_SHEET, Level::Item(0), FEAT_MEDIA_COL}), oList, false);
    m_poModel->NotifyObservers();
    // Both concrete items go at once although the list still holds two, since they belong to the
    // one zeroed context that was changed.
    EXPECT_EQ(Contexts(FEAT_MEDIA_WEIGHT_METRIC, true),
              (std::vector<std::string>{Text(Path({FEAT_MEDIA_COL}))}));
    EXPECT_EQ(Contexts(FEAT_MEDIA_TYPE, true).size(), 3u);
}

TEST_F(FeatureContextTrackerTest, TheWildcardFeatureGivesEveryConcreteContext)
{
    SetItems(2);
    // The wildcard may also return contexts of other features, so the loop looks for the three
    // known paths and checks neither count nor order.
    const std::vector<std::string> vs = Contexts(FEAT_ANY, true);
    for (const std::string& s : {ItemMediaCol(0), ItemMediaCol(1), Text(Path({FEAT_MEDIA_COL}))})
        EXPECT_NE(std::find(vs.begin(), vs.end(), s), vs.end()) << s;
}

TEST_F(FeatureContextTrackerTest, TheTrackerNamesItself)
{
    EXPECT_EQ(m_poModel->GetFeatureContextTrackerRef().GetDumpDisplayString().ToUtf8(),
              "FeatureContextTracker");
}

}  // namespace
}  // namespace handlerstest
