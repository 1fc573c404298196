#include "platform/printsystem/ticketnamespaces.h"

#include <cstdint>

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

}  // namespace

bool DeclaresMoreNamespacesThan(const BYTE* pb, std::size_t cb, std::size_t cMost)
{
    if (pb == nullptr)
        return false;
    const Units oUnits(pb, cb);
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
