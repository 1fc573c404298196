// Tests of the settings API's helper and alias keywords and its support
// queries, each on a printer whose data model offers exactly the features
// and values of the case.
#include "complugins/velkorui/velkorprintdriverapi_testsupport.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/velkorui/velkorprintdriverapihelpers_internal.h"
#include "complugins/velkorui/velkorprintdriverapioffer_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/attributestringconverter.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "deviceinterface/dcpupdatehandler_testsupport.h"
#include "environment/productdata.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/presenter/ipresenter.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/recordingpresenter.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
namespace R = SettingsApiResult;
using settingsapitest::Narrow;
constexpr std::int32_t kNormal = VelkorPrintDriverApiHandler::kNormalCallerA;

using settingsapitest::OfferFeatureManager;
using settingsapitest::PathOf;
using settingsapitest::PrinterOffer;

class SettingsApiHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        platform::IPresenter::SetForTesting(&m_oPresenter);
        m_oStored = workflowmergetest::MakeStandInDevmode();
        settingsapitest::SeedPrinters(m_oStored);
    }
    void TearDown() override
    {
        Close();
        platform::IPresenter::SetForTesting(nullptr);
        WorkflowObject::SetLibraryFolderForTesting(CVString());
    }

    void Close()
    {
        if (m_poApi != nullptr)
            m_poApi->Release();
        m_poApi = nullptr;
    }

    /// Opens a session of the kind on a printer offering what the case gives.
    void Open(const PrinterOffer& oOffer, DWORD dwKind = SETTINGS_SESSION_PREFERENCES)
    {
        Close();
        m_poApi =
            settingsapitest::Create([oOffer](VDevmode&) -> std::unique_ptr<IWorkflowFeatureManager>
                                    { return std::make_unique<OfferFeatureManager>(oOffer); });
        const HRESULT hr = dwKind == SETTINGS_SESSION_PROPERTIES
                               ? m_poApi->CreatePrinterPropertiesSessionObject(kNormal, u"Api")
                               : m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api");
        ASSERT_EQ(hr, S_OK);
    }

    FeatureServices& Services()
    {
        FeatureServices* po = nullptr;
        EXPECT_EQ(dynamic_cast<VelkorPrintDriverApiHandler*>(m_poApi)->GetFeatureServices(po),
                  S_OK);
        return *po;
    }
    /// The option value of a path in the data model, 0 while unspecified.
    int Value(const char16_t* pszPath)
    {
        std::unique_ptr<OptionFeatureRef> po = Services().GetOptionFeature(PathOf(pszPath));
        ValueId oValue;
        if (!po->GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return 0;
        return static_cast<int>(oValue.GetValueEnum());
    }
    bool Specified(const char16_t* pszPath)
    {
        return Services().GetFeature(PathOf(pszPath))->IsSpecified();
    }
    std::string Get(const char16_t* pszKeyword, HRESULT hrExpected = S_OK, int iSpecified = -1)
    {
        const WCHAR* psz = nullptr;
        BYTE bSpecified = 2;
        EXPECT_EQ(m_poApi->GetStringOrKeywordValue(pszKeyword, &psz, &bSpecified), hrExpected)
            << Narrow(pszKeyword);
        if (iSpecified >= 0)
        {
            EXPECT_EQ(bSpecified, iSpecified) << Narrow(pszKeyword);
        }
        return Narrow(psz);
    }
    HRESULT Set(const char16_t* pszKeyword, const char16_t* pszValue)
    {
        return m_poApi->SetStringOrKeywordValue(pszKeyword, pszValue);
    }
    std::vector<std::string> List(const WCHAR* const* ppsz, DWORD dwCount)
    {
        std::vector<std::string> vs;
        for (DWORD i = 0; i < dwCount; ++i)
            vs.push_back(Narrow(ppsz[i]));
        EXPECT_EQ(ppsz[dwCount], nullptr) << "the list ends with a null pointer";
        return vs;
    }
    std::vector<std::string> Values(const char16_t* pszKeyword, HRESULT hrExpected = S_OK)
    {
        const WCHAR* const* ppsz = nullptr;
        DWORD dwCount = 7;
        EXPECT_EQ(m_poApi->GetSupportedKeywordValues(pszKeyword, &ppsz, &dwCount), hrExpected)
            << Narrow(pszKeyword);
        if (hrExpected != S_OK)
            return {};
        return List(ppsz, dwCount);
    }

    ByteBuffer m_oStored;
    IVelkorDriverSettingsHelper* m_poApi = nullptr;
    platform::RecordingPresenter m_oPresenter;
};

constexpr const char16_t* kSimple = u"vdrv-ui-finshing-simple-staple";
constexpr const char16_t* kOne = u"vdrv-ui-finshing-1-staple";
constexpr const char16_t* kTwo = u"vdrv-ui-finshing-2-staples";
constexpr const char16_t* kFour = u"vdrv-ui-finshing-4-staples";

TEST_F(SettingsApiHelperTest, StaplingLandsOnTheFirstFeatureThatTakesThePosition)
{
    // Family A: a simple staple and a 2-staple feature; family B: a 1-staple
    // and a 4-staple feature.
    const PrinterOffer oFamilyA{{{kSimple, {8061}}, {kTwo, {8031, 8032}}}, {}, {}, {}};
    const PrinterOffer oFamilyB{{{kOne, {8023, 8026}}, {kFour, {10242}}}, {}, {}, {}};
    const struct
    {
        const PrinterOffer* poOffer;
        const char16_t* pszWord;
        HRESULT hr;
        const char16_t* pszFeature;  ///< where the value lands (null: nowhere)
        int iValue;
        const char* pszReadBack;
    } aCases[] = {
        {&oFamilyA, u"one-staple", S_OK, kSimple, 8061, "one-staple"},
        {&oFamilyA, u"two-staple-left", S_OK, kTwo, 8031, "two-staple-left"},
        {&oFamilyA, u"two-staple-top", S_OK, kTwo, 8032, "two-staple-top"},
        {&oFamilyB, u"one-staple-left-corner", S_OK, kOne, 8023, "one-staple-left-corner"},
        {&oFamilyB, u"four-staple-left", S_OK, kFour, 10242, "four-staple-left"},
        // Offered by no feature: the last feature's refusal.
        {&oFamilyA, u"four-staple-left", R::kValueNotSupported, nullptr, 0, "no-staple"},
        {&oFamilyB, u"two-staple", R::kValueNotSupported, nullptr, 0, "no-staple"},
        {&oFamilyA, u"three-staple", R::kUnknownValue, nullptr, 0, "no-staple"},
        {&oFamilyA, u"Two-Staple-Left", R::kUnknownValue, nullptr, 0, "no-staple"},
        {&oFamilyA, u"no-staple", S_OK, nullptr, 0, "no-staple"},
        {&oFamilyB, u"no-staple", S_OK, nullptr, 0, "no-staple"},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(Narrow(oCase.pszWord));
        Open(*oCase.poOffer);
        EXPECT_EQ(Set(u"stapling.helper", oCase.pszWord), oCase.hr);
        // Only the accepting feature holds a value.
        for (const auto& oOption : oCase.poOffer->voOptions)
        {
            const bool fTarget = oCase.pszFeature != nullptr && oOption.sPath == oCase.pszFeature;
            EXPECT_EQ(Value(oOption.sPath.c_str()), fTarget ? oCase.iValue : 0)
                << Narrow(oOption.sPath.c_str());
        }
        EXPECT_EQ(Get(u"stapling.helper", S_OK, 1), oCase.pszReadBack);
    }
}

TEST_F(SettingsApiHelperTest, NoStapleClearsEveryStapleFeature)
{
    Open({{{kSimple, {8061}}, {kTwo, {8031}}}, {}, {}, {}});
    ASSERT_EQ(Set(kTwo, u"vdrv-28"), S_OK);
    EXPECT_EQ(Get(u"stapling.helper"), "two-staple-left");
    EXPECT_EQ(Set(u"stapling.helper", u"no-staple"), S_OK);
    EXPECT_FALSE(Specified(kTwo));
    EXPECT_FALSE(Specified(kSimple));
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"stapling.helper"), E_FAIL);
    // Without any staple feature the printer reads as not stapling.
    Open({{{u"sides", {5420}}}, {}, {}, {}});
    EXPECT_EQ(Get(u"stapling.helper", S_OK, 1), "no-staple");
    EXPECT_EQ(Set(u"stapling.helper", u"one-staple"), R::kNotSupported);
}

TEST_F(SettingsApiHelperTest, OutputColourWordsBothWays)
{
    const PrinterOffer oEffects{{{u"color-effects-type", {5970, 5971, 5972}}}, {}, {}, {}};
    const PrinterOffer oAdjustment{
        {{u"color-adjustment-set", {6018, 6019, 6020}}, {u"color-effects-type", {5970, 5971}}},
        {},
        {},
        {}};
    const struct
    {
        const PrinterOffer* poOffer;
        const char16_t* pszWord;
        HRESULT hr;
        const char16_t* pszFeature;
        int iValue;
    } aCases[] = {
        {&oEffects, u"force-mono-output", S_OK, u"color-effects-type", 5971},
        {&oEffects, u"automatic-color-output", S_OK, u"color-effects-type", 5970},
        {&oEffects, u"custom-color-output", R::kCustomColorOutput, u"color-effects-type", 0},
        {&oEffects, u"purple", R::kValueNotSupported, u"color-effects-type", 0},
        // The colour adjustment set wins over the effects type.
        {&oAdjustment, u"force-mono-output", S_OK, u"color-adjustment-set", 6018},
        {&oAdjustment, u"automatic-color-output", S_OK, u"color-adjustment-set", 6019},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(Narrow(oCase.pszWord));
        Open(*oCase.poOffer);
        EXPECT_EQ(Set(u"output-color.helper", oCase.pszWord), oCase.hr);
        EXPECT_EQ(Value(oCase.pszFeature), oCase.iValue);
        if (oCase.hr == S_OK)
        {
            EXPECT_EQ(Get(u"output-color.helper", S_OK, 1), Narrow(oCase.pszWord));
        }
    }
    // Any other value reads as custom colour.
    Open(oAdjustment);
    ASSERT_EQ(Services()
                  .GetOptionFeature(PathOf(u"color-adjustment-set"))
                  ->GetOptionCapabilities()
                  ->ValueIsSupported(ValueId(VAL_UNDEFINED_SOURCE_RGB_IMAGES_ADOBE_RGB_6020)),
              true);
    Services()
        .GetOptionFeature(PathOf(u"color-adjustment-set"))
        ->SetValue(ValueId(VAL_UNDEFINED_SOURCE_RGB_IMAGES_ADOBE_RGB_6020));
    EXPECT_EQ(Get(u"output-color.helper"), "custom-color-output");
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"output-color.helper"), E_FAIL);
    Open({{{u"sides", {5420}}}, {}, {}, {}});
    Get(u"output-color.helper", R::kNotSupported);
    EXPECT_EQ(Set(u"output-color.helper", u"force-mono-output"), R::kNotSupported);
}

constexpr const char16_t* kAccountingSystem =
    u"installable-options-actual-col/vdrv-dev-job-accounting-system-selection";

PrinterOffer AccountingPrinter(std::vector<int> viSystems)
{
    return {{{kAccountingSystem, std::move(viSystems)},
             {u"vdrv-dev-accounting-prompt-option", {7640, 7641}},
             {u"vdrv-job-account-type", {7680, 7681}},
             {u"installable-options-actual-col/vdrv-dev-job-accounting-fdi-option-selection",
              {7642, 7643}}},
            {u"vdrv-job-accounting-user-id", u"vdrv-job-account-id"},
            {},
            {}};
}

TEST_F(SettingsApiHelperTest, AccountingGenericWordsChooseTheFirstOfferedValue)
{
    const struct
    {
        std::vector<int> viOffered;
        const char16_t* pszWord;
        HRESULT hr;
        int iValue;
        const char* pszReadBack;
    } aCases[] = {
        {{7620, 7623}, u"generic-userid.helper", S_OK, 7623, "accounting-tullis-user-only"},
        {{7620, 7623, 7630}, u"generic-userid.helper", S_OK, 7630, "internal-tallyra"},
        {{7620, 7624}, u"generic-accountid.helper", S_OK, 7624, "accounting-tullis-account-only"},
        {{7622, 7626}, u"generic-userid-and-accountid.helper", S_OK, 7622, "network"},
        {{7626},
         u"generic-userid-and-accountid.helper",
         S_OK,
         7626,
         "accounting-tullis-user-and-account"},
        {{7625, 7631}, u"generic-billing.helper", S_OK, 7631, "billing"},
        {{7621, 7627}, u"generic-sendall.helper", S_OK, 7621, "standard"},
        {{7620}, u"generic-billing.helper", R::kValueNotSupported, 7620, "none"},
        {{7620, 7621}, u"network", R::kValueNotSupported, 7620, "none"},
        {{7620, 7621}, u"standard", S_OK, 7621, "standard"},
        {{7620, 7621}, u"generic-nothing.helper", R::kValueNotSupported, 7620, "none"},
    };
    // The selection is required of every printer: a refused word leaves it
    // at the first offered value, which the session's data model holds from
    // its population on.
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(Narrow(oCase.pszWord));
        Open(AccountingPrinter(oCase.viOffered));
        EXPECT_EQ(Set(u"accounting-system-selection.helper", oCase.pszWord), oCase.hr);
        EXPECT_EQ(Value(kAccountingSystem), oCase.iValue);
        EXPECT_EQ(Get(u"accounting-system-selection.helper"), oCase.pszReadBack);
    }
}

TEST_F(SettingsApiHelperTest, ANewAccountingSystemResetsItsDependentSettings)
{
    Open(AccountingPrinter({7620, 7621, 7623}));
    ASSERT_EQ(Set(u"accounting-prompt-option.helper", u"every-job"), S_OK);
    ASSERT_EQ(Set(u"accounting-account-id-type.helper", u"general-account"), S_OK);
    ASSERT_EQ(Get(u"accounting-account-id-type.helper"), "general-account");
    ASSERT_EQ(Set(u"accounting-user-id.helper", u"ada"), S_OK);
    ASSERT_EQ(Set(u"accounting-account-id.helper", u"42"), S_OK);
    ASSERT_TRUE(Specified(u"vdrv-job-accounting-user-id"));

    // A refused word resets nothing.
    EXPECT_EQ(Set(u"accounting-system-selection.helper", u"network"), R::kValueNotSupported);
    EXPECT_EQ(Value(u"vdrv-dev-accounting-prompt-option"), 7641);
    EXPECT_TRUE(Specified(u"vdrv-job-accounting-user-id"));

    EXPECT_EQ(Set(u"accounting-system-selection.helper", u"generic-userid.helper"), S_OK);
    EXPECT_EQ(Value(kAccountingSystem), 7623);
    EXPECT_EQ(Value(u"vdrv-dev-accounting-prompt-option"), 7640);
    EXPECT_EQ(Value(u"vdrv-job-account-type"), 7680);
    EXPECT_EQ(Value(u"installable-options-actual-col/vdrv-dev-job-accounting-fdi-option-selection"),
              7642);
    EXPECT_FALSE(Specified(u"vdrv-job-accounting-user-id"));
    EXPECT_FALSE(Specified(u"vdrv-job-account-id"));

    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"accounting-system-selection.helper"), S_OK);
    EXPECT_FALSE(Specified(kAccountingSystem));
    Get(u"accounting-system-selection.helper", S_OK, 0);
}

TEST_F(SettingsApiHelperTest, AccountingOnAPrinterWithoutIt)
{
    Open({{{u"sides", {5420}}}, {}, {}, {}});
    EXPECT_EQ(Set(u"accounting-system-selection.helper", u"none"), S_OK);
    EXPECT_EQ(Set(u"accounting-system-selection.helper", u"standard"), R::kNotSupported);
    Get(u"accounting-system-selection.helper", R::kNotSupported);
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"accounting-system-selection.helper"), R::kNotSupported);
}

TEST_F(SettingsApiHelperTest, IdentifierHelpersAreSetButNeverRead)
{
    Open(AccountingPrinter({7620}));
    for (const char16_t* psz : {u"accounting-user-id.helper", u"accounting-user-id-passcode.helper",
                                u"accounting-account-id.helper", u"accounting-billing-id.helper",
                                u"accounting-billing-id-passcode.helper",
                                u"override-secure-print-pin-and-set-job-type.helper"})
    {
        const WCHAR* pszValue = u"stale";
        BYTE b = 0;
        EXPECT_EQ(m_poApi->GetStringOrKeywordValue(psz, &pszValue, &b), R::kProtected)
            << Narrow(psz);
        EXPECT_EQ(pszValue, nullptr);
    }
    EXPECT_EQ(Set(u"accounting-user-id.helper", u"ada"), S_OK);
    CVString s;
    Services()
        .GetStringFeature(PathOf(u"vdrv-job-accounting-user-id"))
        ->GetValue(s, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    EXPECT_EQ(s, CVString(u"ada"));
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"accounting-user-id.helper"), S_OK);
    EXPECT_FALSE(Specified(u"vdrv-job-accounting-user-id"));
    // Unoffered by this printer.
    EXPECT_EQ(Set(u"accounting-billing-id.helper", u"7"), R::kNotSupported);
}

PrinterOffer SecurePrintPrinter(std::vector<int> viJobTypes)
{
    return {{{u"vdrv-job-type", std::move(viJobTypes), 7890}},
            {u"vdrv-job-password-override", u"job-password"},
            {{u"job-password", 4, 8}},
            {{u"job-password", u"0123456789"}}};
}

TEST_F(SettingsApiHelperTest, SecurePrintOverrideAllowedAndRefused)
{
    constexpr const char16_t* kOverride = u"override-secure-print-pin-and-set-job-type.helper";
    Open(SecurePrintPrinter({7890, 7891}));
    BYTE b = 0;
    EXPECT_EQ(m_poApi->IsFeatureSupported(kOverride, &b), S_OK);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(Set(kOverride, u"4711"), S_OK);
    EXPECT_EQ(Value(u"vdrv-job-type"), 7891);
    CVString s;
    Services()
        .GetStringFeature(PathOf(u"vdrv-job-password-override"))
        ->GetValue(s, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    EXPECT_EQ(s, CVString(u"4711"));
    EXPECT_EQ(m_poApi->UnspecifyAttribute(kOverride), S_OK);
    EXPECT_EQ(Value(u"vdrv-job-type"), 7890);
    EXPECT_FALSE(Specified(u"vdrv-job-password-override"));
    std::int32_t iMinimum = 0;
    std::int32_t iMaximum = 0;
    EXPECT_EQ(m_poApi->GetSupportedIntValues(kOverride, &iMinimum, &iMaximum), S_OK);
    EXPECT_EQ(iMinimum, 4);
    EXPECT_EQ(iMaximum, 8);
    const WCHAR* pszCharacters = nullptr;
    EXPECT_EQ(m_poApi->GetSupportedCharacters(kOverride, &pszCharacters), S_OK);
    EXPECT_EQ(Narrow(pszCharacters), "0123456789");

    // A printer without job passwords offers no secure print: no PIN is
    // stored.
    Open({{}, {u"vdrv-job-password-override"}, {}, {}});
    EXPECT_EQ(m_poApi->IsFeatureSupported(kOverride, &b), R::kNotSupported);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(Set(kOverride, u"4711"), R::kValueNotSupported);
    EXPECT_FALSE(Specified(u"vdrv-job-password-override"));
    EXPECT_EQ(m_poApi->GetSupportedIntValues(kOverride, &iMinimum, &iMaximum), R::kNotSupported);
}

TEST_F(SettingsApiHelperTest, NUpAndBannerWords)
{
    const PrinterOffer oPrinter{{{u"vdrv-page-layout", {7240, 7241, 7242, 7244}},
                                 {u"vdrv-page-layout-outlines", {7610, 7611}},
                                 {u"job-sheets", {9585, 9587}}},
                                {},
                                {},
                                {}};
    const struct
    {
        const char16_t* pszKeyword;
        const char16_t* pszWord;
        HRESULT hr;
        const char* pszReadBack;
    } aCases[] = {
        {u"n-up.helper", u"9-up-border", S_OK, "9-up-border"},
        {u"n-up.helper", u"9-up", S_OK, "9-up"},
        {u"n-up.helper", u"2-up", S_OK, "2-up"},
        {u"n-up.helper", u"4-up-border", S_OK, "4-up-border"},
        {u"n-up.helper", u"1-up", S_OK, "1-up"},
        // Nothing set: no word while the outlines are unspecified.
        {u"n-up.helper", u"12-up", R::kUnknownValue, ""},
        {u"n-up.helper", u"16-up", R::kValueNotSupported, ""},
        {u"banner-page.helper", u"on", S_OK, "on"},
        {u"banner-page.helper", u"off", S_OK, "off"},
        {u"banner-page.helper", u"maybe", R::kUnknownValue, "off"},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(Narrow(oCase.pszWord));
        Open(oPrinter);
        EXPECT_EQ(Set(oCase.pszKeyword, oCase.pszWord), oCase.hr);
        EXPECT_EQ(Get(oCase.pszKeyword), oCase.pszReadBack);
    }
    Open(oPrinter);
    ASSERT_EQ(Set(u"n-up.helper", u"9-up-border"), S_OK);
    EXPECT_EQ(Value(u"vdrv-page-layout"), 7244);
    EXPECT_EQ(Value(u"vdrv-page-layout-outlines"), 7610);
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"n-up.helper"), E_FAIL);
    ASSERT_EQ(Set(u"banner-page.helper", u"on"), S_OK);
    EXPECT_EQ(Value(u"job-sheets"), 9587);
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"banner-page.helper"), S_OK);
    EXPECT_EQ(Get(u"banner-page.helper", S_OK, 0), "off");
    EXPECT_EQ(Values(u"n-up.helper"),
              (std::vector<std::string>{"1-up", "2-up", "2-up-border", "4-up", "4-up-border",
                                        "9-up", "9-up-border"}));
    EXPECT_EQ(Values(u"banner-page.helper"), (std::vector<std::string>{"on", "off"}));
}

TEST_F(SettingsApiHelperTest, UnknownHelperAndAliasKeywords)
{
    Open({{{u"sides", {5420}}}, {}, {}, {}});
    for (const char16_t* psz : {u"fold.helper", u"Stapling.helper", u"stapling.alias",
                                u"media-type.helper", u"installable-duplex.alias"})
    {
        SCOPED_TRACE(Narrow(psz));
        Get(psz, R::kUnknownKeyword);
        EXPECT_EQ(Set(psz, u"x"), R::kUnknownKeyword);
        EXPECT_EQ(m_poApi->UnspecifyAttribute(psz), R::kUnknownKeyword);
        BYTE b = 1;
        EXPECT_EQ(m_poApi->IsFeatureSupported(psz, &b), R::kUnknownKeyword);
        EXPECT_EQ(b, 0);
        Values(psz, R::kUnknownKeyword);
    }
}

TEST_F(SettingsApiHelperTest, EveryInstallableOptionAliasReachesItsOption)
{
    PrinterOffer oAll;
    std::vector<const settingsapi::InstallableAliasRow*> vpoKnown;
    for (const auto& o : settingsapi::InstallableAliases())
    {
        const std::u16string sPath =
            std::u16string(u"installable-options-actual-col/") + o.pszActual;
        FeatureIdWithContext oPath;
        if (!AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(
                CVString(sPath.c_str()), oPath))
            continue;
        oAll.vsOthers.push_back(sPath);
        vpoKnown.push_back(&o);
    }
    Open(oAll);
    for (const settingsapi::InstallableAliasRow* po : vpoKnown)
    {
        const auto& o = *po;
        SCOPED_TRACE(Narrow(o.pszAlias));
        const std::u16string sPath =
            std::u16string(u"installable-options-actual-col/") + o.pszActual;
        BYTE b = 0;
        EXPECT_EQ(m_poApi->IsFeatureSupported(o.pszAlias, &b), S_OK);
        EXPECT_EQ(b, 1);
        EXPECT_EQ(m_poApi->IsFeatureSupported(sPath.c_str(), &b), S_OK);
        const WCHAR* psz = nullptr;
        BYTE bSpecified = 0;
        // This helper reads its own selection feature (below).
        if (std::u16string_view(o.pszAlias) == u"accounting-fdi-option-selection.helper")
            continue;
        const HRESULT hrPath = m_poApi->GetStringOrKeywordValue(sPath.c_str(), &psz, &bSpecified);
        const std::string sByPath = Narrow(psz);
        EXPECT_EQ(m_poApi->GetStringOrKeywordValue(o.pszAlias, &psz, &bSpecified), hrPath);
        EXPECT_EQ(Narrow(psz), sByPath);
    }
    // The vocabulary names no centre output bin: its alias resolves to nothing.
    EXPECT_EQ(vpoKnown.size() + 1, settingsapi::InstallableAliases().size());
    BYTE bCentre = 1;
    EXPECT_EQ(m_poApi->IsFeatureSupported(u"installable-output-bin-center.alias", &bCentre),
              R::kUnknownKeyword);
    Get(u"installable-output-bin-center.alias", R::kUnknownKeyword);
    // An alias whose option the printer lacks.
    Open({{{u"sides", {5420}}}, {}, {}, {}});
    BYTE b = 1;
    EXPECT_EQ(m_poApi->IsFeatureSupported(u"installable-duplex-unit.alias", &b), R::kNotSupported);
    Get(u"installable-duplex-unit.alias", R::kNotSupported);
}

TEST_F(SettingsApiHelperTest, InstallableOptionAliasesSetTheirOption)
{
    Open(
        {{{u"installable-options-actual-col/installable-output-delivery-unit-actual", {7787, 7788}},
          {u"installable-options-actual-col/vdrv-dev-job-accounting-fdi-option-selection",
           {7642, 7643}}},
         {},
         {},
         {}});
    EXPECT_EQ(Set(u"installable-output-delivery-unit.alias", u"installed"), S_OK);
    EXPECT_EQ(Value(u"installable-options-actual-col/installable-output-delivery-unit-actual"),
              7787);
    EXPECT_EQ(Get(u"installable-output-delivery-unit.alias", S_OK, 1), "installed");
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"installable-output-delivery-unit.alias"), S_OK);
    Get(u"installable-output-delivery-unit.alias", S_OK, 0);
    // The accounting option helper reads and sets its own selection feature.
    EXPECT_EQ(Set(u"accounting-fdi-option-selection.helper", u"installed"), S_OK);
    EXPECT_EQ(Value(u"installable-options-actual-col/vdrv-dev-job-accounting-fdi-option-selection"),
              7643);
    EXPECT_EQ(Values(u"installable-output-delivery-unit.alias").size(), 2u);
}

TEST_F(SettingsApiHelperTest, NoneRuleOfTheTwoAliases)
{
    constexpr const char16_t* kMediaType = u"vdrv-effective-col/media-col/media-type";
    Open({{{kMediaType, {6800, 6801}}, {u"vdrv-fit-to-new-size", {6430, 6431}}}, {}, {}, {}});
    for (const char16_t* psz : {u"media-type.alias", u"fit-to-new-size.alias"})
    {
        SCOPED_TRACE(Narrow(psz));
        EXPECT_EQ(Get(psz, S_OK, 1), "none");
        std::vector<std::string> vs = Values(psz);
        ASSERT_FALSE(vs.empty());
        EXPECT_EQ(vs.back(), "none");
        EXPECT_EQ(vs.size(), 3u);
        EXPECT_EQ(Set(psz, u"none"), S_OK);
        EXPECT_EQ(Get(psz, S_OK, 1), "none");
    }
    // The plain keyword keeps the plain rule.
    Get(kMediaType, S_OK, 0);
}

TEST_F(SettingsApiHelperTest, BlackAndWhiteSyncOfAJobSession)
{
    constexpr const char16_t* kPrinters = u"vdrv-dev-sync-app-and-driver-black-and-white";
    constexpr const char16_t* kJobs = u"vdrv-sync-app-and-driver-black-and-white";
    Open({{{kPrinters, {10300, 10301}}, {kJobs, {10300, 10301}}}, {}, {}, {}});
    ASSERT_EQ(Value(kPrinters), 10300);
    EXPECT_EQ(Set(u"bw-sync.alias", u"sync-bw-on"), S_OK);
    // The printer's own setting, required of every printer, keeps the first
    // offered value that it holds from the population on.
    EXPECT_EQ(Value(kPrinters), 10300);
    EXPECT_EQ(Value(kJobs), 10301);
    EXPECT_EQ(Get(u"bw-sync.alias", S_OK, 1), "sync-bw-on");
}

// ---- what the printer supports ----------------------------------------------------------

TEST_F(SettingsApiHelperTest, ListsAreKeptByKeyAndFreedWhenTheKeyComesAgain)
{
    Open({{{u"sides", {5420, 5421}}, {u"vdrv-page-layout", {7240, 7241, 7242}}}, {}, {}, {}});
    const WCHAR* const* ppszSides = nullptr;
    const WCHAR* const* ppszLayout = nullptr;
    DWORD dwSides = 0;
    DWORD dwLayout = 0;
    ASSERT_EQ(m_poApi->GetSupportedKeywordValues(u"sides", &ppszSides, &dwSides), S_OK);
    ASSERT_EQ(m_poApi->GetSupportedKeywordValues(u"vdrv-page-layout", &ppszLayout, &dwLayout),
              S_OK);
    // Both arrays stay valid side by side; the counts leave out the null end.
    EXPECT_EQ(List(ppszSides, dwSides).size(), 2u);
    EXPECT_EQ(List(ppszLayout, dwLayout).size(), 3u);
    const std::vector<std::string> vsSides = List(ppszSides, dwSides);

    // The same key again hands out a new array (the earlier one is freed and
    // no longer read here); the other key's array is untouched.
    const WCHAR* const* ppszAgain = nullptr;
    DWORD dwAgain = 0;
    ASSERT_EQ(m_poApi->GetSupportedKeywordValues(u"sides", &ppszAgain, &dwAgain), S_OK);
    EXPECT_EQ(List(ppszAgain, dwAgain), vsSides);
    EXPECT_EQ(List(ppszLayout, dwLayout).size(), 3u);

    // Feature lists by their own keys.
    const WCHAR* const* ppszA = nullptr;
    const WCHAR* const* ppszB = nullptr;
    DWORD dwA = 0;
    DWORD dwB = 0;
    ASSERT_EQ(m_poApi->GetSupportedFeatures(u"first", &ppszA, &dwA), S_OK);
    ASSERT_EQ(m_poApi->GetSupportedFeatures(u"second", &ppszB, &dwB), S_OK);
    EXPECT_EQ(List(ppszA, dwA), List(ppszB, dwB));
    ASSERT_EQ(m_poApi->GetSupportedFeatures(u"first", &ppszA, &dwA), S_OK);
    EXPECT_EQ(List(ppszA, dwA), List(ppszB, dwB));

    EXPECT_EQ(m_poApi->GetSupportedKeywordValues(u"sides", nullptr, &dwA), E_POINTER);
    EXPECT_EQ(m_poApi->GetSupportedFeatures(nullptr, &ppszA, &dwA), E_POINTER);
    EXPECT_EQ(ppszA, nullptr);
    EXPECT_EQ(dwA, 0u);
}

TEST_F(SettingsApiHelperTest, SupportedFeaturesWalkTheReportedListInItsOrder)
{
    Open({{{u"sides", {5420, 5421}},
           {u"vdrv-page-layout", {7240, 7241}},
           {u"job-sheets", {9585, 9587}},
           {u"color-effects-type", {5970, 5971}},
           {u"vdrv-effective-col/media-col/media-type", {6800}},
           {u"installable-options-actual-col/installable-duplex-unit-actual", {7835, 7836}}},
          {u"vdrv-user-name-override", u"vdrv-ms-copies"},
          {},
          {}});
    const WCHAR* const* ppsz = nullptr;
    DWORD dw = 0;
    ASSERT_EQ(m_poApi->GetSupportedFeatures(u"features", &ppsz, &dw), S_OK);
    const std::vector<std::string> vs = List(ppsz, dw);
    // The printer's job-type handler always offers the job type, and with it
    // the secure-print override's job type; the override itself needs its
    // own feature.
    const std::vector<std::string> vsExpected{"vdrv-ms-copies",
                                              "sides",
                                              "user-name.alias",
                                              "output-color.helper",
                                              "n-up.helper",
                                              "banner-page.helper",
                                              "media-type.alias",
                                              "installable-options.alias",
                                              "installable-duplex-unit.alias"};
    EXPECT_EQ(vs, vsExpected);
}

TEST_F(SettingsApiHelperTest, AKeywordOfTwoRowsIsReportedOnce)
{
    // The accounting option helper is a reported keyword and an installable
    // alias: the supported features name it once.
    Open({{{u"installable-options-actual-col/vdrv-dev-job-accounting-fdi-option-selection",
            {7642, 7643}},
           {u"installable-options-actual-col/installable-job-accounting-fdi-option-actual",
            {7642, 7643}}},
          {},
          {},
          {}});
    const WCHAR* const* ppsz = nullptr;
    DWORD dw = 0;
    ASSERT_EQ(m_poApi->GetSupportedFeatures(u"features", &ppsz, &dw), S_OK);
    const std::vector<std::string> vs = List(ppsz, dw);
    EXPECT_EQ(std::count(vs.begin(), vs.end(), "accounting-fdi-option-selection.helper"), 1);
    for (const std::string& s : vs)
        EXPECT_EQ(std::count(vs.begin(), vs.end(), s), 1) << s;
}

TEST_F(SettingsApiHelperTest, SupportQueriesOfKeywords)
{
    // The device staples: its installed finisher offers a stapling finishing.
    Open(
        {{{u"sides", {5420, 5421}},
          {u"vdrv-device-staple", {7720, 7721}, 7720},
          {u"installable-options-actual-col/installable-output-delivery-unit-actual", {7787}, 7787},
          {u"finishings", {6254}},
          {kTwo, {8031, 8032}}},
         {u"job-password", u"vdrv-priv-ui-lanfax-passcode", u"vdrv-user-name-override"},
         {},
         {}});
    const struct
    {
        const char16_t* pszKeyword;
        HRESULT hr;
    } aCases[] = {
        {u"sides", S_OK},
        {u"no-such-feature", R::kUnknownKeyword},
        {u"media-type", R::kNotSupported},
        {u"stapling.helper", S_OK},
        {u"output-color.helper", R::kNotSupported},
        {u"n-up.helper", R::kNotSupported},
        {u"banner-page.helper", R::kNotSupported},
        {u"user-name.alias", S_OK},
        // Support of an identifier may be asked, its value not.
        {u"accounting-user-id.helper", R::kNotSupported},
        {u"installable-options-actual-col/installable-duplex-unit-actual", R::kNotSupported},
        {u"installable-options-actual-col/no-such-option", R::kUnknownKeyword},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(Narrow(oCase.pszKeyword));
        BYTE b = 2;
        EXPECT_EQ(m_poApi->IsFeatureSupported(oCase.pszKeyword, &b), oCase.hr);
        EXPECT_EQ(b, oCase.hr == S_OK ? 1 : 0);
    }
    EXPECT_EQ(m_poApi->IsFeatureSupported(u"sides", nullptr), E_POINTER);
    EXPECT_EQ(Values(u"stapling.helper"),
              (std::vector<std::string>{"no-staple", "two-staple-left", "two-staple-top"}));
    // Protected values have no value lists, by plain keyword or helper.
    Values(u"job-password", R::kProtected);
    Values(u"vdrv-priv-ui-lanfax-passcode", R::kProtected);
    Values(u"accounting-user-id.helper", R::kProtected);
    Values(u"override-secure-print-pin-and-set-job-type.helper", R::kProtected);
    Values(u"user-name.alias", R::kTypeMismatch);
    Values(u"media-type", R::kNotSupported);

    // Staple features without a stapling device: the helper is not offered.
    Open({{{u"vdrv-device-staple", {7720, 7721}}, {kTwo, {8031}}}, {}, {}, {}});
    BYTE b = 1;
    EXPECT_EQ(m_poApi->IsFeatureSupported(u"stapling.helper", &b), R::kNotSupported);
    EXPECT_EQ(b, 0);
}

TEST_F(SettingsApiHelperTest, SupportedIntegersAreTheBoundsOfTheRangeCheck)
{
    Open({{},
          {u"vdrv-ms-copies", u"vdrv-user-name-override", u"job-password"},
          {{u"vdrv-ms-copies", 1, 999}, {u"job-password", 4, 12}},
          {{u"job-password", u"0123456789"}, {u"vdrv-user-name-override", u"abc"}}});
    std::int32_t iMinimum = 0;
    std::int32_t iMaximum = 0;
    ASSERT_EQ(m_poApi->GetSupportedIntValues(u"vdrv-ms-copies", &iMinimum, &iMaximum), S_OK);
    EXPECT_EQ(iMinimum, 1);
    EXPECT_EQ(iMaximum, 999);
    EXPECT_EQ(m_poApi->SetIntValue(u"vdrv-ms-copies", iMinimum), S_OK);
    EXPECT_EQ(m_poApi->SetIntValue(u"vdrv-ms-copies", iMaximum), S_OK);
    EXPECT_EQ(m_poApi->SetIntValue(u"vdrv-ms-copies", iMinimum - 1), R::kOutOfRange);
    EXPECT_EQ(m_poApi->SetIntValue(u"vdrv-ms-copies", iMaximum + 1), R::kOutOfRange);
    // A passcode's length bounds and characters.
    ASSERT_EQ(m_poApi->GetSupportedIntValues(u"job-password", &iMinimum, &iMaximum), S_OK);
    EXPECT_EQ(iMinimum, 4);
    EXPECT_EQ(iMaximum, 12);
    const WCHAR* psz = nullptr;
    EXPECT_EQ(m_poApi->GetSupportedCharacters(u"job-password", &psz), S_OK);
    EXPECT_EQ(Narrow(psz), "0123456789");
    EXPECT_EQ(m_poApi->GetSupportedCharacters(u"user-name.alias", &psz), R::kTypeMismatch);
    EXPECT_EQ(m_poApi->GetSupportedCharacters(u"vdrv-user-name-override", &psz), S_OK);
    EXPECT_EQ(Narrow(psz), "abc");
    EXPECT_EQ(m_poApi->GetSupportedCharacters(u"vdrv-ms-copies", &psz), R::kTypeMismatch);
    EXPECT_EQ(m_poApi->GetSupportedIntValues(u"n-up.helper", &iMinimum, &iMaximum),
              R::kTypeMismatch);
    EXPECT_EQ(m_poApi->GetSupportedIntValues(u"vdrv-ms-copies", nullptr, &iMaximum), E_FAIL);
    EXPECT_EQ(m_poApi->GetSupportedCharacters(u"job-password", nullptr), E_FAIL);
}

TEST_F(SettingsApiHelperTest, ATextIsHeldToItsNumberOfCharactersWhenItIsSet)
{
    Open({{}, {u"vdrv-user-name-override"}, {}, {{u"vdrv-user-name-override", u""}}});
    // The numbers of characters are the text's range, 0 to 1024 unless the
    // feature has a range of its own.
    std::int32_t iMinimum = -1;
    std::int32_t iMaximum = -1;
    ASSERT_EQ(m_poApi->GetSupportedIntValues(u"vdrv-user-name-override", &iMinimum, &iMaximum),
              S_OK);
    EXPECT_EQ(iMinimum, 0);
    EXPECT_EQ(iMaximum, 1024);
    const std::u16string sLongest(static_cast<std::size_t>(iMaximum), u'a');
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"vdrv-user-name-override", sLongest.c_str()), S_OK);
    const std::u16string sTooLong = sLongest + u"a";
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"vdrv-user-name-override", sTooLong.c_str()),
              R::kOutOfRange);
    const WCHAR* psz = nullptr;
    BYTE bSpecified = 0;
    ASSERT_EQ(m_poApi->GetStringOrKeywordValue(u"vdrv-user-name-override", &psz, &bSpecified),
              S_OK);
    EXPECT_EQ(std::u16string(psz), sLongest) << "the refused text changed nothing";
}

TEST_F(SettingsApiHelperTest, StaplingFinishersAreTheUnitsThatStaple)
{
    constexpr const char16_t* kUnits =
        u"installable-options-actual-col/installable-output-delivery-unit-actual";
    const struct
    {
        std::vector<int> viFinishings;
        std::vector<std::string> vsExpected;
    } aCases[] = {
        {{6250}, {"oct-mailbox-stapler", "basic-office-finisher"}},
        {{6250, 6254}, {"installed", "oct-mailbox-stapler", "basic-office-finisher"}},
    };
    for (const auto& oCase : aCases)
    {
        Open({{{kUnits, {7787, 7789, 7793, 7795}}, {u"finishings", oCase.viFinishings}},
              {},
              {},
              {}});
        const WCHAR* const* ppsz = nullptr;
        DWORD dw = 0;
        ASSERT_EQ(m_poApi->GetSupportedStaplingFinishers(u"unit", &ppsz, &dw), S_OK);
        EXPECT_EQ(List(ppsz, dw), oCase.vsExpected);
    }
    Open({{{u"sides", {5420}}}, {}, {}, {}});
    const WCHAR* const* ppsz = nullptr;
    DWORD dw = 0;
    EXPECT_EQ(m_poApi->GetSupportedStaplingFinishers(u"unit", &ppsz, &dw), R::kNotSupported);
}

// ---- product questions ------------------------------------------------------------------

/// The product tables of three models, as a compatibility pack's map file
/// gives them.
constexpr const char* kProductMap =
    "Model: Velkor Probe 40, 1.3.6.1.4.1.4242.1, 1.3.6.1.4.1.4242.7\n"
    "CONTROLLERFAMILY: B\n"
    "COLORCAPABLE: color\n"
    "PRINTERLANG: PCL5e, PScript, xps, pcl6\n"
    "Model: Velkor Probe 20, 1.3.6.1.4.1.4242.2\n"
    "CONTROLLERFAMILY: Q\n"
    "COLORCAPABLE: monochrome\n"
    "PRINTERLANG: none\n"
    "Model: Velkor Probe 22, 1.3.6.1.4.1.4242.3\n"
    "CONTROLLERFAMILY: Q\n"
    "PRINTERLANG: pdf\n";

class SettingsApiProductTest : public SettingsApiHelperTest
{
protected:
    void SetUp() override
    {
        SettingsApiHelperTest::SetUp();
        ProductData::ResetStaticsForTesting();
        // The printer's compatibility-pack folder holds the map file; the
        // tables are stored in the printer's data, where the session's
        // product data reads them.
        HANDLE h = nullptr;
        ASSERT_EQ(platform::OpenPrinter(u"Api", &h, nullptr), 0u);
        {
            ProductData oTables(h, CVString(), ProductData::Unspecified, CVString());
            const CVString sFolder = oTables.GetPublicDCPFolderPath(true);
            std::filesystem::path oPath;
            ASSERT_EQ(
                platform::MapWindowsPath(std::u16string_view(sFolder + u"\\probe.map"), oPath), 0);
            std::filesystem::create_directories(oPath.parent_path());
            std::ofstream(oPath, std::ios::binary) << kProductMap;
            oTables.UpdateRegistryMappings(CVString(), true);
        }
        platform::ClosePrinter(h);
    }
    void TearDown() override
    {
        SettingsApiHelperTest::TearDown();
        ProductData::ResetStaticsForTesting();
    }
};

TEST_F(SettingsApiProductTest, AColourPrintersAccountingOffersTheColourPrompts)
{
    // The printer is the colour model of its product data, with a job
    // accounting system and fax out installed.
    HANDLE h = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    ASSERT_EQ(platform::OpenPrinter(u"Api", &h, &oDefaults), 0u);
    ASSERT_TRUE(Printer(h).SetPrinterDataString(h, u"vModelId", CVString(u"Velkor Probe 40")));
    ASSERT_TRUE(Printer(h).SetPrinterDataString(h, u"vProdUID", CVString(u"VKPR")));
    platform::ClosePrinter(h);
    Open({{{u"installable-options-actual-col/vdrv-dev-job-accounting-system-selection",
            {7620, 7627},
            7627},
           {u"installable-options-actual-col/installable-fax-out-actual", {7920, 7921}, 7921}},
          {},
          {},
          {}});
    BYTE b = 0;
    for (const char16_t* psz : {u"vdrv-device-accounting-custom-prompt-for-color",
                                u"vdrv-device-accounting-custom-prompt-for-color-and-fax"})
    {
        SCOPED_TRACE(Narrow(psz));
        EXPECT_EQ(m_poApi->IsFeatureSupported(psz, &b), S_OK);
        EXPECT_EQ(b, 1);
    }
}

TEST_F(SettingsApiProductTest, ProductQueriesAnswerFromTheProductData)
{
    Open({{{u"sides", {5420}}}, {}, {}, {}});
    using StringQuery = HRESULT (IVelkorDriverSettingsHelper::*)(const WCHAR*, const WCHAR**);
    const struct
    {
        StringQuery pfn;
        const char16_t* pszArgument;
        HRESULT hr;
        const char* pszAnswer;
    } aStrings[] = {
        {&IVelkorDriverSettingsHelper::GetPrinterModelFromSysObjectId, u"1.3.6.1.4.1.4242.7.5",
         S_OK, "Velkor Probe 40"},
        {&IVelkorDriverSettingsHelper::GetPrinterModelFromSysObjectId, u"1.3.6.1.4.1.4242",
         R::kUnknownModel, ""},
        {&IVelkorDriverSettingsHelper::GetPrinterModelFromSysObjectId, u"13614", R::kBadIdentifier,
         ""},
        {&IVelkorDriverSettingsHelper::GetPrinterControllerFromSysObjectId, u"1.3.6.1.4.1.4242.2",
         S_OK, "vdrv-quorin"},
        {&IVelkorDriverSettingsHelper::GetPrinterControllerFromSysObjectId, u"1", R::kBadIdentifier,
         ""},
        {&IVelkorDriverSettingsHelper::GetPrinterControllerFromSysObjectId, u"9.9",
         R::kUnknownController, ""},
        {&IVelkorDriverSettingsHelper::GetPrinterControllerFromModel, u"Probe 40", S_OK,
         "vdrv-pendrix"},
        {&IVelkorDriverSettingsHelper::GetPrinterControllerFromModel, u"Probe 99",
         R::kUnknownController, ""},
        {&IVelkorDriverSettingsHelper::GetPrinterColorModeSupportedFromModel, u"Velkor Probe 40",
         S_OK, "color"},
        {&IVelkorDriverSettingsHelper::GetPrinterColorModeSupportedFromModel, u"Probe 20", S_OK,
         "monochrome-grayscale"},
        {&IVelkorDriverSettingsHelper::GetPrinterColorModeSupportedFromModel, u"Probe 99",
         R::kUnknownModel, ""},
        {&IVelkorDriverSettingsHelper::GetPrinterColorModeSupportedFromSysObjectId,
         u"1.3.6.1.4.1.4242.1", S_OK, "color"},
        {&IVelkorDriverSettingsHelper::GetPrinterColorModeSupportedFromSysObjectId, u"4242",
         R::kBadIdentifier, ""},
    };
    for (const auto& oCase : aStrings)
    {
        SCOPED_TRACE(Narrow(oCase.pszArgument));
        const WCHAR* psz = u"stale";
        EXPECT_EQ((m_poApi->*oCase.pfn)(oCase.pszArgument, &psz), oCase.hr);
        EXPECT_EQ(Narrow(psz), oCase.pszAnswer);
        EXPECT_EQ((m_poApi->*oCase.pfn)(nullptr, &psz), E_POINTER);
    }

    using ListQuery =
        HRESULT (IVelkorDriverSettingsHelper::*)(const WCHAR*, const WCHAR* const**, DWORD*);
    const struct
    {
        ListQuery pfn;
        const char16_t* pszArgument;
        HRESULT hr;
        std::vector<std::string> vsAnswer;
    } aLists[] = {
        {&IVelkorDriverSettingsHelper::GetSysObjectIdsFromPrinterModel,
         u"Probe 40",
         S_OK,
         {"1.3.6.1.4.1.4242.1", "1.3.6.1.4.1.4242.7"}},
        {&IVelkorDriverSettingsHelper::GetSysObjectIdsFromPrinterModel,
         u"Probe 99",
         R::kUnknownModel,
         {}},
        // The fixed order of the PDL keywords, whatever the order the model
        // lists them in.
        {&IVelkorDriverSettingsHelper::GetSupportedPDLsFromModel,
         u"Probe 40",
         S_OK,
         {"pdl-pclxl", "pdl-pcl5", "pdl-ps", "pdl-xps"}},
        {&IVelkorDriverSettingsHelper::GetSupportedPDLsFromModel, u"Probe 22", S_OK, {"pdl-pdf"}},
        {&IVelkorDriverSettingsHelper::GetSupportedPDLsFromModel,
         u"Probe 20",
         R::kBadIdentifier,
         {}},
        {&IVelkorDriverSettingsHelper::GetSupportedPDLsFromSysObjectId,
         u"1.3.6.1.4.1.4242.3",
         S_OK,
         {"pdl-pdf"}},
        {&IVelkorDriverSettingsHelper::GetSupportedPDLsFromSysObjectId,
         u"1.3.6.1.4.1.4242.2",
         R::kBadIdentifier,
         {}},
        {&IVelkorDriverSettingsHelper::GetSupportedPDLsFromSysObjectId,
         u"42",
         R::kBadIdentifier,
         {}},
        {&IVelkorDriverSettingsHelper::GetSupportedModelsFromController,
         u"vdrv-quorin",
         S_OK,
         {"Velkor Probe 20", "Velkor Probe 22"}},
        {&IVelkorDriverSettingsHelper::GetSupportedModelsFromController,
         u"vdrv-tullis",
         R::kUnknownController,
         {}},
        {&IVelkorDriverSettingsHelper::GetSupportedModelsFromController,
         u"quorin",
         R::kUnknownController,
         {}},
    };
    for (const auto& oCase : aLists)
    {
        SCOPED_TRACE(Narrow(oCase.pszArgument));
        const WCHAR* const* ppsz = nullptr;
        DWORD dw = 9;
        EXPECT_EQ((m_poApi->*oCase.pfn)(oCase.pszArgument, &ppsz, &dw), oCase.hr);
        if (oCase.hr == S_OK)
        {
            // The PDL keywords come in their fixed order; the other lists in
            // the product data's.
            std::vector<std::string> vs = List(ppsz, dw);
            std::vector<std::string> vsExpected = oCase.vsAnswer;
            if (oCase.pfn != &IVelkorDriverSettingsHelper::GetSupportedPDLsFromModel &&
                oCase.pfn != &IVelkorDriverSettingsHelper::GetSupportedPDLsFromSysObjectId)
            {
                std::sort(vs.begin(), vs.end());
                std::sort(vsExpected.begin(), vsExpected.end());
            }
            EXPECT_EQ(vs, vsExpected);
        }
        else
        {
            EXPECT_EQ(ppsz, nullptr);
            EXPECT_EQ(dw, 0u);
        }
    }
}

TEST_F(SettingsApiProductTest, ProductQueriesNeedASession)
{
    m_poApi =
        settingsapitest::Create([](VDevmode&) -> std::unique_ptr<IWorkflowFeatureManager>
                                { return std::make_unique<OfferFeatureManager>(PrinterOffer{}); });
    const WCHAR* psz = nullptr;
    EXPECT_EQ(m_poApi->GetPrinterModelFromSysObjectId(u"1.3.6.1.4.1.4242.1", &psz), R::kNoSession);
    const WCHAR* const* ppsz = nullptr;
    DWORD dw = 0;
    EXPECT_EQ(m_poApi->GetSupportedPDLsFromModel(u"Probe 40", &ppsz, &dw), R::kNoSession);
}

// ---- compatibility packs ------------------------------------------------------------------

TEST_F(SettingsApiHelperTest, CompatibilityPacksOnlyThroughAWritablePropertiesSession)
{
    const PrinterOffer oPrinter{{{u"sides", {5420}}}, {}, {}, {}};
    const auto fnMaker = [oPrinter](VDevmode&) -> std::unique_ptr<IWorkflowFeatureManager>
    { return std::make_unique<OfferFeatureManager>(oPrinter); };
    const struct
    {
        const char* pszCase;
        DWORD dwKind;
        std::int32_t iCaller;
        const char16_t* pszPrinter;
        HRESULT hr;
    } aCases[] = {
        {"preferences", SETTINGS_SESSION_PREFERENCES, kNormal, u"Api", R::kNotPrinterProperties},
        {"defaults", SETTINGS_SESSION_DEFAULTS, kNormal, u"Api", R::kNotPrinterProperties},
        {"read-only properties", SETTINGS_SESSION_PROPERTIES,
         VelkorPrintDriverApiHandler::kReadOnlyCaller, u"Api", R::kReadOnly},
        {"properties with default access", SETTINGS_SESSION_PROPERTIES, kNormal, u"Api Locked",
         E_ACCESSDENIED},
        // All checks passed: the download server offers no pack.
        {"properties with all access", SETTINGS_SESSION_PROPERTIES, kNormal, u"Api", E_FAIL},
    };
    dcptest::DownloadServer oServer;
    dcptest::PointAt(oServer);
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Close();
        m_poApi = settingsapitest::Create(fnMaker);
        HRESULT hr = E_FAIL;
        if (oCase.dwKind == SETTINGS_SESSION_PROPERTIES)
            hr = m_poApi->CreatePrinterPropertiesSessionObject(oCase.iCaller, oCase.pszPrinter);
        else if (oCase.dwKind == SETTINGS_SESSION_DEFAULTS)
            hr = m_poApi->CreatePrintingDefaultsSessionObject(oCase.iCaller, oCase.pszPrinter);
        else
            hr = m_poApi->CreatePrintingPreferencesSessionObject(oCase.iCaller, oCase.pszPrinter);
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(m_poApi->UpdateDCPs(oCase.pszPrinter), oCase.hr);
        EXPECT_EQ(m_poApi->UpdateDCPs(nullptr), E_POINTER);
    }
}

TEST_F(SettingsApiProductTest, APackFromTheDownloadServerBringsItsModels)
{
    dcptest::DownloadServer oServer;
    dcptest::PointAt(oServer);
    // The session's data model makes the automatic check while the server
    // offers nothing yet.
    Open({{{u"sides", {5420}}}, {}, {}, {}}, SETTINGS_SESSION_PROPERTIES);
    Services();
    const std::size_t nBefore = oServer.Requests().size();
    const std::filesystem::path oFolder = testfolder::FreshFolder("apipack");
    dcptest::OfferManifest(
        oServer, dcptest::Manifest(dcptest::ProductEntry(oServer, "NEWP", "1.3.6.1.4.1.5151.3",
                                                         "1.0.0.0", "NEWP_3.6_1.0.0.0.cab")));
    oServer.SetRoute(
        "/packs/NEWP_3.6_1.0.0.0.cab",
        fixtureprinter::Route{
            200, dcptest::MakeGcabPack(oFolder, {{"V5.0/NEWP/DCPVersion.txt", "1.0.0.0"},
                                                 {"V5.0/NEWP/newp.map",
                                                  "Model: Velkor Probe 60, 1.3.6.1.4.1.5151.3\n"
                                                  "CONTROLLERFAMILY: B\n"}})});
    const WCHAR* psz = nullptr;
    EXPECT_EQ(m_poApi->GetPrinterModelFromSysObjectId(u"1.3.6.1.4.1.5151.3.1", &psz),
              R::kUnknownModel);
    // The printer's cached data-model information, built from the old packs.
    HANDLE hPrinter = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    ASSERT_EQ(platform::OpenPrinter(u"Api", &hPrinter, &oDefaults), 0u);
    WorkflowObjectWithReusableDataModel& rProvider =
        dynamic_cast<VelkorPrintDriverApiHandler*>(m_poApi)->GetWorkflowObject();
    const BYTE abCached[] = {0x5A, 0x5B, 0x5C, 0x5D};
    rProvider.SetDataModelInfoNuggets(hPrinter, ByteBuffer(abCached, sizeof abCached));
    rProvider.SetDataModelState(hPrinter, ByteBuffer(abCached, sizeof abCached));
    ByteBuffer oNuggets;
    ByteBuffer oState;
    rProvider.GetDataModelInfoNuggets(hPrinter, oNuggets);
    ASSERT_EQ(oNuggets.size(), sizeof abCached);
    ASSERT_EQ(m_poApi->UpdateDCPs(u"Api"), S_OK);
    // The workflow library was told: what it built from the old packs is
    // gone, so the next data model is built from the new ones.
    rProvider.GetDataModelInfoNuggets(hPrinter, oNuggets);
    rProvider.GetDataModelState(hPrinter, oState);
    EXPECT_TRUE(oNuggets.empty());
    EXPECT_TRUE(oState.empty());
    platform::ClosePrinter(hPrinter);
    // Installed, the mappings refreshed and the product data read again: the
    // pack's model is known to the session at once, beside the old ones.
    ASSERT_EQ(m_poApi->GetPrinterModelFromSysObjectId(u"1.3.6.1.4.1.5151.3.1", &psz), S_OK);
    EXPECT_EQ(Narrow(psz), "Velkor Probe 60");
    ASSERT_EQ(m_poApi->GetPrinterModelFromSysObjectId(u"1.3.6.1.4.1.4242.7.5", &psz), S_OK);
    EXPECT_EQ(Narrow(psz), "Velkor Probe 40");
    std::vector<std::string> vsTargets;
    for (std::size_t i = nBefore; i < oServer.Requests().size(); ++i)
        vsTargets.push_back(oServer.Requests()[i].sTarget);
    EXPECT_EQ(vsTargets,
              (std::vector<std::string>{"/dcp/3.6_manifest.xml", "/packs/NEWP_3.6_1.0.0.0.cab"}));
    // The same pack again is not new: the update fails and nothing is fetched
    // but the manifest.
    EXPECT_EQ(m_poApi->UpdateDCPs(u"Api"), E_FAIL);
    EXPECT_EQ(oServer.Requests().size(), nBefore + 3);
}

TEST_F(SettingsApiProductTest, AConnectionsPacksComeFromItsServerAndAnInstalledOneGoesBack)
{
    // "Api" becomes a connection to the print server "printhost", a second
    // machine root below this one, whose print$ share holds a pack's content.
    const std::u16string sPrintRoot =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print";
    const std::u16string sServerName = u"\\\\printhost";
    std::vector<std::uint8_t> vbServer((sServerName.size() + 1) * 2, 0);
    std::memcpy(vbServer.data(), sServerName.data(), sServerName.size() * 2);
    auto& oStore = platform::IRegistryStore::Default();
    ASSERT_EQ(oStore.SetValue(sPrintRoot + u"\\Printers\\Api", u"ServerName", REG_SZ, vbServer),
              ERROR_SUCCESS);
    oStore.DeleteValue(sPrintRoot, u"ChangeID");  // written around the print system
    const std::filesystem::path oServer = platform::GetMachineRoot() / "servers" / "printhost";
    std::filesystem::create_directories(oServer / "registry");
    CVString sFolder;
    {
        HANDLE h = nullptr;
        ASSERT_EQ(platform::OpenPrinter(u"Api", &h, nullptr), 0u);
        sFolder = ProductData(h, CVString(), ProductData::Unspecified, CVString())
                      .GetPublicDCPFolderPath(true);
        platform::ClosePrinter(h);
    }
    CVString sUpper = sFolder;
    sUpper.MakeUpper();
    const int iDrivers = sUpper.Find(u"DRIVERS");
    ASSERT_GE(iDrivers, 0);
    std::filesystem::path oLocal;
    std::filesystem::path oServerFolder;
    ASSERT_EQ(platform::MapWindowsPath(sFolder.GetView(), oLocal), 0);
    ASSERT_EQ(platform::MapWindowsPath(std::u16string(u"\\\\printhost\\print$") +
                                           std::u16string(sFolder.Mid(iDrivers + 7).GetView()),
                                       oServerFolder),
              0);
    const auto Write = [](const std::filesystem::path& o, const std::string& sText)
    {
        std::filesystem::create_directories(o.parent_path());
        std::ofstream(o, std::ios::binary) << sText;
    };
    Write(oServerFolder / "SRVP/DCPVersion.txt", "2.0.0.0");
    Write(oServerFolder / "SRVP/srvp.pdl", "from the server");

    // The session's data model makes the automatic check: what the server
    // has and this machine lacks is copied here.
    dcptest::DownloadServer oDownloads;
    dcptest::PointAt(oDownloads);
    Open({{{u"sides", {5420}}}, {}, {}, {}}, SETTINGS_SESSION_PROPERTIES);
    Services();
    EXPECT_EQ(dcptest::ReadAll(oLocal / "SRVP/srvp.pdl"), "from the server");

    // A pack of the repository is installed here and given to the server.
    const std::filesystem::path oPacks = testfolder::FreshFolder("connectionpack");
    std::filesystem::path oRepository;
    ASSERT_EQ(platform::MapWindowsPath(u"C:\\Repo", oRepository), 0);
    std::filesystem::create_directories(oRepository);
    std::ofstream(oRepository / "NEWP_3.6_1.0.0.0.cab", std::ios::binary) << dcptest::MakeGcabPack(
        oPacks, {{"V5.0/NEWP/DCPVersion.txt", "1.0.0.0"}, {"V5.0/NEWP/newp.pdl", "from the pack"}});
    dcptest::SetSetting(DCPUpdateHandler::s_pszRepositoryValue, u"C:\\Repo");
    ASSERT_EQ(m_poApi->UpdateDCPs(u"Api"), S_OK);
    EXPECT_EQ(dcptest::ReadAll(oLocal / "NEWP/newp.pdl"), "from the pack");
    EXPECT_EQ(dcptest::ReadAll(oServerFolder / "NEWP/newp.pdl"), "from the pack");
    EXPECT_EQ(dcptest::ReadAll(oServerFolder / "NEWP/DCPVersion.txt"), "1.0.0.0");
    dcptest::SetSetting(DCPUpdateHandler::s_pszRepositoryValue, u"NO_DATA");
    Close();
    std::filesystem::remove_all(oServer);
}

TEST(SettingsApiKeywordTableTest, TheSecretHelpersAreThoseNeverReadBack)
{
    std::vector<std::u16string> vsNeverRead;
    for (const settingsapi::KeywordRow& o : settingsapi::KeywordRows())
        if (o.eKind == settingsapi::HelperKind::WriteOnly ||
            o.eKind == settingsapi::HelperKind::SecurePrintOverride)
            vsNeverRead.emplace_back(o.pszKeyword);
    std::vector<std::u16string> vsSecret(std::begin(kSettingsApiSecretHelperKeywords),
                                         std::end(kSettingsApiSecretHelperKeywords));
    std::sort(vsNeverRead.begin(), vsNeverRead.end());
    std::sort(vsSecret.begin(), vsSecret.end());
    EXPECT_EQ(vsNeverRead, vsSecret);
}

}  // namespace
