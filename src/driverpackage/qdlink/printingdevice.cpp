// Identification of a printer over SNMP.
#include "driverpackage/qdlink/printingdevice.h"

#include "driverpackage/qdlink/csimpleoidlist.h"
#include "driverpackage/qdlink/csnmptransaction.h"
#include "driverpackage/qdlink/simpleoid.h"

#include <string_view>

namespace
{

// Identifies a printer by a series of single-object SNMP reads over one CSNMPTransaction.
// sysObjectID is read first and decides whether the device counts as identified; the other texts
// are optional and stay empty where a read fails. The results gather in a local record that
// replaces the caller's at the end. IsVelkorDevice then judges the identifier as plain text,
// without any request.
constexpr const char16_t* s_pszSysObjectID = u"1.3.6.1.2.1.1.2.0";
constexpr const char16_t* s_pszSysDescr = u"1.3.6.1.2.1.1.1.0";
constexpr const char16_t* s_pszSysName = u"1.3.6.1.2.1.1.5.0";
constexpr const char16_t* s_pszDeviceDescr = u"1.3.6.1.2.1.25.3.2.1.3.1";
constexpr const char16_t* s_pszSerialNumber = u"1.3.6.1.2.1.43.5.1.1.17.1";

// The text of an answered object; empty for one the agent lacks.
CVString TextOf(const SimpleOID* poOID)
{
    // The three markers for an absent object or the end of the view are the highest type values,
    // so one comparison covers them all.
    if (poOID == nullptr || poOID->dwValueType == SIMPLEOID_TYPE_NONE ||
        poOID->dwValueType >= SIMPLEOID_TYPE_NO_SUCH_OBJECT)
        return CVString();
    return CVString(poOID->wszValue);
}

// Reads one object alone, so that an agent refusing a whole request for one
// missing object (SNMP v1) still answers the others.
CVString ReadText(CSNMPTransaction& oSnmp, const WCHAR* pszDeviceAddress, const char16_t* pszOID)
{
    CSimpleOIDList oList;
    SimpleOID* poOID = oList.AddOID(pszOID);
    if (!oSnmp.ExecuteOneOID(pszDeviceAddress, *poOID))
        return CVString();
    return TextOf(poOID);
}

}  // namespace

bool PrintingDevice::GetIdentification(const WCHAR* pszDeviceAddress, bool bReadModelName,
                                       bool bReadSerialNumber, bool /*bMayUseDeviceStatusService*/,
                                       const char* pszCommunity)
{
    if (pszDeviceAddress == nullptr)
        return false;
    CSNMPTransaction oSnmp;
    if (pszCommunity != nullptr && pszCommunity[0] != '\0')
        oSnmp.initialize(pszCommunity, pszCommunity);

    // Only an object identifier names the device: an answer of another type
    // (a text that merely reads like one) identifies nothing.
    CSimpleOIDList oSysObjectList;
    SimpleOID* poSysObject = oSysObjectList.AddOID(s_pszSysObjectID);
    // A silent device costs one failed request here, not one for each of the five objects.
    if (!oSnmp.ExecuteOneOID(pszDeviceAddress, *poSysObject) ||
        poSysObject->dwValueType != SIMPLEOID_TYPE_OID)
        return false;
    const CVString sSysObjectID = TextOf(poSysObject);
    if (sSysObjectID.IsEmpty())
        return false;

    // Starting from an empty record keeps texts of an earlier device from surviving: a serial
    // number that is not asked for comes out empty, not old.
    PrintingDevice oResult;
    oResult.m_sDeviceAddress = CVString(pszDeviceAddress);
    oResult.m_sSysObjectID = sSysObjectID;
    oResult.m_sSysDescription = ReadText(oSnmp, pszDeviceAddress, s_pszSysDescr);
    oResult.m_sSysName = ReadText(oSnmp, pszDeviceAddress, s_pszSysName);
    if (bReadModelName)
    {
        oResult.m_sModelName = ReadText(oSnmp, pszDeviceAddress, s_pszDeviceDescr);
        if (oResult.m_sModelName.IsEmpty())
            oResult.m_sModelName = oResult.m_sSysDescription;
    }
    if (bReadSerialNumber)
        oResult.m_sSerialNumber = ReadText(oSnmp, pszDeviceAddress, s_pszSerialNumber);
    *this = oResult;
    return true;
}

bool PrintingDevice::IsVelkorDevice(const WCHAR* pszSysObjectID)
{
    if (pszSysObjectID == nullptr)
        return false;
    std::u16string_view sText(pszSysObjectID);
    // Only one dot is dropped; with a second one the comparison below fails.
    if (!sText.empty() && sText.front() == u'.')
        sText.remove_prefix(1);
    const std::u16string_view sArc(s_pszMakerArc);
    // substr stops at the end of a shorter text, so "1.3.6.1.4.1.5881" is simply unequal.
    if (sText.substr(0, sArc.size()) != sArc)
        return false;
    // The arc must end where a number ends. It is 17 units long, and in "1.3.6.1.4.1.588120" unit
    // 17 is '0', not '.', so that text is refused. The size test comes first and keeps the index
    // inside the text.
    return sText.size() == sArc.size() || sText[sArc.size()] == u'.';
}

bool PrintingDevice::operator==(const PrintingDevice& oOther) const
{
    // The address takes no part, so one printer reached under two addresses compares equal; so do
    // two records of the same model whose serial numbers were not read.
    return m_sModelName == oOther.m_sModelName && m_sSerialNumber == oOther.m_sSerialNumber;
}
