// CACVerticalFeature: the check, before a job released by smart card goes on,
// that the client has a working smart-card service and a reader, and the
// user's identity read from the card for the device.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

class ProductData;

/// Made by the data-source factory (it has no data-model role); the document
/// events give it the printer, product data and dialog modules before the
/// check runs. One thread at a time; nothing here throws on its own account.
class QDUI_API CACVerticalFeature
{
public:
    /// Codes of the smart-card service (Windows values, as pcsc-lite answers).
    static constexpr std::uint32_t kNoService = 0x8010001D;
    static constexpr std::uint32_t kServiceStopped = 0x8010001E;
    /// The message ids: no service, and no reader (or any other failure).
    static constexpr UINT kNoServiceCaption = 3280;
    static constexpr UINT kNoServiceText = 3324;
    static constexpr UINT kNoReaderCaption = 1545;
    static constexpr UINT kNoReaderText = 3213;

    /// Where the PKCS#11 module path is set: user data "CACVerticalFeature"
    /// \ "Pkcs11Module" (REG_SZ); by default the smart-card module of the
    /// system's PKCS#11 folder.
    static constexpr const char16_t* kSettingsKey = u"CACVerticalFeature";
    static constexpr const char16_t* kModuleValue = u"Pkcs11Module";
    static constexpr const char16_t* kDefaultModule =
        u"/usr/lib/x86_64-linux-gnu/pkcs11/opensc-pkcs11.so";

    CACVerticalFeature();
    virtual ~CACVerticalFeature();
    CACVerticalFeature(const CACVerticalFeature&) = delete;
    CACVerticalFeature& operator=(const CACVerticalFeature&) = delete;
    virtual void Dump() const {}

    void SetPrinter(HANDLE hPrinter) { m_hPrinter = hPrinter; }
    /// Not owned.
    void SetProductData(ProductData* poProductData) { m_poProductData = poProductData; }
    /// The module of the dialog templates and the language library; by
    /// default the plug-in library and the calling thread's texts.
    void SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage);

    /// At the start of a document of a job released by smart card: true when
    /// a reader is attached, or when `fMayPrompt` is false (the job goes on
    /// silently whatever the result); otherwise tells the user (3280/3324
    /// when the service is missing or stopped, 1545/3213 for any other
    /// failure) and answers false. A device context the driver made itself
    /// (job item 11 not 0, or unreadable) passes untouched.
    bool CheckSmartCardReaders(HDC hdc, DWORD dwJobId, bool fMayPrompt);

    /// The user's identity from the first certificate of the first token of
    /// the configured PKCS#11 module: the user principal name of its subject
    /// alternative name and the subject's domain components joined with ".".
    /// False (both empty) when no identity was found. No PIN is asked for: a
    /// certificate is readable without a login.
    static bool GetSmartCardIdentity(CVString& sIdentity, CVString& sFqdn);
    /// As above from the module at `sModulePath`.
    static bool GetSmartCardIdentity(const CVString& sModulePath, CVString& sIdentity,
                                     CVString& sFqdn);
    /// As above from a DER certificate.
    static bool GetIdentityFromCertificate(const ByteBuffer& oDer, CVString& sIdentity,
                                           CVString& sFqdn);
    /// The configured PKCS#11 module path.
    static CVString GetPkcs11ModulePath();

private:
    HANDLE m_hPrinter = nullptr;             ///< not owned
    ProductData* m_poProductData = nullptr;  ///< not owned
    HINSTANCE m_hDialogModule = nullptr;
    HINSTANCE m_hLanguage = nullptr;
    bool m_fDialogModulesSet = false;
};
