// The conversions and arithmetic of the SNMP status reader.
#include "deviceinterface/devicestatussnmprules.h"

#include <cstdint>
#include <cwctype>
#include <string>

namespace
{

constexpr const char16_t* s_pszUnspecified = u"unspecified";

struct TextRow
{
    const char16_t* pszKey;
    const char16_t* pszKeyword;
};

struct ProductRow
{
    const char16_t* pszKey;
    const char16_t* pszListed;
    const char16_t* pszOther;
};

constexpr TextRow s_aMediaTypes[] = {
#define DEVICE_STATUS_MEDIA_TYPE(key, keyword) {key, keyword},
#include "deviceinterface/devicestatusrows.def"
};

constexpr ProductRow s_aProductMediaTypes[] = {
#define DEVICE_STATUS_MEDIA_TYPE_BY_PRODUCT(key, listed, other) {key, listed, other},
#include "deviceinterface/devicestatusrows.def"
};

constexpr TextRow s_aColors[] = {
#define DEVICE_STATUS_MEDIA_COLOR(key, keyword) {key, keyword},
#include "deviceinterface/devicestatusrows.def"
};

using Kind = DeviceStatusSNMPRules::TonerOrderKind;
constexpr DeviceStatusSNMPRules::TonerOrder s_aTonerOrders[] = {
#define DEVICE_STATUS_TONER_ORDER(name, kind, black, black2, cyan, magenta, yellow) \
    {name, Kind::kind, black, black2, cyan, magenta, yellow},
#include "deviceinterface/devicestatusrows.def"
};

bool IsBlank(const CVString& s)
{
    for (int i = 0; i < s.GetLength(); ++i)
        if (!std::iswspace(static_cast<wint_t>(s[i])))
            return false;
    return true;
}

LONG Percent(LONG lLevel, LONG lCapacity)
{
    return static_cast<LONG>(static_cast<std::int64_t>(lLevel) * 100 / lCapacity);
}

}  // namespace

const DeviceStatusSNMPRules::TonerOrder* DeviceStatusSNMPRules::FindTonerOrder(
    const CVString& sInformation18)
{
    for (const TonerOrder& oRow : s_aTonerOrders)
        if (sInformation18 == oRow.pszName)
            return &oRow;
    return nullptr;
}

CVString DeviceStatusSNMPRules::ConvertSNMPColorToTrayColor(const CVString& sColor)
{
    for (const TextRow& oRow : s_aColors)
        if (sColor.CompareNoCase(oRow.pszKey) == 0)
            return CVString(oRow.pszKeyword);
    return CVString(s_pszUnspecified);
}

CVString DeviceStatusSNMPRules::ConvertSNMPTypeToTrayType(const CVString& sType,
                                                          bool bListedProduct, bool bTullisFamily)
{
    if (sType.IsEmpty())
        return CVString(s_pszUnspecified);
    for (const TextRow& oRow : s_aMediaTypes)
        if (sType.CompareNoCase(oRow.pszKey) == 0)
            return CVString(oRow.pszKeyword);
    for (const ProductRow& oRow : s_aProductMediaTypes)
        if (sType.CompareNoCase(oRow.pszKey) == 0)
        {
            if (bListedProduct)
                return CVString(oRow.pszListed);
            if (bTullisFamily && sType.CompareNoCase(u"coated") == 0)
                return CVString(u"cardstock-lightweight-glossy");
            return CVString(oRow.pszOther);
        }
    return CVString(s_pszUnspecified);
}

CVString DeviceStatusSNMPRules::ConvertSNMPTrayIdToTrayId(const CVString& sName)
{
    if (IsBlank(sName))
        return CVString(s_pszUnspecified);
    CVString s = sName;
    s.MakeLower();
    const auto fnHas = [&s](const CVString& sSub) { return s.Find(sSub.GetString()) >= 0; };
    const bool bTray = fnHas(CVString(u"tray"));
    int iSubTray = 0;
    for (int i = 1; i <= 4 && iSubTray == 0; ++i)
        if (fnHas(CVString::Format(u"tray%d", i)))
            iSubTray = i;

    if (fnHas(CVString(u"finisher a")) && (!bTray || fnHas(CVString(u"tray1"))))
        return CVString(u"vdrv-tray1-finisher-a");
    for (int iFeeder = 1; iFeeder <= 8; ++iFeeder)
        if (fnHas(CVString::Format(u"feeder %d", iFeeder)))
        {
            if (iSubTray != 0)
                return CVString::Format(u"vdrv-tray%d-feed%d", iSubTray, iFeeder);
            return bTray ? CVString(s_pszUnspecified) : CVString::Format(u"feeder-%d", iFeeder);
        }
    for (const char16_t* pszInserter : {u"a", u"b"})
        if (fnHas(CVString(u"inserter ") + pszInserter))
        {
            if (iSubTray != 0)
                return CVString::Format(u"vdrv-tray%d-insert-%s", iSubTray, pszInserter);
            return bTray ? CVString(s_pszUnspecified) : CVString(u"vdrv-inserter-") + pszInserter;
        }
    if (fnHas(CVString(u"envelope feeder")))
        return CVString(u"6");
    if (fnHas(CVString(u"bypass tray")) || fnHas(CVString(u"mp tray")))
        return CVString(u"bypass-tray");
    static const TextRow s_aTrays[] = {
        {u"tray 2", u"tray-2"},
        {u"tray 3", u"tray-3"},
        {u"tray 1 (bypass)", u"bypass-tray"},
        {u"tray 4 (bypass)", u"bypass-tray"},
        {u"tray 4", u"tray-4"},
        {u"tray 5 (bypass)", u"bypass-tray"},
        {u"tray 5", u"tray-5"},
        {u"tray 6", u"tray-6"},
        {u"tray 1", u"tray-1"},
        {u"tray5 (bypass)", u"bypass-tray"},
        {u"tray2", u"tray-2"},
        {u"tray3", u"tray-3"},
        {u"tray4", u"tray-4"},
        {u"tray5", u"tray-5"},
        {u"tray6", u"tray-6"},
        {u"tray1", u"tray-1"},
        {u"tray7", u"tray-7"},
        {u"tray 7", u"tray-7"},
        {u"tray8", u"tray-8"},
        {u"tray 8", u"tray-8"},
        {u"tray9", u"tray-9"},
        {u"tray 9", u"tray-9"},
        {u"feeder1", u"feeder-1"},
        {u"feeder2", u"feeder-2"},
        {u"feeder3", u"feeder-3"},
        {u"feeder4", u"feeder-4"},
        {u"feeder5", u"feeder-5"},
        {u"feeder6", u"feeder-6"},
        {u"feeder7", u"feeder-7"},
        {u"feeder8", u"feeder-8"},
        {u"a1-1", u"vdrv-tray-a1-1"},
        {u"a1-2", u"vdrv-tray-a1-2"},
        {u"t1", u"vdrv-tray-t1"},
        {u"t2", u"vdrv-tray-t2"},
    };
    for (const TextRow& oRow : s_aTrays)
        if (fnHas(CVString(oRow.pszKey)))
            return CVString(oRow.pszKeyword);
    return CVString(s_pszUnspecified);
}

CVString DeviceStatusSNMPRules::WithoutControls(const CVString& sText)
{
    std::u16string s;
    for (int i = 0; i < sText.GetLength(); ++i)
    {
        const char16_t ch = sText[i];
        if (ch >= 0x20 && !(ch >= 0x7F && ch <= 0x9F))
            s.push_back(ch);
    }
    return CVString(s);
}

bool DeviceStatusSNMPRules::IsMarker(LONG lValue)
{
    return lValue == s_lOther || lValue == s_lUnknown || lValue == s_lSomeRemaining;
}

LONG DeviceStatusSNMPRules::BlackLevel(LONG lCapacity, LONG lLevel, bool bSecond,
                                       LONG lSecondCapacity, LONG lSecondLevel, LONG lCurrent)
{
    std::int64_t llLevels = 0;
    std::int64_t llCapacities = 0;
    bool bCounted = false;
    bool bImpossible = false;
    bool bSomeRemaining = false;
    bool bUnknown = false;
    const auto fnCount = [&](LONG lCap, LONG lLvl)
    {
        if (lCap <= 0)
            return;
        if (lLvl == s_lSomeRemaining)
            bSomeRemaining = true;
        else if (lLvl == s_lUnknown)
            bUnknown = true;
        else if (lLvl < 0 || lLvl > lCap)
        {
            if (lLvl != s_lOther)
                bImpossible = true;
        }
        else
        {
            llLevels += lLvl;
            llCapacities += lCap;
            bCounted = true;
        }
    };
    fnCount(lCapacity, lLevel);
    if (bSecond)
        fnCount(lSecondCapacity, lSecondLevel);
    if (bImpossible)
        return s_lNoLevel;
    if (bCounted)
        return static_cast<LONG>(llLevels * 100 / llCapacities);
    if (bSomeRemaining)
        return s_lSomeRemaining;
    if (bUnknown)
        return 0;
    return lCurrent;
}

LONG DeviceStatusSNMPRules::ColourLevel(LONG lCapacity, LONG lLevel, LONG lCurrent)
{
    if (lCapacity <= 0)
        return lCurrent;
    if (lLevel == s_lUnknown)
        return 0;
    if (lLevel == s_lSomeRemaining)
        return s_lSomeRemaining;
    if (lLevel < 0 || lLevel > lCapacity)
        return s_lNoLevel;
    return Percent(lLevel, lCapacity);
}

LONG DeviceStatusSNMPRules::OnOffLevel(LONG lLevel)
{
    return lLevel == s_lSomeRemaining || lLevel == 0 ? lLevel : s_lNoLevel;
}

LONG DeviceStatusSNMPRules::PercentLevel(LONG lLevel)
{
    return (lLevel >= 0 && lLevel <= 100) || lLevel == s_lUnknown || lLevel == s_lSomeRemaining
               ? lLevel
               : s_lNoLevel;
}

LONG DeviceStatusSNMPRules::TrayLevel(LONG lCurrentLevel, LONG lMaxCapacity)
{
    if (IsMarker(lCurrentLevel))
        return lCurrentLevel;
    if (lMaxCapacity <= 0 || lCurrentLevel < 0 || lCurrentLevel > lMaxCapacity)
        return s_lUnknown;
    return Percent(lCurrentLevel, lMaxCapacity);
}

bool DeviceStatusSNMPRules::IsMediaDimension(LONG lDimension, DWORD dwUnit)
{
    // At most 2 m in micrometres, or 80 inches in ten-thousandths of an inch.
    const LONG lMaximum = dwUnit == 1 ? 800000 : 2000000;
    return lDimension > 0 && lDimension <= lMaximum;
}

DWORD DeviceStatusSNMPRules::MediaWeight(LONG lWeight)
{
    return lWeight > 0 && lWeight <= 2000 ? static_cast<DWORD>(lWeight) : 0;
}

DWORD DeviceStatusSNMPRules::InputTrayStatus(Family eFamily, LONG lInputStatus, LONG lCurrentLevel,
                                             LONG lComputedLevel)
{
    constexpr DWORD s_dwNotReady = 7567;
    constexpr DWORD s_dwEmpty = 7561;
    constexpr DWORD s_dwLow = 7564;
    constexpr DWORD s_dwReady = 7569;
    if (eFamily == Family::Pendrix && lInputStatus >= 2 && lInputStatus <= 4)
        return s_dwNotReady;
    if (eFamily == Family::Morvane &&
        ((lInputStatus >= 16 && lInputStatus <= 31) || (lInputStatus >= 48 && lInputStatus <= 63)))
        return s_dwNotReady;
    if (lCurrentLevel == 0)
        return s_dwEmpty;
    if (lComputedLevel >= 1 && lComputedLevel <= 14)
        return s_dwLow;
    return s_dwReady;
}

DWORD DeviceStatusSNMPRules::QuorinTrayStatus(LONG lInputStatus, LONG lCurrentLevel, LONG& lLevel)
{
    if (lInputStatus >= 16 && lInputStatus <= 31)
        return 7567;
    if (lCurrentLevel == 50)
    {
        lLevel = -5;
        return 7564;
    }
    if (lCurrentLevel == 0)
    {
        lLevel = 0;
        return 7561;
    }
    if (lInputStatus < 8 || lInputStatus > 15)
    {
        lLevel = -3;
        return 7569;
    }
    return 7567;
}

bool DeviceStatusSNMPRules::AlertsDiffer(const std::vector<_AlertInfo>& voOld,
                                         const std::vector<_AlertInfo>& voNew,
                                         bool bCompareLocation)
{
    if (voOld.size() != voNew.size())
        return true;
    for (std::size_t i = 0; i < voOld.size(); ++i)
        if (voOld[i].dwSeverity != voNew[i].dwSeverity || !(voOld[i].sText == voNew[i].sText) ||
            (bCompareLocation && !(voOld[i].sLocation == voNew[i].sLocation)))
            return true;
    return false;
}

bool DeviceStatusSNMPRules::TraysDiffer(const std::vector<_TrayState>& voOld,
                                        const std::vector<_TrayState>& voNew)
{
    if (voOld.size() != voNew.size())
        return true;
    for (std::size_t i = 0; i < voOld.size(); ++i)
    {
        const _TrayState& a = voOld[i];
        const _TrayState& b = voNew[i];
        if (a.dwMediaColor != b.dwMediaColor || a.dwTray != b.dwTray ||
            a.dwMediaSize != b.dwMediaSize || a.dwUnit != b.dwUnit ||
            a.dwTrayStatus != b.dwTrayStatus || a.dwMediaType != b.dwMediaType ||
            !(a.sMediaName == b.sMediaName) || a.lLevel != b.lLevel ||
            a.dwMediaWeight != b.dwMediaWeight || a.lWidth != b.lWidth || a.lHeight != b.lHeight)
            return true;
    }
    return false;
}

DWORD DeviceStatusSNMPRules::DeviceStatusSeverity(LONG lDeviceStatus, LONG lPrinterStatus)
{
    switch (lDeviceStatus)
    {
        case 1:
            return lPrinterStatus == 6 ? DEVICE_STATUS_SEVERITY_CRITICAL
                                       : DEVICE_STATUS_SEVERITY_INFO;
        case 2:
            return DEVICE_STATUS_SEVERITY_INFO;
        case 3:
        case 4:
            return DEVICE_STATUS_SEVERITY_WARNING;
        case 5:
            return DEVICE_STATUS_SEVERITY_CRITICAL;
        default:
            return lPrinterStatus == 5 ? DEVICE_STATUS_SEVERITY_WARNING
                                       : DEVICE_STATUS_SEVERITY_INFO;
    }
}

std::vector<DWORD> DeviceStatusSNMPRules::ErrorStateSeverities(const BYTE* pbState,
                                                               std::size_t cbState)
{
    const DWORD dwBits = (cbState > 0 ? pbState[0] : 0u) | (cbState > 1 ? pbState[1] << 8 : 0u);
    static const struct
    {
        DWORD dwMask;
        DWORD dwSeverity;
    } s_aMasks[] = {
        {0x40 | 0x400, DEVICE_STATUS_SEVERITY_WARNING}, {0x2, DEVICE_STATUS_SEVERITY_CRITICAL},
        {0x10, DEVICE_STATUS_SEVERITY_WARNING},         {0x8, DEVICE_STATUS_SEVERITY_CRITICAL},
        {0x4, DEVICE_STATUS_SEVERITY_CRITICAL},         {0x8000, DEVICE_STATUS_SEVERITY_WARNING},
        {0x800, DEVICE_STATUS_SEVERITY_CRITICAL},
    };
    std::vector<DWORD> vdw;
    for (const auto& oMask : s_aMasks)
        if ((dwBits & oMask.dwMask) != 0)
            vdw.push_back(oMask.dwSeverity);
    return vdw;
}

bool DeviceStatusSNMPRules::SplitServerText(const CVString& sText, CVString& sAddress,
                                            DWORD& dwPort, bool& bUsable)
{
    sAddress = CVString();
    dwPort = 0;
    bUsable = false;
    int iDots = 0;
    int iFourth = -1;
    int iEighth = -1;
    for (int i = 0; i < sText.GetLength(); ++i)
        if (sText[i] == u'.')
        {
            ++iDots;
            if (iDots == 4)
                iFourth = i;
            else if (iDots == 8)
                iEighth = i;
        }
    const int iSplit = iEighth >= 0 ? iEighth : iFourth;
    if (iSplit < 0)
        return false;
    // An address is numbers joined by dots; anything else is no address.
    for (int i = 0; i < iSplit; ++i)
        if (!std::iswxdigit(static_cast<wint_t>(sText[i])) && sText[i] != u'.')
            return false;
    sAddress = sText.Left(iSplit);
    DWORD dw = 0;
    for (int i = iSplit + 1; i < sText.GetLength() && sText[i] >= u'0' && sText[i] <= u'9'; ++i)
    {
        dw = dw * 10 + static_cast<DWORD>(sText[i] - u'0');
        if (dw > 65535)
        {
            dw = 0;
            break;
        }
    }
    dwPort = dw;
    bUsable = !(sAddress == (iEighth >= 0 ? u"0.0.0.0.0.0.0.0" : u"0.0.0.0"));
    return true;
}

DWORD DeviceStatusSNMPRules::ServerType(const CVString& sKind)
{
    static const struct
    {
        const char16_t* pszKind;
        DWORD dwType;
    } s_aKinds[] = {{u"ads", 0},     {u"netscape", 1}, {u"domino", 2},
                    {u"netware", 3}, {u"nds", 3},      {u"exchange", 4}};
    for (const auto& oKind : s_aKinds)
        if (sKind.CompareNoCase(oKind.pszKind) == 0)
            return oKind.dwType;
    return 5;
}

int DeviceStatusSNMPRules::AttributeIndex(int iRow, DWORD dwServerType)
{
    const int iType = dwServerType > 5 ? 5 : static_cast<int>(dwServerType);
    return iType == 0 ? iRow : 20 * iType + iRow - 1;
}
