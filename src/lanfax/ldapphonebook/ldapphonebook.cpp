// The directory phonebook: settings, connection and binding, searches, user
// authentication and the background settings check, over OpenLDAP's client.
#include "lanfax/ldapphonebook/ldapphonebook.h"

#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/user.h"
#include "platform/core/text.h"
#include "platform/hashing/hashing.h"
#include "platform/identity/identity.h"
#include "platform/windows/messagewindow.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ldap.h>
#include <memory>
#include <new>
#include <sasl/sasl.h>
#include <string>

namespace
{

// 389 is the standard LDAP port. It applies when the user's settings hold no port, for the primary
// and the backup server alike.
constexpr DWORD kDefaultPort = 389;
// Code 5 is the row kept outside the table, so a missing setting and an unrecognised one end at
// the same server type.
constexpr DWORD kDefaultServerType = 5;
// The two limits cap how many entries a phonebook search asks for; SetMaxLDAPSearchResults picks
// one of them.
constexpr int kSmallSearchLimit = 1000;
constexpr int kLargeSearchLimit = 2500;
// Windows' LDAP result codes that the client produces itself; OpenLDAP gives
// the same errors as negative numbers counted from -1.
constexpr DWORD kLdapLocalError = 82;
// LDAPServerAuthentication starts from this value, so a search that finds nobody is traced with a
// result name like any other failure.
constexpr DWORD kLdapNoResultsReturned = 94;

// Text resource shown in place of a host name when neither a name nor an IP is set.
constexpr std::uint64_t kProductTextNoServer = 4555;

// One row ties the number stored in the settings to the value identifier and to the text resource
// shown to the user.
struct ServerType
{
    // The number as VLDAPServerType or _VLDAPServerData delivers it.
    DWORD dwCode;
    DataModelIds::tagValueEnum eValue;
    std::uint64_t uiTextId;
};

// Looked up by dwCode, not by index, so the order of the rows is free; the codes have to stay as
// they are because stored settings use them.
constexpr ServerType s_aServerTypes[] = {
    {0, DataModelIds::VAL_ACTIVE_DIRECTORY, 3219},  // "active-directory"
    {1, DataModelIds::VAL_NETSCAPE, 359},           // "netscape"
    {2, DataModelIds::VAL_DOMINO, 2778},            // "domino"
    {3, DataModelIds::VAL_NETWARE, 4131},           // "netware"
    {4, DataModelIds::VAL_EXCHANGE, 1090},          // "exchange"
};
// Kept out of the table because it is the fallback: code 5 and any code without a row, such as 9,
// both lead here.
constexpr ServerType s_oOtherServerType = {5, DataModelIds::VAL_LDAP_SERVER_TYPE_OTHER, 559};

// Returns a reference to a constant with static lifetime, so callers may keep it. There is no
// failure case.
const ServerType& ServerTypeOf(DWORD dwCode)
{
    for (const ServerType& oType : s_aServerTypes)
    {
        if (oType.dwCode == dwCode)
            return oType;
    }
    return s_oOtherServerType;
}

// The result codes' names as the client's header names them.
struct ResultName
{
    DWORD dwCode;
    const char16_t* pszName;
};

// GetLDAPResult scans this table from the top. Numbers that have no row, such as 15, are printed
// as unknown instead. The rows from 81 on are the ones ResultCode produces from the client's
// negative errors.
constexpr ResultName s_aResultNames[] = {
    {0, u"LDAP_SUCCESS"},
    {1, u"LDAP_OPERATIONS_ERROR"},
    {2, u"LDAP_PROTOCOL_ERROR"},
    {3, u"LDAP_TIMELIMIT_EXCEEDED"},
    {4, u"LDAP_SIZELIMIT_EXCEEDED"},
    {5, u"LDAP_COMPARE_FALSE"},
    {6, u"LDAP_COMPARE_TRUE"},
    {7, u"LDAP_AUTH_METHOD_NOT_SUPPORTED"},
    {8, u"LDAP_STRONG_AUTH_REQUIRED"},
    {9, u"LDAP_PARTIAL_RESULTS"},
    {10, u"LDAP_REFERRAL"},
    {11, u"LDAP_ADMIN_LIMIT_EXCEEDED"},
    {12, u"LDAP_UNAVAILABLE_CRIT_EXTENSION"},
    {13, u"LDAP_CONFIDENTIALITY_REQUIRED"},
    {14, u"LDAP_SASL_BIND_IN_PROGRESS"},
    {16, u"LDAP_NO_SUCH_ATTRIBUTE"},
    {17, u"LDAP_UNDEFINED_TYPE"},
    {18, u"LDAP_INAPPROPRIATE_MATCHING"},
    {19, u"LDAP_CONSTRAINT_VIOLATION"},
    {20, u"LDAP_ATTRIBUTE_OR_VALUE_EXISTS"},
    {21, u"LDAP_INVALID_SYNTAX"},
    {32, u"LDAP_NO_SUCH_OBJECT"},
    {33, u"LDAP_ALIAS_PROBLEM"},
    {34, u"LDAP_INVALID_DN_SYNTAX"},
    {35, u"LDAP_IS_LEAF"},
    {36, u"LDAP_ALIAS_DEREF_PROBLEM"},
    {48, u"LDAP_INAPPROPRIATE_AUTH"},
    {49, u"LDAP_INVALID_CREDENTIALS"},
    {50, u"LDAP_INSUFFICIENT_RIGHTS"},
    {51, u"LDAP_BUSY"},
    {52, u"LDAP_UNAVAILABLE"},
    {53, u"LDAP_UNWILLING_TO_PERFORM"},
    {54, u"LDAP_LOOP_DETECT"},
    {60, u"LDAP_SORT_CONTROL_MISSING"},
    {61, u"LDAP_OFFSET_RANGE_ERROR"},
    {64, u"LDAP_NAMING_VIOLATION"},
    {65, u"LDAP_OBJECT_CLASS_VIOLATION"},
    {66, u"LDAP_NOT_ALLOWED_ON_NONLEAF"},
    {67, u"LDAP_NOT_ALLOWED_ON_RDN"},
    {68, u"LDAP_ALREADY_EXISTS"},
    {69, u"LDAP_NO_OBJECT_CLASS_MODS"},
    {70, u"LDAP_RESULTS_TOO_LARGE"},
    {71, u"LDAP_AFFECTS_MULTIPLE_DSAS"},
    {76, u"LDAP_VIRTUAL_LIST_VIEW_ERROR"},
    {80, u"LDAP_OTHER"},
    {81, u"LDAP_SERVER_DOWN"},
    {82, u"LDAP_LOCAL_ERROR"},
    {83, u"LDAP_ENCODING_ERROR"},
    {84, u"LDAP_DECODING_ERROR"},
    {85, u"LDAP_TIMEOUT"},
    {86, u"LDAP_AUTH_UNKNOWN"},
    {87, u"LDAP_FILTER_ERROR"},
    {88, u"LDAP_USER_CANCELLED"},
    {89, u"LDAP_PARAM_ERROR"},
    {90, u"LDAP_NO_MEMORY"},
    {91, u"LDAP_CONNECT_ERROR"},
    {92, u"LDAP_NOT_SUPPORTED"},
    {93, u"LDAP_CONTROL_NOT_FOUND"},
    {94, u"LDAP_NO_RESULTS_RETURNED"},
    {95, u"LDAP_MORE_RESULTS_TO_RETURN"},
    {96, u"LDAP_CLIENT_LOOP"},
    {97, u"LDAP_REFERRAL_LIMIT_EXCEEDED"},
};

// OpenLDAP's own errors are negative; the system's client numbers them 81
// and up.
DWORD ResultCode(int iResult)
{
    // Zero and positive values come from the server or the protocol and have the same number in
    // both clients.
    if (iResult >= 0)
        return static_cast<DWORD>(iResult);
    // -1 becomes 80 + 1 = 81, LDAP_SERVER_DOWN, and -17 becomes 97, LDAP_REFERRAL_LIMIT_EXCEEDED,
    // the last row of the name table.
    if (iResult >= -17)
        return static_cast<DWORD>(80 - iResult);
    // Anything below -17 has no counterpart in the table and is folded into 82, so the result
    // stays non-zero and still counts as a failure.
    return kLdapLocalError;
}

// Converts by length, not up to a terminator, so a NUL inside the text survives the conversion.
std::string Utf8(const CVString& s)
{
    return platform::Utf16ToUtf8(
        std::u16string_view(s.GetString(), static_cast<std::size_t>(s.GetLength())));
}

// The length is passed in because the values of a berval are counted bytes that need not end in a
// terminator.
CVString FromUtf8(const char* psz, std::size_t cb)
{
    const std::u16string s = platform::Utf8ToUtf16(std::string_view(psz, cb));
    return CVString(s.c_str(), static_cast<int>(s.size()));
}

// Turns a null pointer into empty text, so optional strings in caller structures need no check of
// their own.
CVString Text(const WCHAR* psz)
{
    return psz != nullptr ? CVString(psz) : CVString();
}

// Folds only A to Z and leaves every other character alone, so the result does not depend on the
// user's locale. Search and its callers build their map keys with it, and the remembered-protocol
// name uses it too; both sides of a lookup must go through this function.
CVString LowerCase(const CVString& s)
{
    std::u16string sLower(s.GetString(), static_cast<std::size_t>(s.GetLength()));
    for (char16_t& ch : sLower)
    {
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
    }
    return CVString(sLower.c_str(), static_cast<int>(sLower.size()));
}

// LDAP attribute names ignore case, and a server may answer with another spelling than the one
// asked for, so names are compared through this and not with ==.
bool SameName(const CVString& sLeft, const CVString& sRight)
{
    return platform::CompareUpperCase(
               std::u16string_view(sLeft.GetString(), static_cast<std::size_t>(sLeft.GetLength())),
               std::u16string_view(sRight.GetString(),
                                   static_cast<std::size_t>(sRight.GetLength()))) == 0;
}

// The first value of an attribute as text; empty when it has none or they
// cannot be read.
CVString FirstValue(LDAP* poConnection, LDAPMessage* poEntry, const char* pszAttribute)
{
    // The array belongs to the caller and is released below, after the first value has been copied
    // into sValue. Further values of a multi-valued attribute are ignored.
    berval** ppoValues = ldap_get_values_len(poConnection, poEntry, pszAttribute);
    CVString sValue;
    if (ppoValues != nullptr && ldap_count_values_len(ppoValues) > 0 && ppoValues[0] != nullptr)
        sValue = FromUtf8(ppoValues[0]->bv_val, ppoValues[0]->bv_len);
    if (ppoValues != nullptr)
        ldap_value_free_len(ppoValues);
    return sValue;
}

// What the SASL mechanisms ask of the caller: the effective user's name and
// no password, so that a mechanism that needs a password fails as the
// server decides.
struct SaslIdentity
{
    // UTF-8. SaslInteract hands out pointers into this string, so the object has to live until the
    // bind call returns.
    std::string sUser;
};

// Callback of ldap_sasl_interactive_bind_s. pvDefaults is the SaslIdentity given to that call, and
// pvInteract is an array of prompts that ends at SASL_CB_LIST_END.
int SaslInteract(LDAP* /*poConnection*/, unsigned /*uiFlags*/, void* pvDefaults, void* pvInteract)
{
    auto* poIdentity = static_cast<SaslIdentity*>(pvDefaults);
    for (auto* poItem = static_cast<sasl_interact_t*>(pvInteract); poItem->id != SASL_CB_LIST_END;
         ++poItem)
    {
        const char* pszAnswer = "";
        if (poItem->id == SASL_CB_AUTHNAME)
            pszAnswer = poIdentity->sUser.c_str();
        poItem->result = pszAnswer;
        // The length leaves out the terminator, as SASL expects. The answer itself is not copied
        // here, only pointed to.
        poItem->len = static_cast<unsigned>(std::strlen(pszAnswer));
    }
    return LDAP_SUCCESS;
}

}  // namespace

// ---------------------------------------------------------------------------
// The object and its settings

LDAPPhonebook::LDAPPhonebook()
{
    // No server settings are loaded here. They come later from GetLDAPSettings, SetLDAPServerData
    // or the background check, and until then there is no usable host.
    SetMaxLDAPSearchResults();
    SetUpTracing();
}

LDAPPhonebook::LDAPPhonebook(HANDLE hPrinter, const CVString& sPrinterName,
                             const CVString& sPortName)
    : m_hPrinter(hPrinter), m_sPrinterName(sPrinterName), m_sPortName(sPortName)
{
    // Runs after the initialiser list because it needs m_hPrinter, both for the registry key and
    // for the administrator's setting. Its result is not kept: a failed read does not stop
    // construction.
    GetLDAPSettings(m_sPrinterName, m_sPortName);
    SetMaxLDAPSearchResults();
    SetUpTracing();
}

LDAPPhonebook::~LDAPPhonebook()
{
    // Has to come first: the worker still uses the settings, the trace log and the connection that
    // the next two lines close.
    WaitForCheck();
    m_oTraceLog.CloseLogFile();
    CloseConnection();
}

bool LDAPPhonebook::GetLDAPSettings(const CVString& sPrinterName, const CVString& sPortName)
{
    const User oUser(u"PrinterDriver");
    // The settings are stored per printer and port, so the same user can have another directory
    // for each printer.
    const CVString sKey = VelkorUtilities::CombinePrinterNameAndPortIntoRegistryKey(
        sPrinterName, sPortName, m_hPrinter);
    try
    {
        const auto String = [&](const char16_t* pszName)
        { return oUser.GetUserDataStringFromRegistry(sKey, pszName, CVString(), true); };
        // The registry interface works with signed LONG; the casts there and back keep the bit
        // pattern of the DWORD.
        const auto Number = [&](const char16_t* pszName, DWORD dwDefault)
        {
            return static_cast<DWORD>(oUser.GetUserDataLongFromRegistry(
                sKey, pszName, static_cast<LONG>(dwDefault), true));
        };
        // The fields are assigned one by one. If a read throws, the fields before it already hold
        // new values, the rest keep their old ones, and the function returns false.
        m_sPrimaryHostName = String(u"VLDAPPriHostName");
        m_sPrimaryIP = String(u"VLDAPPriIP");
        m_dwPrimaryPort = Number(u"VLDAPPriPort", kDefaultPort);
        m_sBackupHostName = String(u"VLDAPBackHostName");
        m_sBackupIP = String(u"VLDAPBackIP");
        m_dwBackupPort = Number(u"VLDAPBackPort", kDefaultPort);
        m_dwServerType = Number(u"VLDAPServerType", kDefaultServerType);
        m_sSearchRoot = String(u"VLDAPDirRoot");
        m_sLoginNameAttribute = String(u"VLDAPAttribLoginName");
        m_sNameAttribute = String(u"VLDAPAttribName");
        m_sEmailAttribute = String(u"VLDAPAttribEMail");
        m_sBusinessPhoneAttribute = String(u"VLDAPAttribPhone");
        m_sBusinessAddressAttribute = String(u"VLDAPAttribAddress");
        m_sOfficeAttribute = String(u"VLDAPAttribOffice");
        m_sCityAttribute = String(u"VLDAPAttribCity");
        m_sStateAttribute = String(u"VLDAPAttribState");
        m_sZipCodeAttribute = String(u"VLDAPAttribZip");
        m_sCountryAttribute = String(u"VLDAPAttribCountry");
        m_sInternetFaxAttribute = String(u"VLDAPAttribFax");
        m_dwFaxMemory = Number(u"VLANFaxMem", 0);
    }
    catch (const ExceptionUserFailure&)
    {
        // Leaves before the administrator's setting is read, so m_fUnencryptedAllowed keeps its
        // previous value.
        return false;
    }
    // The administrator's setting, kept in the printer's data (which only an
    // administrator writes), not among the user's settings.
    m_fUnencryptedAllowed = m_hPrinter != nullptr && PrintDriver().GetDeviceFeatureValueDWORD(
                                                         m_hPrinter, u"VLDAPAllowUnencrypted") != 0;
    return true;
}

bool LDAPPhonebook::GetLDAPSettings()
{
    return GetLDAPSettings(m_sPrinterName, m_sPortName);
}

// Takes the server data from the caller instead of the registry. Every field in it replaces the
// current one, so a null string clears its setting. The administrator's permission for unencrypted
// connections and the fax memory setting are not part of it and stay unchanged.
bool LDAPPhonebook::SetLDAPServerData(const _VLDAPServerData* poData)
{
    if (poData == nullptr)
        return false;
    m_sPrimaryIP = Text(poData->pszPrimaryIP);
    m_sBackupIP = Text(poData->pszBackupIP);
    m_sPrimaryHostName = Text(poData->pszPrimaryHostName);
    m_sBackupHostName = Text(poData->pszBackupHostName);
    // Taken as given, with no default of 389 filled in. A port of 0 makes both authentication
    // methods refuse the server.
    m_dwPrimaryPort = poData->dwPrimaryPort;
    m_dwBackupPort = poData->dwBackupPort;
    m_sSearchRoot = Text(poData->pszSearchRoot);
    m_dwServerType = poData->dwServerType;
    m_sLoginNameAttribute = Text(poData->pszLoginNameAttribute);
    m_sNameAttribute = Text(poData->pszNameAttribute);
    m_sEmailAttribute = Text(poData->pszEmailAttribute);
    m_sBusinessPhoneAttribute = Text(poData->pszBusinessPhoneAttribute);
    m_sBusinessAddressAttribute = Text(poData->pszBusinessAddressAttribute);
    m_sOfficeAttribute = Text(poData->pszOfficeAttribute);
    m_sCityAttribute = Text(poData->pszCityAttribute);
    m_sStateAttribute = Text(poData->pszStateAttribute);
    m_sZipCodeAttribute = Text(poData->pszZipCodeAttribute);
    m_sCountryAttribute = Text(poData->pszCountryAttribute);
    m_sInternetFaxAttribute = Text(poData->pszInternetFaxAttribute);
    return true;
}

// The limit depends on whether default.vpb2 exists in the user's personal folder: 2500 entries if
// it does, 1000 if not. It is worked out in the constructors, so a file created later does not
// change an existing object.
void LDAPPhonebook::SetMaxLDAPSearchResults()
{
    const User oUser(u"PrinterDriver");
    const CVString sPhonebook =
        CVString::Format(u"%s\\%s", oUser.GetPersonalFolder().GetString(), u"default.vpb2");
    m_iMaxSearchResults =
        OperatingSystem::FileExists(sPhonebook) ? kLargeSearchLimit : kSmallSearchLimit;
}

void LDAPPhonebook::SetUpTracing()
{
    // Decided once per object. Trace checks the flag first, so with tracing off the log is neither
    // opened nor written.
    m_fTracing = Logger::IsLoggingEnabledW(u"LDAP");
    if (m_fTracing)
        m_oTraceLog.OpenFile(u"LDAPTraceLog.txt", u"LDAP Check", false);
}

void LDAPPhonebook::Trace(const CVString& sLine)
{
    if (!m_fTracing)
        return;
    m_sTraceLine = sLine;
    m_oTraceLog.LogMessage(m_sTraceLine);
}

// The host name wins over the IP. With both empty the result is empty, and LDAPAttemptConnection
// refuses that without touching the network.
CVString LDAPPhonebook::GetHost() const
{
    return m_sPrimaryHostName.IsEmpty() ? m_sPrimaryIP : m_sPrimaryHostName;
}

CVString LDAPPhonebook::GetBackupHost() const
{
    return m_sBackupHostName.IsEmpty() ? m_sBackupIP : m_sBackupHostName;
}

CVString LDAPPhonebook::GetLDAPHostNameForDisplay(const CVString& sHost) const
{
    // For traces and the user interface only. The returned text may be the no-server message, so
    // it must not be used to connect.
    return sHost.IsEmpty() ? TextResourceLoader::LoadStringW(kProductTextNoServer) : sHost;
}

CVString LDAPPhonebook::GetHostDisplayName() const
{
    CVString sDisplay = GetLDAPHostNameForDisplay(GetHost());
    // A host "dir" with port 389 is shown as "dir:389", and with port 0 as "dir". The port is
    // added even when the no-server text stands in for the host.
    if (m_dwPrimaryPort != 0)
        sDisplay += CVString::Format(u":%d", static_cast<int>(m_dwPrimaryPort));
    return sDisplay;
}

CVString LDAPPhonebook::GetBackupHostDisplayName() const
{
    CVString sDisplay = GetLDAPHostNameForDisplay(GetBackupHost());
    if (m_dwBackupPort != 0)
        sDisplay += CVString::Format(u":%d", static_cast<int>(m_dwBackupPort));
    return sDisplay;
}

DataModelIds::tagValueEnum LDAPPhonebook::GetLDAPServerType() const
{
    return ServerTypeOf(m_dwServerType).eValue;
}

CVString LDAPPhonebook::GetLDAPServerTypeDisplay() const
{
    return TextResourceLoader::LoadStringW(ServerTypeOf(m_dwServerType).uiTextId);
}

// Expects the numbering that ResultCode returns; 49 gives "LDAP_INVALID_CREDENTIALS". A raw
// negative OpenLDAP code has to be converted first, or it ends in the unknown text as a huge
// unsigned number.
CVString LDAPPhonebook::GetLDAPResult(DWORD dwResult)
{
    for (const ResultName& oName : s_aResultNames)
    {
        if (oName.dwCode == dwResult)
            return CVString(oName.pszName);
    }
    return CVString::Format(u"Unknown LDAP return value of %u", dwResult);
}

// Makes text literal inside a search filter, so that typed characters cannot act as wildcards or
// close the filter. Both searches that take outside text build their filters with it.
CVString LDAPPhonebook::EscapeFilterValue(const CVString& sValue)
{
    std::u16string sEscaped;
    for (int i = 0; i < sValue.GetLength(); ++i)
    {
        const char16_t ch = sValue[i];
        // These are the characters with a meaning in filter syntax, plus NUL. All lie below 0x80,
        // so two hex digits are enough: "a*(b" becomes "a\2a\28b".
        if (ch == u'*' || ch == u'(' || ch == u')' || ch == u'\\' || ch == 0)
        {
            static const char16_t s_achDigits[] = u"0123456789abcdef";
            sEscaped += u'\\';
            sEscaped += s_achDigits[(ch >> 4) & 0xF];
            sEscaped += s_achDigits[ch & 0xF];
        }
        else
        {
            sEscaped += ch;
        }
    }
    return CVString(sEscaped.c_str(), static_cast<int>(sEscaped.size()));
}

// Gives the MD5 of the text as 32 upper-case hex digits. The result names registry values, so a
// change to the byte order or the digit case would make stored entries unfindable. On failure the
// output is left empty.
bool LDAPPhonebook::MakeMD5(const CVString& sText, CVString& sOutput)
{
    sOutput = CVString();
    std::vector<std::uint8_t> vbText;
    for (int i = 0; i < sText.GetLength(); ++i)
    {
        // Low byte first, so the hash covers the UTF-16LE form whatever the machine: "a" is hashed
        // as the bytes 61 00.
        vbText.push_back(static_cast<std::uint8_t>(sText[i] & 0xFF));
        vbText.push_back(static_cast<std::uint8_t>(sText[i] >> 8));
    }
    std::vector<std::uint8_t> vbDigest;
    if (!platform::HashData(platform::CALG_MD5, vbText, vbDigest) || vbDigest.size() != 16)
        return false;
    static const char16_t s_achDigits[] = u"0123456789ABCDEF";
    std::u16string sHex;
    for (std::uint8_t b : vbDigest)
    {
        // High half first: the byte 0x3F is written as "3F".
        sHex += s_achDigits[b >> 4];
        sHex += s_achDigits[b & 0xF];
    }
    sOutput = CVString(sHex.c_str(), static_cast<int>(sHex.size()));
    return true;
}

// ---------------------------------------------------------------------------
// Connection and binding

void LDAPPhonebook::CloseConnection()
{
    // May be called at any time and repeatedly; with no connection it only resets the flag. Many
    // paths rely on this and call it without a check.
    if (m_poConnection != nullptr)
    {
        // Releases the handle as well as ending the session, so the pointer is invalid afterwards
        // and is cleared at once.
        ldap_unbind_ext_s(m_poConnection, nullptr, nullptr);
        m_poConnection = nullptr;
    }
    // SimpleBind decides by this flag whether a password may be sent. It must not outlive the
    // connection it was set for.
    m_fEncrypted = false;
}

// Makes one attempt with one protocol and returns 0 or a result code in the Windows numbering. On
// success m_poConnection is connected but not yet bound. After some failures the handle is still
// set; the next attempt or the caller's CloseConnection releases it.
DWORD LDAPPhonebook::LDAPAttemptConnection(const CVString& sHost, DWORD dwPort, DWORD dwProtocol)
{
    CloseConnection();
    const bool fSecure = dwProtocol == LDAP_PROTOCOL_SSL;
    const bool fStartTls = dwProtocol == LDAP_PROTOCOL_STARTTLS;
    std::string sHostPart = Utf8(sHost);
    // A bare IPv6 address goes in brackets.
    if (sHostPart.find(':') != std::string::npos && sHostPart.front() != '[')
        sHostPart = "[" + sHostPart + "]";
    // The host text is taken as it is; what cannot be a host name makes the
    // initialisation fail, never another URL.
    const bool fPlainHost =
        sHostPart.find_first_of("/?#@ \t\r\n%") == std::string::npos && !sHostPart.empty();
    const std::string sUri =
        std::string(fSecure ? "ldaps://" : "ldap://") + sHostPart + ":" + std::to_string(dwPort);
    // ldap_initialize only parses the address and creates a handle; no server is contacted yet.
    // The "valid connection" in the trace therefore says nothing about whether the server answers.
    LDAP* poConnection = nullptr;
    const bool fInitialised =
        fPlainHost && ldap_initialize(&poConnection, sUri.c_str()) == LDAP_SUCCESS;
    m_poConnection = fInitialised ? poConnection : nullptr;
    Trace(CVString::Format(
        u"%s(%s, %d) returned %s", fSecure ? u"ldap_sslinit" : u"ldap_init",
        GetLDAPHostNameForDisplay(sHost).GetString(), static_cast<int>(dwPort),
        m_poConnection != nullptr ? u"a valid connection" : u"an invalid connection"));
    // 1 is LDAP_OPERATIONS_ERROR in the name table. It covers both a refused host text and a
    // failed initialisation.
    if (m_poConnection == nullptr)
        return 1;

    // StartTLS and the SASL binds used later are features of protocol version 3, so the version is
    // set before anything is sent.
    int iVersion = LDAP_VERSION3;
    const DWORD dwVersionResult =
        ResultCode(ldap_set_option(m_poConnection, LDAP_OPT_PROTOCOL_VERSION, &iVersion));
    Trace(CVString::Format(u"ldap_set_option(LDAP_OPT_PROTOCOL_VERSION, LDAP_VERSION3) returned %s",
                           GetLDAPResult(dwVersionResult).GetString()));
    if (fSecure)
    {
        // The secure scheme is what switches TLS on here; asking for it is
        // answered from the connection's scheme.
        Trace(CVString::Format(u"ldap_get_option(LDAP_OPT_SSL) returned %s",
                               GetLDAPResult(0).GetString()));
    }
    else if (dwVersionResult != 0)
    {
        // On the plain scheme a failed version option ends the attempt; with LDAPS it is only
        // traced and the attempt goes on.
        return dwVersionResult;
    }
    if (fStartTls)
    {
        // TLS on the plain port: the server's certificate is checked as for
        // LDAPS; a server that refuses leaves no connection to fall back on.
        const DWORD dwTls = ResultCode(ldap_start_tls_s(m_poConnection, nullptr, nullptr));
        Trace(CVString::Format(u"ldap_start_tls_s(...) returned %s",
                               GetLDAPResult(dwTls).GetString()));
        if (dwTls != 0)
        {
            CloseConnection();
            return dwTls;
        }
        // Set only after the TLS exchange has succeeded, since a password may be sent from here
        // on.
        m_fEncrypted = true;
        return 0;
    }
    // Opens the connection now instead of with the first request, and for LDAPS this includes the
    // TLS handshake. A server that does not speak the protocol thus fails here, where the caller
    // can still try another one.
    const DWORD dwConnect = ResultCode(ldap_connect(m_poConnection));
    Trace(CVString::Format(u"ldap_connect(...) returned %s", GetLDAPResult(dwConnect).GetString()));
    m_fEncrypted = fSecure && dwConnect == 0;
    return dwConnect;
}

// Tries the protocol that worked last for this server, then the others, and remembers a new winner
// per user. Returns 0 with an open, unbound connection, or the code of the last attempt made. It
// saves failed attempts; it does not widen what the administrator allows.
DWORD LDAPPhonebook::LDAPConnectionUsingPreferredMethod(const CVString& sHost, DWORD dwPort)
{
    // "Dir" with port 389 becomes "dir:389", so different spellings of one host share a single
    // remembered protocol.
    const CVString sServer =
        LowerCase(CVString::Format(u"%s:%ld", sHost.GetString(), static_cast<long>(dwPort)));
    CVString sValueName;
    // If hashing fails, the port number alone names the value. Servers on the same port then share
    // one entry, which can cost an extra attempt but does not break the connection.
    if (!MakeMD5(sServer, sValueName))
        sValueName = CVString::Format(u"%u", dwPort);
    const CVString sKeyPath = User::GetUserBasePathFromRegistry(true) + u"LDAP Connection";

    DWORD dwRemembered = LDAP_PROTOCOL_SSL;
    try
    {
        // HKEY_CURRENT_USER, so each user has an own memory of what worked.
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        const RegistryKey oKey =
            RegistryKey::CreateRegistryKey(oRoot, sKeyPath, platform::KEY_READ, false);
        // A server with no stored value starts with LDAPS, the same as after a failed read.
        dwRemembered = static_cast<DWORD>(oKey.GetLongValue(sValueName, LDAP_PROTOCOL_SSL));
    }
    catch (const VelkorException& oException)
    {
        VelkorException::DisplayExceptionMessage(
            false, true, &oException, CVString(u"src\\lanfax\\ldapphonebook\\ldapphonebook.cpp"),
            __LINE__, CVString(u"LDAPPhonebook::LDAPConnectionUsingPreferredMethod"), nullptr,
            nullptr, CVString(),
            CVString(u"Note: Failure to read the last valid protocol for LDAP downloads will at "
                     u"worst affect performance, and is not a critical error."));
        dwRemembered = LDAP_PROTOCOL_SSL;
    }

    // A remembered plain connection is used again only while the
    // administrator allows one; anything else remembered starts with LDAPS.
    if (dwRemembered != LDAP_PROTOCOL_SSL && dwRemembered != LDAP_PROTOCOL_STARTTLS &&
        !(dwRemembered == LDAP_PROTOCOL_PLAIN && m_fUnencryptedAllowed))
        dwRemembered = LDAP_PROTOCOL_SSL;
    // Any value other than the two encrypted ones is named LDAP; the check above has already
    // limited dwRemembered to the three known protocols.
    const auto ProtocolName = [](DWORD dwProtocol)
    {
        return dwProtocol == LDAP_PROTOCOL_SSL        ? u"LDAPS"
               : dwProtocol == LDAP_PROTOCOL_STARTTLS ? u"LDAP+StartTLS"
                                                      : u"LDAP";
    };
    const auto Attempt = [&](DWORD dwProtocol)
    {
        Trace(CVString::Format(u"LDAPAttemptConnection (%s:%u), Protocol = %s",
                               GetLDAPHostNameForDisplay(sHost).GetString(), dwPort,
                               ProtocolName(dwProtocol)));
        // Each attempt closes the previous connection first, so at most one handle exists while
        // the protocols are tried.
        const DWORD dwResult = LDAPAttemptConnection(sHost, dwPort, dwProtocol);
        Trace(CVString::Format(u"LDAPAttemptConnection (%s:%u) returned %s",
                               GetLDAPHostNameForDisplay(sHost).GetString(), dwPort,
                               GetLDAPResult(dwResult).GetString()));
        return dwResult;
    };
    const auto TracePreferred = [&](DWORD dwProtocol)
    {
        Trace(CVString::Format(u"LDAPAttemptConnection - preferred method is %s\r\n",
                               ProtocolName(dwProtocol)));
        if (dwProtocol == LDAP_PROTOCOL_PLAIN)
            Trace(
                CVString(u"LDAPAttemptConnection - WARNING: the directory connection is not "
                         u"encrypted; the administrator allows unencrypted LDAP\r\n"));
    };

    DWORD dwResult = Attempt(dwRemembered);
    if (dwResult == 0)
    {
        // Nothing is written to the registry on this path, because the first choice worked.
        TracePreferred(dwRemembered);
        return 0;
    }
    Trace(u"\r\nLDAPAttemptConnection - trying alternate method of connecting...");
    // Encrypted protocols come before the plain one. With StartTLS remembered, the order is
    // StartTLS, LDAPS, then plain if it is allowed. Keep plain last: the break below ends the loop
    // and would skip anything after it.
    for (DWORD dwProtocol :
         {static_cast<DWORD>(LDAP_PROTOCOL_SSL), static_cast<DWORD>(LDAP_PROTOCOL_STARTTLS),
          static_cast<DWORD>(LDAP_PROTOCOL_PLAIN)})
    {
        if (dwProtocol == dwRemembered)
            continue;
        if (dwProtocol == LDAP_PROTOCOL_PLAIN && !m_fUnencryptedAllowed)
        {
            Trace(
                u"LDAPAttemptConnection - no encrypted connection; unencrypted LDAP is not "
                u"allowed\r\n");
            // dwResult still holds the failure of the last encrypted attempt, and the caller gets
            // that as the reason.
            break;
        }
        dwResult = Attempt(dwProtocol);
        if (dwResult == 0)
        {
            TracePreferred(dwProtocol);
            try
            {
                RegistryKey oRoot(HKEY_CURRENT_USER, false);
                RegistryKey oKey =
                    RegistryKey::CreateRegistryKey(oRoot, sKeyPath, platform::KEY_WRITE, false);
                // Only reached when the first choice failed and another protocol worked, so the
                // next connection to this server starts with this one.
                oKey.SetLongValue(sValueName, static_cast<LONG>(dwProtocol));
            }
            catch (const VelkorException&)
            {
                // The protocol is remembered only to save a failed attempt.
            }
            return 0;
        }
    }
    return dwResult;
}

// Binds the open connection with a SASL mechanism and needs a successful connection attempt before
// it. LDAP_SASL_QUIET keeps the library from prompting; SaslInteract answers what the mechanism
// asks.
DWORD LDAPPhonebook::BindWithMechanism(const char* pszMechanism)
{
    SaslIdentity oIdentity;
    // The effective token is the impersonated user if the calling thread impersonates one,
    // otherwise the user of the process.
    oIdentity.sUser = platform::Utf16ToUtf8(platform::GetEffectiveTokenInfo().sUserName);
    return ResultCode(ldap_sasl_interactive_bind_s(m_poConnection, nullptr, pszMechanism, nullptr,
                                                   nullptr, LDAP_SASL_QUIET, &SaslInteract,
                                                   &oIdentity));
}

// Binds the open connection by name and password; with both empty it is an anonymous bind. Returns
// a code in the Windows numbering and leaves the connection open even on failure, so closing it is
// up to the caller.
DWORD LDAPPhonebook::SimpleBind(const CVString& sName, const CVString& sPassword)
{
    // A simple bind sends the password as it is: only over TLS, unless the
    // administrator allows unencrypted connections. An anonymous bind has
    // no secret to protect.
    if (!sPassword.IsEmpty() && !m_fEncrypted && !m_fUnencryptedAllowed)
    {
        Trace(u"SimpleBind - refused: a password is never sent over an unencrypted connection");
        // Code 13, the one a server gives when it demands encryption. Here it is returned before
        // anything goes over the network.
        return LDAP_CONFIDENTIALITY_REQUIRED;
    }
    const std::string sUtf8Name = Utf8(sName);
    // Not const, because berval takes a pointer to writable characters.
    std::string sUtf8Password = Utf8(sPassword);
    berval oCredentials;
    oCredentials.bv_val = sUtf8Password.data();
    oCredentials.bv_len = sUtf8Password.size();
    const DWORD dwResult =
        ResultCode(ldap_sasl_bind_s(m_poConnection, sUtf8Name.c_str(), LDAP_SASL_SIMPLE,
                                    &oCredentials, nullptr, nullptr, nullptr));
    std::fill(sUtf8Password.begin(), sUtf8Password.end(), '\0');
    return dwResult;
}

// Connects and binds. On true the connection stays open for Search or SearchLDAPPhonebook; on
// false it has been closed. With fAnonymousOnly the SASL mechanisms are skipped.
bool LDAPPhonebook::EstablishLDAPConnection(const CVString& sHost, DWORD dwPort,
                                            bool fAnonymousOnly)
{
    Trace(CVString::Format(u"\r\n\r\nEstablishLDAPConnection (%s:%u), %s Authentication",
                           GetLDAPHostNameForDisplay(sHost).GetString(), dwPort,
                           fAnonymousOnly ? u"Anonymous Only" : u"Non-Anonymous"));
    // Only the connection; the result says nothing yet about whether the server accepts the user.
    const DWORD dwConnect = LDAPConnectionUsingPreferredMethod(sHost, dwPort);
    Trace(CVString::Format(u"LDAPConnectionUsingPreferredMethod(%s:%u) returned %s\r",
                           GetLDAPHostNameForDisplay(sHost).GetString(), dwPort,
                           GetLDAPResult(dwConnect).GetString()));
    if (dwConnect != 0)
    {
        CloseConnection();
        return false;
    }
    DWORD dwBind = 0;
    bool fAnonymous = fAnonymousOnly;
    if (!fAnonymousOnly)
    {
        // As the user of the calling thread: negotiated, then digest.
        dwBind = BindWithMechanism("GSSAPI");
        Trace(CVString::Format(u"ldap_bind_s(LDAP_AUTH_NEGOTIATE) returned %s",
                               GetLDAPResult(dwBind).GetString()));
        if (dwBind != 0)
        {
            dwBind = BindWithMechanism("DIGEST-MD5");
            Trace(CVString::Format(u"ldap_bind_s(LDAP_AUTH_DIGEST) returned %s",
                                   GetLDAPResult(dwBind).GetString()));
            // Only rejected credentials, code 49, lead on to an anonymous bind. Another digest
            // error, such as 7 for an unsupported method, leaves dwBind non-zero and the whole
            // call fails.
            fAnonymous = dwBind == LDAP_INVALID_CREDENTIALS;
        }
    }
    if (fAnonymous)
    {
        dwBind = SimpleBind(CVString(), CVString());
        Trace(CVString::Format(u"ldap_bind_s(LDAP_AUTH_SIMPLE) returned %s",
                               GetLDAPResult(dwBind).GetString()));
    }
    if (dwBind == 0)
    {
        // A success clears the remembered failure, so IsLDAPConnectionUp will try the servers
        // again.
        m_fConnectionFailed = false;
        return true;
    }
    CloseConnection();
    return false;
}

bool LDAPPhonebook::IsLDAPConnectionUp()
{
    // A remembered failure answers at once, which spares each later search the wait for two
    // servers that did not respond. The flag stays set until a connection established elsewhere
    // succeeds.
    if (m_fConnectionFailed)
        return false;
    // Does not reuse an open connection: each call connects and binds afresh, and on true
    // m_poConnection is ready for searching.
    if (EstablishLDAPConnection(GetHost(), m_dwPrimaryPort, false))
    {
        m_fConnectionFailed = false;
        return true;
    }
    // The backup is tried only after the primary has failed. The failure is remembered only when
    // both have.
    const bool fUp = EstablishLDAPConnection(GetBackupHost(), m_dwBackupPort, false);
    m_fConnectionFailed = !fUp;
    return fUp;
}

// ---------------------------------------------------------------------------
// Searches

int LDAPPhonebook::SearchLDAPPhonebook(CVString sSearchText,
                                       std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients)
{
    // Emptied before anything can fail, so on a return of 0 the caller does not see results of an
    // earlier search.
    vpoRecipients.clear();
    if (!IsLDAPConnectionUp())
        return 0;
    // A prefix search: the text "smi" with the attribute cn gives "(cn=smi*)". A star typed by the
    // user is escaped, so only the trailing one is a wildcard.
    const std::string sFilter = Utf8(CVString::Format(u"(%s=%s*)", m_sNameAttribute.GetString(),
                                                      EscapeFilterValue(sSearchText).GetString()));
    // These strings own the memory that apszAttributes points into and must live until the search
    // returns.
    const std::string asAttributes[] = {Utf8(m_sNameAttribute), Utf8(m_sEmailAttribute),
                                        Utf8(m_sBusinessPhoneAttribute),
                                        Utf8(m_sInternetFaxAttribute)};
    // The client takes non-const pointers but does not change the names. The null pointer marks
    // the end of the list.
    char* apszAttributes[] = {const_cast<char*>(asAttributes[0].c_str()),
                              const_cast<char*>(asAttributes[1].c_str()),
                              const_cast<char*>(asAttributes[2].c_str()),
                              const_cast<char*>(asAttributes[3].c_str()), nullptr};
    int iSizeLimit = m_iMaxSearchResults;
    ldap_set_option(m_poConnection, LDAP_OPT_SIZELIMIT, &iSizeLimit);
    LDAPMessage* poResult = nullptr;
    const int iSearch = ldap_search_ext_s(m_poConnection, Utf8(m_sSearchRoot).c_str(),
                                          LDAP_SCOPE_SUBTREE, sFilter.c_str(), apszAttributes, 0,
                                          nullptr, nullptr, nullptr, iSizeLimit, &poResult);
    // A server that stops at the limit reports an error but has already sent entries. These are
    // used, and the flag is kept for the return value.
    const bool fCut = iSearch == LDAP_SIZELIMIT_EXCEEDED;
    if (iSearch != LDAP_SUCCESS && !fCut)
    {
        // The client can hand back a message even when the search failed, and it has to be
        // released here too.
        if (poResult != nullptr)
            ldap_msgfree(poResult);
        return 0;
    }
    const int iCount = ldap_count_entries(m_poConnection, poResult);
    if (iCount <= 0)
    {
        ldap_msgfree(poResult);
        return 0;
    }
    vpoRecipients.reserve(static_cast<std::size_t>(iCount));
    LDAPMessage* poEntry = nullptr;
    for (int iPosition = 1; iPosition <= iCount; ++iPosition)
    {
        // Entries are positions inside poResult and are not freed singly; the message must stay
        // alive until the loop has finished.
        poEntry = iPosition == 1 ? ldap_first_entry(m_poConnection, poResult)
                                 : ldap_next_entry(m_poConnection, poEntry);
        if (poEntry == nullptr)
        {
            // The count promised an entry that cannot be read, so the list is dropped whole
            // instead of being returned incomplete.
            vpoRecipients.clear();
            ldap_msgfree(poResult);
            return 0;
        }
        auto* poRecipient = new FAX_RECIPIENT();
        // Takes ownership at once, so a record that is not added below is released at the end of
        // the pass.
        SharedPtr<FAX_RECIPIENT> poShared(poRecipient);
        std::memset(poRecipient, 0, sizeof(FAX_RECIPIENT));
        // The position counts entries of the directory result, including those dropped below. If
        // the second of three has no fax number, the kept ids are 1 and 3, so an id is not an
        // index into the vector.
        poRecipient->id = iPosition;
        poRecipient->recipientType = FAX_RECIPIENT_LDAP_ENTRY;
        BerElement* poIterator = nullptr;
        // Walks the attributes the server returned, in its order. Each name is allocated by the
        // client and freed at the end of the pass; an attribute the entry lacks simply leaves its
        // field zero.
        for (char* pszAttribute = ldap_first_attribute(m_poConnection, poEntry, &poIterator);
             pszAttribute != nullptr;
             pszAttribute = ldap_next_attribute(m_poConnection, poEntry, poIterator))
        {
            const CVString sAttribute = FromUtf8(pszAttribute, std::strlen(pszAttribute));
            CVString sValue = FirstValue(m_poConnection, poEntry, pszAttribute);
            // The chain assigns each attribute to one field. If fax and phone are configured with
            // the same attribute, the fax number gets the value and the voice number stays empty.
            if (SameName(sAttribute, m_sNameAttribute))
            {
                // Long names lose their spaces before any letters are cut. A name of 35 units with
                // four spaces shrinks to 31 and just fits beside the terminator; what is still
                // longer is cut by the copy.
                if (sValue.GetLength() > 32)
                {
                    std::u16string sCompact(sValue.GetString(),
                                            static_cast<std::size_t>(sValue.GetLength()));
                    sCompact.erase(std::remove(sCompact.begin(), sCompact.end(), u' '),
                                   sCompact.end());
                    sValue = CVString(sCompact.c_str(), static_cast<int>(sCompact.size()));
                }
                CopyFaxRecipientText(poRecipient->name, sValue.GetString());
            }
            else if (SameName(sAttribute, m_sInternetFaxAttribute))
            {
                CopyFaxRecipientText(poRecipient->faxNumber, sValue.GetString());
            }
            else if (SameName(sAttribute, m_sBusinessPhoneAttribute))
            {
                CopyFaxRecipientText(poRecipient->voicePhoneNumber, sValue.GetString());
            }
            else if (SameName(sAttribute, m_sEmailAttribute))
            {
                CopyFaxRecipientText(poRecipient->emailAddress, sValue.GetString());
            }
            ldap_memfree(pszAttribute);
        }
        // The 0 keeps the buffer, which belongs to the message; only the iterator itself is
        // released.
        if (poIterator != nullptr)
            ber_free(poIterator, 0);
        // A recipient is of use only with a name to show and a number to dial, so entries lacking
        // either are left out.
        if (poRecipient->name[0] != 0 && poRecipient->faxNumber[0] != 0)
            vpoRecipients.push_back(poShared);
    }
    ldap_msgfree(poResult);
    const int iFound = static_cast<int>(vpoRecipients.size());
    // One more than the vector holds tells the caller that there were further matches: with a
    // limit of 1000 and a cut result, 1000 records return 1001. Callers must take the size from
    // the vector, not from this number.
    return iFound == m_iMaxSearchResults && fCut ? iFound + 1 : iFound;
}

// Finds one entry whose attribute equals the value and returns its attributes in a map with
// lower-case keys. It uses the connection that is already open and bound and leaves it open. False
// means no connection, a failed search or no entry.
bool LDAPPhonebook::Search(const WCHAR* pszAttribute, const WCHAR* pszValue,
                           const std::vector<CVString>& vsAttributes,
                           std::map<CVString, CVString>& oEntry)
{
    oEntry.clear();
    if (m_poConnection == nullptr)
        return false;
    std::vector<std::string> vsUtf8Attributes;
    std::vector<char*> vpszAttributes;
    for (std::size_t i = 0; i < vsAttributes.size(); ++i)
    {
        vsUtf8Attributes.push_back(Utf8(vsAttributes[i]));
        Trace(CVString::Format(u"Search - Attribute #%u is %s", static_cast<unsigned>(i + 1),
                               vsAttributes[i].GetString()));
    }
    // The pointers are collected only after all strings are in place, because a growing vector
    // moves its strings and would leave earlier pointers dangling. The extra slot is for the
    // closing null.
    vpszAttributes.reserve(vsUtf8Attributes.size() + 1);
    for (std::string& sAttribute : vsUtf8Attributes)
        vpszAttributes.push_back(sAttribute.data());
    vpszAttributes.push_back(nullptr);

    // An exact match, without a wildcard: the attribute mail and the value "a(b" give
    // "(mail=a\28b)".
    const CVString sFilter = CVString::Format(u"(%s=%s)", Text(pszAttribute).GetString(),
                                              EscapeFilterValue(Text(pszValue)).GetString());
    Trace(CVString::Format(u"Search - Search filter is %s", sFilter.GetString()));
    // One entry is enough. With more matches the server reports an exceeded size limit, which is
    // accepted below as a success.
    int iSizeLimit = 1;
    const DWORD dwOption =
        ResultCode(ldap_set_option(m_poConnection, LDAP_OPT_SIZELIMIT, &iSizeLimit));
    Trace(CVString::Format(u"Search - ldap_set_option(LDAP_OPT_SIZELIMIT) returned %s",
                           GetLDAPResult(dwOption).GetString()));
    LDAPMessage* poResult = nullptr;
    const int iSearch = ldap_search_ext_s(
        m_poConnection, Utf8(m_sSearchRoot).c_str(), LDAP_SCOPE_SUBTREE, Utf8(sFilter).c_str(),
        vpszAttributes.data(), 0, nullptr, nullptr, nullptr, iSizeLimit, &poResult);
    Trace(CVString::Format(u"Search - ldap_search_s(%s, LDAP_SCOPE_SUBTREE, %s, ...) returned %s",
                           m_sSearchRoot.GetString(), sFilter.GetString(),
                           GetLDAPResult(ResultCode(iSearch)).GetString()));
    if (iSearch != LDAP_SUCCESS && iSearch != LDAP_SIZELIMIT_EXCEEDED)
    {
        if (poResult != nullptr)
            ldap_msgfree(poResult);
        return false;
    }
    const int iCount = ldap_count_entries(m_poConnection, poResult);
    Trace(CVString::Format(u"Search - ldap_count_entries(...) returned %d", iCount));
    LDAPMessage* poFirst = iCount > 0 ? ldap_first_entry(m_poConnection, poResult) : nullptr;
    if (iCount > 0)
        Trace(CVString::Format(u"Search - ldap_first_entry(...) returned %s",
                               poFirst != nullptr ? u"an entry" : u"null"));
    // Covers both an empty result and an entry that could not be read.
    if (poFirst == nullptr)
    {
        ldap_msgfree(poResult);
        return false;
    }
    char* pszDn = ldap_get_dn(m_poConnection, poFirst);
    const CVString sDn = pszDn != nullptr ? FromUtf8(pszDn, std::strlen(pszDn)) : CVString();
    Trace(CVString::Format(u"Search - ldap_get_dn(...) returned %s",
                           pszDn != nullptr ? sDn.GetString() : u"null"));
    if (pszDn != nullptr)
    {
        // The name of an entry is not one of its attributes, so it gets a key of its own.
        // LDAPServerAuthentication looks it up under the same lower-case key.
        oEntry[LowerCase(u"DistinguishedName")] = sDn;
        ldap_memfree(pszDn);
    }
    BerElement* poIterator = nullptr;
    for (char* pszName = ldap_first_attribute(m_poConnection, poFirst, &poIterator);
         pszName != nullptr; pszName = ldap_next_attribute(m_poConnection, poFirst, poIterator))
    {
        const CVString sName = FromUtf8(pszName, std::strlen(pszName));
        const CVString sValue = FirstValue(m_poConnection, poFirst, pszName);
        // Empty values are left out, so a key in the map means a usable value. emplace keeps an
        // existing key, so an attribute of the same name does not replace the entry's name stored
        // above.
        if (!sValue.IsEmpty())
            oEntry.emplace(LowerCase(sName), sValue);
        Trace(
            CVString::Format(u"Search - the attempt to get an attribute returned (%s) returned %s",
                             sName.GetString(), sValue.GetString()));
        ldap_memfree(pszName);
    }
    if (poIterator != nullptr)
        ber_free(poIterator, 0);
    ldap_msgfree(poResult);
    // The entry's name alone makes the map non-empty, so true does not promise that the requested
    // attributes were found; callers have to check each one.
    return !oEntry.empty();
}

// Tests whether the configured search root and name attribute are accepted by the server. It needs
// an open connection and does not look at the entries.
bool LDAPPhonebook::TryBasicSearch()
{
    if (m_poConnection == nullptr)
        return false;
    // A presence filter such as "(cn=*)" matches every entry that has the attribute, so no search
    // text is needed.
    const std::string sFilter = Utf8(CVString::Format(u"(%s=*)", m_sNameAttribute.GetString()));
    const std::string asAttributes[] = {Utf8(m_sNameAttribute), Utf8(m_sEmailAttribute),
                                        Utf8(m_sBusinessPhoneAttribute),
                                        Utf8(m_sInternetFaxAttribute)};
    char* apszAttributes[] = {const_cast<char*>(asAttributes[0].c_str()),
                              const_cast<char*>(asAttributes[1].c_str()),
                              const_cast<char*>(asAttributes[2].c_str()),
                              const_cast<char*>(asAttributes[3].c_str()), nullptr};
    // Two entries keep the answer small. Running into this limit is a success, since it proves
    // that the search works.
    int iSizeLimit = 2;
    ldap_set_option(m_poConnection, LDAP_OPT_SIZELIMIT, &iSizeLimit);
    LDAPMessage* poResult = nullptr;
    const int iSearch = ldap_search_ext_s(m_poConnection, Utf8(m_sSearchRoot).c_str(),
                                          LDAP_SCOPE_SUBTREE, sFilter.c_str(), apszAttributes, 0,
                                          nullptr, nullptr, nullptr, iSizeLimit, &poResult);
    if (poResult != nullptr)
        ldap_msgfree(poResult);
    return iSearch == LDAP_SUCCESS || iSearch == LDAP_SIZELIMIT_EXCEEDED;
}

// ---------------------------------------------------------------------------
// User authentication

bool LDAPPhonebook::LDAPAuthentication(const CVString& sSearchText, CVString& sSecondText,
                                       int iMethod)
{
    // Method 1 checks a password; the others look up a login name. sSecondText changes its role
    // accordingly: it is the password going in for method 1, and receives the login name for the
    // others.
    const auto Run = [&](const CVString& sHost, DWORD dwPort)
    {
        return iMethod == 1
                   ? LDAPServerAuthentication(sHost, dwPort, sSearchText, sSecondText)
                   : SimpleLDAPAuthentication(sHost, dwPort, iMethod, sSearchText, sSecondText);
    };
    if (Run(GetHost(), m_dwPrimaryPort))
        return true;
    // Any failure on the primary leads here, a rejected password as well as an unreachable server.
    return Run(GetBackupHost(), m_dwBackupPort);
}

// Builds a name to bind with from the found attributes, in the order of vsAttributes. With uid
// "u1", c "DE", no ou and o "Org", it gives "uid=u1,c=DE,o=Org".
CVString LDAPPhonebook::CompositeName(const std::map<CVString, CVString>& oEntry,
                                      const std::vector<CVString>& vsAttributes) const
{
    CVString sName;
    for (const CVString& sAttribute : vsAttributes)
    {
        // The map keys are lower-case, while the name is written below with the attribute spelled
        // as configured.
        const auto it = oEntry.find(LowerCase(sAttribute));
        if (it == oEntry.end() || it->second.IsEmpty())
            continue;
        if (!sName.IsEmpty())
            sName += u",";
        sName += CVString::Format(u"%s=%s", sAttribute.GetString(), it->second.GetString());
    }
    return sName;
}

// Checks a password in two stages: an anonymous search finds the entry whose e-mail attribute
// matches, then a fresh connection is bound under that entry's name. The connection is closed on
// every return.
bool LDAPPhonebook::LDAPServerAuthentication(const CVString& sHost, DWORD dwPort,
                                             const CVString& sSearchText, const CVString& sPassword)
{
    CloseConnection();
    Trace(CVString::Format(u"\r\n\r\nLDAPServerAuthentication (%s:%u), Search String = %s",
                           GetLDAPHostNameForDisplay(sHost).GetString(), dwPort,
                           sSearchText.GetString()));
    // The empty password matters most: many servers accept a bind with a name and no password as
    // an anonymous one, which would pass for a successful login.
    if (dwPort == 0 || sSearchText.IsEmpty() || sPassword.IsEmpty())
        return false;
    if (LDAPConnectionUsingPreferredMethod(sHost, dwPort) != 0)
    {
        m_fConnectionFailed = true;
        CloseConnection();
        return false;
    }
    // The user's directory name is not known yet, so the search has to run anonymously. A server
    // that forbids this cannot be used with this method.
    const DWORD dwAnonymous = SimpleBind(CVString(), CVString());
    Trace(
        CVString::Format(u"LDAPServerAuthentication - ldap_simple_bind_s(LDAPConnection, null, "
                         u"null) = %s",
                         GetLDAPResult(dwAnonymous).GetString()));
    if (dwAnonymous != 0)
    {
        m_fConnectionFailed = true;
        CloseConnection();
        return false;
    }
    // The login name and the c, ou and o attributes are fetched for the second attempt, where
    // CompositeName joins them in this order.
    const std::vector<CVString> vsAttributes = {m_sLoginNameAttribute, CVString(u"c"),
                                                CVString(u"ou"), CVString(u"o")};
    std::map<CVString, CVString> oEntry;
    const bool fFound = Search(m_sEmailAttribute, sSearchText, vsAttributes, oEntry);
    Trace(CVString::Format(u"LDAPServerAuthentication - Search(%s, %s) returned %s",
                           m_sEmailAttribute.GetString(), sSearchText.GetString(),
                           fFound ? u"Success" : u"Failure"));
    DWORD dwResult = kLdapNoResultsReturned;
    if (!fFound)
    {
        Trace(CVString::Format(u"LDAPServerAuthentication - returning %s",
                               GetLDAPResult(dwResult).GetString()));
    }
    else
    {
        const auto it = oEntry.find(LowerCase(u"DistinguishedName"));
        const CVString sDn = it != oEntry.end() ? it->second : CVString();
        // TryAuthentication closes the search connection. That does no harm, since oEntry holds
        // copies of everything needed from here on.
        dwResult = TryAuthentication(sHost, dwPort, sDn, sPassword);
        Trace(
            CVString::Format(u"LDAPServerAuthentication - TryAuthentication with "
                             u"DistinguishedName(%s, %u, %s) returned %s",
                             GetLDAPHostNameForDisplay(sHost).GetString(), dwPort, sDn.GetString(),
                             GetLDAPResult(dwResult).GetString()));
        if (dwResult != 0)
        {
            // Second attempt for servers that do not accept the entry's own name. If none of the
            // attributes was found, the name is empty and TryAuthentication refuses it.
            const CVString sComposite = CompositeName(oEntry, vsAttributes);
            dwResult = TryAuthentication(sHost, dwPort, sComposite, sPassword);
            Trace(
                CVString::Format(u"LDAPServerAuthentication - TryAuthentication with "
                                 u"UIDCountryOrgUnitOrg(%s, %u, %s) returned %s",
                                 GetLDAPHostNameForDisplay(sHost).GetString(), dwPort,
                                 sComposite.GetString(), GetLDAPResult(dwResult).GetString()));
        }
    }
    m_fConnectionFailed = dwResult != 0;
    CloseConnection();
    return fFound && dwResult == 0;
}

DWORD LDAPPhonebook::TryAuthentication(const CVString& sHost, DWORD dwPort, const CVString& sName,
                                       const CVString& sPassword)
{
    // The bind gets a connection of its own, so nothing from the anonymous search session carries
    // over.
    CloseConnection();
    if (sName.IsEmpty())
    {
        Trace(CVString::Format(u"TryAuthentication - returning %s", GetLDAPResult(1).GetString()));
        // A bind without a name would not prove who the user is, so it is reported as a failure,
        // with code 1.
        return 1;
    }
    DWORD dwResult = LDAPConnectionUsingPreferredMethod(sHost, dwPort);
    Trace(CVString::Format(u"\r\n\r\nTryAuthentication - returned %s",
                           GetLDAPResult(dwResult).GetString()));
    if (dwResult == 0)
    {
        // Can return code 13 without asking the server if the connection is not encrypted and the
        // administrator does not allow that.
        dwResult = SimpleBind(sName, sPassword);
        Trace(CVString::Format(u"TryAuthentication - ldap_simple_bind_s(%s) returned %s",
                               sName.GetString(), GetLDAPResult(dwResult).GetString()));
    }
    // Only the result of the bind is wanted; the session opened in the user's name is not used for
    // anything else.
    CloseConnection();
    return dwResult;
}

// Looks up the login name that belongs to an e-mail address; no password of that person is
// checked. True means that the entry was found, even if it has no login name.
bool LDAPPhonebook::SimpleLDAPAuthentication(const CVString& sHost, DWORD dwPort, int iMethod,
                                             const CVString& sSearchText, CVString& sUserName)
{
    CloseConnection();
    if (dwPort == 0 || sSearchText.IsEmpty())
        return false;
    // Method 0 binds anonymously. Other values bind as the user of the calling thread, with the
    // anonymous fallback of EstablishLDAPConnection.
    if (!EstablishLDAPConnection(sHost, dwPort, iMethod == 0))
    {
        CloseConnection();
        return false;
    }
    std::map<CVString, CVString> oEntry;
    const bool fFound = Search(m_sEmailAttribute, sSearchText, {m_sLoginNameAttribute}, oEntry);
    Trace(CVString::Format(u"SimpleLDAPAuthentication - Search(%s, %s) returned %s",
                           m_sEmailAttribute.GetString(), sSearchText.GetString(),
                           fFound ? u"Success" : u"Failure"));
    if (fFound)
    {
        Trace(CVString::Format(u"SimpleLDAPAuthentication - Returned the %d map entries",
                               static_cast<int>(oEntry.size())));
        int iNumber = 1;
        for (const auto& oPair : oEntry)
            Trace(CVString::Format(u"Entry %d - (%s, %s)", iNumber++, oPair.first.GetString(),
                                   oPair.second.GetString()));
        if (m_fTracing)
            m_oTraceLog.NewLine();
        // If the entry lacks the login attribute, sUserName is left as the caller passed it, so
        // the caller's value acts as the default.
        const auto it = oEntry.find(LowerCase(m_sLoginNameAttribute));
        if (it != oEntry.end() && !it->second.IsEmpty())
        {
            sUserName = it->second;
            Trace(
                CVString::Format(u"SimpleLDAPAuthentication - Mapping search of (%s) returned (%s)",
                                 m_sLoginNameAttribute.GetString(), sUserName.GetString()));
        }
        else
        {
            Trace(
                CVString::Format(u"SimpleLDAPAuthentication - Mapping search of (%s) returned no "
                                 u"results, so we are using (%s) instead!",
                                 m_sLoginNameAttribute.GetString(), sUserName.GetString()));
        }
    }
    CloseConnection();
    return fFound;
}

// ---------------------------------------------------------------------------
// The background settings check

void LDAPPhonebook::Initialize(HWND hNotifyWindow, const CVString& sPrinterName,
                               const CVString& sPortName)
{
    // Only stores what the background check needs and starts nothing. CheckLDAPSettings does
    // nothing until this has been called.
    m_hNotifyWindow = hNotifyWindow;
    m_sPrinterName = sPrinterName;
    m_sPortName = sPortName;
    m_fInitialised = true;
}

void LDAPPhonebook::CheckLDAPSettings()
{
    // A request made while a check is running is dropped, not queued; the window gets the message
    // of the running one.
    if (!m_fInitialised || m_fCheckRunning.load())
        return;
    // The handle of an ended worker goes before a new one starts.
    if (m_oCheckThread.joinable())
        m_oCheckThread.join();
    // Set before the thread starts. If it were set afterwards, a worker that finished quickly
    // could clear the flag first, and it would then stay set for good.
    m_fCheckRunning.store(true);
    try
    {
        // The worker gets a plain pointer to this object, which is why the destructor waits for
        // it.
        m_oCheckThread = std::thread(&LDAPPhonebook::CheckLDAPSettingsWorkerThread, this);
    }
    catch (const std::system_error&)
    {
        // No worker exists that could clear the flag, and without this WaitForCheck would loop
        // forever.
        m_fCheckRunning.store(false);
    }
}

// Body of the background thread. It reloads the settings and opens a connection in the members
// that the other methods use too, so those must not be used from another thread until
// m_fCheckRunning is false again.
void LDAPPhonebook::CheckLDAPSettingsWorkerThread(LDAPPhonebook* poPhonebook)
{
    try
    {
        poPhonebook->GetLDAPSettings(poPhonebook->m_sPrinterName, poPhonebook->m_sPortName);
        const bool fUp = poPhonebook->IsLDAPConnectionUp();
        // Posted and not sent, so the worker does not wait for the window's thread, which may
        // itself be waiting in WaitForCheck.
        platform::PostMessage(poPhonebook->m_hNotifyWindow,
                              fUp ? kMessageServerReachable : kMessageServerUnreachable, 0, 0);
    }
    catch (const std::exception& oException)
    {
        // An allocation failure is reported with a fixed text instead of the library's own, which
        // differs between implementations.
        const std::bad_alloc* poBadAlloc = dynamic_cast<const std::bad_alloc*>(&oException);
        const std::runtime_error oAllocation("bad allocation");
        VelkorException::DisplayExceptionMessage(
            false, false, poBadAlloc != nullptr ? &oAllocation : &oException,
            CVString(u"src\\lanfax\\ldapphonebook\\ldapphonebook.cpp"), __LINE__,
            CVString(u"CheckLDAPSettingsWorkerThread"), nullptr, poPhonebook->m_hNotifyWindow,
            CVString(), CVString());
    }
    catch (...)
    {
        // An exception that left the thread function would end the whole process, so those not
        // derived from std::exception are caught as well.
        VelkorException::DisplayExceptionMessage(
            false, false, nullptr, CVString(u"src\\lanfax\\ldapphonebook\\ldapphonebook.cpp"),
            __LINE__, CVString(u"CheckLDAPSettingsWorkerThread"), nullptr,
            poPhonebook->m_hNotifyWindow, CVString(), CVString());
    }
    // Must stay the last access to the object, and is reached after a handled exception too. Once
    // the flag is false, a waiting destructor goes on to close the log and the connection.
    poPhonebook->m_fCheckRunning.store(false);
}

void LDAPPhonebook::WaitForCheck()
{
    // Sent messages keep being handled while waiting, so that a worker whose
    // message box is owned by a window of this thread can finish.
    while (m_fCheckRunning.load())
    {
        MSG oMessage;
        // PM_NOREMOVE leaves posted messages in the queue for the normal message loop; the call
        // itself is what lets sent messages be delivered.
        platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The flag is cleared shortly before the thread really ends, so it still has to be joined.
    // Destroying a std::thread that is still joinable would end the process. If no check was ever
    // started, there is nothing to join.
    if (m_oCheckThread.joinable())
        m_oCheckThread.join();
}
