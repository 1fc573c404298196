// Text forms of identifiers and status codes, and the memory that crosses an
// object boundary.
#include "platform/com/commemory.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/core/lasterror.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform
{

std::string GuidToString(const GUID& oGuid)
{
    // The text takes 38 characters and a terminator, 39 bytes in all.
    char ach[40];
    std::snprintf(ach, sizeof ach, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(oGuid.Data1), static_cast<unsigned>(oGuid.Data2),
                  static_cast<unsigned>(oGuid.Data3), oGuid.Data4[0], oGuid.Data4[1],
                  oGuid.Data4[2], oGuid.Data4[3], oGuid.Data4[4], oGuid.Data4[5], oGuid.Data4[6],
                  oGuid.Data4[7]);
    return ach;
}

std::string GetHResultName(HRESULT hr)
{
    struct Entry
    {
        HRESULT hr;
        const char* pszName;
    };
    static constexpr Entry aoNames[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_POINTER, "E_POINTER"},
        {E_ABORT, "E_ABORT"},
        {E_FAIL, "E_FAIL"},
        {E_PENDING, "E_PENDING"},
        {E_UNEXPECTED, "E_UNEXPECTED"},
        {E_ACCESSDENIED, "E_ACCESSDENIED"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    };
    for (const Entry& o : aoNames)
        if (o.hr == hr)
            return o.pszName;
    const auto u = static_cast<std::uint32_t>(hr);
    // These top 16 bits mark a failure of the Win32 facility, whose low 16 bits are the system
    // error: 0x8007007E gives "HRESULT_FROM_WIN32(126)".
    if ((u & 0xFFFF0000u) == 0x80070000u)
        return "HRESULT_FROM_WIN32(" + std::to_string(u & 0xFFFFu) + ")";
    return std::string();
}

namespace
{

/// A BSTR's block: the byte length, then the characters and their terminator.
struct BstrHeader
{
    // Counts bytes, not characters, and leaves the terminator out: six characters store 12.
    std::uint32_t cb;
};

}  // namespace

BSTR SysAllocStringLen(const WCHAR* pch, UINT cch)
{
    const std::size_t cbText = static_cast<std::size_t>(cch) * sizeof(WCHAR);
    // The byte length must fit the 32-bit header. 0x7FFFFFF8 characters make exactly 0xFFFFFFF0
    // bytes and pass; one more character gives null.
    if (cbText > 0xFFFFFFF0u)
        return nullptr;
    void* pv = std::malloc(sizeof(BstrHeader) + cbText + sizeof(WCHAR));
    if (pv == nullptr)
        return nullptr;
    static_cast<BstrHeader*>(pv)->cb = static_cast<std::uint32_t>(cbText);
    // The caller receives the address just past the header, so the block has to go back through
    // SysFreeString and not straight to free.
    auto* psz = reinterpret_cast<WCHAR*>(static_cast<BstrHeader*>(pv) + 1);
    // Copying by count keeps zeros inside the text, and needs pch to hold at least cch characters.
    if (pch != nullptr)
        std::memcpy(psz, pch, cbText);
    else
        std::memset(psz, 0, cbText);
    psz[cch] = 0;
    return psz;
}

BSTR SysAllocString(const WCHAR* psz)
{
    if (psz == nullptr)
        return nullptr;
    UINT cch = 0;
    while (psz[cch] != 0)
        ++cch;
    return SysAllocStringLen(psz, cch);
}

void SysFreeString(BSTR bstr)
{
    // Steps back over the header to the address malloc returned, which holds only for strings made
    // by the two allocation functions above.
    if (bstr != nullptr)
        std::free(reinterpret_cast<BstrHeader*>(bstr) - 1);
}

UINT SysStringLen(BSTR bstr)
{
    return bstr == nullptr ? 0 : (reinterpret_cast<BstrHeader*>(bstr) - 1)->cb / sizeof(WCHAR);
}

void* CoTaskMemAlloc(SIZE_T cb)
{
    // malloc(0) may answer null, which a caller would take for a lack of memory, so an empty
    // request asks for one byte.
    return std::malloc(cb == 0 ? 1 : cb);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}

void* LocalAlloc(UINT uFlags, SIZE_T cb)
{
    // LMEM_ZEROINIT is the one flag examined; other bits change nothing.
    void* pv = (uFlags & LMEM_ZEROINIT) != 0 ? std::calloc(cb == 0 ? 1 : cb, 1)
                                             : std::malloc(cb == 0 ? 1 : cb);
    // The last error is written on failure alone; a successful call leaves the earlier value
    // standing.
    if (pv == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return pv;
}

void* LocalFree(void* pv)
{
    std::free(pv);
    return nullptr;
}

}  // namespace platform
