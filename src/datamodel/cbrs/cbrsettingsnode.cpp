#include "datamodel/cbrs/cbrsettingsnode.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/stringvalue.h"

CbrSettingsNode::CbrSettingsNode(const Settings& oSettings, const FeatureIdWithContext& oPath)
    : m_oSettings(oSettings), m_ooPath(oPath)
{
    m_poValue = oSettings.FindValue(oPath, m_fPathUnspecified);
}

// A step below the parent does what the store's walk of the longer path does
// at that element: a member is looked up in a collection, an item in a list
// of values; a value that is missing or no list ends the walk (nothing
// below). For a member asked of a list of values the store completes the
// path with list items where the vocabulary has lists, which only the walk
// of the whole path knows how to do: that node is read by path.
CbrSettingsNode::CbrSettingsNode(const CbrSettingsNode& oParent,
                                 DataModelIds::tagFeatureEnum eFeature, std::uint32_t uItem,
                                 bool fItem)
    : m_oSettings(oParent.m_oSettings),
      m_poParent(&oParent),
      m_eFeature(eFeature),
      m_uItem(uItem),
      m_fItem(fItem),
      m_fByPath(oParent.m_fByPath)
{
    const AttributeValue* poParent = oParent.m_poValue;
    if (m_fByPath || poParent == nullptr || !poParent->IsList())
        return;
    const auto& oList = static_cast<const ListValue&>(*poParent);
    const bool fListOfValues = oList.GetAttributeValueType() == AVTE_LISTOFVALUES;
    if (!fItem && fListOfValues)
    {
        m_fByPath = true;
        return;
    }
    if (fItem && !fListOfValues)
        return;
    const Attribute* poAttribute =
        fItem ? oList.FindAttributeByIndex(uItem) : oList.GetAttribute(FeatureId(eFeature));
    if (poAttribute == nullptr)
        return;
    m_poValue = poAttribute->GetAttributeValuePtr();
    m_fPathUnspecified = oParent.m_fPathUnspecified || !oList.IsSpecified();
}

CbrSettingsNode CbrSettingsNode::Child(DataModelIds::tagFeatureEnum eFeature) const
{
    return CbrSettingsNode(*this, eFeature, 0, false);
}

CbrSettingsNode CbrSettingsNode::Item(std::uint32_t uIndex) const
{
    return CbrSettingsNode(*this, DataModelIds::tagFeatureEnum{}, uIndex, true);
}

FeatureIdWithContext CbrSettingsNode::GetPath() const
{
    if (m_ooPath)
        return *m_ooPath;
    FeatureIdWithContext oPath = m_poParent->GetPath();
    if (m_fItem)
        oPath.PushListOfValuesItemId(ListOfValuesItemId(m_uItem));
    else
        oPath.PushSetting(FeatureId(m_eFeature));
    return oPath;
}

const AttributeValue* CbrSettingsNode::GetValue() const
{
    return m_fByPath ? m_oSettings.FindValue(GetPath()) : m_poValue;
}

std::uint32_t CbrSettingsNode::GetNumberOfListItems() const
{
    if (m_fByPath)
        return m_oSettings.GetNumberOfListItems(GetPath());
    if (m_poValue == nullptr || !m_poValue->IsList())
        return 0;
    return static_cast<const ListValue&>(*m_poValue).GetNumberOfAttributes();
}

const AttributeValue* CbrSettingsNode::FindOfKind(AttributeValueEnum eKind,
                                                  SettingStateEnum& eState) const
{
    if (m_poValue == nullptr || m_poValue->GetAttributeValueType() != eKind)
    {
        eState = SETTING_ABSENT;
        return nullptr;
    }
    eState =
        m_poValue->IsSpecified() && !m_fPathUnspecified ? SETTING_SPECIFIED : SETTING_UNSPECIFIED;
    return m_poValue;
}

SettingStateEnum CbrSettingsNode::GetStringValue(CVString& sValue) const
{
    if (m_fByPath)
        return m_oSettings.GetStringValue(GetPath(), sValue);
    SettingStateEnum eState = SETTING_ABSENT;
    if (const AttributeValue* po = FindOfKind(AVTE_STRING, eState))
        sValue = static_cast<const StringValue&>(*po).GetValue();
    return eState;
}

SettingStateEnum CbrSettingsNode::GetListOfOptionValues(std::vector<ValueId>& voValues) const
{
    if (m_fByPath)
        return m_oSettings.GetListOfOptionValues(GetPath(), voValues);
    SettingStateEnum eState = SETTING_ABSENT;
    const auto* poList = static_cast<const ListOfValues*>(FindOfKind(AVTE_LISTOFVALUES, eState));
    return Settings::ReadListOfOptionValues(poList, eState, voValues);
}

SettingStateEnum CbrSettingsNode::GetListOfIntegerRangesValue(
    std::vector<RangeOfInteger>& voValues) const
{
    if (m_fByPath)
        return m_oSettings.GetListOfIntegerRangesValue(GetPath(), voValues);
    SettingStateEnum eState = SETTING_ABSENT;
    const auto* poList = static_cast<const ListOfValues*>(FindOfKind(AVTE_LISTOFVALUES, eState));
    return Settings::ReadListOfIntegerRanges(poList, eState, voValues);
}
