// Wiping a string or a byte buffer that may hold a secret (a passcode, a
// PIN, an account number): its contents are overwritten before the memory is
// let go.
#pragma once

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

/// Empties `sText`, first overwriting its characters with zeros when this
/// string is the only holder of its buffer (or the buffer is locked). A buffer
/// that copies still share is let go of untouched and no copy of it is made:
/// the copies keep the text, and the wipe of the last holder overwrites the
/// bytes. Writing through `SetAt` instead would copy a shared buffer first
/// and clear only that copy.
inline void WipeText(CVString& sText) noexcept
{
    // The buffer's header lies in front of its characters.
    auto* poData = reinterpret_cast<CVStringData*>(sText.GetLpwstrForReadingOnly()) - 1;
    const std::int32_t nRefs = poData->nRefs.load(std::memory_order_acquire);
    if (nRefs == 1 || nRefs < 0)
    {
        // Through a volatile pointer, so that the stores are not dropped as
        // dead before the buffer is freed. The shared empty buffer has no
        // room and is never written.
        volatile char16_t* pch = sText.GetLpwstrForReadingOnly();
        for (std::int32_t i = 0; i < poData->nAllocLength; ++i)
            pch[i] = 0;
    }
    sText.Empty();
}

/// Overwrites the bytes with zeros, then empties the buffer.
inline void WipeBytes(ByteBuffer& oBytes) noexcept
{
    volatile BYTE* pb = oBytes.data();
    for (std::size_t i = 0; i < oBytes.size(); ++i)
        pb[i] = 0;
    oBytes.clear();
}
