// The shared SNMP routines: mapping rules, value texts, last arcs, job
// states, DateAndTime, and walks that end whatever the agent answers.
#include "deviceinterface/snmproutines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

std::string Narrow(const CVString& s)
{
    std::string sOut;
    for (int i = 0; i < s.GetLength(); ++i)
        sOut += static_cast<char>(s[i]);
    return sOut;
}

void SetOid(SimpleOID& o, const std::u16string& s)
{
    std::copy(s.begin(), s.end(), o.wszOID);
    o.wszOID[s.size()] = 0;
}

TEST(SnmpRoutinesTest, MappingRulesRememberTheirFirstMatchForTypes4And5)
{
    SnmpMappingRule oRule;
    oRule.voEntries = {{CVString(u"A"), CVString(u"first")},
                       {CVString(u"B"), CVString(u"second")},
                       {CVString(u"C"), CVString(u"third")}};
    EXPECT_EQ(Narrow(oRule.Match(CVString(u"xBx"))), "second");
    EXPECT_EQ(Narrow(oRule.Match(CVString(u"xCx"))), "third");
    EXPECT_EQ(Narrow(oRule.Match(CVString(u"none"))), "");

    for (const DWORD dwType : {4u, 5u})
    {
        SnmpMappingRule oRemembering = oRule;
        oRemembering.dwRuleType = dwType;
        oRemembering.lRememberedIndex = 2;
        EXPECT_EQ(Narrow(oRemembering.Match(CVString(u"C"))), "") << "only two entries count";
        EXPECT_EQ(Narrow(oRemembering.Match(CVString(u"B"))), "second");
        EXPECT_EQ(oRemembering.lRememberedIndex, 1);
        EXPECT_EQ(Narrow(oRemembering.Match(CVString(u"B"))), "") << "now only the first";
    }

    SimpleOID oValue;
    oValue.dwValueType = SIMPLEOID_TYPE_INTEGER;
    oValue.lIntValue = -12;
    SnmpMappingRule oNumbers;
    oNumbers.voEntries = {{CVString(u"-12"), CVString(u"minus twelve")}};
    oNumbers.Apply(oValue);
    EXPECT_EQ(Narrow(oNumbers.sResult), "minus twelve");
}

TEST(SnmpRoutinesTest, ValueTextsShowEmbeddedZerosInHexadecimal)
{
    SimpleOID oText;
    oText.dwValueType = SIMPLEOID_TYPE_OCTET_STRING;
    const std::u16string sText = u"Ready";
    std::copy(sText.begin(), sText.end(), oText.wszValue);
    oText.dwValueLength = 5;
    EXPECT_EQ(Narrow(SnmpValueText(oText)), "Ready");

    // Bytes 02 00 80 FF: a 0 byte inside, and bytes above 0x7F held as their
    // ANSI units (0x80 is U+20AC).
    SimpleOID oBytes;
    oBytes.dwValueType = SIMPLEOID_TYPE_OCTET_STRING;
    oBytes.wszValue[0] = 0x02;
    oBytes.wszValue[1] = 0;
    oBytes.wszValue[2] = 0x20AC;
    oBytes.wszValue[3] = 0xFF;
    oBytes.dwValueLength = 4;
    EXPECT_EQ(Narrow(SnmpValueText(oBytes)), "02 00 80 FF");
}

TEST(SnmpRoutinesTest, LastArcsJobStatesAndDates)
{
    static const struct
    {
        const char* psz;
        int iArc;
    } s_aArcs[] = {
        {"1.3.6.1.2.1.25.3.2.1.5.1", 1},
        {"1.3.6.1.4.1.58812.8.52.2.120", 120},
        {"12345", -1},
        {".5", -1},
        {"1.3.", -1},
        {"1.99999999999", -1},
        {"", -1},
    };
    for (const auto& oCase : s_aArcs)
        EXPECT_EQ(SnmpLastArc(oCase.psz, std::char_traits<char>::length(oCase.psz)), oCase.iArc)
            << oCase.psz;
    EXPECT_EQ(SnmpLastArc(nullptr, 0), -1);

    const std::map<LONG, std::string> oStates = {{3, "5"},  {7, "5"},  {6, "3"},  {8, "4"},
                                                 {11, "4"}, {12, "4"}, {13, "6"}, {17, "9"},
                                                 {99, "7"}, {1, ""},   {-1, ""}};
    for (const auto& [lState, sExpected] : oStates)
        EXPECT_EQ(Narrow(SnmpDeviceJobState(lState)), sExpected) << lState;

    const BYTE abDate[] = {0x07, 0xEA, 12, 31, 21, 5, 9, 0, '+', 0, 0};
    EXPECT_EQ(Narrow(SnmpDateAndTimeText(abDate, sizeof abDate)), "2026-12-31T21:05:09");
    EXPECT_EQ(Narrow(SnmpDateAndTimeText(abDate, 6)), "");
    const BYTE abLeapSecond[] = {0x07, 0xEA, 12, 31, 23, 59, 60};
    EXPECT_EQ(Narrow(SnmpDateAndTimeText(abLeapSecond, 7)), "2026-12-31T23:59:60");
    // Bytes that are no date (here ESC [ 2 J ESC ] 0, which read literally
    // would be "7003-50-74T27:93:48"), and each field one beyond its range.
    static const BYTE s_aabNoDates[][7] = {
        {0x1B, 0x5B, 0x32, 0x4A, 0x1B, 0x5D, 0x30},
        {0x07, 0xEA, 0, 31, 21, 5, 9},
        {0x07, 0xEA, 13, 31, 21, 5, 9},
        {0x07, 0xEA, 12, 0, 21, 5, 9},
        {0x07, 0xEA, 12, 32, 21, 5, 9},
        {0x07, 0xEA, 12, 31, 24, 5, 9},
        {0x07, 0xEA, 12, 31, 21, 60, 9},
        {0x07, 0xEA, 12, 31, 21, 5, 61},
        {0x07, 0x6B, 12, 31, 21, 5, 9},
        {0x27, 0x10, 1, 1, 0, 0, 0},
    };
    for (const auto& ab : s_aabNoDates)
        EXPECT_EQ(Narrow(SnmpDateAndTimeText(ab, sizeof ab)), "")
            << int(ab[0]) << " " << int(ab[1]) << " " << int(ab[2]) << " " << int(ab[3]);
}

// An agent of the test's own: the objects of a map, or a misbehaviour.
struct FakeAgent
{
    std::map<std::u16string, int> oObjects;
    std::u16string sForcedAnswer;  // when set, every get-next answers it

    bool operator()(SimpleOID& oOID) const
    {
        if (!sForcedAnswer.empty())
        {
            SetOid(oOID, sForcedAnswer);
            return true;
        }
        const std::u16string sCurrent(oOID.wszOID);
        // The least object after the current one, by arcs.
        const std::pair<const std::u16string, int>* poNext = nullptr;
        for (const auto& oObject : oObjects)
            if (SnmpOidIncreases(sCurrent, oObject.first) &&
                (poNext == nullptr || SnmpOidIncreases(oObject.first, poNext->first)))
                poNext = &oObject;
        if (poNext != nullptr)
        {
            SetOid(oOID, poNext->first);
            oOID.lIntValue = poNext->second;
            return true;
        }
        return false;
    }
};

TEST(SnmpRoutinesTest, WalksEndWhateverTheAgentAnswers)
{
    const std::u16string sRoot = u"1.3.6.1.2.1.43.8.2.1.13";
    int iRows = 0;
    const auto fnCount = [&iRows](const SimpleOID&)
    {
        ++iRows;
        return true;
    };

    // A well-behaved table: its rows, then the next column ends the walk.
    FakeAgent oTable;
    oTable.oObjects = {{sRoot + u".1.1", 1},
                       {sRoot + u".1.2", 2},
                       {sRoot + u".1.10", 3},
                       {u"1.3.6.1.2.1.43.8.2.1.140", 4}};
    EXPECT_EQ(SnmpTableWalk::Walk(sRoot, oTable, fnCount), 3);

    // The same object over and over, an earlier one, or a sibling whose text
    // merely starts like the root.
    for (const std::u16string& sAnswer : {sRoot, std::u16string(u"1.3.6.1.2.1.43.8.2.1.13.1.140"),
                                          std::u16string(u"1.3.6.1.2.1.43.8.2.1.140"),
                                          std::u16string(u"1.3.6.1.2.1.43.8.2.1.1.1.1")})
    {
        FakeAgent oStuck;
        oStuck.sForcedAnswer = sAnswer;
        iRows = 0;
        const int iWalked = SnmpTableWalk::Walk(sRoot, oStuck, fnCount);
        EXPECT_LE(iWalked, 1) << std::string(sAnswer.begin(), sAnswer.end());
    }

    // An endless table ends at the row limit.
    struct Endless
    {
        int i = 0;
        bool operator()(SimpleOID& oOID)
        {
            const std::u16string s = u"1.3.6.1.2.1.43.8.2.1.13.1." + [](int n)
            {
                std::string sN = std::to_string(n);
                return std::u16string(sN.begin(), sN.end());
            }(++i);
            SetOid(oOID, s);
            return true;
        }
    } oEndless;
    EXPECT_EQ(SnmpTableWalk::Walk(sRoot, oEndless, fnCount), SnmpTableWalk::s_iMaxRows);

    // The row callback ends the walk, and so does an agent that stops answering.
    EXPECT_EQ(SnmpTableWalk::Walk(sRoot, oTable, [](const SimpleOID&) { return false; }), 1);
    EXPECT_EQ(SnmpTableWalk::Walk(
                  sRoot, [](SimpleOID&) { return false; }, fnCount),
              0);
}

TEST(SnmpRoutinesTest, IdentifiersIncreaseArcByArc)
{
    EXPECT_TRUE(SnmpOidIncreases(u"1.3.6.1.2", u"1.3.6.1.10"));
    EXPECT_TRUE(SnmpOidIncreases(u"1.3.6", u"1.3.6.0"));
    EXPECT_FALSE(SnmpOidIncreases(u"1.3.6.0", u"1.3.6"));
    EXPECT_FALSE(SnmpOidIncreases(u"1.3.6.1", u"1.3.6.1"));
    EXPECT_FALSE(SnmpOidIncreases(u"1.3.6.10", u"1.3.6.9"));
}

}  // namespace
