#include "datamodel/attributes/capabilitydictionaryentry.h"

#include "datamodel/attributes/capabilityid.h"

CapabilityDictionaryEntry::CapabilityDictionaryEntry(
    const NestedAttributeId& oPath, const CVString& sName, AttributeValueEnum eSyntax,
    CpssSyntax oCpssSyntax, DataModelIds::CpssDefinedFlagEnum eCpssDefinedFlag)
    : m_oPath(oPath),
      m_sName(sName),
      m_eSyntax(eSyntax),
      m_oCpssSyntax(oCpssSyntax),
      m_eCpssDefinedFlag(eCpssDefinedFlag)
{
    TakeKeyFromPath();
}

CapabilityDictionaryEntry::CapabilityDictionaryEntry(const CapabilityDictionaryEntry& oOther) =
    default;

CapabilityDictionaryEntry& CapabilityDictionaryEntry::operator=(
    const CapabilityDictionaryEntry& oOther)
{
    if (&oOther == this)
        return *this;
    m_oPath = oOther.m_oPath;
    m_sName = oOther.m_sName;
    m_eSyntax = oOther.m_eSyntax;
    m_oCpssSyntax = oOther.m_oCpssSyntax;
    m_eCpssDefinedFlag = oOther.m_eCpssDefinedFlag;
    m_eFeature = oOther.m_eFeature;
    m_eType = oOther.m_eType;
    return *this;
}

CapabilityDictionaryEntry::~CapabilityDictionaryEntry() = default;

void CapabilityDictionaryEntry::TakeKeyFromPath()
{
    // The key is that of the path's capability id: the path's own id, or the
    // nested one of a list entry. A path without a capability id keeps the
    // wildcard pair.
    const SettingId& oSetting = m_oPath.GetSettingId();
    m_eFeature = oSetting.GetFeatureEnum();
    if (const auto* poCapability = dynamic_cast<const CapabilityId*>(&oSetting))
        m_eType = poCapability->GetCapabilityTypeEnum();
}

void CapabilityDictionaryEntry::PrepareForSharing() const
{
    m_oPath.PrepareForSharing();
}
