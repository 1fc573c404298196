// IConstraintEngineMkIIHost: how the engine, its constraints and the feature
// states reach the data model, and the base that owns the feature states and
// drives the cycles of constraint runs.
#pragma once

#include "constraintengine/constrainablefeature.h"
#include "constraintengine/featureinfo.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/notifications/observerpriority.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class AttributeValue;
class ConstraintEngineMkII;
class DeferSettingsNotifications;
class Dimension;
class FeatureChangeId;
class FeatureId;
class ListOfValuesItemId;
class ListOfValuesSettingsReference;
class RangeOfInteger;

/// Orders paths the way the feature states are kept.
struct QDENGINE_API PathConceptualLess
{
    bool operator()(const FeatureIdWithContext& o1, const FeatureIdWithContext& o2) const
    {
        return o1.ConceptuallyLessThan(o2);
    }
};
/// Orders feature states by their paths.
struct QDENGINE_API FeatureInfoPathLess
{
    bool operator()(const FeatureInfo* po1, const FeatureInfo* po2) const
    {
        return po1->GetFeatureIdWithContext().ConceptuallyLessThan(po2->GetFeatureIdWithContext());
    }
};
using FeatureInfoSet = std::set<FeatureInfo*, FeatureInfoPathLess>;

/// The interface is also a base with state: it owns the feature states (the
/// states are never removed), interns constrainable features, keeps the due
/// states per observer priority and runs them. Used on the data model's
/// thread; exceptions of the states and constraints pass through.
class QDENGINE_API IConstraintEngineMkIIHost
{
public:
    IConstraintEngineMkIIHost() = default;
    IConstraintEngineMkIIHost(const IConstraintEngineMkIIHost&) = delete;
    IConstraintEngineMkIIHost& operator=(const IConstraintEngineMkIIHost&) = delete;
    virtual ~IConstraintEngineMkIIHost();

    // Slots 1 to 43.
    virtual bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsNotStatusFeature(const FeatureId& oFeature) = 0;
    virtual bool IsConstraintEngineActive() = 0;
    virtual bool IsFeatureSupported(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsFeatureRequired(const FeatureIdWithContext& oPath) = 0;
    virtual bool SupportsUserDefinedValues(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsFeatureValueFixed(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsFeatureStateOnly(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsImmutable(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsSettingSpecified(const FeatureIdWithContext& oPath) = 0;
    virtual std::uint32_t GetNumberOfListItems(const FeatureIdWithContext& oPath) = 0;
    virtual void GetCurrentValue(SharedPtr<AttributeValue>& poValue,
                                 const FeatureIdWithContext& oPath) = 0;
    virtual void GetDefaultValue(SharedPtr<AttributeValue>& poValue,
                                 const FeatureIdWithContext& oPath) = 0;
    virtual void GetSupplementalDefaultValue(SharedPtr<AttributeValue>& poValue,
                                             const FeatureIdWithContext& oPath) = 0;
    virtual void GetAllContextsForFeature(FeatureId oFeature,
                                          std::vector<FeatureIdWithContext>& voContexts) = 0;
    virtual void GetSupportedValues(ListOfValuesSettingsReference& oValues,
                                    const FeatureIdWithContext& oPath) = 0;
    virtual void GetIntegerRanges(const FeatureIdWithContext& oPath,
                                  std::vector<RangeOfInteger>& voRanges) = 0;
    virtual void GetDimensionRange(const FeatureIdWithContext& oPath, Dimension& oLower,
                                   Dimension& oUpper) = 0;
    virtual std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotifications() = 0;
    virtual void SetCurrentValue(const FeatureIdWithContext& oPath, const AttributeValue& oValue,
                                 std::uint32_t uiConstraintNumber) = 0;
    virtual void SetSpecified(const FeatureIdWithContext& oPath, bool fSpecified,
                              std::uint32_t uiConstraintNumber, bool fNotify) = 0;
    virtual void SetListOfOptionValues(const FeatureIdWithContext& oPath,
                                       const std::vector<ValueId>& voValues, bool fReplace) = 0;
    /// Stores the engine; nothing for the engine already held.
    virtual void SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& poEngine);
    virtual void GetJobLevelFeatureInfo(SharedPtr<FeatureInfo>& poState,
                                        const FeatureIdWithContext& oPath) = 0;
    virtual void OnFeatureInfoCreated(FeatureInfo& oState) = 0;
    virtual void ScheduleConstraintRun(DataModelIds::ObserverPriorityEnum ePriority,
                                       bool fFirst) = 0;
    virtual void NotifyFeatureChange(const SharedSettingIdWithContextPtr& poPath,
                                     const FeatureChangeId& oChange) = 0;
    virtual void RemoveListOfRangesCapability(const FeatureIdWithContext& oPath,
                                              const std::vector<RangeOfInteger>& voRanges) = 0;
    virtual void RemoveOptionsCapability(const FeatureIdWithContext& oPath,
                                         const std::vector<ValueId>& voValues) = 0;
    virtual void RemoveFeatureCapability(const FeatureIdWithContext& oPath) = 0;
    virtual void AddRequiredFeatureToParent(const FeatureIdWithContext& oPath) = 0;
    virtual void AddDimensionRangeCapability(const FeatureIdWithContext& oPath,
                                             const Dimension& oLower, const Dimension& oUpper) = 0;
    virtual void AddIntegerRangeCapability(const FeatureIdWithContext& oPath, int iLower,
                                           int iUpper) = 0;
    virtual void FillFeatureOrder(ConstraintEngineMkII& oEngine) = 0;
    virtual void FindSpecialPageContext(FeatureIdWithContext& oResult,
                                        const FeatureIdWithContext& oKey,
                                        const FeatureIdWithContext& oPath, bool& fSkipped,
                                        bool fAcceptUnsupported) = 0;
    virtual bool IsFeatureRequiredForValidation(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsFeatureValueFixedForValidation(const FeatureIdWithContext& oPath) = 0;
    virtual bool IsImmutableForValidation(const FeatureIdWithContext& oPath) = 0;
    virtual int GetSpecialPageKind(const FeatureIdWithContext& oPath, int& iKind) = 0;
    virtual void GetSpecialPageFeature(FeatureIdWithContext& oResult,
                                       const FeatureIdWithContext& oKey,
                                       const FeatureIdWithContext& oPath) = 0;
    virtual void BeginMassSet() = 0;
    virtual void EndMassSet() = 0;
    virtual void Dump() const {}

    // The base's operations.
    /// The state of the path; with `fCreate` a missing one is made, with its
    /// item-0 representative and parent. Empty for value kinds without a
    /// state class.
    void GetFeatureInfo(SharedPtr<FeatureInfo>& poState, const FeatureIdWithContext& oPath,
                        bool fCreate);
    /// Replaces the caller's feature by the equal instance already kept, or
    /// keeps the caller's; either way it gets the engine.
    void RegisterConstrainableFeature(SharedPtr<ConstrainableFeature>& poFeature);
    void MarkFeatureChanged(FeatureInfo& oState);
    /// Changes of the current settings; the vector is emptied.
    void ProcessChangedFeatures(std::vector<const FeatureIdWithContext*>& vpoPaths);
    void RunConstraintsAtPriority(DataModelIds::ObserverPriorityEnum ePriority);
    void CompleteConstraintCycle();
    void ProcessListItemsDeleted(const FeatureIdWithContext& oList,
                                 const std::vector<ListOfValuesItemId>& voDeleted);
    void ProcessListItemsReordered(
        const FeatureIdWithContext& oList,
        const std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>& voMoves);

    // Accessors.
    bool IsBeforeConstraints() const { return m_fBeforeConstraints; }
    void SetBeforeConstraints(bool f) { m_fBeforeConstraints = f; }
    bool IsEarlyRun() const { return m_fEarlyRun; }
    using FeatureInfoMap =
        std::map<FeatureIdWithContext, SharedPtr<FeatureInfo>, PathConceptualLess>;
    const FeatureInfoMap& GetFeatureInfos() const { return m_oStates; }

private:
    /// Files a state made without the further steps of GetFeatureInfo.
    SharedPtr<FeatureInfo> CreateBare(const FeatureIdWithContext& oPath);
    /// Gives the states the new item ids (old id -> new id) and files them
    /// again everywhere they are kept by path; the states of `oMarked` are
    /// told their value changed and marked changed.
    void Rekey(const FeatureIdWithContext& oList,
               const std::map<std::uint32_t, std::uint32_t>& oNewIds,
               const std::set<std::uint32_t>& oMarked);

    SharedPtr<ConstraintEngineMkII> m_poEngine{static_cast<ConstraintEngineMkII*>(nullptr), false};
    FeatureInfoMap m_oStates;
    FeatureInfoSet m_oPreConstraintChanged;
    /// The states given the user-change priority in this cycle.
    std::vector<SharedPtr<FeatureInfo>> m_voUserChanged;
    struct ConstrainableFeatureLess
    {
        bool operator()(const SharedPtr<ConstrainableFeature>& po1,
                        const SharedPtr<ConstrainableFeature>& po2) const
        {
            return *po1 < *po2;
        }
    };
    std::set<SharedPtr<ConstrainableFeature>, ConstrainableFeatureLess> m_oConstrainableFeatures;
    std::map<DataModelIds::ObserverPriorityEnum, FeatureInfoSet> m_oDue;
    bool m_fBeforeConstraints = true;
    bool m_fEarlyRun = true;
};
