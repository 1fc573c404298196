// Resolution: ordering and the dump text.
#include "datamodel/attributes/resolution.h"

// Neither of two resolutions is less only when all three fields match, which agrees with the
// equality operator. Units compare as plain numbers without conversion: 600 by 600 with units 3
// sorts before 600 by 600 with units 4.
bool Resolution::operator<(const Resolution& oOther) const
{
    if (m_iCrossFeed != oOther.m_iCrossFeed)
        return m_iCrossFeed < oOther.m_iCrossFeed;
    if (m_iFeed != oOther.m_iFeed)
        return m_iFeed < oOther.m_iFeed;
    return m_iUnits < oOther.m_iUnits;
}

CVString Resolution::GetDumpDisplayString(bool /*fVerbose*/) const
{
    const char16_t* pszUnits = m_iUnits == UNITS_DPI    ? u"UNITS_DPI"
                               : m_iUnits == UNITS_DPCM ? u"UNITS_DPCM"
                                                        : u"";
    return CVString::Format(u"Resolution Values: Cross Feed=%ld, Feed Direction=%ld, units=%s",
                            m_iCrossFeed, m_iFeed, CVString(pszUnits));
}
