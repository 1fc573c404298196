// MediaSizeRangeCondition, MediaSizeTypeCondition and TrayTypeCondition:
// multi-value conditions whose value set a feature handler computes from the
// printer's capabilities.
#pragma once

#include "constraintengine/iconditionvalsethandlers.h"
#include "constraintengine/simplecondition.h"
#include "datamodel/pagesizes/pagesizetype.h"
#include "utilities/utilitiesdll/dimension.h"

#include <vector>

/// The media-size options whose size lies in a range. Its order compares
/// each bound as whole thousandths of a millimetre, so it is a strict weak
/// order and equal conditions share one handler entry.
class QDENGINE_API MediaSizeRangeCondition : public MultiValueCondition
{
public:
    MediaSizeRangeCondition(const ConstrainableFeature& oFeature,
                            DataModelIds::tagComparisonEnum eComparison,
                            const Dimension& oMinProcess, const Dimension& oMaxProcess,
                            const Dimension& oMinCross, const Dimension& oMaxCross,
                            IMediaSizeRangeConditionHandler& oHandler,
                            const ConditionOptions& oOptions,
                            DerivedClassEnum eClass = DCE_MEDIA_SIZE_RANGE_CONDITION);
    MediaSizeRangeCondition(const MediaSizeRangeCondition& oOther) = default;
    ~MediaSizeRangeCondition() override = default;

    const Dimension& GetMinProcessDimension() const { return m_oMinProcess; }
    const Dimension& GetMaxProcessDimension() const { return m_oMaxProcess; }
    const Dimension& GetMinCrossProcessDimension() const { return m_oMinCross; }
    const Dimension& GetMaxCrossProcessDimension() const { return m_oMaxCross; }
    /// The bound feature path, or media-col with item 168 before binding.
    SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;

    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    bool operator==(const MediaSizeRangeCondition& oOther) const;
    bool operator<(const MediaSizeRangeCondition& oOther) const;

private:
    Dimension m_oMinProcess, m_oMaxProcess, m_oMinCross, m_oMaxCross;
    IMediaSizeRangeConditionHandler* m_poHandler;  ///< not owned
};

/// The media-size options of certain page-size kinds; a combined kind is
/// stored as its members.
class QDENGINE_API MediaSizeTypeCondition : public MultiValueCondition
{
public:
    MediaSizeTypeCondition(const ConstrainableFeature& oFeature,
                           DataModelIds::tagComparisonEnum eComparison,
                           DataModelIds::PageSizeTypeEnum eKind,
                           IMediaSizeTypeConditionHandler& oHandler,
                           const ConditionOptions& oOptions,
                           DerivedClassEnum eClass = DCE_MEDIA_SIZE_TYPE_CONDITION);
    MediaSizeTypeCondition(const ConstrainableFeature& oFeature,
                           DataModelIds::tagComparisonEnum eComparison,
                           const std::vector<DataModelIds::PageSizeTypeEnum>& veKinds,
                           IMediaSizeTypeConditionHandler& oHandler,
                           const ConditionOptions& oOptions,
                           DerivedClassEnum eClass = DCE_MEDIA_SIZE_TYPE_CONDITION);
    MediaSizeTypeCondition(const MediaSizeTypeCondition& oOther) = default;
    ~MediaSizeTypeCondition() override = default;

    const std::vector<DataModelIds::PageSizeTypeEnum>& GetPageSizeTypes() const
    {
        return m_veKinds;
    }
    /// The one kind the vector stands for; the single element otherwise.
    DataModelIds::PageSizeTypeEnum GetPageSizeType() const;
    SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;

    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    bool operator==(const MediaSizeTypeCondition& oOther) const;
    bool operator<(const MediaSizeTypeCondition& oOther) const;

private:
    std::vector<DataModelIds::PageSizeTypeEnum> m_veKinds;
    IMediaSizeTypeConditionHandler* m_poHandler;  ///< not owned
};

/// The trays that meet a criterion: 0 by the media type they hold, 1 by the
/// tray itself.
class QDENGINE_API TrayTypeCondition final : public MultiValueCondition
{
public:
    TrayTypeCondition(const ConstrainableFeature& oFeature,
                      DataModelIds::tagComparisonEnum eComparison, std::uint32_t uiCriterion,
                      ITrayMediaTypeHandler& oHandler, const ConditionOptions& oOptions);
    TrayTypeCondition(const TrayTypeCondition& oOther) = default;
    ~TrayTypeCondition() override = default;

    std::uint32_t GetTrayCriterion() const { return m_uiCriterion; }
    /// The bound feature path, or media-col with item 193 before binding.
    SharedPtr<FeatureIdWithContext> GetTrayOptionFeature() const;

    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;

private:
    std::uint32_t m_uiCriterion;
    ITrayMediaTypeHandler* m_poHandler;  ///< not owned
};
