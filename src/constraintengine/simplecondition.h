// SimpleCondition: the base of every condition that tests one constrainable
// feature with a comparison under condition options.
#pragma once

#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconditionmkii.h"
#include "constraintengine/valset.h"

/// Holds its constrainable feature, bound feature state, options and
/// comparison by shared pointers, so that a Clone shares all of them. The
/// comparison itself is made by the bound feature state. One thread at a time.
class QDENGINE_API SimpleCondition : public IConditionMkII
{
public:
    SimpleCondition(const ConstrainableFeature& oFeature,
                    DataModelIds::tagComparisonEnum eComparison, const ConditionOptions& oOptions,
                    DerivedClassEnum eClass);
    SimpleCondition(const SimpleCondition& oOther) = default;
    ~SimpleCondition() override = default;

    DataModelIds::tagComparisonEnum GetComparisonEnum() const { return m_eComparison; }
    const ConditionOptions& GetConditionOptions() const { return *m_poOptions; }
    const ConstrainableFeature& GetConstrainableFeature() const { return *m_poFeature; }
    const SharedPtr<FeatureInfo>& GetFeatureInfo() const { return m_poState; }

    /// The inverse of the table; any other value inverts to 27002.
    static DataModelIds::tagComparisonEnum GetInverseComparisonEnum(
        DataModelIds::tagComparisonEnum eComparison);
    /// "EQUAL_TO" ...; "[not cached]!" outside the table.
    static CVString GetDebugDisplayStringForComparisonEnum(
        DataModelIds::tagComparisonEnum eComparison);
    /// A request of 1 or 3 under a restriction that may remove capabilities.
    static bool IsCapabilityConstraint(DataModelIds::ConditionStateEnum eRequest,
                                       const ConstraintMkII* poConstraint);

    bool DoesFeatureParticipate(const FeatureIdWithContext& oPath) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& oContext) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& oEngine) const override;
    bool AreFeaturesApplicable() const override;
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const override;
    void Initialize(ConstraintEngineMkII* poEngine,
                    DataModelIds::ObserverPriorityEnum ePriority) override;
    FeaturePriority GetLowestNaturalPriority() override;
    FeaturePriority GetLowestPriority() override;
    void GetRepresentedFeatures(std::vector<SharedRepresentedFeature>& vpoFeatures) const override;
    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag) override;

protected:
    void SetTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum eTreatment);
    /// Sets the treatment of unspecified when the options leave it unset.
    void SetDefaultTreatmentOfUnspecified(bool fValuesHoldUnspecified);
    /// Passes a true result through the treatment if only unsupported values
    /// are involved, setting the override.
    bool ApplyOnlyUnsupportedValuesTreatment(bool fOnlyUnsupported);
    /// The executable state of a condition whose second feature (or one of
    /// its operands) is unsupported, by the interpreted treatment of
    /// unsupported features; sets the evaluation override to match.
    ConditionExecutableStateEnum GetStateForUnsupportedSecondFeature();

    SharedPtr<ConstrainableFeature> m_poFeature;
    SharedPtr<FeatureInfo> m_poState;  ///< empty until Specialize
    SharedPtr<ConditionOptions> m_poOptions;
    DataModelIds::tagComparisonEnum m_eComparison = DataModelIds::EQUAL_TO;
};

/// Compares the feature with one value.
class QDENGINE_API SingleValueCondition : public SimpleCondition
{
public:
    SingleValueCondition(const ConstrainableFeature& oFeature,
                         DataModelIds::tagComparisonEnum eComparison,
                         const SharedPtr<AttributeValue>& poValue,
                         const ConditionOptions& oOptions);
    SingleValueCondition(const SingleValueCondition& oOther) = default;
    ~SingleValueCondition() override = default;

    const SharedPtr<AttributeValue>& GetValue() const { return m_poValue; }

    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
    DataModelIds::ConditionStateEnum EvaluateCondition() override;
    RectifyConditionResultEnum AttemptToRectifyCondition(
        DataModelIds::ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
        RectifyConditionEnum eHow, FeaturePriority& oPriority,
        SharedPtr<IConditionMkII>& poFailed) override;
    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    CVString GetValueToCompareDumpDisplayString(bool fVerbose) override;

private:
    SharedPtr<AttributeValue> m_poValue;
};

/// Compares the feature with a set of option values. Exported for subclasses
/// in other libraries.
class QDENGINE_API MultiValueCondition : public SimpleCondition
{
public:
    /// When the feature is an option feature and the options' treatment of
    /// unspecified asks for it (27002 with 1, 27001 with 0), 5001 joins the
    /// condition's own copy of the set.
    MultiValueCondition(const ConstrainableFeature& oFeature,
                        DataModelIds::tagComparisonEnum eComparison, const ValSet& oValues,
                        const ConditionOptions& oOptions,
                        DerivedClassEnum eClass = DCE_MULTI_VALUE_CONDITION);
    MultiValueCondition(const MultiValueCondition& oOther) = default;
    ~MultiValueCondition() override = default;

    const SharedPtr<ValSet>& GetValSet() const { return m_poValues; }
    void SetValSet(const SharedPtr<ValSet>& poValues) { m_poValues = poValues; }

    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
    DataModelIds::ConditionStateEnum EvaluateCondition() override;
    RectifyConditionResultEnum AttemptToRectifyCondition(
        DataModelIds::ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
        RectifyConditionEnum eHow, FeaturePriority& oPriority,
        SharedPtr<IConditionMkII>& poFailed) override;
    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    CVString GetValueToCompareDumpDisplayString(bool fVerbose) override;

private:
    SharedPtr<ValSet> m_poValues;
};
