// Holding a lock for a scope.
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

OwnedCriticalResource::OwnedCriticalResource(CriticalResource& oResource, const char* /*pszFile*/,
                                             int /*iLine*/, bool fReportContention)
    : m_oResource(oResource.GetCriticalSection())
{
    oResource.acquireOwnership(fReportContention);
}

OwnedCriticalResource::OwnedCriticalResource(CriticalResource& oResource,
                                             const char16_t* /*pszFile*/, int /*iLine*/,
                                             bool fReportContention)
    : m_oResource(oResource.GetCriticalSection())
{
    oResource.acquireOwnership(fReportContention);
}

OwnedCriticalResource::OwnedCriticalResource(StaticLibCriticalResource& oResource,
                                             const char* /*pszFile*/, int /*iLine*/,
                                             bool fReportContention)
    : m_oResource(oResource.GetCriticalSection())
{
    oResource.acquireOwnership(fReportContention);
}

OwnedCriticalResource::OwnedCriticalResource(StaticLibCriticalResource& oResource,
                                             const char16_t* /*pszFile*/, int /*iLine*/,
                                             bool fReportContention)
    : m_oResource(oResource.GetCriticalSection())
{
    oResource.acquireOwnership(fReportContention);
}

OwnedCriticalResource::~OwnedCriticalResource()
{
    platform::LeaveCriticalSection(m_oResource);
}
