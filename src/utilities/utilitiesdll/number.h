// Number: the double with which the system handles every numeric setting, with
// its own rounding rule, tolerant comparisons and display text.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// A plain double value. Rounding (`Round`) moves a value away from zero when
/// its fraction exceeds the rounding argument (0.499999 rounds halves up, 0.5
/// rounds them down) and lifts every result by 0.0000001 in magnitude, so that
/// a later truncation lands on the intended decimal. Comparisons allow a
/// difference of 0.000001. Text is read and written with "." as the decimal
/// point, or localised with the points and formats of the calling thread's
/// language texts. Nothing here throws; unparseable text gives 0.
class QDSUPPORT_API Number
{
public:
    Number() = default;
    Number(const Number&) = default;
    Number& operator=(const Number&) = default;
    /// 0, then `SetStringValue`.
    Number(const CVString& sText, bool bLocalized);
    Number(int iValue) : m_dValue(iValue) {}                        // NOLINT
    Number(long lValue) : m_dValue(static_cast<double>(lValue)) {}  // NOLINT
    Number(double dValue) : m_dValue(dValue) {}                     // NOLINT

    void SetValue(int iValue) { m_dValue = iValue; }
    void SetValue(long lValue) { m_dValue = static_cast<double>(lValue); }
    void SetValue(double dValue) { m_dValue = dValue; }

    /// Reads the value from text: white space trimmed; "." (or, localised, the
    /// language's decimal point), failing that '.' or ',' as the decimal
    /// separator; the leading decimal integer (32-bit) divided by the power of
    /// ten of the digits after the separator. Text with "0x" is hexadecimal
    /// (`ConvertHexStringToDecimalInt64`, taken as 32-bit); hexadecimal text
    /// with a separator gives 0. '12.34' gives 12.34, '-1,5' -1.5, '1.2.3' 0.012.
    void SetStringValue(const CVString& sText, bool bLocalized);

    double GetDoubleValue() const { return m_dValue; }
    /// `Round` (value, digits, rounding).
    double GetDoubleValue(unsigned uDigits, double dRounding) const;
    Number GetValue(unsigned uDigits, double dRounding) const;
    /// `Round` (value, 0, rounding) truncated toward zero to 32 bits (a value
    /// outside the 32-bit range gives INT32_MIN, as the processor's conversion does).
    int GetIntValue(double dRounding) const;
    LONG GetLongValue(double dRounding) const;

    /// Display text: the rounded value with `uDigits` decimals, optionally with
    /// thousands grouping and without trailing zeros in the fraction. 1234.5
    /// with 2 digits and grouping gives "1,234.50" ("1,234.5" with trimming).
    CVString GetStringValue(unsigned uDigits, double dRounding, bool bGroupThousands,
                            bool bTrimZeros, bool bLocalized) const;
    /// `GetStringValue` without grouping, trimming or localisation.
    CVString GetDumpDisplayString(unsigned uDigits, double dRounding) const;

    void ReverseSign() { m_dValue *= -1; }

    /// The rounding rule: the magnitude scaled by 10^digits is truncated and
    /// raised by one when its fraction (at a resolution of 0.00001) exceeds
    /// `dRounding`; the result, scaled back, is lifted by 0.0000001 and given
    /// the value's sign. Round (2.5, 0, 0.499999) is 3.0000001, Round (2.5, 0,
    /// 0.5) is 2.0000001, Round (0, 0, 0.5) is 0.0000001.
    static double Round(double dValue, unsigned uDigits, double dRounding);
    /// Whether both values, rounded and scaled by 10^digits (a 32-bit power),
    /// truncate to the same whole number.
    static bool IsEquivalent(const Number& oA, const Number& oB, unsigned uDigits,
                             double dRounding);

    /// Hexadecimal text to a 64-bit value: white space trimmed, then an
    /// optional leading "-", an optional "0x" or "0X", an optional "#", and
    /// hexadecimal digits only. An empty remainder and every other text give 0.
    static std::int64_t ConvertHexStringToDecimalInt64(const CVString& sText);
    /// The low 32 bits of `ConvertHexStringToDecimalInt64`.
    static LONG ConvertHexStringToDecimalLong(const CVString& sText);
    /// "#RRGGBB" in upper-case hexadecimal (red is the colour's lowest byte).
    static CVString ConvertColorRefToHexString(const COLORREF& crColor);

    // Comparisons within 0.000001 (at a difference of exactly 0.000001
    // neither == nor != holds).
    bool operator==(const Number& oOther) const;
    bool operator!=(const Number& oOther) const;
    bool operator<(const Number& oOther) const;
    bool operator>(const Number& oOther) const;
    bool operator<=(const Number& oOther) const;
    bool operator>=(const Number& oOther) const;

private:
    /// The decimal point of the calling process's language, loaded once on
    /// first localised use (text 3792; "." when the language gives none).
    static const CVString& GetDecimalPoint();

    double m_dValue = 0;
};
