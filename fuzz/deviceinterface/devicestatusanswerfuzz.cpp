// Fuzz target of the device status readers' outside input: the device status
// service's answer (its change test and its directory settings) and the SNMP
// texts and octets that the SNMP reader interprets. The input is two answers
// separated by the first 0 byte (or one answer twice).
#include "deviceinterface/devicestatussnmprules.h"
#include "deviceinterface/devicestatusvbds.h"
#include "deviceinterface/snmproutines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const std::uint8_t* pbEnd = pbData + nSize;
    const std::uint8_t* pbSplit = std::find(pbData, pbEnd, 0);
    const ByteBuffer oFirst(pbData, pbSplit);
    const ByteBuffer oSecond(pbSplit == pbEnd ? pbData : pbSplit + 1, pbEnd);

    // The change test: an answer never differs from itself, and the test is
    // symmetric.
    if (DeviceStatusVBDS::AnswersDiffer(oFirst, oFirst) ||
        DeviceStatusVBDS::AnswersDiffer(oFirst, oSecond) !=
            DeviceStatusVBDS::AnswersDiffer(oSecond, oFirst))
        std::abort();

    // The directory settings: refused or read, never past the bytes.
    _LDAPServerData oData;
    try
    {
        DeviceStatusVBDS::ReadLDAPServerData(oFirst, oData);
    }
    catch (const std::exception&)
    {
        // A malformed document is refused by the parser.
    }

    // SNMP texts: the first answer as a directory server text, a media,
    // colour and tray text; the second as error-state octets.
    const CVString sText(std::u16string(oFirst.begin(), oFirst.end()));
    CVString sAddress;
    DWORD dwPort = 0;
    bool bUsable = false;
    DeviceStatusSNMPRules::SplitServerText(sText, sAddress, dwPort, bUsable);
    if (dwPort > 65535)
        std::abort();
    DeviceStatusSNMPRules::ConvertSNMPTypeToTrayType(sText);
    DeviceStatusSNMPRules::ConvertSNMPColorToTrayColor(sText);
    DeviceStatusSNMPRules::ConvertSNMPTrayIdToTrayId(sText);
    DeviceStatusSNMPRules::ErrorStateSeverities(oSecond.data(), oSecond.size());
    return 0;
}
