/*
 * Reads and writes printer settings through the option items of an open property sheet. Each
 * access goes from key to selected feature row, from the row to the matching item, and then to
 * that item's selection or check box. Keys whose row names no item go to the public DEVMODE field
 * instead. A change is written to the item first and then reported to the driver UI. Items are
 * searched again at each access in the caller's OEMCUIPPARAM, so that structure must outlive the
 * object.
 */
#include "complugins/msdevmode/msdevmodeusingoptitems.h"

#include "complugins/devcaps/devicecapabilitygroups.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/windows/moduleresources.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{

constexpr std::uintptr_t kMaxResourceId = 0xFFFF;
constexpr std::size_t kMaxNameUnits = 256;

// Windows passes a small integer in place of a text pointer, so 431 is an id while a real address
// lies above 0xFFFF. Null passes as id 0, so a caller that must tell null apart tests for it
// first.
bool IsResourceId(const WCHAR* psz)
{
    return reinterpret_cast<std::uintptr_t>(psz) <= kMaxResourceId;
}

std::uint32_t ResourceIdOf(const WCHAR* psz)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(psz));
}

// Called from the constructors' initializer lists, so a null parameter block raises before the
// base class is built and before FromPrinter is asked.
HANDLE PrinterOf(const OEMCUIPPARAM* poParam)
{
    if (poParam == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    return poParam->hPrinter;
}

/// The string from a module, or nothing.
bool StringFrom(HMODULE hModule, std::uint32_t uiId, std::u16string& rsText)
{
    if (hModule == nullptr)
        return false;
    const auto oText = platform::FindStringResource(hModule, uiId);
    if (!oText)
        return false;
    rsText.assign(oText->substr(0, kMaxNameUnits));
    return true;
}

// The text is copied into rsText before the module is freed, so the result does not depend on the
// module staying loaded.
bool StringFromFile(const std::u16string& sPath, std::uint32_t uiId, std::u16string& rsText)
{
    HMODULE hModule = platform::LoadLibrary(sPath);
    const bool fFound = StringFrom(hModule, uiId, rsText);
    if (hModule != nullptr)
        platform::FreeLibrary(hModule);
    return fFound;
}

}  // namespace

MsDevmodeUsingOptitems::MsDevmodeUsingOptitems(OEMCUIPPARAM* poParam, IPrintOemDriverUI* poDriverUi,
                                               DEVMODEW* poDevmode, DWORD cbReceived,
                                               BinSource fnBins)
    : MsDevmodeUsingOptitems(poParam, poDriverUi, poDevmode, cbReceived,
                             MsDriverBits::FromPrinter(PrinterOf(poParam)), std::move(fnBins))
{
}

MsDevmodeUsingOptitems::MsDevmodeUsingOptitems(OEMCUIPPARAM* poParam, IPrintOemDriverUI* poDriverUi,
                                               DEVMODEW* poDevmode, DWORD cbReceived,
                                               const MsDriverBits& oBits, BinSource fnBins)
    : MsDevmodeBase(PrinterOf(poParam), poDevmode, cbReceived, oBits),
      m_poParam(poParam),
      m_poDriverUi(poDriverUi),
      m_iOperatingSystem(OperatingSystem::GetCurrentOS())
{
    // The tray table has to wait for the base class, which knows the driver style. Pruning stays
    // in this constructor's body because IsMsFeatureAvailable reads m_poParam, which is not yet
    // set while the base class is being built.
    if (!IsPostScriptStyle())
        BuildInputTrayTable(fnBins);
    PruneUnavailableFeatures();
}

std::vector<WORD> MsDevmodeUsingOptitems::GetInputBins(HANDLE hPrinter,
                                                       MSDeviceCapabilities* poCapabilities,
                                                       VDevmode* poDevmode)
{
    std::vector<WORD> vwBins;
    if (poCapabilities != nullptr &&
        poCapabilities->GetInputBinIdCachedDeviceCapabilitiesVector(hPrinter, poDevmode, vwBins) ==
            devcaps::kPrivateSuccess &&
        !vwBins.empty())
        return vwBins;
    // A failed handler call may have left entries behind; clearing them keeps the early returns
    // below empty.
    vwBins.clear();
    Printer oPrinter;
    const auto* poInfo =
        reinterpret_cast<const platform::PRINTER_INFO_5W*>(oPrinter.GetPrinterInfo(hPrinter, 5));
    if (poInfo == nullptr || poInfo->pPrinterName == nullptr)
        return vwBins;
    // Without an output buffer the call returns just the number of bins, or a negative number on
    // failure.
    const LONG lCount =
        platform::DeviceCapabilities(poInfo->pPrinterName, DC_BINS, nullptr, 0, nullptr, 0);
    if (lCount <= 0)
        return vwBins;
    vwBins.resize(static_cast<std::size_t>(lCount));
    const LONG lWritten =
        platform::DeviceCapabilities(poInfo->pPrinterName, DC_BINS, vwBins.data(),
                                     static_cast<DWORD>(vwBins.size() * sizeof(WORD)), nullptr, 0);
    // The second call may fail or report another count. With room for 4 bins, an answer of 3 keeps
    // 3, -1 keeps none and 6 still keeps 4.
    vwBins.resize(lWritten > 0
                      ? std::min<std::size_t>(static_cast<std::size_t>(lWritten), vwBins.size())
                      : 0);
    return vwBins;
}

// Each bin number serves as both the value id and the DEVMODE value, and its place in the list is
// the selection. Bins 15, 1, 2 put bin 2 at selection 2. This relies on the tray item listing its
// options in the order of the bins.
void MsDevmodeUsingOptitems::BuildInputTrayTable(BinSource& fnBins)
{
    // Calling an empty std::function would throw, so a missing source counts as no bins, and then
    // no table is attached.
    const std::vector<WORD> vwBins = fnBins ? fnBins() : std::vector<WORD>{};
    if (vwBins.empty())
        return;
    std::vector<MsValueMapping> voRows;
    for (std::size_t i = 0; i < vwBins.size(); ++i)
        voRows.push_back(MsValueMapping{vwBins[i], vwBins[i], "(value name not available)", nullptr,
                                        static_cast<std::int32_t>(i), 0});
    AttachRunTimeValueTable(MsFeatureKey::kInputTray, std::move(voRows), 4);
}

CVString MsDevmodeUsingOptitems::LoadOptitemName(const OPTITEM& oItem, const WCHAR* pszName) const
{
    if (!IsResourceId(pszName))
        return CVString(std::u16string_view(pszName));
    const std::uint32_t uiId = ResourceIdOf(pszName);
    std::u16string sText;
    const bool fUnidrv = GetDriverBits().ullBaseType == 1 || GetDriverBits().ullBaseType == 8;
    bool fFound = false;
    // The calling module, when the item names one, replaces the driver's own UI file. If the id is
    // missing there, the search goes straight on to compstui.dll.
    if (oItem.pOIExt != nullptr && oItem.pOIExt->hInstCaller != nullptr)
        fFound = StringFrom(oItem.pOIExt->hInstCaller, uiId, sText);
    else if (GetPrinter() != nullptr)  // without a printer there is no driver folder
        fFound = StringFromFile(DriverFolder() + (fUnidrv ? u"\\unidrvui.dll" : u"\\ps5ui.dll"),
                                uiId, sText);
    if (!fFound)
        fFound = StringFromFile(u"compstui.dll", uiId, sText);
    if (!fFound && fUnidrv && GetPrinter() != nullptr)
        fFound = StringFromFile(DriverFolder() + u"\\UNIRES.DLL", uiId, sText);
    // Resource texts carry the keyboard shortcut mark and item names are compared without it:
    // "&Advanced Printing Features" becomes "Advanced Printing Features". If no module had the id,
    // the result is empty.
    std::erase(sText, u'&');
    return CVString(std::u16string_view(sText));
}

std::u16string MsDevmodeUsingOptitems::DriverFolder() const
{
    PrintDriver oDriver;
    return std::u16string(oDriver.GetDriverPathFromHandle(GetPrinter()).GetView());
}

bool MsDevmodeUsingOptitems::NameMatches(const OPTITEM& oItem,
                                         const MsFeatureDescriptor& oRow) const
{
    // This test must come before IsResourceId, which would take null for id 0.
    if (oItem.pName == nullptr)
        return false;
    if (IsResourceId(oItem.pName))
        return oRow.optitemNameId != 0 && ResourceIdOf(oItem.pName) == oRow.optitemNameId;
    // A row's own text takes precedence over its id. Loading a resource comes last because it can
    // load and free modules for each item scanned.
    const std::u16string_view sItem(oItem.pName);
    if (oRow.optitemNameText != nullptr)
        return sItem == std::u16string_view(oRow.optitemNameText);
    if (oRow.optitemNameId == 0)
        return false;
    const CVString sName =
        LoadOptitemName(oItem, reinterpret_cast<const WCHAR*>(std::uintptr_t{oRow.optitemNameId}));
    // A name that could not be loaded is empty and would otherwise match an item with empty text.
    return !sName.IsEmpty() && sItem == sName.GetView();
}

// Returns the first match. A row with a DMPUB id is matched by that id alone, and two keys may
// share one item, as N-up and booklet do.
OPTITEM* MsDevmodeUsingOptitems::FindByRow(const MsFeatureDescriptor& oRow)
{
    OPTITEM* paItems = m_poParam->pDrvOptItems;
    for (DWORD i = 0; paItems != nullptr && i < m_poParam->cDrvOptItems; ++i)
    {
        if (oRow.dmpubId != 0 ? paItems[i].DMPubID == oRow.dmpubId : NameMatches(paItems[i], oRow))
            return &paItems[i];
    }
    return nullptr;
}

OPTITEM* MsDevmodeUsingOptitems::FindOptitem(DWORD dwKey)
{
    const MsFeatureDescriptor* poRow = FindSelectedFeature(dwKey);
    if (poRow == nullptr)
        return nullptr;
    if (poRow->dmpubId == 0 && poRow->optitemNameId == 0 && poRow->optitemNameText == nullptr)
        return nullptr;
    OPTITEM* poItem = FindByRow(*poRow);
    // Callers take null as leave to use the public field, so an item that is named but absent has
    // to raise instead.
    if (poItem == nullptr)
        QD_THROW(ExceptionCpsuiOptitemNotFound);
    return poItem;
}

DWORD MsDevmodeUsingOptitems::GetMsFeatureValue(DWORD dwKey, bool fAsValueId)
{
    const OPTITEM* poItem = FindOptitem(dwKey);
    if (poItem == nullptr)
        return GetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, fAsValueId);
    if (dwKey == MsFeatureKey::kCollation)
    {
        const bool fChecked = (poItem->Flags & OPTIF_ECB_CHECKED) != 0;
        if (!fAsValueId)
            return fChecked ? 1 : 0;
        const bool fHidden = (poItem->Flags & (OPTIF_HIDE | OPTIF_EXT_DISABLED)) != 0;
        // On Windows 2000 a hidden or disabled check box reads as 5410 even when unchecked. This
        // applies to value ids alone; the plain value above follows the check box.
        return fChecked || (m_iOperatingSystem == OperatingSystem::OS_WIN2000 && fHidden) ? 5410
                                                                                          : 5411;
    }
    return GetFeatureValueFromOptitemSelValue_Helper(dwKey, static_cast<DWORD>(poItem->Sel),
                                                     fAsValueId);
}

// The caller has already changed the item, and the changed flag is set before the driver UI is
// called. When this raises, the item keeps its new state.
void MsDevmodeUsingOptitems::ReportChange(OPTITEM& oItem)
{
    oItem.Flags |= OPTIF_CHANGED;
    if (m_poDriverUi == nullptr)
        QD_THROW(ExceptionCpsuiDrvUpdateUISettingFailed);
    const HRESULT hr =
        m_poDriverUi->DrvUpdateUISetting(m_poParam->poemuiobj, &oItem, 0, m_dwUpdateMode);
    if (FAILED(hr))
        QD_THROW(ExceptionCpsuiDrvUpdateUISettingFailed);
}

void MsDevmodeUsingOptitems::SetMsFeatureValue(DWORD dwKey, DWORD dwValue, bool fIsValueId)
{
    using namespace MsFeatureKey;
    OPTITEM* poItem = FindOptitem(dwKey);
    if (poItem == nullptr)
    {
        SetPublicDmFeatureValue_Helper(GetPublicDevmode(), dwKey, dwValue, fIsValueId);
        return;
    }
    if (dwKey == kCollation)
    {
        // Both forms of "on" are accepted whatever fIsValueId says; any other value clears the
        // check box.
        const bool fChecked = dwValue == 1 || dwValue == 5410;
        if (fChecked == ((poItem->Flags & OPTIF_ECB_CHECKED) != 0))
            return;
        poItem->Flags =
            fChecked ? (poItem->Flags | OPTIF_ECB_CHECKED) : (poItem->Flags & ~OPTIF_ECB_CHECKED);
        ReportChange(*poItem);
        return;
    }
    // Both keys share one item, and N-up reads as 7240 while booklet is selected. Setting N-up to
    // 7240 then returns here; going on would replace the booklet selection.
    if ((dwKey == kNup || dwKey == kBooklet) && GetMsFeatureValue(dwKey, fIsValueId) == dwValue)
        return;
    // A value without a mapping raises here, before the item is touched.
    const LONG lSel =
        static_cast<LONG>(GetOptitemSelValueFromFeatureValue_Helper(dwKey, dwValue, fIsValueId));
    if (lSel == poItem->Sel)
        return;
    poItem->Sel = lSel;
    ReportChange(*poItem);
}

// Asks the driver's static row, not the selected one that FindOptitem uses, and answers false
// where FindOptitem would raise for a missing item.
bool MsDevmodeUsingOptitems::IsMsFeatureAvailable(DWORD dwKey)
{
    const MsFeatureDescriptor* poRow = FindStaticFeatureForThisDriver(dwKey);
    if (poRow == nullptr)
        return false;
    if (poRow->isPublicDevmodeField != 0)
        return true;
    if (poRow->dmpubId == 0 && poRow->optitemNameId == 0 && poRow->optitemNameText == nullptr)
        return false;
    return FindByRow(*poRow) != nullptr;
}
