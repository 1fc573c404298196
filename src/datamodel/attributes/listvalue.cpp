#include "datamodel/attributes/listvalue.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

bool ListValue::LessThan(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() == GetAttributeValueType())
        return false;
    return GetAttributeValueType() < oOther.GetAttributeValueType();
}

bool ListValue::IsEqual(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != GetAttributeValueType())
        return false;
    return IsEqualIgnoringIds(static_cast<const ListValue&>(oOther), AttributeIdIgnoreList(), true);
}

bool ListValue::ContainsSpecifiedValue() const
{
    for (auto poIterator = GetIterator(); IsValid(*poIterator); Increment(*poIterator))
    {
        const AttributeValue* poValue = GetAttribute(*poIterator)->GetAttributeValuePtr();
        if (poValue == nullptr)
            continue;
        if (poValue->IsSpecified())
            return true;
        if (poValue->IsList() && static_cast<const ListValue*>(poValue)->ContainsSpecifiedValue())
            return true;
    }
    return false;
}

ListValue& ListValue::AddListAttribute(AttributeId& oId, AttributeValueEnum eKind)
{
    std::unique_ptr<AttributeValue> poValue = AttributeValueFactory::CreateAttributeValue(eKind);
    if (!poValue->IsList())
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    auto* poList = static_cast<ListValue*>(poValue.get());

    const ChangeScope oChange(*this);
    Attribute* poAdded = AddAttribute(std::make_unique<Attribute>(oId, std::move(poValue)));
    const AttributeId& oAddedId = *poAdded->GetAttributeIdPtr();
    if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM && !oAddedId.IsEqual(oId))
    {
        static_cast<ListOfValuesItemId&>(oId).SetItemIndex(
            static_cast<const ListOfValuesItemId&>(oAddedId).GetItemIndex());
    }
    poList->ProcessTransactorChange(poAdded);
    return *poList;
}
