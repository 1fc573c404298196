// The device readers' SNMP session over the network library's C functions.
#include "deviceinterface/snmpsession.h"

#include "deviceinterface/devicelink_internal.h"
#include "driverpackage/qdlink/snmpsessionapi.h"

#include <algorithm>
#include <string>

namespace
{

platform::DelayImport<QdLinkSnmpOpenFn> g_fnOpen(g_oDeviceLinkLibrary, "QdLinkSnmpOpen");
platform::DelayImport<QdLinkSnmpCloseFn> g_fnClose(g_oDeviceLinkLibrary, "QdLinkSnmpClose");
platform::DelayImport<QdLinkSnmpGetFn> g_fnGet(g_oDeviceLinkLibrary, "QdLinkSnmpGet");
platform::DelayImport<QdLinkSnmpGetFn> g_fnGetNext(g_oDeviceLinkLibrary, "QdLinkSnmpGetNext");
platform::DelayImport<QdLinkSnmpGetManyFn> g_fnGetMany(g_oDeviceLinkLibrary, "QdLinkSnmpGetMany");
platform::DelayImport<QdLinkSnmpGetFn> g_fnSet(g_oDeviceLinkLibrary, "QdLinkSnmpSet");

}  // namespace

SnmpSession::SnmpSession(HANDLE hStopEvent, const CVString& sCommunity,
                         const CVString& sDeviceAddress, DWORD dwTimeout)
    : m_sDeviceAddress(sDeviceAddress)
{
    // The community goes to the agent as bytes; a text beyond ASCII cannot
    // name one and leaves the default.
    std::string sNarrow;
    for (char16_t ch : sCommunity.GetView())
    {
        if (ch == 0 || ch > 0x7E)
        {
            sNarrow.clear();
            break;
        }
        sNarrow.push_back(static_cast<char>(ch));
    }
    m_pvSession = g_fnOpen(hStopEvent, sNarrow.empty() ? nullptr : sNarrow.c_str(), dwTimeout);
}

SnmpSession::~SnmpSession()
{
    if (m_pvSession != nullptr)
        g_fnClose(m_pvSession);
}

SimpleOID SnmpSession::Object(const CVString& sOID)
{
    SimpleOID o;
    const std::u16string_view s = sOID.GetView();
    const std::size_t n = std::min<std::size_t>(s.size(), SimpleOID::s_cchOID - 1);
    std::copy_n(s.begin(), n, o.wszOID);
    o.wszOID[n] = 0;
    return o;
}

bool SnmpSession::Get(SimpleOID& oObject)
{
    return m_pvSession != nullptr && g_fnGet(m_pvSession, m_sDeviceAddress.GetString(), &oObject);
}

bool SnmpSession::GetNext(SimpleOID& oObject)
{
    return m_pvSession != nullptr &&
           g_fnGetNext(m_pvSession, m_sDeviceAddress.GetString(), &oObject);
}

bool SnmpSession::GetMany(std::vector<SimpleOID>& voObjects)
{
    return m_pvSession != nullptr && !voObjects.empty() &&
           g_fnGetMany(m_pvSession, m_sDeviceAddress.GetString(), voObjects.data(),
                       static_cast<DWORD>(voObjects.size()));
}

bool SnmpSession::GetMany(const std::vector<CVString>& vsOIDs, std::vector<SimpleOID>& voObjects)
{
    voObjects.clear();
    for (const CVString& s : vsOIDs)
        voObjects.push_back(Object(s));
    return GetMany(voObjects);
}

bool SnmpSession::SetInteger(const CVString& sOID, LONG lValue)
{
    SimpleOID o = Object(sOID);
    o.dwValueType = SIMPLEOID_TYPE_INTEGER;
    o.lIntValue = lValue;
    o.dwValueLength = 4;
    return m_pvSession != nullptr && g_fnSet(m_pvSession, m_sDeviceAddress.GetString(), &o);
}
