#include "datamodel/attributes/cpsssyntax.h"

#include "utilities/utilitiesdll/asciitext.h"

#include <array>

namespace
{

struct SyntaxRow
{
    const char16_t* pszDebugName;
    const char16_t* pszSyntaxString;  ///< empty when the syntax has none
    CpssSyntax::CpssSyntaxEnum eLeaf;
    CpssSyntax::CpssSyntaxEnum eSetOf;
    bool fSpacePreserve;
};

using S = CpssSyntax;

// One row per syntax number from 401 to 432.
constexpr std::array<SyntaxRow, 32> s_aRows = {{
    {u"ECPSS_INTEGER", u"integer", S::ECPSS_INTEGER, S::ECPSS_1SETOF_INTEGER, false},
    {u"ECPSS_BOOLEAN", u"boolean", S::ECPSS_BOOLEAN, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_KEYWORD", u"keyword", S::ECPSS_KEYWORD, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_ENUM", u"enum", S::ECPSS_ENUM, S::ECPSS_1SETOF_ENUM, false},
    {u"ECPSS_TEXT", u"text", S::ECPSS_TEXT, S::ECPSS_1SETOF_TEXT, true},
    {u"ECPSS_NAME", u"name", S::ECPSS_NAME, S::ECPSS_1SETOF_NAME, true},
    {u"ECPSS_URI", u"uri", S::ECPSS_URI, S::ECPSS_1SETOF_URI, false},
    {u"ECPSS_RANGE", u"rangeOfInteger", S::ECPSS_RANGE, S::ECPSS_1SETOF_RANGE, false},
    {u"ECPSS_MIMEMEDIA", u"mimeMediaType", S::ECPSS_MIMEMEDIA, S::ECPSS_1SETOF_MIMEMEDIA, false},
    {u"ECPSS_RESOLUTION", u"resolution", S::ECPSS_RESOLUTION, S::ECPSS_1SETOF_RESOLUTION, false},
    {u"ECPSS_OCTETSTRING", u"octetString", S::ECPSS_OCTETSTRING, S::ECPSS_1SETOF_OCTETSTRING,
     false},
    {u"ECPSS_DATETIME", u"dateTime", S::ECPSS_DATETIME, S::ECPSS_1SETOF_DATETIME, false},
    {u"ECPSS_DIMENSION", u"integer", S::ECPSS_DIMENSION, S::ECPSS_1SETOF_DIMENSION, false},
    {u"ECPSS_RANGEOFDIMENSION", u"rangeOfInteger", S::ECPSS_RANGEOFDIMENSION,
     S::ECPSS_1SETOF_RANGEOFDIMENSION, false},
    {u"ECPSS_KEYWORD_OR_NAME", u"", S::ECPSS_KEYWORD_OR_NAME, S::ECPSS_1SETOF_KEYWORD_OR_NAME,
     false},
    {u"ECPSS_COLLECTION", u"collection", S::ECPSS_COLLECTION, S::ECPSS_1SETOF_COLLECTION, false},
    {u"ECPSS_1SETOF", u"1setOf", S::ECPSS_1SETOF, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_INTEGER", u"", S::ECPSS_INTEGER, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_KEYWORD", u"", S::ECPSS_KEYWORD, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_ENUM", u"", S::ECPSS_ENUM, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_NAME", u"", S::ECPSS_NAME, S::ECPSS_1SETOF_KEYWORD, true},
    {u"ECPSS_1SETOF_URI", u"", S::ECPSS_URI, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_TEXT", u"", S::ECPSS_TEXT, S::ECPSS_1SETOF_KEYWORD, true},
    {u"ECPSS_1SETOF_RANGE", u"", S::ECPSS_RANGE, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_MIMEMEDIA", u"", S::ECPSS_MIMEMEDIA, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_RESOLUTION", u"", S::ECPSS_RESOLUTION, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_OCTETSTRING", u"", S::ECPSS_OCTETSTRING, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_DATETIME", u"", S::ECPSS_DATETIME, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_DIMENSION", u"", S::ECPSS_DIMENSION, S::ECPSS_1SETOF_KEYWORD, false},
    {u"ECPSS_1SETOF_RANGEOFDIMENSION", u"", S::ECPSS_RANGEOFDIMENSION, S::ECPSS_1SETOF_KEYWORD,
     false},
    {u"ECPSS_1SETOF_KEYWORD_OR_NAME", u"", S::ECPSS_KEYWORD_OR_NAME, S::ECPSS_1SETOF_KEYWORD,
     false},
    {u"ECPSS_1SETOF_COLLECTION", u"", S::ECPSS_COLLECTION, S::ECPSS_1SETOF_KEYWORD, false},
}};

const SyntaxRow* FindRow(CpssSyntax::CpssSyntaxEnum eSyntax)
{
    const int i = static_cast<int>(eSyntax) - CpssSyntax::ECPSS_INTEGER;
    if (i < 0 || i >= static_cast<int>(s_aRows.size()))
        return nullptr;
    return &s_aRows[static_cast<std::size_t>(i)];
}

// The syntax strings in the order in which parsing tries them.
constexpr std::array<std::pair<const char16_t*, CpssSyntax::CpssSyntaxEnum>, 14> s_aParseOrder = {{
    {u"keyword", S::ECPSS_KEYWORD},
    {u"name", S::ECPSS_NAME},
    {u"1setOf", S::ECPSS_1SETOF},
    {u"collection", S::ECPSS_COLLECTION},
    {u"integer", S::ECPSS_INTEGER},
    {u"rangeOfInteger", S::ECPSS_RANGE},
    {u"text", S::ECPSS_TEXT},
    {u"boolean", S::ECPSS_BOOLEAN},
    {u"enum", S::ECPSS_ENUM},
    {u"mimeMediaType", S::ECPSS_MIMEMEDIA},
    {u"uri", S::ECPSS_URI},
    {u"resolution", S::ECPSS_RESOLUTION},
    {u"octetString", S::ECPSS_OCTETSTRING},
    {u"dateTime", S::ECPSS_DATETIME},
}};

}  // namespace

CpssSyntax::CpssSyntax(const CVString& sText) : m_eSyntax(GetSimpleSyntaxEnum(sText)) {}

CpssSyntax CpssSyntax::Get1setOfSyntax() const
{
    const SyntaxRow* poRow = FindRow(m_eSyntax);
    return CpssSyntax(poRow != nullptr ? poRow->eSetOf : ECPSS_1SETOF_KEYWORD);
}

bool CpssSyntax::RequiresCpssSpacePreserve() const
{
    const SyntaxRow* poRow = FindRow(m_eSyntax);
    return poRow != nullptr && poRow->fSpacePreserve;
}

bool CpssSyntax::IsValidSyntaxString(const CVString& sText)
{
    return GetSimpleSyntaxEnum(sText) != ECPSS_UNDEFINED;
}

bool CpssSyntax::IsValidSyntaxString(const CVString& sText, CpssSyntaxEnum& eSyntax)
{
    eSyntax = GetSimpleSyntaxEnum(sText);
    return eSyntax != ECPSS_UNDEFINED;
}

CVString CpssSyntax::GetDebugDisplayString(CpssSyntaxEnum eSyntax)
{
    const SyntaxRow* poRow = FindRow(eSyntax);
    return CVString(poRow != nullptr ? poRow->pszDebugName : u"UNKNOWN!");
}

CVString CpssSyntax::GetDumpDisplayString(bool /*fVerbose*/) const
{
    return GetDebugDisplayString(m_eSyntax);
}

CpssSyntax::CpssSyntaxEnum CpssSyntax::GetLeafSyntax(CpssSyntaxEnum eSyntax)
{
    const SyntaxRow* poRow = FindRow(eSyntax);
    return poRow != nullptr ? poRow->eLeaf : ECPSS_KEYWORD;
}

CpssSyntax::CpssSyntaxEnum CpssSyntax::GetSimpleSyntax(CpssSyntaxEnum eSyntax, bool fPreferName)
{
    const CpssSyntaxEnum eLeaf = GetLeafSyntax(eSyntax);
    if (eLeaf == ECPSS_KEYWORD_OR_NAME)
        return fPreferName ? ECPSS_NAME : ECPSS_KEYWORD;
    return eLeaf;
}

CVString CpssSyntax::GetSyntaxString(CpssSyntaxEnum eSyntax)
{
    const SyntaxRow* poRow = FindRow(eSyntax);
    return CVString(poRow != nullptr ? poRow->pszSyntaxString : u"");
}

CpssSyntax::CpssSyntaxEnum CpssSyntax::ParseUtf8SyntaxString(std::string_view sText)
{
    // The table's strings are ASCII.
    for (const auto& [pszString, eSyntax] : s_aParseOrder)
        if (IsAsciiText(sText, pszString))
            return eSyntax;
    return ECPSS_UNDEFINED;
}

CpssSyntax::CpssSyntaxEnum CpssSyntax::GetSimpleSyntaxEnum(const CVString& sText)
{
    // The whole text must match, so a text with an embedded 0 unit matches nothing.
    const std::u16string_view sView = sText.GetView();
    for (const auto& [pszString, eSyntax] : s_aParseOrder)
    {
        if (sView == pszString)
            return eSyntax;
    }
    return ECPSS_UNDEFINED;
}
