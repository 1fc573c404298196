// The SNMP routines the device readers share: mapping rules, the text of an
// answered value, the last arc of an identifier, the device job state, the
// SNMP DateAndTime, and table walks that always end.
#pragma once

#include "driverpackage/qdlink/simpleoid.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

/// A mapping rule: device values to a result by the first key text that
/// occurs in them.
struct QDENGINE_API SnmpMappingRule
{
    CVString sName;
    CVString sSecond;
    std::vector<std::pair<CVString, CVString>> voEntries;  ///< key text, mapped value
    DWORD dwRuleType = 0;
    LONG lRememberedIndex = -1;
    CVString sResult;
    bool bFlag = false;

    /// The mapped value of the first entry whose key occurs in `sDeviceValue`;
    /// empty when none does. Rule types 4 and 5 remember the position of the
    /// first match and afterwards consider only the entries before it.
    CVString Match(const CVString& sDeviceValue);
    /// Matches the value's text (`SnmpValueText`) and keeps a non-empty
    /// answer as the result.
    void Apply(const SimpleOID& oValue);
};

/// The text a rule is matched against: an integer as "%d"; a text as it
/// stands when its byte count equals its length up to the first 0 unit, else
/// its bytes as upper-case hexadecimal pairs separated by blanks ("%02lX "
/// without the last blank), as `snmpget -Ox` shows them.
QDENGINE_API CVString SnmpValueText(const SimpleOID& oValue);

/// The decimal number after the last '.' of `psz` (`cch` bytes); -1 when no
/// '.' stands after the first character or no digits follow it.
QDENGINE_API int SnmpLastArc(const char* psz, std::size_t cch);

/// The "job-state" value (as its keyword number text) of a device job state;
/// empty for states without one.
QDENGINE_API CVString SnmpDeviceJobState(LONG lDeviceState);

/// "%Y-%m-%dT%H:%M:%S" of an SNMP DateAndTime (year high and low octet, month,
/// day, hour, minutes, seconds, ...); empty when fewer than 7 bytes are given
/// or a field is out of its range (year 1900 to 9999, month 1 to 12, day 1 to
/// 31, hour 0 to 23, minutes 0 to 59, seconds 0 to 60).
QDENGINE_API CVString SnmpDateAndTimeText(const BYTE* pb, std::size_t cb);

/// True when the arcs of `sNext` are greater than those of `sPrevious`
/// (numerically, arc by arc; a longer identifier after its own prefix).
inline bool SnmpOidIncreases(const std::u16string& sPrevious, const std::u16string& sNext)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < sPrevious.size() && j < sNext.size())
    {
        unsigned long long a = 0;
        unsigned long long b = 0;
        for (; i < sPrevious.size() && sPrevious[i] != u'.'; ++i)
            a = a * 10 + static_cast<unsigned long long>(sPrevious[i] - u'0');
        for (; j < sNext.size() && sNext[j] != u'.'; ++j)
            b = b * 10 + static_cast<unsigned long long>(sNext[j] - u'0');
        if (a != b)
            return b > a;
        ++i;
        ++j;
    }
    // Equal so far: the longer one follows its prefix.
    return j < sNext.size() && i >= sPrevious.size();
}

/// Walks a table with get-next from `sRoot` (dotted, without a leading '.'):
/// `fnGetNext(SimpleOID&)` answers the object after `oOID.wszOID` in place
/// (false: no answer). Each row reached is given to `fnRow(const SimpleOID&)`,
/// which answers false to end the walk. The walk ends when the agent does
/// not answer, when a returned identifier does not start with `sRoot` + ".",
/// when it does not increase (an agent that answers the same or an earlier
/// object would loop for ever), or after `s_iMaxRows` rows. Answers the
/// number of rows given to `fnRow`.
class SnmpTableWalk final
{
public:
    static constexpr int s_iMaxRows = 10000;

    template <typename GetNext, typename Row>
    static int Walk(const std::u16string& sRoot, GetNext&& fnGetNext, Row&& fnRow)
    {
        SimpleOID oOID;
        if (sRoot.size() + 1 >= static_cast<std::size_t>(SimpleOID::s_cchOID))
            return 0;
        std::copy(sRoot.begin(), sRoot.end(), oOID.wszOID);
        oOID.wszOID[sRoot.size()] = 0;
        const std::u16string sPrefix = sRoot + u".";
        std::u16string sPrevious = sRoot;
        int iRows = 0;
        while (iRows < s_iMaxRows && fnGetNext(oOID))
        {
            oOID.wszOID[SimpleOID::s_cchOID - 1] = 0;
            std::u16string sNext(oOID.wszOID);
            if (!sNext.empty() && sNext[0] == u'.')
                sNext.erase(0, 1);
            if (sNext.compare(0, sPrefix.size(), sPrefix) != 0 ||
                !SnmpOidIncreases(sPrevious, sNext))
                break;
            ++iRows;
            if (!fnRow(static_cast<const SimpleOID&>(oOID)))
                break;
            sPrevious = std::move(sNext);
        }
        return iRows;
    }
};
