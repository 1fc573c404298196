#include "platform/printsystem/ticketnamespaces.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace platform
{

namespace
{

/// The document's code units: single bytes, or 16-bit units of one order.
class Units
{
public:
    Units(const BYTE* pb, std::size_t cb) : m_pb(pb)
    {
        const bool fLittle =
            cb >= 2 && ((pb[0] == 0xFF && pb[1] == 0xFE) || (pb[0] == '<' && pb[1] == 0));
        const bool fBig =
            cb >= 2 && ((pb[0] == 0xFE && pb[1] == 0xFF) || (pb[0] == 0 && pb[1] == '<'));
        m_cbUnit = fLittle || fBig ? 2 : 1;
        m_fBig = fBig;
        m_c = cb / m_cbUnit;
    }
    std::size_t Count() const { return m_c; }
    std::uint32_t operator[](std::size_t i) const
    {
        if (m_cbUnit == 1)
            return m_pb[i];
        const BYTE* p = m_pb + 2 * i;
        return m_fBig ? (std::uint32_t{p[0]} << 8 | p[1]) : (std::uint32_t{p[1]} << 8 | p[0]);
    }

private:
    const BYTE* m_pb;
    std::size_t m_cbUnit = 1;
    bool m_fBig = false;
    std::size_t m_c = 0;
};

bool IsWhiteSpace(std::uint32_t u)
{
    return u == 0x20 || u == 0x9 || u == 0xD || u == 0xA;
}

/// Whether the first bytes are those of a four-byte encoding or of EBCDIC,
/// as the parser detects them: the counter cannot read either.
bool StartsInUnreadableEncoding(const BYTE* pb, std::size_t cb)
{
    if (cb < 4)
        return false;
    static constexpr BYTE kaaStarts[][4] = {
        {0x00, 0x00, 0x00, 0x3C}, {0x3C, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x3C, 0x00},
        {0x00, 0x3C, 0x00, 0x00}, {0x00, 0x00, 0xFE, 0xFF}, {0xFF, 0xFE, 0x00, 0x00},
        {0x4C, 0x6F, 0xA7, 0x94},
    };
    for (const auto& ab : kaaStarts)
        if (pb[0] == ab[0] && pb[1] == ab[1] && pb[2] == ab[2] && pb[3] == ab[3])
            return true;
    return false;
}

std::uint32_t Lower(std::uint32_t u)
{
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

/// Whether the units from `i` spell `psz` (lower-case ASCII), any case.
bool SpellsAt(const Units& oUnits, std::size_t i, const char* psz)
{
    for (; *psz != 0; ++psz, ++i)
        if (i >= oUnits.Count() || Lower(oUnits[i]) != static_cast<std::uint32_t>(*psz))
            return false;
    return true;
}

/// Whether the XML declaration at the document's start names an encoding
/// the count cannot read: one that writes ASCII other than as single bytes
/// or as UTF-16 units (EBCDIC, UTF-7, UTF-32, the stateful ones). A
/// document without a declaration, or whose declaration names no encoding,
/// is UTF-8 or UTF-16, and is read. The declaration is read up to its end
/// or a bounded length, so the test costs nothing that grows with the
/// document.
bool DeclaresUnreadableEncoding(const Units& oUnits)
{
    std::size_t i = 0;
    // A byte-order mark: UTF-8's three bytes or one UTF-16 unit.
    if (oUnits.Count() >= 3 && oUnits[0] == 0xEF && oUnits[1] == 0xBB && oUnits[2] == 0xBF)
        i = 3;
    else if (oUnits.Count() >= 1 && oUnits[0] == 0xFEFF)
        i = 1;
    if (!SpellsAt(oUnits, i, "<?xml") || i + 5 >= oUnits.Count() || !IsWhiteSpace(oUnits[i + 5]))
        return false;
    constexpr std::size_t kcMostDeclaration = 512;
    const std::size_t cEnd = std::min(oUnits.Count(), i + kcMostDeclaration);
    for (std::size_t j = i + 5; j + 1 < cEnd; ++j)
    {
        if (oUnits[j] == '?' && oUnits[j + 1] == '>')
            return false;
        if (!IsWhiteSpace(oUnits[j]) || !SpellsAt(oUnits, j + 1, "encoding"))
            continue;
        std::size_t k = j + 9;
        while (k < cEnd && IsWhiteSpace(oUnits[k]))
            ++k;
        if (k >= cEnd || oUnits[k] != '=')
            return true;
        ++k;
        while (k < cEnd && IsWhiteSpace(oUnits[k]))
            ++k;
        if (k >= cEnd || (oUnits[k] != '"' && oUnits[k] != '\''))
            return true;
        const std::uint32_t uQuote = oUnits[k++];
        std::string sName;
        while (k < cEnd && oUnits[k] != uQuote && sName.size() < 40)
            sName.push_back(static_cast<char>(Lower(oUnits[k++] & 0x7F)));
        // Encodings that write ASCII as single bytes, or UTF-16.
        static constexpr std::string_view kasReadable[] = {
            "utf-8",        "utf8",         "utf-16",       "utf-16le",     "utf-16be",
            "us-ascii",     "ascii",        "iso-8859-1",   "iso-8859-2",   "iso-8859-3",
            "iso-8859-4",   "iso-8859-5",   "iso-8859-6",   "iso-8859-7",   "iso-8859-8",
            "iso-8859-9",   "iso-8859-10",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",
            "iso-8859-16",  "latin1",       "windows-1250", "windows-1251", "windows-1252",
            "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
            "windows-1258",
        };
        return std::find(std::begin(kasReadable), std::end(kasReadable), sName) ==
               std::end(kasReadable);
    }
    return false;
}

}  // namespace

bool DeclaresMoreNamespacesThan(const BYTE* pb, std::size_t cb, std::size_t cMost)
{
    if (pb == nullptr)
        return false;
    // A document in an encoding the count cannot read is taken for one that
    // declares too many: the count never falls short.
    if (StartsInUnreadableEncoding(pb, cb))
        return true;
    const Units oUnits(pb, cb);
    if (DeclaresUnreadableEncoding(oUnits))
        return true;
    const std::size_t c = oUnits.Count();
    static constexpr char kName[] = "xmlns";
    constexpr std::size_t kcName = sizeof kName - 1;
    std::size_t cDeclarations = 0;
    std::size_t i = 1;
    while (i + kcName <= c)
    {
        // "xmlns" after white space.
        std::size_t k = 0;
        while (k < kcName && oUnits[i + k] == static_cast<std::uint32_t>(kName[k]))
            ++k;
        if (k < kcName || !IsWhiteSpace(oUnits[i - 1]))
        {
            ++i;
            continue;
        }
        std::size_t j = i + kcName;
        // A prefix: everything up to white space, "=" or the tag's end.
        if (j < c && oUnits[j] == ':')
            while (j < c && !IsWhiteSpace(oUnits[j]) && oUnits[j] != '=' && oUnits[j] != '>' &&
                   oUnits[j] != '/')
                ++j;
        while (j < c && IsWhiteSpace(oUnits[j]))
            ++j;
        if (j < c && oUnits[j] == '=' && ++cDeclarations > cMost)
            return true;
        i = j > i ? j : i + 1;
    }
    return false;
}

}  // namespace platform
