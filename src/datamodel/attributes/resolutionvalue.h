// ResolutionValue: a printing resolution setting.
#pragma once

#include "datamodel/attributes/attributevalue.h"

#include <cstdint>

/// Kind 10: cross-feed and feed-direction resolution and their units (3 dots
/// per inch, 4 dots per centimetre). CPSS text "<cross>x<feed>x<units>".
/// Ordered by cross-feed, then feed direction; the units are not compared,
/// so two resolutions differing only in units are neither less nor greater,
/// yet not equal. Allocated on the heap.
class QDENGINE_API ResolutionValue final : public AttributeValue
{
public:
    /// The units of a resolution. Stored in settings; never renumber.
    enum ResolutionUnitsEnum : std::int32_t
    {
        UNITS_DPI = 3,
        UNITS_DPCM = 4,
    };

    /// A specified value holding the argument.
    ResolutionValue(std::int32_t iCrossFeed, std::int32_t iFeedDirection, std::int32_t iUnits)
        : AttributeValue(AVTE_RESOLUTION, true),
          m_iCrossFeed(iCrossFeed),
          m_iFeedDirection(iFeedDirection),
          m_iUnits(iUnits)
    {
    }
    ResolutionValue(const ResolutionValue& oOther) = default;
    ResolutionValue& operator=(const ResolutionValue&) = delete;
    ~ResolutionValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: (<feed>, <cross>, <units name>)".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    std::int32_t GetCrossFeed() const { return m_iCrossFeed; }
    std::int32_t GetFeedDirection() const { return m_iFeedDirection; }
    std::int32_t GetUnits() const { return m_iUnits; }
    /// The decimal texts of the three numbers, as `IntegerValue` writes them.
    CVString GetCrossFeedString() const;
    CVString GetFeedDirectionString() const;
    CVString GetUnitsString() const;

    /// "UNITS_DPI", "UNITS_DPCM", else empty.
    static CVString GetUnitsDebugDisplayString(std::int32_t iUnits);

private:
    friend class AttributeValueFactory;
    /// Unspecified 0 by 0 dots per inch, for the factory.
    ResolutionValue() : AttributeValue(AVTE_RESOLUTION, false) {}

    std::int32_t m_iCrossFeed = 0;
    std::int32_t m_iFeedDirection = 0;
    std::int32_t m_iUnits = UNITS_DPI;
};
