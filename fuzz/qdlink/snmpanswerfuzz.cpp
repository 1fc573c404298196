// Fuzz target of the SNMP requests' handling of what an agent answers: an
// agent of this process on a loopback port answers every request from the
// input (its form: qdlink/snmpagent.h). Each input runs one get, a get of several objects, a walk
// of a table and a set; whatever the agent answers, every value the requests fill is a text that
// ends within its field.
#include "driverpackage/qdlink/csimpleoidlist.h"
#include "driverpackage/qdlink/csnmptransaction.h"
#include "driverpackage/qdlink/simpleoid.h"
#include "qdlink/snmpagent.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

void SetName(SimpleOID& o, const char16_t* pszName)
{
    std::u16string_view s(pszName);
    std::copy(s.begin(), s.end(), o.wszOID);
    o.wszOID[s.size()] = 0;
}

/// The texts of an answered object end within their fields.
void CheckFilled(const SimpleOID& o)
{
    Check(std::find(o.wszOID, o.wszOID + SimpleOID::s_cchOID, 0) != o.wszOID + SimpleOID::s_cchOID);
    Check(std::find(o.wszValue, o.wszValue + SimpleOID::s_cchValue, 0) !=
          o.wszValue + SimpleOID::s_cchValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    static qdfuzz::SnmpAgent s_oAgent;
    s_oAgent.SetInput(pbData, nSize);
    const WCHAR* const pszAddress = s_oAgent.Address().c_str();
    CSNMPTransaction oSnmp;
    // An answer the library drops waits for the time-out, and once more.
    oSnmp.SetTimeout(20);

    SimpleOID oOne;
    SetName(oOne, u"1.3.6.1.2.1.1.2.0");
    oSnmp.ExecuteOneOID(pszAddress, oOne);
    CheckFilled(oOne);

    SimpleOID aoSeveral[3];
    SetName(aoSeveral[0], u"1.3.6.1.2.1.25.3.2.1.3.1");
    SetName(aoSeveral[1], u"1.3.6.1.2.1.43.5.1.1.17.1");
    SetName(aoSeveral[2], u".1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1");
    CSimpleOIDList oList(FALSE);
    for (SimpleOID& o : aoSeveral)
        oList.AddItem(&o);
    oSnmp.ExecuteMultOID(pszAddress, oList);
    for (const SimpleOID& o : aoSeveral)
        CheckFilled(o);

    SimpleOID oWalk;
    SetName(oWalk, u"1.3.6.1.2.1.43.11.1.1.9");
    for (int i = 0; i < 16 && oSnmp.ExecuteGetNextOID(pszAddress, nullptr, oWalk); ++i)
        CheckFilled(oWalk);

    oSnmp.SetVersion(CSNMPTransaction::SNMP_V1);
    SimpleOID oSet;
    SetName(oSet, u"1.3.6.1.2.1.43.18.1.1.8.1.1");
    oSet.dwValueType = SIMPLEOID_TYPE_INTEGER;
    oSet.lIntValue = 4;
    oSnmp.ExecuteSetOneOID(pszAddress, oSet);
    CheckFilled(oSet);
    return 0;
}
