// The blocks of a DOM tree.
#include "utilities/xmlparser/xmlblockarena.h"

#include <cstdint>
#include <cstring>

// Serves small allocations by moving a pointer through large blocks, which the vector owns and
// frees with the arena.
XmlBlockArena::~XmlBlockArena() = default;

void* XmlBlockArena::Allocate(std::size_t cb, std::size_t cbAlign)
{
    // The bytes up to the next aligned address: for an address ending in 0x0D and an alignment of
    // 8 this gives 3.
    std::size_t cbPad = (0 - reinterpret_cast<std::uintptr_t>(m_pFree)) & (cbAlign - 1);
    if (m_pFree == nullptr || cbPad + cb > m_cbFree)
    {
        // A request of 20000 bytes aligned to 8 exceeds the first 16384, so it gets a block of
        // 20008. The rest of the previous block is given up.
        const std::size_t cbBlock = cb + cbAlign > m_cbNextBlock ? cb + cbAlign : m_cbNextBlock;
        if (m_cbNextBlock < kLargestBlockBytes)
            m_cbNextBlock *= 2;
        // Not cleared: every byte handed out is written first.
        m_vBlocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[cbBlock]));
        m_pFree = m_vBlocks.back().get();
        m_cbFree = cbBlock;
        cbPad = (0 - reinterpret_cast<std::uintptr_t>(m_pFree)) & (cbAlign - 1);
    }
    std::byte* p = m_pFree + cbPad;
    m_pFree = p + cb;
    m_cbFree -= cbPad + cb;
    return p;
}

const char* XmlBlockArena::Keep(std::string_view s)
{
    auto* psz = static_cast<char*>(Allocate(s.size() + 1, 1));
    if (!s.empty())
        std::memcpy(psz, s.data(), s.size());
    psz[s.size()] = 0;
    return psz;
}
