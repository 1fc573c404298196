#include "datamodel/attributes/cpsssyntax.h"

#include <gtest/gtest.h>

namespace
{

using S = CpssSyntax;

TEST(CpssSyntaxTest, MappingsOfEverySyntax)
{
    static const struct
    {
        std::int32_t iSyntax;
        const char16_t* pszName;
        const char16_t* pszString;
        std::int32_t iLeaf;
        std::int32_t iSetOf;
        bool fPreserve;
    } s_aCases[] = {
        {401, u"ECPSS_INTEGER", u"integer", 401, 418, false},
        {402, u"ECPSS_BOOLEAN", u"boolean", 402, 419, false},
        {405, u"ECPSS_TEXT", u"text", 405, 423, true},
        {406, u"ECPSS_NAME", u"name", 406, 421, true},
        {413, u"ECPSS_DIMENSION", u"integer", 413, 429, false},
        {414, u"ECPSS_RANGEOFDIMENSION", u"rangeOfInteger", 414, 430, false},
        {415, u"ECPSS_KEYWORD_OR_NAME", u"", 415, 431, false},
        {416, u"ECPSS_COLLECTION", u"collection", 416, 432, false},
        {417, u"ECPSS_1SETOF", u"1setOf", 417, 419, false},
        {418, u"ECPSS_1SETOF_INTEGER", u"", 401, 419, false},
        {421, u"ECPSS_1SETOF_NAME", u"", 406, 419, true},
        {423, u"ECPSS_1SETOF_TEXT", u"", 405, 419, true},
        {431, u"ECPSS_1SETOF_KEYWORD_OR_NAME", u"", 415, 419, false},
        {432, u"ECPSS_1SETOF_COLLECTION", u"", 416, 419, false},
        {433, u"UNKNOWN!", u"", 403, 419, false},
        {0, u"UNKNOWN!", u"", 403, 419, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iSyntax);
        const S oSyntax(static_cast<S::CpssSyntaxEnum>(oCase.iSyntax));
        EXPECT_EQ(oSyntax.GetDumpDisplayString(true).GetView(), oCase.pszName);
        EXPECT_EQ(oSyntax.GetSyntaxString().GetView(), oCase.pszString);
        EXPECT_EQ(oSyntax.GetLeafSyntax().GetSyntaxEnum(), oCase.iLeaf);
        EXPECT_EQ(oSyntax.Get1setOfSyntax().GetSyntaxEnum(), oCase.iSetOf);
        EXPECT_EQ(oSyntax.RequiresCpssSpacePreserve(), oCase.fPreserve);
    }
}

TEST(CpssSyntaxTest, ParsingSyntaxStrings)
{
    static const struct
    {
        const char16_t* pszText;
        std::int32_t iSyntax;
    } s_aCases[] = {
        {u"keyword", 403},  {u"integer", 401},  {u"rangeOfInteger", 408}, {u"1setOf", 417},
        {u"dateTime", 412}, {u"Keyword", 433},  {u" keyword", 433},       {u"", 433},
        {u"keywor", 433},   {u"keywords", 433}, {u"k\u00e9yword", 433},   {u"1setOfx", 433},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        EXPECT_EQ(S(CVString(oCase.pszText)).GetSyntaxEnum(), oCase.iSyntax);
        // A document's UTF-8 parses as its text does.
        EXPECT_EQ(S::ParseUtf8SyntaxString(CVString(oCase.pszText).ToUtf8()), oCase.iSyntax);
        S::CpssSyntaxEnum eParsed = S::ECPSS_KEYWORD;
        EXPECT_EQ(S::IsValidSyntaxString(CVString(oCase.pszText), eParsed), oCase.iSyntax != 433);
        EXPECT_EQ(eParsed, oCase.iSyntax);
    }
    EXPECT_EQ(S::ParseUtf8SyntaxString(std::string_view("keyword\0", 8)), S::ECPSS_UNDEFINED);
    EXPECT_EQ(S(S::ECPSS_1SETOF_KEYWORD_OR_NAME).GetSimpleSyntax(true).GetSyntaxEnum(),
              S::ECPSS_NAME);
    EXPECT_EQ(S(S::ECPSS_1SETOF_KEYWORD_OR_NAME).GetSimpleSyntax(false).GetSyntaxEnum(),
              S::ECPSS_KEYWORD);
}

}  // namespace
