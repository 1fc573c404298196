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

using VDevmodePropertyBagCache = GenericCache<std::uint32_t, PropertyBagList>;
using VDevmodeAttributeBytesIndexedListCache =
    MultipleCache<AttributeBytesNameSpacesId, std::uint32_t, AttributeBytesIndexedList>;
using DeviceSettingsManagerCache = GenericCache<std::uint32_t, AttributeBytesIndexedList>;
using PCLHalftonesCache = GenericCache<
    CVString, PCLHalftonesEntry,
    std::map<CVString, std::pair<PCLHalftonesEntry, CacheEntryStatsType>, CVStringByCodeUnits>>;

/// The cached list of `uiKey`, valid until that entry is replaced; null on a
/// miss.
QDSUPPORT_API const PropertyBagList* CheckVDevmodePropertyBagCache(std::uint32_t uiKey);
/// Adds or replaces the entry.
QDSUPPORT_API void AddVDevmodePropertyBagCacheEntry(std::uint32_t uiKey,
                                                    const PropertyBagList& vList);

/// On a hit, assigns the list cached for the name space (by its number) and
/// the key to `oList` (sharing its items) and answers true.
QDSUPPORT_API bool CheckVDevmodeAttributeBytesIndexedListCache(
    const AttributeBytesNameSpacesId& oNameSpace, std::uint32_t uiKey,
    AttributeBytesIndexedList& oList);
/// Adds or replaces the entry; the name is not used.
QDSUPPORT_API void AddVDevmodeAttributeBytesIndexedListCacheEntry(
    const CVString& sCacheName, const AttributeBytesNameSpacesId& oNameSpace, std::uint32_t uiKey,
    const AttributeBytesIndexedList& oList);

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
