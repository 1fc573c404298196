// ProductData: the conversion of PDL instruction texts into printer bytes.
// Plain text goes out in the ANSI code page; an amp command ("&name;")
// stands for bytes: Latin-1 characters, control characters, PCL XL tags and
// enumerations, and the page origin and physical area of a caller's context.
#include "environment/productdata.h"

#include <algorithm>
#include <cstring>

namespace
{

#define QD_AMP_COMMAND(name, value, escape, kind) {u"" name, value, (escape) != 0, kind},
constexpr ProductData::AMPCMD s_aCommands[] = {
#include "environment/ampcommands.def"
};
#undef QD_AMP_COMMAND

/// The command of the numeric escape ("&amp;#<digits>").
constexpr ProductData::AMPCMD s_oNumericEscape = {u"", 0, false, 0};

const ProductData::AMPCMD* FindCommand(std::u16string_view sToken)
{
    const auto* pEnd = std::end(s_aCommands);
    const auto* p = std::lower_bound(std::begin(s_aCommands), pEnd, sToken,
                                     [](const ProductData::AMPCMD& o, std::u16string_view s)
                                     { return std::u16string_view(o.szName) < s; });
    return p != pEnd && std::u16string_view(p->szName) == sToken ? p : nullptr;
}

}  // namespace

const ProductData::AMPCMD* ProductData::GetAmpCommandTable(std::size_t& cCommands)
{
    cCommands = std::size(s_aCommands);
    return s_aCommands;
}

void ProductData::OutputPDLCommand(ByteBuffer& oOut, const CVString& sText)
{
    if (sText.IsEmpty())
        return;
    std::vector<char> vc = sText.GetAsMultiByte(1252);
    if (!vc.empty() && vc.back() == '\0')
        vc.pop_back();  // without the terminating zero
    oOut.insert(oOut.end(), vc.begin(), vc.end());
}

void ProductData::OutputAMPValue(ByteBuffer& oOut, const AMPCMD* pCommand, void* pvContext)
{
    if (!pCommand)
        return;
    const auto* puiContext = static_cast<std::uint32_t*>(pvContext);
    auto fnLittleEndian = [&](std::uint32_t ui, int cBytes)
    {
        for (int i = 0; i < cBytes; ++i)
            oOut.push_back(static_cast<BYTE>(ui >> (8 * i)));
    };
    switch (pCommand->uiKind)
    {
        case 0:
        {
            // The number behind the context pointer, its significant bytes,
            // at least one; the number is consumed.
            if (!pvContext)
                return;
            auto* pui = static_cast<std::uint32_t*>(pvContext);
            do
            {
                oOut.push_back(static_cast<BYTE>(*pui));
                *pui >>= 8;
            } while (*pui != 0);
            break;
        }
        case 1:
            fnLittleEndian(static_cast<std::uint32_t>(pCommand->lValue), 1);
            break;
        case 2:
            fnLittleEndian(static_cast<std::uint32_t>(pCommand->lValue), 2);
            break;
        case 3:
            fnLittleEndian(static_cast<std::uint32_t>(pCommand->lValue), 4);
            break;
        case 4:
        case 5:
            // Without a context these send nothing.
            if (!puiContext)
                return;
            fnLittleEndian(puiContext[pCommand->uiKind == 4 ? 0 : 2] & 0xFFFF, 2);
            fnLittleEndian(puiContext[pCommand->uiKind == 4 ? 1 : 3] & 0xFFFF, 2);
            break;
        default:
            break;
    }
}

bool ProductData::ConvertAmpCommands(const CVString& sText, ByteBuffer& oOut, void* pvContext)
{
    if (sText.IsEmpty())
        return true;
    const std::u16string_view s(sText, static_cast<std::size_t>(sText.GetLength()));
    std::size_t iAmp = s.find(u'&');
    if (iAmp == s.npos)
    {
        OutputPDLCommand(oOut, sText);
        return true;
    }
    OutputPDLCommand(oOut, CVString(s.substr(0, iAmp)));
    std::size_t iSemicolon = s.find(u';', iAmp);
    while (iSemicolon != s.npos)
    {
        std::size_t iNext = iSemicolon + 1;
        const AMPCMD* pCommand = FindCommand(s.substr(iAmp, iSemicolon - iAmp + 1));
        if (pCommand && !pCommand->fNumericEscape)
        {
            OutputAMPValue(oOut, pCommand, pvContext);
        }
        else if (pCommand)
        {
            if (iNext < s.size() && s[iNext] == u'#')
            {
                std::uint64_t uiNumber = 0;
                ++iNext;
                while (iNext < s.size() && s[iNext] >= u'0' && s[iNext] <= u'9')
                    uiNumber = uiNumber * 10 + static_cast<std::uint64_t>(s[iNext++] - u'0');
                std::uint32_t uiLow = static_cast<std::uint32_t>(uiNumber);
                OutputAMPValue(oOut, &s_oNumericEscape, &uiLow);
            }
            else
            {
                oOut.push_back(0x26);
            }
        }
        iAmp = s.find(u'&', iNext);
        if (iAmp == s.npos)
        {
            OutputPDLCommand(oOut, CVString(s.substr(iNext)));
            return true;
        }
        OutputPDLCommand(oOut, CVString(s.substr(iNext, iAmp - iNext)));
        iSemicolon = s.find(u';', iAmp);
    }
    return true;  // a "&" without ";": it and what follows are not sent
}
