// A constraint written for the items of a list of collections reaches every
// item of the list: those the defaults bring at population and those added
// later, each through one engine constraint of its own.
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace handlerstest
{
namespace
{

constexpr auto FEAT_JOB_TYPE = DataModelIds::FEAT_VDRV_JOB_TYPE;
using DataModelIds::FEAT_MEDIA_COL;
using DataModelIds::VAL_NORMAL_PRINT;
using DataModelIds::VAL_SAVED_PRINT;
constexpr auto VAL_STATIONERY = DataModelIds::VAL_MEDIA_TYPE_STATIONERY;
constexpr auto VAL_TRANSPARENCY = DataModelIds::VAL_MEDIA_TYPE_TRANSPARENCY;

/// The items the capabilities describe; the tests use fewer or as many.
constexpr std::uint32_t kMaxItems = 5;

FeatureIdWithContext ItemMediaCol(std::uint32_t u)
{
    return Path({FEAT_INSERT_SHEET, Level::Item(u), FEAT_MEDIA_COL});
}

FeatureIdWithContext ItemMediaType(std::uint32_t u)
{
    return Path({FEAT_INSERT_SHEET, Level::Item(u), FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
}

/// vdrv-job-type = saved-print => the media type of every inserted sheet is
/// not transparency, written once for the items' context. The job type comes
/// before the media type in the feature order, so the media type gives way.
class ItemConstraintSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        oInterfaces.GetConstraintsIntegrator().AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(FEAT_JOB_TYPE, EQUAL_TO, VAL_SAVED_PRINT, ConditionOptions()),
                Condition(ConstrainableFeature(FeatureId(FEAT_MEDIA_TYPE), ItemMediaCol(0)),
                          NOT_EQUAL_TO, VAL_TRANSPARENCY, ConditionOptions()),
                ConstraintMkIIOptions())));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class ListItemConstraintsTest : public HandlersTest
{
protected:
    ListItemConstraintsTest() : m_oCapabilities(ItemRows()) {}

    /// Each item's media is declared on its own path as well (every item
    /// shares item 0's answers either way); the media type is required
    /// there, so that a constraint must choose a value rather than leave it
    /// out.
    static std::vector<CapabilityRow> ItemRows()
    {
        std::vector<CapabilityRow> vo = {
            {FeatureIdWithContext(),
             Capability::SupportedFeatures,
             {FEAT_JOB_TYPE, FEAT_INSERT_SHEET}},
            {Path({FEAT_JOB_TYPE}), Capability::Options, {VAL_NORMAL_PRINT, VAL_SAVED_PRINT}},
            {Path({FEAT_INSERT_SHEET}), Capability::SupportedFeatures, {FEAT_MEDIA_COL}}};
        for (std::uint32_t u = 0; u < kMaxItems; ++u)
        {
            vo.push_back({ItemMediaCol(u), Capability::SupportedFeatures, {FEAT_MEDIA_TYPE}});
            vo.push_back({ItemMediaCol(u), Capability::RequiredFeatures, {FEAT_MEDIA_TYPE}});
            vo.push_back(
                {ItemMediaType(u), Capability::Options, {VAL_STATIONERY, VAL_TRANSPARENCY}});
        }
        return vo;
    }

    /// A model whose defaults hold `uItems` inserted sheets, every one on
    /// transparency, and the job type given.
    std::unique_ptr<DataModelManager> ModelWithItems(std::uint32_t uItems, tagValueEnum eJobType)
    {
        m_oCapabilities.m_fnDefaults = [uItems, eJobType](Settings& oDefaults)
        {
            oDefaults.SetOptionValue(Path({FEAT_JOB_TYPE}), ValueId(eJobType));
            auto poList = std::make_unique<ListOfValues>();
            for (std::uint32_t u = 0; u < uItems; ++u)
            {
                auto poMedia = std::make_unique<ListOfAttributes>();
                poMedia->SetIsSpecified(true);
                poMedia->AddAttribute(
                    Attribute(FeatureId(FEAT_MEDIA_TYPE),
                              std::make_unique<OptionValue>(ValueId(VAL_TRANSPARENCY))));
                auto poItem = std::make_unique<ListOfAttributes>();
                poItem->SetIsSpecified(true);
                poItem->AddAttribute(Attribute(FeatureId(FEAT_MEDIA_COL), std::move(poMedia)));
                poList->AddAttribute(Attribute(ListOfValuesItemId(u), std::move(poItem)));
            }
            poList->SetIsSpecified(true);
            oDefaults.SetValue(Path({FEAT_INSERT_SHEET}), std::move(poList));
        };
        std::unique_ptr<DataModelManager> po = NewModel();
        std::vector<DataSource*> vpo{&m_oCapabilities, &m_oConstraint};
        po->PopulateFromSourceData(vpo, false);
        return po;
    }

    static std::vector<std::int32_t> ItemMediaTypes(DataModelManager& oModel, std::uint32_t uItems)
    {
        std::vector<std::int32_t> vi;
        for (std::uint32_t u = 0; u < uItems; ++u)
        {
            ValueId oValue;
            oModel.GetCurrentSettingsRef().GetOptionValue(ItemMediaType(u), oValue);
            vi.push_back(oValue.GetValueEnum());
        }
        return vi;
    }

    /// How many engine constraints bind each item's media type: one each,
    /// never a second one for an item met again as the list grows.
    static std::vector<std::size_t> ConstraintsPerItem(DataModelManager& oModel,
                                                       std::uint32_t uItems)
    {
        auto& oEngine = dynamic_cast<ConstraintEngineMkII&>(oModel.GetConstraintsIntegrator());
        std::vector<std::size_t> vu;
        for (std::uint32_t u = 0; u < uItems; ++u)
        {
            SharedPtr<FeatureInfo> poState;
            oEngine.GetHost().GetFeatureInfo(poState, ItemMediaType(u), false);
            vu.push_back(poState.Get() ? poState->GetConstraints().size() : 0);
        }
        return vu;
    }

    ScriptedCapabilitiesSource m_oCapabilities;
    ItemConstraintSource m_oConstraint;
};

TEST_F(ListItemConstraintsTest, ATriggerChangesTheTargetInEveryExistingItem)
{
    for (std::uint32_t uItems : {1u, 2u, 3u})
    {
        SCOPED_TRACE(uItems);
        std::unique_ptr<DataModelManager> poModel = ModelWithItems(uItems, VAL_NORMAL_PRINT);
        ASSERT_EQ(ItemMediaTypes(*poModel, uItems),
                  std::vector<std::int32_t>(uItems, VAL_TRANSPARENCY));
        EXPECT_EQ(ConstraintsPerItem(*poModel, uItems), std::vector<std::size_t>(uItems, 1));
        poModel->GetOptionFeature(Path({FEAT_JOB_TYPE}))->SetValue(ValueId(VAL_SAVED_PRINT));
        EXPECT_EQ(ItemMediaTypes(*poModel, uItems),
                  std::vector<std::int32_t>(uItems, VAL_STATIONERY));
        EXPECT_EQ(ConstraintsPerItem(*poModel, uItems), std::vector<std::size_t>(uItems, 1));
    }
}

TEST_F(ListItemConstraintsTest, ATriggerHoldingAtPopulationReachesEveryItem)
{
    for (std::uint32_t uItems : {1u, 2u, 3u})
    {
        SCOPED_TRACE(uItems);
        std::unique_ptr<DataModelManager> poModel = ModelWithItems(uItems, VAL_SAVED_PRINT);
        EXPECT_EQ(ItemMediaTypes(*poModel, uItems),
                  std::vector<std::int32_t>(uItems, VAL_STATIONERY));
        EXPECT_EQ(ConstraintsPerItem(*poModel, uItems), std::vector<std::size_t>(uItems, 1));
    }
}

TEST_F(ListItemConstraintsTest, ItemsAddedAfterPopulationAreConstrained)
{
    // Added before the trigger holds: the change of the trigger reaches them.
    {
        std::unique_ptr<DataModelManager> poModel = ModelWithItems(1, VAL_NORMAL_PRINT);
        for (std::uint32_t u : {1u, 2u})
            poModel->GetOptionFeature(ItemMediaType(u))->SetValue(ValueId(VAL_TRANSPARENCY));
        ASSERT_EQ(ItemMediaTypes(*poModel, 3), std::vector<std::int32_t>(3, VAL_TRANSPARENCY));
        poModel->GetOptionFeature(Path({FEAT_JOB_TYPE}))->SetValue(ValueId(VAL_SAVED_PRINT));
        EXPECT_EQ(ItemMediaTypes(*poModel, 3), std::vector<std::int32_t>(3, VAL_STATIONERY));
        EXPECT_EQ(ConstraintsPerItem(*poModel, 3), std::vector<std::size_t>(3, 1));
    }
    // Added while the trigger holds: the new item is constrained at once, and
    // since the user just chose its media type, the job type gives way.
    {
        std::unique_ptr<DataModelManager> poModel = ModelWithItems(2, VAL_SAVED_PRINT);
        ASSERT_EQ(ItemMediaTypes(*poModel, 2), std::vector<std::int32_t>(2, VAL_STATIONERY));
        poModel->GetOptionFeature(ItemMediaType(2))->SetValue(ValueId(VAL_TRANSPARENCY));
        EXPECT_EQ(ItemMediaTypes(*poModel, 3)[2], VAL_TRANSPARENCY);
        EXPECT_EQ(poModel->GetOptionFeature(Path({FEAT_JOB_TYPE}))->GetValue().GetValueEnum(),
                  VAL_NORMAL_PRINT);
        EXPECT_EQ(ConstraintsPerItem(*poModel, 3), std::vector<std::size_t>(3, 1));
    }
}

/// vdrv-job-type = saved-print => insert-sheet is unspecified or, with
/// `eComparison` NOT_EQUAL_TO, specified: a demand on the whole list.
class ListConstraintSource final : public DataSource
{
public:
    explicit ListConstraintSource(tagComparisonEnum eComparison) : m_eComparison(eComparison) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        oInterfaces.GetConstraintsIntegrator().AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(FEAT_JOB_TYPE, EQUAL_TO, VAL_SAVED_PRINT, ConditionOptions()),
                Condition(ConstrainableFeature(FeatureId(FEAT_INSERT_SHEET)), m_eComparison,
                          DataModelIds::VAL_UNSPECIFIED, ConditionOptions()),
                ConstraintMkIIOptions())));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    tagComparisonEnum m_eComparison;
};

TEST_F(ListItemConstraintsTest, AReleasedListOfCollectionsIsNeverSpecifiedAgainAsACollection)
{
    // The trigger makes the inserted sheets unspecified; when it lets go, the
    // release finds a list value, which it does not specify again as it
    // would a single collection.
    m_oCapabilities.m_fnDefaults = [](Settings& oDefaults)
    {
        oDefaults.SetOptionValue(Path({FEAT_JOB_TYPE}), ValueId(VAL_NORMAL_PRINT));
        auto poMedia = std::make_unique<ListOfAttributes>();
        poMedia->SetIsSpecified(true);
        poMedia->AddAttribute(Attribute(FeatureId(FEAT_MEDIA_TYPE),
                                        std::make_unique<OptionValue>(ValueId(VAL_STATIONERY))));
        auto poItem = std::make_unique<ListOfAttributes>();
        poItem->SetIsSpecified(true);
        poItem->AddAttribute(Attribute(FeatureId(FEAT_MEDIA_COL), std::move(poMedia)));
        auto poList = std::make_unique<ListOfValues>();
        poList->AddAttribute(Attribute(ListOfValuesItemId(0), std::move(poItem)));
        poList->SetIsSpecified(true);
        oDefaults.SetValue(Path({FEAT_INSERT_SHEET}), std::move(poList));
    };
    ListConstraintSource oUnspecified(EQUAL_TO);
    std::unique_ptr<DataModelManager> poModel = NewModel();
    std::vector<DataSource*> vpo{&m_oCapabilities, &oUnspecified};
    poModel->PopulateFromSourceData(vpo, false);
    Settings& oCurrent = poModel->GetCurrentSettingsRef();
    ASSERT_TRUE(oCurrent.IsSettingSpecified(Path({FEAT_INSERT_SHEET})));
    poModel->GetOptionFeature(Path({FEAT_JOB_TYPE}))->SetValue(ValueId(VAL_SAVED_PRINT));
    ASSERT_FALSE(oCurrent.IsSettingSpecified(Path({FEAT_INSERT_SHEET})));
    poModel->GetOptionFeature(Path({FEAT_JOB_TYPE}))->SetValue(ValueId(VAL_NORMAL_PRINT));
    EXPECT_FALSE(oCurrent.IsSettingSpecified(Path({FEAT_INSERT_SHEET})));
}

}  // namespace
}  // namespace handlerstest
