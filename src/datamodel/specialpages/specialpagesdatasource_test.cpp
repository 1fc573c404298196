/*
 * Builds data models from a scripted capabilities source and checks what they then hold for
 * special pages: cover options, summary flags, the defaults of an insert, and whether a driver
 * version calls for an upgrade. The fixture owns the string loader and the source that the models
 * are built from, so each test keeps its model in a local that goes away before them. A test that
 * changes settings calls NotifyObservers before it reads a flag. The version test needs no
 * capabilities and works on a model that was not populated.
 */
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/specialpages/specialpages.h"
#include "utilities/utilitiesdll/driverversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace handlerstest;

using DataModelIds::FEAT_COVER_BACK;
using DataModelIds::FEAT_PAGE_OVERRIDES;
using DataModelIds::FEAT_PAGES;
constexpr auto FEAT_AFTER = DataModelIds::FEAT_INSERT_AFTER_PAGE_NUMBER;
constexpr auto FEAT_COUNT = DataModelIds::FEAT_INSERT_COUNT;
constexpr auto FEAT_COVER_OPTIONS = DataModelIds::FEAT_VDRV_COVER_OPTIONS;
constexpr auto FEAT_ONE_OR_MORE_EXCEPTIONS = DataModelIds::FEAT_VDRV_ONE_OR_MORE_EXCEPTIONS;
constexpr auto FEAT_ONE_OR_MORE_INSERTS = DataModelIds::FEAT_VDRV_ONE_OR_MORE_INSERTS;
constexpr auto FEAT_PAGES_COL = DataModelIds::FEAT_VDRV_PAGE_INSERTS_PAGES_COL;
constexpr auto FEAT_AFTER_INDEX = DataModelIds::FEAT_VDRV_PAGE_INSERTS_AFTER_INDEX;
constexpr auto FEAT_INSERT_BEFORE_ONE = DataModelIds::FEAT_VDRV_INSERT_BEFORE_ONE;

/// A real data model populated from a capabilities script. The declaration
/// of the cover option's default is delivered once more than the repeat
/// guard lets through, so this bench does not count the guard's drops.
class SpecialPagesDataSourceTest : public ::testing::Test
{
protected:
    // Makes a manager with no capabilities loaded yet; UpgradeByDriverVersion uses it as it is,
    // and PopulatedModel fills it.
    std::unique_ptr<DataModelManager> NewModel()
    {
        return std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(u"/data"), m_oStrings,
                                                  nullptr, false, false);
    }
    std::unique_ptr<DataModelManager> PopulatedModel(ScriptedCapabilitiesSource& oSource,
                                                     bool fOwnSources)
    {
        std::unique_ptr<DataModelManager> po = NewModel();
        // The vector lives only for this call, while the source it points to belongs to the
        // caller.
        std::vector<DataSource*> vpo{&oSource};
        po->PopulateFromSourceData(vpo, fOwnSources);
        return po;
    }

    /// A model whose capabilities support the given root features.
    std::unique_ptr<DataModelManager> Model(std::vector<std::int32_t> viSupported)
    {
        // The source is kept in the fixture so that it outlives this call. Another call destroys
        // the earlier source, so a test that needs two models ends the scope of the first before
        // it asks for the second.
        m_poSource = std::make_unique<ScriptedCapabilitiesSource>(std::vector<CapabilityRow>{
            {FeatureIdWithContext(), Capability::SupportedFeatures, std::move(viSupported)}});
        return PopulatedModel(*m_poSource, true);
    }

    // Collects the enum values of the options offered at a root feature, in the order they are
    // delivered; the tests compare that order too.
    static std::vector<std::int32_t> Options(DataModelManager& oModel, tagFeatureEnum e)
    {
        std::vector<ValueId> vo;
        oModel.GetCapabilitiesManagerRef().GetOptions(Path({e}), vo);
        std::vector<std::int32_t> vi;
        vi.reserve(vo.size());
        for (const ValueId& o : vo)
            vi.push_back(o.GetValueEnum());
        return vi;
    }

    static bool Flag(DataModelManager& oModel, tagFeatureEnum e)
    {
        // The result of GetBooleanValue is not checked: f starts as false, so a flag for which
        // nothing is written reads the same as one stored as false.
        bool f = false;
        oModel.GetCurrentSettingsRef().GetBooleanValue(Path({e}), f);
        return f;
    }

    // m_oStrings is constructed from m_oProduct, and members are built in the order of
    // declaration, so m_oProduct has to stay ahead of it.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    std::unique_ptr<ScriptedCapabilitiesSource> m_poSource;
};

TEST_F(SpecialPagesDataSourceTest, CoverOptionsFollowTheSupportedCovers)
{
    {
        const auto po = Model({FEAT_COVER_FRONT});
        EXPECT_EQ(Options(*po, FEAT_COVER_OPTIONS), (std::vector<std::int32_t>{7760, 7761}));
        ValueId o;
        // An assertion and not an expectation: without a specified default the value in o would
        // not be worth comparing.
        ASSERT_EQ(po->GetDefaultSettingsRef()
                      .GetSettings(DEFAULT_SETTINGS_ACTIVE)
                      .GetOptionValue(Path({FEAT_COVER_OPTIONS}), o),
                  SETTING_SPECIFIED);
        EXPECT_EQ(o.GetValueEnum(), 7760);
    }
    {
        // Adding the back cover keeps the first two options and appends 7762, 7763 and 7764.
        const auto po = Model({FEAT_COVER_FRONT, FEAT_COVER_BACK});
        EXPECT_EQ(Options(*po, FEAT_COVER_OPTIONS),
                  (std::vector<std::int32_t>{7760, 7761, 7762, 7763, 7764}));
    }
}

TEST_F(SpecialPagesDataSourceTest, SummaryFlagsFollowTheLists)
{
    const auto po = Model({FEAT_PAGE_OVERRIDES, FEAT_INSERT_SHEET});
    Settings& oCurrent = po->GetCurrentSettingsRef();
    EXPECT_FALSE(Flag(*po, FEAT_ONE_OR_MORE_EXCEPTIONS));

    // One page range in item 0 is enough to raise the flag, but it is read only after
    // NotifyObservers.
    oCurrent.SetListOfRangeValues(Path({FEAT_PAGE_OVERRIDES, Level::Item(0), FEAT_PAGES}),
                                  {PageRange(2, 3)});
    po->NotifyObservers();
    EXPECT_TRUE(Flag(*po, FEAT_ONE_OR_MORE_EXCEPTIONS));
    // Emptying the list has to take the flag back again, so the flag is tested in both directions.
    oCurrent.DeleteAllListItems(Path({FEAT_PAGE_OVERRIDES}));
    po->NotifyObservers();
    EXPECT_FALSE(Flag(*po, FEAT_ONE_OR_MORE_EXCEPTIONS));

    // An insert after page 3, then one before page one.
    const auto Entry = [](std::uint32_t uItem, tagFeatureEnum e) {
        // Entry(1, FEAT_AFTER) gives FEAT_INSERT_SHEET, item 1, FEAT_PAGES_COL, item 0,
        // FEAT_AFTER: each insert has its own list of page entries, of which only the first is
        // filled here.
        return Path({FEAT_INSERT_SHEET, Level::Item(uItem), FEAT_PAGES_COL, Level::Item(0), e});
    };
    oCurrent.SetIntegerValue(Entry(0, FEAT_AFTER), 3);
    oCurrent.SetIntegerValue(Entry(0, FEAT_COUNT), 1);
    oCurrent.SetIntegerValue(Entry(0, FEAT_AFTER_INDEX), 0);
    po->NotifyObservers();
    EXPECT_TRUE(Flag(*po, FEAT_ONE_OR_MORE_INSERTS));
    EXPECT_FALSE(Flag(*po, FEAT_INSERT_BEFORE_ONE));
    // An after page of 0 means the place before page one. Item 0 with its 3 left that flag down,
    // so item 1 is what raises it.
    oCurrent.SetIntegerValue(Entry(1, FEAT_AFTER), 0);
    oCurrent.SetIntegerValue(Entry(1, FEAT_COUNT), 1);
    oCurrent.SetIntegerValue(Entry(1, FEAT_AFTER_INDEX), 0);
    po->NotifyObservers();
    EXPECT_TRUE(Flag(*po, FEAT_INSERT_BEFORE_ONE));
}

TEST_F(SpecialPagesDataSourceTest, TheDefaultPageEntryOfAnInsert)
{
    const auto po = Model({FEAT_INSERT_SHEET});
    const std::unique_ptr<ListOfFeaturesRef> poDefaults = po->GetDefaultSettings();
    const std::unique_ptr<FeatureIdWithContext> poEntry =
        poDefaults->GetAppropriateFeatureForDefaults(Path({FEAT_INSERT_SHEET, FEAT_PAGES_COL}));
    ASSERT_NE(poEntry, nullptr);
    const Settings& oDefaults = po->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE);
    for (const auto& [eMember, uExpected] :
         {std::pair{FEAT_COUNT, 1u}, std::pair{FEAT_AFTER, 1u}, std::pair{FEAT_AFTER_INDEX, 0u}})
    {
        // Each member starts from a fresh copy, because PushSetting extends the path in place.
        FeatureIdWithContext oPath = *poEntry;
        oPath.PushSetting(FeatureId(eMember));
        // 99 is none of the expected values, so a read that leaves u untouched fails the second
        // check.
        std::uint32_t u = 99;
        EXPECT_EQ(oDefaults.GetIntegerValue(oPath, u), SETTING_SPECIFIED) << eMember;
        EXPECT_EQ(u, uExpected) << eMember;
    }
}

TEST_F(SpecialPagesDataSourceTest, UpgradeByDriverVersion)
{
    struct Case
    {
        const char* pszName;
        KindOfDriverDataEnum eKind;
        DriverVersion oVersion;  ///< all zero: none stored
        bool fUpgrade;
    };
    // The rows pin down the borders: 5125.300 itself needs an upgrade while 5125.500 does not, so
    // the lower end of that range is excluded; 5129 needs one again and 5130.1 does not. The VPIF
    // row carries the running build, which needs none as VSDF, so there the kind alone decides.
    const Case aCases[] = {
        {"the running build", KIND_OF_DRIVER_DATA_VSDF, gkoCurrentBuildDriverVersion, false},
        {"5129", KIND_OF_DRIVER_DATA_VSDF, DriverVersion(5129, 0, 0, 0), true},
        {"inside 5125.300-5126", KIND_OF_DRIVER_DATA_VSDF, DriverVersion(5125, 500, 0, 0), false},
        {"5125.300 itself", KIND_OF_DRIVER_DATA_VSDF, DriverVersion(5125, 300, 0, 0), true},
        {"5130 and later", KIND_OF_DRIVER_DATA_VSDF, DriverVersion(5130, 1, 0, 0), false},
        {"kind 3 always", KIND_OF_DRIVER_DATA_VPIF, gkoCurrentBuildDriverVersion, true},
        {"no version", KIND_OF_DRIVER_DATA_VSDF, DriverVersion(), true},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        std::unique_ptr<DataModelManager> po = NewModel();
        // An all-zero version leaves both features unset, so that row tests a model without a
        // stored version and not one that stores zeros.
        if (!(c.oVersion == DriverVersion()))
        {
            LONG lHigh = 0;
            LONG lLow = 0;
            c.oVersion.GetLongComponents(lHigh, lLow);
            po->GetIntegerFeature(
                  FeatureIdWithContext(FeatureId(DataModelIds::FEAT_VDRV_DRIVER_VERSION_HIGH)))
                ->SetValue(lHigh);
            po->GetIntegerFeature(
                  FeatureIdWithContext(FeatureId(DataModelIds::FEAT_VDRV_DRIVER_VERSION_LOW)))
                ->SetValue(lLow);
        }
        const DriverVersionAttributes oAttributes(po->GetCurrentSettingsRef(), c.eKind);
        EXPECT_EQ(SpecialPagesDataSource::IsUpgradeNeeded(&oAttributes), c.fUpgrade);
    }
    // With no attributes to judge by, an upgrade is expected, as it is for a missing version.
    EXPECT_TRUE(SpecialPagesDataSource::IsUpgradeNeeded(nullptr));
}

}  // namespace
