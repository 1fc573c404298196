// OwnModule(): the module that holds the calling code, for the libraries'
// entries and everything else that looks for its own library's file or
// resources.
#pragma once

#include "platform/modules/moduleloader.h"

namespace platform
{

/// The library that the calling code is compiled into, or the program when
/// it is compiled into the program (as in the test programs); no reference is
/// taken. Inline and hidden, so that each library has a copy of its own whose
/// address lies inside it.
[[gnu::visibility("hidden")]] inline HMODULE OwnModule()
{
    return GetModuleHandleFromAddress(reinterpret_cast<const void*>(&OwnModule));
}

}  // namespace platform
