// Fuzz target of the registry cache's trailer check (DataCache): the input is
// a stored cache value. The first byte chooses whether the rest is the value
// as it stands, or is written over a value the cache itself stored (bit 0:
// one of three payloads, a short text, a long one stored compressed and a
// long one that is not, as bits 1 and 2 say; the input goes at the offset of
// the second byte), so that values whose check holds are reached; bit 3
// reads the cache with compression on. Whatever the value holds, it is read
// without reading past it, and a stored value whose payload and check are
// unchanged reads back as the payload that was stored.
#include "environment/user.h"
#include "fuzzsupport.h"
#include "utilities/registry/datacache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

using qdfuzz::Check;

constexpr const char16_t* kName = u"Answer";

ByteBuffer Payload(std::uint8_t bFlags)
{
    switch ((bFlags >> 1) & 3)
    {
        case 0:
        {
            ByteBuffer o;
            o.append(CVString(u"Velkor Sample 4500"));
            return o;
        }
        case 1:
        {
            // Compresses well: stored as a compressed-buffer state.
            const std::string s(600, 'a');
            return ByteBuffer(reinterpret_cast<const BYTE*>(s.data()),
                              reinterpret_cast<const BYTE*>(s.data() + s.size()));
        }
        default:
        {
            // Does not compress: stored as it is.
            ByteBuffer o;
            std::uint32_t ui = 0x12345678;
            for (int i = 0; i < 400; ++i)
            {
                ui = ui * 1103515245u + 12345u;
                o.push_back(static_cast<BYTE>(ui >> 24));
            }
            return o;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("datacache");
    if (nSize < 2)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    DataCache oCache(CVString(u"FuzzCache\\Answers"), 0x5EED, (bFlags & 8) != 0);
    const User oUser;
    oCache.DeleteCache(kName, false);

    ByteBuffer oPayload;
    ByteBuffer oValue;
    ByteBuffer oStored;
    if ((bFlags & 1) != 0)
    {
        oPayload = Payload(bFlags);
        DataCache oWriter(CVString(u"FuzzCache\\Answers"), 0x5EED, true);
        Check(oWriter.SetCachedValue(kName, oPayload));
        oStored = oUser.GetUserDataBytesFromRegistry(oCache.GetCachePath(), CVString(kName),
                                                     ByteBuffer(), true, false);
        Check(oStored.size() >= DataCache::s_cbTrailer);
        oValue = oStored;
        const std::size_t iAt = pbData[1] % oValue.size();
        const std::size_t cbOver = nSize - 2;
        if (oValue.size() < iAt + cbOver)
            oValue.resize(iAt + cbOver);
        std::copy(pbData + 2, pbData + nSize, oValue.begin() + static_cast<std::ptrdiff_t>(iAt));
    }
    else
    {
        oValue.assign(pbData + 1, pbData + nSize);
    }
    // A buffer of exactly the value's bytes reaches the registry.
    Check(oUser.StoreUserDataBytesInRegistry(oCache.GetCachePath(), CVString(kName), false, oValue,
                                             true));

    ByteBuffer oRead;
    FILETIME ftWritten{};
    oCache.GetCachedBytesValue(kName, oRead, &ftWritten);
    if (!oStored.empty() && oValue.size() == oStored.size())
    {
        // The payload and the check as stored, the time of the write changed
        // or not.
        const std::size_t cbPayload = oStored.size() - DataCache::s_cbTrailer;
        const bool fSame =
            std::equal(oStored.begin(), oStored.begin() + static_cast<std::ptrdiff_t>(cbPayload),
                       oValue.begin()) &&
            std::equal(oStored.end() - 4, oStored.end(), oValue.end() - 4);
        Check(!fSame || oRead == oPayload);
    }
    (void)oCache.GetCachedBoolValue(kName, false, nullptr);
    (void)oCache.GetCachedLongValue(kName, 0, nullptr);
    (void)oCache.GetCachedStringValue(kName, CVString(), nullptr);
    return 0;
}
