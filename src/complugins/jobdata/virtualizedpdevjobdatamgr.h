// VirtualizedPDevJobDataMgr: the numbered per-job items that the print-time
// code hands to the rendering side and reads back, over the job's device
// context (GDI) or over one collection per process (XPS and PDF drivers).
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

/// One process's job items on the shared path: the bags of the jobs in the
/// order they were made, each keyed by its device handle (the printer handle
/// when the job has no device context) and holding its items in the order of
/// their first use. Bags are found by (process number, namespace number);
/// the collection of a key is made by the first manager that asks for it and
/// goes away with its last bag. Everything here is guarded by the job-data
/// lock (`GetJobDataLock`); nothing crosses the process.
class QDUI_API VLACollectionOfPropertyBags
{
public:
    /// One item: its number and its bytes.
    using Item = std::pair<std::int32_t, ByteBuffer>;
    /// One job's items, by its device handle.
    struct PropertyBag
    {
        std::uintptr_t uipKey = 0;
        std::vector<Item> voItems;
    };

    /// The process-wide lock of every collection and of the managers' set-up.
    static std::mutex& GetJobDataLock() { return s_oJobDataLock; }
    /// The collection of the key, made when `fCreate` and there is none; null
    /// otherwise. Call with the lock held; valid while it is held.
    static VLACollectionOfPropertyBags* Find(DWORD dwProcessNumber, DWORD dwNameSpace,
                                             bool fCreate);
    /// Drops the collection of the key. Call with the lock held.
    static void Release(DWORD dwProcessNumber, DWORD dwNameSpace);
    /// The number of collections in the process (tests).
    static std::size_t CountCollections();
    /// Counts the collections dropped so far: a manager's remembered
    /// collection is still there while the count is the same. Call with the
    /// lock held.
    static std::uint64_t GetGeneration() { return s_uiGeneration; }

    /// The bag of the key, appended when `fCreate` and there is none; null
    /// otherwise. Valid until the bags change (`GetBagChanges`).
    PropertyBag* FindBag(std::uintptr_t uipKey, bool fCreate);
    /// Counts the bags appended and removed.
    std::uint64_t GetBagChanges() const { return m_uiBagChanges; }
    /// The item's bytes, or null.
    static const ByteBuffer* FindItem(const PropertyBag& oBag, std::int32_t iItem);
    /// Stores the item, appending it where it is new.
    static void SetItem(PropertyBag& oBag, std::int32_t iItem, const BYTE* pbData,
                        std::size_t cbData);
    /// Removes the bag (the later ones move up, in order); false when there is
    /// none for the key.
    bool RemoveBag(std::uintptr_t uipKey);
    bool IsEmpty() const { return m_voBags.empty(); }

private:
    std::vector<PropertyBag> m_voBags;
    std::uint64_t m_uiBagChanges = 0;

    // The job-data lock (its destructor does nothing, so managers used during
    // exit still find it) and the count of dropped collections.
    static inline std::mutex s_oJobDataLock;
    static inline std::uint64_t s_uiGeneration = 0;  ///< collections dropped so far
};

/// The manager that print-time code makes for one use, reads and writes
/// items through, and drops.
///
/// The GDI path sends each item to the rendering side of the core driver by
/// private escapes on the job's device context; the renderer keeps them per
/// job. The shared path, taken when the driver's capability bits have 0x400
/// (XPS) or 0x80000 (PDF), keeps them in the process's collection, so that
/// every manager of a job (start of document, pages, end) sees the same
/// items until the document events remove the job's bag.
///
/// Items: a DWORD is 4 bytes little-endian; a string its UTF-16 units and one
/// NUL unit. Nothing here throws.
class QDUI_API VirtualizedPDevJobDataMgr
{
public:
    /// The escapes that the rendering side answers.
    static constexpr int kStoreItemEscape = static_cast<int>(0xF43574AAu);
    static constexpr int kItemSizeEscape = static_cast<int>(0xF43574ABu);
    static constexpr int kFetchItemEscape = static_cast<int>(0xF43574ACu);
    /// The capability bits that select the shared path.
    static constexpr std::uint64_t kSharedPathBits = 0x80400;
    /// The item of `SendJobDataBlock`.
    static constexpr std::int32_t kJobDataBlockItem = 1;

    /// Why a set-up of the shared path failed.
    enum SetupFailureEnum : DWORD
    {
        SETUP_SUCCEEDED = 0,
        SETUP_ALLOCATION_FAILED = 3,  ///< the collection could not be made
    };

    /// For a device context (or -1: the printer handle stands in for it) and
    /// the driver's capability bits; the namespace number tells apart the
    /// collections of one process. No set-up for a null handle.
    VirtualizedPDevJobDataMgr(void* hDeviceOrMinusOne, HANDLE hPrinter,
                              std::uint64_t ullCapabilityBits, DWORD dwNameSpace);
    /// As above with namespace 0 and the printer's capability bits
    /// (`PrintDriver::GetDriverCapability` with the PDL mask 0x807C0).
    VirtualizedPDevJobDataMgr(void* hDeviceOrMinusOne, HANDLE hPrinter);
    virtual ~VirtualizedPDevJobDataMgr();
    VirtualizedPDevJobDataMgr(const VirtualizedPDevJobDataMgr&) = delete;
    VirtualizedPDevJobDataMgr& operator=(const VirtualizedPDevJobDataMgr&) = delete;
    virtual void Dump() const {}

    /// GDI path: false, the block empty, when the renderer has no such item
    /// or a query fails. Shared path: always true (empty when absent).
    bool GetJobDataBlock(std::int32_t iItem, ByteBuffer& oBytes);
    /// GDI path: false and 0 when the fetch fails. Shared path: always true,
    /// 0 unless the item holds exactly 4 bytes.
    bool GetJobDataDword(std::int32_t iItem, DWORD& dwValue);
    /// The item as text, one trailing NUL dropped.
    bool GetJobDataString(std::int32_t iItem, CVString& sValue);
    /// Item 1.
    void SendJobDataBlock(const ByteBuffer& oBytes);
    void SetJobDataBlock(std::int32_t iItem, const ByteBuffer& oBytes);
    void SetJobDataDword(std::int32_t iItem, DWORD dwValue);
    void SetJobDataString(std::int32_t iItem, const CVString& sValue);
    /// Shared path: removes this job's bag (the collection goes with its last
    /// one); false on the GDI path or without a bag.
    bool RemoveJobEntry();
    /// Shared path: removes the bag's items other than those named, which
    /// keep their bytes and order; false on the GDI path, without a bag or
    /// when nothing was removed.
    bool RemoveJobItemsExcept(std::span<const std::int32_t> aiKept);

    bool IsGdiPath() const { return m_fGdiPath; }
    void* GetDeviceHandle() const { return m_hDevice; }
    HANDLE GetPrinterHandle() const { return m_hPrinter; }
    DWORD GetProcessNumber() const { return m_dwProcessNumber; }

private:
    void Setup(std::uint64_t ullCapabilityBits);
    void Store(std::int32_t iItem, const BYTE* pbData, std::size_t cbData);
    bool ReadGdiBlock(std::int32_t iItem, ByteBuffer& oBytes);
    std::uintptr_t Key() const { return reinterpret_cast<std::uintptr_t>(m_hDevice); }
    /// This manager's collection (made when `fCreate`), or null; with the
    /// lock held.
    VLACollectionOfPropertyBags* Collection(bool fCreate);
    /// This job's bag (appended when `fCreate`), or null; with the lock held.
    /// The bag found last serves while no collection was dropped and its
    /// collection's bags did not change.
    VLACollectionOfPropertyBags::PropertyBag* Bag(bool fCreate)
    {
        if (m_poBag != nullptr && m_uiGeneration == VLACollectionOfPropertyBags::GetGeneration() &&
            m_uiBagChanges == m_poCollection->GetBagChanges())
            return m_poBag;
        return FindBag(fCreate);
    }
    VLACollectionOfPropertyBags::PropertyBag* FindBag(bool fCreate);

    bool m_fGdiPath = true;
    void* m_hDevice = nullptr;
    HANDLE m_hPrinter = nullptr;
    DWORD m_dwProcessNumber = 0;
    DWORD m_dwNameSpace = 0;
    bool m_fHasCollection = false;  ///< the set-up found or made the collection
    VLACollectionOfPropertyBags* m_poCollection = nullptr;        ///< as last found
    std::uint64_t m_uiGeneration = 0;                             ///< when it was found
    VLACollectionOfPropertyBags::PropertyBag* m_poBag = nullptr;  ///< in that collection
    std::uint64_t m_uiBagChanges = 0;                             ///< when it was found
    SetupFailureEnum m_eSetupFailure = SETUP_SUCCEEDED;
};
