// Resolution: a printing resolution as the capabilities list it.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// Cross-feed value, feed value and units (3 dots per inch, 4 dots per
/// centimetre), each signed 32-bit. A plain value.
class QDENGINE_API Resolution
{
public:
    /// The units of a resolution; stored in settings, never renumber.
    enum UnitsEnum : std::int32_t
    {
        UNITS_DPI = 3,
        UNITS_DPCM = 4,
    };

    /// 0 by 0 dots per inch.
    Resolution() = default;
    Resolution(std::int32_t iCrossFeed, std::int32_t iFeed, std::int32_t iUnits)
        : m_iCrossFeed(iCrossFeed), m_iFeed(iFeed), m_iUnits(iUnits)
    {
    }
    Resolution(const Resolution&) = default;
    Resolution& operator=(const Resolution&) = default;
    ~Resolution() = default;

    std::int32_t GetCrossFeedValue() const { return m_iCrossFeed; }
    std::int32_t GetFeedValue() const { return m_iFeed; }
    std::int32_t GetUnits() const { return m_iUnits; }

    /// All three fields equal.
    bool operator==(const Resolution& oOther) const
    {
        return m_iCrossFeed == oOther.m_iCrossFeed && m_iFeed == oOther.m_iFeed &&
               m_iUnits == oOther.m_iUnits;
    }
    /// By cross-feed, then feed, then units.
    bool operator<(const Resolution& oOther) const;
    /// "Resolution Values: Cross Feed=600, Feed Direction=600, units=UNITS_DPI";
    /// units other than 3 and 4 give an empty units text.
    CVString GetDumpDisplayString(bool fVerbose) const;

private:
    std::int32_t m_iCrossFeed = 0;
    std::int32_t m_iFeed = 0;
    std::int32_t m_iUnits = UNITS_DPI;
};
