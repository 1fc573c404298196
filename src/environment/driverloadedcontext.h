// DriverLoadedContext: which kind of process hosts the driver's libraries.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The kind of process the library runs in, determined once by the
/// constructor and never changed: as the print system reports it (the
/// process-wide execution context of platform/identity/identity.h, which the
/// host sets or the environment variable QD_EXECUTION_CONTEXT names), else by
/// the name of the process's executable, compared without regard to case ("spoolsv.exe",
/// "PrintIsolationHost.exe", "splwow64.exe", "printfilterpipelinesvc.exe"; the names without ".exe"
/// count the same, as executables here carry no extension). Created on the
/// caller's stack for one question. Never throws.
class QDSUPPORT_API DriverLoadedContext
{
public:
    /// The kinds of process; stored as numbers by callers; never renumber.
    enum ContextType
    {
        CONTEXT_UNKNOWN = 0,         ///< the name of the process cannot be had
        CONTEXT_APPLICATION = 1,     ///< a printing application
        CONTEXT_SPOOLER = 2,         ///< the print spooler service
        CONTEXT_SPLWOW64 = 3,        ///< the bridge that prints for 32-bit applications
        CONTEXT_FILTERPIPELINE = 4,  ///< the XPS filter pipeline host
        CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER = 5,  ///< the isolation host acting as spooler
    };

    DriverLoadedContext();
    virtual ~DriverLoadedContext() = default;

    ContextType GetContext() const { return m_eContext; }
    bool IsApplicationOrSplWow64Context() const
    {
        return m_eContext == CONTEXT_APPLICATION || m_eContext == CONTEXT_SPLWOW64;
    }
    /// The spooler service or the isolation host acting as spooler.
    bool IsSpoolerContext() const
    {
        return m_eContext == CONTEXT_SPOOLER || m_eContext == CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER;
    }
    bool IsPrintIsolationHostContext() const
    {
        return m_eContext == CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER;
    }
    bool IsFilterPipelineExeContext() const { return m_eContext == CONTEXT_FILTERPIPELINE; }
    bool IsSpoolerOrFilterPipelineExeContext() const
    {
        return IsSpoolerContext() || m_eContext == CONTEXT_FILTERPIPELINE;
    }
    bool IsSplWow64() const { return m_eContext == CONTEXT_SPLWOW64; }
    bool IsUnknownContext() const { return m_eContext == CONTEXT_UNKNOWN; }
    /// The client application's process id; 0 unless the print system told it.
    DWORD GetClientApplicationProcessId() const { return m_dwClientProcessId; }

    /// The debug name of the calling process's context ("SPOOLER", ...).
    static const char16_t* GetContextNameForDebugSpew();

    /// The context of a print-system execution context number (0 application,
    /// 1 spooler service, 2 isolation host, 3 filter pipeline, 4 WOW64 bridge;
    /// any other number is an application).
    static ContextType GetContextOfExecutionData(DWORD dwContext);

    /// The context that an executable of this file name gets.
    static ContextType GetContextOfProcessName(const CVString& sFileName);

private:
    ContextType m_eContext = CONTEXT_UNKNOWN;
    DWORD m_dwClientProcessId = 0;
};
