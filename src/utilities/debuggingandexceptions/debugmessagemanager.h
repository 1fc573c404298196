// DebugMessageManager: the state of a component's debug-message facility and
// the process-wide lock of that facility.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/debugmessageconfiguration.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

#include <atomic>
#include <cstdint>

/// Holds the facility's counters (disable count, indent and timing levels)
/// and the component's configuration, and answers what the configuration
/// switches on. The counters change only on the configuration's main thread,
/// by interlocked increments; on other threads the increments do nothing.
/// Construction throws what DebugMessageConfiguration's constructor throws.
class QDSUPPORT_API DebugMessageManager
{
public:
    explicit DebugMessageManager(const CVString& sComponent);
    DebugMessageManager(const DebugMessageManager&) = delete;
    DebugMessageManager& operator=(const DebugMessageManager&) = delete;

    bool IsInitialized() const { return m_iInitializationState.load() == 1; }
    bool IsEnabled() const { return m_iDisableCount.load() == 0; }
    std::int32_t GetTimingLevel() const { return m_iTimingLevel.load(); }
    std::int32_t GetIndentLevel() const { return m_iIndentLevel.load(); }
    bool IsMainThread() const { return m_oConfiguration.IsMainThread(); }
    DebugMessageConfiguration& GetDebugMessageConfiguration() { return m_oConfiguration; }

    /// "MessagesEnabled".
    bool AreMessagesEnabledByConfiguration() const;
    /// "MessagesEnabled" or "VMsgMessagesEnabled".
    bool AreVMsgMessagesEnabledByConfiguration() const;
    /// "MessagesEnabled", "VMsgMessagesEnabled" or "PerfMeasureEnabled".
    bool IsPerformanceMeasurementEnabledByConfiguration() const;
    bool IsShowFileName() const { return m_oConfiguration.IsShowFileName(); }
    bool IsShowMethod() const { return m_oConfiguration.IsShowMethod(); }

    void IncrementDisableCount();
    void IncrementIndentLevel();
    void IncrementTimingLevel();

    /// The process-wide lock of the debug-message facility (recursive), ready
    /// on first use.
    static StaticLibCriticalResource& GetCriticalResourceRef();

private:
    std::atomic<std::int32_t> m_iInitializationState{0};  ///< 1 once initialised
    std::atomic<std::int32_t> m_iDisableCount{0};         ///< 0: enabled
    std::atomic<std::int32_t> m_iIndentLevel{0};
    std::atomic<std::int32_t> m_iTimingLevel{0};
    DebugMessageConfiguration m_oConfiguration;

    /// Plain storage, zero before use: no constructor runs at load.
    static StaticLibCriticalResource m_scDebugMessageFacilityResource;
};
