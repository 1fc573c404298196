// The context-based restrictions of the printer: which products ask, the
// query as the printer's web server receives it, answers that count and
// those that are dropped.
#include "deviceinterface/contextbasedrestrictions.h"

#include "deviceinterface/deviceinterface_testsupport.h"
#include "environment/user.h"
#include "support/fixtureprinter/httpserver_testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using deviceinterfacetest::s_pszPort;

std::string Text(const CVString& s)
{
    return s.ToUtf8();
}

TEST(ContextBasedRestrictionsTest, ProductsWithSupportOrQuorinPlatformsAsk)
{
    const struct
    {
        const char* pszMap;
        bool bProceeds;
    } aCases[] = {
        {"CBR_SUPPORT: 0.9\n", true},
        {"CBR_SUPPORT: 1.5\n", true},
        {"CBR_SUPPORT: 0.89\n", false},
        {"", false},
        {"CBR_SUPPORT: 0.89\nCONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.7\n", true},
        {"CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.69\n", false},
        {"CONTROLLERFAMILY: M\nPLATFORMVERSION: 4.0\n", false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszMap);
        deviceinterfacetest::TestPrinter oPrinter;
        oPrinter.Make(oCase.pszMap, 0, 0);
        ContextBasedRestrictions oRestrictions;
        // Cache only: the support test runs, nothing is downloaded.
        oRestrictions.Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(s_pszPort),
                                 oPrinter.Product(), false);
        EXPECT_EQ(oRestrictions.GetRegistryKey().IsEmpty(), !oCase.bProceeds);
    }
}

TEST(ContextBasedRestrictionsTest, QueriesNameTheUserAndTheApplicationButNotTheJobTracker)
{
    const CVString sUser(u"ann_20lee");
    EXPECT_EQ(Text(ContextBasedRestrictions::BuildQuery(sUser, CVString(), false)),
              "device.xml?&cbr=1&username=ann_20lee");
    const std::string sService =
        "get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language="
        "en-us&requesting-user-name=ann_20lee&user-name=ann_20lee";
    EXPECT_EQ(Text(ContextBasedRestrictions::BuildQuery(sUser, CVString(u"WINWORD"), true)),
              sService + "&applications=WINWORD");
    for (const char16_t* pszTracker : {u"qdtracker", u"QDTracker"})
        EXPECT_EQ(Text(ContextBasedRestrictions::BuildQuery(sUser, CVString(pszTracker), true)),
                  sService);
}

TEST(ContextBasedRestrictionsTest, OnlyAnAnswerNamingTheRestrictionsIsKept)
{
    fixtureprinter::TestHttpServer oServer;
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("CBR_SUPPORT: 1.0\n", 0, oServer.Port());
    // The user name as it goes into the query, encoded by the network library.
    CVString sUser = User::GetUserNameW();
    std::string sEncoded;
    for (char16_t ch : sUser.GetView())
    {
        const bool bPlain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                            (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'.' || ch == u'~';
        char ach[8];
        std::snprintf(ach, sizeof ach, "_%02X", static_cast<unsigned>(ch));
        sEncoded += bPlain ? std::string(1, static_cast<char>(ch)) : std::string(ach);
    }
    const std::string sTarget = "/device.xml?&cbr=1&username=" + sEncoded;

    oServer.SetRoute(sTarget, fixtureprinter::Route{200, "<device><other/></device>"});
    {
        ContextBasedRestrictions oRestrictions;
        oRestrictions.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                                 oPrinter.Product(), false);
        ByteBuffer o;
        EXPECT_FALSE(oRestrictions.GetRestrictions(o)) << "no restrictions named: dropped";
        ASSERT_FALSE(oServer.Requests().empty());
        EXPECT_EQ(oServer.Requests().back().sTarget, sTarget);
    }
    const std::string sDocument =
        "<context-based-restrictions><rule/></context-based-restrictions>";
    oServer.SetRoute(sTarget, fixtureprinter::Route{200, sDocument});
    {
        ContextBasedRestrictions oRestrictions;
        oRestrictions.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                                 oPrinter.Product(), false);
        ByteBuffer o;
        ASSERT_TRUE(oRestrictions.GetRestrictions(o));
        EXPECT_EQ(std::string(o.begin(), o.end()), sDocument);
    }
    // The next start reads the cached document, and keeps it when the
    // printer fails.
    oServer.SetRoute(sTarget, fixtureprinter::Route{500, ""});
    ContextBasedRestrictions oLater;
    oLater.Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(s_pszPort), oPrinter.Product(), false);
    ByteBuffer o;
    ASSERT_TRUE(oLater.GetRestrictions(o));
    EXPECT_EQ(std::string(o.begin(), o.end()), sDocument);
}

}  // namespace
