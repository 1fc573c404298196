// GlobalCaches: the per-thread caches of the calling thread.
#include "utilities/utilitiesdll/globalcaches.h"

#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

namespace GlobalCaches
{

namespace
{

VDevmodePropertyBagCache& PropertyBagCache()
{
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

const PropertyBagList* CheckVDevmodePropertyBagCache(std::uint32_t uiKey)
{
    return PropertyBagCache().CheckCache(uiKey);
}

void AddVDevmodePropertyBagCacheEntry(std::uint32_t uiKey, const PropertyBagList& vList)
{
    PropertyBagCache().AddCacheEntry(uiKey, vList);
}

bool CheckVDevmodeAttributeBytesIndexedListCache(const AttributeBytesNameSpacesId& oNameSpace,
                                                 std::uint32_t uiKey,
                                                 AttributeBytesIndexedList& oList)
{
    return IndexedListCache().CheckCache(oNameSpace, uiKey, oList);
}

void AddVDevmodeAttributeBytesIndexedListCacheEntry(const CVString& /*sCacheName*/,
                                                    const AttributeBytesNameSpacesId& oNameSpace,
                                                    std::uint32_t uiKey,
                                                    const AttributeBytesIndexedList& oList)
{
    IndexedListCache().AddCacheEntry(oNameSpace, uiKey, oList);
}

bool CheckDeviceSettingsManagerAttributeBytesIndexedListCache(std::uint32_t uiKey,
                                                              AttributeBytesIndexedList& oList)
{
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
