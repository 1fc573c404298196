// The bare lock of the support library's globals: zero-filled before load,
// initialised by the library's load-time set-up and deleted at exit.
#pragma once

#include "platform/exports.h"
#include "platform/sync/criticalsection.h"

/// A recursive process-local lock with no constructor or destructor, so that a
/// global one stays usable memory before its initialisation and after its
/// deletion (where it is no lock). `OwnedCriticalResource` holds it as it holds
/// a `CriticalResource`. Throws nothing.
class QDSUPPORT_API StaticLibCriticalResource
{
public:
    /// Requires: zero-filled or deleted storage.
    void Initialize();
    void Delete();
    void acquireOwnership(bool fReportContention = false);
    void releaseOwnership();

    platform::CriticalSection& GetCriticalSection() { return m_oCriticalSection; }

    platform::CriticalSection m_oCriticalSection;
};
