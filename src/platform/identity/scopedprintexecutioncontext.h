// Sets the process-wide execution context for the length of a scope (hosts
// that play one kind of process for a while, tests).
#pragma once

#include "platform/identity/identity.h"

namespace platform
{

/// Makes GetPrintExecutionData answer the given context until destruction,
/// then forgets it (the environment variable applies again). Not nested.
class ScopedPrintExecutionContext final
{
public:
    explicit ScopedPrintExecutionContext(DWORD dwContext, DWORD dwClientProcessId = 0)
    {
        SetPrintExecutionData(PrintExecutionData{dwContext, dwClientProcessId});
    }
    ~ScopedPrintExecutionContext() { ClearPrintExecutionData(); }
    ScopedPrintExecutionContext(const ScopedPrintExecutionContext&) = delete;
    ScopedPrintExecutionContext& operator=(const ScopedPrintExecutionContext&) = delete;
};

}  // namespace platform
