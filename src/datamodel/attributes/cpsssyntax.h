// CpssSyntax: the value syntax of an attribute as the attribute documents write
// it, with the mappings between simple and list syntaxes.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <string_view>

/// One syntax number. A plain value: no state beyond the number, no failure.
/// Every operation accepts numbers outside 401..432 and answers its default.
class QDENGINE_API CpssSyntax
{
public:
    /// Simple syntaxes 401..416, the generic list 417, typed lists 418..432.
    /// Stored in the vocabulary tables; never renumber.
    enum CpssSyntaxEnum : std::int32_t
    {
        ECPSS_INTEGER = 401,
        ECPSS_BOOLEAN = 402,
        ECPSS_KEYWORD = 403,
        ECPSS_ENUM = 404,
        ECPSS_TEXT = 405,
        ECPSS_NAME = 406,
        ECPSS_URI = 407,
        ECPSS_RANGE = 408,
        ECPSS_MIMEMEDIA = 409,
        ECPSS_RESOLUTION = 410,
        ECPSS_OCTETSTRING = 411,
        ECPSS_DATETIME = 412,
        ECPSS_DIMENSION = 413,
        ECPSS_RANGEOFDIMENSION = 414,
        ECPSS_KEYWORD_OR_NAME = 415,
        ECPSS_COLLECTION = 416,
        ECPSS_1SETOF = 417,
        ECPSS_1SETOF_INTEGER = 418,
        ECPSS_1SETOF_KEYWORD = 419,
        ECPSS_1SETOF_ENUM = 420,
        ECPSS_1SETOF_NAME = 421,
        ECPSS_1SETOF_URI = 422,
        ECPSS_1SETOF_TEXT = 423,
        ECPSS_1SETOF_RANGE = 424,
        ECPSS_1SETOF_MIMEMEDIA = 425,
        ECPSS_1SETOF_RESOLUTION = 426,
        ECPSS_1SETOF_OCTETSTRING = 427,
        ECPSS_1SETOF_DATETIME = 428,
        ECPSS_1SETOF_DIMENSION = 429,
        ECPSS_1SETOF_RANGEOFDIMENSION = 430,
        ECPSS_1SETOF_KEYWORD_OR_NAME = 431,
        ECPSS_1SETOF_COLLECTION = 432,
        ECPSS_UNDEFINED = 433,  ///< no syntax: what parsing gives for an unknown text
    };

    constexpr CpssSyntax(CpssSyntaxEnum eSyntax) : m_eSyntax(eSyntax) {}  // NOLINT
    /// Parses a syntax string; ECPSS_UNDEFINED for a text that is none.
    explicit CpssSyntax(const CVString& sText);

    constexpr CpssSyntaxEnum GetSyntaxEnum() const { return m_eSyntax; }
    friend constexpr bool operator==(CpssSyntax a, CpssSyntax b)
    {
        return a.m_eSyntax == b.m_eSyntax;
    }

    /// The element syntax of a list syntax, the syntax itself for 401..417,
    /// ECPSS_KEYWORD for any other number.
    CpssSyntax GetLeafSyntax() const { return CpssSyntax(GetLeafSyntax(m_eSyntax)); }
    /// The leaf, with ECPSS_KEYWORD_OR_NAME resolved to ECPSS_NAME when
    /// `fPreferName`, else to ECPSS_KEYWORD.
    CpssSyntax GetSimpleSyntax(bool fPreferName) const
    {
        return CpssSyntax(GetSimpleSyntax(m_eSyntax, fPreferName));
    }
    /// The list form of a simple syntax; ECPSS_1SETOF_KEYWORD for every other
    /// number (ECPSS_BOOLEAN, ECPSS_1SETOF and the list syntaxes included).
    CpssSyntax Get1setOfSyntax() const;
    /// The text of the documents' syntax attribute; empty for 415, the typed
    /// lists and unknown numbers.
    CVString GetSyntaxString() const { return GetSyntaxString(m_eSyntax); }
    /// True for text and name values and their lists.
    bool RequiresCpssSpacePreserve() const;

    static bool IsValidSyntaxString(const CVString& sText);
    static bool IsValidSyntaxString(const CVString& sText, CpssSyntaxEnum& eSyntax);

    /// "ECPSS_INTEGER" .. "ECPSS_1SETOF_COLLECTION", "UNKNOWN!" for others.
    static CVString GetDebugDisplayString(CpssSyntaxEnum eSyntax);
    CVString GetDumpDisplayString(bool fVerbose) const;
    void Dump() const {}

    static CpssSyntaxEnum GetLeafSyntax(CpssSyntaxEnum eSyntax);
    static CpssSyntaxEnum GetSimpleSyntax(CpssSyntaxEnum eSyntax, bool fPreferName);
    static CVString GetSyntaxString(CpssSyntaxEnum eSyntax);
    /// The syntax a text read from a document (UTF-8) names, as the
    /// constructor from text parses it; ECPSS_UNDEFINED for any other text.
    static CpssSyntaxEnum ParseUtf8SyntaxString(std::string_view sText);

private:
    static CpssSyntaxEnum GetSimpleSyntaxEnum(const CVString& sText);

    CpssSyntaxEnum m_eSyntax;
};
