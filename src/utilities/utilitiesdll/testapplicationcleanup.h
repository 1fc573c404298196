// TestApplicationCleanup: a process-wide flag that a test program may set to
// say what it is. Nothing in the libraries reads it.
#pragma once

#include "platform/exports.h"

/// One instance per process (GetTestApplicationCleanup); a plain flag, set
/// once by a test program before its threads start.
class QDSUPPORT_API TestApplicationCleanup
{
public:
    TestApplicationCleanup() = default;
    ~TestApplicationCleanup() = default;
    TestApplicationCleanup(const TestApplicationCleanup&) = delete;
    TestApplicationCleanup& operator=(const TestApplicationCleanup&) = delete;

    void SetIsTestApplication(bool fIsTestApplication)
    {
        m_fIsTestApplication = fIsTestApplication;
    }
    bool IsTestApplication() const { return m_fIsTestApplication; }

private:
    bool m_fIsTestApplication = false;
};

/// The process's instance.
QDSUPPORT_API TestApplicationCleanup& GetTestApplicationCleanup();
