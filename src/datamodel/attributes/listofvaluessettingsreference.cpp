#include "datamodel/attributes/listofvaluessettingsreference.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/optionvalue.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>

const ListOfValues* ListOfValuesSettingsReference::OwnEmptyList()
{
    if (!m_oOwnEmptyList.has_value())
        m_oOwnEmptyList.emplace();
    return &*m_oOwnEmptyList;
}

ListOfValuesSettingsReference::ListOfValuesSettingsReference() : m_poList(OwnEmptyList()) {}

ListOfValuesSettingsReference::ListOfValuesSettingsReference(const ListOfValues* poList, bool fFlag)
    : m_poList(poList != nullptr ? poList : OwnEmptyList()), m_fFlag(fFlag)
{
}

ListOfValuesSettingsReference::ListOfValuesSettingsReference(const SharedPtr<ListOfValues>& poList,
                                                             bool fFlag)
    : m_poList(nullptr), m_fFlag(fFlag)
{
    if (poList.Get() != nullptr)
    {
        m_poSharedList.emplace(poList);
        m_poList = poList.Get();
    }
    else
        m_poList = OwnEmptyList();
}

ListOfValuesSettingsReference::ListOfValuesSettingsReference(
    const ListOfValues* poList, bool fFlag, const DataModelIds::tagValueEnum* peValues,
    std::uint32_t uCount)
    : ListOfValuesSettingsReference(poList, fFlag)
{
    if (uCount > MAX_CARRIED_VALUES)
        return;
    std::copy_n(peValues, uCount, m_aeCarried);
    m_uCarried = uCount;
}

ListOfValuesSettingsReference::ListOfValuesSettingsReference(
    const ListOfValuesSettingsReference& oOther)
    : m_poSharedList(oOther.m_poSharedList),
      m_poList(oOther.IsOwnEmptyList() ? OwnEmptyList() : oOther.m_poList),
      m_fFlag(oOther.m_fFlag),
      m_uCarried(oOther.m_uCarried)
{
    if (m_uCarried != NOT_CARRIED)
        std::copy_n(oOther.m_aeCarried, m_uCarried, m_aeCarried);
}

ListOfValuesSettingsReference& ListOfValuesSettingsReference::operator=(
    const ListOfValuesSettingsReference& oOther)
{
    if (&oOther == this)
        return *this;
    m_poSharedList = oOther.m_poSharedList;
    m_poList = oOther.IsOwnEmptyList() ? OwnEmptyList() : oOther.m_poList;
    m_fFlag = oOther.m_fFlag;
    m_uCarried = oOther.m_uCarried;
    if (m_uCarried != NOT_CARRIED)
        std::copy_n(oOther.m_aeCarried, m_uCarried, m_aeCarried);
    return *this;
}

std::unique_ptr<ListOfValuesSettingsReferenceIterator> ListOfValuesSettingsReference::GetIterator()
    const
{
    return std::make_unique<ListOfValuesSettingsReferenceIterator>(m_poList->GetIterator());
}

void ListOfValuesSettingsReference::Increment(
    ListOfValuesSettingsReferenceIterator& oIterator) const
{
    m_poList->Increment(oIterator.GetListIterator());
}

bool ListOfValuesSettingsReference::IsValid(
    const ListOfValuesSettingsReferenceIterator& oIterator) const
{
    return m_poList->IsValid(oIterator.GetListIterator());
}

const ValueId* ListOfValuesSettingsReference::GetValueIdOf(const Attribute& oElement)
{
    const AttributeValue* poValue = oElement.GetAttributeValuePtr();
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_OPTION)
        return nullptr;
    const auto* poOption = static_cast<const OptionValue*>(poValue);
    if (poOption->GetValue().GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_VALUE)
        return nullptr;
    return &poOption->GetValueIdValueStaticCast();
}

const ValueId& ListOfValuesSettingsReference::GetValue(
    const ListOfValuesSettingsReferenceIterator& oIterator) const
{
    const ValueId* poValue = GetValueIdOf(*m_poList->GetAttribute(oIterator.GetListIterator()));
    if (poValue == nullptr)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return *poValue;
}

bool ListOfValuesSettingsReference::IsValueIdInList(const ValueId& oValue) const
{
    if (m_uCarried != NOT_CARRIED)
    {
        const DataModelIds::tagValueEnum eValue = oValue.GetValueEnum();
        return std::find(m_aeCarried, m_aeCarried + m_uCarried, eValue) != m_aeCarried + m_uCarried;
    }
    for (std::uint32_t i = 0; i < m_poList->GetNumberOfAttributes(); ++i)
    {
        const ValueId* poValue = GetValueIdOf(*m_poList->FindAttributeByIndex(i));
        if (poValue != nullptr && *poValue == oValue)
            return true;
    }
    return false;
}

bool ListOfValuesSettingsReference::GetValueEnums(DataModelIds::tagValueEnum* peValues,
                                                  std::uint32_t uMax, std::uint32_t& uCount) const
{
    uCount = 0;
    const std::uint32_t uSize = m_poList->GetNumberOfAttributes();
    if (uSize > uMax)
        return false;
    for (std::uint32_t i = 0; i < uSize; ++i)
    {
        const ValueId* poValue = GetValueIdOf(*m_poList->FindAttributeByIndex(i));
        if (poValue == nullptr)
            return false;
        peValues[uCount++] = poValue->GetValueEnum();
    }
    return true;
}

void ListOfValuesSettingsReference::GetVectorOfValues(std::vector<ValueId>& voValues) const
{
    for (std::uint32_t i = 0; i < m_poList->GetNumberOfAttributes(); ++i)
    {
        const ValueId* poValue = GetValueIdOf(*m_poList->FindAttributeByIndex(i));
        if (poValue != nullptr)
            voValues.push_back(*poValue);
    }
}

SharedPtr<std::vector<ValueId>> ListOfValuesSettingsReference::GetSharedVectorOfValues() const
{
    SharedPtr<std::vector<ValueId>> poValues(new std::vector<ValueId>());
    GetVectorOfValues(*poValues);
    return poValues;
}

void ListOfValuesSettingsReference::GetSetOfValues(std::set<ValueId>& oValues) const
{
    for (std::uint32_t i = 0; i < m_poList->GetNumberOfAttributes(); ++i)
    {
        const ValueId* poValue = GetValueIdOf(*m_poList->FindAttributeByIndex(i));
        if (poValue != nullptr)
            oValues.insert(*poValue);
    }
}

CVString ListOfValuesSettingsReference::GetCpssDisplayStringForValueList() const
{
    CVString sText;
    for (std::uint32_t i = 0; i < m_poList->GetNumberOfAttributes(); ++i)
    {
        const AttributeValue* poValue = m_poList->FindAttributeByIndex(i)->GetAttributeValuePtr();
        if (poValue == nullptr)
            continue;
        if (!sText.IsEmpty())
            sText += u", ";
        sText += poValue->GetAsCpssString();
    }
    return sText;
}
