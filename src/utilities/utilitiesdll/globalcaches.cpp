// GlobalCaches: the per-thread caches of the calling thread.
#include "utilities/utilitiesdll/globalcaches.h"

#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

namespace GlobalCaches
{

namespace
{

// Looks up and adds entries in caches that belong to the calling thread. The four helpers fetch a
// cache from the per-thread storage at each call and cast it to its type, and the Check and Add
// functions forward to it. For a device-mode block, MakeVDevmodeBlockKey builds the key that both
// Check and Add take.
VDevmodePropertyBagCache& PropertyBagCache()
{
    // The cast checks nothing at run time, so this alias must name the type that the storage
    // constructs.
    return *static_cast<VDevmodePropertyBagCache*>(
        UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache());
}

VDevmodeAttributeBytesIndexedListCache& IndexedListCache()
{
    return *static_cast<VDevmodeAttributeBytesIndexedListCache*>(
        UtilitiesDllPerThreadStorage::GetVDevmodeAttributeBytesIndexedListCache());
}

DeviceSettingsManagerCache& DeviceSettingsCache()
{
    return *static_cast<DeviceSettingsManagerCache*>(
        UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache());
}

PCLHalftonesCache& HalftonesCache()
{
    return *static_cast<PCLHalftonesCache*>(UtilitiesDllPerThreadStorage::GetPCLHalftonesCache());
}

}  // namespace

VDevmodeBlockKey MakeVDevmodeBlockKey(const BYTE* pbBlock)
{
    namespace Block = PrivateDevmodeBlock;
    const std::size_t cbUsed = Block::GetStoredUsedSize(pbBlock);
    // The CRC is read from the block, not computed again. The used size counts from the block's
    // start: with 300 bytes used and a kCrcStart of 100, the key would hold 200 bytes.
    return VDevmodeBlockKey(
        Block::ReadU32(pbBlock + Block::kCrcOffset),
        ByteBuffer(pbBlock + Block::kCrcStart, static_cast<DWORD>(cbUsed - Block::kCrcStart)));
}

// The pointer leads into this thread's cache, so it must not be used after an add that replaces or
// evicts the entry.
const PropertyBagList* CheckVDevmodePropertyBagCache(const VDevmodeBlockKey& oKey)
{
    return PropertyBagCache().CheckCache(oKey);
}

void AddVDevmodePropertyBagCacheEntry(const VDevmodeBlockKey& oKey, const PropertyBagList& vList)
{
    PropertyBagCache().AddCacheEntry(oKey, vList);
}

bool CheckVDevmodeAttributeBytesIndexedListCache(const AttributeBytesNameSpacesId& oNameSpace,
                                                 const VDevmodeBlockKey& oKey,
                                                 AttributeBytesIndexedList& oList)
{
    return IndexedListCache().CheckCache(oNameSpace, oKey, oList);
}

void AddVDevmodeAttributeBytesIndexedListCacheEntry(const CVString& /*sCacheName*/,
                                                    const AttributeBytesNameSpacesId& oNameSpace,
                                                    const VDevmodeBlockKey& oKey,
                                                    const AttributeBytesIndexedList& oList)
{
    // The limit applies to each name space's inner cache separately, so two name spaces can hold
    // 64 lists each.
    IndexedListCache().AddCacheEntry(oNameSpace, oKey, oList);
}

bool CheckDeviceSettingsManagerAttributeBytesIndexedListCache(std::uint32_t uiKey,
                                                              AttributeBytesIndexedList& oList)
{
    // The number alone decides a match; no bytes are compared as they are for a device-mode block.
    return DeviceSettingsCache().CheckCache(uiKey, oList);
}

void AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(
    std::uint32_t uiKey, const AttributeBytesIndexedList& oList)
{
    DeviceSettingsCache().AddCacheEntry(uiKey, oList);
}

bool CheckPCLHalftonesCache(const CVString& sKey, PCLHalftonesEntry& oEntry)
{
    return HalftonesCache().CheckCache(sKey, oEntry);
}

void AddPCLHalftonesCacheEntry(const CVString& sKey, const PCLHalftonesEntry& oEntry)
{
    HalftonesCache().AddCacheEntry(sKey, oEntry);
}

void DumpCacheStatistics(const char16_t* /*pszText*/) {}

}  // namespace GlobalCaches
