// The process-local named lock of the system. The name documents the lock at
// its construction site; it is not kept.
#pragma once

#include "platform/exports.h"
#include "platform/sync/criticalsection.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// A recursive process-local lock: the thread that holds it may take it again
/// and must release it as often. Held for a scope through
/// `OwnedCriticalResource`. Reports no errors and throws nothing, except that
/// reporting contention shows a message box.
class QDSUPPORT_API CriticalResource
{
public:
    /// The name is not stored.
    explicit CriticalResource(const WCHAR* pszName);
    ~CriticalResource();
    CriticalResource(const CriticalResource&) = delete;
    CriticalResource& operator=(const CriticalResource&) = delete;

    /// Enters, waiting as long as needed. With `fReportContention`, a lock that
    /// is busy first shows "Thread contention encountered for this resource.
    /// Just an FYI." (caption "CriticalResource.", task-modal) and then waits.
    void acquireOwnership(bool fReportContention = false);
    /// Leaves once.
    void releaseOwnership();
    /// Always empty: the name is not kept.
    CVString getDebugDisplayName() const;

    /// The lock itself, for `OwnedCriticalResource`.
    platform::CriticalSection& GetCriticalSection() { return m_oCriticalSection; }

    /// The acquisition of both lock classes.
    static void AcquireCriticalSection(platform::CriticalSection& oSection, bool fReportContention);

private:
    platform::CriticalSection m_oCriticalSection;
    CVString m_sName;  ///< always empty
};
