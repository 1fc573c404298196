/*
 * Checks which settings, capabilities and listed feature names an attribute filter lets through on
 * export and on import, and what kind of filter a channel code yields. The cases make run-time
 * features with chosen policies, or take existing ones by name, put them into paths and ask a
 * filter. The filter's class, its contexts and features arguments and the policies of the features
 * on the path decide the answer together. The filters all get the fixture's one policies object,
 * which is set up for both modes. Tables pair a path with the expected answers, and a loop asks a
 * freshly created filter for each row.
 */
#include "datamodel/translators/attributefilters.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/featurepolicies_testsupport.h"
#include "datamodel/attributes/listofvaluesitemid.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace DataModelIds;

namespace
{

using TestPolicies = DictionaryFeaturePolicies;

/// The policies of a run-time feature made for a case; every field starts at
/// "takes part in nothing".
struct Policies
{
    // Cases that want a collection or a list of values overwrite this before they call
    // MakeFeature.
    AttributeValueEnum eSyntax = AVTE_OPTION;
    // With this source the inclusive device-capabilities filter refuses the feature;
    // E_CAPSOURCE_DEVICE without the status flag gets it in.
    CapabilitySourceEnum eSource = E_CAPSOURCE_OTHER;
    StatusFlagEnum eStatus = E_NOT_STATUS;
    VpifParticipationEnum eVpif = E_VPIF_NO_PARTICIPATION;
    DevmodeParticipationEnum eDevmode = E_DEVMODE_NO_PARTICIPATION;
    SavedSettingsParticipationEnum eSaved = E_SAVED_SETTINGS_NO_PARTICIPATION;
    // Full validation is what keeps a feature out of the inclusive settings-validation channel,
    // which passes the features that are not validated. So this default, too, means "not in the
    // channel".
    CapabilitiesValidationPolicyEnum eValidation = E_CAPABILITIES_FULLY_VALIDATED;
    ParentTypeEnum eParent = E_NOT_A_PARENT;
    CpssDefinedFlagEnum eCpss = E_NOT_CPSS_DEFINED;
};

// Creates a feature under a fresh name. What Policies does not cover gets a fixed value here;
// among these, DM_MODE_DOC_AND_DEVICE makes the feature belong to both modes, so the mode of a
// channel does not shut it out.
FeatureId MakeFeature(const Policies& o)
{
    // The counter outlives the call and is shared by all tests of the process, so two features do
    // not get the same name even when their policies are equal: the first is
    // test-filter-feature-0, the next test-filter-feature-1.
    static int s_iNext = 0;
    const CVString sName = CVString::Format(u"test-filter-feature-%d", s_iNext++);
    return FeatureId::CreateNewFeature(
        sName, o.eSyntax, DM_MODE_DOC_AND_DEVICE, o.eSource, o.eCpss, E_REQUIRED_MAYBE,
        E_IMMUTABLE_NEVER, o.eStatus, o.eVpif, E_NOT_CODE_DRIVEN, o.eDevmode, o.eSaved,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        E_STOCK_LIST_NO_PARTICIPATION, o.eValidation, E_NOT_STATE_ONLY, o.eParent,
        E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_UNDEFINED, FEAT_ANY,
        nullptr);
}

// Builds a path from the outermost feature to the leaf: PathOf({oRoot, oChild}) is oChild inside
// oRoot. List items cannot be given here; cases that need them push them onto a path by hand.
FeatureIdWithContext PathOf(std::initializer_list<FeatureId> aoFeatures)
{
    FeatureIdWithContext oPath;
    for (const FeatureId& o : aoFeatures)
        oPath.PushFeature(o);
    return oPath;
}

// For features that a filter knows by name, such as those on its fixed lists; MakeFeature cannot
// stand in for them because its names are generated.
FeatureId Named(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

class AttributeFilterTest : public ::testing::Test
{
protected:
    // Builds the filter for a channel, always in device mode. The null check only records a
    // failure and lets the test go on, so a caller that must stop at a null filter has to assert
    // again, as the table test does.
    std::unique_ptr<AttributeFilter> Create(FeaturesParticipatingInFormatEnum e,
                                            IncludeOrExcludeContextsEnum c,
                                            IncludeOrExcludeFeaturesEnum f)
    {
        std::unique_ptr<AttributeFilter> po =
            CreateChannelAttributeFilter(m_oPolicies, DM_MODE_DEVICE, e, c, f);
        EXPECT_NE(po, nullptr);
        return po;
    }

    // A member rather than a local of Create, so that it outlives the filters, which are locals of
    // the test bodies and are gone before the fixture is destroyed.
    TestPolicies m_oPolicies{DM_MODE_DOC_AND_DEVICE};
};

}  // namespace

// Creates a filter for each channel code and compares its dynamic class, its mode, its pass-all
// flag and the two arguments it kept; then asks the same of a clone, except for the two arguments.
TEST_F(AttributeFilterTest, ChannelTableGivesClassModeAndPassAll)
{
    struct Case
    {
        // A number instead of the enum, cast at the call, so that a row can hold any code, such as
        // 0.
        std::int32_t iCode;
        IncludeOrExcludeContextsEnum eContexts;
        IncludeOrExcludeFeaturesEnum eFeatures;
        // A type_info cannot be copied, so the row refers to it; the object that typeid yields
        // lives until the program ends.
        const std::type_info& oClass;
        std::int32_t iMode;
        bool fPassAll;
        // What the filter keeps can differ from what it was given: the row for 222 asks for
        // exclusive contexts and features, and the filter holds inclusive for both.
        IncludeOrExcludeContextsEnum eStoredContexts;
        IncludeOrExcludeFeaturesEnum eStoredFeatures;
    };
    const auto I = IOECONTEXT_INCLUSIVE;
    const auto X = IOECONTEXT_EXCLUSIVE;
    const auto FI = IOEFE_INCLUSIVE;
    const auto FX = IOEFE_EXCLUSIVE;
    // Only rows of AllFeaturesAttributeFilter change their arguments: features always become
    // inclusive there. Code 201 keeps its contexts argument, and exclusive contexts cost it the
    // pass-all flag; 222, 200, 230 and 0 drop that argument as well and pass everything. The rows
    // of the other classes keep both arguments as given.
    const Case aCases[] = {
        {201, I, FX, typeid(AllFeaturesAttributeFilter), 3, true, I, FI},
        {201, X, FX, typeid(AllFeaturesAttributeFilter), 3, false, X, FI},
        {202, X, FX, typeid(SavedSettingsAttributeFilter), 2, false, X, FX},
        {205, I, FI, typeid(SavedSettingsAttributeFilter), 2, false, I, FI},
        {206, I, FI, typeid(DefaultSettingsAttributeFilter), 3, false, I, FI},
        {209, I, FX, typeid(DefaultSettingsAttributeFilter), 3, false, I, FX},
        {210, I, FI, typeid(DriverDefaultsAttributeFilter), 2, false, I, FI},
        {213, X, FI, typeid(DriverDefaultsAttributeFilter), 2, false, X, FI},
        {214, I, FI, typeid(DeviceCapabilitiesAttributeFilter), 2, false, I, FI},
        {215, I, FI, typeid(DeviceDefaultsAttributeFilter), 2, false, I, FI},
        {216, X, FX, typeid(DevModeAttributeFilter), 2, false, X, FX},
        {217, X, FI, typeid(VpifAttributeFilter), 1, false, X, FI},
        {218, X, FI, typeid(VpifAttributeFilter), 1, false, X, FI},
        {219, X, FI, typeid(CbrAttributeFilter), 1, false, X, FI},
        {220, I, FI, typeid(GetJobsAttributeFilter), 1, false, I, FI},
        {221, I, FX, typeid(CustomAttributeFilter), 1, false, I, FX},
        {222, X, FX, typeid(AllFeaturesAttributeFilter), 3, true, I, FI},
        {223, I, FI, typeid(DeviceSettingsAttributeFilter), 2, false, I, FI},
        {224, I, FI, typeid(StockListAttributeFilter), 2, false, I, FI},
        {225, I, FI, typeid(StockListAttributeFilter), 2, false, I, FI},
        {226, I, FI, typeid(SettingsValidationAttributeFilter), 3, false, I, FI},
        {227, I, FI, typeid(UsedBackgroundFormAttributeFilter), 1, false, I, FI},
        {228, I, FI, typeid(FaxPrintAttributeFilter), 1, false, I, FI},
        {229, I, FI, typeid(DriverVersionAttributeFilter), 2, false, I, FI},
        {200, X, FX, typeid(AllFeaturesAttributeFilter), 3, true, I, FI},
        {230, X, FX, typeid(AllFeaturesAttributeFilter), 3, true, I, FI},
        {0, X, FX, typeid(AllFeaturesAttributeFilter), 3, true, I, FI},
    };
    for (const Case& o : aCases)
    {
        // The rows run through the same assertions, so the trace is what tells in a failure which
        // code was at work.
        SCOPED_TRACE(o.iCode);
        const auto po = Create(static_cast<FeaturesParticipatingInFormatEnum>(o.iCode), o.eContexts,
                               o.eFeatures);
        ASSERT_NE(po, nullptr);
        // typeid on a reference to a polymorphic object yields the object's own class; on the
        // smart pointer it would yield the pointer's type.
        const auto& oMade = *po;
        EXPECT_EQ(typeid(oMade), o.oClass);
        EXPECT_EQ(po->GetSpecifiedValuesMode(), o.iMode);
        EXPECT_EQ(po->IsPassAll(), o.fPassAll);
        EXPECT_EQ(po->GetContextsFilter(), o.eStoredContexts);
        EXPECT_EQ(po->GetFeaturesFilter(), o.eStoredFeatures);
        // A clone is of the same class with the same fields.
        const auto poClone = po->Clone();
        const auto& oCloned = *poClone;
        EXPECT_EQ(typeid(oCloned), o.oClass);
        EXPECT_EQ(poClone->GetSpecifiedValuesMode(), o.iMode);
        EXPECT_EQ(poClone->IsPassAll(), o.fPassAll);
    }
}

// With exclusive contexts the all-features filter is no longer pass-all, but the one thing it
// refuses here is a path whose leaf is a CPSS context parent.
TEST_F(AttributeFilterTest, AllFeaturesWithExclusiveContextsRefusesOnlyCpssContextParents)
{
    Policies oCpssParent;
    oCpssParent.eParent = E_CPSS_XXX_CONTEXT_PARENT;
    oCpssParent.eSyntax = AVTE_LISTOFATTRIBUTES;
    const FeatureId oParent = MakeFeature(oCpssParent);
    const FeatureId oPlain = MakeFeature({});
    const auto po = Create(FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE);
    // The second argument says whether the value at the path is a list, as the translator passes
    // it; hence true for the collection and false for the plain leaf below.
    EXPECT_FALSE(po->DoesSettingParticipateInExport(PathOf({oParent}), true));
    EXPECT_FALSE(po->DoesSettingParticipateInImport(PathOf({oParent}), true));
    // The exclusive features filter of the call is ignored.
    EXPECT_TRUE(po->DoesSettingParticipateInExport(PathOf({oPlain}), false));
    // The parent is refused by itself but does not take its child with it, because the leaf is
    // judged.
    EXPECT_TRUE(po->DoesSettingParticipateInImport(PathOf({oParent, oPlain}), false));

    // The same parent passes once contexts are inclusive, which shows that the refusal above came
    // from the contexts argument.
    const auto poInclusive = Create(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_TRUE(poInclusive->DoesSettingParticipateInExport(PathOf({oParent}), true));
}

// An inclusive filter asks whether the leaf takes part in the given direction. An exclusive one
// refuses a path only if the leaf and all its ancestors take part, so one element that does not is
// enough to let the path through.
TEST_F(AttributeFilterTest, DevModeParticipationByDirectionAndFeaturesFilter)
{
    Policies oSaveLoad;
    oSaveLoad.eDevmode = E_DEVMODE_SAVE_AND_LOAD;
    Policies oSaveOnly;
    oSaveOnly.eDevmode = E_DEVMODE_SAVE_ONLY;
    Policies oLoadOnly;
    oLoadOnly.eDevmode = E_DEVMODE_LOAD_ONLY;
    Policies oCollection;
    oCollection.eSyntax = AVTE_LISTOFATTRIBUTES;
    const FeatureId oBoth = MakeFeature(oSaveLoad);
    const FeatureId oSave = MakeFeature(oSaveOnly);
    const FeatureId oLoad = MakeFeature(oLoadOnly);
    const FeatureId oNone = MakeFeature({});
    // MakeFeature reads the policies at the call, so this change reaches only the features made
    // from here on; oBoth keeps its option syntax.
    oSaveLoad.eSyntax = AVTE_LISTOFATTRIBUTES;
    const FeatureId oParticipatingCollection = MakeFeature(oSaveLoad);
    const FeatureId oOtherCollection = MakeFeature(oCollection);

    struct Case
    {
        const char* pszCase;
        IncludeOrExcludeFeaturesEnum eFeatures;
        FeatureIdWithContext oPath;
        bool fExport;
        bool fImport;
    };
    // Take the save-only feature under the exclusive filter: on export the feature and the job
    // root both take part, so it is refused; on import the feature does not load, so it passes. A
    // feature that saves and loads passes both ways inside oOtherCollection, since that collection
    // does not take part.
    const Case aCases[] = {
        {"inclusive, save and load", IOEFE_INCLUSIVE, PathOf({oBoth}), true, true},
        {"inclusive, save only", IOEFE_INCLUSIVE, PathOf({oSave}), true, false},
        {"inclusive, load only", IOEFE_INCLUSIVE, PathOf({oLoad}), false, true},
        {"inclusive, none", IOEFE_INCLUSIVE, PathOf({oNone}), false, false},
        {"inclusive looks at the leaf only", IOEFE_INCLUSIVE, PathOf({oOtherCollection, oBoth}),
         true, true},
        // The only ancestor of a top-level feature is the job root, which
        // takes part: refused.
        {"exclusive, top level taking part", IOEFE_EXCLUSIVE, PathOf({oBoth}), false, false},
        {"exclusive, top level not taking part", IOEFE_EXCLUSIVE, PathOf({oNone}), true, true},
        {"exclusive, save only", IOEFE_EXCLUSIVE, PathOf({oSave}), false, true},
        {"exclusive, child of a collection not taking part", IOEFE_EXCLUSIVE,
         PathOf({oOtherCollection, oBoth}), true, true},
        {"exclusive, child of a collection taking part", IOEFE_EXCLUSIVE,
         PathOf({oParticipatingCollection, oBoth}), false, false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        const auto po = Create(FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE, o.eFeatures);
        EXPECT_EQ(po->DoesSettingParticipateInExport(o.oPath, false), o.fExport);
        EXPECT_EQ(po->DoesSettingParticipateInImport(o.oPath, false), o.fImport);
        // The flag of IsIncluded picks the direction, false for export and true for import, so its
        // answers must match the two direct calls.
        EXPECT_EQ(po->IsIncluded(o.oPath, false), o.fExport);
        EXPECT_EQ(po->IsIncluded(o.oPath, true), o.fImport);
    }
}

// The exclusive filter climbs from the leaf to the root. A list item on the way has no policies of
// its own and must be stepped over: if it counted as an element that does not take part, the path
// would pass.
TEST_F(AttributeFilterTest, ListItemsBetweenSettingsDoNotStopTheClimb)
{
    Policies oSaveLoad;
    oSaveLoad.eDevmode = E_DEVMODE_SAVE_AND_LOAD;
    const FeatureId oChild = MakeFeature(oSaveLoad);
    // Set after oChild was made, so that only the list gets this syntax; both still save and load.
    oSaveLoad.eSyntax = AVTE_LISTOFVALUES;
    const FeatureId oList = MakeFeature(oSaveLoad);
    FeatureIdWithContext oPath(oList);
    // The path becomes list, item 3, child: the item sits between two features that both take
    // part.
    oPath.PushListOfValuesItemId(ListOfValuesItemId(3));
    oPath.PushFeature(oChild);
    const auto po = Create(FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
    EXPECT_FALSE(po->DoesSettingParticipateInExport(oPath, false));
    // An empty path holds nothing that stays out of the channel, so the exclusive filter refuses
    // it too.
    EXPECT_FALSE(po->DoesSettingParticipateInExport(FeatureIdWithContext(), false));
}

// A capability path is handled by class: some filters take or refuse all capabilities according to
// the features argument, some judge the feature the capability belongs to, and some refuse
// capabilities even when inclusive.
TEST_F(AttributeFilterTest, CapabilityPathsByClass)
{
    Policies oDevice;
    oDevice.eSource = E_CAPSOURCE_DEVICE;
    // Copied from oDevice so that the status flag is the only difference; any difference in the
    // answers then comes from that flag.
    Policies oDeviceStatus = oDevice;
    oDeviceStatus.eStatus = E_IS_STATUS;
    const FeatureId oFromDevice = MakeFeature(oDevice);
    const FeatureId oStatus = MakeFeature(oDeviceStatus);
    const CapabilityIdWithContext oDeviceCapability(PathOf({oFromDevice}),
                                                    CAPTYPE_SUPPORTED_VALUES);
    const CapabilityIdWithContext oStatusCapability(PathOf({oStatus}), CAPTYPE_SUPPORTED_VALUES);

    struct Case
    {
        FeaturesParticipatingInFormatEnum eChannel;
        IncludeOrExcludeFeaturesEnum eFeatures;
        // Refers to the two paths above, which outlive the table.
        const CapabilityIdWithContext& oPath;
        bool fExpected;
    };
    const Case aCases[] = {
        // Filters that do not judge capabilities take them all when inclusive ...
        {FPE_DEVMODE_FEATURES, IOEFE_INCLUSIVE, oStatusCapability, true},
        {FPE_ALL_SAVED_SETTINGS_FEATURES, IOEFE_INCLUSIVE, oStatusCapability, true},
        {FPE_DEVICE_FEATURES, IOEFE_INCLUSIVE, oStatusCapability, true},
        // ... and refuse them all when exclusive.
        {FPE_DEVMODE_FEATURES, IOEFE_EXCLUSIVE, oDeviceCapability, false},
        // The device capabilities judge the capability's feature.
        {FPE_DEVCAP_FEATURES, IOEFE_INCLUSIVE, oDeviceCapability, true},
        {FPE_DEVCAP_FEATURES, IOEFE_INCLUSIVE, oStatusCapability, false},
        {FPE_DEVCAP_FEATURES, IOEFE_EXCLUSIVE, oStatusCapability, true},
        {FPE_CBR_FEATURES, IOEFE_INCLUSIVE, oDeviceCapability, false},
        {FPE_DRIVER_VERSION_FEATURES, IOEFE_INCLUSIVE, oDeviceCapability, false},
        // The validator's channel refuses capabilities either way.
        {FPE_SETTINGS_VALIDATION_FEATURES, IOEFE_INCLUSIVE, oDeviceCapability, false},
        {FPE_SETTINGS_VALIDATION_FEATURES, IOEFE_EXCLUSIVE, oDeviceCapability, false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(::testing::Message() << o.eChannel << " " << o.eFeatures);
        const auto po = Create(o.eChannel, IOECONTEXT_INCLUSIVE, o.eFeatures);
        // No class here tells the directions apart for capabilities, so one expected value serves
        // both calls.
        EXPECT_EQ(po->DoesSettingParticipateInExport(o.oPath, false), o.fExpected);
        EXPECT_EQ(po->DoesSettingParticipateInImport(o.oPath, false), o.fExpected);
    }
}

// Some lists hold feature names as their values. The device-capabilities filter judges each named
// feature, and the translator asks it before it adds such a value to a list.
TEST_F(AttributeFilterTest, DeviceCapabilitiesJudgeFeaturesNamedInLists)
{
    Policies oDevice;
    oDevice.eSource = E_CAPSOURCE_DEVICE;
    const FeatureId oFromDevice = MakeFeature(oDevice);
    const FeatureId oOther = MakeFeature({});
    // Used below both as the path of the list and as the path of the item, since the answer is
    // expected to come from the named feature.
    const FeatureIdWithContext oList = PathOf({oOther});
    for (const auto eFeatures : {IOEFE_INCLUSIVE, IOEFE_EXCLUSIVE})
    {
        SCOPED_TRACE(eFeatures);
        const bool fInclusive = eFeatures == IOEFE_INCLUSIVE;
        const auto po = Create(FPE_DEVCAP_FEATURES, IOECONTEXT_INCLUSIVE, eFeatures);
        EXPECT_TRUE(po->FiltersFeaturesNamedInLists());
        // The device feature passes when the filter is inclusive and is refused when it is
        // exclusive; for oOther, whose source is not the device, it is the other way round.
        EXPECT_EQ(po->DoesNamedFeatureParticipateInExport(oList, oList, oFromDevice), fInclusive);
        EXPECT_EQ(po->DoesNamedFeatureParticipateInImport(oList, oList, oOther), !fInclusive);
    }
    const auto poDevMode = Create(FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_FALSE(poDevMode->FiltersFeaturesNamedInLists());
    // oOther does not take part in the DEVMODE, yet its name passes: a filter that does not judge
    // names in lists accepts them all.
    EXPECT_TRUE(poDevMode->DoesNamedFeatureParticipateInExport(oList, oList, oOther));
}

// The filter compares whole paths including the item number: form-name in item 0 of forms-col
// passes, and the same feature in item 1 does not.
TEST_F(AttributeFilterTest, UsedBackgroundFormMatchesTheExactItem)
{
    const FeatureId oForms = Named(u"forms-col");
    FeatureIdWithContext oItem0(oForms);
    oItem0.PushListOfValuesItemId(ListOfValuesItemId(0));
    oItem0.PushFeature(Named(u"form-name"));
    FeatureIdWithContext oItem1(oForms);
    oItem1.PushListOfValuesItemId(ListOfValuesItemId(1));
    oItem1.PushFeature(Named(u"form-name"));
    const auto po =
        Create(FPE_USED_BACKGROUND_FORM_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_TRUE(po->DoesSettingParticipateInExport(oItem0, false));
    EXPECT_TRUE(po->DoesSettingParticipateInImport(oItem0, false));
    EXPECT_FALSE(po->DoesSettingParticipateInExport(oItem1, false));
    // The collection itself has to pass as well, because the translator does not go into a list
    // that the filter refuses.
    EXPECT_TRUE(po->DoesSettingParticipateInExport(PathOf({oForms}), true));
    EXPECT_TRUE(
        po->DoesSettingParticipateInExport(PathOf({Named(u"vdrv-apply-form-pages")}), false));
    EXPECT_FALSE(po->DoesSettingParticipateInExport(PathOf({Named(u"copies")}), false));
    // A clone keeps the fixed paths.
    EXPECT_TRUE(po->Clone()->DoesSettingParticipateInImport(oItem0, false));
}

// Gives the custom filter a list of settings and a match mode, and checks which part of a path is
// compared with the list: the root, the leaf, every element or the first one.
TEST_F(AttributeFilterTest, CustomFilterMatchModes)
{
    Policies oCpss;
    // The first two features are CPSS defined and oChild is not, which is what the rows that
    // require CPSS tell apart.
    oCpss.eCpss = E_IS_CPSS_DEFINED;
    oCpss.eSyntax = AVTE_LISTOFATTRIBUTES;
    const FeatureId oRoot = MakeFeature(oCpss);
    oCpss.eSyntax = AVTE_INTEGER;
    const FeatureId oCpssChild = MakeFeature(oCpss);
    const FeatureId oChild = MakeFeature({});
    const FeatureId oElsewhere = MakeFeature({});
    // The job root is written as a path of its own because a flag of the filter decides whether it
    // is accepted, not the list.
    const FeatureIdWithContext oJob(FeatureId::GetConstantFeatureId(FEAT_JOB));

    struct Case
    {
        const char* pszCase;
        CustomMatchModeEnum eMode;
        bool fCpss;
        bool fJobRoot;
        IncludeOrExcludeFeaturesEnum eFeatures;
        // The pointers refer to the features declared above, which outlive both the table and the
        // filters made in the loop.
        std::vector<const SettingId*> vpoListed;
        FeatureIdWithContext oPath;
        bool fExpected;
    };
    // In "every, exclusive: one missing" the list holds oChild only and the path is oRoot, oChild:
    // the leaf matches but its parent does not, so the path is not refused. With both listed it
    // is. An unknown mode matches nothing, even though oRoot is listed and is the whole path.
    const Case aCases[] = {
        {"root: the root listed",
         CUSTOM_MATCH_ROOT,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oRoot},
         PathOf({oRoot, oChild}),
         true},
        {"root: another root",
         CUSTOM_MATCH_ROOT,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oRoot},
         PathOf({oElsewhere, oChild}),
         false},
        {"root: the job root",
         CUSTOM_MATCH_ROOT,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oRoot},
         oJob,
         true},
        {"root: the job root not accepted",
         CUSTOM_MATCH_ROOT,
         false,
         false,
         IOEFE_INCLUSIVE,
         {&oRoot},
         oJob,
         false},
        {"leaf: the leaf listed",
         CUSTOM_MATCH_LEAF,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oChild},
         PathOf({oElsewhere, oChild}),
         true},
        {"leaf: only the parent listed",
         CUSTOM_MATCH_LEAF,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oRoot},
         PathOf({oRoot, oChild}),
         false},
        {"leaf, exclusive: what is not listed",
         CUSTOM_MATCH_LEAF,
         false,
         true,
         IOEFE_EXCLUSIVE,
         {&oChild},
         PathOf({oElsewhere}),
         true},
        {"leaf, exclusive: what is listed",
         CUSTOM_MATCH_LEAF,
         false,
         true,
         IOEFE_EXCLUSIVE,
         {&oChild},
         PathOf({oChild}),
         false},
        {"leaf: CPSS required, not CPSS",
         CUSTOM_MATCH_LEAF,
         true,
         true,
         IOEFE_INCLUSIVE,
         {&oChild},
         PathOf({oChild}),
         false},
        {"leaf: CPSS required and CPSS",
         CUSTOM_MATCH_LEAF,
         true,
         true,
         IOEFE_INCLUSIVE,
         {&oCpssChild},
         PathOf({oCpssChild}),
         true},
        {"every: all listed",
         CUSTOM_MATCH_EVERY,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oRoot, &oChild},
         PathOf({oRoot, oChild}),
         true},
        {"every: one missing",
         CUSTOM_MATCH_EVERY,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oChild},
         PathOf({oRoot, oChild}),
         false},
        // Exclusive: refused only when the path and every ancestor match.
        {"every, exclusive: path and ancestors listed",
         CUSTOM_MATCH_EVERY,
         false,
         true,
         IOEFE_EXCLUSIVE,
         {&oRoot, &oChild},
         PathOf({oRoot, oChild}),
         false},
        {"every, exclusive: one missing",
         CUSTOM_MATCH_EVERY,
         false,
         true,
         IOEFE_EXCLUSIVE,
         {&oChild},
         PathOf({oRoot, oChild}),
         true},
        {"depth 1: the first listed",
         CUSTOM_MATCH_FIRST_DEPTH,
         false,
         true,
         IOEFE_INCLUSIVE,
         {&oRoot},
         PathOf({oRoot, oChild}),
         true},
        {"unknown mode",
         static_cast<CustomMatchModeEnum>(5),
         false,
         false,
         IOEFE_INCLUSIVE,
         {&oRoot},
         PathOf({oRoot}),
         false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        const auto po = Create(FPE_CUSTOM_FEATURES, IOECONTEXT_INCLUSIVE, o.eFeatures);
        // Create returns the base class, while the lists can be set only on the custom filter; the
        // cast also proves that the channel yields that class.
        auto* poCustom = dynamic_cast<CustomAttributeFilter*>(po.get());
        ASSERT_NE(poCustom, nullptr);
        // Both directions get the same list, mode and flags, so one expected answer holds for
        // export and import.
        poCustom->SetExportSettings(o.vpoListed, o.eMode, o.fCpss, o.fJobRoot);
        poCustom->SetImportSettings(o.vpoListed, o.eMode, o.fCpss, o.fJobRoot);
        EXPECT_EQ(po->DoesSettingParticipateInExport(o.oPath, false), o.fExpected);
        EXPECT_EQ(po->DoesSettingParticipateInImport(o.oPath, false), o.fExpected);
        // Cloned after the settings were made, so the clone has to carry the list, the mode and
        // the flags along.
        EXPECT_EQ(po->Clone()->DoesSettingParticipateInImport(o.oPath, false), o.fExpected);
    }
}

// Export and import keep separate lists: a feature listed for one direction is refused in the
// other.
TEST_F(AttributeFilterTest, CustomFilterDirectionsAreIndependent)
{
    const FeatureId oExported = MakeFeature({});
    const FeatureId oImported = MakeFeature({});
    // Built directly, not through Create, so that the setters can be called without a cast.
    CustomAttributeFilter oFilter(m_oPolicies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    oFilter.SetExportSettings({&oExported}, CUSTOM_MATCH_LEAF, false, true);
    oFilter.SetImportSettings({&oImported}, CUSTOM_MATCH_LEAF, false, true);
    EXPECT_TRUE(oFilter.DoesSettingParticipateInExport(PathOf({oExported}), false));
    EXPECT_FALSE(oFilter.DoesSettingParticipateInImport(PathOf({oExported}), false));
    EXPECT_TRUE(oFilter.DoesSettingParticipateInImport(PathOf({oImported}), false));
    // The lists only grow.
    oFilter.SetExportSettings({&oImported}, CUSTOM_MATCH_LEAF, false, true);
    // The second call named only oImported, yet oExported still passes: a call adds to the list
    // and does not replace it.
    EXPECT_TRUE(oFilter.DoesSettingParticipateInExport(PathOf({oExported}), false));
    EXPECT_TRUE(oFilter.DoesSettingParticipateInExport(PathOf({oImported}), false));
}

// A GetJobs filter to which nothing has been added accepts the job root and job-object-attributes,
// and nothing else that is tried here.
TEST_F(AttributeFilterTest, FreshGetJobsFilterTakesOnlyTheTwoRoots)
{
    const FeatureId oJobObject = Named(u"job-object-attributes");
    const FeatureId oCopies = Named(u"copies");
    const auto po = Create(FPE_GET_JOBS_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_TRUE(po->DoesSettingParticipateInExport(
        FeatureIdWithContext(FeatureId::GetConstantFeatureId(FEAT_JOB)), true));
    EXPECT_TRUE(po->DoesSettingParticipateInImport(PathOf({oJobObject}), true));
    // Standing below an accepted root is not enough; the leaf itself has to be accepted.
    EXPECT_FALSE(po->DoesSettingParticipateInExport(PathOf({oJobObject, oCopies}), false));
    EXPECT_FALSE(po->DoesSettingParticipateInImport(PathOf({oJobObject, oCopies}), false));
    EXPECT_FALSE(po->DoesSettingParticipateInExport(PathOf({oCopies}), false));
}

// Only a managed context parent answers yes to both questions. The translator asks them when it
// decides whether to reset a collection to its initial value and whether to unspecify it after the
// import.
TEST_F(AttributeFilterTest, ContextParentTests)
{
    Policies oManaged;
    oManaged.eParent = E_MANAGED_CONTEXT_PARENT;
    oManaged.eSyntax = AVTE_LISTOFATTRIBUTES;
    // Copied from the managed one, so the two parents differ in their parent type alone.
    Policies oUnmanaged = oManaged;
    oUnmanaged.eParent = E_UNMANAGED_CONTEXT_PARENT;
    const FeatureId oManagedParent = MakeFeature(oManaged);
    const FeatureId oUnmanagedParent = MakeFeature(oUnmanaged);
    // The feature is a managed parent, but this path names a capability of it, which is not a
    // context parent.
    const CapabilityIdWithContext oCapability(PathOf({oManagedParent}), CAPTYPE_SUPPORTED_VALUES);

    const auto po = Create(FPE_DEVMODE_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_TRUE(po->IsManagedContextParentSetting(PathOf({oManagedParent})));
    EXPECT_TRUE(po->IsParticipatingContextParentSetting(PathOf({oManagedParent})));
    EXPECT_FALSE(po->IsManagedContextParentSetting(PathOf({oUnmanagedParent})));
    EXPECT_FALSE(po->IsParticipatingContextParentSetting(PathOf({oUnmanagedParent})));
    EXPECT_FALSE(po->IsManagedContextParentSetting(oCapability));

    // These two classes answer no even for a managed parent, so an import through them neither
    // resets nor unspecifies such a collection.
    for (const auto eChannel : {FPE_USER_STOCK_LIST_FEATURES, FPE_SETTINGS_VALIDATION_FEATURES})
    {
        SCOPED_TRACE(eChannel);
        const auto poNone = Create(eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        EXPECT_FALSE(poNone->IsManagedContextParentSetting(PathOf({oManagedParent})));
        EXPECT_FALSE(poNone->IsParticipatingContextParentSetting(PathOf({oManagedParent})));
    }
}

// Each class has its own fixed list of names. job-password and vdrv-lanfax-firsttime tell the
// lists apart; copies is the control that must be on none of those tried.
TEST_F(AttributeFilterTest, ListedFeaturesByClass)
{
    const FeatureIdWithContext oPassword = PathOf({Named(u"job-password")});
    const FeatureIdWithContext oFirstTime = PathOf({Named(u"vdrv-lanfax-firsttime")});
    const FeatureIdWithContext oCopies = PathOf({Named(u"copies")});
    struct Case
    {
        FeaturesParticipatingInFormatEnum eChannel;
        bool fPassword;
        bool fFirstTime;
    };
    const Case aCases[] = {
        {FPE_ALL_SAVED_SETTINGS_FEATURES, true, false},
        {FPE_ALL_DEFAULT_SETTINGS_FEATURES, true, true},
        {FPE_DEVMODE_FEATURES, true, true},
        {FPE_FAX_PRINT_FEATURES, false, false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.eChannel);
        const auto po = Create(o.eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        EXPECT_EQ(po->IsListedFeature(oPassword), o.fPassword);
        EXPECT_EQ(po->IsListedFeature(oFirstTime), o.fFirstTime);
        EXPECT_FALSE(po->IsListedFeature(oCopies));
    }
}

// Create asks for device mode each time, so the channel has to bring its own mode. A feature of
// both modes that saves and loads must pass in all four channels.
TEST_F(AttributeFilterTest, SavedSettingsFollowTheChannelMode)
{
    Policies oSaved;
    oSaved.eSaved = E_SAVED_SETTINGS_SAVE_AND_LOAD;
    const FeatureId oFeature = MakeFeature(oSaved);  // a feature of both modes
    for (const auto eChannel :
         {FPE_ALL_SAVED_SETTINGS_FEATURES, FPE_SAVED_SETTINGS_DOCUMENT_FEATURES,
          FPE_SAVED_SETTINGS_DEVICE_FEATURES, FPE_SAVED_SETTINGS_FEATURES})
    {
        SCOPED_TRACE(eChannel);
        const auto po = Create(eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        EXPECT_TRUE(po->DoesSettingParticipateInExport(PathOf({oFeature}), false));
        EXPECT_TRUE(po->DoesSettingParticipateInImport(PathOf({oFeature}), false));
    }
    // Without a saved-settings policy the feature is refused, so the passes above do not come from
    // the mode alone.
    const FeatureId oNotSaved = MakeFeature({});
    const auto po = Create(FPE_SAVED_SETTINGS_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_FALSE(po->DoesSettingParticipateInExport(PathOf({oNotSaved}), false));
}

// The file channel and the print channel read the same policy with different tests: an export-only
// feature is taken by the file export alone, a print-only one by the print channel alone.
TEST_F(AttributeFilterTest, VpifChannelsUseTheirOwnTests)
{
    Policies oExportOnly;
    oExportOnly.eVpif = E_VPIF_EXPORT_ONLY;
    Policies oPrintOnly;
    oPrintOnly.eVpif = E_VPIF_PRINT_ONLY;
    const FeatureId oExport = MakeFeature(oExportOnly);
    const FeatureId oPrint = MakeFeature(oPrintOnly);
    const auto poFile = Create(FPE_VPIF_FILE_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    const auto poPrint = Create(FPE_VPIF_PRINT_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_TRUE(poFile->DoesSettingParticipateInExport(PathOf({oExport}), false));
    EXPECT_FALSE(poFile->DoesSettingParticipateInImport(PathOf({oExport}), false));
    EXPECT_FALSE(poFile->DoesSettingParticipateInExport(PathOf({oPrint}), false));
    EXPECT_TRUE(poPrint->DoesSettingParticipateInExport(PathOf({oPrint}), false));
    // Unlike the file channel, the print channel takes its feature in both directions.
    EXPECT_TRUE(poPrint->DoesSettingParticipateInImport(PathOf({oPrint}), false));
    EXPECT_FALSE(poPrint->DoesSettingParticipateInImport(PathOf({oExport}), false));
}

// The sense is turned round here: an inclusive filter takes the features whose capabilities are
// not validated and refuses the validated ones.
TEST_F(AttributeFilterTest, ValidationFilterTestsTheValidationPolicy)
{
    Policies oNotValidated;
    oNotValidated.eValidation = E_CAPABILITIES_NOT_VALIDATED;
    const FeatureId oFree = MakeFeature(oNotValidated);
    // The default policies mean full validation, so this is the feature that must be refused.
    const FeatureId oChecked = MakeFeature({});
    const auto po = Create(FPE_SETTINGS_VALIDATION_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_TRUE(po->DoesSettingParticipateInExport(PathOf({oFree}), false));
    EXPECT_FALSE(po->DoesSettingParticipateInImport(PathOf({oChecked}), false));
    const auto* poValidation = dynamic_cast<const SettingsValidationAttributeFilter*>(po.get());
    ASSERT_NE(poValidation, nullptr);
    // Through an inclusive filter the answer has to be the one the policies object gives by
    // itself.
    EXPECT_EQ(poValidation->IsSupportValidated(PathOf({oChecked})),
              m_oPolicies.IsSupportForFeatureValidated(PathOf({oChecked})));
    EXPECT_FALSE(poValidation->AreValuesValidated(PathOf({oFree})));
}

// GetValidation answers two questions in one call and must agree with the two single calls. Five
// policies, two parent types, two paths and four filters make 80 combinations.
TEST_F(AttributeFilterTest, ValidationFilterAnswersBothQuestionsAtOnceAsItAnswersEach)
{
    // Every validation policy, at the top level and inside the effective
    // collection (477), through filters of inclusive and exclusive features
    // and contexts, for a plain feature and for a context feature (which an
    // exclusive context filter leaves out).
    const FeatureId oEffective(FEAT_VDRV_EFFECTIVE_COL);
    for (const CapabilitiesValidationPolicyEnum ePolicy :
         {E_CAPABILITIES_NOT_VALIDATED, E_CAPABILITIES_FULLY_VALIDATED,
          E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL,
          E_CAPABILITIES_ONLY_CHILDREN_VALIDATED, E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED})
    {
        for (const ParentTypeEnum eParent : {E_NOT_A_PARENT, E_CPSS_XXX_CONTEXT_PARENT})
        {
            Policies oPolicies;
            oPolicies.eValidation = ePolicy;
            oPolicies.eParent = eParent;
            const FeatureId oFeature = MakeFeature(oPolicies);
            // The paths have one and two elements, and their length is used below to tell whether
            // the feature is inside the effective collection.
            for (const FeatureIdWithContext& oPath :
                 {PathOf({oFeature}), PathOf({oEffective, oFeature})})
            {
                for (const auto& [eContexts, eFeatures] :
                     {std::pair{IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE},
                      std::pair{IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE},
                      std::pair{IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE},
                      std::pair{IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE}})
                {
                    SCOPED_TRACE(testing::Message()
                                 << "policy " << ePolicy << ", parent type " << eParent
                                 << ", depth " << oPath.GetNumberOfElements() << ", contexts "
                                 << eContexts << ", features " << eFeatures);
                    const auto po = Create(FPE_SETTINGS_VALIDATION_FEATURES, eContexts, eFeatures);
                    const auto* poValidation =
                        dynamic_cast<const SettingsValidationAttributeFilter*>(po.get());
                    ASSERT_NE(poValidation, nullptr);
                    bool fSupport = false;
                    bool fValues = false;
                    poValidation->GetValidation(oPath, fSupport, fValues);
                    EXPECT_EQ(fSupport, poValidation->IsSupportValidated(oPath));
                    EXPECT_EQ(fValues, poValidation->AreValuesValidated(oPath));
                    // Handed the leaf's own feature id, the answers are the same.
                    bool fSupportOfLeaf = !fSupport;
                    // Both results start as the opposite of what is expected, so an overload that
                    // failed to write one of them would be noticed.
                    bool fValuesOfLeaf = !fValues;
                    poValidation->GetValidation(oPath, oFeature, fSupportOfLeaf, fValuesOfLeaf);
                    EXPECT_EQ(fSupportOfLeaf, fSupport);
                    EXPECT_EQ(fValuesOfLeaf, fValues);
                    // For the other three filters only the agreement of the calls is checked; the
                    // expected values below hold for the fully inclusive one.
                    if (eContexts != IOECONTEXT_INCLUSIVE || eFeatures != IOEFE_INCLUSIVE)
                        continue;
                    // Through the inclusive filter, the policy alone decides.
                    const bool fInEffective = oPath.GetNumberOfElements() == 2;
                    // With the policy that depends on the effective collection, the path of one
                    // element gives false for both questions and the path of two elements gives
                    // true for both.
                    const bool fAll =
                        ePolicy == E_CAPABILITIES_FULLY_VALIDATED ||
                        (ePolicy == E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL &&
                         fInEffective);
                    // The two partial policies mirror each other: "all but value" validates the
                    // support and not the values, "only children" the values and not the support.
                    EXPECT_EQ(fSupport, fAll || ePolicy == E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED);
                    EXPECT_EQ(fValues, fAll || ePolicy == E_CAPABILITIES_ONLY_CHILDREN_VALIDATED);
                }
            }
        }
    }
}

// The mode belongs to each filter object: writing 3 on the clone must leave the 2 that the channel
// gave the original.
TEST_F(AttributeFilterTest, ModeWrittenOnACloneLeavesTheOriginal)
{
    const auto po = Create(FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    const auto poClone = po->Clone();
    poClone->SetSpecifiedValuesMode(3);
    EXPECT_EQ(po->GetSpecifiedValuesMode(), 2);
    EXPECT_EQ(poClone->GetSpecifiedValuesMode(), 3);
}
