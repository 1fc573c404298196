#include "datamodel/attributes/listofvaluesitemid.h"

CVString ListOfValuesItemId::GetAsCpssString() const
{
    return CVString(u"value");
}

std::unique_ptr<AttributeId> ListOfValuesItemId::Clone() const
{
    return std::make_unique<ListOfValuesItemId>(*this);
}

bool ListOfValuesItemId::IsEqual(const AttributeId& oOther) const
{
    return oOther.GetAttributeIdEnum() == ATTRIBUTE_ID_LIST_ITEM &&
           static_cast<const ListOfValuesItemId&>(oOther).m_uIndex == m_uIndex;
}

bool ListOfValuesItemId::LessThan(const AttributeId& oOther) const
{
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_LIST_ITEM)
        return AttributeId::operator<(oOther);
    return m_uIndex < static_cast<const ListOfValuesItemId&>(oOther).m_uIndex;
}

CVString ListOfValuesItemId::GetDumpDisplayString(bool /*fVerbose*/) const
{
    return CVString::Format(u"ListOfValuesItemId %ld", static_cast<std::int32_t>(m_uIndex));
}
