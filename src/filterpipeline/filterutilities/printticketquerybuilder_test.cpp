// The queries the builder composes, and that they select what they say.
#include "filterpipeline/filterutilities/printticketquerybuilder.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printschemadom.h"

#include <gtest/gtest.h>

#include <functional>

using namespace printschematest;

// Checks the builder at two levels: the exact text it composes, and what that text selects when a
// DOM runs it. The first three tests compare strings, covering the step patterns, a builder
// without a framework prefix, and copies or a given starting query. The last test writes awkward
// names into a ticket, loads it and runs the query for each name against it. Both levels are
// needed, since a string comparison alone would not show that a quoted name is read back as the
// same text.
TEST(PrintTicketQueryBuilderTest, StepsFollowTheirPatterns)
{
    // Each row gets a fresh builder, so the expected text is the whole query and not just the last
    // step. Rows with several calls also fix the order in which steps are joined.
    static const struct
    {
        const char* pszCase;
        std::function<void(PrintTicketQueryBuilder&)> fnSteps;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {"feature", [](auto& o) { o.AddFeature(u"psk:", u"JobCopiesAllDocuments"); },
         u"//psf:Feature[@name = \"psk:JobCopiesAllDocuments\"]"},
        {"feature without namespace prefix", [](auto& o) { o.AddFeature(CVString(), u"A"); },
         u"//psf:Feature[@name = \"A\"]"},
        {"feature then option",
         [](auto& o)
         {
             o.AddFeature(u"psk:", u"PageMediaSize");
             o.AddChildOptionName(u"psk:", u"ISOA4");
         },
         u"//psf:Feature[@name = \"psk:PageMediaSize\"]/psf:Option[@name = \"psk:ISOA4\"]"},
        {"property", [](auto& o) { o.AddProperty(u"psf:", u"P"); },
         u"//psf:Property[@name = \"psf:P\"]"},
        {"child property", [](auto& o) { o.AddChildProperty(u"psk:", u"P"); },
         u"/psf:Property[@name = \"psk:P\"]"},
        {"child property value", [](auto& o) { o.AddChildPropertyValue(u"psk:", u"DisplayName"); },
         u"/psf:Property[@name = \"psk:DisplayName\"]/psf:Value"},
        {"scored property", [](auto& o) { o.AddScoredProperty(u"psk:", u"S"); },
         u"//psf:ScoredProperty[@name = \"psk:S\"]"},
        {"parameter ref", [](auto& o) { o.AddParameterRef(u"psk:", u"R"); },
         u"//psf:ParameterRef[@name = \"psk:R\"]"},
        {"parameter def", [](auto& o) { o.AddParameterDef(u"psk:", u"D"); },
         u"//psf:ParameterDef[@name = \"psk:D\"]"},
        {"parameter init value",
         [](auto& o)
         {
             o.AddParameterInit(u"vk:", u"PageDevmodeSnapshot");
             o.AddValue();
         },
         u"//psf:ParameterInit[@name = \"vk:PageDevmodeSnapshot\"]/psf:Value"},
        {"option after feature",
         [](auto& o)
         {
             o.AddFeature(u"psk:", u"PageMediaSize");
             o.AddOption(u"psk:");
         },
         u"//psf:Feature[@name = \"psk:PageMediaSize\"]/psf:Option | "
         u"//psf:Feature[@name = \"psk:PageMediaSize\"]/psf:ScoredProperty[@name = "
         u"\"psk:OptionName\"]/psf:Value"},
        {"option on an empty query", [](auto& o) { o.AddOption(u"psk:"); },
         u"/psf:Option | /psf:ScoredProperty[@name = \"psk:OptionName\"]/psf:Value"},
        {"clear and restart",
         [](auto& o)
         {
             o.AddFeature(u"psk:", u"A");
             // Only the query goes; AddValue still finds the prefix, so the result is "/psf:Value"
             // with nothing of the feature left.
             o.Clear();
             o.AddValue();
         },
         u"/psf:Value"},
        {"name with a double quotation mark", [](auto& o) { o.AddFeature(u"psk:", u"a\"b"); },
         u"//psf:Feature[@name = 'psk:a\"b']"},
        {"name with both quotation marks", [](auto& o) { o.AddFeature(u"", u"a'b\"c"); },
         u"//psf:Feature[@name = concat(\"a'b\", '\"', \"c\")]"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        PrintTicketQueryBuilder oBuilder(u"psf:");
        oCase.fnSteps(oBuilder);
        // Starts with other text to show that GetQuery replaces the target's content and does not
        // append to it.
        CVString sQuery(u"old");
        oBuilder.GetQuery(&sQuery);
        EXPECT_EQ(sQuery, CVString(oCase.pszExpected));
    }
}

TEST(PrintTicketQueryBuilderTest, WithoutPrefix)
{
    // Braces are needed: with parentheses this line would declare a function and not an object.
    PrintTicketQueryBuilder oBuilder{CVString()};
    oBuilder.AddProperty(u"psk:", u"P");
    oBuilder.AddChildProperty(u"psk:", u"P");
    oBuilder.AddChildPropertyValue(u"psk:", u"P");
    EXPECT_TRUE(oBuilder.GetQueryText().IsEmpty());
    // The steps that must throw. They share one builder, so a step that changed the query before
    // it threw would show up in the emptiness check that follows it.
    const std::function<void()> afnThrowing[] = {
        [&] { oBuilder.AddFeature(u"psk:", u"A"); },
        [&] { oBuilder.AddScoredProperty(u"psk:", u"A"); },
        [&] { oBuilder.AddParameterRef(u"psk:", u"A"); },
        [&] { oBuilder.AddParameterDef(u"psk:", u"A"); },
        [&] { oBuilder.AddParameterInit(u"psk:", u"A"); },
        [&] { oBuilder.AddChildOptionName(u"psk:", u"A"); },
        [&] { oBuilder.AddValue(); },
        [&] { oBuilder.AddOption(u"psk:"); },
    };
    for (std::size_t i = 0; i < std::size(afnThrowing); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ThrownHresult(afnThrowing[i]), E_FAIL);
        EXPECT_TRUE(oBuilder.GetQueryText().IsEmpty());
    }
    // An empty query is still stored, so the old text must be gone.
    CVString sQuery(u"old");
    oBuilder.GetQuery(&sQuery);
    EXPECT_TRUE(sQuery.IsEmpty());
    EXPECT_EQ(ThrownHresult([&] { oBuilder.GetQuery(nullptr); }), E_POINTER);
}

TEST(PrintTicketQueryBuilderTest, CopiesAndInitialQuery)
{
    // The starting query is taken as it is, and the next step is joined directly to it.
    PrintTicketQueryBuilder oBuilder(u"psf:", u"/start");
    oBuilder.AddValue();
    // The copy takes the query along but is independent: its second Value step must not appear in
    // the original.
    PrintTicketQueryBuilder oCopy(oBuilder);
    oCopy.AddValue();
    EXPECT_EQ(oBuilder.GetQueryText(), CVString(u"/start/psf:Value"));
    EXPECT_EQ(oCopy.GetQueryText(), CVString(u"/start/psf:Value/psf:Value"));
}

TEST(PrintTicketQueryBuilderTest, QuotedLiteralsSelectExactlyTheirText)
{
    // Each name is written as an attribute value and must be found by the
    // query for exactly that name, and by no other.
    static const char16_t* const s_apszNames[] = {
        u"plain", u"a\"b", u"it's", u"both ' and \"", u"\"\"", u"'\"'", u"\"] | //*[\"",
    };
    // All names go into one ticket, so a query that matched too much would find more than one
    // feature.
    std::string sBody;
    for (const char16_t* pszName : s_apszNames)
    {
        // Only the two quotation marks are escaped. That is enough for these names, as none holds
        // an ampersand or a less-than sign.
        std::string sEscaped;
        for (const char ch : CVString(pszName).ToUtf8())
            sEscaped += ch == '"'    ? std::string("&quot;")
                        : ch == '\'' ? "&apos;"
                                     : std::string(1, ch);
        sBody += "<psf:Feature name=\"" + sEscaped + "\"/>";
    }
    auto poDom = Load(Ticket(sBody));
    // The queries use the psf prefix, which must be bound to the framework namespace before
    // SelectNodes can resolve it.
    poDom->SetSelectionNamespace(u"psf", PrintSchema::FrameworkNamespaceUri);
    for (const char16_t* pszName : s_apszNames)
    {
        SCOPED_TRACE(CVString(pszName).ToUtf8());
        PrintTicketQueryBuilder oBuilder(u"psf:");
        // The name '"' is written as concat("'", '"', "'"). The last name, put between double
        // quotation marks unchanged, would end the literal and its predicate early and begin a
        // second path.
        oBuilder.AddFeature(CVString(), pszName);
        PrintSchemaDomNodeList vNodes;
        ASSERT_EQ(poDom->SelectNodes(oBuilder.GetQueryText(), PrintSchemaDomNode(), vNodes), S_OK);
        // Fatal on purpose, because front() below needs an element. The attribute is then read
        // back to show that the one match is the right one.
        ASSERT_EQ(vNodes.size(), 1u);
        CVString sName;
        poDom->GetAttribute(vNodes.front(), u"name", sName);
        EXPECT_EQ(sName, CVString(pszName));
    }
}
