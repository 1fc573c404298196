// SNMP requests over net-snmp's single-session interface: each request opens
// its own session, sends one PDU and waits for the answer in short slices so
// that the stop event can end the wait.
#include "driverpackage/qdlink/csnmptransaction.h"

#include "driverpackage/qdlink/csimpleoidlist.h"
#include "driverpackage/qdlink/deviceaddress_internal.h"
#include "driverpackage/qdlink/simpleoid.h"
#include "platform/events/namedevent.h"
#include "utilities/utilitiesdll/codepageconversion.h"

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string_view>
#include <vector>

namespace
{

constexpr DWORD s_dwSliceMs = 50;  // how often a waiting request looks at the stop event

bool g_bNetSnmpInitialized = false;

// net-snmp's process-wide set-up, once: no configuration files, no MIB files
// (identifiers are numeric), no persistent state, no log output.
void InitializeNetSnmp()
{
    static std::once_flag s_oOnce;
    std::call_once(
        s_oOnce,
        []
        {
            netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
            netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD,
                                   1);
            netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE,
                                   1);
            netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
            netsnmp_set_mib_directory("/nonexistent");
            netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_EMERG);
            init_snmp("qdlink");
            g_bNetSnmpInitialized = true;
            // net-snmp stays loaded once used: callers free this library,
            // and state that net-snmp keeps past its shutdown must not vanish
            // with its globals.
            Dl_info oInfo{};
            if (::dladdr(reinterpret_cast<void*>(&init_snmp), &oInfo) != 0 &&
                oInfo.dli_fname != nullptr)
                ::dlopen(oInfo.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        });
}

// net-snmp keeps its process-wide state in its own globals: when the library
// is unloaded (callers load it by name and free it), that state is given
// back first rather than left behind in the heap.
__attribute__((destructor)) void ShutDownNetSnmp()
{
    if (g_bNetSnmpInitialized)
        snmp_shutdown("qdlink");
}

// "1.3.6.1.2.1.1.2.0" or ".1.3.6..." to sub-identifiers; false for anything
// else (names, empty parts, values above 2^32 - 1, more than 128 parts).
bool ParseOid(const WCHAR* pszOID, std::vector<oid>& voOut)
{
    voOut.clear();
    std::u16string_view sText(pszOID);
    if (!sText.empty() && sText.front() == u'.')
        sText.remove_prefix(1);
    if (sText.empty())
        return false;
    unsigned long long ullPart = 0;
    bool bDigits = false;
    for (const char16_t ch : sText)
    {
        if (ch == u'.')
        {
            if (!bDigits)
                return false;
            voOut.push_back(static_cast<oid>(ullPart));
            ullPart = 0;
            bDigits = false;
            continue;
        }
        if (ch < u'0' || ch > u'9')
            return false;
        ullPart = ullPart * 10 + (ch - u'0');
        if (ullPart > 0xFFFFFFFFull)
            return false;
        bDigits = true;
    }
    if (!bDigits)
        return false;
    voOut.push_back(static_cast<oid>(ullPart));
    return voOut.size() >= 2 && voOut.size() <= MAX_OID_LEN;
}

void CopyText(std::u16string_view sText, WCHAR* pszOut, std::size_t cchOut)
{
    const std::size_t cch = std::min(sText.size(), cchOut - 1);
    std::copy_n(sText.data(), cch, pszOut);
    pszOut[cch] = 0;
}

void CopyAscii(std::string_view sText, WCHAR* pszOut, std::size_t cchOut)
{
    const std::u16string sWide(sText.begin(), sText.end());
    CopyText(sWide, pszOut, cchOut);
}

std::string OidToText(const oid* pOid, std::size_t nLength)
{
    std::string sText;
    for (std::size_t i = 0; i < nLength; ++i)
    {
        if (i != 0)
            sText += '.';
        sText += std::to_string(pOid[i]);
    }
    return sText;
}

// Fills the value fields of `oOut` from one answered variable.
void StoreValue(const netsnmp_variable_list& oVar, SimpleOID& oOut)
{
    oOut.dwValueType = oVar.type;
    oOut.lIntValue = 0;
    oOut.dwValueLength = 0;
    oOut.wszValue[0] = 0;
    switch (oVar.type)
    {
        case ASN_INTEGER:
            oOut.lIntValue = static_cast<std::int32_t>(*oVar.val.integer);
            oOut.dwValueLength = 4;
            CopyAscii(std::to_string(oOut.lIntValue), oOut.wszValue, SimpleOID::s_cchValue);
            break;
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
        {
            const auto ulValue = static_cast<std::uint32_t>(*oVar.val.integer);
            oOut.lIntValue = static_cast<std::int32_t>(ulValue);
            oOut.dwValueLength = 4;
            CopyAscii(std::to_string(ulValue), oOut.wszValue, SimpleOID::s_cchValue);
            break;
        }
        case ASN_COUNTER64:
        {
            const std::uint64_t ullValue =
                (static_cast<std::uint64_t>(oVar.val.counter64->high) << 32) |
                static_cast<std::uint32_t>(oVar.val.counter64->low);
            oOut.lIntValue = static_cast<std::int32_t>(ullValue & 0xFFFFFFFFu);
            oOut.dwValueLength = 8;
            CopyAscii(std::to_string(ullValue), oOut.wszValue, SimpleOID::s_cchValue);
            break;
        }
        case ASN_OCTET_STR:
        case ASN_OPAQUE:
        {
            const std::size_t cb = oVar.val_len;
            oOut.dwValueLength = static_cast<DWORD>(cb);
            const std::size_t cbKept = std::min<std::size_t>(cb, SimpleOID::s_cchValue - 1);
            for (std::size_t i = 0; i < cbKept; ++i)
                oOut.wszValue[i] = CodePageConversion::AnsiByteToUnit(oVar.val.string[i]);
            oOut.wszValue[cbKept] = 0;
            break;
        }
        case ASN_OBJECT_ID:
        {
            const std::size_t nParts = oVar.val_len / sizeof(oid);
            oOut.dwValueLength = static_cast<DWORD>(nParts);
            CopyAscii(OidToText(oVar.val.objid, nParts), oOut.wszValue, SimpleOID::s_cchValue);
            break;
        }
        case ASN_IPADDRESS:
            if (oVar.val_len == 4)
            {
                char szText[16];
                std::snprintf(szText, sizeof szText, "%u.%u.%u.%u", oVar.val.string[0],
                              oVar.val.string[1], oVar.val.string[2], oVar.val.string[3]);
                CopyAscii(szText, oOut.wszValue, SimpleOID::s_cchValue);
                oOut.dwValueLength = 4;
            }
            break;
        default:  // NULL and the exceptions: no value
            break;
    }
}

bool IsException(u_char ucType)
{
    return ucType == SNMP_NOSUCHOBJECT || ucType == SNMP_NOSUCHINSTANCE ||
           ucType == SNMP_ENDOFMIBVIEW;
}

}  // namespace

// One PDU sent to one agent and its answer, waited for in slices of 50 ms.
class CSNMPTransaction::Request
{
public:
    Request(const CSNMPTransaction& oOwner, const std::string& sCommunity)
        : m_oOwner(oOwner), m_sCommunity(sCommunity)
    {
    }

    ~Request()
    {
        if (m_pResponse != nullptr)
            snmp_free_pdu(m_pResponse);
        if (m_pSession != nullptr)
            snmp_sess_close(m_pSession);
    }

    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Opens a UDP session to the checked device address.
    bool Open(const WCHAR* pszDeviceAddress)
    {
        qdlink::DeviceAddress oAddress;
        if (pszDeviceAddress == nullptr || !qdlink::ParseDeviceAddress(pszDeviceAddress, oAddress))
            return false;
        const int iPort = oAddress.iPort != 0 ? oAddress.iPort : 161;
        std::string sPeer;
        if (oAddress.eKind == qdlink::HostKindEnum::IPv6)
            sPeer = "udp6:[" + oAddress.sHost + "]:" + std::to_string(iPort);
        else
            sPeer = "udp:" + oAddress.sHost + ":" + std::to_string(iPort);

        InitializeNetSnmp();
        netsnmp_session oSession;
        snmp_sess_init(&oSession);
        oSession.peername = sPeer.data();
        oSession.version = m_oOwner.m_eVersion == SNMP_V1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
        oSession.community = reinterpret_cast<u_char*>(m_sCommunity.data());
        oSession.community_len = m_sCommunity.size();
        oSession.timeout = static_cast<long>(m_oOwner.m_dwTimeout) * 1000L;
        oSession.retries = 1;
        m_pSession = snmp_sess_open(&oSession);
        return m_pSession != nullptr;
    }

    // Sends the PDU (taking it over) and waits for the answer: the answer's
    // PDU, or null after the time-outs, the stop event or a send failure.
    netsnmp_pdu* Send(netsnmp_pdu* pPdu)
    {
        if (snmp_sess_async_send(m_pSession, pPdu, &Request::OnAnswer, this) == 0)
        {
            snmp_free_pdu(pPdu);
            return nullptr;
        }
        netsnmp_large_fd_set oFds;
        netsnmp_large_fd_set_init(&oFds, FD_SETSIZE);
        while (!m_bDone)
        {
            if (StopRequested())
                break;
            // A block flag of 1 going in lets net-snmp set the time-out to its
            // next retry; with 0 it only lowers the time-out given, and a
            // zero time-out made the wait a busy loop.
            int nFds = 0;
            int iBlock = 1;
            timeval oTimeout = {0, 0};
            NETSNMP_LARGE_FD_ZERO(&oFds);
            snmp_sess_select_info2(m_pSession, &nFds, &oFds, &oTimeout, &iBlock);
            // Wait at most one slice, or until net-snmp's next retry is due.
            const long lSliceUs = static_cast<long>(s_dwSliceMs) * 1000L;
            const long lDueUs = oTimeout.tv_sec * 1000000L + oTimeout.tv_usec;
            timeval oWait = {0, iBlock || lDueUs > lSliceUs ? lSliceUs : lDueUs};
            const int iReady = netsnmp_large_fd_set_select(nFds, &oFds, nullptr, nullptr, &oWait);
            if (iReady > 0)
                snmp_sess_read2(m_pSession, &oFds);
            else if (iReady == 0)
                snmp_sess_timeout(m_pSession);
            else if (errno != EINTR)
                break;
        }
        netsnmp_large_fd_set_cleanup(&oFds);
        netsnmp_pdu* pResponse = m_pResponse;
        m_pResponse = nullptr;
        return pResponse;
    }

private:
    static int OnAnswer(int iOperation, netsnmp_session*, int, netsnmp_pdu* pPdu, void* pvMagic)
    {
        auto* poRequest = static_cast<Request*>(pvMagic);
        poRequest->m_bDone = true;
        if (iOperation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pPdu != nullptr)
            poRequest->m_pResponse = snmp_clone_pdu(pPdu);
        return 1;
    }

    bool StopRequested() const
    {
        HANDLE hStop = m_oOwner.m_hStopEvent;
        if (hStop == nullptr || platform::WaitForEvents(1, &hStop, 0) != WAIT_OBJECT_0)
            return false;
        platform::SetEvent(hStop);  // a look at an auto-reset event takes its signal
        return true;
    }

    const CSNMPTransaction& m_oOwner;
    std::string m_sCommunity;
    void* m_pSession = nullptr;
    netsnmp_pdu* m_pResponse = nullptr;
    bool m_bDone = false;
};

CSNMPTransaction::CSNMPTransaction(HANDLE hStopEvent) : m_hStopEvent(hStopEvent) {}

CSNMPTransaction::~CSNMPTransaction() = default;

BOOL CSNMPTransaction::initialize(const char* pszReadCommunity, const char* pszWriteCommunity)
{
    const std::string_view sRead = pszReadCommunity == nullptr ? "" : pszReadCommunity;
    const std::string_view sWrite = pszWriteCommunity == nullptr ? "" : pszWriteCommunity;
    if (sRead.size() > 255 || sWrite.size() > 255)
        return FALSE;
    if (!sRead.empty())
        m_sReadCommunity = sRead;
    if (!sWrite.empty())
        m_sWriteCommunity = sWrite;
    return TRUE;
}

BOOL CSNMPTransaction::ExecuteOneOID(const WCHAR* pszDeviceAddress, SimpleOID& oOID)
{
    CSimpleOIDList oList(FALSE);
    oList.AddItem(&oOID);
    if (!ExecuteMultOID(pszDeviceAddress, oList))
        return FALSE;
    return IsException(static_cast<u_char>(oOID.dwValueType)) ? FALSE : TRUE;
}

BOOL CSNMPTransaction::ExecuteGetNextOID(const WCHAR* pszDeviceAddress, const char* pszCommunity,
                                         SimpleOID& oOID)
{
    std::vector<oid> voName;
    if (!ParseOid(oOID.wszOID, voName))
        return FALSE;
    Request oRequest(*this, pszCommunity != nullptr ? std::string(pszCommunity) : m_sReadCommunity);
    if (!oRequest.Open(pszDeviceAddress))
        return FALSE;
    netsnmp_pdu* pPdu = snmp_pdu_create(SNMP_MSG_GETNEXT);
    snmp_add_null_var(pPdu, voName.data(), voName.size());
    netsnmp_pdu* pResponse = oRequest.Send(pPdu);
    if (pResponse == nullptr)
        return FALSE;
    BOOL bResult = FALSE;
    const netsnmp_variable_list* pVar = pResponse->variables;
    if (pResponse->errstat == SNMP_ERR_NOERROR && pVar != nullptr && !IsException(pVar->type))
    {
        CopyAscii(OidToText(pVar->name, pVar->name_length), oOID.wszOID, SimpleOID::s_cchOID);
        StoreValue(*pVar, oOID);
        bResult = TRUE;
    }
    snmp_free_pdu(pResponse);
    return bResult;
}

BOOL CSNMPTransaction::ExecuteMultOID(const WCHAR* pszDeviceAddress, CSimpleOIDList& oList)
{
    if (oList.GetSize() == 0)
        return FALSE;
    std::vector<std::vector<oid>> vvoNames(static_cast<std::size_t>(oList.GetSize()));
    for (int i = 0; i < oList.GetSize(); ++i)
    {
        if (!ParseOid(oList[i]->wszOID, vvoNames[static_cast<std::size_t>(i)]))
            return FALSE;
    }
    Request oRequest(*this, m_sReadCommunity);
    if (!oRequest.Open(pszDeviceAddress))
        return FALSE;
    netsnmp_pdu* pPdu = snmp_pdu_create(SNMP_MSG_GET);
    for (const auto& voName : vvoNames)
        snmp_add_null_var(pPdu, voName.data(), voName.size());
    netsnmp_pdu* pResponse = oRequest.Send(pPdu);
    if (pResponse == nullptr)
        return FALSE;
    BOOL bResult = FALSE;
    if (pResponse->errstat == SNMP_ERR_NOERROR)
    {
        // The agent answers the variables in the order asked.
        const netsnmp_variable_list* pVar = pResponse->variables;
        int i = 0;
        for (; pVar != nullptr && i < oList.GetSize(); pVar = pVar->next_variable, ++i)
            StoreValue(*pVar, *oList[i]);
        bResult = i == oList.GetSize() ? TRUE : FALSE;
    }
    snmp_free_pdu(pResponse);
    return bResult;
}

BOOL CSNMPTransaction::ExecuteSetOneOID(const WCHAR* pszDeviceAddress, SimpleOID& oOID)
{
    std::vector<oid> voName;
    if (oOID.dwValueType != SIMPLEOID_TYPE_INTEGER || !ParseOid(oOID.wszOID, voName))
        return FALSE;
    Request oRequest(*this, m_sWriteCommunity);
    if (!oRequest.Open(pszDeviceAddress))
        return FALSE;
    netsnmp_pdu* pPdu = snmp_pdu_create(SNMP_MSG_SET);
    const long lValue = oOID.lIntValue;
    snmp_pdu_add_variable(pPdu, voName.data(), voName.size(), ASN_INTEGER, &lValue, sizeof lValue);
    netsnmp_pdu* pResponse = oRequest.Send(pPdu);
    if (pResponse == nullptr)
        return FALSE;
    const BOOL bResult = pResponse->errstat == SNMP_ERR_NOERROR ? TRUE : FALSE;
    snmp_free_pdu(pResponse);
    return bResult;
}
