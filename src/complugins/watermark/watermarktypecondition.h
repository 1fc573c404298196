// WatermarkTypeCondition: vdrv-watermark compared with the watermarks of one
// type in the user's store; its set of values comes from the owning feature
// when the engine specializes it and follows the store as it changes.
#pragma once

#include "constraintengine/simplecondition.h"

class WatermarkVerticalFeature;

class WatermarkTypeCondition final : public MultiValueCondition
{
public:
    /// The types a condition selects.
    enum TypeEnum : int
    {
        TYPE_TEXT = 0,
        TYPE_BITMAP = 1,
        TYPE_ANY = 2,
    };

    WatermarkTypeCondition(const ConstrainableFeature& oFeature,
                           DataModelIds::tagComparisonEnum eComparison, int iType,
                           WatermarkVerticalFeature& oOwner, const ConditionOptions& oOptions);
    WatermarkTypeCondition(const WatermarkTypeCondition& oOther) = default;
    ~WatermarkTypeCondition() override = default;

    int GetWatermarkType() const { return m_iType; }

    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    void Dump(bool /*fVerbose*/, std::uint64_t /*uiIndent*/) const override {}

private:
    int m_iType;
    WatermarkVerticalFeature* m_poOwner;  ///< not owned
};
