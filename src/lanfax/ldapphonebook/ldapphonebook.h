// LDAPPhonebook: the directory phonebook of the fax address books: fax
// recipients found in an LDAP directory, users checked against it, and the
// background check of a printer's directory settings.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "lanfax/ldapphonebook/faxrecipient.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

struct ldap;

/// One object talks to one directory through a primary and a backup server.
/// Its settings come from the user's registry key of a printer and port, or
/// from the caller (`SetLDAPServerData`). It owns its texts, its connection
/// and its trace log; it is used by one thread at a time, except that a
/// settings check (`CheckLDAPSettings`) runs on a worker thread of its own
/// while the owner calls nothing but `CheckLDAPSettings` and the destructor.
/// Directory failures are answered as false, 0 or a result code and traced
/// (never a password); only allocation failures raise.
class QDENGINE_API LDAPPhonebook
{
public:
    /// The server data that the caller hands over; zeroed before filling, a
    /// null text is the empty string.
    struct _VLDAPServerData
    {
        const WCHAR* pszPrimaryIP;
        const WCHAR* pszBackupIP;
        const WCHAR* pszPrimaryHostName;
        const WCHAR* pszBackupHostName;
        DWORD dwPrimaryPort;
        DWORD dwBackupPort;
        void* pvReserved;  ///< neither read nor written
        const WCHAR* pszSearchRoot;
        DWORD dwServerType;
        const WCHAR* pszLoginNameAttribute;
        const WCHAR* pszNameAttribute;
        const WCHAR* pszEmailAttribute;
        const WCHAR* pszBusinessPhoneAttribute;
        const WCHAR* pszBusinessAddressAttribute;
        const WCHAR* pszOfficeAttribute;
        const WCHAR* pszCityAttribute;
        const WCHAR* pszStateAttribute;
        const WCHAR* pszZipCodeAttribute;
        const WCHAR* pszCountryAttribute;
        const WCHAR* pszInternetFaxAttribute;
    };

    /// The connection protocols; trace lines name them "LDAP", "LDAPS" and
    /// "LDAP+StartTLS". Stored in the user's "LDAP Connection" key as the
    /// protocol that last connected; never renumber.
    enum LDAP_CONNECTION_PROTOCOLS : DWORD
    {
        LDAP_PROTOCOL_PLAIN = 1,
        LDAP_PROTOCOL_SSL = 2,
        LDAP_PROTOCOL_STARTTLS = 3,
    };

    /// The messages a settings check posts to the notify window.
    static constexpr UINT kMessageServerReachable = 0x83E8;    // WM_APP + 1000
    static constexpr UINT kMessageServerUnreachable = 0x83E9;  // WM_APP + 1001

    /// Settings from the caller only.
    LDAPPhonebook();
    /// Settings read from the user's key of the printer and port.
    LDAPPhonebook(HANDLE hPrinter, const CVString& sPrinterName, const CVString& sPortName);
    LDAPPhonebook(const LDAPPhonebook&) = delete;
    LDAPPhonebook& operator=(const LDAPPhonebook&) = delete;
    /// Waits for a running settings check, then closes the log and the connection.
    ~LDAPPhonebook();

    // Settings.
    /// False when the per-user registry access fails; what was read stays.
    bool GetLDAPSettings(const CVString& sPrinterName, const CVString& sPortName);
    bool GetLDAPSettings();
    bool SetLDAPServerData(const _VLDAPServerData* poData);
    /// 2500 when the user's current local phonebook exists, else 1000.
    void SetMaxLDAPSearchResults();
    int GetMaxLDAPSearchResults() const { return m_iMaxSearchResults; }

    // Accessors.
    CVString GetHostName() const { return m_sPrimaryHostName; }
    CVString GetHostIP() const { return m_sPrimaryIP; }
    unsigned long GetHostPort() const { return m_dwPrimaryPort; }
    CVString GetBackupHostName() const { return m_sBackupHostName; }
    CVString GetBackupIP() const { return m_sBackupIP; }
    unsigned long GetBackupPort() const { return m_dwBackupPort; }
    /// The host name, else the IP address.
    CVString GetHost() const;
    CVString GetBackupHost() const;
    /// The host's display form, ":<port>" appended unless the port is 0.
    CVString GetHostDisplayName() const;
    CVString GetBackupHostDisplayName() const;
    CVString GetSearchDirectoryRoot() const { return m_sSearchRoot; }
    DataModelIds::tagValueEnum GetLDAPServerType() const;
    CVString GetLDAPServerTypeDisplay() const;
    CVString GetLoginNameField() const { return m_sLoginNameAttribute; }
    CVString GetNameField() const { return m_sNameAttribute; }
    CVString GetEmailAddressField() const { return m_sEmailAttribute; }
    CVString GetBusinessPhoneField() const { return m_sBusinessPhoneAttribute; }
    CVString GetBusinessAddressField() const { return m_sBusinessAddressAttribute; }
    CVString GetOfficeField() const { return m_sOfficeAttribute; }
    CVString GetCityField() const { return m_sCityAttribute; }
    CVString GetStateField() const { return m_sStateAttribute; }
    CVString GetZipCodeField() const { return m_sZipCodeAttribute; }
    CVString GetCountryField() const { return m_sCountryAttribute; }
    CVString GetInternetFaxField() const { return m_sInternetFaxAttribute; }
    unsigned int GetFaxMemory() const { return m_dwFaxMemory; }

    // Connection and binding.
    void CloseConnection();
    /// One attempt with one protocol; 0 or the LDAP result code.
    DWORD LDAPAttemptConnection(const CVString& sHost, DWORD dwPort, DWORD dwProtocol);
    /// The remembered protocol first, then the others in the order LDAPS,
    /// StartTLS on the same port, and plain LDAP only when the administrator
    /// allows unencrypted connections (a warning is traced then). A password
    /// is never sent over a connection without TLS unless that is allowed.
    DWORD LDAPConnectionUsingPreferredMethod(const CVString& sHost, DWORD dwPort);
    /// The administrator's setting (the printer data value
    /// "VLDAPAllowUnencrypted", a DWORD, 0 when absent): whether a directory
    /// that speaks no TLS may be used without it. Off by default. The
    /// printer's phonebook reads it in `GetLDAPSettings`; this setter serves
    /// a phonebook made without a printer (tests, the fuzz target).
    void SetUnencryptedAllowed(bool fAllowed) { m_fUnencryptedAllowed = fAllowed; }
    /// True while the open connection is protected by TLS.
    bool IsConnectionEncrypted() const { return m_fEncrypted; }
    /// Connects and binds; on true the connection stays open.
    bool EstablishLDAPConnection(const CVString& sHost, DWORD dwPort, bool fAnonymousOnly);
    /// The primary server, else the backup; false at once after both failed.
    bool IsLDAPConnectionUp();
    bool HasConnectionFailed() const { return m_fConnectionFailed; }

    // Searches.
    /// The recipients whose name begins with the text; their count (one more
    /// than the maximum when the server's size limit cut the list).
    int SearchLDAPPhonebook(CVString sSearchText,
                            std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients);
    /// The one entry whose attribute equals the value: "distinguishedname" and
    /// the lower-cased attribute names with their first values.
    bool Search(const WCHAR* pszAttribute, const WCHAR* pszValue,
                const std::vector<CVString>& vsAttributes, std::map<CVString, CVString>& oEntry);

    // User authentication.
    /// Method 1: the second text is the password; any other method: the second
    /// text receives the entry's login name when it has one.
    bool LDAPAuthentication(const CVString& sSearchText, CVString& sSecondText, int iMethod);
    bool LDAPServerAuthentication(const CVString& sHost, DWORD dwPort, const CVString& sSearchText,
                                  const CVString& sPassword);
    DWORD TryAuthentication(const CVString& sHost, DWORD dwPort, const CVString& sName,
                            const CVString& sPassword);
    bool SimpleLDAPAuthentication(const CVString& sHost, DWORD dwPort, int iMethod,
                                  const CVString& sSearchText, CVString& sUserName);

    // The background settings check.
    void Initialize(HWND hNotifyWindow, const CVString& sPrinterName, const CVString& sPortName);
    /// Starts a check unless one runs or the object is not initialised.
    void CheckLDAPSettings();
    bool IsCheckRunning() const { return m_fCheckRunning.load(); }

    /// "LDAP_SUCCESS" ... or "Unknown LDAP return value of <n>".
    static CVString GetLDAPResult(DWORD dwResult);
    /// The value with "*", "(", ")", "\" and NUL written as "\" and two hex digits.
    static CVString EscapeFilterValue(const CVString& sValue);
    /// The 32 upper-case hex digits of the MD5 digest of the UTF-16LE text.
    static bool MakeMD5(const CVString& sText, CVString& sOutput);

private:
    void SetUpTracing();
    void Trace(const CVString& sLine);
    CVString GetLDAPHostNameForDisplay(const CVString& sHost) const;
    bool TryBasicSearch();
    DWORD BindWithMechanism(const char* pszMechanism);
    DWORD SimpleBind(const CVString& sName, const CVString& sPassword);
    CVString CompositeName(const std::map<CVString, CVString>& oEntry,
                           const std::vector<CVString>& vsAttributes) const;
    static void CheckLDAPSettingsWorkerThread(LDAPPhonebook* poPhonebook);
    void WaitForCheck();

    std::thread m_oCheckThread;
    ldap* m_poConnection = nullptr;
    bool m_fEncrypted = false;           ///< the open connection runs over TLS
    bool m_fUnencryptedAllowed = false;  ///< the administrator allows plain LDAP
    bool m_fInitialised = false;
    HANDLE m_hPrinter = nullptr;
    CVString m_sPrinterName;
    CVString m_sPortName;
    HWND m_hNotifyWindow = nullptr;
    CVString m_sPrimaryHostName;
    CVString m_sPrimaryIP;
    DWORD m_dwPrimaryPort = 389;
    CVString m_sBackupHostName;
    CVString m_sBackupIP;
    DWORD m_dwBackupPort = 389;
    CVString m_sSearchRoot;
    DWORD m_dwServerType = 5;
    CVString m_sLoginNameAttribute;
    CVString m_sNameAttribute;
    CVString m_sEmailAttribute;
    CVString m_sBusinessPhoneAttribute;
    CVString m_sBusinessAddressAttribute;
    CVString m_sOfficeAttribute;
    CVString m_sCityAttribute;
    CVString m_sStateAttribute;
    CVString m_sZipCodeAttribute;
    CVString m_sCountryAttribute;
    CVString m_sInternetFaxAttribute;
    DWORD m_dwFaxMemory = 0;
    bool m_fConnectionFailed = false;
    int m_iMaxSearchResults = 1000;
    CVString m_sTraceLine;
    Logger m_oTraceLog;
    bool m_fTracing = false;
    std::atomic<bool> m_fCheckRunning{false};
};
