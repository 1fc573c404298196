// Dimension: a length as a Number in one of fourteen units, convertible between
// them and compared to the micrometre.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/number.h"

#include <cstdint>

/// A length: a `Number` and the unit it is expressed in, stored as given and
/// converted only when asked. Every conversion goes through thousandths of a
/// millimetre; a unit outside the table converts to and from 0. Lengths
/// compare (==, <, ...) after rounding to whole thousandths of a millimetre,
/// so lengths that agree to a micrometre are equal whatever their units.
/// A plain value; nothing here throws.
class QDSUPPORT_API Dimension
{
public:
    /// The units of a length. Stored in attribute values and settings; never renumber.
    enum UnitsEnum : std::int32_t
    {
        UNITS_INCHES = 0,
        UNITS_TENTHS_OF_INCHES = 1,
        UNITS_HUNDREDTHS_OF_INCHES = 2,
        UNITS_THOUSANDTHS_OF_INCHES = 3,
        UNITS_TEN_THOUSANDTHS_OF_INCHES = 4,
        UNITS_MILLIMETERS = 5,
        UNITS_TENTHS_OF_MILLIMETERS = 6,
        UNITS_HUNDREDTHS_OF_MILLIMETERS = 7,
        UNITS_THOUSANDTHS_OF_MILLIMETERS = 8,
        UNITS_POINTS = 9,  ///< 1/72 inch
        UNITS_TENTHS_OF_POINTS = 10,
        UNITS_HUNDREDTHS_OF_POINTS = 11,
        UNITS_DIUS = 12,  ///< device-independent units, 1/96 inch
        UNITS_TENTHS_OF_DIUS = 13,
    };

    /// 0 hundredths of a millimetre.
    Dimension() = default;
    Dimension(const Dimension&) = default;
    Dimension& operator=(const Dimension&) = default;
    Dimension(const Number& oValue, UnitsEnum eUnits) : m_oValue(oValue), m_eUnits(eUnits) {}
    Dimension(double dValue, UnitsEnum eUnits) : m_oValue(dValue), m_eUnits(eUnits) {}
    /// The value read by `Number::SetStringValue` (not localised).
    Dimension(const CVString& sText, UnitsEnum eUnits);

    // Setting the value; the forms without a unit keep the unit.
    void SetDoubleValue(double dValue, UnitsEnum eUnits);
    void SetValue(const Number& oValue, UnitsEnum eUnits);
    void SetStringValue(const CVString& sText, UnitsEnum eUnits);
    void SetStringValue(const CVString& sText);
    void SetValue(const Number& oValue);
    void SetDoubleValue(double dValue);
    /// Converts the value into `eUnits` and keeps it there.
    void SetUnits(UnitsEnum eUnits);
    void ReverseSign() { m_oValue.ReverseSign(); }

    /// The stored value, in the own unit.
    Number GetValue() const { return m_oValue; }
    UnitsEnum GetUnits() const { return m_eUnits; }
    /// The length in `eUnits` (0 when either unit is outside the table).
    Number GetValue(UnitsEnum eUnits) const;
    double GetDoubleValue(UnitsEnum eUnits) const;
    /// The length in `eUnits` through `Number::Round`.
    Number GetValue(UnitsEnum eUnits, unsigned uDigits, double dRounding) const;
    double GetDoubleValue(UnitsEnum eUnits, unsigned uDigits, double dRounding) const;
    /// `Number::GetStringValue` of the length in `eUnits`, without grouping.
    CVString GetStringValue(UnitsEnum eUnits, unsigned uDigits, double dRounding, bool bTrimZeros,
                            bool bLocalized) const;

    /// `Number::IsEquivalent` of both lengths in `eUnits`.
    static bool IsEquivalent(const Dimension& oA, const Dimension& oB, UnitsEnum eUnits,
                             unsigned uDigits, double dRounding);

    /// The unit's text ("[MMs]", "[10ths of Inches]", ...; "UNKNOWN!" outside the table).
    static CVString GetDebugDisplayString(UnitsEnum eUnits);
    CVString GetUnitsDebugDisplayString() const { return GetDebugDisplayString(m_eUnits); }
    /// "<value with 2 decimals> <unit text>"; the flag has no effect.
    CVString GetDumpDisplayString(bool bUnused = false) const;

    // Comparisons of the lengths rounded to whole thousandths of a millimetre.
    bool operator==(const Dimension& oOther) const;
    bool operator!=(const Dimension& oOther) const;
    bool operator<(const Dimension& oOther) const;
    bool operator>(const Dimension& oOther) const;
    bool operator<=(const Dimension& oOther) const;
    bool operator>=(const Dimension& oOther) const;

protected:
    /// The length in thousandths of a millimetre (0 for a unit outside the table).
    double GetDimensionInThousandthsOfMM() const;

private:
    /// The rounded whole thousandths of a millimetre that comparisons use.
    std::int32_t GetComparisonKey() const;

    Number m_oValue;
    UnitsEnum m_eUnits = UNITS_HUNDREDTHS_OF_MILLIMETERS;
};
