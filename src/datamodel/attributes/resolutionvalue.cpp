/*
 * Implements a resolution setting with cross-feed, feed-direction and units numbers: its texts,
 * comparison, copying and replacement. As the other value arrives as a base reference, its kind is
 * checked before each downcast. The static units-name helper serves the dump text, while the CPSS
 * text keeps the units as a number.
 */
#include "datamodel/attributes/resolutionvalue.h"

#include "datamodel/attributes/integervalue.h"

CVString ResolutionValue::GetAsCpssString() const
{
    // A cross-feed of 600, feed of 300 and units of 3 give "600x300x3".
    return CVString::Format(u"%ldx%ldx%ld", m_iCrossFeed, m_iFeedDirection, m_iUnits);
}

CVString ResolutionValue::GetCrossFeedString() const
{
    return IntegerValue::GetCpssStringForInteger(m_iCrossFeed);
}

CVString ResolutionValue::GetFeedDirectionString() const
{
    return IntegerValue::GetCpssStringForInteger(m_iFeedDirection);
}

CVString ResolutionValue::GetUnitsString() const
{
    return IntegerValue::GetCpssStringForInteger(m_iUnits);
}

CVString ResolutionValue::GetUnitsDebugDisplayString(std::int32_t iUnits)
{
    if (iUnits == UNITS_DPI)
        return CVString(u"UNITS_DPI");
    if (iUnits == UNITS_DPCM)
        return CVString(u"UNITS_DPCM");
    return CVString();
}

std::unique_ptr<AttributeValue> ResolutionValue::Clone() const
{
    return std::make_unique<ResolutionValue>(*this);
}

bool ResolutionValue::IsEqual(const AttributeValue& oOther) const
{
    // Specified state must match as well, so equal numbers alone do not make two values equal.
    if (oOther.GetAttributeValueType() != AVTE_RESOLUTION || oOther.IsSpecified() != IsSpecified())
        return false;
    const auto& oResolution = static_cast<const ResolutionValue&>(oOther);
    return oResolution.m_iCrossFeed == m_iCrossFeed &&
           oResolution.m_iFeedDirection == m_iFeedDirection && oResolution.m_iUnits == m_iUnits;
}

bool ResolutionValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_RESOLUTION)
        return false;
    if (&oOther == this)
        return true;
    const auto& oResolution = static_cast<const ResolutionValue&>(oOther);
    // Opened after both early returns, so a rejected kind or a self-assignment starts no change;
    // it stays alive until all four stores are done.
    const ChangeScope oChange(*this);
    StoreIsSpecified(oResolution.IsSpecified());
    m_iCrossFeed = oResolution.m_iCrossFeed;
    m_iFeedDirection = oResolution.m_iFeedDirection;
    m_iUnits = oResolution.m_iUnits;
    return true;
}

bool ResolutionValue::LessThan(const AttributeValue& oOther) const
{
    // A foreign kind is ordered by kind number, which keeps the downcast below valid.
    if (oOther.GetAttributeValueType() != AVTE_RESOLUTION)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    const auto& oResolution = static_cast<const ResolutionValue&>(oOther);
    if (m_iCrossFeed != oResolution.m_iCrossFeed)
        return m_iCrossFeed < oResolution.m_iCrossFeed;
    return m_iFeedDirection < oResolution.m_iFeedDirection;
}

CVString ResolutionValue::GetDumpDisplayString(bool fVerbose) const
{
    // Feed direction comes first here, the reverse of the CPSS text: cross-feed 600 and feed 300
    // in units 3 show as (300, 600, UNITS_DPI).
    return CVString::Format(u"%s: (%ld, %ld, %s)", AttributeValue::GetDumpDisplayString(fVerbose),
                            m_iFeedDirection, m_iCrossFeed, GetUnitsDebugDisplayString(m_iUnits));
}
