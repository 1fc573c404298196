// DriverLoadedContext: the kind of process, by the executable's name.
#include "environment/driverloadedcontext.h"

#include "environment/operatingsystem.h"

DriverLoadedContext::DriverLoadedContext()
{
    try
    {
        const CVString sName = OperatingSystem().GetNameOfModule(false);
        m_eContext = sName.IsEmpty() ? CONTEXT_UNKNOWN : GetContextOfProcessName(sName);
    }
    catch (...)
    {
        // The kind of process stays unknown; asking never fails.
        m_eContext = CONTEXT_UNKNOWN;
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
