#include "datamodel/attributes/featureidwithcontext.h"

#include "datamodel/datamodeldll/coredllperthreadstorage.h"

FeatureIdWithContext::FeatureIdWithContext()
    : SettingIdWithContext(AttributeId::ATTRIBUTE_ID_FEATURE)
{
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& oFeature) : FeatureIdWithContext()
{
    PushSetting(oFeature);
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& oFeature,
                                           const ListOfValuesItemId& oItem)
    : FeatureIdWithContext()
{
    PushSetting(oFeature);
    PushListOfValuesItemId(oItem);
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureId& oFeature,
                                           const SharedListOfValuesItemIdPtr& poItem)
    : FeatureIdWithContext()
{
    PushSetting(oFeature);
    if (poItem.Get() != nullptr)
        PushListOfValuesItemId(*poItem);
}

FeatureIdWithContext::FeatureIdWithContext(const SettingIdWithContext& oPath,
                                           const FeatureId& oFeature)
    : FeatureIdWithContext(oPath)
{
    PushSetting(oFeature);
}

FeatureIdWithContext::FeatureIdWithContext(const FeatureIdWithContext& oOther) = default;

FeatureIdWithContext::FeatureIdWithContext(const SettingIdWithContext& oOther)
    : FeatureIdWithContext()
{
    SettingIdWithContext::operator=(oOther);
}

FeatureIdWithContext& FeatureIdWithContext::operator=(const FeatureIdWithContext& oOther)
{
    SettingIdWithContext::operator=(oOther);
    return *this;
}

FeatureIdWithContext::~FeatureIdWithContext() = default;

std::unique_ptr<SettingIdWithContext> FeatureIdWithContext::Clone() const
{
    return std::make_unique<FeatureIdWithContext>(*this);
}

std::unique_ptr<SettingIdWithContext> FeatureIdWithContext::CreateDefaultObject() const
{
    return std::make_unique<FeatureIdWithContext>();
}

void FeatureIdWithContext::PushFeature(const FeatureId& oFeature, const ListOfValuesItemId& oItem)
{
    PushSetting(oFeature);
    PushListOfValuesItemId(oItem);
}

std::unique_ptr<SettingIdWithContext> FeatureIdWithContext::GetContext() const
{
    std::unique_ptr<SettingIdWithContext> poParent = GetSettingParent();
    if (poParent == nullptr)
        return std::make_unique<FeatureIdWithContext>();
    return poParent;
}

void FeatureIdWithContext::GetComponents(std::vector<FeatureIdWithContext>& voComponents) const
{
    voComponents.clear();
    const Elements& vpoPath = GetPath();
    for (std::size_t i = 0; i < vpoPath.size(); ++i)
    {
        if (vpoPath[i]->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            continue;
        FeatureIdWithContext oComponent;
        oComponent.PushSetting(static_cast<const SettingId&>(*vpoPath[i]));
        if (i + 1 < vpoPath.size() &&
            vpoPath[i + 1]->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            oComponent.PushListOfValuesItemId(
                static_cast<const ListOfValuesItemId&>(*vpoPath[i + 1]));
        voComponents.push_back(oComponent);
    }
}

void FeatureIdWithContext::GetCopy(SettingIdWithContext& oCopy) const
{
    oCopy.Clear();
    oCopy.PushSettingIdWithContext(*this);
}

void FeatureIdWithContext::GetCopyWithoutListOfValueItemIds(SettingIdWithContext& oCopy) const
{
    oCopy.Clear();
    for (const SharedAttributeIdPtr& poElement : GetPath())
    {
        if (poElement->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            oCopy.PushSetting(static_cast<const SettingId&>(*poElement));
    }
}

void FeatureIdWithContext::GetCopyWithZeroedListOfValueItemIds(SettingIdWithContext& oCopy) const
{
    oCopy.Clear();
    for (const SharedAttributeIdPtr& poElement : GetPath())
    {
        if (poElement->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            oCopy.PushListOfValuesItemId(ListOfValuesItemId(0));
        else
            oCopy.PushSetting(static_cast<const SettingId&>(*poElement));
    }
}

void FeatureIdWithContext::GetCopyWithWildcardedListOfValueItemIds(
    SettingIdWithContext& oCopy) const
{
    oCopy.Clear();
    for (const SharedAttributeIdPtr& poElement : GetPath())
    {
        if (poElement->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            oCopy.PushSetting(FeatureId(DataModelIds::FEAT_ANY));
        else
            oCopy.PushSetting(static_cast<const SettingId&>(*poElement));
    }
}

const FeatureIdWithContext& FeatureIdWithContext::GetConstantFeatureIdWithContext(
    DataModelIds::tagFeatureEnum eFeature)
{
    return CoreDllPerThreadStorage::GetConstantFeatureIdWithContext(eFeature);
}
