// MsDevmodeUsingIPrintCoreHelper: the core driver's settings asked and set
// through its IPrintCoreHelper.
#pragma once

#include "complugins/msdevmode/msdevmodebase.h"
#include "platform/printsystem/printoeminterfaces.h"

/// Reads with IPrintCoreHelper::GetOption and writes with SetOptions, by the
/// keyword of the key's first selected row ("PageOrientation" for the
/// orientation of the XPS driver with the PostScript configuration module).
/// Keys without a keyword use the public field. The helper works on the
/// public DEVMODE (dmSize + dmDriverExtra bytes, checked against the bytes
/// received) or, with a null helper DEVMODE, on its own current one.
///
/// Around every helper call the public DEVMODE's dmFormName, dmPaperSize,
/// dmPaperWidth, dmPaperLength and the dmFields bits 0x1000E are saved and
/// put back, so the helper never changes the paper. A failing GetOption gives
/// the table's default. A refused SetOptions raises
/// ExceptionIPrintCoreHelperWriteFailure, except for the two TrueType
/// download options and for E_UNEXPECTED with the pair written.
class QDUI_API MsDevmodeUsingIPrintCoreHelper final : public MsDevmodeBase
{
public:
    /// `poHelperDevmode` is null (the helper's own DEVMODE) or `poDevmode`.
    MsDevmodeUsingIPrintCoreHelper(HANDLE hPrinter, IPrintCoreHelper* poHelper,
                                   DEVMODEW* poHelperDevmode, DEVMODEW* poDevmode,
                                   DWORD cbReceived);
    MsDevmodeUsingIPrintCoreHelper(HANDLE hPrinter, IPrintCoreHelper* poHelper,
                                   DEVMODEW* poHelperDevmode, DEVMODEW* poDevmode, DWORD cbReceived,
                                   const MsDriverBits& oBits);

    /// Also replaces the helper's DEVMODE when it has one.
    void SetPublicDevmode(DEVMODEW* poDevmode, DWORD cbReceived) override;
    DWORD GetMsFeatureValue(DWORD dwKey, bool fAsValueId) override;
    void SetMsFeatureValue(DWORD dwKey, DWORD dwValue, bool fIsValueId) override;
    /// True for a key without a keyword; else whether GetOption answers an
    /// option.
    bool IsMsFeatureAvailable(DWORD dwKey) override;

    /// The keyword the helper is asked with, or null.
    const char* GetCoreHelperKeyword(DWORD dwKey, bool fAlsoUnselected) const;

private:
    friend class MsPaperGuard;
    /// GetOption inside the paper guard.
    HRESULT GetOptionGuarded(const char* pszKeyword, const char** ppszOption);

    IPrintCoreHelper* m_poHelper;
    DEVMODEW* m_poHelperDevmode = nullptr;
    bool m_fHelperOwnDevmode;        ///< the helper works on its own DEVMODE
    bool m_fDevmodeRefused = false;  ///< the DEVMODE claims more than was received
    DWORD m_dwSaveDepth = 0;
    std::int16_t m_iSavedPaperSize = 0;
    std::int16_t m_iSavedPaperWidth = 0;
    std::int16_t m_iSavedPaperLength = 0;
    WCHAR m_awSavedFormName[32] = {};
    DWORD m_dwSavedFields = 0;
};

/// Whether the core driver's helper accepts the DEVMODE: a copy of its
/// dmSize + dmDriverExtra bytes is asked for the keyword "BogusKeywordXYZ",
/// and only E_FAIL (the keyword refused, the DEVMODE taken) counts as
/// acceptance: S_OK. E_POINTER for a null helper; E_FAIL, with nothing read
/// beyond the size fields, for a null DEVMODE, dmSize 0, fewer than 220
/// bytes, or a DEVMODE that claims more bytes than `cbReceived`.
QDUI_API HRESULT TestIPrintCoreHelperWithDevmode(IPrintCoreHelper* poHelper,
                                                 const DEVMODEW* poDevmode, DWORD cbReceived);
