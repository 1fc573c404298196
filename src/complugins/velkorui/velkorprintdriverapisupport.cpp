// The settings API's support queries (which keywords, values, ranges and
// characters the session's printer offers, and which finishers staple) and
// its product questions, answered from the session's data model and product
// data.
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/velkorui/velkorprintdriverapihelpers_internal.h"
#include "complugins/verticalfeatures/finishingverticalfeature.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/attributestringconverter.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturescapability.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/featureref/stringcapability.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "deviceinterface/dcpupdatehandler.h"
#include "environment/productdata.h"

#include <cstring>

namespace
{

using namespace DataModelIds;
using settingsapi::HelperKind;

// Answers what the session's printer can do and what the product data knows about models and
// controllers. A support query gets the feature services, turns the keyword into a feature path or
// handles it as a helper keyword with rules of its own, tests support and then reads the
// capability. Product questions go through SessionProductData instead and translate the numbers
// they get into keywords. The public operations wrap this work in QD_GUARDED, and the strings and
// arrays they hand out stay owned by the handler, the arrays under a key built from the caller's
// text. The last operation installs compatibility packs and then refreshes the product data and
// the workflow library in a fixed order.
constexpr const char16_t* kInstallableOptionsPrefix = u"installable-options-actual-col/";

/// The name after "installable-options-actual-col/" of a plain keyword of
/// that form; false for any other keyword.
bool InstallableOptionName(const CVString& sKeyword, CVString& rsName)
{
    const std::u16string_view svPrefix(kInstallableOptionsPrefix);
    const std::u16string_view sv(sKeyword.GetString(),
                                 static_cast<std::size_t>(sKeyword.GetLength()));
    // The prefix alone, with no name after it, is refused too. For
    // "installable-options-actual-col/abc" the name is "abc"; on false rsName is left untouched.
    if (sv.size() <= svPrefix.size() || sv.substr(0, svPrefix.size()) != svPrefix)
        return false;
    // A string_view slice carries no terminator of its own, so the name goes through a string
    // before c_str() is taken.
    const std::u16string sName(sv.substr(svPrefix.size()));
    rsName = CVString(sName.c_str());
    return true;
}

// Gives the syntax as an int for the switches over the AVTE_ constants.
int SyntaxOf(const FeatureIdWithContext& oPath)
{
    return static_cast<int>(oPath.GetFeatureId().GetUniqueSyntax());
}

// A null capability offers nothing, so callers can pass on the result of CapabilityOf without
// testing it.
bool Offers(const OptionCapability* poCapability, int iValue)
{
    return poCapability != nullptr &&
           poCapability->ValueIsSupported(ValueId(static_cast<tagValueEnum>(iValue)));
}

// Null when the printer lacks the feature or the feature has no capability; callers treat both as
// an empty offer. The feature number must be that of an option feature, since it is read through
// GetOptionFeature.
std::unique_ptr<const OptionCapability> CapabilityOf(FeatureServices& rServices, int iFeature)
{
    const FeatureIdWithContext oPath = settingsapi::FeaturePath(iFeature);
    if (!rServices.IsFeatureSupported(oPath, true))
        return nullptr;
    return rServices.GetOptionFeature(oPath)->GetOptionCapabilities();
}

/// The values an option capability offers, in its order.
std::vector<int> OfferedValues(const OptionCapability* poCapability)
{
    std::vector<int> vi;
    // An empty list for null lets the word lists below loop over an unsupported feature without a
    // special case.
    if (poCapability == nullptr)
        return vi;
    for (int i = 0; i < poCapability->GetNumberOfValues(); ++i)
        vi.push_back(static_cast<int>(poCapability->GetOptionWithState(static_cast<unsigned int>(i))
                                          .GetValueId()
                                          .GetValueEnum()));
    return vi;
}

// Keeps the order of first appearance. Several values can share one word, and a word must not be
// listed twice; the linear search suits lists this short.
void AddOnce(std::vector<CVString>& rvs, const CVString& s)
{
    for (const CVString& sKept : rvs)
        if (sKept == s)
            return;
    rvs.push_back(s);
}

// ---- the helpers' word lists --------------------------------------------------------

std::vector<CVString> StaplingWords(FeatureServices& rServices, bool fPendrix)
{
    // The list starts with "no-staple" whatever the printer offers, so a size of 1 means that no
    // staple value was found. FeatureSupport relies on this.
    std::vector<CVString> vs{CVString(u"no-staple")};
    // Collects the words over all staple features. Values without a word are passed over, as is
    // 5001 even if it has one, and the same word from two features is kept once. OfferedValues
    // returns its numbers by value, so the loop does not depend on the temporary capability.
    for (int iFeature : settingsapi::StapleFeatures())
        for (int iValue : OfferedValues(CapabilityOf(rServices, iFeature).get()))
            if (const char16_t* psz = settingsapi::StapleWordOf(iValue, fPendrix);
                psz != nullptr && iValue != 5001)
                AddOnce(vs, CVString(psz));
    return vs;
}

// The words of the given colour feature in the capability's order, each listed once; empty when
// the feature is not supported.
std::vector<CVString> ColorWords(FeatureServices& rServices, int iFeature)
{
    std::vector<CVString> vs;
    for (int iValue : OfferedValues(CapabilityOf(rServices, iFeature).get()))
        AddOnce(vs, CVString(settingsapi::ColorWordOf(iValue)));
    return vs;
}

// Lists "on" before "off" whatever order the capability has. The result is empty when feature 706
// is not supported or offers neither value, and FeatureSupport takes that as not supported.
std::vector<CVString> BannerWords(FeatureServices& rServices)
{
    std::vector<CVString> vs;
    std::unique_ptr<const OptionCapability> po = CapabilityOf(rServices, 706);
    if (Offers(po.get(), 9587))
        vs.emplace_back(u"on");
    if (Offers(po.get(), 9585))
        vs.emplace_back(u"off");
    return vs;
}

std::vector<CVString> NUpWords(FeatureServices& rServices)
{
    std::vector<CVString> vs;
    std::unique_ptr<const OptionCapability> poLayout = CapabilityOf(rServices, 215);
    std::unique_ptr<const OptionCapability> poOutlines = CapabilityOf(rServices, 217);
    // A word stands for a pair of layout and outlines, so a row counts when both of its values are
    // offered. If either feature is missing its capability is null, no row passes and the list is
    // empty.
    for (const settingsapi::NUpRow& o : settingsapi::NUpWords())
        if (Offers(poLayout.get(), o.iLayout) && Offers(poOutlines.get(), o.iOutlines))
            vs.emplace_back(o.pszWord);
    return vs;
}

}  // namespace

// ---- the block store --------------------------------------------------------------------

void VelkorPrintDriverApiHandler::KeepOutputList(const std::u16string& sKey,
                                                 const std::vector<CVString>& vsItems,
                                                 const WCHAR* const** pppsz, DWORD* pdwCount)
{
    // The block is sized and handed out as an array of pointers, so this fixes the entry size that
    // callers see.
    static_assert(sizeof(const WCHAR*) == 8, "list entries are 64-bit pointers");
    std::vector<const WCHAR*> vp;
    // One entry more than the items, for the closing null.
    vp.reserve(vsItems.size() + 1);
    // The array holds pointers, not text: the characters are kept by KeepOutputString, so they
    // outlast the vector of items passed in.
    for (const CVString& s : vsItems)
        vp.push_back(KeepOutputString(s));
    // The closing null is not part of the count. Two words give three entries, 24 bytes and a
    // count of 2; an empty list still gives a valid array of one null and a count of 0.
    vp.push_back(nullptr);
    ByteBuffer oBlock(vp.size() * sizeof(const WCHAR*), 0);
    std::memcpy(oBlock.data(), vp.data(), oBlock.size());
    // The array kept under this key before is freed here.
    ByteBuffer& rKept = m_mapBlocks[sKey];
    // The pointer for the caller is taken from rKept after this move, because oBlock no longer
    // holds the array then. It stays good until a list is kept under the same key again.
    rKept = std::move(oBlock);
    *pppsz = reinterpret_cast<const WCHAR* const*>(rKept.data());
    *pdwCount = static_cast<DWORD>(vsItems.size());
}

// ---- support ------------------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::InstallableOptionSupport(const CVString& sName)
{
    // The services come first, so a session that cannot supply a data model reports that error
    // before the name is looked at.
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    CVString sPath(kInstallableOptionsPrefix);
    sPath += sName;
    FeatureIdWithContext oPath;
    // A name that forms no path is an unknown keyword, while a known option that this printer
    // lacks is not supported. Callers can tell the two apart.
    if (!ToPath(sPath, oPath))
        return SettingsApiResult::kUnknownKeyword;
    return poServices->IsFeatureSupported(oPath, true) ? S_OK : SettingsApiResult::kNotSupported;
}

// Decides support for any keyword form. Helper keywords are tried first: a short installable
// option name, then a helper kind with its own rule. A plain keyword with the installable options
// prefix comes next, and whatever is left is tested as a path. S_OK means supported; other results
// say why not.
HRESULT VelkorPrintDriverApiHandler::FeatureSupport(const CVString& sKeyword)
{
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    CVString sPath = sKeyword;
    if (AttributeStringConverter().IsHelperAttribute(sKeyword))
    {
        // A short name for an installable option is answered under its full path and needs no
        // helper lookup.
        if (const char16_t* pszActual = settingsapi::FindActualInstallableOption(sKeyword))
            return InstallableOptionSupport(CVString(pszActual));
        const HelperKeyword oHelper = LookUpHelperKeyword(sKeyword);
        // Kinds with a rule of their own return from the switch. The others put a path into sPath
        // and leave it to the common test at the end.
        switch (oHelper.eKind)
        {
            case HelperKind::Unknown:
                return SettingsApiResult::kUnknownKeyword;
            case HelperKind::Stapling:
            {
                // Stapling needs three things: feature 252 supported, its current value 7720, and
                // at least one staple word. This depends on a setting as well as on capabilities,
                // so the answer can change within a session.
                const FeatureIdWithContext oDevice = settingsapi::FeaturePath(252);
                if (!poServices->IsFeatureSupported(oDevice, true))
                    return SettingsApiResult::kNotSupported;
                int iValue = 0;
                GetOptionValueChecked(*poServices, oDevice, iValue);
                ProductData* poProduct = m_poWorkflow->GetProductDataObj();
                // Without product data the family counts as a different one and the general staple
                // words are used.
                const bool fPendrix =
                    poProduct != nullptr && poProduct->GetControllerFamily() == 8432;
                // "no-staple" is in the list in any case, so one entry is no stapling and gives
                // kNotSupported; with one more word the size is 2 and the answer is S_OK.
                return iValue == 7720 && StaplingWords(*poServices, fPendrix).size() > 1
                           ? S_OK
                           : SettingsApiResult::kNotSupported;
            }
            case HelperKind::OutputColor:
                // A feature number of 0 means that the printer has no feature to choose the output
                // colour with.
                return settingsapi::OutputColorFeature(*poServices) != 0
                           ? S_OK
                           : SettingsApiResult::kNotSupported;
            case HelperKind::AccountingSystem:
                return InstallableOptionSupport(
                    CVString(u"vdrv-dev-job-accounting-system-selection"));
            case HelperKind::Banner:
                // Judged by the words and not by the feature alone: a printer with the feature but
                // neither of the two values counts as not supported.
                return BannerWords(*poServices).empty() ? SettingsApiResult::kNotSupported : S_OK;
            case HelperKind::NUp:
                // Either of the two features is enough here, while NUpWords lists a word when both
                // offer its values.
                return poServices->IsFeatureSupported(settingsapi::FeaturePath(215), true) ||
                               poServices->IsFeatureSupported(settingsapi::FeaturePath(217), true)
                           ? S_OK
                           : SettingsApiResult::kNotSupported;
            case HelperKind::SecurePrintOverride:
                // The permission is tested before the path; once it is given, the keyword is
                // answered like any feature with a path.
                if (!IsSecurePrintOverrideAllowed(*poServices))
                    return SettingsApiResult::kNotSupported;
                sPath = oHelper.sPath;
                break;
            // Write-only keywords come here too, so they can be reported as supported although
            // their value list is refused as protected.
            default:
                sPath = oHelper.sPath;
                break;
        }
    }
    else if (CVString sName; InstallableOptionName(sKeyword, sName))
        return InstallableOptionSupport(sName);
    // Reached by plain keywords and by the helper kinds that set sPath above.
    FeatureIdWithContext oPath;
    if (!ToPath(sPath, oPath))
        return SettingsApiResult::kUnknownKeyword;
    return poServices->IsFeatureSupported(oPath, true) ? S_OK : SettingsApiResult::kNotSupported;
}

// Answers twice: the byte is 1 for S_OK alone, and the result tells an unknown keyword from an
// unsupported one. With either pointer null nothing is written; otherwise the byte is cleared
// before the query, so it is 0 if the query is cut short.
HRESULT VelkorPrintDriverApiHandler::DoIsFeatureSupported(const WCHAR* pszKeyword,
                                                          BYTE* pbSupported)
{
    if (pbSupported == nullptr || pszKeyword == nullptr)
        return E_POINTER;
    *pbSupported = 0;
    const HRESULT hr = FeatureSupport(CVString(pszKeyword));
    *pbSupported = hr == S_OK ? 1 : 0;
    return hr;
}

// Appends the display strings in the capability's order. The caller must have checked that the
// path is supported and is an option. Without a capability the list is left as it is.
void VelkorPrintDriverApiHandler::OptionWords(FeatureServices& rServices,
                                              const FeatureIdWithContext& oPath,
                                              std::vector<CVString>& rvsWords)
{
    std::unique_ptr<const OptionCapability> poCapability =
        rServices.GetOptionFeature(oPath)->GetOptionCapabilities();
    if (!poCapability)
        return;
    for (int i = 0; i < poCapability->GetNumberOfValues(); ++i)
        rvsWords.push_back(poCapability->GetOptionWithState(static_cast<unsigned int>(i))
                               .GetOptionDisplayString());
}

// Fills the words a keyword accepts. Helper kinds with their own word list return early; the rest
// become a path and pass the protection, support and syntax checks in that order. The keyword must
// not be null, which the public operation has tested.
HRESULT VelkorPrintDriverApiHandler::DoGetSupportedKeywordValues(const WCHAR* pszKeyword,
                                                                 std::vector<CVString>& rvsWords)
{
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    const CVString sKeyword(pszKeyword);
    CVString sPath = sKeyword;
    // Set for helper keywords of the NoneRule kind, which accept "none" besides the words of their
    // option.
    bool fNoneRule = false;
    CVString sInstallable;
    if (AttributeStringConverter().IsHelperAttribute(sKeyword))
    {
        if (const char16_t* pszActual = settingsapi::FindActualInstallableOption(sKeyword))
        {
            // Completes the short name to a full path and then goes through the same checks as a
            // plain keyword, including the protected list.
            sPath = CVString(kInstallableOptionsPrefix);
            sPath += pszActual;
        }
        else
        {
            const HelperKeyword oHelper = LookUpHelperKeyword(sKeyword);
            switch (oHelper.eKind)
            {
                case HelperKind::Unknown:
                    return SettingsApiResult::kUnknownKeyword;
                // These kinds have no list to read, so they are refused whether or not the printer
                // has the feature.
                case HelperKind::WriteOnly:
                case HelperKind::SecurePrintOverride:
                    return SettingsApiResult::kProtected;
                case HelperKind::Stapling:
                {
                    ProductData* poProduct = m_poWorkflow->GetProductDataObj();
                    // Support is not tested here: a printer that offers no staple value answers
                    // S_OK with "no-staple" as the one word.
                    rvsWords =
                        StaplingWords(*poServices, poProduct != nullptr &&
                                                       poProduct->GetControllerFamily() == 8432);
                    return S_OK;
                }
                case HelperKind::OutputColor:
                {
                    // The words must come from the same feature that FeatureSupport tests, so both
                    // ask OutputColorFeature.
                    const int iFeature = settingsapi::OutputColorFeature(*poServices);
                    if (iFeature == 0)
                        return SettingsApiResult::kNotSupported;
                    rvsWords = ColorWords(*poServices, iFeature);
                    return S_OK;
                }
                case HelperKind::AccountingSystem:
                {
                    // Built here since the helper keyword stands for an installable option. A path
                    // that cannot be formed and an option the printer lacks both give
                    // kNotSupported.
                    FeatureIdWithContext oPath;
                    if (!ToPath(CVString(u"installable-options-actual-col/"
                                         u"vdrv-dev-job-accounting-system-selection"),
                                oPath) ||
                        !poServices->IsFeatureSupported(oPath, true))
                        return SettingsApiResult::kNotSupported;
                    std::unique_ptr<const OptionCapability> po =
                        poServices->GetOptionFeature(oPath)->GetOptionCapabilities();
                    // Follows the order of the capability, not of the table. A value without a row
                    // in the table is left out.
                    for (int iValue : OfferedValues(po.get()))
                        for (const settingsapi::WordRow& o : settingsapi::AccountingWords())
                            if (o.iValue == iValue)
                                rvsWords.emplace_back(o.pszWord);
                    return S_OK;
                }
                // An empty list is still S_OK here, where FeatureSupport answers kNotSupported for
                // the same printer.
                case HelperKind::Banner:
                    rvsWords = BannerWords(*poServices);
                    return S_OK;
                case HelperKind::NUp:
                    rvsWords = NUpWords(*poServices);
                    return S_OK;
                default:
                    // The remaining kinds differ just in the extra word; their path goes on to the
                    // common checks.
                    fNoneRule = oHelper.eKind == HelperKind::NoneRule;
                    sPath = oHelper.sPath;
                    break;
            }
        }
    }
    FeatureIdWithContext oPath;
    if (!ToPath(sPath, oPath))
        return SettingsApiResult::kUnknownKeyword;
    // One protected list for reads and value lists.
    if (IsProtected(oPath))
        return SettingsApiResult::kProtected;
    // Tested after the protection, so a protected keyword gives kProtected even on a printer that
    // lacks the feature.
    if (!poServices->IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    // Options and lists of features have words. Integers, strings and bytes end in kTypeMismatch;
    // their limits come from GetSupportedIntValues and GetSupportedCharacters.
    switch (SyntaxOf(oPath))
    {
        case AVTE_OPTION:
            OptionWords(*poServices, oPath, rvsWords);
            // Added after the option's own words, and also when the option has no capability and
            // gave none.
            if (fNoneRule)
                rvsWords.emplace_back(u"none");
            return S_OK;
        case AVTE_LISTOFATTRIBUTES:
        {
            std::unique_ptr<const ListOfFeaturesCapability> poCapability =
                poServices->GetListOfFeatures(oPath)->GetListOfFeaturesCapabilities();
            // A supported list without a capability is an empty answer, not an error.
            if (!poCapability)
                return S_OK;
            for (unsigned int u = 0; u < poCapability->GetNumberOfFeatures(); ++u)
            {
                const CVString sMember = poCapability->GetFeatureId(u).GetAsCpssString();
                // Find gives a position, and 0 means that the name starts with "vdrv-". Such
                // members are left out of the answer: "vdrv-ms-copies" is dropped, while "copies"
                // stays.
                if (sMember.Find(CVString(u"vdrv-")) != 0)
                    rvsWords.push_back(sMember);
            }
            return S_OK;
        }
        default:
            return SettingsApiResult::kTypeMismatch;
    }
}

// Prepares a keyword for the range and character queries. A plain keyword passes unchanged and the
// secure print override is replaced in place by the keyword it stands for. Other helper keywords
// give kTypeMismatch, so this must run before the keyword is resolved to a path.
HRESULT VelkorPrintDriverApiHandler::ResolveSecurePrintOverrideQuery(
    CVString& sKeyword, FeatureServices& rServices) const
{
    if (!AttributeStringConverter().IsHelperAttribute(sKeyword))
        return S_OK;
    if (LookUpHelperKeyword(sKeyword).eKind != HelperKind::SecurePrintOverride)
        return SettingsApiResult::kTypeMismatch;
    // The override needs both feature 960 and the permission; missing either one gives the same
    // answer.
    if (!rServices.IsFeatureSupported(settingsapi::FeaturePath(960), true) ||
        !IsSecurePrintOverrideAllowed(rServices))
        return SettingsApiResult::kNotSupported;
    // From here the callers go on with a plain keyword, so the limits and characters they report
    // are those of "job-password".
    sKeyword = CVString(u"job-password");
    return S_OK;
}

// Gives the range of an integer, or the least and greatest number of characters of a string or
// bytes feature. Both out values are written together at the end, so a failing call leaves them as
// they were.
HRESULT VelkorPrintDriverApiHandler::DoGetSupportedIntValues(const WCHAR* pszKeyword,
                                                             std::int32_t* piMinimum,
                                                             std::int32_t* piMaximum)
{
    if (pszKeyword == nullptr || piMinimum == nullptr || piMaximum == nullptr)
        return E_FAIL;
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    CVString sKeyword(pszKeyword);
    // May replace sKeyword, so the path has to be resolved after it.
    if (const HRESULT hr = ResolveSecurePrintOverrideQuery(sKeyword, *poServices); FAILED(hr))
        return hr;
    FeatureIdWithContext oPath;
    if (const HRESULT hr = ResolveSupportedKeyword(sKeyword, poServices, oPath); FAILED(hr))
        return hr;
    // These zeros are the answer for a supported feature that has no capability: 0 to 0 with S_OK.
    int iMinimum = 0;
    int iMaximum = 0;
    switch (SyntaxOf(oPath))
    {
        case AVTE_INTEGER:
            if (std::unique_ptr<const RangeCapability> po =
                    poServices->GetIntegerFeature(oPath)->GetRangeCapabilities())
                po->GetRangeValues(iMinimum, iMaximum);
            break;
        // A string feature answers its numbers of characters as a bytes
        // feature does: they are the limits its set is held to.
        case AVTE_BYTES:
        case AVTE_STRING:
            if (std::unique_ptr<const StringCapability> po =
                    SyntaxOf(oPath) == AVTE_BYTES
                        ? poServices->GetBytesFeature(oPath)->GetStringCapabilities()
                        : poServices->GetStringFeature(oPath)->GetStringCapabilities())
            {
                iMinimum = po->GetMinCharacters();
                iMaximum = po->GetMaxCharacters();
            }
            break;
        // Leaves before the out values are written. Options and lists of features land here, as
        // they have words instead of limits.
        default:
            return SettingsApiResult::kTypeMismatch;
    }
    *piMinimum = iMinimum;
    *piMaximum = iMaximum;
    return S_OK;
}

// Hands out a string the handler keeps; the caller does not free it. The out value is cleared once
// both pointers are known to be there, so a later failure leaves null in it.
HRESULT VelkorPrintDriverApiHandler::DoGetSupportedCharacters(const WCHAR* pszKeyword,
                                                              const WCHAR** ppsz)
{
    if (pszKeyword == nullptr || ppsz == nullptr)
        return E_FAIL;
    *ppsz = nullptr;
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    CVString sKeyword(pszKeyword);
    if (const HRESULT hr = ResolveSecurePrintOverrideQuery(sKeyword, *poServices); FAILED(hr))
        return hr;
    FeatureIdWithContext oPath;
    if (const HRESULT hr = ResolveSupportedKeyword(sKeyword, poServices, oPath); FAILED(hr))
        return hr;
    // Stays null when the feature has no capability. The caller then gets a kept empty string and
    // S_OK, not an error.
    std::unique_ptr<const StringCapability> poCapability;
    switch (SyntaxOf(oPath))
    {
        case AVTE_BYTES:
            poCapability = poServices->GetBytesFeature(oPath)->GetStringCapabilities();
            break;
        case AVTE_STRING:
            poCapability = poServices->GetStringFeature(oPath)->GetStringCapabilities();
            break;
        default:
            return SettingsApiResult::kTypeMismatch;
    }
    *ppsz = KeepOutputString(poCapability ? poCapability->GetSupportedCharacters() : CVString());
    return S_OK;
}

// Goes through the output delivery units that the installable option offers and keeps those for
// which the finishing feature reports an available finishing kind, in the capability's order. It
// looks at what could be installed, not at the unit that is set now.
HRESULT VelkorPrintDriverApiHandler::DoGetSupportedStaplingFinishers(
    std::vector<CVString>& rvsUnits)
{
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    FeatureIdWithContext oPath;
    if (!ToPath(CVString(u"installable-options-actual-col/installable-output-delivery-unit-actual"),
                oPath))
        return SettingsApiResult::kUnknownKeyword;
    if (!poServices->IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    std::unique_ptr<const OptionCapability> poCapability =
        poServices->GetOptionFeature(oPath)->GetOptionCapabilities();
    // Without a capability there are no units to list, so the answer is an empty list and S_OK.
    if (!poCapability)
        return S_OK;
    for (int i = 0; i < poCapability->GetNumberOfValues(); ++i)
    {
        const OptionWithState& oUnit =
            poCapability->GetOptionWithState(static_cast<unsigned int>(i));
        // The test takes the unit's number and the session's capabilities, so the same unit can
        // pass for one printer and fail for another.
        if (FinishingVerticalFeature::IsFinishingKindAvailable(
                static_cast<std::int32_t>(oUnit.GetValueId().GetValueEnum()),
                &poServices->GetCapabilitiesManagerRef()))
            rvsUnits.push_back(oUnit.GetOptionDisplayString());
    }
    return S_OK;
}

// ---- the interface operations -------------------------------------------------------------

namespace
{

/// Clears the out values of a list operation; false when one is null.
bool ClearList(const WCHAR* const** pppsz, DWORD* pdwCount)
{
    // Each pointer is tested on its own, so a caller that passes one null still finds the other
    // value cleared.
    if (pppsz != nullptr)
        *pppsz = nullptr;
    if (pdwCount != nullptr)
        *pdwCount = 0;
    return pppsz != nullptr && pdwCount != nullptr;
}

// Builds the key a list is kept under; psz must not be null, which the callers test first.
// Suffixes such as ".models" and ".pdls" keep two lists about the same text apart. Lists kept
// without a suffix share the plain text as key, so the later of two with equal text replaces the
// earlier.
std::u16string KeyOf(const WCHAR* psz, const char16_t* pszSuffix = u"")
{
    return std::u16string(psz) + pszSuffix;
}

}  // namespace

// The operation is noexcept, so an exception that got out of it would end the process; the work
// therefore runs inside QD_GUARDED. The null checks are in DoIsFeatureSupported.
HRESULT VelkorPrintDriverApiHandler::IsFeatureSupported(const WCHAR* pszKeyword,
                                                        BYTE* pbSupported) noexcept
{
    return QD_GUARDED("IsFeatureSupported",
                      { return DoIsFeatureSupported(pszKeyword, pbSupported); });
}

HRESULT VelkorPrintDriverApiHandler::GetSupportedKeywordValues(const WCHAR* pszKeyword,
                                                               const WCHAR* const** pppsz,
                                                               DWORD* pdwCount) noexcept
{
    // ClearList stands first in the condition, so the out values are cleared even when the keyword
    // is null. The list is kept last, which means a failed query leaves an array handed out
    // earlier under this key alive.
    return QD_GUARDED("GetSupportedKeywordValues", {
        if (!ClearList(pppsz, pdwCount) || pszKeyword == nullptr)
            return E_POINTER;
        std::vector<CVString> vs;
        if (const HRESULT hr = DoGetSupportedKeywordValues(pszKeyword, vs); FAILED(hr))
            return hr;
        KeepOutputList(KeyOf(pszKeyword), vs, pppsz, pdwCount);
        return S_OK;
    });
}

// Null pointers are tested in DoGetSupportedIntValues and give E_FAIL, where the list operations
// give E_POINTER.
HRESULT VelkorPrintDriverApiHandler::GetSupportedIntValues(const WCHAR* pszKeyword,
                                                           std::int32_t* piMinimum,
                                                           std::int32_t* piMaximum) noexcept
{
    return QD_GUARDED("GetSupportedIntValues",
                      { return DoGetSupportedIntValues(pszKeyword, piMinimum, piMaximum); });
}

// As with the integer ranges, a null pointer gives E_FAIL from the inner method.
HRESULT VelkorPrintDriverApiHandler::GetSupportedCharacters(const WCHAR* pszKeyword,
                                                            const WCHAR** ppsz) noexcept
{
    return QD_GUARDED("GetSupportedCharacters",
                      { return DoGetSupportedCharacters(pszKeyword, ppsz); });
}

HRESULT VelkorPrintDriverApiHandler::GetSupportedFeatures(const WCHAR* pszKey,
                                                          const WCHAR* const** pppsz,
                                                          DWORD* pdwCount) noexcept
{
    // pszKey is not looked up; it just names the block the list is kept under. The services are
    // fetched first for their error: without that, FeatureSupport would fail for each keyword and
    // the caller would get an empty list with S_OK. Any result other than S_OK leaves the keyword
    // out.
    return QD_GUARDED("GetSupportedFeatures", {
        if (!ClearList(pppsz, pdwCount) || pszKey == nullptr)
            return E_POINTER;
        FeatureServices* poServices = nullptr;
        if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
            return hr;
        std::vector<CVString> vs;
        for (const char16_t* pszKeyword : settingsapi::ReportedKeywords())
            if (FeatureSupport(CVString(pszKeyword)) == S_OK)
                vs.emplace_back(pszKeyword);
        KeepOutputList(KeyOf(pszKey), vs, pppsz, pdwCount);
        return S_OK;
    });
}

HRESULT VelkorPrintDriverApiHandler::GetSupportedStaplingFinishers(const WCHAR* pszKey,
                                                                   const WCHAR* const** pppsz,
                                                                   DWORD* pdwCount) noexcept
{
    // Here too pszKey is just the name for the stored list. The suffix keeps it apart from a
    // feature list asked for with the same key.
    return QD_GUARDED("GetSupportedStaplingFinishers", {
        if (!ClearList(pppsz, pdwCount) || pszKey == nullptr)
            return E_POINTER;
        std::vector<CVString> vs;
        if (const HRESULT hr = DoGetSupportedStaplingFinishers(vs); FAILED(hr))
            return hr;
        KeepOutputList(KeyOf(pszKey, u".stapling_finishers"), vs, pppsz, pdwCount);
        return S_OK;
    });
}

// ---- product questions ----------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::SessionProductData(ProductData*& rpoData)
{
    // Nulled first, so a failure leaves no old pointer with the caller. GetFeatureServices is
    // called for its result alone: it must succeed before m_poWorkflow is used, and the services
    // themselves are not needed.
    rpoData = nullptr;
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    ProductData* po = m_poWorkflow->GetProductDataObj();
    // Product data that exists but is not initialized counts as missing, so the queries below can
    // rely on loaded data.
    if (po == nullptr || !po->IsInitialized())
        return SettingsApiResult::kNoDataModel;
    rpoData = po;
    return S_OK;
}

namespace
{

// Tests for a single dot anywhere and nothing else: "1.3.6" passes, "abc" does not. Whether the
// identifier is known is left to the product data.
bool HasDot(const WCHAR* psz)
{
    return std::u16string_view(psz).find(u'.') != std::u16string_view::npos;
}

/// The keyword of a value of the controller-family or colour-mode answer;
/// false for 5001, the family or mode not known.
bool ValueKeyword(int iValue, CVString& rsKeyword)
{
    // 0 is refused in the same way as 5001. rsKeyword is untouched then, and ValueQuery turns the
    // false into the caller's own error.
    if (iValue == 5001 || iValue == 0)
        return false;
    rsKeyword = ValueId(static_cast<tagValueEnum>(iValue)).GetAsCpssString();
    return true;
}

/// The PDL keywords of a mask, in their fixed order; false when the mask
/// holds none of them.
bool PdlKeywords(std::uint64_t uiMask, std::vector<CVString>& rvs)
{
    // The order of the rows is the order of the answer.
    static const struct
    {
        std::uint64_t uiBit;
        const char16_t* pszKeyword;
    } kPdls[] = {
        {0x40, u"pdl-pclxl"}, {0x80, u"pdl-pcl5"}, {0x100, u"pdl-raster"},
        {0x200, u"pdl-ps"},   {0x400, u"pdl-xps"}, {0x80000, u"pdl-pdf"},
    };
    // The mask is the sum of the bits in the table: 0x40 to 0x400 make 0x7C0, and 0x80000
    // completes it. A new row needs its bit here too, or a mask holding that bit alone would be
    // refused.
    if ((uiMask & 0x807C0) == 0)
        return false;
    // Bits without a row are ignored. For example 0x280 is 0x80 and 0x200 and gives "pdl-pcl5" and
    // "pdl-ps".
    for (const auto& o : kPdls)
        if ((uiMask & o.uiBit) != 0)
            rvs.emplace_back(o.pszKeyword);
    return true;
}

}  // namespace

HRESULT VelkorPrintDriverApiHandler::GetSysObjectIdsFromPrinterModel(const WCHAR* pszModel,
                                                                     const WCHAR* const** pppsz,
                                                                     DWORD* pdwCount) noexcept
{
    // The model name is also the key of the list. A model the product data does not find gives
    // kUnknownModel and keeps nothing.
    return QD_GUARDED("GetSysObjectIdsFromPrinterModel", {
        if (!ClearList(pppsz, pdwCount) || pszModel == nullptr)
            return E_POINTER;
        ProductData* poData = nullptr;
        if (const HRESULT hr = SessionProductData(poData); FAILED(hr))
            return hr;
        std::vector<CVString> vs;
        if (!poData->GetSysObjectIdsFromModel(CVString(pszModel), vs))
            return SettingsApiResult::kUnknownModel;
        KeepOutputList(KeyOf(pszModel), vs, pppsz, pdwCount);
        return S_OK;
    });
}

HRESULT VelkorPrintDriverApiHandler::GetPrinterModelFromSysObjectId(const WCHAR* pszId,
                                                                    const WCHAR** ppsz) noexcept
{
    // The session is checked before the identifier, so a malformed identifier in a session without
    // product data reports the missing data. An empty model name from the lookup means that the
    // identifier is unknown.
    return QD_GUARDED("GetPrinterModelFromSysObjectId", {
        if (ppsz != nullptr)
            *ppsz = nullptr;
        if (pszId == nullptr || ppsz == nullptr)
            return E_POINTER;
        ProductData* poData = nullptr;
        if (const HRESULT hr = SessionProductData(poData); FAILED(hr))
            return hr;
        if (!HasDot(pszId))
            return SettingsApiResult::kBadIdentifier;
        const CVString sModel = poData->GetModelFromSysObjectId(CVString(pszId));
        if (sModel.IsEmpty())
            return SettingsApiResult::kUnknownModel;
        *ppsz = KeepOutputString(sModel);
        return S_OK;
    });
}

// Shared body of the controller and colour mode questions. The member pointer selects the lookup,
// fIdentifier says whether the text must look like an object identifier, and hrUnknown is what the
// caller reports when the lookup finds nothing.
HRESULT VelkorPrintDriverApiHandler::ValueQuery(const WCHAR* psz, const WCHAR** ppsz,
                                                int (ProductData::*pfnQuery)(const CVString&),
                                                bool fIdentifier, HRESULT hrUnknown)
{
    if (ppsz != nullptr)
        *ppsz = nullptr;
    if (psz == nullptr || ppsz == nullptr)
        return E_POINTER;
    ProductData* poData = nullptr;
    if (const HRESULT hr = SessionProductData(poData); FAILED(hr))
        return hr;
    // A model name needs no dot, so the test applies to identifiers alone.
    if (fIdentifier && !HasDot(psz))
        return SettingsApiResult::kBadIdentifier;
    CVString sKeyword;
    // The lookup yields a number, which ValueKeyword turns into the keyword handed out; 0 and 5001
    // count as no answer.
    if (!ValueKeyword((poData->*pfnQuery)(CVString(psz)), sKeyword))
        return hrUnknown;
    *ppsz = KeepOutputString(sKeyword);
    return S_OK;
}

// Passes true for an identifier, so text without a dot gives kBadIdentifier and not
// kUnknownController.
HRESULT VelkorPrintDriverApiHandler::GetPrinterControllerFromSysObjectId(
    const WCHAR* psz, const WCHAR** ppsz) noexcept
{
    return QD_GUARDED("GetPrinterControllerFromSysObjectId", {
        return ValueQuery(psz, ppsz, &ProductData::GetPrinterControllerFromSysObjectId, true,
                          SettingsApiResult::kUnknownController);
    });
}

HRESULT VelkorPrintDriverApiHandler::GetPrinterControllerFromModel(const WCHAR* psz,
                                                                   const WCHAR** ppsz) noexcept
{
    return QD_GUARDED("GetPrinterControllerFromModel", {
        return ValueQuery(psz, ppsz, &ProductData::GetPrinterControllerFromModel, false,
                          SettingsApiResult::kUnknownController);
    });
}

// An unknown colour mode is reported as kUnknownModel, where the controller questions use
// kUnknownController.
HRESULT VelkorPrintDriverApiHandler::GetPrinterColorModeSupportedFromSysObjectId(
    const WCHAR* psz, const WCHAR** ppsz) noexcept
{
    return QD_GUARDED("GetPrinterColorModeSupportedFromSysObjectId", {
        return ValueQuery(psz, ppsz, &ProductData::GetPrinterColorModeSupportedFromSysObjectId,
                          true, SettingsApiResult::kUnknownModel);
    });
}

HRESULT VelkorPrintDriverApiHandler::GetPrinterColorModeSupportedFromModel(
    const WCHAR* psz, const WCHAR** ppsz) noexcept
{
    return QD_GUARDED("GetPrinterColorModeSupportedFromModel", {
        return ValueQuery(psz, ppsz, &ProductData::GetPrinterColorModeSupportedFromModel, false,
                          SettingsApiResult::kUnknownModel);
    });
}

HRESULT VelkorPrintDriverApiHandler::GetSupportedModelsFromController(const WCHAR* pszController,
                                                                      const WCHAR* const** pppsz,
                                                                      DWORD* pdwCount) noexcept
{
    // The controller comes as a keyword, and the product data wants its number. The keyword is
    // checked to exist for the controller family feature before it is converted. A failed lookup
    // and an empty list of models both give kUnknownController, so S_OK comes with at least one
    // model.
    return QD_GUARDED("GetSupportedModelsFromController", {
        if (!ClearList(pppsz, pdwCount) || pszController == nullptr)
            return E_POINTER;
        ProductData* poData = nullptr;
        if (const HRESULT hr = SessionProductData(poData); FAILED(hr))
            return hr;
        const FeatureId oFamily(FEAT_VDRV_PRINTER_CONTROLLER_FAMILY);
        const CVString sController(pszController);
        if (!ValueId::DoesValueIdExist(oFamily, sController))
            return SettingsApiResult::kUnknownController;
        const ValueId oValue = ValueId::GetValueIdForStringValue(oFamily, sController);
        std::vector<CVString> vs;
        if (!poData->GetSupportedModelsFromController(static_cast<int>(oValue.GetValueEnum()),
                                                      vs) ||
            vs.empty())
            return SettingsApiResult::kUnknownController;
        KeepOutputList(KeyOf(pszController, u".models"), vs, pppsz, pdwCount);
        return S_OK;
    });
}

HRESULT VelkorPrintDriverApiHandler::GetSupportedPDLsFromSysObjectId(const WCHAR* pszId,
                                                                     const WCHAR* const** pppsz,
                                                                     DWORD* pdwCount) noexcept
{
    // The product data answers with a bit mask that PdlKeywords spells out. A mask with none of
    // the listed bits gives kBadIdentifier, the same result as an identifier without a dot.
    return QD_GUARDED("GetSupportedPDLsFromSysObjectId", {
        if (!ClearList(pppsz, pdwCount) || pszId == nullptr)
            return E_POINTER;
        ProductData* poData = nullptr;
        if (const HRESULT hr = SessionProductData(poData); FAILED(hr))
            return hr;
        if (!HasDot(pszId))
            return SettingsApiResult::kBadIdentifier;
        std::vector<CVString> vs;
        if (!PdlKeywords(poData->GetPrinterPDLsSupportedFromSysObjectId(CVString(pszId)), vs))
            return SettingsApiResult::kBadIdentifier;
        KeepOutputList(KeyOf(pszId, u".pdls"), vs, pppsz, pdwCount);
        return S_OK;
    });
}

HRESULT VelkorPrintDriverApiHandler::GetSupportedPDLsFromModel(const WCHAR* pszModel,
                                                               const WCHAR* const** pppsz,
                                                               DWORD* pdwCount) noexcept
{
    // Takes a model name, so there is no test for a dot. The suffix is the one the identifier
    // question uses; the lists stay apart because the texts in front of it differ.
    return QD_GUARDED("GetSupportedPDLsFromModel", {
        if (!ClearList(pppsz, pdwCount) || pszModel == nullptr)
            return E_POINTER;
        ProductData* poData = nullptr;
        if (const HRESULT hr = SessionProductData(poData); FAILED(hr))
            return hr;
        std::vector<CVString> vs;
        if (!PdlKeywords(poData->GetPrinterPDLsSupportedFromModel(CVString(pszModel)), vs))
            return SettingsApiResult::kBadIdentifier;
        KeepOutputList(KeyOf(pszModel, u".pdls"), vs, pppsz, pdwCount);
        return S_OK;
    });
}

// ---- compatibility packs ------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::UpdateDCPs(const WCHAR* pszPrinter) noexcept
{
    // The checks run from the argument to the session's kind and rights, and nothing is changed
    // until all have passed. After an installation the registry mappings, the cached map and the
    // product data are renewed before the workflow library is told, so that it finds the new data
    // in place. If the installation step fails, none of this happens. The work is done on the
    // session's own printer handle.
    return QD_GUARDED("UpdateDCPs", {
        if (pszPrinter == nullptr)
            return E_POINTER;
        if (m_dwKind != SETTINGS_SESSION_PROPERTIES)
            return SettingsApiResult::kNotPrinterProperties;
        // Installing packs changes what every user of the printer gets: only
        // a session that may write, through a handle with all access.
        if (IsReadOnly())
            return SettingsApiResult::kReadOnly;
        if (!m_fAllAccess)
            return E_ACCESSDENIED;
        ProductData* poData = nullptr;
        if (const HRESULT hr = SessionProductData(poData); FAILED(hr))
            return hr;
        // The argument names the printer, not a repository folder: the
        // repository setting, else the download server, decides where packs
        // come from.
        if (!DCPUpdateHandler(CVString(), *poData, nullptr)
                 .CheckForAndInstallDCPUpdates(true, nullptr))
            return E_FAIL;
        poData->UpdateRegistryMappings(CVString(), true);
        poData->UpdateCachedMapData(true);
        const WCHAR* pszModels = nullptr;
        BYTE bSpecified = 0;
        if (DoGetString(u"vdrv-universal-driver-models", &pszModels, &bSpecified) != S_OK ||
            pszModels == nullptr)
            pszModels = u"";
        poData->Initialize(m_hPrinter, CVString(pszModels), ProductData::ModelNameOnly, CVString());
        WorkflowObjectWithReusableDataModel& rWorkflow = *m_poWorkflow;
        if (IWorkflowLibraryObject* poLibrary = rWorkflow.GetWorkflowPtr(); poLibrary != nullptr)
        {
            // The capabilities may be missing; the library is then told 0 for their second value.
            const MSDeviceCapabilities* poCaps = rWorkflow.GetMSDeviceCapabilities();
            poLibrary->CompatibilityPacksUpdated(poCaps != nullptr ? poCaps->GetSecondValue() : 0,
                                                 0);
        }
        return S_OK;
    });
}
