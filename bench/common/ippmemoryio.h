// libcups' IPP encoding over a memory buffer, for the benchmarks that measure
// our formats against it.
#pragma once

#include <cups/ipp.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace ippbench
{

// Runs libcups' callback-driven IPP writer and reader over a growable byte vector instead of a
// socket or file. WriteIpp empties the vector and lets WriteToMemory append to it; ReadIpp rewinds
// the cursor and lets ReadFromMemory advance it, so one written buffer can be decoded repeatedly.
// Both throw unless libcups reaches its data state.
struct MemoryBuffer
{
    std::vector<ipp_uchar_t> vBytes;
    std::size_t nRead = 0;
};

inline ssize_t WriteToMemory(void* pvContext, ipp_uchar_t* pbData, size_t nBytes)
{
    auto* poBuffer = static_cast<MemoryBuffer*>(pvContext);
    poBuffer->vBytes.insert(poBuffer->vBytes.end(), pbData, pbData + nBytes);
    return static_cast<ssize_t>(nBytes);
}

inline ssize_t ReadFromMemory(void* pvContext, ipp_uchar_t* pbData, size_t nBytes)
{
    auto* poBuffer = static_cast<MemoryBuffer*>(pvContext);
    const std::size_t nLeft = poBuffer->vBytes.size() - poBuffer->nRead;
    // Near the end a request gets only what is left: 16 bytes asked with 10 remaining copies 10,
    // and the next call returns 0.
    const std::size_t nCopy = nBytes < nLeft ? nBytes : nLeft;
    std::memcpy(pbData, poBuffer->vBytes.data() + poBuffer->nRead, nCopy);
    poBuffer->nRead += nCopy;
    return static_cast<ssize_t>(nCopy);
}

inline void WriteIpp(ipp_t* poIpp, MemoryBuffer& oBuffer)
{
    oBuffer.vBytes.clear();
    // A message already written stands in the data state, where ippWriteIO would emit nothing;
    // idle makes it start again from the header.
    ippSetState(poIpp, IPP_STATE_IDLE);
    if (ippWriteIO(&oBuffer, WriteToMemory, 1, nullptr, poIpp) != IPP_STATE_DATA)
        throw std::runtime_error("ippWriteIO failed");
}

/// The caller deletes the result.
inline ipp_t* ReadIpp(MemoryBuffer& oBuffer)
{
    oBuffer.nRead = 0;
    ipp_t* poIpp = ippNew();
    if (ippReadIO(&oBuffer, ReadFromMemory, 1, nullptr, poIpp) != IPP_STATE_DATA)
        throw std::runtime_error("ippReadIO failed");
    return poIpp;
}

}  // namespace ippbench
