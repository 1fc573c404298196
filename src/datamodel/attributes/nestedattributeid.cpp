#include "datamodel/attributes/nestedattributeid.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/settingidwithcontext.h"

NestedAttributeId::NestedAttributeId(const AttributeId& oId) : m_poPrimaryId(oId.Clone())
{
    RecomputeSettingId();
}

NestedAttributeId::NestedAttributeId(DataModelIds::tagFeatureEnum eFeature)
    : m_poPrimaryId(std::make_unique<FeatureId>(eFeature))
{
    RecomputeSettingId();
}

NestedAttributeId::NestedAttributeId(const NestedAttributeId& oOther)
    : m_poPrimaryId(oOther.m_poPrimaryId->Clone()), m_sName(oOther.m_sName)
{
    if (oOther.m_poNested != nullptr)
    {
        m_poNested = std::make_unique<NestedMember>(
            NestedMember{oOther.m_poNested->poId->Clone(), oOther.m_poNested->sName});
    }
    RecomputeSettingId();
}

NestedAttributeId& NestedAttributeId::operator=(const NestedAttributeId& oOther)
{
    if (&oOther == this)
        return *this;
    NestedAttributeId oCopy(oOther);
    m_poPrimaryId = std::move(oCopy.m_poPrimaryId);
    m_sName = oCopy.m_sName;
    m_poNested = std::move(oCopy.m_poNested);
    RecomputeSettingId();
    return *this;
}

NestedAttributeId::~NestedAttributeId()
{
    m_poNested.reset();
    m_sName.Empty();
    m_poPrimaryId.reset();
}

void NestedAttributeId::SetNestedFeature(DataModelIds::tagFeatureEnum eFeature,
                                         const CVString& sName)
{
    auto poId = std::make_unique<FeatureId>(eFeature);
    if (m_poNested != nullptr)
        return;  // the first nested member stays; the new id goes
    m_poNested = std::make_unique<NestedMember>(NestedMember{std::move(poId), sName});
    m_sName = sName;
    RecomputeSettingId();
}

void NestedAttributeId::SetNestedSettingId(const SettingId& oId, const CVString& sName)
{
    std::unique_ptr<SettingId> poId = oId.CloneSettingId();
    if (m_poNested != nullptr)
        return;
    m_poNested = std::make_unique<NestedMember>(NestedMember{std::move(poId), sName});
    m_sName = sName;
    RecomputeSettingId();
}

bool NestedAttributeId::IsEqual(const NestedAttributeId& oOther) const
{
    if (!m_poPrimaryId->IsEqual(*oOther.m_poPrimaryId) ||
        !m_poSettingId->IsEqual(*oOther.m_poSettingId) || m_sName.Compare(oOther.m_sName) != 0)
        return false;
    if ((m_poNested == nullptr) != (oOther.m_poNested == nullptr))
        return false;
    return m_poNested == nullptr || (m_poNested->poId->IsEqual(*oOther.m_poNested->poId) &&
                                     m_poNested->sName.Compare(oOther.m_poNested->sName) == 0);
}

ListValue* NestedAttributeId::GetNestedList(
    ListValue& oList, SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem, bool fAlways,
    bool& fUnspecified, SharedPtr<AttributeId, AttributeIdCompare>& poContainerId) const
{
    bool fCreated = false;
    return FindOrCreateNestedListIn(oList, poItem.Get() != nullptr, fAlways, false, fCreated,
                                    &poContainerId, fUnspecified);
}

ListValue* NestedAttributeId::GetNestedList(ListValue& oList,
                                            SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem,
                                            bool fAlways, bool& fUnspecified) const
{
    bool fCreated = false;
    return FindOrCreateNestedListIn(oList, poItem.Get() != nullptr, fAlways, false, fCreated,
                                    nullptr, fUnspecified);
}

ListValue* NestedAttributeId::FindOrCreateNestedList(
    ListValue& oList, SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem, bool fAlways,
    bool fCreate, bool& fCreated, SharedPtr<AttributeId, AttributeIdCompare>& poContainerId,
    bool& fUnspecified) const
{
    return FindOrCreateNestedListIn(oList, poItem.Get() != nullptr, fAlways, fCreate, fCreated,
                                    &poContainerId, fUnspecified);
}

ListValue* NestedAttributeId::FindOrCreateNestedListIn(
    ListValue& oList, bool fHasItem, bool fAlways, bool fCreate, bool& fCreated,
    SharedPtr<AttributeId, AttributeIdCompare>* poContainerId, bool& fUnspecified) const
{
    fCreated = false;
    if (poContainerId != nullptr)
        poContainerId->Reset();
    if (m_poNested == nullptr || (!fAlways && !fHasItem))
        return &oList;
    if (!fUnspecified)
        fUnspecified = !oList.IsSpecified();
    if (Attribute* poContainer = oList.GetAttribute(*m_poNested->poId))
    {
        auto* poNested = dynamic_cast<ListValue*>(poContainer->GetAttributeValuePtr());
        if (poNested == nullptr)
            return nullptr;
        if (poContainerId != nullptr)
            *poContainerId = poContainer->GetAttributeIdSharedPtr();
        if (!fUnspecified)
            fUnspecified = !poNested->IsSpecified();
        return poNested;
    }
    if (!fCreate)
        return nullptr;
    Attribute* poContainer = oList.AddAttribute(std::make_unique<Attribute>(
        m_poNested->poId->Clone(), AttributeValueFactory::CreateAttributeValue(AVTE_LISTOFVALUES)));
    if (poContainerId != nullptr)
        *poContainerId = poContainer->GetAttributeIdSharedPtr();
    fCreated = !fUnspecified;
    return static_cast<ListValue*>(poContainer->GetAttributeValuePtr());
}

Attribute* NestedAttributeId::ResolveNestedAttribute(
    ListValue& oList, SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem,
    AttributeValueEnum eKind, std::vector<SharedPtr<AttributeId, AttributeIdCompare>>& vpoPath,
    bool& fCreated, bool& fUnspecified) const
{
    SharedPtr<AttributeId, AttributeIdCompare> poContainerId;
    bool fListCreated = false;
    ListValue* poNested = FindOrCreateNestedList(oList, poItem, true, true, fListCreated,
                                                 poContainerId, fUnspecified);
    fCreated = fListCreated;
    if (poNested == nullptr)
        return nullptr;  // the container holds no list
    if (poContainerId.Get() != nullptr)
        vpoPath.push_back(poContainerId);
    const std::unique_ptr<AttributeId> poId = m_poPrimaryId->ResolveToSpecificAttributeId(poItem);
    if (Attribute* poFound = poNested->GetAttribute(*poId))
        return poFound;
    Attribute* poAdded = poNested->AddAttribute(
        std::make_unique<Attribute>(*poId, AttributeValueFactory::CreateAttributeValue(eKind)));
    vpoPath.push_back(poAdded->GetAttributeIdSharedPtr());
    if (!fUnspecified || poNested->GetAttributeValueType() == AVTE_LISTOFVALUES)
        fCreated = true;
    return poAdded;
}

void NestedAttributeId::RecomputeSettingId()
{
    if (m_poNested != nullptr)
    {
        m_poSettingId = static_cast<const SettingId*>(m_poNested->poId.get());
        return;
    }
    if (const auto* poSetting = dynamic_cast<const SettingId*>(m_poPrimaryId.get()))
    {
        m_poSettingId = poSetting;
        return;
    }
    m_poSettingId = &FeatureId::GetConstantFeatureId(DataModelIds::FEAT_ANY);
}

void NestedAttributeId::PrepareForSharing() const
{
    for (const AttributeId* poId :
         {m_poPrimaryId.get(), m_poNested != nullptr ? m_poNested->poId.get() : nullptr})
    {
        if (const auto* poFeature = dynamic_cast<const FeatureId*>(poId))
            poFeature->DisableEntryCache();
        else if (const auto* poCapability = dynamic_cast<const CapabilityId*>(poId))
            poCapability->DisableEntryCache();
    }
}
