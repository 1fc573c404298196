// The SNMP routines the device readers share.
#include "deviceinterface/snmproutines.h"

#include "utilities/utilitiesdll/codepageconversion.h"

#include <cstdint>

// Converts raw SNMP answers into the text that the device readers work with. Apply() turns a value
// into text with SnmpValueText(), has Match() look it up in the rule's entries and keeps a
// non-empty result. Some rule types remember their last match, so their outcome depends on earlier
// calls. The other functions are stateless helpers for object identifiers, job states and dates.
CVString SnmpMappingRule::Match(const CVString& sDeviceValue)
{
    if (dwRuleType == 4 || dwRuleType == 5)
    {
        LONG lChecked = 0;
        for (std::size_t i = 0; i < voEntries.size(); ++i)
        {
            // Only entries before the remembered one are tried. After a match at index 2, the next
            // call looks at 0 and 1 alone, so later values can only improve the result, and after
            // a match at 0 nothing matches any more. The order of the entries is thus their
            // priority.
            if (lRememberedIndex != -1 && lChecked >= lRememberedIndex)
                break;
            ++lChecked;
            if (sDeviceValue.Find(voEntries[i].first.GetString()) >= 0)
            {
                lRememberedIndex = static_cast<LONG>(i);
                return voEntries[i].second;
            }
        }
        return CVString();
    }
    // The first entry contained anywhere in the value wins, so "Tray 1" placed before "Tray 10"
    // would also catch "Tray 10".
    for (const auto& oEntry : voEntries)
        if (sDeviceValue.Find(oEntry.first.GetString()) >= 0)
            return oEntry.second;
    return CVString();
}

void SnmpMappingRule::Apply(const SimpleOID& oValue)
{
    const CVString sAnswer = Match(SnmpValueText(oValue));
    // A value without a match keeps the result of an earlier one.
    if (!sAnswer.IsEmpty())
        sResult = sAnswer;
}

CVString SnmpValueText(const SimpleOID& oValue)
{
    if (oValue.dwValueType == SIMPLEOID_TYPE_INTEGER)
        return CVString::Format(u"%d", static_cast<int>(oValue.lIntValue));
    std::size_t cchText = 0;
    // The bound stops the scan even if the buffer holds no terminating 0.
    while (cchText < static_cast<std::size_t>(SimpleOID::s_cchValue - 1) &&
           oValue.wszValue[cchText] != 0)
        ++cchText;
    // Equal lengths mean there is no 0 inside the value. The three bytes 41 00 42 give a count of
    // 1 against a length of 3 and come out as "41 00 42".
    if (oValue.dwValueLength == cchText)
        return CVString(std::u16string_view(oValue.wszValue, cchText));
    // Embedded 0 bytes: the bytes as the agent sent them, in hexadecimal. The
    // units hold the bytes through the ANSI code page, at most 255 of them.
    const std::size_t cb = oValue.dwValueLength < static_cast<DWORD>(SimpleOID::s_cchValue - 1)
                               ? oValue.dwValueLength
                               : static_cast<std::size_t>(SimpleOID::s_cchValue - 1);
    std::u16string sHex;
    for (std::size_t i = 0; i < cb; ++i)
    {
        std::uint8_t by = 0;
        CodePageConversion::UnitToAnsiByte(oValue.wszValue[i], by);
        static constexpr char16_t s_achDigits[] = u"0123456789ABCDEF";
        if (!sHex.empty())
            sHex += u' ';
        sHex += s_achDigits[by >> 4];
        sHex += s_achDigits[by & 0xF];
    }
    return CVString(std::u16string_view(sHex));
}

int SnmpLastArc(const char* psz, std::size_t cch)
{
    if (psz == nullptr || cch < 2)
        return -1;
    std::size_t iDot = cch;
    // Searches backwards and stops at index 1, so a leading dot is not taken as a separator:
    // "1.3.6" gives 6, but ".5" gives -1.
    for (std::size_t i = cch; i-- > 1;)
        if (psz[i] == '.')
        {
            iDot = i;
            break;
        }
    if (iDot == cch || iDot + 1 == cch)
        return -1;
    std::int64_t llValue = 0;
    for (std::size_t i = iDot + 1; i < cch; ++i)
    {
        // Ends at the first character that is no digit, so "1.3.12x" gives 12.
        if (psz[i] < '0' || psz[i] > '9')
            break;
        llValue = llValue * 10 + (psz[i] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the number is.
        if (llValue > 0x7FFFFFFF)
            return -1;
    }
    return static_cast<int>(llValue);
}

CVString SnmpDeviceJobState(LONG lDeviceState)
{
    // Several device states share a result, for example 8, 11 and 12 give "4". A state not listed
    // gives an empty string, which callers must expect.
    switch (lDeviceState)
    {
        case 3:
        case 7:
            return CVString(u"5");
        case 6:
            return CVString(u"3");
        case 8:
        case 11:
        case 12:
            return CVString(u"4");
        case 13:
            return CVString(u"6");
        case 17:
            return CVString(u"9");
        case 99:
            return CVString(u"7");
        default:
            return CVString();
    }
}

CVString SnmpDateAndTimeText(const BYTE* pb, std::size_t cb)
{
    if (pb == nullptr || cb < 7)
        return CVString();
    // A date no calendar has is no date: a device that answers other bytes
    // (text, a control sequence) reported no time.
    const int iYear = (pb[0] << 8) | pb[1];
    // Text fails at the year already: the characters "20" read as 0x3230, which is 12848. Second
    // 60 is let through for leap seconds.
    if (iYear < 1900 || iYear > 9999 || pb[2] < 1 || pb[2] > 12 || pb[3] < 1 || pb[3] > 31 ||
        pb[4] > 23 || pb[5] > 59 || pb[6] > 60)
        return CVString();
    // Bytes after the seventh are ignored, so the text carries no UTC offset. 07 E8 02 1D 0C 1E 00
    // becomes 2024-02-29T12:30:00.
    return CVString::Format(u"%04d-%02d-%02dT%02d:%02d:%02d", (pb[0] << 8) | pb[1], pb[2], pb[3],
                            pb[4], pb[5], pb[6]);
}
