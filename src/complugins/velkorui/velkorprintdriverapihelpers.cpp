// The settings API's helper and alias keywords: the keyword table and the
// helper operations that spread one caller-level choice over the features a
// printer family uses.
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/velkorui/velkorprintdriverapihelpers_internal.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/attributestringconverter.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "environment/productdata.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr int kUnspecifiedValue = VAL_UNSPECIFIED;
constexpr int kPendrixFamily = 8432;

const settingsapi::KeywordRow kKeywordRows[] = {
#define QD_SETTINGS_KEYWORD(keyword, kind, path) {keyword, settingsapi::HelperKind::kind, path},
#include "complugins/velkorui/settingsapikeywords.def"
};

const settingsapi::InstallableAliasRow kInstallableAliases[] = {
#define QD_SETTINGS_INSTALLABLE_ALIAS(alias, actual) {alias, actual},
#include "complugins/velkorui/settingsapikeywords.def"
};

const settingsapi::WordRow kStapleWords[] = {
#define QD_SETTINGS_STAPLE_WORD(word, value) {word, value},
#include "complugins/velkorui/settingsapikeywords.def"
};

const settingsapi::WordRow kAccountingWords[] = {
#define QD_SETTINGS_ACCOUNTING_WORD(word, value) {word, value},
#include "complugins/velkorui/settingsapikeywords.def"
};

const struct
{
    const char16_t* pszWord;
    int aiValues[3];
} kAccountingGeneric[] = {
#define QD_SETTINGS_ACCOUNTING_GENERIC(word, first, second, third) {word, {first, second, third}},
#include "complugins/velkorui/settingsapikeywords.def"
};

const settingsapi::NUpRow kNUpWords[] = {
#define QD_SETTINGS_NUP_WORD(word, layout, outlines) {word, layout, outlines},
#include "complugins/velkorui/settingsapikeywords.def"
};

bool Same(const CVString& s, const char16_t* psz)
{
    return s == CVString(psz);
}

/// The dependent accounting settings a new accounting system resets.
const struct
{
    const char16_t* pszKeyword;
    const char16_t* pszValue;  ///< null: unspecified
} kAccountingResets[] = {
    {u"accounting-prompt-option.helper", u"never"},
    {u"accounting-account-id-type.helper", u"default-group-account"},
    {u"accounting-fdi-option-selection.helper", u"not-installed"},
    {u"accounting-user-id.helper", nullptr},
    {u"accounting-user-id-passcode.helper", nullptr},
    {u"accounting-account-id.helper", nullptr},
    {u"accounting-billing-id.helper", nullptr},
    {u"accounting-billing-id-passcode.helper", nullptr},
};

constexpr const char16_t* kAccountingSystemPath =
    u"installable-options-actual-col/vdrv-dev-job-accounting-system-selection";

/// Runs the body between BeginMassSet and EndMassSet, the end also when the
/// body throws.
template <typename Body>
HRESULT InMassSet(FeatureServices& rServices, Body&& fnBody)
{
    rServices.BeginMassSet();
    HRESULT hr = E_FAIL;
    try
    {
        hr = fnBody();
    }
    catch (...)
    {
        rServices.EndMassSet();
        throw;
    }
    rServices.EndMassSet();
    return hr;
}

}  // namespace

namespace settingsapi
{

std::span<const KeywordRow> KeywordRows()
{
    return kKeywordRows;
}

std::span<const InstallableAliasRow> InstallableAliases()
{
    return kInstallableAliases;
}

std::span<const WordRow> AccountingWords()
{
    return kAccountingWords;
}

std::span<const NUpRow> NUpWords()
{
    return kNUpWords;
}

std::span<const int> StapleFeatures()
{
    static constexpr int aiFeatures[] = {
#define QD_SETTINGS_STAPLE_FEATURE(feature) feature,
#include "complugins/velkorui/settingsapikeywords.def"
    };
    return aiFeatures;
}

std::span<const char16_t* const> ReportedKeywords()
{
    static constexpr const char16_t* apsz[] = {
#define QD_SETTINGS_REPORTED(keyword) keyword,
#include "complugins/velkorui/settingsapikeywords.def"
#define QD_SETTINGS_INSTALLABLE_ALIAS(alias, actual) alias,
#include "complugins/velkorui/settingsapikeywords.def"
    };
    // A keyword of both tables (a helper that is also an installable alias)
    // is reported once, where it first comes.
    static const std::vector<const char16_t*> vpszOnce = []
    {
        std::vector<const char16_t*> vpsz;
        for (const char16_t* psz : apsz)
            if (std::none_of(vpsz.begin(), vpsz.end(),
                             [psz](const char16_t* pszKept)
                             { return std::u16string_view(pszKept) == psz; }))
                vpsz.push_back(psz);
        return vpsz;
    }();
    return vpszOnce;
}

const char16_t* FindActualInstallableOption(const CVString& sAlias)
{
    for (const InstallableAliasRow& o : kInstallableAliases)
        if (Same(sAlias, o.pszAlias))
            return o.pszActual;
    return nullptr;
}

bool PathOf(const CVString& sKeyword, FeatureIdWithContext& roPath)
{
    return AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(sKeyword,
                                                                                    roPath);
}

FeatureIdWithContext FeaturePath(int iFeature)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(iFeature)));
}

const char16_t* StapleWordOf(int iValue, bool fPendrix)
{
    if (iValue == 8064)
        return fPendrix ? u"multi-staple-left" : u"multi-staple";
    for (const WordRow& o : kStapleWords)
        if (o.iValue == iValue)
            return o.pszWord;
    return nullptr;
}

const char16_t* ColorWordOf(int iValue)
{
    if (iValue == 5970 || iValue == 6019)
        return u"automatic-color-output";
    if (iValue == 5971 || iValue == 6018)
        return u"force-mono-output";
    return u"custom-color-output";
}

int OutputColorFeature(FeatureServices& rServices)
{
    if (rServices.IsFeatureSupported(FeaturePath(673), true))
        return 673;
    if (rServices.IsFeatureSupported(FeaturePath(115), true))
        return 115;
    return 0;
}

}  // namespace settingsapi

VelkorPrintDriverApiHandler::HelperKeyword VelkorPrintDriverApiHandler::LookUpHelperKeyword(
    const CVString& sKeyword) const
{
    using settingsapi::HelperKind;
    HelperKeyword o;
    for (const settingsapi::KeywordRow& oRow : kKeywordRows)
    {
        if (!Same(sKeyword, oRow.pszKeyword))
            continue;
        o.eKind = oRow.eKind;
        o.sPath = CVString(oRow.pszPath);
        // The printer's own black-and-white setting in a printer-properties
        // session, the job's otherwise.
        if (o.eKind == HelperKind::BwSync && m_dwKind == SETTINGS_SESSION_PROPERTIES)
            o.sPath = CVString(u"vdrv-dev-sync-app-and-driver-black-and-white");
        return o;
    }
    if (const char16_t* pszActual = settingsapi::FindActualInstallableOption(sKeyword))
    {
        o.eKind = HelperKind::Feature;
        o.sPath = CVString(u"installable-options-actual-col/");
        o.sPath += pszActual;
    }
    return o;
}

HRESULT VelkorPrintDriverApiHandler::SetOptionValueChecked(FeatureServices& rServices,
                                                           const FeatureIdWithContext& oPath,
                                                           int iValue)
{
    std::unique_ptr<OptionFeatureRef> poFeature = rServices.GetOptionFeature(oPath);
    if (iValue == kUnspecifiedValue)
    {
        poFeature->SetIsSpecified(false, false);
        return S_OK;
    }
    const ValueId oValue(static_cast<tagValueEnum>(iValue));
    std::unique_ptr<const OptionCapability> poCapability = poFeature->GetOptionCapabilities();
    if (!poCapability || !poCapability->ValueIsSupported(oValue))
        return SettingsApiResult::kValueNotSupported;
    poFeature->SetValue(oValue, true, false);
    return S_OK;
}

bool VelkorPrintDriverApiHandler::GetOptionValueChecked(FeatureServices& rServices,
                                                        const FeatureIdWithContext& oPath,
                                                        int& riValue)
{
    ValueId oValue;
    const bool fSpecified =
        rServices.GetOptionFeature(oPath)->GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    riValue = static_cast<int>(oValue.GetValueEnum());
    return fSpecified;
}

// ---- stapling ---------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::GetStaplingHelper(FeatureServices& rServices, CVString& rsWord,
                                                       bool& rfSpecified)
{
    for (int iFeature : settingsapi::StapleFeatures())
    {
        const FeatureIdWithContext oPath = settingsapi::FeaturePath(iFeature);
        if (!rServices.IsFeatureSupported(oPath, true))
            continue;
        int iValue = 0;
        if (!GetOptionValueChecked(rServices, oPath, iValue))
            continue;
        ProductData* poProduct = m_poWorkflow->GetProductDataObj();
        const bool fPendrix =
            poProduct != nullptr && poProduct->GetControllerFamily() == kPendrixFamily;
        if (const char16_t* pszWord = settingsapi::StapleWordOf(iValue, fPendrix))
        {
            rsWord = CVString(pszWord);
            rfSpecified = true;
            return S_OK;
        }
    }
    // Nothing specified anywhere reads as no stapling.
    rsWord = CVString(u"no-staple");
    rfSpecified = true;
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::SetStaplingHelper(FeatureServices& rServices,
                                                       const CVString& sWord)
{
    int iValue = 0;
    bool fKnown = false;
    for (const settingsapi::WordRow& o : kStapleWords)
        if (Same(sWord, o.pszWord))
        {
            iValue = o.iValue;
            fKnown = true;
            break;
        }
    if (!fKnown)
        return SettingsApiResult::kUnknownValue;
    // The answer is that of the last feature the printer offers: a feature
    // it lacks does not turn a cleared or refused position into "not
    // supported"; only a printer without any staple feature answers so.
    HRESULT hr = SettingsApiResult::kNotSupported;
    for (int iFeature : settingsapi::StapleFeatures())
    {
        const FeatureIdWithContext oPath = settingsapi::FeaturePath(iFeature);
        if (!rServices.IsFeatureSupported(oPath, true))
            continue;
        hr = SetOptionValueChecked(rServices, oPath, iValue);
        // A real position stops at the first feature that takes it; no
        // stapling is written to every feature.
        if (SUCCEEDED(hr) && iValue != kUnspecifiedValue)
            return hr;
    }
    return hr;
}

// ---- output colour ------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::GetOutputColorHelper(FeatureServices& rServices,
                                                          CVString& rsWord, bool& rfSpecified)
{
    const int iFeature = settingsapi::OutputColorFeature(rServices);
    if (iFeature == 0)
        return SettingsApiResult::kNotSupported;
    int iValue = 0;
    rfSpecified = GetOptionValueChecked(rServices, settingsapi::FeaturePath(iFeature), iValue);
    rsWord = CVString(settingsapi::ColorWordOf(iValue));
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::SetOutputColorHelper(FeatureServices& rServices,
                                                          const CVString& sWord)
{
    const int iFeature = settingsapi::OutputColorFeature(rServices);
    if (iFeature == 0)
        return SettingsApiResult::kNotSupported;
    int iValue = 0;
    if (Same(sWord, u"force-mono-output"))
        iValue = iFeature == 115 ? 5971 : 6018;
    else if (Same(sWord, u"automatic-color-output"))
        iValue = iFeature == 115 ? 5970 : 6019;
    else if (Same(sWord, u"custom-color-output"))
        return SettingsApiResult::kCustomColorOutput;
    else
        return SettingsApiResult::kValueNotSupported;
    return SetOptionValueChecked(rServices, settingsapi::FeaturePath(iFeature), iValue);
}

// ---- accounting ---------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::GetAccountingHelper(FeatureServices& rServices,
                                                         CVString& rsWord, bool& rfSpecified)
{
    FeatureIdWithContext oPath;
    if (!settingsapi::PathOf(CVString(kAccountingSystemPath), oPath) ||
        !rServices.IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    int iValue = 0;
    rfSpecified = GetOptionValueChecked(rServices, oPath, iValue);
    rsWord = CVString(u"none");
    for (const settingsapi::WordRow& o : kAccountingWords)
        if (o.iValue == iValue)
            rsWord = CVString(o.pszWord);
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::SetAccountingHelper(FeatureServices& rServices,
                                                         const CVString& sWord)
{
    FeatureIdWithContext oPath;
    if (!settingsapi::PathOf(CVString(kAccountingSystemPath), oPath) ||
        !rServices.IsFeatureSupported(oPath, true))
        return Same(sWord, u"none") ? S_OK : SettingsApiResult::kNotSupported;
    return InMassSet(rServices,
                     [&]() -> HRESULT
                     {
                         int iValue = 0;
                         for (const settingsapi::WordRow& o : kAccountingWords)
                             if (Same(sWord, o.pszWord))
                                 iValue = o.iValue;
                         if (iValue == 0)
                         {
                             std::unique_ptr<const OptionCapability> poCapability =
                                 rServices.GetOptionFeature(oPath)->GetOptionCapabilities();
                             for (const auto& oGeneric : kAccountingGeneric)
                             {
                                 if (!Same(sWord, oGeneric.pszWord))
                                     continue;
                                 for (int iCandidate : oGeneric.aiValues)
                                     if (iCandidate != 0 && iValue == 0 && poCapability &&
                                         poCapability->ValueIsSupported(
                                             ValueId(static_cast<tagValueEnum>(iCandidate))))
                                         iValue = iCandidate;
                             }
                         }
                         if (iValue == 0)
                             return SettingsApiResult::kValueNotSupported;
                         const HRESULT hr = SetOptionValueChecked(rServices, oPath, iValue);
                         if (FAILED(hr))
                             return hr;
                         // A new accounting system starts from its defaults: what the
                         // printer does not offer stays as it is.
                         for (const auto& oReset : kAccountingResets)
                         {
                             if (oReset.pszValue != nullptr)
                                 DoSetString(oReset.pszKeyword, oReset.pszValue);
                             else
                                 DoUnspecify(oReset.pszKeyword);
                         }
                         return S_OK;
                     });
}

HRESULT VelkorPrintDriverApiHandler::UnspecifyAccountingHelper(FeatureServices& rServices)
{
    FeatureIdWithContext oPath;
    if (!settingsapi::PathOf(CVString(kAccountingSystemPath), oPath) ||
        !rServices.IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    rServices.GetFeature(oPath)->SetIsSpecified(false, false);
    return S_OK;
}

// ---- secure-print override ------------------------------------------------------------

bool VelkorPrintDriverApiHandler::IsSecurePrintOverrideAllowed(FeatureServices& rServices)
{
    const FeatureIdWithContext oJobType = settingsapi::FeaturePath(36);
    if (!rServices.IsFeatureSupported(oJobType, true))
        return false;
    std::unique_ptr<const OptionCapability> poCapability =
        rServices.GetOptionFeature(oJobType)->GetOptionCapabilities();
    return poCapability && poCapability->ValueIsSupported(ValueId(VAL_SECURE_PRINT));
}

HRESULT VelkorPrintDriverApiHandler::SetSecurePrintOverride(FeatureServices& rServices,
                                                            const CVString& sPin)
{
    const FeatureIdWithContext oOverride = settingsapi::FeaturePath(960);
    const FeatureIdWithContext oJobType = settingsapi::FeaturePath(36);
    return InMassSet(rServices,
                     [&]() -> HRESULT
                     {
                         if (!rServices.IsFeatureSupported(oOverride, true) ||
                             !rServices.IsFeatureSupported(oJobType, true))
                             return SettingsApiResult::kNotSupported;
                         const HRESULT hr = SetOptionValueChecked(rServices, oJobType, 7891);
                         if (SUCCEEDED(hr))
                             rServices.GetStringFeature(oOverride)->SetValue(sPin);
                         return hr;
                     });
}

HRESULT VelkorPrintDriverApiHandler::UnspecifySecurePrintOverride(FeatureServices& rServices)
{
    const FeatureIdWithContext oOverride = settingsapi::FeaturePath(960);
    const FeatureIdWithContext oJobType = settingsapi::FeaturePath(36);
    return InMassSet(rServices,
                     [&]() -> HRESULT
                     {
                         if (rServices.IsFeatureSupported(oJobType, true))
                         {
                             int iJobType = 0;
                             GetOptionValueChecked(rServices, oJobType, iJobType);
                             if (iJobType == 7891)
                             {
                                 rServices.GetFeature(settingsapi::FeaturePath(638))
                                     ->SetIsSpecified(false, false);
                                 SetOptionValueChecked(rServices, oJobType, 7890);
                             }
                         }
                         if (!rServices.IsFeatureSupported(oOverride, true))
                             return SettingsApiResult::kNotSupported;
                         rServices.GetFeature(oOverride)->SetIsSpecified(false, false);
                         return S_OK;
                     });
}

// ---- n-up and banner --------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::GetNUpHelper(FeatureServices& rServices, CVString& rsWord,
                                                  bool& rfSpecified)
{
    const FeatureIdWithContext oLayout = settingsapi::FeaturePath(215);
    const FeatureIdWithContext oOutlines = settingsapi::FeaturePath(217);
    if (!rServices.IsFeatureSupported(oLayout, true))
        return SettingsApiResult::kNotSupported;
    int iLayout = 0;
    rfSpecified = GetOptionValueChecked(rServices, oLayout, iLayout);
    // A printer without page outlines reads its layouts as the plain words.
    int iOutlines = 7611;
    bool fOutlinesSpecified = true;
    if (rServices.IsFeatureSupported(oOutlines, true))
        fOutlinesSpecified = GetOptionValueChecked(rServices, oOutlines, iOutlines);
    rsWord = CVString();
    if (!fOutlinesSpecified)
        return S_OK;
    for (const settingsapi::NUpRow& o : kNUpWords)
        if (o.iLayout == iLayout && o.iOutlines == iOutlines)
            rsWord = CVString(o.pszWord);
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::SetNUpHelper(FeatureServices& rServices, const CVString& sWord)
{
    const settingsapi::NUpRow* poRow = nullptr;
    for (const settingsapi::NUpRow& o : kNUpWords)
        if (Same(sWord, o.pszWord))
            poRow = &o;
    if (poRow == nullptr)
        return SettingsApiResult::kUnknownValue;
    const FeatureIdWithContext oLayout = settingsapi::FeaturePath(215);
    const FeatureIdWithContext oOutlines = settingsapi::FeaturePath(217);
    if (!rServices.IsFeatureSupported(oLayout, true))
        return SettingsApiResult::kNotSupported;
    HRESULT hr = SetOptionValueChecked(rServices, oLayout, poRow->iLayout);
    if (FAILED(hr))
        return hr;
    if (!rServices.IsFeatureSupported(oOutlines, true))
        return poRow->iOutlines == 7611 ? S_OK : SettingsApiResult::kNotSupported;
    return SetOptionValueChecked(rServices, oOutlines, poRow->iOutlines);
}

HRESULT VelkorPrintDriverApiHandler::GetBannerHelper(FeatureServices& rServices, CVString& rsWord,
                                                     bool& rfSpecified)
{
    if (const HRESULT hr = FeatureSupport(CVString(u"banner-page.helper")); FAILED(hr))
        return hr;
    int iValue = 0;
    rfSpecified = GetOptionValueChecked(rServices, settingsapi::FeaturePath(706), iValue);
    if (!rfSpecified || iValue == 9585)
        rsWord = CVString(u"off");
    else if (iValue == 9587)
        rsWord = CVString(u"on");
    else
        return SettingsApiResult::kValueNotSupported;
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::SetBannerHelper(FeatureServices& rServices,
                                                     const CVString& sWord)
{
    int iValue = 0;
    if (Same(sWord, u"on"))
        iValue = VAL_JOB_START_SHEET;
    else if (Same(sWord, u"off"))
        iValue = VAL_JOB_SHEETS_NONE;
    else
        return SettingsApiResult::kUnknownValue;
    const FeatureIdWithContext oPath = settingsapi::FeaturePath(706);
    if (!rServices.IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    return SetOptionValueChecked(rServices, oPath, iValue);
}

HRESULT VelkorPrintDriverApiHandler::UnspecifyBannerHelper(FeatureServices& rServices)
{
    const FeatureIdWithContext oPath = settingsapi::FeaturePath(706);
    if (!rServices.IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    rServices.GetFeature(oPath)->SetIsSpecified(false, false);
    return S_OK;
}
