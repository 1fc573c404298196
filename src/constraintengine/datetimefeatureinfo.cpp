// DateTimeFeatureInfo: times compared by equality, and the candidates
// unspecified and the default restrictions' values.
#include "constraintengine/datetimefeatureinfo.h"

#include "datamodel/attributes/datetimevalue.h"

using namespace DataModelIds;

DateTimeFeatureInfo::DateTimeFeatureInfo(const FeatureIdWithContext& oPath,
                                         ConstraintEngineMkII* poEngine)
    : SimpleValueBaseFeatureInfo(FIK_DATETIME, oPath, poEngine)
{
}

DateTimeFeatureInfo::~DateTimeFeatureInfo() = default;

// The type checks come first because the casts are valid only for DateTimeValue; a value of
// another kind equals nothing here.
bool DateTimeFeatureInfo::AreEqualValues(const AttributeValue& oA, const AttributeValue& oB)
{
    return oA.GetAttributeValueType() == AVTE_DATETIME &&
           oB.GetAttributeValueType() == AVTE_DATETIME &&
           static_cast<const DateTimeValue&>(oA).GetDateTimeValue() ==
               static_cast<const DateTimeValue&>(oB).GetDateTimeValue();
}

SharedPtr<AttributeValue> DateTimeFeatureInfo::GetCurrentKindValue()
{
    // Filled on first use and kept until InvalidateCachedValue. A missing value or one of another
    // kind is cached as a default UtcTime, so that case is not looked up again either.
    if (!m_poCurrentValue.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        m_poCurrentValue = SharedPtr<UtcTime>(
            poValue.Get() && poValue->GetAttributeValueType() == AVTE_DATETIME
                ? new UtcTime(static_cast<const DateTimeValue&>(*poValue).GetDateTimeValue())
                : new UtcTime());
    }
    // Each call wraps the cached time in a new value object.
    return SharedPtr<AttributeValue>(new DateTimeValue(*m_poCurrentValue));
}

SharedPtr<AttributeValue> DateTimeFeatureInfo::MakeEmptyKindValue() const
{
    return SharedPtr<AttributeValue>(new DateTimeValue(UtcTime()));
}

void DateTimeFeatureInfo::InvalidateCachedValue()
{
    // Without this, GetCurrentKindValue would go on returning the old time after a change.
    m_poCurrentValue = SharedPtr<UtcTime>();
    SimpleValueBaseFeatureInfo::InvalidateCachedValue();
}

std::int32_t DateTimeFeatureInfo::TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                                    tagComparisonEnum eComparison,
                                                    const ConditionOptions& oOptions,
                                                    SharedPtr<AttributeValue>& poFound, bool)
{
    // Unspecified heads the list, ahead of the default restrictions' values. Those are added
    // whatever the last argument says, which is why that parameter has no name.
    std::vector<SharedPtr<AttributeValue>> vpoCandidates{MakeUnspecifiedOption()};
    for (const SharedPtr<AttributeValue>& po : GetDefaultRestrictionValues())
        vpoCandidates.push_back(po);
    return TryCandidates(vpoCandidates, poValue, eComparison, oOptions, poFound);
}

void DateTimeFeatureInfo::RecordUnspecifiedPreviousValue()
{
    // A default time marked unspecified stands for having had no value, while the object keeps
    // this feature's own value type.
    SharedPtr<AttributeValue> poPrevious(new DateTimeValue(UtcTime()));
    poPrevious->SetIsSpecified(false);
    RecordPreviousValue(poPrevious);
}
