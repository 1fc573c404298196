// IConditionMkII: the boolean test every constraint is written with. The
// engine clones conditions, binds them to the per-feature states, evaluates
// them after every change and asks them to rectify the settings.
#pragma once

#include "constraintengine/featurepriority.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/notifications/observerpriority.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <utility>
#include <vector>

class Condition;
class ConstraintEngineMkII;
class ConstraintMkII;
class FeatureId;
class FeatureIdWithContext;
class FeatureInfo;

namespace DataModelIds
{
/// What a condition evaluates to, and what a rectification asks for. Stored
/// in constraint files; never renumber.
enum ConditionStateEnum : std::int32_t
{
    CONDITION_FALSE = 0,
    CONDITION_ALWAYS_FALSE = 1,
    CONDITION_TRUE = 2,
    CONDITION_ALWAYS_TRUE = 3,
    CONDITION_TRUE_BY_JOB_LEVEL_VALUE = 4,
    CONDITION_NOT_APPLICABLE = 5,
};
/// The comparison of a simple condition; the names are the display texts.
/// Stored in constraint files; never renumber.
enum tagComparisonEnum : std::int32_t
{
    EQUAL_TO = 27001,
    NOT_EQUAL_TO = 27002,
    LESS_THAN = 27003,
    GREATER_THAN = 27004,
    LESS_THAN_OR_EQUAL_TO = 27005,
    GREATER_THAN_OR_EQUAL_TO = 27006,
    EQUAL_TO_INVERSE_OF = 27007,
    NOT_EQUAL_TO_INVERSE_OF = 27008,
    CONTAINS = 27009,
    DOES_NOT_CONTAIN = 27010,
};
/// Whether a set names what is included or what is excluded. Stored; never
/// renumber.
enum tagSetIncludeOrExcludeEnum : std::int32_t
{
    SET_INCLUDE = 28001,
    SET_EXCLUDE = 28002,
};
/// Where a feature stands in a constraint.
enum FeatureParticipationInConstraintEnum : std::int32_t
{
    FEATURE_IN_TRIGGER = 0,
    FEATURE_IN_TARGET = 1,
    FEATURE_NOT_PARTICIPATING = 2,
};
}  // namespace DataModelIds

/// The feature states one constrainable feature stands for, with a cursor
/// into them that the expansion of a definition moves.
struct RepresentedFeature
{
    std::vector<SharedPtr<FeatureInfo>> vpoStates;
    std::size_t uCursor = 0;
};
using SharedRepresentedFeature = SharedPtr<RepresentedFeature>;

/// Abstract base of every condition. Conditions are used on the thread that
/// owns the data model and report no errors of their own: unsupported
/// features and values show in the executable state and the evaluation
/// override.
class QDENGINE_API IConditionMkII
{
public:
    /// The concrete class; tested instead of run-time type information.
    /// Stored with conditions; never renumber.
    enum DerivedClassEnum : std::int32_t
    {
        DCE_SIMPLE_CONDITION = 10,
        DCE_MULTI_VALUE_CONDITION = 11,
        DCE_FEATURE_RELATION_CONDITION = 12,
        DCE_COMPLEX_CONDITION = 13,
        DCE_DISABLE_CONDITION = 14,
        DCE_MEDIA_SIZE_RANGE_CONDITION = 15,
        DCE_MEDIA_SIZE_TYPE_CONDITION = 16,
        DCE_TRAY_TYPE_CONDITION = 17,
        DCE_CALCULATED_CONDITION = 18,
        DCE_WATERMARK_TYPE_CONDITION = 19,
    };
    enum ConditionEvaluationOverrideEnum : std::int32_t
    {
        CEO_NO_OVERRIDE = 40,
        CEO_EVALUATE_AS_TRUE = 41,
        CEO_EVALUATE_AS_FALSE = 42,
    };
    enum ValueChangeEnum : std::int32_t
    {
        VCE_NOT_CHANGED = 50,
        VCE_PARTLY_CHANGED = 51,
        VCE_CHANGED = 52,
    };
    enum ConditionExecutableStateEnum : std::int32_t
    {
        CES_EXECUTABLE = 60,
        CES_OVERRIDDEN_FEATURE_UNSUPPORTED = 61,
        CES_OVERRIDDEN_ONLY_UNSUPPORTED_VALUES = 62,
        CES_INVALID_FEATURE_UNSUPPORTED = 63,
        CES_INVALID_ONLY_UNSUPPORTED_VALUES = 64,
    };
    enum RectifyConditionEnum : std::int32_t
    {
        RCE_FORCE = 30,
        RCE_TRY = 31,
    };
    enum RectifyConditionResultEnum : std::int32_t
    {
        RCR_RECTIFIED = 20,
        RCR_NOT_RECTIFIED = 21,
    };

    explicit IConditionMkII(DerivedClassEnum eClass) : m_eDerivedClass(eClass) {}
    /// Copies only the class code: no engine, no override.
    IConditionMkII(const IConditionMkII& oOther) : m_eDerivedClass(oOther.m_eDerivedClass) {}
    IConditionMkII& operator=(const IConditionMkII& oOther)
    {
        if (this != &oOther)
            m_eDerivedClass = oOther.m_eDerivedClass;
        return *this;
    }
    virtual ~IConditionMkII() = default;

    virtual bool DoesFeatureParticipate(const FeatureIdWithContext& oPath) const = 0;
    virtual bool DoesContextParticipate(const FeatureIdWithContext& oContext) const = 0;
    virtual bool IsConditionInvalidDueToUnsupportedFeatures() = 0;
    virtual bool DoesConditionReferenceUnsupportedFeatures() const = 0;
    virtual ConditionExecutableStateEnum GetConditionExecutableState() = 0;
    virtual bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() = 0;
    virtual bool CanCapabilityConstraintIncludeThisCondition(
        ConstraintEngineMkII& oEngine) const = 0;
    virtual bool AreFeaturesApplicable() const = 0;
    virtual ValueChangeEnum IsValueChanged() = 0;
    virtual void GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const = 0;
    virtual void Initialize(ConstraintEngineMkII* poEngine,
                            DataModelIds::ObserverPriorityEnum ePriority) = 0;
    virtual DataModelIds::ConditionStateEnum EvaluateCondition() = 0;
    /// `oPriority` and `poFailed` are in-out: a complex condition reports the
    /// member whose rectification failed and its priority there.
    virtual RectifyConditionResultEnum AttemptToRectifyCondition(
        DataModelIds::ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
        RectifyConditionEnum eHow, FeaturePriority& oPriority,
        SharedPtr<IConditionMkII>& poFailed) = 0;
    virtual FeaturePriority GetLowestNaturalPriority() = 0;
    virtual FeaturePriority GetLowestPriority() = 0;
    virtual void GetRepresentedFeatures(
        std::vector<SharedRepresentedFeature>& vpoFeatures) const = 0;
    virtual void Specialize(ConstraintMkII* poConstraint,
                            const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                            std::uint32_t& uIndex, bool fIsTrigger) = 0;
    /// A copy sharing the bindings.
    virtual SharedPtr<IConditionMkII> Clone() const = 0;
    /// A fresh condition from the same arguments; nothing bound.
    virtual SharedPtr<IConditionMkII> CloneToPreSpecializeState() const = 0;
    virtual bool IsEqual(const IConditionMkII& oOther) const = 0;
    virtual void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                  bool fFlag) = 0;
    virtual void Dump(bool /*fVerbose*/, std::uint64_t /*uiIndent*/) const {}
    virtual CVString GetValueToCompareDumpDisplayString(bool /*fVerbose*/) { return CVString(); }

    DerivedClassEnum GetDerivedClassEnum() const { return m_eDerivedClass; }
    ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_poEngine; }
    ConditionEvaluationOverrideEnum GetConditionEvaluationOverrideEnum() const
    {
        return m_eOverride;
    }
    void SetConditionEvaluationOverrideEnum(ConditionEvaluationOverrideEnum e) { m_eOverride = e; }
    /// True when the other condition's lowest natural priority is higher
    /// than this one's.
    bool HigherNaturalPriorityThan(IConditionMkII& oOther);
    /// The same with the current priorities.
    bool HigherPriorityThan(IConditionMkII& oOther);
    Condition operator|(const Condition& oOther) const;
    bool operator==(const IConditionMkII& oOther) const { return IsEqual(oOther); }

protected:
    void SetConstraintEngineMkII(ConstraintEngineMkII* poEngine) { m_poEngine = poEngine; }

private:
    DerivedClassEnum m_eDerivedClass;
    ConstraintEngineMkII* m_poEngine = nullptr;  ///< not owned; null until Initialize
    ConditionEvaluationOverrideEnum m_eOverride = CEO_NO_OVERRIDE;
};
