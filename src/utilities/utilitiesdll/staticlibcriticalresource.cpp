// The bare lock of the support library's globals.
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

#include "utilities/utilitiesdll/criticalresource.h"

// Passes the calls on to the platform's critical section, except that taking the lock goes through
// CriticalResource, which receives the contention flag; Initialize must come before the first
// acquire, and each acquire needs its own release.
void StaticLibCriticalResource::Initialize()
{
    platform::InitializeCriticalSection(m_oCriticalSection);
}

void StaticLibCriticalResource::Delete()
{
    platform::DeleteCriticalSection(m_oCriticalSection);
}

void StaticLibCriticalResource::acquireOwnership(bool fReportContention)
{
    CriticalResource::AcquireCriticalSection(m_oCriticalSection, fReportContention);
}

void StaticLibCriticalResource::releaseOwnership()
{
    platform::LeaveCriticalSection(m_oCriticalSection);
}
