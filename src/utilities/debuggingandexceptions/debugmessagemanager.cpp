// The state of a component's debug-message facility.
#include "utilities/debuggingandexceptions/debugmessagemanager.h"

#include <mutex>

// Answers what a component's configuration switches on, and raises the counters that the inline
// getters report. The queries ask the configuration object anew on each call, and the increments
// ask it whether the calling thread is the main one. The lock is a single static object shared by
// all managers, so its getter sets it up before handing it out.
StaticLibCriticalResource DebugMessageManager::m_scDebugMessageFacilityResource;

DebugMessageManager::DebugMessageManager(const CVString& sComponent) : m_oConfiguration(sComponent)
{
    m_iInitializationState.store(1);
}

bool DebugMessageManager::AreMessagesEnabledByConfiguration() const
{
    return m_oConfiguration.AreMessagesEnabled();
}

bool DebugMessageManager::AreVMsgMessagesEnabledByConfiguration() const
{
    return m_oConfiguration.AreMessagesEnabled() || m_oConfiguration.AreVMsgMessagesEnabled();
}

bool DebugMessageManager::IsPerformanceMeasurementEnabledByConfiguration() const
{
    return m_oConfiguration.AreMessagesEnabled() || m_oConfiguration.AreVMsgMessagesEnabled() ||
           m_oConfiguration.IsPerformanceMeasurementEnabled();
}

void DebugMessageManager::IncrementDisableCount()
{
    // A call from another thread is dropped without notice, so the caller cannot assume that the
    // count rose.
    if (IsMainThread())
        m_iDisableCount.fetch_add(1);
}

void DebugMessageManager::IncrementIndentLevel()
{
    if (IsMainThread())
        m_iIndentLevel.fetch_add(1);
}

void DebugMessageManager::IncrementTimingLevel()
{
    if (IsMainThread())
        m_iTimingLevel.fetch_add(1);
}

StaticLibCriticalResource& DebugMessageManager::GetCriticalResourceRef()
{
    static std::once_flag s_oInitialized;
    // Concurrent first callers wait here until Initialize has returned; later calls skip it.
    std::call_once(s_oInitialized, [] { m_scDebugMessageFacilityResource.Initialize(); });
    return m_scDebugMessageFacilityResource;
}
