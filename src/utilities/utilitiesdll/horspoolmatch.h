// HorspoolMatch: a byte-pattern search with Horspool's shift table, for
// finding markers inside print records and streams.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <array>
#include <cstdint>

/// One pattern, prepared once and searched for in any number of byte blocks.
/// Copying copies the pattern and its table. Searching does not change the
/// object, so one object may be searched from several threads at once.
/// Never throws except `std::bad_alloc` on construction.
class QDSUPPORT_API HorspoolMatch
{
public:
    /// Copies `iLength` bytes of `pszPattern` and builds the shift table.
    /// Requires: iLength >= 1. A null pattern or a length below 1 gives a
    /// pattern that matches nothing.
    HorspoolMatch(const char* pszPattern, int iLength);
    HorspoolMatch(const HorspoolMatch&) = default;
    HorspoolMatch& operator=(const HorspoolMatch&) = default;

    /// The index (counted from `pbData`, not from `iStart`) of the first match
    /// at or after `iStart`, or -1: also for null data, no bytes, a negative
    /// start, a start beyond the end, or fewer bytes left than the pattern has.
    int Search(const BYTE* pbData, DWORD dwLength, int iStart) const;
    /// The same over the buffer's bytes.
    int Search(const ByteBuffer& oData, int iStart) const;

private:
    ByteBuffer m_oPattern;
    std::int32_t m_iPatternLength = 0;
    /// For each byte value, how far the pattern may move when that byte lies
    /// under the pattern's last position and the pattern does not match there.
    std::array<std::int32_t, 256> m_aiShift{};
};
