#include "datamodel/attributes/optionvalue.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

namespace
{

std::unique_ptr<AttributeId> OrUnsetValue(std::unique_ptr<AttributeId> poId)
{
    if (poId == nullptr)
        return std::make_unique<ValueId>(DataModelIds::VAL_UNSPECIFIED);
    return poId;
}

}  // namespace

OptionValue::OptionValue()
    : AttributeValue(AVTE_OPTION, false),
      m_poId(new ValueId(DataModelIds::VAL_UNSPECIFIED)),
      m_poIdObject(m_poId.Get())
{
    KeepIdFacts();
}

OptionValue::OptionValue(std::unique_ptr<AttributeId> poId)
    : AttributeValue(AVTE_OPTION, false),
      m_poId(OrUnsetValue(std::move(poId)).release()),
      m_poIdObject(m_poId.Get())
{
    KeepIdFacts();
    StoreIsSpecified(!IsValUnspecified(*m_poId));
}

OptionValue::OptionValue(const SharedAttributeIdPtr& poId)
    : AttributeValue(AVTE_OPTION, false), m_poId(poId)
{
    if (m_poId.Get() == nullptr)
        m_poId.Reset(new ValueId(DataModelIds::VAL_UNSPECIFIED));
    m_poIdObject = m_poId.Get();
    KeepIdFacts();
    StoreIsSpecified(!IsValUnspecified(*m_poId));
}

OptionValue::OptionValue(const AttributeId& oId)
    : AttributeValue(AVTE_OPTION, false), m_poId(oId.Clone().release()), m_poIdObject(m_poId.Get())
{
    KeepIdFacts();
    StoreIsSpecified(!IsValUnspecified(*m_poId));
}

OptionValue::OptionValue(const OptionValue& oOther)
    : AttributeValue(oOther), m_poId(oOther.m_poId->Clone().release()), m_poIdObject(m_poId.Get())
{
    KeepIdFacts();
}

OptionValue& OptionValue::operator=(const OptionValue& oOther)
{
    if (&oOther == this)
        return *this;
    const ChangeScope oChange(*this);
    std::unique_ptr<AttributeId> poClone = oOther.m_poId->Clone();
    StoreIsSpecified(oOther.IsSpecified());
    m_poId.Reset(poClone.release());
    m_poIdObject = m_poId.Get();
    KeepIdFacts();
    return *this;
}

void OptionValue::KeepIdFacts()
{
    m_eIdKind = m_poIdObject->GetAttributeIdEnum();
    m_eIdValue = m_eIdKind == AttributeId::ATTRIBUTE_ID_VALUE
                     ? static_cast<const ValueId&>(*m_poIdObject).GetValueEnum()
                     : DataModelIds::VAL_UNSPECIFIED;
}

bool OptionValue::IsValUnspecified(const AttributeId& oId)
{
    return oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_VALUE &&
           static_cast<const ValueId&>(oId).GetValueEnum() == DataModelIds::VAL_UNSPECIFIED;
}

CVString OptionValue::GetAsCpssString() const
{
    return m_poId->GetAsCpssString();
}

std::unique_ptr<AttributeValue> OptionValue::Clone() const
{
    return std::unique_ptr<AttributeValue>(new OptionValue(*this));
}

bool OptionValue::IsEqual(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_OPTION || oOther.IsSpecified() != IsSpecified())
        return false;
    return m_poId->IsEqual(*static_cast<const OptionValue&>(oOther).m_poId);
}

bool OptionValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_OPTION)
        return false;
    *this = static_cast<const OptionValue&>(oOther);
    return true;
}

bool OptionValue::LessThan(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_OPTION)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    return m_poId->LessThan(*static_cast<const OptionValue&>(oOther).m_poId);
}

CVString OptionValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: %s", AttributeValue::GetDumpDisplayString(fVerbose),
                            m_poId->GetDumpDisplayString(fVerbose));
}

bool OptionValue::OkToSetToSpecified() const
{
    return !IsValUnspecified(*m_poId);
}

bool OptionValue::operator==(const OptionValue& oOther) const
{
    return IsSpecified() == oOther.IsSpecified() && m_poId->IsEqual(*oOther.m_poId);
}

bool OptionValue::operator<(const OptionValue& oOther) const
{
    return m_poId->LessThan(*oOther.m_poId);
}

const ValueId& OptionValue::GetValueIdValueStaticCast() const
{
    return static_cast<const ValueId&>(*m_poIdObject);
}

const FeatureId& OptionValue::GetFeatureIdValueStaticCast() const
{
    return static_cast<const FeatureId&>(*m_poIdObject);
}

const ValueId& OptionValue::GetValueIdValue() const
{
    if (m_poId->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_VALUE)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<const ValueId&>(*m_poId);
}

SharedAttributeIdPtr OptionValue::GetValueIdValueAsSharedPtr() const
{
    if (m_poId->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_VALUE)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return m_poId;
}

SharedPtr<ValueId> OptionValue::GetValueIdValueAsSharedPtr(SharedPtrStaticCastEnum) const
{
    return m_poId.StaticCast<ValueId>();
}

SharedPtr<FeatureId> OptionValue::GetFeatureIdValueAsSharedPtr(SharedPtrStaticCastEnum) const
{
    return m_poId.StaticCast<FeatureId>();
}

const FeatureId& OptionValue::GetFeatureIdValue() const
{
    if (m_poId->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<const FeatureId&>(*m_poId);
}

SharedAttributeIdPtr OptionValue::GetFeatureIdValueAsSharedPtr() const
{
    if (m_poId->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return m_poId;
}

ValueId OptionValue::GetValueIdValueIncludeUnspecified() const
{
    if (m_poId->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_VALUE)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    if (!IsSpecified())
        return ValueId(DataModelIds::VAL_UNSPECIFIED);
    return static_cast<const ValueId&>(*m_poId);
}

void OptionValue::SetValue(std::unique_ptr<AttributeId> poId)
{
    poId = OrUnsetValue(std::move(poId));
    const ChangeScope oChange(*this);
    const bool fSpecified = !IsValUnspecified(*poId);
    m_poId.Reset(poId.release());
    m_poIdObject = m_poId.Get();
    KeepIdFacts();
    SetIsSpecified(fSpecified);
}
