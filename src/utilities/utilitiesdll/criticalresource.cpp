// The process-local named lock.
#include "utilities/utilitiesdll/criticalresource.h"

#include "utilities/utilitiesdll/velkorutilities.h"

CriticalResource::CriticalResource(const WCHAR* /*pszName*/)
{
    platform::InitializeCriticalSection(m_oCriticalSection);
}

CriticalResource::~CriticalResource()
{
    platform::DeleteCriticalSection(m_oCriticalSection);
}

void CriticalResource::acquireOwnership(bool fReportContention)
{
    AcquireCriticalSection(m_oCriticalSection, fReportContention);
}

void CriticalResource::releaseOwnership()
{
    platform::LeaveCriticalSection(m_oCriticalSection);
}

CVString CriticalResource::getDebugDisplayName() const
{
    return m_sName;
}

void CriticalResource::AcquireCriticalSection(platform::CriticalSection& oSection,
                                              bool fReportContention)
{
    if (fReportContention)
    {
        if (platform::TryEnterCriticalSection(oSection))
            return;
        // A diagnostic only; it goes through the presenter, whose headless
        // default answers at once, so the report never holds up the wait.
        VelkorUtilities::NoHangDebugMessageBox(
            nullptr, u"Thread contention encountered for this resource. Just an FYI.",
            u"CriticalResource.", MB_TASKMODAL);
    }
    platform::EnterCriticalSection(oSection);
}
