// The blocks that a tree of the DOM keeps its nodes and texts in: many small
// pieces taken from a few large blocks, all freed at once with the tree.
#pragma once

#include "platform/exports.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

/// Hands out pieces of memory that live as long as the arena. Nothing is
/// freed on its own: a piece that is no longer used stays until the arena
/// goes. Blocks grow from `kFirstBlockBytes` to `kLargestBlockBytes` as the
/// arena fills, so that a small document takes little and a large one few
/// allocations. The largest stays under the size from which the C library
/// maps a block of its own (128 KiB): a large tree's blocks come from the
/// heap and go back to it when the tree is freed, where what is built after
/// the tree (the restrictions read from the imported settings, a report)
/// takes them, instead of being handed back to the system and fresh pages
/// faulted in again.
/// Belongs to one thread. Throws `std::bad_alloc`.
class QDSUPPORT_API XmlBlockArena final
{
public:
    static constexpr std::size_t kFirstBlockBytes = 16384;
    static constexpr std::size_t kLargestBlockBytes = 65536;

    XmlBlockArena() = default;
    XmlBlockArena(const XmlBlockArena&) = delete;
    XmlBlockArena& operator=(const XmlBlockArena&) = delete;
    ~XmlBlockArena();

    /// `cb` bytes aligned to `cbAlign` (a power of two), not cleared.
    void* Allocate(std::size_t cb, std::size_t cbAlign);
    /// A copy of `s` with a final 0.
    const char* Keep(std::string_view s);

private:
    std::vector<std::unique_ptr<std::byte[]>> m_vBlocks;
    std::byte* m_pFree = nullptr;
    std::size_t m_cbFree = 0;
    std::size_t m_cbNextBlock = kFirstBlockBytes;
};

/// A counted reference to a tree's store (anything with `AddRef` and
/// `Release`), or none: every wrapper on a block tree holds one, so that the
/// store and its arena go with the last of them.
template <typename TStore>
class XmlStoreRef final
{
public:
    XmlStoreRef() noexcept = default;
    explicit XmlStoreRef(TStore* po) noexcept : m_po(po)
    {
        if (m_po != nullptr)
            m_po->AddRef();
    }
    XmlStoreRef(const XmlStoreRef& o) noexcept : XmlStoreRef(o.m_po) {}
    XmlStoreRef(XmlStoreRef&& o) noexcept : m_po(std::exchange(o.m_po, nullptr)) {}
    XmlStoreRef& operator=(XmlStoreRef o) noexcept
    {
        std::swap(m_po, o.m_po);
        return *this;
    }
    ~XmlStoreRef()
    {
        if (m_po != nullptr)
            m_po->Release();
    }
    TStore* Get() const noexcept { return m_po; }

private:
    TStore* m_po = nullptr;
};
