// OwnModule(): the module that holds the calling code, for the libraries'
// entries and everything else that looks for its own library's file or
// resources.
#pragma once

#include "platform/modules/moduleloader.h"

#include <atomic>
#include <string_view>

namespace platform
{

/// The library that the calling code is compiled into, or the program when
/// it is compiled into the program (as in the test programs); no reference is
/// taken. Inline and hidden, so that each library has a copy of its own whose
/// address lies inside it.
/// A library's handle is kept once found: it stays the same while the code
/// that asks is loaded. The program's handle (the answer for code of the
/// program, and the fallback while a library is still being loaded) is not
/// kept, so a library asked that early finds itself later.
[[gnu::visibility("hidden")]] inline HMODULE OwnModule()
{
    static std::atomic<HMODULE> s_hLibrary{nullptr};
    if (HMODULE hKept = s_hLibrary.load(std::memory_order_acquire))
        return hKept;
    const HMODULE hModule = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&OwnModule));
    if (hModule != GetModuleHandle(std::u16string_view()))
        s_hLibrary.store(hModule, std::memory_order_release);
    return hModule;
}

}  // namespace platform
