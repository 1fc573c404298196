// ConstraintEngineMkIIHost: the data model's engine host. It answers the
// engine's questions from the data model's services, carries out its
// changes, and turns settings changes into cycles of constraint runs.
#pragma once

#include "constraintengine/iconstraintenginemkiihost.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <initializer_list>

class CapabilitiesManager;
class DataModelFeatureServices;
class FeatureChangeObserverManager;

/// Built by the data model before the engine; passive until the engine
/// hands itself over, then an observer of the current settings. The events
/// of deleted and reordered list items carry the list's path and, as their
/// parameter, a `std::vector<ListOfValuesItemId>` of the deleted items or a
/// vector of (old, new) item pairs; without a parameter they do nothing. Every cycle
/// entry is guarded: an exception during a cycle still completes it (run
/// counts reset, the immediate registration back), then passes on. Used on
/// the data model's thread.
class QDENGINE_API ConstraintEngineMkIIHost final : public IConstraintEngineMkIIHost,
                                                    public IObserver
{
public:
    ConstraintEngineMkIIHost(DataModelFeatureServices& oServices,
                             FeatureChangeObserverManager& oFeatureChanges);
    ~ConstraintEngineMkIIHost() override;

    // IObserver.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // The host's slots.
    bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& oPath) override;
    bool IsNotStatusFeature(const FeatureId& oFeature) override;
    bool IsConstraintEngineActive() override { return true; }
    bool IsFeatureSupported(const FeatureIdWithContext& oPath) override;
    bool IsFeatureRequired(const FeatureIdWithContext& oPath) override;
    bool SupportsUserDefinedValues(const FeatureIdWithContext& oPath) override;
    bool IsFeatureValueFixed(const FeatureIdWithContext& oPath) override;
    bool IsFeatureStateOnly(const FeatureIdWithContext& oPath) override;
    bool IsImmutable(const FeatureIdWithContext& oPath) override;
    bool IsSettingSpecified(const FeatureIdWithContext& oPath) override;
    std::uint32_t GetNumberOfListItems(const FeatureIdWithContext& oPath) override;
    void GetCurrentValue(SharedPtr<AttributeValue>& poValue,
                         const FeatureIdWithContext& oPath) override;
    void GetDefaultValue(SharedPtr<AttributeValue>& poValue,
                         const FeatureIdWithContext& oPath) override;
    void GetSupplementalDefaultValue(SharedPtr<AttributeValue>& poValue,
                                     const FeatureIdWithContext& oPath) override;
    void GetAllContextsForFeature(FeatureId oFeature,
                                  std::vector<FeatureIdWithContext>& voContexts) override;
    void GetSupportedValues(ListOfValuesSettingsReference& oValues,
                            const FeatureIdWithContext& oPath) override;
    void GetIntegerRanges(const FeatureIdWithContext& oPath,
                          std::vector<RangeOfInteger>& voRanges) override;
    void GetDimensionRange(const FeatureIdWithContext& oPath, Dimension& oLower,
                           Dimension& oUpper) override;
    std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotifications() override;
    void SetCurrentValue(const FeatureIdWithContext& oPath, const AttributeValue& oValue,
                         std::uint32_t uiConstraintNumber) override;
    void SetSpecified(const FeatureIdWithContext& oPath, bool fSpecified,
                      std::uint32_t uiConstraintNumber, bool fNotify) override;
    void SetListOfOptionValues(const FeatureIdWithContext& oPath,
                               const std::vector<ValueId>& voValues, bool fReplace) override;
    void SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& poEngine) override;
    void GetJobLevelFeatureInfo(SharedPtr<FeatureInfo>& poState,
                                const FeatureIdWithContext& oPath) override;
    void OnFeatureInfoCreated(FeatureInfo& oState) override;
    void ScheduleConstraintRun(DataModelIds::ObserverPriorityEnum ePriority, bool fFirst) override;
    void NotifyFeatureChange(const SharedSettingIdWithContextPtr& poPath,
                             const FeatureChangeId& oChange) override;
    void RemoveListOfRangesCapability(const FeatureIdWithContext& oPath,
                                      const std::vector<RangeOfInteger>& voRanges) override;
    void RemoveOptionsCapability(const FeatureIdWithContext& oPath,
                                 const std::vector<ValueId>& voValues) override;
    void RemoveFeatureCapability(const FeatureIdWithContext& oPath) override;
    void AddRequiredFeatureToParent(const FeatureIdWithContext& oPath) override;
    void AddDimensionRangeCapability(const FeatureIdWithContext& oPath, const Dimension& oLower,
                                     const Dimension& oUpper) override;
    void AddIntegerRangeCapability(const FeatureIdWithContext& oPath, int iLower,
                                   int iUpper) override;
    void FillFeatureOrder(ConstraintEngineMkII& oEngine) override;
    void FindSpecialPageContext(FeatureIdWithContext& oResult, const FeatureIdWithContext& oKey,
                                const FeatureIdWithContext& oPath, bool& fSkipped,
                                bool fAcceptUnsupported) override;
    bool IsFeatureRequiredForValidation(const FeatureIdWithContext& oPath) override;
    bool IsFeatureValueFixedForValidation(const FeatureIdWithContext& oPath) override;
    bool IsImmutableForValidation(const FeatureIdWithContext& oPath) override;
    int GetSpecialPageKind(const FeatureIdWithContext& oPath, int& iKind) override;
    void GetSpecialPageFeature(FeatureIdWithContext& oResult, const FeatureIdWithContext& oKey,
                               const FeatureIdWithContext& oPath) override;
    void BeginMassSet() override;
    void EndMassSet() override;

    /// The compiled-in feature order: the rows whose keywords the feature
    /// dictionary holds, in row order.
    static void BuildFeatureOrder(std::vector<FeatureIdWithContext>& voOrder);
    /// Appends the path of one to four keywords, outermost first, or nothing
    /// when a keyword names no feature.
    static void AppendOrderPath(std::vector<FeatureIdWithContext>& voOrder,
                                std::initializer_list<const char16_t*> apszKeywords);

    // Context operations over paths.
    /// 0 for the job and 597, 1 for the special pages 197 to 200, -1 for a
    /// path that is no context root.
    static int ContextRootKind(const FeatureIdWithContext& oPath);
    /// The path itself for a job path, else the nearest ancestor that is a
    /// context root, else the job.
    static FeatureIdWithContext ContextRoot(const FeatureIdWithContext& oPath);
    /// The levels of the path, outermost first, after the last level of the
    /// any-feature wildcard.
    static std::vector<FeatureIdWithContext> AllLevels(const FeatureIdWithContext& oPath);
    /// The levels below the path's context root, outermost first.
    static std::vector<FeatureIdWithContext> LevelsBelowContext(const FeatureIdWithContext& oPath);
    static FeatureIdWithContext BuildOn(const FeatureIdWithContext& oBase,
                                        const std::vector<FeatureIdWithContext>& voLevels);

private:
    CapabilitiesManager& Capabilities();
    void SendNotifier();
    /// Back to idle after a cycle: run counts reset, the immediate
    /// registration armed again.
    void EndCycle();
    void HandleBundle(const INotification& oNotification, std::uint32_t uiPriority);

    DataModelFeatureServices& m_oServices;
    CapabilitiesManager& m_oCapabilitiesAtConstruction;
    FeatureChangeObserverManager& m_oFeatureChanges;
    bool m_fImmediateRegistered = false;
};
