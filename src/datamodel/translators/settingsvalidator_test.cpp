/*
 * Exercises capability validation through a whole DataModelManager instead of calling the
 * validator directly. A small in-memory data source states the capabilities, the fixture populates
 * a model from it, and a test writes values into the current settings store.
 * ExecuteCapabilitiesValidationOnSettings then runs with a mode and an enforcement level, and the
 * store is read back. Values are written after the model is populated, so the explicit validation
 * call is the one that judges them. Tests that also look at reports register a recording observer
 * after their setup writes and count what it saw once NotifyObservers has run.
 */
#include "datamodel/translators/settingsvalidator.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/handlers/featurehandlers.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settings_testsupport.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DataModelIds;
using settingstest::Feat;
using settingstest::Path;

namespace
{

constexpr auto FEAT_TRIM_WIDTH = FEAT_BOOKLET_TRIM_WIDTH;  // a length, validated
constexpr auto VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr auto VAL_TWO_SIDED_LONG = VAL_TWO_SIDED_LONG_EDGE;
// Left out of the options the data source lists for "sides", so tests hold it when they need an
// unlisted value.
constexpr auto VAL_TWO_SIDED_SHORT = VAL_TWO_SIDED_SHORT_EDGE;
constexpr auto VAL_NA_LETTER = VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr auto VAL_ISO_A4 = VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;

/// Supports "copies" in a given range, "sides" with two options, "output-bin"
/// with no list of options and "media-col" with "media-size-name"; "sides"
/// and the collection's "media-size-name" are required on request.
class RangeDataSource final : public InertDataSource
{
public:
    RangeDataSource(std::int32_t iMin, std::int32_t iMax, bool fSidesRequired, double dMinMm,
                    double dMaxMm)
        : m_iMin(iMin),
          m_iMax(iMax),
          m_fSidesRequired(fSidesRequired),
          m_dMinMm(dMinMm),
          m_dMaxMm(dMaxMm)
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (tagFeatureEnum e :
             {FEAT_COPIES, FEAT_SIDES, FEAT_OUTPUT_BIN, FEAT_MEDIA_COL, FEAT_TRIM_WIDTH})
            oRoot.AddFeature(e);
        // An empty path names the root. FEAT_JOB_NAME is not in this list, which is why tests can
        // use it as an unsupported text.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        // "media-col" lists a single member, so "copies" is unsupported inside the collection
        // although the root supports it.
        oCaps.AddListOfFeaturesSupportedCapability(Path({Feat(FEAT_MEDIA_COL)}),
                                                   FeatureId(FEAT_MEDIA_SIZE_NAME), false);
        oCaps.AddIntegerRangeCapability(Path({Feat(FEAT_COPIES)}), m_iMin, m_iMax);
        oCaps.AddDimensionRangeCapability(Path({Feat(FEAT_TRIM_WIDTH)}),
                                          Dimension(m_dMinMm, Dimension::UNITS_MILLIMETERS),
                                          Dimension(m_dMaxMm, Dimension::UNITS_MILLIMETERS));
        // The order matters: for a required "sides" the first option listed is the replacement, so
        // VAL_ONE_SIDED has to stay in front for the expected values to hold.
        oCaps.AddOptionsCapability(Path({Feat(FEAT_SIDES)}),
                                   {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG)}, false);
        // VAL_ISO_A4 must stay listed, because the enforcement test holds it in the collection and
        // expects the value to survive validation.
        oCaps.AddOptionsCapability(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_SIZE_NAME)}),
                                   {ValueId(VAL_NA_LETTER), ValueId(VAL_ISO_A4)}, false);
        // One flag switches on two requirements, one at the root and one inside "media-col", so a
        // test that asks for "sides" gets a required "media-size-name" as well.
        if (m_fSidesRequired)
        {
            oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), FeatureId(FEAT_SIDES),
                                                      false);
            oCaps.AddListOfFeaturesRequiredCapability(Path({Feat(FEAT_MEDIA_COL)}),
                                                      FeatureId(FEAT_MEDIA_SIZE_NAME), false);
        }
    }

private:
    // Signed, while the setting itself is written and read as unsigned. A negative minimum is how
    // a test puts 0 inside the range.
    std::int32_t m_iMin;
    std::int32_t m_iMax;
    bool m_fSidesRequired;
    double m_dMinMm;
    double m_dMaxMm;
};

/// Writes `n` top-level texts that the root does not support into `oStore`
/// and gives their paths.
std::vector<FeatureIdWithContext> WriteUnsupportedTexts(Settings& oStore, std::size_t n)
{
    std::vector<FeatureIdWithContext> voUnsupported;
    // Walks the feature numbers from 1 to 3999 and stops as soon as `n` texts are written. If the
    // numbers run out first the result is shorter than `n`, so callers check its size before
    // relying on it.
    for (int i = 1; i < 4000 && voUnsupported.size() < n; ++i)
    {
        const auto e = static_cast<tagFeatureEnum>(i);
        // The existence test comes first, since the loop's numbers have gaps and a FeatureId is
        // built from the number further down. Features the root supports are passed over because
        // validation would keep them.
        if (!FeatureId::DoesFeatureIdExist(e) || e == FEAT_COPIES || e == FEAT_SIDES ||
            e == FEAT_TRIM_WIDTH)
            continue;
        // A feature with an is-supported capability of its own is answered
        // by it, not by the collection's list.
        const auto veTypes = CapabilityId::GetCapabilityTypes(e);
        if (std::find(veTypes.begin(), veTypes.end(), CAPTYPE_IS_SUPPORTED) != veTypes.end())
            continue;
        const FeatureId oFeature(e);
        // Keeps plain string features, so that SetStringValue fits them. Parents and status
        // features are left out, since the callers want simple settings whose absence afterwards
        // can be put down to missing support.
        if (oFeature.GetSyntax() != AVTE_STRING || oFeature.GetParentTypeEnum() != E_NOT_A_PARENT ||
            oFeature.GetStatusFlagEnum() == E_IS_STATUS)
            continue;
        // A path made of a single feature lies at the root. The same stored path is used for the
        // write and later for the look-up.
        voUnsupported.emplace_back(oFeature);
        oStore.SetStringValue(voUnsupported.back(), CVString(u"unsupported"));
    }
    return voUnsupported;
}

class SettingsValidatorTest : public ::testing::Test
{
protected:
    // Builds and populates a new model, so changes to one model's store or capabilities do not
    // reach the next case. The arguments are positional: a test that cares about the length range
    // alone still has to pass the three before it, as in Model(1, 999, false, 5, 10).
    std::unique_ptr<DataModelManager> Model(std::int32_t iMin = 1, std::int32_t iMax = 999,
                                            bool fSidesRequired = false, double dMinMm = -50,
                                            double dMaxMm = 50)
    {
        auto po = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                     nullptr, false, false);
        // The source is a local handed over by pointer, and the returned model outlives it. It can
        // therefore serve the PopulateFromSourceData call below and nothing later.
        RangeDataSource oSource(iMin, iMax, fSidesRequired, dMinMm, dMaxMm);
        std::vector<DataSource*> vpoSources{&oSource};
        po->PopulateFromSourceData(vpoSources, false);
        return po;
    }

    /// 100 unsupported texts and a supported integer out of its range at the root.
    void ValidateALargeList(bool fCopyBack);

    // Must be declared before m_oStrings, which is constructed from it; members are initialised in
    // the order of their declaration.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
};

}  // namespace

TEST_F(SettingsValidatorTest, IntegersOutsideTheirRangeAreCorrectedOnlyWhenResolving)
{
    struct Case
    {
        std::int32_t iMin, iMax, iMode;
        std::uint32_t uHeld, uExpected;
    };
    // A value that is too large does not go to the nearest bound: 15 against 1..10 becomes 1, not
    // 10.
    const Case aCases[] = {
        {1, 10, 1, 15, 1},   // 0 outside the range: the minimum
        {-5, 10, 1, 15, 0},  // 0 inside the range
        {1, 10, 2, 15, 1},   // mode 2 resolves too
        {1, 10, 1, 5, 5},    // inside: unchanged
        {1, 10, 3, 15, 15},  // mode 3 changes nothing
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(testing::Message() << o.iMin << ".." << o.iMax << " mode " << o.iMode);
        std::unique_ptr<DataModelManager> poModel = Model(o.iMin, o.iMax);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        oCurrent.SetIntegerValue(Path({Feat(FEAT_COPIES)}), o.uHeld);
        poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, o.iMode, 1);
        // The -5..10 row expects 0, which is also what `u` starts with. The check of the returned
        // state is what shows that a value was really there, and that a corrected setting stays
        // specified.
        std::uint32_t u = 0;
        EXPECT_EQ(oCurrent.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u), SETTING_SPECIFIED);
        EXPECT_EQ(u, o.uExpected);
    }
}

TEST_F(SettingsValidatorTest, EachValidationReadsTheRangeTheCapabilitiesHoldThen)
{
    // Population validated "copies" against 1..10; each later validation
    // meets the range as it is then, whether look-ups copy back or not.
    struct Step
    {
        const char* pszChange;
        bool fRestate;            ///< whether the range is stated again before the validation
        std::int32_t iMin, iMax;  ///< the range stated
        std::uint32_t uExpected;
    };
    // The rows run in order on one model and build on each other: "unchanged again" relies on the
    // 20..30 stated in the row before it. Rows that do not restate the range carry 0, 0 as filler,
    // which is never used as a range.
    const Step aSteps[] = {
        {"unchanged", false, 0, 0, 1},
        {"restated", true, 20, 30, 20},
        {"unchanged again", false, 0, 0, 20},
        {"restated below zero", true, -5, 10, 0},
        {"widened past the value", true, 1, 100, 15},
    };
    for (const bool fCopyBack : {false, true})
    {
        SCOPED_TRACE(fCopyBack ? "copy-back" : "no copy-back");
        std::unique_ptr<DataModelManager> poModel = Model(1, 10);
        CapabilitiesManager& oCapabilities = poModel->GetCapabilitiesManagerRef();
        // Set before the first validation of the pass, so that the five steps run with the same
        // look-up behaviour.
        oCapabilities.SetCopyBack(fCopyBack);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
        for (const Step& o : aSteps)
        {
            SCOPED_TRACE(o.pszChange);
            if (o.fRestate)
                oCapabilities.AddIntegerRangeCapability(oCopies, o.iMin, o.iMax);
            // Written again in each step because the previous validation may have corrected it.
            // Otherwise "unchanged again" would meet the 20 left by the step before, which already
            // lies in 20..30, and would show nothing about the range being read.
            oCurrent.SetIntegerValue(oCopies, 15);
            poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 1);
            std::uint32_t u = 0;
            EXPECT_EQ(oCurrent.GetIntegerValue(oCopies, u), SETTING_SPECIFIED);
            EXPECT_EQ(u, o.uExpected);
        }
    }
}

TEST_F(SettingsValidatorTest, UnlistedOptionsBecomeUnsetOrTheFirstListedForARequiredFeature)
{
    struct Case
    {
        bool fRequired;
        tagValueEnum eHeld, eExpected;
    };
    // In the last row the held value is not an unlisted option but VAL_UNSPECIFIED: a required
    // feature is given the first listed option in that case too.
    const Case aCases[] = {
        {false, VAL_TWO_SIDED_SHORT, VAL_UNSPECIFIED},
        {true, VAL_TWO_SIDED_SHORT, VAL_ONE_SIDED},
        {false, VAL_TWO_SIDED_LONG, VAL_TWO_SIDED_LONG},
        {true, VAL_UNSPECIFIED, VAL_ONE_SIDED},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(testing::Message() << o.fRequired << " " << o.eHeld);
        std::unique_ptr<DataModelManager> poModel = Model(1, 999, o.fRequired);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        oCurrent.SetOptionValue(Path({Feat(FEAT_SIDES)}), ValueId(o.eHeld));
        poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 1);
        ValueId oSides;
        // The returned state is not looked at, because one of the rows ends unset; the comparison
        // is on the value alone.
        oCurrent.GetOptionValue(Path({Feat(FEAT_SIDES)}), oSides);
        EXPECT_EQ(oSides.GetValueEnum(), o.eExpected);
    }
}

TEST_F(SettingsValidatorTest, AnOptionWithoutAListOfSupportedValuesKeepsItsValue)
{
    // The root supports "sides" and "output-bin", but only "sides" has a list
    // of supported values: "output-bin" has nothing to be checked against
    // and keeps its value, while "sides" is still held to its list.
    struct Case
    {
        const char* pszCase;
        tagFeatureEnum eFeature;
        tagValueEnum eHeld, eExpected;
        bool fRequired;
    };
    // The second row checks that a required list at the root, which names "sides", does not make
    // validation fill in or replace "output-bin". The third is the counterpart that shows
    // validation did act on options.
    const Case aCases[] = {
        {"output-bin, no list", FEAT_OUTPUT_BIN, VAL_STACKER, VAL_STACKER, false},
        {"output-bin, no list, the root requires sides", FEAT_OUTPUT_BIN, VAL_STACKER, VAL_STACKER,
         true},
        {"sides, not listed", FEAT_SIDES, VAL_TWO_SIDED_SHORT, VAL_UNSPECIFIED, false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        std::unique_ptr<DataModelManager> poModel = Model(1, 999, o.fRequired);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        const FeatureIdWithContext oPath = Path({Feat(o.eFeature)});
        oCurrent.SetOptionValue(oPath, ValueId(o.eHeld));
        poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 1);
        ValueId oValue;
        const SettingStateEnum eState = oCurrent.GetOptionValue(oPath, oValue);
        EXPECT_EQ(oValue.GetValueEnum(), o.eExpected);
        // The state is checked where the value is meant to be kept; for a value that was replaced
        // by VAL_UNSPECIFIED the test leaves the state open.
        if (o.eExpected == o.eHeld)
        {
            EXPECT_EQ(eState, SETTING_SPECIFIED);
        }
    }
}

TEST_F(SettingsValidatorTest, UnsupportedSettingsAreRemovedAndASpecifiedParentIsReported)
{
    // The same feature is supported at the root, so its removal here shows that support is decided
    // by the full path and not by the feature alone.
    const FeatureIdWithContext oInside = Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)});
    struct Case
    {
        const char* pszCase;
        bool fParentSpecified;
        std::int32_t iMode;
        bool fRemoved;
        std::size_t nParentReports;
    };
    // The first two rows differ in the parent's flag alone. The member is removed in both, but the
    // collection is reported once when it is specified and not at all when it is unspecified.
    const Case aCases[] = {
        {"specified collection (code 2)", true, 1, true, 1},
        {"unspecified collection (code 1)", false, 1, true, 0},
        {"mode 3", true, 3, false, 0},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        std::unique_ptr<DataModelManager> poModel = Model();
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        oCurrent.SetIntegerValue(oInside, 2);
        oCurrent.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), CVString(u"unsupported"));
        // Set after the member is written, so that the write cannot change the flag the case
        // depends on.
        oCurrent.SetIsSpecified(Path({Feat(FEAT_MEDIA_COL)}), o.fParentSpecified);
        settingstest::RecordingObserver oSeen;
        // Registered after the setup writes and before validation, so the counts reflect what
        // validation stages. The mode 3 row, which changes nothing, accordingly expects no
        // reports.
        poModel->RegisterObserver(oSeen, SETTINGS_CURRENT,
                                  FeatureIdWithContext(FeatureId(FEAT_ANY)),
                                  FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
        poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, o.iMode, 1);
        // Delivers the staged notifications; the counts below have to be read after this call.
        poModel->NotifyObservers();
        std::uint32_t u = 0;
        EXPECT_EQ(oCurrent.GetIntegerValue(oInside, u) == SETTING_ABSENT, o.fRemoved);
        CVString s;
        EXPECT_EQ(oCurrent.GetStringValue(Path({Feat(FEAT_JOB_NAME)}), s) == SETTING_ABSENT,
                  o.fRemoved);
        EXPECT_EQ(oSeen.Count(Path({Feat(FEAT_MEDIA_COL)})), o.nParentReports);
        // A removed setting's staged notifications are revoked: observers
        // hear of the collection, never of a setting that is gone.
        EXPECT_EQ(oSeen.Count(oInside), 0u);
        // The observer is declared after the model and is therefore destroyed before it. It is
        // taken off with the same arguments it was registered with, so that the model does not
        // keep a reference to a dead object.
        poModel->UnregisterObserver(
            oSeen, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEAT_ANY)),
            FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    }
}

TEST_F(SettingsValidatorTest, LengthsOutsideTheirRangeTakeZeroOrTheMinimum)
{
    struct Case
    {
        double dMin, dMax, dHeld, dExpected;
    };
    // Both sides of the range lead to the same replacement: against 5..10 mm, 20 and 2 each become
    // 5. With -10..10 the range contains zero, so 20 becomes 0, and 7 inside 5..10 is left alone.
    const Case aCases[] = {{5, 10, 20, 5}, {-10, 10, 20, 0}, {5, 10, 7, 7}, {5, 10, 2, 5}};
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(testing::Message() << o.dMin << ".." << o.dMax << " mm, " << o.dHeld);
        std::unique_ptr<DataModelManager> poModel = Model(1, 999, false, o.dMin, o.dMax);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        oCurrent.SetDimensionValue(Path({Feat(FEAT_TRIM_WIDTH)}),
                                   Dimension(o.dHeld, Dimension::UNITS_MILLIMETERS));
        poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 1);
        Dimension oValue;
        EXPECT_EQ(oCurrent.GetDimensionValue(Path({Feat(FEAT_TRIM_WIDTH)}), oValue),
                  SETTING_SPECIFIED);
        EXPECT_EQ(oValue, Dimension(o.dExpected, Dimension::UNITS_MILLIMETERS));
    }
}

TEST_F(SettingsValidatorTest, EveryAttributeOfALargeListIsValidatedOnce)
{
    // A root of many buckets: the walk over it meets every attribute, the
    // unsupported ones go after it, and the one supported integer is
    // corrected once; whether the root's supported features are gathered for
    // the walk (without copy-back) or asked of the sets each time (with it).
    for (const bool fCopyBack : {false, true})
    {
        SCOPED_TRACE(fCopyBack ? "copy-back" : "no copy-back");
        ValidateALargeList(fCopyBack);
    }
}

// Returns void because ASSERT_EQ leaves the function with a plain return. A failed assertion ends
// this helper only, and the calling loop goes on to the other copy-back setting.
void SettingsValidatorTest::ValidateALargeList(bool fCopyBack)
{
    std::unique_ptr<DataModelManager> poModel = Model(1, 10);
    poModel->GetCapabilitiesManagerRef().SetCopyBack(fCopyBack);
    Settings& oCurrent = poModel->GetCurrentSettingsRef();
    const std::vector<FeatureIdWithContext> voUnsupported = WriteUnsupportedTexts(oCurrent, 100);
    ASSERT_EQ(voUnsupported.size(), 100u);
    // Lies outside the model's 1..10, which does not contain 0, so the minimum 1 is expected among
    // the hundred removals.
    oCurrent.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 15);
    poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 1);
    CVString s;
    for (const FeatureIdWithContext& oPath : voUnsupported)
        EXPECT_EQ(oCurrent.GetStringValue(oPath, s), SETTING_ABSENT)
            << oPath.GetSetting().GetFeatureEnum();
    std::uint32_t u = 0;
    EXPECT_EQ(oCurrent.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 1u);
}

TEST_F(SettingsValidatorTest, EnforcementDecidesWhoMarksTheRequiredMembersOfSpecifiedCollections)
{
    // The root requires "sides" and "media-col" requires "media-size-name";
    // both are held unspecified. Enforcement 2 marks them specified while
    // resolving; enforcement 3 reports the specified collections newly
    // specified instead, the root among them, and the required-feature
    // handler then marks the members of both; enforcement 1 does neither. An
    // unspecified "media-col" is never marked nor reported.
    const FeatureIdWithContext oSides = Path({Feat(FEAT_SIDES)});
    const FeatureIdWithContext oCollection = Path({Feat(FEAT_MEDIA_COL)});
    const FeatureIdWithContext oMember = Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_SIZE_NAME)});
    struct Case
    {
        std::int32_t iMode, iEnforce;
        bool fCollectionSpecified;
        bool fSidesSpecified, fMemberSpecified;
        std::size_t nCollectionReports, nRootReports;
    };
    // The columns are mode, enforcement, collection specified, then the expected flags and report
    // counts. In {3, 3} validation repairs nothing yet still reports, so the handler marks both
    // members. In {1, 2, false} "sides" is marked because its list is the root, while
    // "media-size-name" is not, because its collection is unspecified. {1, 3, false} likewise
    // reports the root but not the collection.
    const Case aCases[] = {
        {1, 1, true, false, false, 0, 0}, {2, 1, true, false, false, 0, 0},
        {3, 1, true, false, false, 0, 0}, {1, 2, true, true, true, 0, 0},
        {2, 2, true, true, true, 0, 0},   {3, 2, true, false, false, 0, 0},
        {1, 3, true, true, true, 1, 1},   {2, 3, true, true, true, 1, 1},
        {3, 3, true, true, true, 1, 1},   {1, 2, false, true, false, 0, 0},
        {1, 3, false, true, false, 0, 1},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mode " << o.iMode << ", enforcement " << o.iEnforce
                     << (o.fCollectionSpecified ? "" : ", collection unspecified"));
        std::unique_ptr<DataModelManager> poModel = Model(1, 999, true);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        oCurrent.SetIsSpecified(oCollection, o.fCollectionSpecified);
        // Lets the handlers react to the collection's flag before the members are written. Left
        // until later, the required-feature handler could mark the members after they were set
        // unspecified below.
        poModel->NotifyObservers();
        oCurrent.SetOptionValue(oSides, ValueId(VAL_ONE_SIDED));
        // Has to follow the write, because setting an option leaves it specified. The value stays
        // in the store and just the flag is cleared.
        oCurrent.SetIsSpecified(oSides, false);
        oCurrent.SetOptionValue(oMember, ValueId(VAL_ISO_A4));
        oCurrent.SetIsSpecified(oMember, false);
        poModel->NotifyObservers();
        // Guards the starting point: a member that was already specified would let the rows that
        // expect marking pass without any work by validation.
        ASSERT_FALSE(oCurrent.IsSettingSpecified(oMember));
        settingstest::RecordingObserver oSeen;
        poModel->RegisterObserver(oSeen, SETTINGS_CURRENT,
                                  FeatureIdWithContext(FeatureId(FEAT_ANY)),
                                  FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
        poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, o.iMode, o.iEnforce);
        poModel->NotifyObservers();
        EXPECT_EQ(oCurrent.IsSettingSpecified(oSides), o.fSidesSpecified);
        ValueId oValue;
        oCurrent.GetOptionValue(oSides, oValue);
        // Marking a setting specified must not touch its value; both values are listed options, so
        // validation has no reason to replace them.
        EXPECT_EQ(oValue.GetValueEnum(), VAL_ONE_SIDED);
        EXPECT_EQ(oCurrent.IsSettingSpecified(oMember), o.fMemberSpecified);
        oCurrent.GetOptionValue(oMember, oValue);
        EXPECT_EQ(oValue.GetValueEnum(), VAL_ISO_A4);
        // Counts this one kind of change, so that other reports about the collection do not enter
        // the result.
        EXPECT_EQ(oSeen.Count(oCollection, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
                  o.nCollectionReports);
        EXPECT_EQ(oSeen.Count(FeatureIdWithContext(), FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
                  o.nRootReports);
        // A member that gets marked is reported exactly once, whether validation marked it
        // (enforcement 2) or the handler did (enforcement 3).
        EXPECT_EQ(oSeen.Count(oSides), o.fSidesSpecified ? 1u : 0u);
        EXPECT_EQ(oSeen.Count(oMember), o.fMemberSpecified ? 1u : 0u);
        poModel->UnregisterObserver(
            oSeen, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEAT_ANY)),
            FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    }
}

TEST_F(SettingsValidatorTest, MembersAreJudgedAtTheirOwnPathsHoweverTheStoreNamesThem)
{
    // The root's plain members and an unmanaged collection are named directly
    // (their feature under the list's path), "media-col" has a path of its
    // own; the members of both collections are named directly again under
    // them. Each member is judged at its own path, whatever came before it.
    std::unique_ptr<DataModelManager> poModel = Model(1, 10);
    // FEAT_ANY stands for "none found yet". The loop stops at the first feature that fits, and the
    // assertion after it fails the test if there is none, instead of letting it run without its
    // collection.
    tagFeatureEnum eCollection = FEAT_ANY;
    for (int i = 3; i < 4000 && eCollection == FEAT_ANY; ++i)
    {
        const auto e = static_cast<tagFeatureEnum>(i);
        if (!FeatureId::DoesFeatureIdExist(e) || e == FEAT_MEDIA_COL)
            continue;
        const FeatureId oFeature(e);
        if (oFeature.GetSyntax() == AVTE_LISTOFATTRIBUTES &&
            oFeature.GetParentTypeEnum() == E_UNMANAGED_CONTEXT_PARENT &&
            oFeature.GetStatusFlagEnum() != E_IS_STATUS &&
            Settings::NamesFeatureChildDirectly(FeatureIdWithContext(), oFeature))
            eCollection = e;
    }
    ASSERT_NE(eCollection, FEAT_ANY);
    CapabilitiesManager& oCaps = poModel->GetCapabilitiesManagerRef();
    // The root already has a supported list from population, and the checks at the end need
    // "copies" to be still on it. This call therefore has to extend that list, not replace it.
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(eCollection),
                                               true);
    // Supports "copies" here and leaves out FEAT_JOB_NAME, so the chosen collection keeps its
    // integer and loses its text, while "media-col" loses both.
    oCaps.AddListOfFeaturesSupportedCapability(Path({Feat(eCollection)}), FeatureId(FEAT_COPIES),
                                               false);

    Settings& oCurrent = poModel->GetCurrentSettingsRef();
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    const FeatureIdWithContext oName = Path({Feat(FEAT_JOB_NAME)});
    const FeatureIdWithContext oCopiesInCollection = Path({Feat(eCollection), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oNameInCollection = Path({Feat(eCollection), Feat(FEAT_JOB_NAME)});
    const FeatureIdWithContext oCopiesInMedia = Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oNameInMedia = Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_JOB_NAME)});
    oCurrent.SetIntegerValue(oCopies, 15);
    oCurrent.SetStringValue(oName, CVString(u"unsupported"));
    // 3 also lies within the root's 1..10, so the case turns on whether the member is supported
    // and not on its value.
    oCurrent.SetIntegerValue(oCopiesInCollection, 3);
    oCurrent.SetStringValue(oNameInCollection, CVString(u"unsupported here"));
    oCurrent.SetIntegerValue(oCopiesInMedia, 3);
    oCurrent.SetStringValue(oNameInMedia, CVString(u"unsupported here"));
    poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 1);

    struct Case
    {
        const char* pszCase;
        const FeatureIdWithContext* poPath;
        bool fKept;
    };
    const Case aCases[] = {
        {"root text", &oName, false},
        {"integer in the collection", &oCopiesInCollection, true},
        {"text in the collection", &oNameInCollection, false},
        {"integer in media-col", &oCopiesInMedia, false},
        {"text in media-col", &oNameInMedia, false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        // FindValue gives null for a setting that is gone, so one comparison covers the kept and
        // the removed rows.
        EXPECT_EQ(oCurrent.FindValue(*o.poPath) != nullptr, o.fKept);
    }
    std::uint32_t u = 0;
    EXPECT_EQ(oCurrent.GetIntegerValue(oCopies, u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 1u);
}

TEST_F(SettingsValidatorTest, MembershipIsAnsweredWhateverTheSpanOfTheSupportedNumbers)
{
    // A run-time feature numbered near the compiled-in ones leaves the
    // root's supported numbers within a small span, one numbered far above
    // them does not; either way it and "copies" (the lowest supported
    // number) are kept and the unsupported texts go.
    for (const bool fFar : {false, true})
    {
        SCOPED_TRACE(fFar ? "far" : "near");
        std::unique_ptr<DataModelManager> poModel = Model(1, 10);
        // The counter is static and the jump is not undone, so it outlasts this model. The near
        // pass must come first, or its feature would be numbered far away too.
        if (fFar)
            FeatureId::m_sfeNextAvailablePrivateFeatureEnum.fetch_add(200000);
        const FeatureId oDevice = poModel->GetCapabilitiesManagerRef().CreateDeviceFeature(
            CVString(fFar ? u"test-device-text-numbered-far" : u"test-device-text-numbered-near"),
            AVTE_STRING, CpssSyntax(CpssSyntax::ECPSS_TEXT), DM_MODE_DOCUMENT, true);
        // Confirms that the two passes really differ: the distance from "copies" exceeds 65536 in
        // the far pass, helped by the jump of 200000, and stays at or below it in the near one.
        ASSERT_EQ(oDevice.GetFeatureEnum() - FEAT_COPIES > 65536, fFar);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        const FeatureIdWithContext oDevicePath{oDevice};
        oCurrent.SetStringValue(oDevicePath, CVString(u"kept"));
        // Inside 1..10, so validation has nothing to correct and the check below is about "copies"
        // being recognised as supported.
        oCurrent.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 5);
        const std::vector<FeatureIdWithContext> voUnsupported = WriteUnsupportedTexts(oCurrent, 20);
        ASSERT_EQ(voUnsupported.size(), 20u);
        poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 1);
        CVString s;
        EXPECT_EQ(oCurrent.GetStringValue(oDevicePath, s), SETTING_SPECIFIED);
        std::uint32_t u = 0;
        EXPECT_EQ(oCurrent.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u), SETTING_SPECIFIED);
        for (const FeatureIdWithContext& oPath : voUnsupported)
            EXPECT_EQ(oCurrent.GetStringValue(oPath, s), SETTING_ABSENT)
                << oPath.GetSetting().GetFeatureEnum();
    }
}
