// PrintWarningVerticalFeature: before a job that a known PDF reader (versions
// 9 to 11) prints to a colour PostScript printer of this driver while the
// reader's per-user print settings lack "sPrinterSpace", the warning
// "Potential Printing Problems Detected" is shown: it offers to stop the job
// and lets the user switch it off for good. No data-model role.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <functional>

class ProductData;

/// Made by the data-source factory (which names the user value) and used by
/// the document events, which set the printer, product data and dialog
/// modules before the hook runs. One thread at a time.
class QDUI_API PrintWarningVerticalFeature final
{
public:
    /// The calling application's name in the job's private attributes.
    static constexpr WORD kApplicationNameAttribute = 2;
    static constexpr const char16_t* kReader = u"acrord32.exe";

    PrintWarningVerticalFeature();
    virtual ~PrintWarningVerticalFeature();
    virtual void Dump() const {}

    void SetPrinter(HANDLE hPrinter) { m_hPrinter = hPrinter; }
    /// Not owned; its product information 14 says whether the printer is a
    /// colour one.
    void SetProductData(ProductData* poProductData) { m_poProductData = poProductData; }
    void SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage);
    /// Replaces the colour-product check (product information 14 is "Color").
    void SetColorProductCheck(std::function<bool()> fnCheck) { m_fnIsColor = std::move(fnCheck); }
    /// The reader version text ("10.1") of the last check that got that far.
    const CVString& GetReaderVersion() const { return m_sReaderVersion; }

    /// At the start of a document: shows the warning when every condition
    /// holds (prompting allowed, a device context of an application, a colour
    /// PostScript printer, the reader of a version 9 to 11 without
    /// "sPrinterSpace" in its settings, the warning not switched off). True
    /// lets the job go on; false (cancelled, or "Fix" chosen) stops it.
    /// `sApplicationName` is the calling application's name as the job's
    /// private attributes hold it (string attribute 2 of its `VDevmode`).
    bool CheckReaderPrintSettings(HDC hdc, const CVString& sApplicationName, bool fMayPrompt);

private:
    HANDLE m_hPrinter = nullptr;             ///< not owned
    ProductData* m_poProductData = nullptr;  ///< not owned
    HINSTANCE m_hDialogModule = nullptr;
    HINSTANCE m_hLanguage = nullptr;
    bool m_fDialogModulesSet = false;
    CVString m_sSubKey{u"AdobeReaderWarning"};
    CVString m_sValueName{u"SettingsPreference"};
    CVString m_sReaderVersion;
    std::function<bool()> m_fnIsColor;
};
