// ProductData: the capability answers read from the current model's info keys
// and the look-ups over the printer's whole mapping list.
#include "environment/productdata.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

namespace
{

CVString Lower(CVString s)
{
    s.MakeLower();
    return s;
}

/// The first character of the lower-cased value is 'y'.
bool YesFirst(const CVString& s)
{
    return !s.IsEmpty() && Lower(s)[0] == u'y';
}

}  // namespace

int ProductData::GetRatedSpeed()
{
    CVString s;
    if (!GetInfo(InfoRatedSpeed, s))
        return 0;
    int i = 0;
    while (i < s.GetLength() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n'))
        ++i;
    bool fNegative = false;
    if (i < s.GetLength() && (s[i] == u'+' || s[i] == u'-'))
        fNegative = s[i++] == u'-';
    long long ll = 0;
    for (; i < s.GetLength() && s[i] >= u'0' && s[i] <= u'9' && ll < 0x7FFFFFFF; ++i)
        ll = ll * 10 + (s[i] - u'0');
    if (ll > 0x7FFFFFFF)
        ll = 0x7FFFFFFF;
    return static_cast<int>(fNegative ? -ll : ll);
}

int ProductData::GetCompanyName()
{
    CVString s;
    if (!GetInfo(InfoCompanyName, s))
        return s_iNoValue;
    if (s == u"TMS")
        return 8726;
    if (s == u"BN")
        return 8727;
    if (s == u"QL")
        return 8728;
    return 8725;  // "VK" and any other code
}

#define QD_EXACT_YES(Function, Key)            \
    bool ProductData::Function()               \
    {                                          \
        CVString s;                            \
        return GetInfo(Key, s) && s == u"YES"; \
    }
QD_EXACT_YES(IsSEFOnlyProduct, InfoSefProduct)
QD_EXACT_YES(IsModelRequireDriverCollation, InfoModelReqDrvCollate)
QD_EXACT_YES(GetFinisherType, InfoSupportsProductionFinisher)
QD_EXACT_YES(IsJobTrackerTroubleshootingSupported, InfoSupportsJobTrackerTroubleshooting)
#undef QD_EXACT_YES

bool ProductData::IsDriverCollationSupported()
{
    CVString s;
    return GetInfo(InfoDriverCollation, s) && Lower(s) == u"yes";
}

#define QD_YES_FIRST(Function, Key, Missing)              \
    bool ProductData::Function()                          \
    {                                                     \
        CVString s;                                       \
        return GetInfo(Key, s) ? YesFirst(s) : (Missing); \
    }
QD_YES_FIRST(UsesSamsungAPI, InfoUsesSamsungApi, false)
QD_YES_FIRST(DoesPCLSupport4MMMargins, InfoPcl4MmMargins, false)
QD_YES_FIRST(SupportsDeviceFonts, InfoDeviceFonts, true)
QD_YES_FIRST(SupportsSmartUsbPrinting, InfoSmartUsb, true)
QD_YES_FIRST(IsFaxCapable, InfoLanFax, false)
QD_YES_FIRST(IsPcl5VcptCmdReorderRequired, InfoPcl5VcptCmdReorder, false)
QD_YES_FIRST(SupportsCloudPrinting, InfoCloudPrinting, false)
QD_YES_FIRST(SupportsDeviceAddressBook, InfoDeviceAddressBook, false)
#undef QD_YES_FIRST

bool ProductData::IsVCPTSupported()
{
    CVString s;
    return GetInfo(InfoVcptSupport, s);
}

bool ProductData::IsAcceptableMinimumVCPTLevel(double dLevel)
{
    CVString s;
    if (!GetInfo(InfoVcptSupport, s))
        return false;
    Number oNumber;
    oNumber.SetStringValue(s, false);
    return dLevel <= oNumber.GetDoubleValue();
}

bool ProductData::IsColorCapable()
{
    CVString s;
    return GetInfo(InfoColorCapable, s) && Lower(s) == u"color";
}

std::uint64_t ProductData::GetSupportedPDLS(const CVString& sLowerText)
{
    static const struct
    {
        std::uint64_t uiBit;
        const char16_t* pszWord;
    } s_aWords[] = {{s_uiPdlPcl6, u"pcl6"},       {s_uiPdlPcl5, u"pcl5"},
                    {s_uiPdlVraster, u"vraster"}, {s_uiPdlPscript, u"pscript"},
                    {s_uiPdlXps, u"xps"},         {s_uiPdlPdf, u"pdf"}};
    std::uint64_t ui = 0;
    if (sLowerText.IsEmpty())
        return ui;
    for (const auto& o : s_aWords)
        if (sLowerText.Find(o.pszWord) >= 0)
            ui |= o.uiBit;
    return ui;
}

std::uint64_t ProductData::GetSupportedPDLS()
{
    if (m_uiSupportedPdlMask != 0)
        return m_uiSupportedPdlMask;
    CVString s;
    if (GetInfo(InfoPrinterLang, s))
        m_uiSupportedPdlMask = GetSupportedPDLS(Lower(s));
    return m_uiSupportedPdlMask;
}

bool ProductData::AllowColorChangeOnDoc()
{
    CVString s;
    if (GetInfo(InfoColorCapable, s) && Lower(s) == u"monochrome")
        return false;
    if (GetInfo(InfoAllowColorChangeOnDoc, s))
        return YesFirst(s);
    return !(GetControllerFamily(true) == 8433 ||
             GetPrinterProductUniqueId() == s_pszUniversalDriverProductCode);
}

bool ProductData::IsMediaTypeInTraysAllowed()
{
    if (IsVCPTSupported())
        return true;
    CVString s;
    if (!GetInfo(InfoAllowMediaTypeInTrays, s))
        return false;
    const CVString sLower = Lower(s);
    if (sLower[0] == u'y')
        return true;
    if (sLower[0] == u'n')
        return false;
    const std::uint64_t ui = GetDriverPdlCapability();
    const char16_t* pszWord = (ui & s_uiPdlPscript) ? u"ps"
                              : (ui & s_uiPdlPcl5)  ? u"pcl5"
                              : (ui & s_uiPdlPcl6)  ? u"pcl6"
                              : (ui & s_uiPdlXps)   ? u"xps"
                              : (ui & s_uiPdlPdf)   ? u"pdf"
                                                    : u"";
    return sLower.Find(pszWord) >= 0;
}

bool ProductData::DoesDriverSupportPCL5CustomHalftoning()
{
    if (!(GetSupportedPDLS() & s_uiPdlPcl5))
        return false;
    CVString s;
    if (!GetInfo(InfoCustomHalftoning, s))
        return false;
    const CVString sHalftoning = Lower(s);
    if (sHalftoning[0] == u'y')
        return true;
    if (sHalftoning[0] == u'n')
        return false;
    CVString sColor;
    GetInfo(InfoColorCapable, sColor);
    return Lower(sColor) == u"color" ? sHalftoning == u"color" : sHalftoning == u"monochrome";
}

bool ProductData::GetTypeOfAccountingPromptsAllowed(const CVString& sType)
{
    CVString s;
    if (!GetInfo(InfoAccountingPrompts, s))
        return false;
    const CVString sLower = Lower(s);
    if (sLower[0] == u'n')
        return false;
    return sLower.Find(static_cast<const char16_t*>(Lower(sType))) >= 0;
}

bool ProductData::IsFaxAccountingPromptAllowed()
{
    return IsFaxCapable() && GetTypeOfAccountingPromptsAllowed(u"fax");
}
bool ProductData::IsColorAccountingPromptAllowed()
{
    return IsColorCapable() && GetTypeOfAccountingPromptsAllowed(u"color");
}
bool ProductData::IsVSACode9Allowed()
{
    return GetTypeOfAccountingPromptsAllowed(u"VSA");
}
bool ProductData::IsVNACode9Allowed()
{
    return GetTypeOfAccountingPromptsAllowed(u"VNA");
}
bool ProductData::IsCode9Allowed()
{
    return GetTypeOfAccountingPromptsAllowed(u"CODE9");
}
bool ProductData::IsVBDSPromptingAllowed()
{
    return GetTypeOfAccountingPromptsAllowed(u"VBDS");
}
bool ProductData::IsAnyCode9Allowed()
{
    return IsVSACode9Allowed() || IsVNACode9Allowed() || IsCode9Allowed();
}

ProductData::PrintVcptAttributesEnum ProductData::GetPrintVcptAttributesType(const CVString& sText)
{
    static const struct
    {
        const char16_t* psz;
        PrintVcptAttributesEnum e;
    } s_a[] = {
        {u"inserts-exceptions", VcptInsertsExceptions},
        {u"covers-inserts-exceptions", VcptCoversInsertsExceptions},
        {u"covers-inserts-exceptions-jobordercount", VcptCoversInsertsExceptionsJobOrderCount},
        {u"inserts-exceptions-jobordercount", VcptInsertsExceptionsJobOrderCount},
        {u"covers-inserts-exceptions-cac", VcptCoversInsertsExceptionsCac},
        {u"full-support", VcptFullSupport}};
    const CVString sLower = Lower(sText);
    for (const auto& o : s_a)
        if (sLower == o.psz)
            return o.e;
    return VcptOther;
}

int ProductData::GetControllerFromMappingData(const MappingData& oEntry)
{
    int i = GetControllerFamilyValue(oEntry.GetData(u"CONTROLLERFAMILY"));
    if (i != s_iNoValue)
        return i;
    i = GetControllerFamilyValue(oEntry.GetData(u"CONTROLLERFAMILY_ALT"));
    return i == s_iNoValue ? 8434 : i;
}

int ProductData::GetColorModeFromMappingData(const MappingData& oEntry)
{
    return Lower(oEntry.GetData(u"COLORCAPABLE")) == u"color" ? s_iColorModeColor
                                                              : s_iColorModeMonochrome;
}

bool ProductData::FindEntry(const CVString& sText, bool fBySysObjectId, MappingData& oEntry)
{
    if (sText.IsBlank())
        return false;
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    if (!m_fTransient)
        UpdateCachedMapData(false);
    for (const MappingData& o : MappingList())
        if (fBySysObjectId ? o.MatchesSysObjectId(sText) : o.MatchesModel(sText))
        {
            oEntry = o;
            return true;
        }
    return false;
}

bool ProductData::GetSysObjectIdsFromModel(const CVString& sModel, std::vector<CVString>& vsIds)
{
    vsIds.clear();
    MappingData oEntry;
    if (!FindEntry(sModel, false, oEntry))
        return false;
    oEntry.GetSysObjectIds(vsIds);
    return true;
}

CVString ProductData::GetModelFromSysObjectId(const CVString& sOid)
{
    MappingData oEntry;
    if (sOid.Find(u'.') < 0 || !FindEntry(sOid, true, oEntry))
        return CVString();
    return oEntry.GetModel();
}

int ProductData::GetPrinterControllerFromModel(const CVString& sModel)
{
    MappingData oEntry;
    return FindEntry(sModel, false, oEntry) ? GetControllerFromMappingData(oEntry) : s_iNoValue;
}

int ProductData::GetPrinterColorModeSupportedFromModel(const CVString& sModel)
{
    MappingData oEntry;
    return FindEntry(sModel, false, oEntry) ? GetColorModeFromMappingData(oEntry) : s_iNoValue;
}

std::uint64_t ProductData::GetPrinterPDLsSupportedFromModel(const CVString& sModel)
{
    MappingData oEntry;
    return FindEntry(sModel, false, oEntry)
               ? GetSupportedPDLS(Lower(oEntry.GetData(u"PRINTERLANG")))
               : 0;
}

int ProductData::GetPrinterControllerFromSysObjectId(const CVString& sOid)
{
    return GetPrinterControllerFromModel(GetModelFromSysObjectId(sOid));
}

int ProductData::GetPrinterColorModeSupportedFromSysObjectId(const CVString& sOid)
{
    return GetPrinterColorModeSupportedFromModel(GetModelFromSysObjectId(sOid));
}

std::uint64_t ProductData::GetPrinterPDLsSupportedFromSysObjectId(const CVString& sOid)
{
    return GetPrinterPDLsSupportedFromModel(GetModelFromSysObjectId(sOid));
}

bool ProductData::GetSupportedModelsFromController(int iController, std::vector<CVString>& vsModels)
{
    vsModels.clear();
    if (iController == s_iNoValue)
        return false;
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    if (!m_fTransient)
        UpdateCachedMapData(false);
    for (const MappingData& o : MappingList())
        if (GetControllerFromMappingData(o) == iController)
            vsModels.push_back(o.GetModel());
    return !vsModels.empty();
}
