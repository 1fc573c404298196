// VirtualizedPDevJobDataMgr: the job items over the renderer's escapes or the
// process's collection.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"

#include "environment/driverloadedcontext.h"
#include "environment/printdriver.h"
#include "platform/gdi/gdi.h"
#include "platform/process/process.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

namespace
{

using CollectionKey = std::pair<DWORD, DWORD>;

/// The collections of the process by (process number, namespace number);
/// never destroyed, so that managers used during exit still find them.
struct Collections
{
    std::map<CollectionKey, std::unique_ptr<VLACollectionOfPropertyBags>> mCollections;
};

Collections& TheCollections()
{
    static Collections* s_po = new Collections;
    return *s_po;
}

void AppendDword(ByteBuffer& oBytes, DWORD dwValue)
{
    for (int i = 0; i < 4; ++i)
        oBytes.push_back(static_cast<BYTE>(dwValue >> (8 * i)));
}

/// The four little-endian bytes of a DWORD, without a buffer of the heap.
struct DwordBytes
{
    explicit DwordBytes(DWORD dwValue)
    {
        for (int i = 0; i < 4; ++i)
            ab[i] = static_cast<BYTE>(dwValue >> (8 * i));
    }
    BYTE ab[4];
};

DWORD ReadDword(const BYTE* pb)
{
    return static_cast<DWORD>(pb[0]) | static_cast<DWORD>(pb[1]) << 8 |
           static_cast<DWORD>(pb[2]) << 16 | static_cast<DWORD>(pb[3]) << 24;
}

ByteBuffer StringItem(const CVString& sValue)
{
    ByteBuffer oBytes(sValue);
    oBytes.appendNullChar();
    return oBytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// VLACollectionOfPropertyBags
// ---------------------------------------------------------------------------

VLACollectionOfPropertyBags* VLACollectionOfPropertyBags::Find(DWORD dwProcessNumber,
                                                               DWORD dwNameSpace, bool fCreate)
{
    auto& m = TheCollections().mCollections;
    const CollectionKey oKey{dwProcessNumber, dwNameSpace};
    const auto it = m.find(oKey);
    if (it != m.end())
        return it->second.get();
    if (!fCreate)
        return nullptr;
    auto& po = m[oKey];
    po = std::make_unique<VLACollectionOfPropertyBags>();
    return po.get();
}

void VLACollectionOfPropertyBags::Release(DWORD dwProcessNumber, DWORD dwNameSpace)
{
    if (TheCollections().mCollections.erase(CollectionKey{dwProcessNumber, dwNameSpace}) != 0)
        ++s_uiGeneration;
}

std::size_t VLACollectionOfPropertyBags::CountCollections()
{
    std::lock_guard<std::mutex> oGuard(GetJobDataLock());
    return TheCollections().mCollections.size();
}

VLACollectionOfPropertyBags::PropertyBag* VLACollectionOfPropertyBags::FindBag(
    std::uintptr_t uipKey, bool fCreate)
{
    for (PropertyBag& oBag : m_voBags)
        if (oBag.uipKey == uipKey)
            return &oBag;
    if (!fCreate)
        return nullptr;
    m_voBags.push_back(PropertyBag{uipKey, {}});
    ++m_uiBagChanges;
    m_voBags.back().voItems.reserve(4);
    return &m_voBags.back();
}

const ByteBuffer* VLACollectionOfPropertyBags::FindItem(const PropertyBag& oBag, std::int32_t iItem)
{
    for (const Item& oItem : oBag.voItems)
        if (oItem.first == iItem)
            return &oItem.second;
    return nullptr;
}

void VLACollectionOfPropertyBags::SetItem(PropertyBag& oBag, std::int32_t iItem, const BYTE* pbData,
                                          std::size_t cbData)
{
    for (Item& oItem : oBag.voItems)
        if (oItem.first == iItem)
        {
            if (oItem.second.size() == cbData)
                std::copy(pbData, pbData + cbData, oItem.second.begin());
            else
                oItem.second.assign(pbData, pbData + cbData);
            return;
        }
    oBag.voItems.emplace_back(iItem, ByteBuffer(pbData, pbData + cbData));
}

bool VLACollectionOfPropertyBags::RemoveBag(std::uintptr_t uipKey)
{
    for (auto it = m_voBags.begin(); it != m_voBags.end(); ++it)
        if (it->uipKey == uipKey)
        {
            m_voBags.erase(it);  // the later bags move up, in order
            ++m_uiBagChanges;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// VirtualizedPDevJobDataMgr
// ---------------------------------------------------------------------------

VirtualizedPDevJobDataMgr::VirtualizedPDevJobDataMgr(void* hDeviceOrMinusOne, HANDLE hPrinter,
                                                     std::uint64_t ullCapabilityBits,
                                                     DWORD dwNameSpace)
    : m_hDevice(hDeviceOrMinusOne == INVALID_HANDLE_VALUE ? hPrinter : hDeviceOrMinusOne),
      m_hPrinter(hPrinter),
      m_dwNameSpace(dwNameSpace)
{
    if (m_hDevice != nullptr)
        Setup(ullCapabilityBits);
}

VirtualizedPDevJobDataMgr::VirtualizedPDevJobDataMgr(void* hDeviceOrMinusOne, HANDLE hPrinter)
    : m_hDevice(hDeviceOrMinusOne == INVALID_HANDLE_VALUE ? hPrinter : hDeviceOrMinusOne),
      m_hPrinter(hPrinter)
{
    if (m_hDevice == nullptr)
        return;
    std::uint64_t ullBits = 0;
    try
    {
        PrintDriver oDriver;
        ullBits = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullPdlMask);
    }
    catch (const std::exception&)
    {
        ullBits = 0;  // a printer that cannot tell keeps the GDI path
    }
    Setup(ullBits);
}

VirtualizedPDevJobDataMgr::~VirtualizedPDevJobDataMgr() = default;

void VirtualizedPDevJobDataMgr::Setup(std::uint64_t ullCapabilityBits)
{
    std::lock_guard<std::mutex> oGuard(VLACollectionOfPropertyBags::GetJobDataLock());
    // The 32-bit application host keeps one collection per calling
    // application.
    m_dwProcessNumber = platform::GetCurrentProcessId();
    const DriverLoadedContext oContext;
    if (oContext.IsSplWow64() && oContext.GetClientApplicationProcessId() != 0)
        m_dwProcessNumber = oContext.GetClientApplicationProcessId();
    if ((ullCapabilityBits & kSharedPathBits) == 0)
        return;
    m_fGdiPath = false;
    try
    {
        Collection(true);
        m_fHasCollection = true;
    }
    catch (const std::exception& oException)
    {
        m_eSetupFailure = SETUP_ALLOCATION_FAILED;
        VelkorException::DisplayExceptionMessage(
            false, true, &oException, CVString(), 0,
            CVString(u"LocalAllocVLACollectionOfPropertyBags"), nullptr, nullptr, CVString(),
            VelkorUtilities::formatString(u"A std::exception thrown while calling LocalAlloc() to "
                                          u"get space for VLACollectionOfPropertyBags object. %s",
                                          oException.what()));
    }
    catch (...)
    {
        m_eSetupFailure = SETUP_ALLOCATION_FAILED;
        VelkorException::DisplayExceptionMessage(
            false, true, nullptr, CVString(), 0, CVString(u"LocalAllocVLACollectionOfPropertyBags"),
            nullptr, nullptr, CVString(),
            CVString(u"Unknown exception thrown while calling LocalAlloc() to get space for "
                     u"VLACollectionOfPropertyBags object. "));
    }
}

VLACollectionOfPropertyBags* VirtualizedPDevJobDataMgr::Collection(bool fCreate)
{
    const std::uint64_t uiGeneration = VLACollectionOfPropertyBags::GetGeneration();
    if (m_poCollection == nullptr || m_uiGeneration != uiGeneration)
    {
        m_poCollection =
            VLACollectionOfPropertyBags::Find(m_dwProcessNumber, m_dwNameSpace, fCreate);
        m_uiGeneration = uiGeneration;
        m_poBag = nullptr;
    }
    return m_poCollection;
}

VLACollectionOfPropertyBags::PropertyBag* VirtualizedPDevJobDataMgr::FindBag(bool fCreate)
{
    VLACollectionOfPropertyBags* po = Collection(fCreate);
    if (po == nullptr)
        return nullptr;
    if (m_poBag == nullptr || m_uiBagChanges != po->GetBagChanges())
    {
        m_poBag = po->FindBag(Key(), fCreate);
        m_uiBagChanges = po->GetBagChanges();
    }
    return m_poBag;
}

void VirtualizedPDevJobDataMgr::Store(std::int32_t iItem, const BYTE* pbData, std::size_t cbData)
{
    if (m_fGdiPath)
    {
        if (cbData > 0x7FFFFFFFu - 11)
            return;
        // item, length, the bytes, then three zero bytes
        ByteBuffer oEscape;
        oEscape.reserve(cbData + 11);
        AppendDword(oEscape, static_cast<DWORD>(iItem));
        AppendDword(oEscape, static_cast<DWORD>(cbData));
        oEscape.insert(oEscape.end(), pbData, pbData + cbData);
        oEscape.insert(oEscape.end(), 3, 0);
        platform::ExtEscape(m_hDevice, kStoreItemEscape, static_cast<int>(oEscape.size()),
                            oEscape.data(), 0, nullptr);
        return;
    }
    if (!m_fHasCollection)
        return;
    std::lock_guard<std::mutex> oGuard(VLACollectionOfPropertyBags::GetJobDataLock());
    try
    {
        // A collection that went with the last bag of another manager comes
        // back for this job, as a new manager's set-up would make it.
        VLACollectionOfPropertyBags::SetItem(*Bag(true), iItem, pbData, cbData);
    }
    catch (const std::exception&)
    {
        // out of memory: the item is not stored, as the renderer would drop it
    }
}

bool VirtualizedPDevJobDataMgr::ReadGdiBlock(std::int32_t iItem, ByteBuffer& oBytes)
{
    oBytes.clear();
    const DwordBytes oItem(static_cast<DWORD>(iItem));
    BYTE abSize[4] = {};
    if (platform::ExtEscape(m_hDevice, kItemSizeEscape, 4, oItem.ab, 4, abSize) <= 0)
        return false;
    const DWORD cbItem = ReadDword(abSize);
    if (cbItem == 0 || cbItem > 0x7FFFFFFF)
        return false;
    try
    {
        oBytes.resize(cbItem);
    }
    catch (const std::exception&)
    {
        oBytes.clear();
        return false;
    }
    if (platform::ExtEscape(m_hDevice, kFetchItemEscape, 4, oItem.ab, static_cast<int>(cbItem),
                            oBytes.data()) <= 0)
    {
        oBytes.clear();  // a failed fetch gives nothing, not a block of zeros
        return false;
    }
    return true;
}

bool VirtualizedPDevJobDataMgr::GetJobDataBlock(std::int32_t iItem, ByteBuffer& oBytes)
{
    if (m_fGdiPath)
        return ReadGdiBlock(iItem, oBytes);
    oBytes.clear();
    if (!m_fHasCollection)
        return true;
    std::lock_guard<std::mutex> oGuard(VLACollectionOfPropertyBags::GetJobDataLock());
    const VLACollectionOfPropertyBags::PropertyBag* poBag = Bag(false);
    const ByteBuffer* poItem =
        poBag != nullptr ? VLACollectionOfPropertyBags::FindItem(*poBag, iItem) : nullptr;
    if (poItem != nullptr)
    {
        try
        {
            oBytes = *poItem;
        }
        catch (const std::exception&)
        {
            oBytes.clear();
        }
    }
    return true;
}

bool VirtualizedPDevJobDataMgr::GetJobDataDword(std::int32_t iItem, DWORD& dwValue)
{
    dwValue = 0;
    if (m_fGdiPath)
    {
        const DwordBytes oItem(static_cast<DWORD>(iItem));
        BYTE abValue[4] = {};
        if (platform::ExtEscape(m_hDevice, kFetchItemEscape, 4, oItem.ab, 4, abValue) <= 0)
            return false;
        dwValue = ReadDword(abValue);
        return true;
    }
    if (!m_fHasCollection)
        return true;
    std::lock_guard<std::mutex> oGuard(VLACollectionOfPropertyBags::GetJobDataLock());
    const VLACollectionOfPropertyBags::PropertyBag* poBag = Bag(false);
    const ByteBuffer* poItem =
        poBag != nullptr ? VLACollectionOfPropertyBags::FindItem(*poBag, iItem) : nullptr;
    if (poItem != nullptr && poItem->size() == 4)
        dwValue = ReadDword(poItem->data());
    return true;
}

bool VirtualizedPDevJobDataMgr::GetJobDataString(std::int32_t iItem, CVString& sValue)
{
    sValue = CVString();
    ByteBuffer oBytes;
    const bool fRead = GetJobDataBlock(iItem, oBytes);
    if (!fRead)
        return false;
    if (oBytes.size() > 1)
        sValue = oBytes.getAsStringValue();
    return true;
}

void VirtualizedPDevJobDataMgr::SendJobDataBlock(const ByteBuffer& oBytes)
{
    SetJobDataBlock(kJobDataBlockItem, oBytes);
}

void VirtualizedPDevJobDataMgr::SetJobDataBlock(std::int32_t iItem, const ByteBuffer& oBytes)
{
    Store(iItem, oBytes.data(), oBytes.size());
}

void VirtualizedPDevJobDataMgr::SetJobDataDword(std::int32_t iItem, DWORD dwValue)
{
    const DwordBytes oBytes(dwValue);
    Store(iItem, oBytes.ab, sizeof oBytes.ab);
}

void VirtualizedPDevJobDataMgr::SetJobDataString(std::int32_t iItem, const CVString& sValue)
{
    try
    {
        const ByteBuffer oBytes = StringItem(sValue);
        Store(iItem, oBytes.data(), oBytes.size());
    }
    catch (const std::exception&)
    {
        // out of memory: nothing is stored
    }
}

bool VirtualizedPDevJobDataMgr::RemoveJobEntry()
{
    if (m_fGdiPath || !m_fHasCollection)
        return false;
    std::lock_guard<std::mutex> oGuard(VLACollectionOfPropertyBags::GetJobDataLock());
    VLACollectionOfPropertyBags* po = Collection(false);
    if (po == nullptr || !po->RemoveBag(Key()))
        return false;
    m_poBag = nullptr;
    if (po->IsEmpty())
        VLACollectionOfPropertyBags::Release(m_dwProcessNumber, m_dwNameSpace);
    return true;
}

bool VirtualizedPDevJobDataMgr::RemoveJobItemsExcept(std::span<const std::int32_t> aiKept)
{
    if (m_fGdiPath || !m_fHasCollection)
        return false;
    std::lock_guard<std::mutex> oGuard(VLACollectionOfPropertyBags::GetJobDataLock());
    VLACollectionOfPropertyBags::PropertyBag* poBag = Bag(false);
    if (poBag == nullptr)
        return false;
    const auto itKept = std::stable_partition(
        poBag->voItems.begin(), poBag->voItems.end(),
        [aiKept](const VLACollectionOfPropertyBags::Item& oItem)
        { return std::find(aiKept.begin(), aiKept.end(), oItem.first) != aiKept.end(); });
    if (itKept == poBag->voItems.end())
        return false;
    poBag->voItems.erase(itKept, poBag->voItems.end());
    return true;
}
