// The printf-style formatter with the Microsoft meanings of the conversions.
// Every argument carries its type; a conversion is only ever given an argument
// of a kind it can show, otherwise a marker is printed in its place.
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/cvstringformatter_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// pch must not point into this buffer, because Grow may free the block it lies in before the copy
// is made.
void CVStringFormatBuffer::Append(const char16_t* pch, std::size_t n)
{
    // Compares the free space rather than a sum; the size does not exceed the capacity, so the
    // subtraction cannot wrap below zero.
    if (m_nCapacity - m_nSize < n)
        Grow(n);
    std::memcpy(m_pchData + m_nSize, pch, n * sizeof(char16_t));
    m_nSize += n;
}

void CVStringFormatBuffer::AppendFill(char16_t ch, std::size_t n)
{
    if (m_nCapacity - m_nSize < n)
        Grow(n);
    std::fill_n(m_pchData + m_nSize, n, ch);
    m_nSize += n;
}

// Makes room for nMore further units by at least doubling the capacity, which keeps repeated
// single appends cheap. With capacity 512 and size 500, asking for 20 gives 1024, while asking for
// 2000 gives 2500.
void CVStringFormatBuffer::Grow(std::size_t nMore)
{
    if (nMore > (static_cast<std::size_t>(1) << 30) - m_nSize)
        throw std::bad_alloc();
    const std::size_t nCapacity = std::max(m_nCapacity * 2, m_nSize + nMore);
    // Until this allocation has succeeded nothing in the object has changed, so a throw leaves the
    // earlier output intact.
    auto pNew = std::make_unique<char16_t[]>(nCapacity);
    // The copy has to come before m_pHeap is replaced: after the first growth m_pchData points
    // into the old heap block, which that assignment frees.
    std::memcpy(pNew.get(), m_pchData, m_nSize * sizeof(char16_t));
    m_pHeap = std::move(pNew);
    m_pchData = m_pHeap.get();
    m_nCapacity = nCapacity;
}

namespace
{

using Kind = CVStringFormatArg::KindEnum;

// Text gives the length of this string as a literal 6, so the two must be changed together.
const char16_t s_szNullText[] = u"(null)";

/// One conversion (flags, width, precision, size, type) as parsed from the format.
struct Spec
{
    bool bLeft = false;
    bool bPlus = false;
    bool bSpace = false;
    bool bAlternate = false;
    bool bZero = false;
    // 0 means no padding. A negative width from '*' is stored as bLeft plus its magnitude, so this
    // is never below 0.
    int iWidth = 0;
    int iPrecision = -1;         ///< -1: none given
    // Stays at 32 without a size prefix, so a plain %d shows only the low 32 bits of a 64-bit
    // argument.
    int iIntBits = 32;           ///< width of an integer conversion
    bool bNarrowPrefix = false;  ///< h or hh given (8-bit text or character)
    bool bWidePrefix = false;    ///< l or w given (UTF-16 text or character)
    char16_t chConversion = 0;
};

// Holds the state of one formatting call: the output, the arguments and a cursor that only moves
// forward. The converters (Integer, Character, Text, Pointer, Floating) refuse an argument before
// they append anything; a new one must do the same, or the marker would follow half-written
// output.
class Formatter
{
public:
    Formatter(CVStringFormatBuffer& oOut, CVStringFormatArgs oArgs) : m_oOut(oOut), m_oArgs(oArgs)
    {
    }

    void Run(const char16_t* pszFormat);

private:
    const CVStringFormatArg* NextArg()
    {
        // Once the arguments have run out the cursor stays put and each further call gives null,
        // which Convert turns into a marker.
        return m_nNext < m_oArgs.size() ? &m_oArgs[m_nNext++] : nullptr;
    }
    void Marker(const char16_t* pszSpecBegin, const char16_t* pszSpecEnd);
    // Adds what is missing up to the field width, given the units the content itself takes.
    // Content wider than the field is never cut. Callers pad before the content for right
    // alignment and after it for left.
    void Pad(std::size_t nUsed, const Spec& oSpec, char16_t chFill)
    {
        if (oSpec.iWidth > 0 && static_cast<std::size_t>(oSpec.iWidth) > nUsed)
            m_oOut.AppendFill(chFill, static_cast<std::size_t>(oSpec.iWidth) - nUsed);
    }
    // The steps of Run: one conversion read and formatted.
    const char16_t* ReadFieldAndPrecision(const char16_t* p, Spec& oSpec, bool& bArgsOk);
    static const char16_t* ReadSizePrefix(const char16_t* p, Spec& oSpec);
    bool Convert(const Spec& oSpec, bool bArgsOk);
    bool Integer(const Spec& oSpec, const CVStringFormatArg& oArg);
    bool Character(const Spec& oSpec, const CVStringFormatArg& oArg);
    bool Text(const Spec& oSpec, const CVStringFormatArg& oArg);
    bool Pointer(const Spec& oSpec, const CVStringFormatArg& oArg);
    bool Floating(const Spec& oSpec, const CVStringFormatArg& oArg);

    CVStringFormatBuffer& m_oOut;
    CVStringFormatArgs m_oArgs;
    std::size_t m_nNext = 0;
};

// Copies the conversion as it was written, the end pointer excluded: "%d" without an argument
// prints "<!%d!>".
void Formatter::Marker(const char16_t* pszSpecBegin, const char16_t* pszSpecEnd)
{
    m_oOut.Append(u"<!", 2);
    m_oOut.Append(pszSpecBegin, static_cast<std::size_t>(pszSpecEnd - pszSpecBegin));
    m_oOut.Append(u"!>", 2);
}

// Reduces the argument to the width of the conversion, splits it into sign and magnitude, and
// writes padding, prefix, zeros and digits in that order. Text and floating-point arguments are
// refused.
bool Formatter::Integer(const Spec& oSpec, const CVStringFormatArg& oArg)
{
    std::uint64_t uiValue = 0;
    switch (oArg.GetKind())
    {
        case Kind::Integer:
        case Kind::NarrowChar:
        case Kind::Pointer:
            uiValue = static_cast<std::uint64_t>(oArg.GetInteger());
            break;
        // A null argument prints as the number 0.
        case Kind::Null:
            break;
        default:
            return false;
    }

    const char16_t chConv = oSpec.chConversion;
    const bool bSigned = chConv == u'd' || chConv == u'i';
    bool bNegative = false;
    // Take the value at the width the conversion names, as a reader of a
    // variable argument list of that width would.
    switch (oSpec.iIntBits)
    {
        // Signed values are sign-extended back to 64 bits so that one test below finds negatives
        // of every width. For 200, %hhd yields -56 and %hhu yields 200.
        case 8:
            uiValue = bSigned ? static_cast<std::uint64_t>(static_cast<std::int8_t>(uiValue))
                              : static_cast<std::uint8_t>(uiValue);
            break;
        case 16:
            uiValue = bSigned ? static_cast<std::uint64_t>(static_cast<std::int16_t>(uiValue))
                              : static_cast<std::uint16_t>(uiValue);
            break;
        case 32:
            uiValue = bSigned ? static_cast<std::uint64_t>(static_cast<std::int32_t>(uiValue))
                              : static_cast<std::uint32_t>(uiValue);
            break;
        default:
            break;
    }
    if (bSigned && static_cast<std::int64_t>(uiValue) < 0)
    {
        bNegative = true;
        // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose
        // magnitude 2^63 has no signed counterpart.
        uiValue = 0 - uiValue;
    }

    unsigned uiBase = 10;
    const char* pszDigits = "0123456789abcdef";
    if (chConv == u'o')
        uiBase = 8;
    else if (chConv == u'x')
        uiBase = 16;
    else if (chConv == u'X')
    {
        uiBase = 16;
        pszDigits = "0123456789ABCDEF";
    }

    // Octal needs the most places, 22 digits for a full 64-bit value, so the array cannot
    // overflow.
    char16_t aDigits[64];
    int nDigits = 0;
    // Digits come out lowest first and are written backwards at the end. Zero yields none at all.
    for (std::uint64_t v = uiValue; v != 0; v /= uiBase)
        aDigits[nDigits++] = static_cast<char16_t>(pszDigits[v % uiBase]);
    // The default precision of 1 is what prints "0" for a zero value; with "%.0d" a zero prints no
    // digits. "%.5d" with 42 gets three zeros and prints "00042".
    const int iPrecision = oSpec.iPrecision < 0 ? 1 : oSpec.iPrecision;
    int nZeros = iPrecision > nDigits ? iPrecision - nDigits : 0;
    if (chConv == u'o' && oSpec.bAlternate && nZeros == 0 && (nDigits == 0 || uiValue != 0))
        nZeros = 1;  // '#' makes the first octal digit a 0

    char16_t aPrefix[2];
    int nPrefix = 0;
    if (bSigned)
    {
        if (bNegative)
            aPrefix[nPrefix++] = u'-';
        else if (oSpec.bPlus)
            aPrefix[nPrefix++] = u'+';
        else if (oSpec.bSpace)
            aPrefix[nPrefix++] = u' ';
    }
    else if (uiBase == 16 && oSpec.bAlternate && uiValue != 0)
    {
        // The conversion character doubles as the second prefix unit, giving 0x or 0X to match the
        // digits. Zero gets no prefix.
        aPrefix[nPrefix++] = u'0';
        aPrefix[nPrefix++] = chConv;
    }

    const std::size_t nUsed = static_cast<std::size_t>(nPrefix) + static_cast<std::size_t>(nZeros) +
                              static_cast<std::size_t>(nDigits);
    // An explicit precision or '-' switches the '0' flag off. For -42, "%08d" prints "-0000042",
    // while "%8.3d" prints four spaces and "-042".
    const bool bZeroPad = oSpec.bZero && !oSpec.bLeft && oSpec.iPrecision < 0;
    if (!oSpec.bLeft && !bZeroPad)
        Pad(nUsed, oSpec, u' ');
    // The prefix goes between the two kinds of padding: spaces stand before a sign or 0x, filling
    // zeros after it.
    m_oOut.Append(aPrefix, static_cast<std::size_t>(nPrefix));
    if (bZeroPad)
        Pad(nUsed, oSpec, u'0');
    m_oOut.AppendFill(u'0', static_cast<std::size_t>(nZeros));
    for (int i = nDigits - 1; i >= 0; --i)
        m_oOut.Append(aDigits[i]);
    if (oSpec.bLeft)
        Pad(nUsed, oSpec, u' ');
    return true;
}

bool Formatter::Character(const Spec& oSpec, const CVStringFormatArg& oArg)
{
    char16_t ch = 0;
    if (oArg.GetKind() == Kind::NarrowChar)
    {
        // An argument passed as a narrow character always goes through the code page, whatever
        // prefix or letter the format uses.
        ch = CodePageConversion::AnsiByteToUnit(static_cast<std::uint8_t>(oArg.GetInteger()));
    }
    else if (oArg.GetKind() == Kind::Integer)
    {
        // %C and %hc take an 8-bit character, %c, %lc and %wc a UTF-16 unit.
        const bool bNarrow =
            oSpec.bNarrowPrefix || (oSpec.chConversion == u'C' && !oSpec.bWidePrefix);
        // Only the low 8 or 16 bits of the integer count: 0x141 becomes byte 0x41 under %C but
        // stays unit 0x141 under %c.
        ch = bNarrow
                 ? CodePageConversion::AnsiByteToUnit(static_cast<std::uint8_t>(oArg.GetInteger()))
                 : static_cast<char16_t>(oArg.GetInteger());
    }
    else
    {
        return false;
    }
    // The '0' flag fills with zeros here too, so "%03c" with 'x' prints "00x". Padding on the
    // right is always spaces.
    const char16_t chFill = oSpec.bZero && !oSpec.bLeft ? u'0' : u' ';
    if (!oSpec.bLeft)
        Pad(1, oSpec, chFill);
    m_oOut.Append(ch);
    if (oSpec.bLeft)
        Pad(1, oSpec, u' ');
    return true;
}

// The kind of the argument alone decides between wide and narrow reading; %s, %S and the h, l and
// w prefixes make no difference here. Precision is the largest number of units taken.
bool Formatter::Text(const Spec& oSpec, const CVStringFormatArg& oArg)
{
    const Kind eKind = oArg.GetKind();
    if (eKind != Kind::WideText && eKind != Kind::NarrowText && eKind != Kind::Null)
        return false;

    const char16_t* pszWide = nullptr;
    const char* pszNarrow = nullptr;
    std::size_t nLength = oArg.GetTextLength();
    if (eKind == Kind::Null)
    {
        pszWide = s_szNullText;
        nLength = 6;
    }
    else if (eKind == Kind::WideText)
    {
        pszWide = oArg.GetWideText();
    }
    else
    {
        pszNarrow = oArg.GetNarrowText();
    }
    // Without a precision the limit is the largest size_t, so the comparisons below need no
    // separate case.
    const std::size_t nLimit = oSpec.iPrecision < 0 ? static_cast<std::size_t>(-1)
                                                    : static_cast<std::size_t>(oSpec.iPrecision);
    // The argument carries no length, so it is measured by its terminator. The limit is tested
    // before each read, so "%.4s" reads at most four units and also works on four units without a
    // terminator.
    if (nLength == CVStringFormatArg::s_nTerminated)
    {
        // Never look further than the precision allows.
        nLength = 0;
        if (pszWide != nullptr)
        {
            while (nLength < nLimit && pszWide[nLength] != 0)
                ++nLength;
        }
        else
        {
            while (nLength < nLimit && pszNarrow[nLength] != 0)
                ++nLength;
        }
    }
    // Cuts known lengths and the null text as well: "%.3s" with a null argument prints "(nu".
    nLength = std::min(nLength, nLimit);

    const char16_t chFill = oSpec.bZero && !oSpec.bLeft ? u'0' : u' ';
    if (!oSpec.bLeft)
        Pad(nLength, oSpec, chFill);
    if (pszWide != nullptr)
    {
        m_oOut.Append(pszWide, nLength);
    }
    else
    {
        // Each byte becomes exactly one unit, which is why nLength serves both as byte count and
        // as the width used for padding.
        for (std::size_t i = 0; i < nLength; ++i)
            m_oOut.Append(
                CodePageConversion::AnsiByteToUnit(static_cast<std::uint8_t>(pszNarrow[i])));
    }
    if (oSpec.bLeft)
        Pad(nLength, oSpec, u' ');
    return true;
}

// Prints an address or integer value; for a text argument it prints where the text lies, not its
// content. Null gives sixteen zeros.
bool Formatter::Pointer(const Spec& oSpec, const CVStringFormatArg& oArg)
{
    std::uint64_t uiValue = 0;
    switch (oArg.GetKind())
    {
        case Kind::Pointer:
        case Kind::Integer:
            uiValue = static_cast<std::uint64_t>(oArg.GetInteger());
            break;
        case Kind::WideText:
            uiValue = reinterpret_cast<std::uintptr_t>(oArg.GetWideText());
            break;
        case Kind::NarrowText:
            uiValue = reinterpret_cast<std::uintptr_t>(oArg.GetNarrowText());
            break;
        case Kind::Null:
            break;
        default:
            return false;
    }
    // Sixteen upper-case hexadecimal digits, as the platform prints a 64-bit pointer.
    char16_t aDigits[16];
    // Filled from the last place, one hexadecimal digit per four bits, so small values get their
    // leading zeros without a separate step.
    for (int i = 15; i >= 0; --i, uiValue >>= 4)
        aDigits[i] = static_cast<char16_t>("0123456789ABCDEF"[uiValue & 0xF]);
    // Only width and '-' matter for pointers; the '0' flag and the precision are not consulted.
    if (!oSpec.bLeft)
        Pad(16, oSpec, u' ');
    m_oOut.Append(aDigits, 16);
    if (oSpec.bLeft)
        Pad(16, oSpec, u' ');
    return true;
}

// Rebuilds the conversion as a narrow format string, lets snprintf do the work and widens the
// result. A failure of snprintf ends in a marker.
bool Formatter::Floating(const Spec& oSpec, const CVStringFormatArg& oArg)
{
    if (oArg.GetKind() != Kind::Double)
        return false;
    // At most 11 characters are used: '%', five flags, "*.*", the letter and the terminator. Width
    // and precision travel as arguments, so their size does not matter here.
    char szSpec[16];
    char* p = szSpec;
    *p++ = '%';
    if (oSpec.bLeft)
        *p++ = '-';
    if (oSpec.bPlus)
        *p++ = '+';
    if (oSpec.bSpace)
        *p++ = ' ';
    if (oSpec.bAlternate)
        *p++ = '#';
    if (oSpec.bZero)
        *p++ = '0';
    *p++ = '*';
    *p++ = '.';
    *p++ = '*';
    *p++ = static_cast<char>(oSpec.chConversion);
    *p = 0;
    const int iPrecision = oSpec.iPrecision < 0 ? 6 : oSpec.iPrecision;
    char aSmall[128];
    int n =
        std::snprintf(aSmall, sizeof aSmall, szSpec, oSpec.iWidth, iPrecision, oArg.GetDouble());
    if (n < 0)
        return false;
    const char* pszOut = aSmall;
    std::vector<char> vLarge;
    // snprintf returns the length without the terminator, so 127 characters still fit while 128
    // need the second run, with one place more than the length.
    if (static_cast<std::size_t>(n) >= sizeof aSmall)
    {
        vLarge.resize(static_cast<std::size_t>(n) + 1);
        n = std::snprintf(vLarge.data(), vLarge.size(), szSpec, oSpec.iWidth, iPrecision,
                          oArg.GetDouble());
        pszOut = vLarge.data();
    }
    // Going through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // unit.
    for (int i = 0; i < n; ++i)
        m_oOut.Append(static_cast<char16_t>(static_cast<unsigned char>(pszOut[i])));
    return true;
}

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Largest width or precision accepted; larger ones are taken as this, so that
// a hostile format cannot ask for gigabytes of padding.
constexpr int s_iMaxField = 1 << 20;

/// The flags, the field width and the precision of a conversion (each `*`
/// takes the next argument, which must be an integer: else bArgsOk turns
/// false); answers where the size prefix starts.
const char16_t* Formatter::ReadFieldAndPrecision(const char16_t* p, Spec& oSpec, bool& bArgsOk)
{
    // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so "%05d" means
    // zero fill with width 5.
    for (;; ++p)
    {
        if (*p == u'-')
            oSpec.bLeft = true;
        else if (*p == u'+')
            oSpec.bPlus = true;
        else if (*p == u' ')
            oSpec.bSpace = true;
        else if (*p == u'#')
            oSpec.bAlternate = true;
        else if (*p == u'0')
            oSpec.bZero = true;
        else
            break;
    }
    if (*p == u'*')
    {
        ++p;
        // The argument is used up even when it is no integer, and parsing goes on, so that the
        // marker shows the whole conversion.
        const CVStringFormatArg* pArg = NextArg();
        if (pArg == nullptr || pArg->GetKind() != Kind::Integer)
        {
            bArgsOk = false;
        }
        else
        {
            // Read as a 32-bit int but held in 64 bits, so that negating the smallest int cannot
            // overflow.
            std::int64_t iWidth = static_cast<std::int32_t>(pArg->GetInteger());
            if (iWidth < 0)
            {
                // A negative width means left alignment: -8 acts like "%-8".
                oSpec.bLeft = true;
                iWidth = -iWidth;
            }
            oSpec.iWidth = static_cast<int>(std::min<std::int64_t>(iWidth, s_iMaxField));
        }
    }
    else
    {
        // Capping after every digit keeps the product within int, at most 1048576 * 10 + 9,
        // however many digits follow.
        while (IsDigit(*p))
            oSpec.iWidth = std::min(oSpec.iWidth * 10 + (*p++ - u'0'), s_iMaxField);
    }
    if (*p == u'.')
    {
        ++p;
        // A dot with no digits means precision 0, which is not the same as no dot: "%.s" prints no
        // text at all.
        oSpec.iPrecision = 0;
        if (*p == u'*')
        {
            ++p;
            const CVStringFormatArg* pArg = NextArg();
            if (pArg == nullptr || pArg->GetKind() != Kind::Integer)
            {
                bArgsOk = false;
            }
            else
            {
                const std::int64_t iPrecision = static_cast<std::int32_t>(pArg->GetInteger());
                // A negative precision from an argument counts as none given, so the conversion's
                // default applies.
                oSpec.iPrecision =
                    iPrecision < 0
                        ? -1
                        : static_cast<int>(std::min<std::int64_t>(iPrecision, s_iMaxField));
            }
        }
        else
        {
            while (IsDigit(*p))
                oSpec.iPrecision = std::min(oSpec.iPrecision * 10 + (*p++ - u'0'), s_iMaxField);
        }
    }
    return p;
}

/// The size prefix of an integer conversion; answers where the conversion
/// character stands.
const char16_t* Formatter::ReadSizePrefix(const char16_t* p, Spec& oSpec)
{
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4')
    {
        oSpec.iIntBits = 64;
        p += 3;
    }
    else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2')
    {
        oSpec.iIntBits = 32;
        p += 3;
    }
    else if (*p == u'I' || *p == u'j' || *p == u'z' || *p == u't' || *p == u'L' || *p == u'q')
    {
        oSpec.iIntBits = 64;
        ++p;
    }
    else if (p[0] == u'h' && p[1] == u'h')
    {
        oSpec.iIntBits = 8;
        oSpec.bNarrowPrefix = true;
        p += 2;
    }
    else if (*p == u'h')
    {
        oSpec.iIntBits = 16;
        // Only Character reads this mark; integer conversions go by iIntBits.
        oSpec.bNarrowPrefix = true;
        ++p;
    }
    else if (p[0] == u'l' && p[1] == u'l')
    {
        oSpec.iIntBits = 64;
        p += 2;
    }
    else if (*p == u'l' || *p == u'w')
    {
        oSpec.iIntBits = 32;  // %ld, %lu and %lx are 32 bits
        oSpec.bWidePrefix = true;
        ++p;
    }
    else if (*p == u'F' || *p == u'N')
    {
        ++p;  // far and near pointers of old: no effect
    }
    return p;
}

/// Formats one conversion with its argument: false when it was not done
/// (the caller then writes the marker).
bool Formatter::Convert(const Spec& oSpec, bool bArgsOk)
{
    // Each case fetches its argument before looking at bArgsOk, so a conversion spoiled by a bad
    // '*' still uses up its own argument and the later ones stay in step.
    bool bDone = false;
    switch (oSpec.chConversion)
    {
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
        {
            const CVStringFormatArg* pArg = NextArg();
            bDone = bArgsOk && pArg != nullptr && Integer(oSpec, *pArg);
            break;
        }
        case u'c':
        case u'C':
        {
            const CVStringFormatArg* pArg = NextArg();
            bDone = bArgsOk && pArg != nullptr && Character(oSpec, *pArg);
            break;
        }
        case u's':
        case u'S':
        {
            const CVStringFormatArg* pArg = NextArg();
            bDone = bArgsOk && pArg != nullptr && Text(oSpec, *pArg);
            break;
        }
        case u'p':
        {
            const CVStringFormatArg* pArg = NextArg();
            bDone = bArgsOk && pArg != nullptr && Pointer(oSpec, *pArg);
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
        {
            const CVStringFormatArg* pArg = NextArg();
            bDone = bArgsOk && pArg != nullptr && Floating(oSpec, *pArg);
            break;
        }
        case u'n':
            // Writing the count through an argument is never done; the
            // argument is passed over so that the rest stays in step.
            NextArg();
            break;
        // An unknown letter takes no argument; the next conversion gets the one that would have
        // been next anyway.
        default:
            break;
    }
    return bDone;
}

void Formatter::Run(const char16_t* pszFormat)
{
    const char16_t* p = pszFormat;
    while (*p != 0)
    {
        // Copy the plain run up to the next '%' in one step.
        const char16_t* pRun = p;
        while (*p != 0 && *p != u'%')
            ++p;
        if (p != pRun)
            m_oOut.Append(pRun, static_cast<std::size_t>(p - pRun));
        if (*p == 0)
            break;

        // Remembers the '%' so that a marker can quote the conversion from its start.
        const char16_t* pSpec = p++;
        // Only a '%' directly after the first is an escape. "%-%" goes on to Convert, which knows
        // no such conversion, and prints "<!%-%!>".
        if (*p == u'%')
        {
            m_oOut.Append(u'%');
            ++p;
            continue;
        }

        Spec oSpec;
        bool bArgsOk = true;
        p = ReadFieldAndPrecision(p, oSpec, bArgsOk);
        p = ReadSizePrefix(p, oSpec);

        oSpec.chConversion = *p;
        // Checked before stepping on, since p must not pass the terminator: "abc%-5" prints
        // "abc<!%-5!>" and stops.
        if (*p == 0)
        {
            Marker(pSpec, p);  // the format ends inside a conversion
            break;
        }
        ++p;

        if (!Convert(oSpec, bArgsOk))
            Marker(pSpec, p);
    }
}

}  // namespace

void FormatWithArgs(CVStringFormatBuffer& oOut, const char16_t* pszFormat, CVStringFormatArgs oArgs)
{
    if (pszFormat == nullptr)
        return;
    // A new Formatter for each call starts the argument cursor at the first argument.
    Formatter(oOut, oArgs).Run(pszFormat);
}
