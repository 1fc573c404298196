// The items of a list-valued feature keep the defaults they are given
// through population: the capabilities of a list's members are declared at
// item 0, and every item shares item 0's answers.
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

using DataModelIds::FEAT_MEDIA_COL;
constexpr auto VAL_STATIONERY = DataModelIds::VAL_MEDIA_TYPE_STATIONERY;
constexpr auto VAL_TRANSPARENCY = DataModelIds::VAL_MEDIA_TYPE_TRANSPARENCY;

// Path of the media collection inside item u of the inserted sheets.
FeatureIdWithContext ItemMediaCol(std::uint32_t u)
{
    return Path({FEAT_INSERT_SHEET, Level::Item(u), FEAT_MEDIA_COL});
}

FeatureIdWithContext ItemMediaType(std::uint32_t u)
{
    return Path({FEAT_INSERT_SHEET, Level::Item(u), FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
}

// Declares the members of the list at item 0 alone, so questions about items 1 and 2 can be
// answered only by way of item 0.
class ListItemDefaultsTest : public HandlersTest
{
protected:
    /// The capabilities name only item 0 of the inserted sheets.
    ListItemDefaultsTest()
        : m_oCapabilities({
              {FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_INSERT_SHEET}},
              {Path({FEAT_INSERT_SHEET}), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
              {ItemMediaCol(0), Capability::SupportedFeatures, {FEAT_MEDIA_TYPE}},
              {ItemMediaType(0), Capability::Options, {VAL_STATIONERY, VAL_TRANSPARENCY}},
          })
    {
    }

    ScriptedCapabilitiesSource m_oCapabilities;
};

}  // namespace

// Gives three items defaults that differ: item 1 is stationery, items 0 and 2 are transparency. If
// population copied item 0's value over the others, or dropped the items that are not declared,
// item 1 would fail.
TEST_F(ListItemDefaultsTest, EveryItemKeepsItsDefaultsWhenOnlyItemZeroIsDeclared)
{
    constexpr std::uint32_t kItems = 3;
    // Must be set before PopulatedModel is called, since it supplies the defaults that population
    // works from.
    m_oCapabilities.m_fnDefaults = [](Settings& oDefaults)
    {
        auto poList = std::make_unique<ListOfValues>();
        for (std::uint32_t u = 0; u < kItems; ++u)
        {
            // The list is built from the inside out: media type into collection, collection into
            // item, item into list. Each inner object is moved into its parent, so it has to be
            // complete by then.
            auto poMedia = std::make_unique<ListOfAttributes>();
            poMedia->SetIsSpecified(true);
            poMedia->AddAttribute(Attribute(FeatureId(FEAT_MEDIA_TYPE),
                                            std::make_unique<OptionValue>(ValueId(
                                                u == 1 ? VAL_STATIONERY : VAL_TRANSPARENCY))));
            auto poItem = std::make_unique<ListOfAttributes>();
            poItem->SetIsSpecified(true);
            poItem->AddAttribute(Attribute(FeatureId(FEAT_MEDIA_COL), std::move(poMedia)));
            poList->AddAttribute(Attribute(ListOfValuesItemId(u), std::move(poItem)));
        }
        // The list, each item and each collection are marked as specified, and the check at the
        // end expects SETTING_SPECIFIED for the media type inside them.
        poList->SetIsSpecified(true);
        oDefaults.SetValue(Path({FEAT_INSERT_SHEET}), std::move(poList));
    };
    std::unique_ptr<DataModelManager> poModel = PopulatedModel(m_oCapabilities, false);
    for (std::uint32_t u = 0; u < kItems; ++u)
    {
        SCOPED_TRACE(testing::Message() << "item " << u);
        ValueId oValue;
        // Both status and value are checked, so a right value that lost its specified mark also
        // fails.
        EXPECT_EQ(poModel->GetCurrentSettingsRef().GetOptionValue(ItemMediaType(u), oValue),
                  SETTING_SPECIFIED);
        EXPECT_EQ(oValue.GetValueEnum(), u == 1 ? VAL_STATIONERY : VAL_TRANSPARENCY);
    }
}

}  // namespace handlerstest
