// FeatureChangeObserverSubject: building, matching and ordering settings
// change subjects.
#include "datamodel/notifications/featurechangeobserversubject.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"

using namespace DataModelIds;

namespace
{

/// A value change of a capability that lists features becomes the change of
/// that list; other capabilities keep the value change.
FeatureChangeEnum ChangeForCapability(const SettingIdWithContext& oPath, FeatureChangeEnum eChange)
{
    // Only the plain value change is translated. A state change of a supported-features capability
    // keeps its kind, and so does a wildcard kind.
    if (eChange != FEAT_CHANGE_VALUE_CHANGED)
        return eChange;
    // The test is on the setting at the end of the path, so any setting that is not a capability
    // leaves the kind as given.
    const auto* poCapability = dynamic_cast<const CapabilityId*>(&oPath.GetSetting());
    if (poCapability == nullptr)
        return eChange;
    switch (poCapability->GetCapabilityTypeEnum())
    {
        case CAPTYPE_SUPPORTED_FEATURES:
            return FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED;
        case CAPTYPE_REQUIRED_FEATURES:
            return FEAT_CHANGE_REQUIRED_FEATURES_CHANGED;
        case CAPTYPE_USER_DEFINABLE:
            return FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED;
        default:
            return eChange;
    }
}

/// The feature path of a capability path; a feature path itself.
SharedSettingIdWithContextPtr FeaturePathOf(const SharedSettingIdWithContextPtr& poSetting)
{
    // A feature path is shared as it is, without a copy.
    if (poSetting->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
        return poSetting;
    const auto* poCapabilityPath = dynamic_cast<const CapabilityIdWithContext*>(poSetting.Get());
    if (poCapabilityPath == nullptr)
        return poSetting;
    // The feature path is reached through the capability path, so the subject takes its own clone;
    // release() hands that clone to the shared pointer, which then owns it.
    return SharedSettingIdWithContextPtr(
        poCapabilityPath->GetFeatureIdWithContext()->Clone().release());
}

// The kind tag replaces a dynamic cast, so the static cast relies on no other class passing
// IOSET_FEATURECHANGE to the base. Callers must test for null, which means a subject of another
// kind.
const FeatureChangeObserverSubject* AsFeatureChange(const IObserverSubject& oOther)
{
    return oOther.GetSubjectType() == IObserverSubject::IOSET_FEATURECHANGE
               ? static_cast<const FeatureChangeObserverSubject*>(&oOther)
               : nullptr;
}

}  // namespace

FeatureChangeObserverSubject::FeatureChangeObserverSubject(
    const SettingsInstanceId& oInstance, const SharedSettingIdWithContextPtr& poSetting,
    const FeatureChangeId& oChange)
    : IObserverSubject(IOSET_FEATURECHANGE, false),
      m_poSetting(FeaturePathOf(poSetting)),
      m_oChange(oChange),
      m_oInstance(oInstance)
{
    // The flag can be derived before the kind is translated below, because translation only turns
    // one non-wildcard kind into another.
    SetHasWildcards(DeriveHasWildcards());
    // The argument is examined here, not m_poSetting, which has already been reduced to the
    // feature path and no longer tells which capability was given.
    if (poSetting->GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE)
        m_oChange = ChangeForCapability(*poSetting, oChange.GetFeatureChangeEnum());
    // This must come last, since it hashes the translated kind and the reduced path. A value
    // change of a required-features capability therefore gets the same checksum as a subject built
    // from the feature path with FEAT_CHANGE_REQUIRED_FEATURES_CHANGED.
    m_uiChecksum = ComputeChecksum(m_oChange.GetFeatureChangeEnum(), m_oInstance.GetSettingsEnum(),
                                   m_poSetting->GetSettingIdWithContextChecksum());
}

// The kind is stored as given: the path of oOther is already a feature path, so there is no
// capability left to translate from.
FeatureChangeObserverSubject::FeatureChangeObserverSubject(
    const FeatureChangeObserverSubject& oOther, const SettingsInstanceId& oInstance,
    const FeatureChangeId& oChange, bool fDeriveWildcards)
    : IObserverSubject(IOSET_FEATURECHANGE, false),
      m_poSetting(oOther.m_poSetting),
      m_oChange(oChange),
      m_oInstance(oInstance)
{
    // The base was constructed with the flag cleared, so without this step the subject counts as
    // exact even if its instance or kind is a wildcard.
    if (fDeriveWildcards)
        SetHasWildcards(DeriveHasWildcards());
    m_uiChecksum = ComputeChecksum(m_oChange.GetFeatureChangeEnum(), m_oInstance.GetSettingsEnum(),
                                   m_poSetting->GetSettingIdWithContextChecksum());
}

FeatureChangeObserverSubject& FeatureChangeObserverSubject::operator=(
    const FeatureChangeObserverSubject& oOther)
{
    if (&oOther != this)
    {
        // The has-wildcards flag lives in the base and must travel with the parts it was derived
        // from. The base leaves the kind tag alone, which is the same on both sides.
        IObserverSubject::operator=(oOther);
        m_poSetting = oOther.m_poSetting;
        m_oChange = oOther.m_oChange;
        m_oInstance = oOther.m_oInstance;
        m_uiChecksum = oOther.m_uiChecksum;
    }
    return *this;
}

FeatureChangeObserverSubject::~FeatureChangeObserverSubject() = default;

bool FeatureChangeObserverSubject::DeriveHasWildcards() const
{
    return m_oInstance.IsWildcard() || m_oChange.IsWildcard() || m_poSetting->ContainsWildcards();
}

std::uint32_t FeatureChangeObserverSubject::ComputeChecksum(FeatureChangeEnum eChange,
                                                            SettingsEnum eInstance,
                                                            std::uint32_t uiPathChecksum)
{
    // Unsigned arithmetic lets the sum wrap modulo 2^32, where signed overflow would be undefined.
    const std::uint32_t uiX = static_cast<std::uint32_t>(eChange) * 13312u +
                              static_cast<std::uint32_t>(eInstance) * 7168u + uiPathChecksum;
    const auto iX = static_cast<std::int32_t>(uiX);
    // Splitting x by 127773 = 2147483647 / 16807, with remainder 2836, gives 16807 * x modulo
    // 2147483647 without a 64-bit product. Division truncates toward zero, so a negative x gives a
    // quotient and remainder that are negative or zero.
    const std::int32_t iQuotient = iX / 127773;
    const std::int32_t iRemainder = iX % 127773;
    // Both products fit in 32 bits: |r| < 127773 and |q| <= 16807.
    std::int32_t iV = 16807 * iRemainder - 2836 * iQuotient;
    // Brings the result into 0 to 2147483646. For x = 127773 the quotient is 1 and the remainder
    // 0, so v = -2836 becomes 2147480811; for x = -1, v = -16807 becomes 2147466840.
    if (iV < 0)
        iV += 2147483647;
    return static_cast<std::uint32_t>(iV);
}

bool FeatureChangeObserverSubject::IsEqual(const IObserverSubject& oOther) const
{
    const FeatureChangeObserverSubject* po = AsFeatureChange(oOther);
    // The checksum rejects most unequal subjects cheaply, but different subjects can share one, so
    // the parts are still compared.
    return po != nullptr && po->m_uiChecksum == m_uiChecksum && po->m_oChange == m_oChange &&
           po->m_oInstance == m_oInstance && m_poSetting->IsEqual(*po->m_poSetting);
}

bool FeatureChangeObserverSubject::IsEqualWithWildcards(const IObserverSubject& oOther) const
{
    const FeatureChangeObserverSubject* po = AsFeatureChange(oOther);
    // The checksum is left out on purpose: a wildcard part hashes differently from the concrete
    // value it matches.
    return po != nullptr && m_oChange.IsEqualWithWildcards(po->m_oChange) &&
           m_oInstance.IsEqualWithWildcards(po->m_oInstance) &&
           m_poSetting->IsEqualWithWildcards(*po->m_poSetting);
}

bool FeatureChangeObserverSubject::IsEqualWithWildcardsOnlyOnRight(
    const IObserverSubject& oOther) const
{
    const FeatureChangeObserverSubject* po = AsFeatureChange(oOther);
    // This subject is the sent one and the argument the registered one; swapping them changes the
    // answer.
    return po != nullptr && m_oChange.IsEqualWithWildcardsOnlyOnRight(po->m_oChange) &&
           m_oInstance.IsEqualWithWildcardsOnlyOnRight(po->m_oInstance) &&
           m_poSetting->IsEqualFeatureWithWildcardsOnlyOnRight(*po->m_poSetting);
}

bool FeatureChangeObserverSubject::LessThan(const IObserverSubject& oOther) const
{
    const FeatureChangeObserverSubject* po = AsFeatureChange(oOther);
    // Subjects of different kinds order by tag, so events (1) come before feature changes (2).
    if (po == nullptr)
        return GetSubjectType() < oOther.GetSubjectType();
    // The checksum decides first, so the order says nothing about feature numbers. The later parts
    // separate subjects whose checksums collide, which keeps them distinct registration keys.
    if (m_uiChecksum != po->m_uiChecksum)
        return m_uiChecksum < po->m_uiChecksum;
    if (m_oInstance != po->m_oInstance)
        return m_oInstance < po->m_oInstance;
    if (m_oChange != po->m_oChange)
        return m_oChange < po->m_oChange;
    return m_poSetting->LessThan(*po->m_poSetting);
}

std::unique_ptr<IObserverSubject> FeatureChangeObserverSubject::Clone() const
{
    // The copy shares the path object and takes over the flag and checksum without recomputing
    // them.
    return std::unique_ptr<IObserverSubject>(new FeatureChangeObserverSubject(*this));
}

CVString FeatureChangeObserverSubject::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(
        u"FeatureChangeObserverSubject: %s | %s | %s", m_oInstance.GetEnumDebugDisplayString(),
        m_oChange.GetDumpDisplayString(fVerbose), m_poSetting->GetDumpDisplayString(fVerbose));
}

std::int32_t FeatureChangeObserverSubject::GetEnumValue() const
{
    return m_poSetting->GetSetting().GetFeatureEnum();
}

bool FeatureChangeObserverSubject::GetWildcardIndexKey(std::uint32_t& uiKey) const
{
    const SettingIdWithContext::LevelValues& vuiLevels =
        m_poSetting->GetSettingIdWithContextVectorChecksum();
    // The empty test must come first, as back() on an empty vector is undefined. When the answer
    // is false, uiKey is left untouched.
    if (vuiLevels.empty() || vuiLevels.back() == static_cast<std::uint32_t>(FEAT_ANY))
        return false;
    uiKey = vuiLevels.back();
    return true;
}
