// Dimension: unit conversion through thousandths of a millimetre.
#include "utilities/utilitiesdll/dimension.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

namespace
{

// One unit's scale and display text. Rows are found by position, so their order must match the
// numbers of UnitsEnum, and a new unit needs its row at its own number.
struct UnitRow
{
    double dThousandthsOfMM;  ///< thousandths of a millimetre in one unit
    const char16_t* pszText;
};

// Indexed by the unit's number.
constexpr UnitRow s_aUnits[] = {
    {25400.0, u"[Inches]"},
    {2540.0, u"[10ths of Inches]"},
    {254.0, u"[100ths of Inches]"},
    {25.4, u"[1,000ths of Inches]"},
    {2.54, u"[10,000ths of Inches]"},
    {1000.0, u"[MMs]"},
    {100.0, u"[10ths of MMs]"},
    {10.0, u"[100ths of MMs]"},
    {1.0, u"[1,000ths of MMs]"},
    {25400.0 / 72, u"[Pts]"},
    {25400.0 / 720, u"[10ths of Pts]"},
    {25400.0 / 7200, u"[100ths of Pts]"},
    {25400.0 / 96, u"[DIUs]"},
    {25400.0 / 960, u"[10ths of DIUs]"},
};

// Gives null for a number outside the table, such as a stored value that is no known unit; callers
// turn that into 0 or "UNKNOWN!".
const UnitRow* FindUnit(Dimension::UnitsEnum eUnits)
{
    const auto uIndex = static_cast<std::size_t>(eUnits);
    if (eUnits < 0 || uIndex >= std::size(s_aUnits))
        return nullptr;
    return &s_aUnits[uIndex];
}

}  // namespace

Dimension::Dimension(const CVString& sText, UnitsEnum eUnits) : m_eUnits(eUnits)
{
    m_oValue.SetStringValue(sText, false);
}

void Dimension::SetDoubleValue(double dValue, UnitsEnum eUnits)
{
    m_oValue.SetValue(dValue);
    m_eUnits = eUnits;
}

void Dimension::SetValue(const Number& oValue, UnitsEnum eUnits)
{
    m_oValue = oValue;
    m_eUnits = eUnits;
}

void Dimension::SetStringValue(const CVString& sText, UnitsEnum eUnits)
{
    m_oValue.SetStringValue(sText, false);
    m_eUnits = eUnits;
}

void Dimension::SetStringValue(const CVString& sText)
{
    m_oValue.SetStringValue(sText, false);
}

void Dimension::SetValue(const Number& oValue)
{
    m_oValue = oValue;
}

void Dimension::SetDoubleValue(double dValue)
{
    m_oValue.SetValue(dValue);
}

void Dimension::SetUnits(UnitsEnum eUnits)
{
    // The value must be converted while m_eUnits still names the old unit. 1 inch set to
    // millimetres becomes 1 * 25400 / 1000 = 25.4. If either unit is outside the table the stored
    // value becomes 0, and the new unit is kept all the same.
    m_oValue.SetValue(GetDoubleValue(eUnits));
    m_eUnits = eUnits;
}

double Dimension::GetDimensionInThousandthsOfMM() const
{
    const UnitRow* poUnit = FindUnit(m_eUnits);
    return poUnit == nullptr ? 0.0 : m_oValue.GetDoubleValue() * poUnit->dThousandthsOfMM;
}

double Dimension::GetDoubleValue(UnitsEnum eUnits) const
{
    const UnitRow* poOwn = FindUnit(m_eUnits);
    const UnitRow* poAsked = FindUnit(eUnits);
    if (poOwn == nullptr || poAsked == nullptr)
        return 0.0;
    // Scales up by the own unit and down by the asked one: 5 millimetres in tenths of millimetres
    // is 5 * 1000 / 100 = 50.
    return GetDimensionInThousandthsOfMM() / poAsked->dThousandthsOfMM;
}

Number Dimension::GetValue(UnitsEnum eUnits) const
{
    return Number(GetDoubleValue(eUnits));
}

double Dimension::GetDoubleValue(UnitsEnum eUnits, unsigned uDigits, double dRounding) const
{
    // Rounding happens after conversion, so uDigits counts decimals of the asked unit, not of the
    // stored one.
    return Number::Round(GetDoubleValue(eUnits), uDigits, dRounding);
}

Number Dimension::GetValue(UnitsEnum eUnits, unsigned uDigits, double dRounding) const
{
    return Number(GetDoubleValue(eUnits, uDigits, dRounding));
}

CVString Dimension::GetStringValue(UnitsEnum eUnits, unsigned uDigits, double dRounding,
                                   bool bTrimZeros, bool bLocalized) const
{
    // Passes on the unrounded length, so that rounding is applied once, by Number.
    return Number(GetDoubleValue(eUnits))
        .GetStringValue(uDigits, dRounding, false, bTrimZeros, bLocalized);
}

bool Dimension::IsEquivalent(const Dimension& oA, const Dimension& oB, UnitsEnum eUnits,
                             unsigned uDigits, double dRounding)
{
    // Precision here is the caller's choice in eUnits, unlike operator==, which always works in
    // whole thousandths of a millimetre.
    return Number::IsEquivalent(oA.GetValue(eUnits), oB.GetValue(eUnits), uDigits, dRounding);
}

CVString Dimension::GetDebugDisplayString(UnitsEnum eUnits)
{
    const UnitRow* poUnit = FindUnit(eUnits);
    return CVString(poUnit == nullptr ? u"UNKNOWN!" : poUnit->pszText);
}

CVString Dimension::GetDumpDisplayString(bool /*bUnused*/) const
{
    return CVString::Format(u"%s %s", m_oValue.GetDumpDisplayString(2, 0.499999),
                            GetUnitsDebugDisplayString());
}

// Turns a length into one whole number, so 1 inch and 25.4 millimetres both give 25400 and compare
// equal. A unit outside the table compares like a length of 0.
std::int32_t Dimension::GetComparisonKey() const
{
    // Truncated toward zero as the processor converts; INT32_MIN outside the range.
    const double dRounded = Number::Round(GetDimensionInThousandthsOfMM(), 0, 0.499999);
    // Written as a negated range test so that NaN, which fails every comparison, also takes this
    // branch. Lengths beyond the range on either side share this key: they equal one another and
    // sort below the lengths with larger keys.
    if (!(dRounded > -2147483649.0 && dRounded < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(dRounded);
}

// All six operators compare the same integer key, so for two lengths exactly one of <, == and >
// holds, even with NaN values.
bool Dimension::operator==(const Dimension& oOther) const
{
    return GetComparisonKey() == oOther.GetComparisonKey();
}

bool Dimension::operator!=(const Dimension& oOther) const
{
    return GetComparisonKey() != oOther.GetComparisonKey();
}

bool Dimension::operator<(const Dimension& oOther) const
{
    return GetComparisonKey() < oOther.GetComparisonKey();
}

bool Dimension::operator>(const Dimension& oOther) const
{
    return GetComparisonKey() > oOther.GetComparisonKey();
}

bool Dimension::operator<=(const Dimension& oOther) const
{
    return GetComparisonKey() <= oOther.GetComparisonKey();
}

bool Dimension::operator>=(const Dimension& oOther) const
{
    return GetComparisonKey() >= oOther.GetComparisonKey();
}
