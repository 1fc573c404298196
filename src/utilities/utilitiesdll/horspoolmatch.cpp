// HorspoolMatch: shift table and search.
#include "utilities/utilitiesdll/horspoolmatch.h"

#include <algorithm>
#include <cstdint>
#include <limits>

HorspoolMatch::HorspoolMatch(const char* pszPattern, int iLength)
{
    if (pszPattern == nullptr || iLength < 1)
        return;
    m_oPattern.setWithLpbyte(reinterpret_cast<const BYTE*>(pszPattern),
                             static_cast<DWORD>(iLength));
    m_iPatternLength = iLength;
    m_aiShift.fill(iLength);
    // Later positions win, so each byte shifts by its distance from the end
    // at its last occurrence before the final position.
    for (int i = 0; i + 1 < iLength; ++i)
        m_aiShift[m_oPattern[i]] = iLength - 1 - i;
}

int HorspoolMatch::Search(const BYTE* pbData, DWORD dwLength, int iStart) const
{
    if (pbData == nullptr || dwLength == 0 || iStart < 0 || m_iPatternLength < 1)
        return -1;
    // Positions are returned as int, so nothing beyond its range is searched.
    const std::int64_t llLength = std::min<std::int64_t>(dwLength, std::numeric_limits<int>::max());
    if (iStart > llLength || llLength - iStart < m_iPatternLength)
        return -1;

    const BYTE* pbPattern = m_oPattern.data();
    const std::int64_t llLast = m_iPatternLength - 1;
    for (std::int64_t llAt = iStart; llLength - llAt >= m_iPatternLength;)
    {
        const BYTE byUnderLast = pbData[llAt + llLast];
        if (byUnderLast == pbPattern[llLast])
        {
            std::int64_t i = llLast - 1;
            while (i >= 0 && pbData[llAt + i] == pbPattern[i])
                --i;
            if (i < 0)
                return static_cast<int>(llAt);
        }
        llAt += m_aiShift[byUnderLast];
    }
    return -1;
}

int HorspoolMatch::Search(const ByteBuffer& oData, int iStart) const
{
    if (oData.empty())
        return -1;
    return Search(oData.data(),
                  static_cast<DWORD>(std::min<std::size_t>(oData.size(), 0xFFFFFFFFu)), iStart);
}
