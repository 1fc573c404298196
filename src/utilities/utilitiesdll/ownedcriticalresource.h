// Holding a lock for a scope.
#pragma once

#include "platform/exports.h"
#include "platform/sync/criticalsection.h"

class CriticalResource;
class StaticLibCriticalResource;

/// Holds a `CriticalResource` or `StaticLibCriticalResource` from construction
/// to destruction, also when an exception leaves the scope. The source file and
/// line only document the call site. Throws nothing.
class QDSUPPORT_API OwnedCriticalResource
{
public:
    OwnedCriticalResource(CriticalResource& oResource, const char* pszFile, int iLine,
                          bool fReportContention);
    OwnedCriticalResource(CriticalResource& oResource, const char16_t* pszFile, int iLine,
                          bool fReportContention);
    OwnedCriticalResource(StaticLibCriticalResource& oResource, const char* pszFile, int iLine,
                          bool fReportContention);
    OwnedCriticalResource(StaticLibCriticalResource& oResource, const char16_t* pszFile, int iLine,
                          bool fReportContention);
    /// Leaves the lock once.
    ~OwnedCriticalResource();
    OwnedCriticalResource(const OwnedCriticalResource&) = delete;
    OwnedCriticalResource& operator=(const OwnedCriticalResource&) = delete;

private:
    platform::CriticalSection& m_oResource;
};
