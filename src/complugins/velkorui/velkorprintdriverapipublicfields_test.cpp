// Tests of Apply and the public DEVMODE fields: the data model's own copies,
// collation, colour and sides that a session changed reach dmCopies,
// dmCollate, dmColor and dmDuplex, through the core driver's copies setting where the data model
// has it, directly where it has none of the core driver's settings.
#include "complugins/velkorui/velkorprintdriverapi_testsupport.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "platform/modules/moduleloader.h"
#include "platform/presenter/ipresenter.h"
#include "platform/testing/recordingpresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr std::int32_t kNormal = VelkorPrintDriverApiHandler::kNormalCallerA;
constexpr auto FEAT_MS_COPIES = FEAT_VDRV_MS_COPIES;
constexpr auto VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr auto VAL_TWO_SIDED_LONG = VAL_TWO_SIDED_LONG_EDGE;
constexpr auto VAL_MONOCHROME_GRAYSCALE = VAL_VDRV_MS_COLOR_MODE_MONOCHROME_GRAYSCALE;
// The dmFields bit that marks dmCollate as valid.
constexpr DWORD kDmCollate = 0x8000;

FeatureIdWithContext Root(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

/// A printer with copies 1 to 999, collation, colour and sides; with `fCoreCopies`
/// also the core driver's copies (1 to 99), which it writes into dmCopies as
/// the DEVMODE bridge does.
class CopiesFeatureManager final : public IWorkflowFeatureManager, public DataSource
{
public:
    // Keeps a reference to the DEVMODE, not a copy, so the VDevmode must outlive this manager.
    CopiesFeatureManager(VDevmode& oDevmode, bool fCoreCopies)
        : m_oDevmode(oDevmode), m_fCoreCopies(fCoreCopies)
    {
    }

    // Plays the bridge: copies the core driver's setting from the data model into dmCopies.
    // Without that setting it leaves the DEVMODE alone, so a dmCopies that changes in those cases
    // was written by the code under test.
    void SetCurrentMsSettingsFromDataModel(FeatureServices& oServices, int, bool) override
    {
        DEVMODEW* poDevmode = m_oDevmode.GetPublicDevmode();
        if (poDevmode == nullptr || !m_fCoreCopies)
            return;
        int iCopies = 1;
        oServices.GetIntegerFeature(Root(FEAT_MS_COPIES))
            ->GetValue(iCopies, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        // The narrowing to short loses nothing, as the setting's range ends at 99.
        poDevmode->dmCopies = static_cast<short>(iCopies);
        // dmCopies counts for a reader of the DEVMODE when its bit in dmFields is set, so the two
        // are written together.
        poDevmode->dmFields |= DM_COPIES;
    }
    void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices&, int) override {}
    DataSource& GetDataSourcePart() override { return *this; }

    // Declares the root features first, then their ranges and values, then the standard defaults.
    // A feature added here needs its entry in the root list as well as its capability and default.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (tagFeatureEnum e :
             {FEAT_COPIES, FEAT_SHEET_COLLATE, FEAT_SIDES, FEAT_COLOR_EFFECTS_TYPE})
            oRoot.AddFeature(e);
        if (m_fCoreCopies)
            oRoot.AddFeature(FEAT_MS_COPIES);
        // The empty path stands for the root collection, so these features have no parent.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddIntegerRangeCapability(Root(FEAT_COPIES), 1, 999);
        oCaps.AddOptionsCapability(Root(FEAT_SHEET_COLLATE),
                                   {ValueId(VAL_COLLATED), ValueId(VAL_UNCOLLATED)}, false);
        oCaps.AddOptionsCapability(Root(FEAT_SIDES),
                                   {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG)}, false);
        oCaps.AddOptionsCapability(Root(FEAT_COLOR_EFFECTS_TYPE),
                                   {ValueId(VAL_COLOR), ValueId(VAL_MONOCHROME_GRAYSCALE)}, false);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetIntegerValue(Root(FEAT_COPIES), 1);
        oDefaults.SetOptionValue(Root(FEAT_SHEET_COLLATE), ValueId(VAL_COLLATED));
        oDefaults.SetOptionValue(Root(FEAT_SIDES), ValueId(VAL_ONE_SIDED));
        oDefaults.SetOptionValue(Root(FEAT_COLOR_EFFECTS_TYPE), ValueId(VAL_COLOR));
        // The core range ends at 99 while the data model's own copies go to 999. That gap is what
        // the case with 500 copies uses.
        if (m_fCoreCopies)
        {
            oCaps.AddIntegerRangeCapability(Root(FEAT_MS_COPIES), 1, 99);
            oDefaults.SetIntegerValue(Root(FEAT_MS_COPIES), 1);
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    VDevmode& m_oDevmode;
    bool m_fCoreCopies;
};

class SettingsApiPublicFieldsTest : public testing::Test
{
protected:
    // The stored DEVMODE has to exist before the printers are seeded with it.
    void SetUp() override
    {
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        platform::IPresenter::SetForTesting(&m_oPresenter);
        m_oStored = workflowmergetest::MakeStandInDevmode();
        settingsapitest::SeedPrinters(m_oStored);
    }
    // Takes the presenter out again while m_oPresenter still exists, so no pointer to a destroyed
    // fixture member is left behind.
    void TearDown() override
    {
        platform::IPresenter::SetForTesting(nullptr);
        WorkflowObject::SetLibraryFolderForTesting(CVString());
    }

    static IVelkorDriverSettingsHelper* Create(bool fCoreCopies)
    {
        // The flag is captured by value, so the factory does not depend on this call's stack frame
        // whenever it runs.
        return settingsapitest::Create(
            [fCoreCopies](VDevmode& oDevmode)
            {
                return std::unique_ptr<IWorkflowFeatureManager>(
                    std::make_unique<CopiesFeatureManager>(oDevmode, fCoreCopies));
            });
    }

    /// The user's stored default DEVMODE.
    static std::vector<BYTE> StoredUserDefault()
    {
        HANDLE h = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(platform::OpenPrinter(u"Api", &h, nullptr), 0u);
        const ByteBuffer o = Printer::GetRawUserDefaultDevmode(h);
        platform::ClosePrinter(h);
        return std::vector<BYTE>(o.begin(), o.end());
    }
    // A view into the vector's bytes, not a copy: the result is valid as long as the vector lives
    // and is not resized.
    static const DEVMODEW& Public(const std::vector<BYTE>& v)
    {
        return *reinterpret_cast<const DEVMODEW*>(v.data());
    }

    platform::RecordingPresenter m_oPresenter;
    ByteBuffer m_oStored;
};

TEST_F(SettingsApiPublicFieldsTest, ChangedSettingsReachTheirPublicFieldsOnApply)
{
    const DEVMODEW& oBefore = *reinterpret_cast<const DEVMODEW*>(m_oStored.data());
    const struct
    {
        const char* pszCase;
        bool fCoreCopies;
        // Keyword and value pairs for SetStringOrKeywordValue, set before the integers.
        std::vector<std::pair<std::u16string, std::u16string>> vStrings;
        std::vector<std::pair<std::u16string, int>> vIntegers;
        short iCopies;  ///< dmCopies afterwards, -1: as before
        // Expected dmCollate, where 0 is uncollated; -1 means as before.
        short iCollate;
        // Expected dmDuplex, where 1 is one-sided; -1 means as before.
        short iDuplex;
        // Expected dmColor, where 1 is monochrome. The default of -1 lets a row that says nothing
        // of colour leave it out.
        short iColor = -1;
    } aCases[] = {
        // No core-driver settings in the data model: written directly.
        {"copies", false, {}, {{u"copies", 3}}, 3, -1, -1},
        {"uncollated", false, {{u"sheet-collate", u"uncollated"}}, {}, -1, 0, -1},
        {"one-sided over the stored long edge", false, {{u"sides", u"one-sided"}}, {}, -1, -1, 1},
        {"nothing changed", false, {}, {}, -1, -1, -1},
        {"copies first specified", false, {}, {{u"copies", 1}}, 1, -1, -1},
        {"monochrome",
         false,
         {{u"color-effects-type", u"monochrome-grayscale"}},
         {},
         -1,
         -1,
         -1,
         1},
        {"sides set to what was stored",
         false,
         {{u"sides", u"two-sided-long-edge"}},
         {},
         -1,
         -1,
         -1},
        // With the core driver's copies: through it, as the bridge writes it.
        {"copies through the core setting", true, {}, {{u"copies", 3}}, 3, -1, -1},
        {"the core setting alone", true, {}, {{u"vdrv-ms-copies", 4}}, 4, -1, -1},
        {"beyond the core setting's range", true, {}, {{u"copies", 500}}, 1, -1, -1},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Seeds again for each row, since the Apply of the row before has changed the stored
        // default.
        settingsapitest::SeedPrinters(m_oStored);
        IVelkorDriverSettingsHelper* poApi = Create(oCase.fCoreCopies);
        ASSERT_EQ(poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
        // Loads the data model as it was stored.
        std::int32_t iCopies = 0;
        BYTE bSpecified = 0;
        ASSERT_EQ(poApi->GetIntValue(u"copies", &iCopies, &bSpecified), S_OK);
        for (const auto& [sKey, sValue] : oCase.vStrings)
            ASSERT_EQ(poApi->SetStringOrKeywordValue(sKey.c_str(), sValue.c_str()), S_OK);
        for (const auto& [sKey, iValue] : oCase.vIntegers)
            ASSERT_EQ(poApi->SetIntValue(sKey.c_str(), iValue), S_OK);
        // With the core setting, 500 copies fit the range up to 999 but not the one up to 99, and
        // the row expects dmCopies to be 1, the core default.
        ASSERT_EQ(poApi->Apply(), S_OK);
        poApi->Release();

        const std::vector<BYTE> vAfter = StoredUserDefault();
        const DEVMODEW& oAfter = Public(vAfter);
        // A negative expectation compares with the seeded DEVMODE, so each row also checks that
        // the fields it does not name are unchanged.
        EXPECT_EQ(oAfter.dmCopies, oCase.iCopies < 0 ? oBefore.dmCopies : oCase.iCopies);
        EXPECT_EQ(oAfter.dmCollate, oCase.iCollate < 0 ? oBefore.dmCollate : oCase.iCollate);
        EXPECT_EQ(oAfter.dmDuplex, oCase.iDuplex < 0 ? oBefore.dmDuplex : oCase.iDuplex);
        EXPECT_EQ(oAfter.dmColor, oCase.iColor < 0 ? oBefore.dmColor : oCase.iColor);
        // The dmFields bits are checked just for the fields a row names; a row with -1 says
        // nothing about the bit.
        if (oCase.iCopies >= 0)
        {
            EXPECT_NE(oAfter.dmFields & DM_COPIES, 0u);
        }
        if (oCase.iCollate >= 0)
        {
            EXPECT_NE(oAfter.dmFields & kDmCollate, 0u);
        }
        if (oCase.iDuplex >= 0)
        {
            EXPECT_NE(oAfter.dmFields & DM_DUPLEX, 0u);
        }
        if (oCase.iColor >= 0)
        {
            EXPECT_NE(oAfter.dmFields & DM_COLOR, 0u);
        }
    }
}

TEST_F(SettingsApiPublicFieldsTest, ACallersDevmodeGetsTheCopiesWithinItsOwnBytes)
{
    // A copy of its own, so the change can be told apart from the stored DEVMODE compared at the
    // end.
    ByteBuffer oCaller = m_oStored;
    const std::size_t cbCaller = oCaller.size();
    IVelkorDriverSettingsHelper* poApi = Create(false);
    // The session works on the caller's bytes, which must stay in place until it is released.
    ASSERT_EQ(poApi->CreateDevmodeSessionObject(kNormal, u"Api",
                                                reinterpret_cast<DEVMODEW*>(oCaller.data())),
              S_OK);
    ASSERT_EQ(poApi->SetIntValue(u"copies", 2), S_OK);
    ASSERT_EQ(poApi->Apply(), S_OK);
    poApi->Release();
    ASSERT_EQ(oCaller.size(), cbCaller);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(oCaller.data())->dmCopies, 2);
    // The printer's stored DEVMODEs stay as they were.
    EXPECT_EQ(Public(StoredUserDefault()).dmCopies,
              reinterpret_cast<const DEVMODEW*>(m_oStored.data())->dmCopies);
}

}  // namespace
