// The interface through which the debug configuration updater tells a
// component's message helper what changed.
#pragma once

#include "platform/exports.h"

/// Implemented by the component that owns the debug log; both slots run on the
/// updater's thread.
class QDSUPPORT_API DebugMessageHelperInterface
{
public:
    virtual ~DebugMessageHelperInterface() = default;
    /// The clear-log event was signalled.
    virtual void ClearLog() = 0;
    /// A re-read found another "LogFileName".
    virtual void LogFileNameChanged() = 0;
};
