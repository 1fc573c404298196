// FeatureInfo: the engine's record of one feature path. It caches what the
// engine keeps asking the data model, ranks the feature, remembers its
// previous value and records which constraints disable it.
#pragma once

#include "constraintengine/conditionoptions.h"
#include "constraintengine/featurepriority.h"
#include "constraintengine/iconditionmkii.h"
#include "constraintengine/interpretedstate.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/observerpriority.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class ConstraintEngineMkII;
class ConstraintMkII;
class IConstraintEngineMkIIHost;
class IConstraintMsgRequest;
class ListOfValuesItemId;
class ValSet;

/// Orders engine constraints by their running number, so that what depends
/// on the order of a set never depends on heap addresses.
struct QDENGINE_API ConstraintNumberLess
{
    bool operator()(const ConstraintMkII* po1, const ConstraintMkII* po2) const;
};
using ConstraintSet = std::set<const ConstraintMkII*, ConstraintNumberLess>;

/// Abstract; one subclass per kind of value. Created once per path by the
/// host base and kept for the life of the data model. Reports no errors of
/// its own; exceptions of the data model pass through. Used on the data
/// model's thread.
class QDENGINE_API FeatureInfo
{
public:
    /// Stored with no file, but conditions test it; never renumber.
    enum FeatureInfoKindEnum : std::int32_t
    {
        FIK_BOOLEAN = 0,
        FIK_CONTEXT = 1,
        FIK_DIMENSION = 2,
        FIK_INTEGER = 3,
        FIK_OPTION = 4,
        FIK_MULTI_OPTION = 5,
        FIK_STRING = 6,
        FIK_BYTES = 7,
        FIK_DATETIME = 8,
    };
    /// Candidate classes of the value searches.
    enum : std::int32_t
    {
        CAND_FAILS = 0,
        CAND_FREE = 1,
        CAND_RESTRICTED = 2,
        CAND_DEFAULT_RESTRICTED = 3,
    };
    /// Tri-state caches.
    enum : std::uint32_t
    {
        TRI_UNASKED = 1,
        TRI_NO = 2,
        TRI_YES = 3,
    };
    /// A comparison's answer.
    enum : std::int32_t
    {
        CMP_FALSE = 0,
        CMP_TRUE = 1,
        CMP_TRUE_FIXED = 2,
        CMP_FALSE_FIXED = 3,
        CMP_TRUE_BY_JOB_LEVEL = 4,
        CMP_NOT_DECIDED = 5,
    };

    /// Asks the host for the job-level record.
    FeatureInfo(FeatureInfoKindEnum eKind, const FeatureIdWithContext& oPath,
                ConstraintEngineMkII* poEngine);
    FeatureInfo(const FeatureInfo&) = delete;
    FeatureInfo& operator=(const FeatureInfo&) = delete;
    virtual ~FeatureInfo();

    /// The record for the path's value kind, or an empty pointer for kinds
    /// without a record.
    static SharedPtr<FeatureInfo> CreateFeatureInfo(const FeatureIdWithContext& oPath,
                                                    ConstraintEngineMkII* poEngine);

    // Slots.
    virtual bool IsValueSupported(const SharedPtr<AttributeValue>& poValue) = 0;
    virtual void OnValueChanged();
    virtual void ResetCachedStatesAndPriority();
    virtual void ResetCapabilityCaches();
    virtual void ClearPreviousValue();
    virtual std::int32_t EvaluateComparison(DataModelIds::tagComparisonEnum eComparison,
                                            const SharedPtr<AttributeValue>& poValue,
                                            const ConditionOptions& oOptions) = 0;
    virtual bool AttemptToRectify(DataModelIds::ConditionStateEnum eState,
                                  DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue,
                                  const ConditionOptions& oOptions,
                                  const ConstraintMkII* poConstraint, bool fKeepValue,
                                  bool fMustRectify, bool fTransient,
                                  FeaturePriority& oBlockingPriority) = 0;
    /// `eMode` says whether the set names the affected values (include) or
    /// the unaffected ones (exclude).
    virtual void ApplyDisableCondition(DataModelIds::ConditionStateEnum eState,
                                       const ConstraintMkII* poConstraint, const ValSet& oValues,
                                       DataModelIds::tagSetIncludeOrExcludeEnum eMode);
    virtual void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag);
    virtual void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                           const SharedPtr<AttributeValue>& poValue,
                                           const ConditionOptions& oOptions,
                                           const ConstraintMkII* poConstraint) = 0;
    virtual bool IsContainerSpecified();
    virtual bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                          const SharedPtr<AttributeValue>& poValue,
                                          const ConditionOptions& oOptions) = 0;
    virtual bool AreValuesDisabled(const ValSet& oValues,
                                   DataModelIds::tagSetIncludeOrExcludeEnum eMode);
    virtual void Dump() const {}
    virtual void InvalidateCachedValue();

    // Cached host questions, asked through the item-0 representative.
    bool AreConstraintsAllowed();
    bool IsFeatureSupported();
    bool IsFeatureRequired();
    bool SupportsUserDefinedValues();
    bool IsImmutable();
    bool IsValueSpecified();
    bool IsManagedContextParentOrListItem();

    // Values.
    /// The current value (possibly empty or unspecified); an empty list is
    /// not specified.
    SharedPtr<AttributeValue> GetSpecifiedValue();
    const SharedPtr<AttributeValue>& GetPreviousValue() const { return m_poPreviousValue; }
    /// Records only while neither of the host's two flags (before the
    /// constraints, early run) is set; an empty value, or one equal to the
    /// record, keeps the record. A value recorded clears the roll-back block.
    void RecordPreviousValue(const SharedPtr<AttributeValue>& poValue);
    SharedPtr<AttributeValue> GetDefaultValue();
    SharedPtr<AttributeValue> GetSupplementalDefaultValue();

    // Priorities.
    FeaturePriority& GetNaturalPriority();
    FeaturePriority& GetPriority();

    // Links.
    SharedPtr<FeatureInfo> GetRepresentativeFeatureInfo();
    SharedPtr<FeatureInfo> GetParentFeatureInfo();
    const SharedPtr<FeatureInfo>& GetJobLevelFeatureInfo() const { return m_poJobLevel; }
    void AddDependant(const FeatureInfo& oDependant);

    // Constraint bookkeeping.
    void RegisterConstraint(ConstraintMkII* poConstraint);
    void AddFeatureDisablingConstraint(const ConstraintMkII* poConstraint);
    void RemoveFeatureDisablingConstraint(const ConstraintMkII* poConstraint);
    void AddUnspecifiedDisablingConstraint(const ConstraintMkII* poConstraint);
    void RemoveUnspecifiedDisablingConstraint(const ConstraintMkII* poConstraint);
    void AddLightUnspecifiedConstraint(const ConstraintMkII* poConstraint);
    void RemoveLightUnspecifiedConstraint(const ConstraintMkII* poConstraint);
    /// Adds or removes; `fChanged` tells whether something visible changed
    /// (a new member, or a member with a message request added again).
    static bool UpdateConstraintSet(ConstraintSet& oSet, const ConstraintMkII* poConstraint,
                                    bool fAdd, bool& fChanged);
    void AddPostRunConstraint(const ConstraintMkII* poConstraint);
    void ReleasePostRunConstraints();
    static FeaturePriority GetLowestTriggerPriority(const ConstraintSet& oSet);

    // Evaluation helpers for the kinds.
    std::int32_t EvaluateUnspecifiedComparison(DataModelIds::tagComparisonEnum eComparison,
                                               const SharedPtr<AttributeValue>& poValue,
                                               const ConditionOptions& oOptions);
    /// The pairs of the comparison table; any other value is returned as is.
    static DataModelIds::tagComparisonEnum GetInverseComparisonEnum(
        DataModelIds::tagComparisonEnum eComparison);

    // Interpreted states for the user interface.
    SharedPtr<InterpretedState> GetFeatureInterpretedState();
    SharedPtr<InterpretedState> GetUnspecifiedInterpretedState();
    using MsgRequestMap = std::multimap<std::int32_t, SharedPtr<IConstraintMsgRequest>>;
    void CombineConstraintMessages(const MsgRequestMap& oRequests, CVString& sCbrText,
                                   CVString& sOtherText) const;

    // Accessors.
    FeatureInfoKindEnum GetFeatureInfoKindEnum() const { return m_eKind; }
    const FeatureIdWithContext& GetFeatureIdWithContext() const { return m_oPath; }
    ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_poEngine; }
    IConstraintEngineMkIIHost& GetHost() const;
    const std::vector<ConstraintMkII*>& GetConstraints() const { return m_vpoConstraints; }
    const std::set<DataModelIds::ObserverPriorityEnum>& GetConstraintPriorities() const
    {
        return m_oPriorities;
    }
    const ConstraintSet& GetFeatureDisablingConstraints() const { return m_oFeatureDisabling; }
    const ConstraintSet& GetUnspecifiedDisablingConstraints() const
    {
        return m_oUnspecifiedDisabling;
    }
    const ConstraintSet& GetLightUnspecifiedConstraints() const { return m_oLightUnspecified; }
    const ConstraintSet& GetPreferredUnspecifiedConstraints() const
    {
        return m_oPreferredUnspecified;
    }
    /// Whether the value changed in the engine's current cycle.
    bool GetValueChanged() const;
    /// Re-keys the path at the level of the list `oList` to item `uiItem`;
    /// false when the path has no item there.
    bool SetListItemId(const FeatureIdWithContext& oList, std::uint32_t uiItem);
    /// The item id of the path at the level of `oList`, or -1.
    std::int64_t GetListItemIndex(const FeatureIdWithContext& oList) const;

protected:
    /// Whether the constraint's trigger no longer holds (false, always false
    /// or not applicable): the records a state keeps for it may then go.
    static bool IsTriggerReleased(const ConstraintMkII* poConstraint);
    /// Appends text to `sText`, separated by two line feeds, unless empty or
    /// already contained.
    static void AppendText(CVString& sText, const CVString& sAdd);
    ConstraintSet& MutablePreferredUnspecified() { return m_oPreferredUnspecified; }
    ConstraintSet& MutableChangedBy() { return m_oChangedBy; }
    bool IsRollbackBlocked() const { return m_fRollbackBlocked; }
    /// Constraints of the given set in whose target this feature stands.
    bool IsInTarget(const ConstraintMkII* poConstraint) const;
    /// Tells the host that the feature's options changed their state.
    void AnnounceOptionsStateChanged();
    /// Drops what the constraint recorded: its entries of the restriction
    /// maps (announcing each map that changed) and of the preferences.
    template <class TMap>
    void EraseConstraintRecords(const ConstraintMkII* poConstraint, TMap& mRestricted,
                                TMap& mDefaultRestricted, TMap& mPreferred)
    {
        if (mRestricted.erase(poConstraint))
            AnnounceOptionsStateChanged();
        if (mDefaultRestricted.erase(poConstraint))
            AnnounceOptionsStateChanged();
        mPreferred.erase(poConstraint);
    }
    /// Empties the restriction maps (announcing each that held entries) and
    /// the preferences.
    template <class TMap>
    void ClearConstraintRecords(TMap& mRestricted, TMap& mDefaultRestricted, TMap& mPreferred)
    {
        if (!mRestricted.empty())
        {
            mRestricted.clear();
            AnnounceOptionsStateChanged();
        }
        if (!mDefaultRestricted.empty())
        {
            mDefaultRestricted.clear();
            AnnounceOptionsStateChanged();
        }
        mPreferred.clear();
    }

    std::uint32_t m_uiConstraintsAllowed = TRI_UNASKED;
    std::uint32_t m_uiSupported = TRI_UNASKED;
    std::uint32_t m_uiRequired = TRI_UNASKED;
    std::uint32_t m_uiUserDefinable = TRI_UNASKED;
    std::uint32_t m_uiImmutable = TRI_UNASKED;
    std::uint32_t m_uiStateOnly = TRI_UNASKED;
    std::uint32_t m_uiValueSpecified = TRI_UNASKED;
    std::uint32_t m_uiManagedParent = TRI_UNASKED;

private:
    /// The answer cached in `uiCache`, asked of `fnAsk` first while unasked.
    template <typename Ask>
    static bool CachedAnswer(std::uint32_t& uiCache, Ask&& fnAsk);

    /// True when this record is its own representative.
    bool IsOwnRepresentative() const;
    void AnnounceChange(DataModelIds::FeatureChangeEnum eChange);

    FeatureInfoKindEnum m_eKind;
    FeatureIdWithContext m_oPath;
    ConstraintEngineMkII* m_poEngine;  ///< not owned
    SharedPtr<AttributeValue> m_poCurrentValue;
    SharedPtr<AttributeValue> m_poPreviousValue;
    SharedPtr<AttributeValue> m_poDefaultValue;
    bool m_fDefaultFetched = false;
    SharedPtr<AttributeValue> m_poSupplementalDefaultValue;
    bool m_fSupplementalDefaultFetched = false;
    std::vector<ConstraintMkII*> m_vpoConstraints;  ///< not owned, in registration order
    std::set<DataModelIds::ObserverPriorityEnum> m_oPriorities;
    ConstraintSet m_oFeatureDisabling;
    ConstraintSet m_oUnspecifiedDisabling;
    ConstraintSet m_oLightUnspecified;
    ConstraintSet m_oPreferredUnspecified;
    ConstraintSet m_oChangedBy;  ///< constraints that changed the value (when asked to note it)
    FeaturePriority m_oNaturalPriority;
    FeaturePriority m_oPriority;
    bool m_fValueChanged = false;
    std::uint64_t m_uiChangedCycle = 0;  ///< the engine's cycle of m_fValueChanged
    bool m_fRollbackBlocked = false;     ///< the value changed outside the engine since the record
    std::uint32_t m_uiRepresentative = TRI_UNASKED;
    SharedPtr<FeatureInfo> m_poRepresentative;
    bool m_fParentFetched = false;
    SharedPtr<FeatureInfo> m_poParent;
    SharedPtr<FeatureInfo> m_poJobLevel;
    std::vector<FeatureIdWithContext> m_voDependants;
    ConstraintSet m_oPostRun;
};
