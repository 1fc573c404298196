// A named operating-system mutex that several processes share.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Holds a handle to the named mutex `m_sName`, created or opened (never
/// initially owned) at construction; any process that knows the name may wait
/// for it and release it. Owned by the thread whose wait succeeded. A VMutex
/// owns its handle: it can be moved, not copied, so that exactly one object
/// closes each handle. Throws nothing.
class QDSUPPORT_API VMutex
{
public:
    /// An empty name makes an unnamed mutex. When the mutex cannot be created
    /// the object has no handle: `Wait` answers 6 and `WaitWithRetry` false.
    explicit VMutex(CVString sName);
    /// Releases the mutex once (which fails without effect when this thread
    /// does not own it) and closes the handle.
    virtual ~VMutex();
    VMutex(const VMutex&) = delete;
    VMutex& operator=(const VMutex&) = delete;
    /// Takes the other's handle and name; the other is left without a handle.
    VMutex(VMutex&& oOther) noexcept;
    /// Releases and closes this one's handle first, as the destructor does.
    VMutex& operator=(VMutex&& oOther) noexcept;

    /// WAIT_OBJECT_0, WAIT_ABANDONED (owned, its previous owner ended without
    /// releasing it), WAIT_TIMEOUT or WAIT_FAILED; 6 (invalid handle) without a
    /// handle.
    DWORD Wait(DWORD dwMilliseconds);
    /// Waits as `Wait` does and, while the result is WAIT_TIMEOUT, up to
    /// `dwRetries` times more. True only when the last result is WAIT_OBJECT_0;
    /// an abandoned mutex gives false although it is then owned (the destructor
    /// releases it).
    bool WaitWithRetry(DWORD dwMilliseconds, DWORD dwRetries);

    // Accessors.
    const CVString& GetName() const { return m_sName; }
    bool HasHandle() const { return m_hMutex != nullptr; }

private:
    void ReleaseAndClose();

    HANDLE m_hMutex;  ///< null when creation failed or the object was moved from
    CVString m_sName;
};
