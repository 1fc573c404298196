// DriverLoadedContext: the kind of process, as the print system reports it
// or by the executable's name.
#include "environment/driverloadedcontext.h"

#include "environment/operatingsystem.h"
#include "platform/identity/identity.h"

DriverLoadedContext::DriverLoadedContext()
{
    // From version 6.1 on the print system tells the library where it is
    // loaded; when it does not (no host set a context), the process's name says.
    if (OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 1))
    {
        platform::PrintExecutionData oData;
        if (platform::GetPrintExecutionData(oData))
        {
            m_dwClientProcessId = oData.dwClientProcessId;
            m_eContext = GetContextOfExecutionData(oData.dwContext);
            return;
        }
    }
    // The program's name never changes while it runs: it is read once (the
    // file name is resolved through the file system, and the libraries ask
    // for the context at almost every registry access).
    static const ContextType s_eByName = []
    {
        try
        {
            const CVString sName = OperatingSystem().GetNameOfModule(false);
            return sName.IsEmpty() ? CONTEXT_UNKNOWN : GetContextOfProcessName(sName);
        }
        catch (...)
        {
            // The kind of process stays unknown; asking never fails.
            return CONTEXT_UNKNOWN;
        }
    }();
    m_eContext = s_eByName;
}

DriverLoadedContext::ContextType DriverLoadedContext::GetContextOfExecutionData(DWORD dwContext)
{
    switch (dwContext)
    {
        case platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE:
            return CONTEXT_SPOOLER;
        case platform::PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST:
            return CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER;
        case platform::PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE:
            return CONTEXT_FILTERPIPELINE;
        case platform::PRINT_EXECUTION_CONTEXT_WOW64:
            return CONTEXT_SPLWOW64;
        default:
            return CONTEXT_APPLICATION;
    }
}

DriverLoadedContext::ContextType DriverLoadedContext::GetContextOfProcessName(
    const CVString& sFileName)
{
    static const struct
    {
        const char16_t* pszName;
        ContextType eContext;
    } s_aNames[] = {
        {u"spoolsv", CONTEXT_SPOOLER},
        {u"PrintIsolationHost", CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER},
        {u"splwow64", CONTEXT_SPLWOW64},
        {u"printfilterpipelinesvc", CONTEXT_FILTERPIPELINE},
    };
    for (const auto& oName : s_aNames)
    {
        const CVString sName(oName.pszName);
        if (sFileName.CompareNoCase(sName) == 0 || sFileName.CompareNoCase(sName + u".exe") == 0)
            return oName.eContext;
    }
    return CONTEXT_APPLICATION;
}

const char16_t* DriverLoadedContext::GetContextNameForDebugSpew()
{
    switch (DriverLoadedContext().GetContext())
    {
        case CONTEXT_APPLICATION:
            return u"APPLICATION";
        case CONTEXT_SPOOLER:
            return u"SPOOLER";
        case CONTEXT_SPLWOW64:
            return u"SPLWOW64";
        case CONTEXT_FILTERPIPELINE:
            return u"FILTERPIPELINE";
        case CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER:
            return u"PRINTISOLATIONHOST_AS_SPOOLER";
        default:
            return u"UNKNOWN";
    }
}
