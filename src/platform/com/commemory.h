// The memory that crosses an object boundary: counted strings (BSTR), the
// task allocator, and the local heap with its zero-filling flag.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>

/// A counted UTF-16 string: the 32-bit byte length lies right before the
/// first character, and the characters end with a zero.
using BSTR = WCHAR*;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;

namespace platform
{

/// A new BSTR holding the zero-terminated text (null gives null); null when
/// memory is short.
QDPLATFORM_API BSTR SysAllocString(const WCHAR* psz);
/// A new BSTR of `cch` characters copied from `pch` (zero-filled when null).
QDPLATFORM_API BSTR SysAllocStringLen(const WCHAR* pch, UINT cch);
/// Frees a BSTR; null is allowed.
QDPLATFORM_API void SysFreeString(BSTR bstr);
/// The characters of a BSTR without its terminator; 0 for null.
QDPLATFORM_API UINT SysStringLen(BSTR bstr);

/// Memory that another component frees with CoTaskMemFree.
QDPLATFORM_API void* CoTaskMemAlloc(SIZE_T cb);
/// Frees task memory; null is allowed.
QDPLATFORM_API void CoTaskMemFree(void* pv);

/// `cb` bytes from the local heap, zero-filled with LMEM_ZEROINIT; null (last
/// error ERROR_NOT_ENOUGH_MEMORY) when memory is short.
QDPLATFORM_API void* LocalAlloc(UINT uFlags, SIZE_T cb);
/// Frees local memory; answers null on success, as the Windows call does.
QDPLATFORM_API void* LocalFree(void* pv);

}  // namespace platform
