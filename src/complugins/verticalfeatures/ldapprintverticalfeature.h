// LDAPPrintVerticalFeature: the settings of printers that take a job only
// from a user proved against a directory server or the domain, added to the
// data model, and the print-time hook that authenticates the user (asking for
// address and password when needed), remembers the login per user and hands
// the user name to the printer in the client job data. Data source 11 of the
// data model.
//
// The remembered login: user registry data of the "PrinterDriver" store,
// subkey "UserPreferenceVerticalFeature", value "LDAPAuthentication", a byte
// block enciphered by DataEncrypter::EncryptBytes whose plain layout is
//   user name        UTF-16LE units, then one 0 unit
//   login time       8 bytes, FILETIME (system time) of the login
//   logon time       8 bytes, FILETIME of the user's Windows logon, all ones
//                    when not available
//   tick count       4 bytes, the system tick count at the login
//   checksum         4 bytes, the configuration checksum the login was for
//   login result     4 bytes, 1 = authenticated
// all numbers little-endian. A block is taken only when it deciphers, holds
// the terminator and at least the 28 bytes after it, and says 1.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <functional>

class FeatureServices;
class IWorkflowLibraryObject;
class ProductData;

/// Made by the data-source provider (which resets the login state), and again
/// by the document events, which set the printer and dialog modules before
/// the hook runs. One thread at a time. The password is never kept: only the
/// phonebook sees it for the bind; traces and logs carry the user name only.
class QDUI_API LDAPPrintVerticalFeature final : public DataSource, public IObserver
{
public:
    /// The machine's clocks, replaceable for tests.
    struct Clocks
    {
        std::function<std::uint64_t()> fnSystemTime;  ///< FILETIME units
        std::function<std::uint32_t()> fnTickCount;   ///< milliseconds since start
        /// The user's Windows logon time; false when not available.
        std::function<bool(std::uint64_t&)> fnLogonTime;
    };
    static constexpr const char16_t* kStoreKey = u"UserPreferenceVerticalFeature";
    static constexpr const char16_t* kStoreValue = u"LDAPAuthentication";
    static constexpr std::uint64_t kNoLogonTime = ~0ULL;

    LDAPPrintVerticalFeature();
    ~LDAPPrintVerticalFeature() override;
    LDAPPrintVerticalFeature(const LDAPPrintVerticalFeature&) = delete;
    LDAPPrintVerticalFeature& operator=(const LDAPPrintVerticalFeature&) = delete;

    // DataSource.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override
    {
        return false;
    }
    // IObserver.
    void ProcessNotification(const INotification&, std::uint32_t) override {}

    void SetPrinter(HANDLE hPrinter) { m_hPrinter = hPrinter; }
    /// Not owned: the bound printer's product data and the workflow
    /// library's object.
    void SetProductData(ProductData* poProductData) { m_poProductData = poProductData; }
    ProductData* GetProductData() const { return m_poProductData; }
    void SetWorkflowLibrary(IWorkflowLibraryObject* poLibrary) { m_poLibrary = poLibrary; }
    IWorkflowLibraryObject* GetWorkflowLibrary() const { return m_poLibrary; }
    void SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage);
    void SetClocks(Clocks oClocks) { m_oClocks = std::move(oClocks); }

    /// Mode 1 (directory server): no user name; other modes: the current
    /// Windows user. Times, tick count and result 0; checksum -1.
    void ResetLoginState(int iMode);
    /// Restores the remembered login; a block that is missing, does not
    /// decipher, is too short, is not marked authenticated or names another
    /// configuration checksum resets the state (false).
    bool LoadPersistedLogin(int iMode, std::uint32_t uiChecksum);
    /// Stores the login state as the enciphered block.
    void PersistLogin() const;
    /// Appends the user name to "LDAPTraceLog.txt" when "LDAP" logging is on.
    static void LogPersistedUser(const CVString& sName);

    /// CRC-32 chained over the UTF-16LE bytes of the texts, then the ports
    /// and the mode (4 bytes each, little-endian).
    static std::uint32_t ConfigurationChecksum(
        const CVString& sPrimaryHost, const CVString& sBackupHost, const CVString& sSearchRoot,
        const CVString& sLoginName, const CVString& sEmailAttribute, std::uint32_t uiPrimaryPort,
        std::uint32_t uiBackupPort, std::int32_t iMode);
    /// The plain block of a login state, and its reading (false: invalid).
    struct LoginState
    {
        CVString sUserName;
        std::uint64_t uiLoginTime = 0;
        std::uint64_t uiLogonTime = 0;
        std::uint32_t uiTickCount = 0;
        std::uint32_t uiChecksum = 0xFFFFFFFF;
        std::uint32_t uiResult = 0;
    };
    static ByteBuffer EncodeLoginState(const LoginState& oState);
    static bool DecodeLoginState(const ByteBuffer& oPlain, LoginState& oState);
    const LoginState& GetLoginState() const { return m_oState; }

    /// At the start of a document: makes sure the user is authenticated for
    /// the printer's directory configuration (asking only with `fMayPrompt`)
    /// and writes the user name as client job data parameter 51. False stops
    /// the job. A device context the driver made itself (job item 11 not 0,
    /// or unreadable) passes with the answer `fMayPrompt`.
    bool AuthenticateForJob(HDC hdc, DWORD dwJobId, bool fMayPrompt);

private:
    HANDLE m_hPrinter = nullptr;                    ///< not owned
    ProductData* m_poProductData = nullptr;         ///< not owned
    IWorkflowLibraryObject* m_poLibrary = nullptr;  ///< not owned
    HINSTANCE m_hDialogModule = nullptr;
    HINSTANCE m_hLanguage = nullptr;
    bool m_fDialogModulesSet = false;
    CVString m_sHelpReference;
    FeatureServices* m_poFeatureServices = nullptr;  ///< not owned
    Clocks m_oClocks;
    LoginState m_oState;
};
