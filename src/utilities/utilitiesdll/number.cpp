// Number: rounding, comparison, display and parsing of numeric values.
#include "utilities/utilitiesdll/number.h"

#include "platform/core/hexdigit.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// Text resources of the language library: the formats of the whole part (a
// negative value whose whole part is 0 keeps its sign through the second), the
// thousands separator and the decimal point.
constexpr std::uint64_t kuiWholePartFormatId = 3188;
constexpr std::uint64_t kuiNegativeZeroWholePartFormatId = 2549;
constexpr std::uint64_t kuiThousandsSeparatorId = 3425;
constexpr std::uint64_t kuiDecimalPointId = 3792;

constexpr double kdComparisonTolerance = 0.000001;
constexpr double kdRoundingLift = 0.0000001;

// The processor's conversion of a double to a 32-bit integer: toward zero, and
// INT32_MIN for a value outside the range or not a number.
std::int32_t TruncateToInt32(double dValue)
{
    if (!(dValue > -2147483649.0 && dValue < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(dValue);
}

// A 64-bit truncation toward zero, or false when the value does not fit.
bool TruncateToInt64(double dValue, std::int64_t& llOut)
{
    if (!(dValue > -9223372036854775808.0 && dValue < 9223372036854775808.0))
        return false;
    llOut = static_cast<std::int64_t>(dValue);
    return true;
}

// The language's text for `uiId`, or `pszDefault` when the language has none.
CVString LoadTextOr(std::uint64_t uiId, const char16_t* pszDefault)
{
    CVString sText = TextResourceLoader::LoadStringW(uiId);
    return sText.IsEmpty() ? CVString(pszDefault) : sText;
}

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// The runtime's text-to-int conversion: leading white space, an optional
// sign, then digits up to the first non-digit; saturated at the 32-bit limits.
std::int32_t ParseLeadingInt32(const CVString& sText)
{
    const char16_t* pch = sText.GetString();
    while (*pch == u' ' || (*pch >= u'\t' && *pch <= u'\r'))
        ++pch;
    bool bNegative = false;
    if (*pch == u'-' || *pch == u'+')
        bNegative = *pch++ == u'-';
    std::int64_t llValue = 0;
    for (; IsDigit(*pch); ++pch)
    {
        llValue = llValue * 10 + (*pch - u'0');
        if (llValue > 2147483648LL)
            llValue = 2147483648LL;  // saturated; more digits change nothing
    }
    if (bNegative)
        llValue = -llValue;
    if (llValue > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(llValue);
}

}  // namespace

Number::Number(const CVString& sText, bool bLocalized)
{
    SetStringValue(sText, bLocalized);
}

const CVString& Number::GetDecimalPoint()
{
    static const CVString s_sDecimalPoint = LoadTextOr(kuiDecimalPointId, u".");
    return s_sDecimalPoint;
}

void Number::SetStringValue(const CVString& sText, bool bLocalized)
{
    CVString sWork = sText;
    sWork.TrimLeft();
    sWork.TrimRight();
    const bool bHexadecimal = sWork.Find(u"0x") >= 0 || sWork.Find(u"0X") >= 0;

    int iFractionDigits = 0;
    if (!sText.IsContainNumericCharsOnly())
    {
        int iSeparator = sWork.Find(bLocalized ? GetDecimalPoint().GetString() : u".");
        if (iSeparator < 0)
            iSeparator = sWork.Find(u'.');
        if (iSeparator < 0)
            iSeparator = sWork.Find(u',');
        if (iSeparator >= 0)
        {
            if (bHexadecimal)
            {
                m_dValue = 0;  // hexadecimal text has no fraction
                return;
            }
            sWork.Delete(iSeparator, 1);
            iFractionDigits = sWork.GetLength() - iSeparator;
        }
    }

    const std::int32_t iWhole =
        bHexadecimal ? static_cast<std::int32_t>(ConvertHexStringToDecimalInt64(sWork))
                     : ParseLeadingInt32(sWork);
    const float fPower = static_cast<float>(std::pow(10.0, iFractionDigits));
    m_dValue = iWhole / static_cast<double>(fPower);
}

double Number::GetDoubleValue(unsigned uDigits, double dRounding) const
{
    return Round(m_dValue, uDigits, dRounding);
}

Number Number::GetValue(unsigned uDigits, double dRounding) const
{
    return Number(Round(m_dValue, uDigits, dRounding));
}

int Number::GetIntValue(double dRounding) const
{
    return TruncateToInt32(Round(m_dValue, 0, dRounding));
}

LONG Number::GetLongValue(double dRounding) const
{
    return GetIntValue(dRounding);
}

CVString Number::GetStringValue(unsigned uDigits, double dRounding, bool bGroupThousands,
                                bool bTrimZeros, bool bLocalized) const
{
    const double dRounded = Round(m_dValue, uDigits, dRounding);
    const std::int32_t iWhole = TruncateToInt32(dRounded);

    CVString sText;
    if (dRounded < 0 && iWhole == 0)
        sText = CVString::Format(
            bLocalized ? LoadTextOr(kuiNegativeZeroWholePartFormatId, u"-%d") : CVString(u"-%d"),
            iWhole);
    else
        sText = CVString::Format(
            bLocalized ? LoadTextOr(kuiWholePartFormatId, u"%d") : CVString(u"%d"), iWhole);

    if (bGroupThousands)
    {
        // One separator character after every three digits counted from the
        // right, never in front of the first digit (or the sign before it).
        const CVString sSeparator =
            bLocalized ? LoadTextOr(kuiThousandsSeparatorId, u",") : CVString(u",");
        int iFirstDigit = 0;
        while (iFirstDigit < sText.GetLength() && !IsDigit(sText[iFirstDigit]))
            ++iFirstDigit;
        for (int iAt = sText.GetLength() - 3; iAt > iFirstDigit; iAt -= 3)
            sText.Insert(iAt, sSeparator[0]);
    }

    if (uDigits > 0)
    {
        const double dPower = std::pow(10.0, uDigits);
        double dFraction = std::fabs(std::trunc(dRounded * dPower) - iWhole * dPower);
        if (!(dFraction <= 2147483647.0))
            dFraction = 2147483647.0;
        CVString sFraction = CVString::Format(u"%d", static_cast<std::int32_t>(dFraction));
        if (static_cast<unsigned>(sFraction.GetLength()) < uDigits)
            sFraction =
                CVString(u'0', static_cast<int>(uDigits) - sFraction.GetLength()) + sFraction;
        if (bTrimZeros)
            sFraction.TrimRight(u'0');
        if (!sFraction.IsEmpty())
            sText += (bLocalized ? GetDecimalPoint() : CVString(u".")) + sFraction;
    }
    return sText;
}

CVString Number::GetDumpDisplayString(unsigned uDigits, double dRounding) const
{
    return GetStringValue(uDigits, dRounding, false, false, false);
}

double Number::Round(double dValue, unsigned uDigits, double dRounding)
{
    const double dSign = dValue < 0 ? -1.0 : 1.0;
    const double dPower = std::pow(10.0, uDigits);
    const double dScaled = dSign * dValue * dPower;

    std::int64_t llWhole = 0;
    if (!TruncateToInt64(dScaled, llWhole))
        llWhole = dScaled > 0 ? 2147483646 : 0;

    // The fraction at a resolution of 0.00001, as the difference of two
    // truncations; where 100000 times the value leaves the 64-bit range the
    // fraction is taken directly.
    const std::int64_t llThreshold = static_cast<std::int64_t>(100000.0 * dRounding);
    std::int64_t llScaled = 0;
    std::int64_t llFraction = 0;
    if (TruncateToInt64(100000.0 * dScaled, llScaled) &&
        std::fabs(100000.0 * static_cast<double>(llWhole)) < 9.2e18)
        llFraction = llScaled - static_cast<std::int64_t>(100000.0 * static_cast<double>(llWhole));
    else if (std::isfinite(dScaled))
        llFraction = static_cast<std::int64_t>(100000.0 * (dScaled - std::trunc(dScaled)));
    if (llThreshold < llFraction)
        ++llWhole;

    const double dResult =
        uDigits == 0 ? static_cast<double>(llWhole) : static_cast<double>(llWhole) / dPower;
    return (dResult + kdRoundingLift) * dSign;
}

bool Number::IsEquivalent(const Number& oA, const Number& oB, unsigned uDigits, double dRounding)
{
    // The power of ten as the 32-bit integer the comparison has always used.
    std::uint32_t uiPower = 1;
    for (unsigned i = 0; i < uDigits; ++i)
        uiPower *= 10;
    const double dPower = static_cast<std::int32_t>(uiPower);
    return std::trunc(Round(oA.m_dValue, uDigits, dRounding) * dPower) ==
           std::trunc(Round(oB.m_dValue, uDigits, dRounding) * dPower);
}

std::int64_t Number::ConvertHexStringToDecimalInt64(const CVString& sText)
{
    CVString sWork = sText;
    sWork.TrimLeft();
    sWork.TrimRight();
    std::u16string_view sDigits = sWork.GetView();
    const bool bNegative = !sDigits.empty() && sDigits.front() == u'-';
    if (bNegative)
        sDigits.remove_prefix(1);
    if (sDigits.starts_with(u"0x") || sDigits.starts_with(u"0X"))
        sDigits.remove_prefix(2);
    if (sDigits.starts_with(u"#"))
        sDigits.remove_prefix(1);
    // Any other minus, "0x" or "#" is not a hexadecimal digit and gives 0 below.
    std::uint64_t ullValue = 0;
    for (char16_t ch : sDigits)
    {
        const int iDigit = platform::HexDigitValue(ch);
        if (iDigit < 0)
            return 0;
        ullValue = ullValue * 16 + static_cast<std::uint64_t>(iDigit);
    }
    if (bNegative)
        ullValue = 0 - ullValue;
    return static_cast<std::int64_t>(ullValue);
}

LONG Number::ConvertHexStringToDecimalLong(const CVString& sText)
{
    return static_cast<LONG>(static_cast<std::uint32_t>(ConvertHexStringToDecimalInt64(sText)));
}

CVString Number::ConvertColorRefToHexString(const COLORREF& crColor)
{
    return CVString::Format(u"#%02X%02X%02X", crColor & 0xFFu, (crColor >> 8) & 0xFFu,
                            (crColor >> 16) & 0xFFu);
}

bool Number::operator==(const Number& oOther) const
{
    const double d = m_dValue - oOther.m_dValue;
    return d > -kdComparisonTolerance && d < kdComparisonTolerance;
}

bool Number::operator!=(const Number& oOther) const
{
    const double d = m_dValue - oOther.m_dValue;
    return d > kdComparisonTolerance || d < -kdComparisonTolerance;
}

bool Number::operator<(const Number& oOther) const
{
    return m_dValue - oOther.m_dValue < -kdComparisonTolerance;
}

bool Number::operator>(const Number& oOther) const
{
    return m_dValue - oOther.m_dValue > kdComparisonTolerance;
}

bool Number::operator<=(const Number& oOther) const
{
    return m_dValue - oOther.m_dValue < kdComparisonTolerance;
}

bool Number::operator>=(const Number& oOther) const
{
    return m_dValue - oOther.m_dValue > -kdComparisonTolerance;
}
