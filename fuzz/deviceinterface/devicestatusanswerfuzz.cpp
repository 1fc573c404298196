// Fuzz target of the device status readers' outside input: the device status
// service's answer (its change test and its directory settings) and the SNMP
// texts, octets and integers that the SNMP reader interprets. The input is two
// answers separated by the first 0 byte (or one answer twice).
#include "deviceinterface/devicestatussnmprules.h"
#include "deviceinterface/devicestatusvbds.h"
#include "deviceinterface/snmproutines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace
{

/// The integer of four bytes of the input from `cbOffset` (0 past its end).
LONG Integer(const ByteBuffer& o, std::size_t cbOffset)
{
    std::int32_t l = 0;
    if (o.size() >= cbOffset + sizeof l)
        std::memcpy(&l, o.data() + cbOffset, sizeof l);
    return l;
}

bool IsLevel(LONG l)
{
    return l >= -3 && l <= 100;
}

}  // namespace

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
    for (int i = 0; i < sAddress.GetLength(); ++i)
        if (sAddress[i] < 0x20 || sAddress[i] == 0x7F)
            std::abort();
    const CVString sName = DeviceStatusSNMPRules::WithoutControls(sText);
    for (int i = 0; i < sName.GetLength(); ++i)
        if (sName[i] < 0x20 || (sName[i] >= 0x7F && sName[i] <= 0x9F))
            std::abort();

    // Levels and capacities: every figure a tray or a supply can have.
    using Rules = DeviceStatusSNMPRules;
    const LONG alValues[4] = {Integer(oSecond, 0), Integer(oSecond, 4), Integer(oSecond, 8),
                              Integer(oSecond, 12)};
    constexpr LONG lCurrent = 42;
    if (!IsLevel(Rules::TrayLevel(alValues[0], alValues[1])) ||
        !IsLevel(Rules::PercentLevel(alValues[0])) || !IsLevel(Rules::OnOffLevel(alValues[0])))
        std::abort();
    const LONG lColour = Rules::ColourLevel(alValues[1], alValues[0], lCurrent);
    const LONG lBlack =
        Rules::BlackLevel(alValues[1], alValues[0], true, alValues[3], alValues[2], lCurrent);
    if ((!IsLevel(lColour) && lColour != lCurrent) || (!IsLevel(lBlack) && lBlack != lCurrent))
        std::abort();

    // A DateAndTime is a date of the calendar or nothing.
    const CVString sTime = SnmpDateAndTimeText(oSecond.data(), oSecond.size());
    if (!sTime.IsEmpty() && sTime.GetLength() != 19)
        std::abort();
    DeviceStatusSNMPRules::ConvertSNMPTypeToTrayType(sText);
    DeviceStatusSNMPRules::ConvertSNMPColorToTrayColor(sText);
    DeviceStatusSNMPRules::ConvertSNMPTrayIdToTrayId(sText);
    DeviceStatusSNMPRules::ErrorStateSeverities(oSecond.data(), oSecond.size());
    return 0;
}
