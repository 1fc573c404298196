// The page size helpers of the XPS filters.
#include "filterpipeline/filterutilities/pagemediasizeptpchelper.h"

#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/ixpsfilterdevicecapabilities.h"
#include "filterpipeline/filterutilities/ixpsfilterpagesizes.h"
#include "filterpipeline/filterutilities/mediatypedataentry.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/debuggingandexceptions/velkorcomexception.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <new>

namespace
{

bool IsKind(const _tag_FormsInfoRec& oForm, std::initializer_list<std::uint32_t> aKinds)
{
    return std::find(aKinds.begin(), aKinds.end(), oForm.dwKind) != aKinds.end();
}

// Compares width and height only. Forms that differ in kind, value or paper number still count as
// the same size, which is what the filter below needs to drop duplicates.
bool HasSize(const std::vector<_tag_FormsInfoRec>& vForms, const _tag_FormsInfoRec& oForm)
{
    return std::any_of(vForms.begin(), vForms.end(),
                       [&](const _tag_FormsInfoRec& o)
                       { return o.dwWidth == oForm.dwWidth && o.dwHeight == oForm.dwHeight; });
}

/// The parameters a custom PageMediaSize refers to, in the order they are
/// removed.
const char16_t* const s_apszParameters[] = {
    u"PageMediaSizePSWidth",         u"PageMediaSizePSHeight",      u"PageMediaSizePSWidthOffset",
    u"PageMediaSizePSHeightOffset",  u"PageMediaSizePSOrientation", u"PageMediaSizeMediaSizeWidth",
    u"PageMediaSizeMediaSizeHeight",
};

}  // namespace

// Asks the installed handler twice, first for the number of forms and then for the forms
// themselves. It works only on an impersonating thread; without impersonation, without a handler
// or on a failed query the result is an empty list, so a caller cannot tell these cases from a
// printer without forms.
std::vector<_tag_FormsInfoRec> PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(
    const CVString& sPrinterName)
{
    std::vector<_tag_FormsInfoRec> vForms;
    IXpsFilterDeviceCapabilities* poHandler = IXpsFilterDeviceCapabilities::Get();
    if (!SetThreadTokenWrapper::IsThisThreadImpersonating() || poHandler == nullptr)
        return vForms;
    // A null buffer of size 0 asks for the count alone.
    const int iCount = poHandler->DeviceCapabilities(
        sPrinterName.GetString(), kDeviceCapabilityFormsList, nullptr, 0, nullptr, 0);
    // A negative count is a failure; an absurd one is cut so that the list
    // stays bounded.
    if (iCount < 0)
        return vForms;
    // The ten extra records leave room for forms added between the two calls: a count of 50 gives
    // a buffer of 60.
    const std::size_t nRoom = static_cast<std::size_t>(std::min(iCount, kMaxForms)) + 10;
    vForms.resize(nRoom, _tag_FormsInfoRec{});
    // The buffer size is passed in bytes, not in records.
    const int iWritten = poHandler->DeviceCapabilities(
        sPrinterName.GetString(), kDeviceCapabilityFormsList, vForms.data(),
        vForms.size() * sizeof(_tag_FormsInfoRec), nullptr, 0);
    // Without the clear, the caller would receive the zero-filled records of the buffer as if they
    // were forms.
    if (iWritten < 0)
    {
        vForms.clear();
        return vForms;
    }
    // Cuts the buffer to what was really written. With room for 60, a result of 52 keeps 52
    // records, and a result of 100 keeps 60 instead of growing the list with empty ones.
    vForms.resize(std::min(static_cast<std::size_t>(iWritten), nRoom));
    return vForms;
}

std::vector<_tag_FormsInfoRec> PageMediaSizePtPcHelper::GetFilteredPaperInfoForAnXpsFilter(
    const CVString& sPrinterName, HANDLE hUserToken)
{
    // Has to stand before the query, which returns nothing on a thread that is not impersonating,
    // and it lives until this method returns.
    SetThreadTokenWrapper oImpersonation(hUserToken);
    const CVString sCopy(sPrinterName);
    return FilterPaperSizeListForPrintTicket(GetPaperInfoForAnXpsFilter(sCopy));
}

// Builds the list in order of priority. Standard, envelope and custom-row forms are all kept, even
// when two share a size; forms of the three other kinds are added only if their size is not in the
// result yet. Forms of any further kind are dropped.
std::vector<_tag_FormsInfoRec> PageMediaSizePtPcHelper::FilterPaperSizeListForPrintTicket(
    const std::vector<_tag_FormsInfoRec>& vForms)
{
    std::vector<_tag_FormsInfoRec> vResult;
    vResult.reserve(vForms.size());
    for (const _tag_FormsInfoRec& oForm : vForms)
        if (IsKind(oForm, {kFormKindStandard, kFormKindEnvelope, kFormKindCustomRow}))
            vResult.push_back(oForm);
    // The kinds form the outer loop so that an earlier kind wins a size whatever the input order.
    // The check runs against the growing result, so of two user forms of 2100 x 2970 only the
    // first is kept, and neither if a standard form already has that size.
    for (const std::uint32_t dwKind :
         {kFormKindOtherStandard, kFormKindUserForm, kFormKindDriverCustom})
        for (const _tag_FormsInfoRec& oForm : vForms)
            if (oForm.dwKind == dwKind && !HasSize(vResult, oForm))
                vResult.push_back(oForm);
    return vResult;
}

// Looks for a form in three steps: same size and value, then the first form of that size whatever
// its value, then the custom row filled in with the requested size. The first two return S_OK, so
// a caller that needs the exact value must compare it itself. The value 5001 accepts any form of
// the size.
HRESULT PageMediaSizePtPcHelper::FindFormInfoRect(const std::vector<_tag_FormsInfoRec>& vForms,
                                                  int iWidth, int iHeight, std::int32_t iValue,
                                                  _tag_FormsInfoRec* poForm)
{
    try
    {
        if (poForm == nullptr)
            QD_THROW_COM(E_POINTER);
        // Compared in tenths of a millimetre, over the whole 32 bits.
        const auto dwWidth = static_cast<std::uint32_t>(iWidth / 100);
        // The division drops the remainder, so 297049 and 297000 both become 2970 and match the
        // same form.
        const auto dwHeight = static_cast<std::uint32_t>(iHeight / 100);
        bool bFound = false;
        for (const _tag_FormsInfoRec& oForm : vForms)
        {
            // The custom row stands for sizes without a form of their own, so it must not win by a
            // chance match of its stored size.
            if (oForm.dwKind == kFormKindCustomRow || oForm.dwWidth != dwWidth ||
                oForm.dwHeight != dwHeight)
                continue;
            if (iValue == 5001 || static_cast<std::int32_t>(oForm.dwValue) == iValue)
            {
                *poForm = oForm;
                return S_OK;
            }
            // Remembers only the first form of the size. The search goes on, because a later form
            // may match the value too and then replaces it.
            if (!bFound)
                *poForm = oForm;
            bFound = true;
        }
        if (bFound)
            return S_OK;
        for (const _tag_FormsInfoRec& oForm : vForms)
        {
            if (oForm.dwKind != kFormKindCustomRow)
                continue;
            *poForm = oForm;
            // Only the caller's copy gets the requested size; the list keeps its custom row
            // unchanged.
            poForm->dwWidth = dwWidth;
            poForm->dwHeight = dwHeight;
            break;
        }
        // Also returned when the list has no custom row. *poForm is then left as the caller passed
        // it.
        return S_FALSE;
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

// Chooses the option name and its namespace for a form. Custom sizes have fixed names, standard
// and envelope forms are looked up in the page size table, and driver and user forms get a name
// built from their number and size. The lookup can end without a name, in which case *psName keeps
// the caller's value.
void PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(
    bool bCustom, bool bPostScript, IXpsFilterPageSizes* poSizes, const _tag_FormsInfoRec& oForm,
    CVString* psName, PrintSchema::MsPrintTicketNamespacesEnum* peNamespace)
{
    if (psName == nullptr || peNamespace == nullptr)
        QD_THROW_COM(E_POINTER);
    *peNamespace = PrintSchema::MS_PT_NAMESPACE_KEYWORDS;
    // Tested before the kind, because the custom row's kind has no case in the switch and would
    // end in the default branch.
    if (bCustom)
    {
        *psName = bPostScript ? u"PSCustomMediaSize" : u"CustomMediaSize";
        return;
    }
    switch (oForm.dwKind)
    {
        case kFormKindStandard:
        case kFormKindEnvelope:
        case kFormKindOtherStandard:
        {
            if (poSizes == nullptr)
                return;
            // The form holds tenths of a millimetre and the table is asked in micrometres: 2100
            // becomes 210000.
            const auto vEntries =
                poSizes->GetPageSizeEntryRefs(static_cast<std::int32_t>(oForm.dwWidth) * 100,
                                              static_cast<std::int32_t>(oForm.dwHeight) * 100);
            // Several entries can share one size, so the value decides which name belongs to the
            // form.
            for (const XpsFilterPageSizeEntry& oEntry : vEntries)
            {
                if (oEntry.iValue != static_cast<std::int32_t>(oForm.dwValue))
                    continue;
                *psName = oEntry.sMsOptionName;
                *peNamespace = oEntry.bPredefinedMsOptionName
                                   ? PrintSchema::MS_PT_NAMESPACE_KEYWORDS
                                   : PrintSchema::MS_PT_NAMESPACE_USER_KEYWORDS;
                return;
            }
            return;
        }
        // Number and size go into the name in the form's own units. A user form with number 300
        // and size 1000 x 1500 becomes UserForm_300_1000x1500.
        case kFormKindDriverCustom:
        case kFormKindUserForm:
            *psName = CVString::Format(
                u"%s%u_%ux%u",
                oForm.dwKind == kFormKindDriverCustom ? u"DriverCustomSize_" : u"UserForm_",
                static_cast<unsigned>(oForm.wPaperNumber), static_cast<unsigned>(oForm.dwWidth),
                static_cast<unsigned>(oForm.dwHeight));
            *peNamespace = PrintSchema::MS_PT_NAMESPACE_USER_KEYWORDS;
            return;
        default:
            QD_THROW_COM(E_FAIL);
    }
}

// Same choice with the installed page size table. Without an installed table, standard forms get
// no name.
void PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(
    bool bCustom, bool bPostScript, const _tag_FormsInfoRec& oForm, CVString* psName,
    PrintSchema::MsPrintTicketNamespacesEnum* peNamespace)
{
    GetMsPageMediaSizeOptionName(bCustom, bPostScript, IXpsFilterPageSizes::Get(), oForm, psName,
                                 peNamespace);
}

// Removes the feature together with the parameters of both custom variants, whichever the ticket
// holds. Otherwise a change from a PostScript custom size to a plain one would leave parameters
// that no option refers to.
HRESULT PageMediaSizePtPcHelper::DeletePageMediaSizeAndItsParameterInitsIfExist(
    PrintTicketXmlDocument& oTicket)
{
    try
    {
        const CVString sKeywords = oTicket.GetKeywordsNsPrefix();
        oTicket.DeleteFeatureNodeIfExists(sKeywords, u"PageMediaSize");
        for (const char16_t* pszParameter : s_apszParameters)
            oTicket.DeleteParameterInitNodeIfExists(sKeywords, pszParameter);
        return S_OK;
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

// Replaces the ticket's paper size by the given form. Fixed sizes carry their numbers in the
// option itself; custom sizes carry references there and the numbers in separate parameters. The
// parameter names must agree in three places: the references, the parameter values and the removal
// list at the top.
HRESULT PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(PrintTicketXmlDocument& oTicket,
                                                           bool bPostScript,
                                                           IXpsFilterPageSizes* poSizes,
                                                           _tag_FormsInfoRec& oForm)
{
    // The paper number decides this, not the form's kind.
    const bool bCustom = oForm.wPaperNumber == kCustomPaperNumber;
    CVString sName;
    PrintSchema::MsPrintTicketNamespacesEnum eNamespace = PrintSchema::MS_PT_NAMESPACE_KEYWORDS;
    // Runs ahead of the try block and of the removal. An exception from here goes to the caller as
    // an exception, not as an HRESULT, and the ticket still has its old size.
    GetMsPageMediaSizeOptionName(bCustom, bPostScript, poSizes, oForm, &sName, &eNamespace);
    try
    {
        // The old size goes first so that the ticket never ends up with two PageMediaSize
        // features.
        HRESULT hr = DeletePageMediaSizeAndItsParameterInitsIfExist(oTicket);
        if (FAILED(hr))
            return hr;
        const CVString sKeywords = oTicket.GetKeywordsNsPrefix();
        PrintSchemaDomNode oFeature;
        PrintSchemaDomNode oOption;
        oTicket.CreateFeatureOptionPair(true, u"PageMediaSize",
                                        eNamespace == PrintSchema::MS_PT_NAMESPACE_KEYWORDS, sName,
                                        &oFeature, &oOption);
        // Back from tenths of a millimetre to the ticket's micrometres, for example 2970 to
        // 297000.
        const auto iWidth = static_cast<int>(oForm.dwWidth * 100);
        const auto iHeight = static_cast<int>(oForm.dwHeight * 100);
        if (bCustom && bPostScript)
        {
            // Pairs of the property name in the option and the parameter it refers to. The values
            // follow further down, after the feature is attached.
            static const char16_t* const s_apszRefs[][2] = {
                {u"PSWidth", u"PageMediaSizePSWidth"},
                {u"PSHeight", u"PageMediaSizePSHeight"},
                {u"PSWidthOffset", u"PageMediaSizePSWidthOffset"},
                {u"PSHeightOffset", u"PageMediaSizePSHeightOffset"},
                {u"PSOrientation", u"PageMediaSizePSOrientation"},
            };
            for (const auto& apszRef : s_apszRefs)
                oTicket.AppendChildParameterRefScoredProperty(oOption, sKeywords, apszRef[0],
                                                              sKeywords, apszRef[1]);
        }
        else if (bCustom)
        {
            oTicket.AppendChildParameterRefScoredProperty(
                oOption, sKeywords, u"MediaSizeWidth", sKeywords, u"PageMediaSizeMediaSizeWidth");
            oTicket.AppendChildParameterRefScoredProperty(
                oOption, sKeywords, u"MediaSizeHeight", sKeywords, u"PageMediaSizeMediaSizeHeight");
        }
        else
        {
            oTicket.AppendChildIntegerScoredProperty(oOption, u"MediaSizeWidth", iWidth);
            oTicket.AppendChildIntegerScoredProperty(oOption, u"MediaSizeHeight", iHeight);
        }
        // The new feature is attached only now, when its option is complete.
        oTicket.AppendChildToRootNode(oFeature);
        if (bCustom && bPostScript)
        {
            oTicket.AppendIntegerParameterInit(sKeywords, u"PageMediaSizePSWidth", iWidth);
            oTicket.AppendIntegerParameterInit(sKeywords, u"PageMediaSizePSHeight", iHeight);
            // The form has no offsets or orientation of its own, so these three get fixed values.
            // They are still written because the option refers to them.
            oTicket.AppendIntegerParameterInit(sKeywords, u"PageMediaSizePSWidthOffset", 0);
            oTicket.AppendIntegerParameterInit(sKeywords, u"PageMediaSizePSHeightOffset", 0);
            oTicket.AppendIntegerParameterInit(sKeywords, u"PageMediaSizePSOrientation", 1);
        }
        else if (bCustom)
        {
            oTicket.AppendIntegerParameterInit(sKeywords, u"PageMediaSizeMediaSizeWidth", iWidth);
            oTicket.AppendIntegerParameterInit(sKeywords, u"PageMediaSizeMediaSizeHeight", iHeight);
        }
        return S_OK;
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

HRESULT PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(PrintTicketXmlDocument& oTicket,
                                                           bool bPostScript,
                                                           _tag_FormsInfoRec& oForm)
{
    return AddOrReplacePageMediaSize(oTicket, bPostScript, IXpsFilterPageSizes::Get(), oForm);
}

// Sets the input bin to automatic selection and the media type to the given entry, replacing
// whatever the ticket held for both.
HRESULT PageMediaSizePtPcHelper::FixInputBinMediaType(PrintTicketXmlDocument& oTicket,
                                                      const MediaTypeDataEntry& oEntry)
{
    try
    {
        const CVString sKeywords = oTicket.GetKeywordsNsPrefix();
        oTicket.DeleteFeatureNodeIfExists(sKeywords, u"PageInputBin");
        oTicket.DeleteFeatureNodeIfExists(sKeywords, u"PageMediaType");
        PrintSchemaDomNode oFeature;
        PrintSchemaDomNode oOption;
        oTicket.CreateFeatureOptionPair(true, u"PageInputBin", true, u"AutoSelect", &oFeature,
                                        &oOption);
        // Must come before the next CreateFeatureOptionPair, which reuses oFeature and oOption for
        // the media type.
        oTicket.AppendChildToRootNode(oFeature);
        oTicket.CreateFeatureOptionPair(
            true, u"PageMediaType", oEntry.m_byNamespace == PrintSchema::MS_PT_NAMESPACE_KEYWORDS,
            oEntry.m_sOptionName, &oFeature, &oOption);
        // Collected in a table so that one loop can leave out the properties the entry does not
        // define, whether null or empty, instead of writing them without a value.
        const struct
        {
            const char16_t* pszName;
            const char16_t* pszValue;
        } aProperties[] = {
            {u"BackCoating", oEntry.m_pszBackCoating}, {u"FrontCoating", oEntry.m_pszFrontCoating},
            {u"Material", oEntry.m_pszMaterial},       {u"PrePrinted", oEntry.m_pszPrePrinted},
            {u"PrePunched", oEntry.m_pszPrePunched},   {u"Recycled", oEntry.m_pszRecycled},
        };
        for (const auto& oProperty : aProperties)
            if (oProperty.pszValue != nullptr && oProperty.pszValue[0] != u'\0')
                oTicket.AppendChildQNameScoredProperty(oOption, oProperty.pszName,
                                                       oProperty.pszValue);
        oTicket.AppendChildToRootNode(oFeature);
        return S_OK;
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

// Reads the paper size in micrometres with its option name and prefix. A named option is reported
// as it stands; for an option without a name, one is derived from its size properties.
HRESULT PageMediaSizePtPcHelper::GetPrintTicketPaperSizeInformation(PrintTicketXmlDocument& oTicket,
                                                                    IXpsFilterPageSizes* poSizes,
                                                                    CVString& sOptionName,
                                                                    CVString& sPrefix, int& iWidth,
                                                                    int& iHeight)
{
    // Cleared before the first check, so a failing call hands back empty names and a size of 0 x
    // 0, not leftovers from the caller.
    sOptionName.Empty();
    sPrefix.Empty();
    iWidth = 0;
    iHeight = 0;
    if (!oTicket.HasDomDocument())
        return E_FAIL;
    CVString sName;
    CVString sNamePrefix;
    const HRESULT hr = oTicket.GetFeatureOption(u"PageMediaSize", &sName, &sNamePrefix);
    // Anything but S_OK counts as failure, including success codes such as S_FALSE.
    if (hr != S_OK)
        return E_FAIL;
    if (sName.IsEmpty())
    {
        int iW = 0;
        int iH = 0;
        // The PostScript pair is tried first. The height is read only when the width was found,
        // and both must be positive for the name to be set.
        const bool bPs =
            oTicket.GetScoredPropertyValue(u"PageMediaSize", u"PSWidth", &iW) == S_OK &&
            oTicket.GetScoredPropertyValue(u"PageMediaSize", u"PSHeight", &iH) == S_OK;
        iWidth = iW;
        iHeight = iH;
        if (bPs && iW > 0 && iH > 0)
        {
            sOptionName = u"PSCustomMediaSize";
            sPrefix = oTicket.GetKeywordsNsPrefix();
            return hr;
        }
        const bool bSize =
            oTicket.GetScoredPropertyValue(u"PageMediaSize", u"MediaSizeWidth", &iW) == S_OK &&
            oTicket.GetScoredPropertyValue(u"PageMediaSize", u"MediaSizeHeight", &iH) == S_OK;
        iWidth = iW;
        iHeight = iH;
        if (bSize && iW > 0 && iH > 0)
        {
            // The sizes are already in micrometres here, so they go to the table without the
            // factor 100. A missing table acts like one without a match and leads to the custom
            // name.
            const auto vEntries = poSizes != nullptr ? poSizes->GetPageSizeEntryRefs(iW, iH)
                                                     : std::vector<XpsFilterPageSizeEntry>();
            if (!vEntries.empty())
            {
                // There is no value to choose by, so the first entry of that size gives the name.
                sOptionName = vEntries.front().sMsOptionName;
                sPrefix = vEntries.front().bPredefinedMsOptionName
                              ? oTicket.GetKeywordsNsPrefix()
                              : oTicket.GetUserKeywordsNsPrefix();
            }
            else
            {
                sOptionName = u"CustomMediaSize";
                sPrefix = oTicket.GetKeywordsNsPrefix();
            }
        }
        // Still S_OK when neither pair gave a usable size. The option name is empty in that case,
        // so callers have to check it as well as the result.
        return hr;
    }
    // The name tells which pair of properties holds the size. The results of these reads are not
    // looked at, so S_OK means that the option was found, not that a size was.
    if (sName == CVString(u"PSCustomMediaSize"))
    {
        oTicket.GetScoredPropertyValue(u"PageMediaSize", u"PSWidth", &iWidth);
        oTicket.GetScoredPropertyValue(u"PageMediaSize", u"PSHeight", &iHeight);
    }
    else
    {
        oTicket.GetScoredPropertyValue(u"PageMediaSize", u"MediaSizeWidth", &iWidth);
        oTicket.GetScoredPropertyValue(u"PageMediaSize", u"MediaSizeHeight", &iHeight);
    }
    sOptionName = sName;
    sPrefix = sNamePrefix;
    return hr;
}
