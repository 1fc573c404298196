// MsDevmodeUsingOptitems: the core driver's settings on the common property
// sheet's item list while the property sheets are open.
#pragma once

#include "complugins/msdevmode/msdevmodebase.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <functional>
#include <string>
#include <vector>

class MSDeviceCapabilities;
class VDevmode;

/// Finds each key's OPTITEM by the DMPUB id of its first selected row, else by
/// its OPTITEM name: a text compared exactly, or a string resource of the core
/// UI module with every "&" removed (an item whose own name is a resource id
/// is compared by id). Reads and writes the item's selection (collation: its
/// check box); a change sets OPTIF_CHANGED and is reported through
/// IPrintOemDriverUI::DrvUpdateUISetting (mode 1). Keys without an item use
/// the public field. Drivers that are not PostScript-style get a table of
/// their input bins for key 7 (DMPUB_DEFSOURCE).
class QDUI_API MsDevmodeUsingOptitems final : public MsDevmodeBase
{
public:
    /// The input bins of the printer (DC_BINS), or none.
    using BinSource = std::function<std::vector<WORD>()>;

    MsDevmodeUsingOptitems(OEMCUIPPARAM* poParam, IPrintOemDriverUI* poDriverUi,
                           DEVMODEW* poDevmode, DWORD cbReceived, BinSource fnBins = nullptr);
    MsDevmodeUsingOptitems(OEMCUIPPARAM* poParam, IPrintOemDriverUI* poDriverUi,
                           DEVMODEW* poDevmode, DWORD cbReceived, const MsDriverBits& oBits,
                           BinSource fnBins = nullptr);

    /// The printer's input bins: those of the device-capabilities handler,
    /// else (it fails or has none) the printer's DeviceCapabilities answer
    /// for DC_BINS without a DEVMODE. Empty when neither gives a bin.
    static std::vector<WORD> GetInputBins(HANDLE hPrinter, MSDeviceCapabilities* poCapabilities,
                                          VDevmode* poDevmode);

    DWORD GetMsFeatureValue(DWORD dwKey, bool fAsValueId) override;
    void SetMsFeatureValue(DWORD dwKey, DWORD dwValue, bool fIsValueId) override;
    bool IsMsFeatureAvailable(DWORD dwKey) override;

    /// The key's item; null when its row names none (or no row is selected);
    /// ExceptionCpsuiOptitemNotFound when no item matches.
    OPTITEM* FindOptitem(DWORD dwKey);
    /// The name of a resource id for the item (at most 256 units, "&"
    /// removed); a text pointer is returned as it is.
    CVString LoadOptitemName(const OPTITEM& oItem, const WCHAR* pszName) const;

private:
    void BuildInputTrayTable(BinSource& fnBins);
    bool NameMatches(const OPTITEM& oItem, const MsFeatureDescriptor& oRow) const;
    OPTITEM* FindByRow(const MsFeatureDescriptor& oRow);
    void ReportChange(OPTITEM& oItem);
    /// The folder of the printer's driver files.
    std::u16string DriverFolder() const;

    OEMCUIPPARAM* m_poParam;
    IPrintOemDriverUI* m_poDriverUi;
    DWORD m_dwUpdateMode = 1;  ///< document properties
    int m_iOperatingSystem;
};
