// The device readers' SNMP session against the fixture printer, checked
// against net-snmp's own tools: a table walk gives the objects and values
// that `snmpwalk -On` lists, and an octet string with zero bytes reads as
// the hexadecimal text that `snmpget -Ox` prints.
#include "deviceinterface/snmpsession.h"

#include "deviceinterface/snmproutines.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string Utf8(std::u16string_view s)
{
    return std::string(s.begin(), s.end());  // identifiers and these values are ASCII
}

TEST(SnmpSessionTest, AWalkGivesWhatSnmpwalkLists)
{
    fixtureprinter::SnmpFixture oAgent;
    ASSERT_TRUE(oAgent.StartFamily("morvane"));
    const std::string sPort = std::to_string(oAgent.Port());
    const CVString sAddress(u"127.0.0.1:" + std::u16string(sPort.begin(), sPort.end()));
    SnmpSession oSession(nullptr, CVString(), sAddress);
    for (const char* pszRoot : {"1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.13"})
    {
        SCOPED_TRACE(pszRoot);
        std::vector<std::string> vsOurs;
        const std::string sRoot(pszRoot);
        SnmpTableWalk::Walk(
            std::u16string(sRoot.begin(), sRoot.end()),
            [&](SimpleOID& o) { return oSession.GetNext(o); },
            [&](const SimpleOID& o)
            {
                vsOurs.push_back("." + Utf8(o.wszOID) + " " + Utf8(SnmpValueText(o).GetView()));
                return true;
            });
        // snmpwalk -On -Oq prints ".OID value", texts in quotes.
        std::vector<std::string> vsTheirs;
        std::istringstream oLines(oAgent.Tool("snmpwalk -On -Oq", "." + sRoot));
        for (std::string sLine; std::getline(oLines, sLine);)
        {
            std::string s;
            for (char ch : sLine)
                if (ch != '"')
                    s.push_back(ch);
            vsTheirs.push_back(s);
        }
        EXPECT_EQ(vsOurs, vsTheirs);
        EXPECT_EQ(vsOurs.size(), 10u);
    }
}

TEST(SnmpSessionTest, ZeroBytesReadAsTheHexadecimalThatSnmpgetPrints)
{
    fixtureprinter::SnmpFixture oAgent;
    ASSERT_TRUE(oAgent.StartFamily("pendrix"));
    const std::string sPort = std::to_string(oAgent.Port());
    SnmpSession oSession(nullptr, CVString(u"public"),
                         CVString(u"127.0.0.1:" + std::u16string(sPort.begin(), sPort.end())));
    SimpleOID o = SnmpSession::Object(CVString(u"1.3.6.1.2.1.25.3.5.1.2.1"));
    ASSERT_TRUE(oSession.Get(o));
    std::string sTheirs = oAgent.Tool("snmpget -Ox -Oqv", ".1.3.6.1.2.1.25.3.5.1.2.1");
    // snmpget quotes the pairs and leaves a blank after each; ours drops the last.
    std::string sPairs;
    for (char ch : sTheirs)
        if (ch != '"' && ch != '\n')
            sPairs.push_back(ch);
    while (!sPairs.empty() && sPairs.back() == ' ')
        sPairs.pop_back();
    sTheirs = sPairs;
    EXPECT_EQ(Utf8(SnmpValueText(o).GetView()), sTheirs);
    EXPECT_EQ(sTheirs, "00 00");
}

}  // namespace
