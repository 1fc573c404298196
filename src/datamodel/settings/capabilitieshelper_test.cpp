/*
 * Exercises the feature-list and integer-range helpers, and the list-of-features calls of the
 * store beneath them. The cases follow one look-up: a list change is reported to a notifier, a
 * helper climbs from a nested capability to the job, and a found value is copied to the asked path
 * and read back through the helper's output. Helpers hold plain pointers to test locals, so those
 * locals are declared before them. States and outputs are often preset to a value that the call
 * under test must overwrite.
 */
#include "datamodel/settings/capabilitieshelper.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "datamodel/settings/settings_testsupport.h"

#include <gtest/gtest.h>

using namespace settingstest;

namespace
{

CapabilityIdWithContext Capability(const FeatureIdWithContext& oParent,
                                   DataModelIds::tagFeatureEnum eFeature,
                                   DataModelIds::CapabilityTypeEnum eType)
{
    return CapabilityIdWithContext(oParent, CapabilityId(eFeature, eType));
}

/// Supports a fixed set of features in every collection.
struct FixedSupport final : ISupportedFeatureSetsProvider
{
    SharedFeatureIdSet oSupported;
    // An empty set is answered with a default-made result, which stands for a collection without
    // support, instead of one that wraps an empty set.
    SharedFeatureIdIndexedSets GetSupportedFeatureSets(const SettingIdWithContext&) override
    {
        return oSupported.IsEmpty() ? SharedFeatureIdIndexedSets()
                                    : SharedFeatureIdIndexedSets(oSupported);
    }
};

/// Remembers what the last change of a list of features added and removed.
struct NotifierRecorder final : IListOfFeaturesNotifier
{
    std::vector<FeatureId> voAdded;
    std::vector<FeatureId> voRemoved;
    // Counted because equal vectors cannot tell a missing call from a repeated one.
    int nCalls = 0;
    void ListOfFeaturesChanged(const SettingIdWithContext&, const SharedFeatureIdSet& oAdded,
                               const SharedFeatureIdSet& oRemoved, bool) override
    {
        ++nCalls;
        // Cleared first so that the vectors describe the latest change alone.
        voAdded.clear();
        voRemoved.clear();
        oAdded.GetVectorOfFeatures(voAdded);
        oRemoved.GetVectorOfFeatures(voRemoved);
    }
    void AddImportedListOfFeaturesChanges(
        const SettingIdWithContext&, const SharedFeatureIdSet&, const SharedFeatureIdSet&,
        const std::vector<std::pair<DataModelIds::FeatureChangeEnum, SetOfSettingIds*>>&) override
    {
    }
};

// Vectors compare in order, so expected features must be listed as GetVectorOfFeatures returns
// them, not as they were inserted: FEAT_SIDES is expected before FEAT_JOB_NAME below although it
// joined the list later.
std::vector<FeatureId> Features(std::initializer_list<DataModelIds::tagFeatureEnum> ae)
{
    std::vector<FeatureId> vo;
    for (DataModelIds::tagFeatureEnum e : ae)
        vo.emplace_back(e);
    return vo;
}

}  // namespace

TEST(CapabilitiesHelperTest, ListsOfFeaturesAreKnownByTheirCapability)
{
    struct Case
    {
        const char* pszName;
        CapabilityIdWithContext oPath;
        bool fExpected;
    };
    const Case aoCases[] = {
        {"supported features of a collection",
         Capability(Path({}), FEAT_COVER_FRONT, DataModelIds::CAPTYPE_SUPPORTED_FEATURES), true},
        {"required features of the job",
         Capability(Path({}), DataModelIds::FEAT_JOB, DataModelIds::CAPTYPE_REQUIRED_FEATURES),
         true},
        {"an integer range", Capability(Path({}), FEAT_COPIES, DataModelIds::CAPTYPE_INT_RANGE),
         false},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(Settings::IsListOfFeaturesCapabilityId(oCase.oPath), oCase.fExpected);
    }
    EXPECT_FALSE(Settings::IsListOfFeaturesCapabilityId(Path({Feat(FEAT_FINISHINGS)})));
}

TEST(CapabilitiesHelperTest, ListsOfFeaturesTellTheNotifierWhatCameAndWent)
{
    // Declared before the store that is given its address, so it is destroyed after it.
    NotifierRecorder oNotifier;
    Settings oSettings(SettingsContext(DataModelIds::SETTINGS_CAPABILITIES, nullptr, nullptr,
                                       nullptr, &oNotifier, nullptr, nullptr, nullptr, false,
                                       IOECONTEXT_INCLUSIVE, DEFAULT_SETTINGS_ACTIVE));
    const CapabilityIdWithContext oList =
        Capability(Path({}), FEAT_COVER_FRONT, DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
    EXPECT_TRUE(oSettings.SetListOfFeatures(oList, Features({FEAT_COPIES, FEAT_JOB_NAME})));
    EXPECT_EQ(oNotifier.voAdded, Features({FEAT_COPIES, FEAT_JOB_NAME}));
    // FEAT_COPIES is in the list already, so the notifier must hear of FEAT_SIDES alone; the list
    // then holds three features.
    EXPECT_TRUE(oSettings.AddToListOfFeatures(oList, Features({FEAT_SIDES, FEAT_COPIES})));
    EXPECT_EQ(oNotifier.voAdded, Features({FEAT_SIDES}));
    // Setting replaces the whole list: going from three features to FEAT_COPIES adds none and
    // removes the other two.
    EXPECT_TRUE(oSettings.SetListOfFeatures(oList, Features({FEAT_COPIES})));
    EXPECT_TRUE(oNotifier.voAdded.empty());
    EXPECT_EQ(oNotifier.voRemoved, Features({FEAT_SIDES, FEAT_JOB_NAME}));
    // The same list again changes nothing and tells nobody.
    const int nCalls = oNotifier.nCalls;
    EXPECT_FALSE(oSettings.SetListOfFeatures(oList, Features({FEAT_COPIES})));
    EXPECT_EQ(oNotifier.nCalls, nCalls);

    // Starts as absent so that the specified state must come from the call.
    SettingStateEnum eState = SETTING_ABSENT;
    ListOfFeaturesSettingsReference oReference =
        oSettings.GetListOfFeaturesReference(oList, eState);
    EXPECT_EQ(eState, SETTING_SPECIFIED);
    EXPECT_EQ(oReference.GetSize(), 1u);
    EXPECT_TRUE(
        oSettings.RemoveFeatureFromListOfFeatures(oList, FeatureId(FEAT_COPIES), oReference));
    EXPECT_EQ(oNotifier.voRemoved, Features({FEAT_COPIES}));
    EXPECT_FALSE(
        oSettings.RemoveFeatureFromListOfFeatures(oList, FeatureId(FEAT_COPIES), oReference));
    EXPECT_TRUE(oSettings.GetListOfFeaturesReference(oList, eState).IsEmpty());
}

TEST(CapabilitiesHelperTest, CopyingBackARequiredListKeepsOnlySupportedFeatures)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const CapabilityIdWithContext oFound =
        Capability(Path({}), DataModelIds::FEAT_JOB, DataModelIds::CAPTYPE_REQUIRED_FEATURES);
    const FeatureIdWithContext oAskedSetting = Path({Feat(FEAT_COVER_FRONT)});
    const CapabilityIdWithContext oAsked =
        Capability(oAskedSetting, DataModelIds::FEAT_JOB, DataModelIds::CAPTYPE_REQUIRED_FEATURES);
    // The list found at the root is the source; the asked path names the same capability under
    // FEAT_COVER_FRONT and has no value yet.
    oSettings.SetListOfFeatures(oFound, Features({FEAT_COPIES, FEAT_JOB_NAME}));

    FixedSupport oSupport;
    ListOfFeaturesSettingsReference oOutput(oSettings, oAsked);
    ListOfFeaturesCapabilitiesHelper oHelper(&oSupport, DataModelIds::CAPTYPE_REQUIRED_FEATURES,
                                             &oOutput);
    // A collection that supports nothing gets nothing.
    oHelper.CopyCapability(oSettings, oFound, oAsked, oAskedSetting);
    // Preset to specified, so the absent state expected here proves that nothing was written at
    // the asked path.
    SettingStateEnum eState = SETTING_SPECIFIED;
    oSettings.GetListOfFeaturesReference(oAsked, eState);
    EXPECT_EQ(eState, SETTING_ABSENT);

    // The copy is an intersection: required {FEAT_COPIES, FEAT_JOB_NAME} and supported
    // {FEAT_COPIES, FEAT_SIDES} leave FEAT_COPIES. FEAT_JOB_NAME drops out as unsupported, and
    // FEAT_SIDES is not added merely because it is supported.
    oSupport.oSupported.InsertFeatureId(FeatureId(FEAT_COPIES));
    oSupport.oSupported.InsertFeatureId(FeatureId(FEAT_SIDES));
    oHelper.CopyCapability(oSettings, oFound, oAsked, oAskedSetting);
    std::vector<FeatureId> voCopied;
    oOutput.GetVectorOfFeatures(voCopied);
    EXPECT_EQ(voCopied, Features({FEAT_COPIES}));
}

TEST(CapabilitiesHelperTest, ListOfFeaturesCapabilitiesClimbToTheRoot)
{
    // Climbing needs neither a provider nor an output, so both are null; this helper must not be
    // used to read or copy.
    ListOfFeaturesCapabilitiesHelper oHelper(nullptr, DataModelIds::CAPTYPE_SUPPORTED_FEATURES,
                                             nullptr);
    const CapabilityIdWithContext oNested =
        Capability(Path({Feat(FEAT_INSERT_SHEET), Item(0)}), FEAT_COVER_FRONT,
                   DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
    std::unique_ptr<SettingIdWithContext> poUp = oHelper.GetCopyWithoutFirstParent(oNested);
    ASSERT_NE(poUp, nullptr);
    // Without its parent the capability is asked of the job.
    poUp = oHelper.GetCopyWithoutFirstParent(
        Capability(Path({}), FEAT_COVER_FRONT, DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
    ASSERT_NE(poUp, nullptr);
    // At the root there is no parent left to drop, so the feature itself changes to FEAT_JOB.
    // Asking again from there gives null, which ends the climb.
    EXPECT_TRUE(poUp->IsEqual(
        Capability(Path({}), DataModelIds::FEAT_JOB, DataModelIds::CAPTYPE_SUPPORTED_FEATURES)));
    EXPECT_EQ(oHelper.GetCopyWithoutFirstParent(*poUp), nullptr);
}

TEST(CapabilitiesHelperTest, ScalarHelpersReadAndCopyBack)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const CapabilityIdWithContext oFound =
        Capability(Path({}), FEAT_COPIES, DataModelIds::CAPTYPE_INT_RANGE);
    const FeatureIdWithContext oAskedSetting = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    const CapabilityIdWithContext oAsked(oAskedSetting, DataModelIds::CAPTYPE_INT_RANGE);
    // The maximum comes first in this call, while the helper's outputs are minimum, then maximum.
    oSettings.SetRangeValue(oFound, 999, 1);

    std::int32_t iMin = 0;
    std::int32_t iMax = 0;
    RangeValuesCapabilitiesHelper oHelper(&iMin, &iMax);
    EXPECT_EQ(oHelper.GetCapabilityType(), DataModelIds::CAPTYPE_INT_RANGE);
    EXPECT_EQ(oHelper.ReadCapability(oSettings, oAsked), SETTING_ABSENT);
    EXPECT_EQ(oHelper.ReadCapability(oSettings, oFound), SETTING_SPECIFIED);
    EXPECT_EQ(std::make_pair(iMin, iMax), std::make_pair(1, 999));
    // Zeroed so that 1 and 999 can only come from the read that follows the copy, not from the
    // earlier read.
    iMin = iMax = 0;
    oHelper.CopyCapability(oSettings, oFound, oAsked, oAskedSetting);
    EXPECT_EQ(std::make_pair(iMin, iMax), std::make_pair(1, 999));
    EXPECT_TRUE(oSettings.IsSettingSpecified(oAsked));
}
