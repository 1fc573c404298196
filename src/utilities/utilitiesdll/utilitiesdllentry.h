// The support library's entry: what runs when the library is loaded and
// unloaded, and the module handle it keeps.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

/// The library's load-time set-up and exit-time tear-down. On load (before any
/// caller can reach the library) the globals are set up in this order, each
/// registering its tear-down, which then runs in reverse order when the process
/// exits or the library is unloaded:
///   1. the pool manager's lock;   2. the pool manager;
///   3. the block registry's lock; 4. the block registry;
///   5. the spare pool;            6. the thread-local slot (storage ready),
/// followed by the process attach (the module handle is kept) and the
/// registration of the library's thread-exit hook, through which each thread's
/// block is freed when the thread ends. The tear-down of step 6 is the process
/// clean-up, run through the hook after the clean-up of libraries ordered
/// before this one (qdengine's per-thread blocks hold count blocks of ours).
/// The other globals of the library are function-local statics.
class QDSUPPORT_API UtilitiesDllEntry
{
public:
    /// The module of qdsupport (of the program, when the library is linked
    /// into it), kept at process attach; null before.
    static HMODULE GetModuleHandle();
};
