// GlobalCaches: the per-thread caches of built device-mode data, device
// settings and halftones, reached only through these functions.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/genericcache.h"
#include "utilities/utilitiesdll/multiplecache.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

/// The calling thread's caches, made on first use in its per-thread storage
/// and destroyed with it; only that thread uses them, so none takes a lock.
/// The two device-mode caches (property bags, indexed lists per name space)
/// and the halftone cache are bounded, so that long-lived threads do not grow
/// them without end: a new key beyond `kVDevmodeCacheLimit` entries evicts the
/// `kVDevmodeCacheTrimCount` lowest-rated ones (GenericCache's rating). The
/// others are unlimited. Getting a cache throws what the per-thread
/// storage throws when it cannot be had (`ExceptionAccessPriorToInitialization`
/// before set-up or after clean-up, `ExceptionAutoPtrNull`).
namespace GlobalCaches
{

inline constexpr std::uint32_t kVDevmodeCacheLimit = 64;
inline constexpr std::uint32_t kVDevmodeCacheTrimCount = 8;

/// One entry of a device-mode property bag: an id and its shared bytes.
using PropertyBagEntry = std::pair<std::uint16_t, SharedPtr<ByteBuffer>>;
using PropertyBagList = std::vector<SharedPtr<PropertyBagEntry>>;
/// The key of a private DEVMODE block's cached decodings: its payload CRC and
/// the bytes that decoding reads (the entry count and the entries, through
/// the block's used size). A CRC can be forged with four bytes, so two
/// blocks share an entry only when those bytes are the same. A key made from
/// a number alone holds no bytes and meets no block's key.
struct VDevmodeBlockKey
{
    VDevmodeBlockKey(std::uint32_t uiCrcIn = 0, ByteBuffer oBytesIn = ByteBuffer())
        : uiCrc(uiCrcIn), oBytes(std::move(oBytesIn))
    {
    }
    bool operator<(const VDevmodeBlockKey& o) const
    {
        if (uiCrc != o.uiCrc)
            return uiCrc < o.uiCrc;
        if (oBytes.size() != o.oBytes.size())
            return oBytes.size() < o.oBytes.size();
        return oBytes < o.oBytes;
    }

    std::uint32_t uiCrc;
    ByteBuffer oBytes;
};

/// The key of the private block at `pbBlock` (its 5956 bytes readable).
QDSUPPORT_API VDevmodeBlockKey MakeVDevmodeBlockKey(const BYTE* pbBlock);

/// Halftone or tone-curve bytes with their size.
using PCLHalftonesEntry = std::pair<SIZE, ByteBuffer>;

/// Orders texts by UTF-16 code unit (unsigned), over their whole length.
struct CVStringByCodeUnits
{
    bool operator()(const CVString& s1, const CVString& s2) const
    {
        return s1.GetView() < s2.GetView();
    }
};

using VDevmodePropertyBagCache = GenericCache<VDevmodeBlockKey, PropertyBagList>;
using VDevmodeAttributeBytesIndexedListCache =
    MultipleCache<AttributeBytesNameSpacesId, VDevmodeBlockKey, AttributeBytesIndexedList>;
using DeviceSettingsManagerCache = GenericCache<std::uint32_t, AttributeBytesIndexedList>;
using PCLHalftonesCache = GenericCache<
    CVString, PCLHalftonesEntry,
    std::map<CVString, std::pair<PCLHalftonesEntry, CacheEntryStatsType>, CVStringByCodeUnits>>;

/// The cached list of `oKey`, valid until that entry is replaced; null on a
/// miss.
QDSUPPORT_API const PropertyBagList* CheckVDevmodePropertyBagCache(const VDevmodeBlockKey& oKey);
/// Adds or replaces the entry.
QDSUPPORT_API void AddVDevmodePropertyBagCacheEntry(const VDevmodeBlockKey& oKey,
                                                    const PropertyBagList& vList);

/// On a hit, assigns the list cached for the name space (by its number) and
/// the key to `oList` (sharing its items) and answers true.
QDSUPPORT_API bool CheckVDevmodeAttributeBytesIndexedListCache(
    const AttributeBytesNameSpacesId& oNameSpace, const VDevmodeBlockKey& oKey,
    AttributeBytesIndexedList& oList);
/// Adds or replaces the entry; the name is not used.
QDSUPPORT_API void AddVDevmodeAttributeBytesIndexedListCacheEntry(
    const CVString& sCacheName, const AttributeBytesNameSpacesId& oNameSpace,
    const VDevmodeBlockKey& oKey, const AttributeBytesIndexedList& oList);

QDSUPPORT_API bool CheckDeviceSettingsManagerAttributeBytesIndexedListCache(
    std::uint32_t uiKey, AttributeBytesIndexedList& oList);
QDSUPPORT_API void AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(
    std::uint32_t uiKey, const AttributeBytesIndexedList& oList);

/// On a hit, copies the size and assigns the bytes to `oEntry`.
QDSUPPORT_API bool CheckPCLHalftonesCache(const CVString& sKey, PCLHalftonesEntry& oEntry);
QDSUPPORT_API void AddPCLHalftonesCacheEntry(const CVString& sKey, const PCLHalftonesEntry& oEntry);

/// Does nothing.
QDSUPPORT_API void DumpCacheStatistics(const char16_t* pszText);

}  // namespace GlobalCaches
