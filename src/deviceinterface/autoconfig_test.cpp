// Auto-configuration: the rules grammar, matching of the six kinds against
// the fixture printer's agent, variables, walks that must end, the answer
// cache and its effect on the device-mode caches, the family rules files,
// and the defaults written into a real data model.
#include "deviceinterface/autoconfig.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "deviceinterface/snmpsession.h"
#include "environment/printer.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"
#include "support/fixtureprinter/misbehavingagent_testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using deviceinterfacetest::s_pszPort;

std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

/// "target=result" of each rule, in order; variables marked with "var:".
std::string Summary(const std::vector<AutoConfigInfo>& vo)
{
    // Each rule goes in whether or not it has a result, so a rule that found nothing ends in "="
    // (as in "a=x b="). An empty list gives "", which is what the empty-file case compares with.
    std::string s;
    for (const AutoConfigInfo& o : vo)
        s += (s.empty() ? "" : " ") + std::string(o.bFlag ? "var:" : "") + Utf8(o.sSecond) + "=" +
             Utf8(o.sResult);
    return s;
}

// Opens in binary mode so that carriage returns reach the parser unchanged. A path that can't be
// opened gives "" rather than an error, and "" is a valid rules text with no rules. A wrong path
// therefore shows up as missing results, not as a parse problem.
std::string ReadFile(const std::filesystem::path& o)
{
    std::ifstream oFile(o, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// --- the grammar ------------------------------------------------------------------------

TEST(AutoConfigRulesTest, GrammarTable)
{
    struct Case
    {
        const char* pszName;
        std::string sText;
        bool bFirstRun;
        const char* pszSummary;  ///< null: the text is refused
    };
    // A complete, valid header line, so the cases built on it vary only the entry lines. Cases
    // about the header itself spell out their own.
    const std::string sHeader = "ACF_VALUE_EQUALS_MAP;installable-duplex-unit-actual;1.3.6.1.9.0\n";
    // In the three model-default cases the plain default comes first and a matching
    // "model-default" line then replaces it. With the model "Velkor Status 1" on a first run,
    // "not-installed" becomes "installed". With the first-run flag off, or with "Velkor Other" as
    // the model, the line is still valid but changes nothing. In the carriage-return case rule b
    // has no default, so it is read with an empty result.
    const Case aCases[] = {
        {"comments and blank lines anywhere",
         "comment; first\n\n" + sHeader +
             "comment; inside\n\tdefault;not-installed\n"
             "\n  comment; indented\nend\ncomment; last\n",
         false, "installable-duplex-unit-actual=not-installed"},
        {"default", sHeader + "default;installed\nend\n", false,
         "installable-duplex-unit-actual=installed"},
        {"model default on the first run",
         sHeader + "default;not-installed\n"
                   "model-default;Velkor Status 1;installed\nend\n",
         true, "installable-duplex-unit-actual=installed"},
        {"model default later",
         sHeader + "default;not-installed\n"
                   "model-default;Velkor Status 1;installed\nend\n",
         false, "installable-duplex-unit-actual=not-installed"},
        {"model default of another model",
         sHeader + "default;not-installed\n"
                   "model-default;Velkor Other;installed\nend\n",
         true, "installable-duplex-unit-actual=not-installed"},
        {"no final line feed", sHeader + "default;installed", false,
         "installable-duplex-unit-actual=installed"},
        {"carriage returns and trailing blanks",
         "ACF_SEQUENCE_CONTAINS;a;1.3.6 \r\n"
         "\tdefault;x\t\r\nend\r\n"
         "ACF_SEQUENCE_CONTAINS;b;1.3.7\r\nend",
         false, "a=x b="},
        {"a rule without end runs to the text's end", sHeader + "default;installed\n", false,
         "installable-duplex-unit-actual=installed"},
        {"variables", "ACF_VALUE_EQUALS_MAP;*VARX*;1.3.6.1.1\ndefault;2\nend\n", false,
         "var:*VARX*=2"},
        {"an empty file", "", false, ""},
        {"an indented header", "  " + sHeader + "end\n", false, nullptr},
        {"an unknown keyword", "ACF_VALUE_MAP;a;1.3.6\nend\n", false, nullptr},
        {"a header without its object", "ACF_VALUE_EQUALS_MAP;a\nend\n", false, nullptr},
        {"an entry without a value", sHeader + "5\nend\n", false, nullptr},
        {"a model default without a value", sHeader + "model-default;Velkor Status 1\nend\n", true,
         nullptr},
        {"a broken second rule", sHeader + "default;installed\nend\nACF_X;a;1\n", false, nullptr},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        std::vector<AutoConfigInfo> voRules;
        std::string sProblem;
        const bool bRead = AutoConfig::ParseRules(o.sText, CVString(u"Velkor Status 1"),
                                                  o.bFirstRun, voRules, sProblem);
        if (o.pszSummary == nullptr)
        {
            EXPECT_FALSE(bRead);
            // The last case is the one that gives this check its weight: its first rule is
            // complete and correct, yet the bad header after it must leave the list as empty as it
            // was before the call.
            EXPECT_TRUE(voRules.empty()) << "never a part of a file";
            EXPECT_FALSE(sProblem.empty());
            continue;
        }
        // A fatal assertion leaves the whole test function, so the cases after a wrongly refused
        // one do not run.
        ASSERT_TRUE(bRead) << sProblem;
        EXPECT_EQ(Summary(voRules), o.pszSummary);
    }

    // Kinds, entries and objects as the header and entry lines give them.
    std::vector<AutoConfigInfo> voRules;
    std::string sProblem;
    // The first entry shows three rules at once: leading blanks are cut, the blank inside "a b"
    // stays, and a third field is dropped. "c;" is an entry with an empty value, whereas a line
    // with no semicolon at all, like "5" in the table above, makes the whole text invalid.
    ASSERT_TRUE(AutoConfig::ParseRules(
        "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH;t;1.3.6.1.2\n  a b;x;ignored\n\tc;\nend\n"
        "ACF_SEQUENCE_CONTAINS_OID;u;1.3.6.1.3\nend\n",
        CVString(), false, voRules, sProblem));
    // Fatal, because the checks below index both rules.
    ASSERT_EQ(voRules.size(), 2u);
    EXPECT_EQ(voRules[0].dwRuleType, 5u);
    EXPECT_EQ(Utf8(voRules[0].sName), "1.3.6.1.2");
    ASSERT_EQ(voRules[0].voEntries.size(), 2u);
    EXPECT_EQ(Utf8(voRules[0].voEntries[0].first), "a b");
    EXPECT_EQ(Utf8(voRules[0].voEntries[0].second), "x");
    EXPECT_EQ(Utf8(voRules[0].voEntries[1].second), "");
    EXPECT_EQ(voRules[0].lRememberedIndex, -1);
    // The second rule has a header and "end" only. A rule with no entries and no default is still
    // a rule.
    EXPECT_EQ(voRules[1].dwRuleType, 4u);
}

TEST(AutoConfigRulesTest, AFileAboveOneMebibyteGivesNoRules)
{
    std::string sText = "ACF_VALUE_EQUALS_MAP;a;1.3.6\ndefault;x\nend\n";
    // Pads to exactly one byte over the limit. The padding is blank lines after "end", which the
    // grammar skips, so nothing but the length can cause the refusal.
    sText.append(AutoConfig::s_cbMaxRulesFile + 1 - sText.size(), '\n');
    std::vector<AutoConfigInfo> voRules;
    std::string sProblem;
    EXPECT_FALSE(AutoConfig::ParseRules(sText, CVString(), false, voRules, sProblem));
    EXPECT_TRUE(voRules.empty());
    // Now the text is exactly 1048576 bytes, which is still accepted: the limit is the largest
    // allowed size, not the first refused one. Reusing the list is fine because a refused parse
    // leaves it unchanged.
    sText.pop_back();
    EXPECT_TRUE(AutoConfig::ParseRules(sText, CVString(), false, voRules, sProblem));
}

TEST(AutoConfigRulesTest, VariableTokens)
{
    // In the second case two variables in one text come out as one token, "*VARA*.*VARB*", which
    // matches neither variable's own target. A query OID can therefore refer to just one variable.
    // The third case has no star after "*VAR", and the token is then "*VAR" alone.
    const std::pair<const char16_t*, const char16_t*> aCases[] = {
        {u"1.3.6.*VAR1*.4", u"*VAR1*"},
        {u"*VARA*.*VARB*", u"*VARA*.*VARB*"},  // up to the last star
        {u"1.3.6.*VAR", u"*VAR"},
        {u"1.3.6.1", u""},
        {u"installable-x", u""},
    };
    for (const auto& [pszText, pszToken] : aCases)
        EXPECT_EQ(Utf8(AutoConfig::VariableToken(CVString(pszText))), Utf8(CVString(pszToken)))
            << Utf8(CVString(pszText));
}

// --- matching against the agent ---------------------------------------------------------------

class AutoConfigAgentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path oProfile = testfolder::FreshFolder("autoconfig") / "p.profile";
        // The stream is a temporary, so the profile is flushed and closed at the end of this
        // statement, before the agent reads it. Table 91 has the rows 1, 2, 3 and 12: the gap lets
        // a test tell a row's index (12) from its position (4). The row at 92.1 lies just past the
        // table and must not be taken into a walk of it.
        std::ofstream(oProfile) << ".1.3.6.1.2.1.1.2.0 objectid .1.3.6.1.4.1.58812.2.7\n"
                                   ".1.3.6.1.4.1.58812.90.1.0 integer 15\n"
                                   ".1.3.6.1.4.1.58812.90.2.0 string Finisher QFA-2\n"
                                   ".1.3.6.1.4.1.58812.90.3.0 string A\\x00B\n"
                                   ".1.3.6.1.4.1.58812.90.4.0 integer 7\n"
                                   ".1.3.6.1.4.1.58812.91.1 string Tray 1\n"
                                   ".1.3.6.1.4.1.58812.91.2 string Tray 2 HCF\n"
                                   ".1.3.6.1.4.1.58812.91.3 string Tray 3\n"
                                   ".1.3.6.1.4.1.58812.91.12 string Envelope\n"
                                   ".1.3.6.1.4.1.58812.92.1 string after the table\n";
        ASSERT_TRUE(m_oAgent.Start(oProfile));
    }

    /// Runs the rules text with one session; answers the summary.
    std::string Run(const std::string& sRules)
    {
        // Checks here are non-fatal because gtest's fatal ones need a function returning void. If
        // the text is refused, the list stays empty and the summary is "".
        std::vector<AutoConfigInfo> voRules;
        std::string sProblem;
        EXPECT_TRUE(AutoConfig::ParseRules(sRules, CVString(), false, voRules, sProblem))
            << sProblem;
        SnmpSession oSession(nullptr, CVString(), CVString(m_oAgent.WideAddress()));
        // File order matters: a variable's rule stores its result in the shared map, and a later
        // rule takes it from there to complete its query OID.
        for (AutoConfigInfo& o : voRules)
            AutoConfig::RunRule(o, oSession, m_mVariables, nullptr);
        return Summary(voRules);
    }

    fixtureprinter::SnmpFixture m_oAgent;
    // Kept between calls of `Run` within one test, so a test that reuses a token clears it first.
    std::map<CVString, CVString> m_mVariables;
};

// The value kinds take the first entry, in file order, whose text occurs in the answer. For the
// answer 15 with the entries 9, 5 and 1, "9" does not occur and "5" does, so the result is "five"
// although "1" would match too. An entry with an empty match text would fit every answer, so the
// two cases that use one show that without an answer no entry is tried at all and the default
// stays.
TEST_F(AutoConfigAgentTest, MatchingTableOfTheSixKinds)
{
    struct Case
    {
        const char* pszName;
        const char* pszRule;
        const char* pszResult;
    };
    // In a plain walk each matching row replaces the result: row 2 gives "hcf", then row 12 gives
    // "env". In a priority walk a row counts only if it matches an entry earlier than the
    // remembered one. By OID, row 2 matches entry 2 ("two"), row 3 matches entry 0 ("three"), and
    // row 12 matches entry 1, which is too late. By value, "Tray 1" matches entry 1, "Tray 2 HCF"
    // then matches entry 0, and "Envelope" at entry 2 can no longer win.
    const Case aCases[] = {
        {"equals matches by containment",
         "ACF_VALUE_EQUALS_MAP;r;1.3.6.1.4.1.58812.90.1.0\n"
         "default;d\n9;nine\n5;five\n1;one\nend\n",
         "r=five"},
        {"the first entry in file order",
         "ACF_VALUE_CONTAINS_MAP;r;1.3.6.1.4.1.58812.90.2.0\n"
         "QFA;qfa-finisher\nFinisher;sbm\nend\n",
         "r=qfa-finisher"},
        {"case-sensitive",
         "ACF_VALUE_CONTAINS_MAP;r;1.3.6.1.4.1.58812.90.2.0\n"
         "default;d\nqfa;qfa-finisher\nend\n",
         "r=d"},
        {"an integer as decimal text",
         "ACF_VALUE_EQUALS_MAP;r;1.3.6.1.4.1.58812.90.4.0\n"
         "default;d\n7;seven\nend\n",
         "r=seven"},
        {"an octet string with a 0 byte as hexadecimal pairs",
         "ACF_VALUE_EQUALS_MAP;r;1.3.6.1.4.1.58812.90.3.0\ndefault;d\n41 00 42;hex\nend\n",
         "r=hex"},
        {"a missing object keeps the default",
         "ACF_VALUE_EQUALS_MAP;r;1.3.6.1.4.1.58812.90.9.0\n"
         "default;d\n;any\nend\n",
         "r=d"},
        {"sequence equals: the last row that matches",
         "ACF_SEQUENCE_EQUALS;r;1.3.6.1.4.1.58812.91\ndefault;d\nHCF;hcf\nEnvelope;env\nend\n",
         "r=env"},
        {"sequence contains: rows after the table are not read",
         "ACF_SEQUENCE_CONTAINS;r;1.3.6.1.4.1.58812.91\ndefault;d\nafter;wrong\nTray;tray\nend\n",
         "r=tray"},
        {"by OID with priority: later rows only with earlier entries",
         "ACF_SEQUENCE_CONTAINS_OID;r;1.3.6.1.4.1.58812.91\n"
         "default;d\n91.3;three\n91.12;twelve\n91.2;two\nend\n",
         "r=three"},
        {"priority over values",
         "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH;r;1.3.6.1.4.1.58812.91\n"
         "HCF;hcf\nTray;tray\nEnvelope;env\nend\n",
         "r=hcf"},
        {"the index of the matching row",
         "ACF_SEQUENCE_CONTAINS;r;1.3.6.1.4.1.58812.91\n"
         "default;none\nEnvelope;ACF_GET_INDEX\nend\n",
         "r=12"},
        {"a walk of an empty subtree keeps the default",
         "ACF_SEQUENCE_CONTAINS;r;1.3.6.1.4.1.58812.99\ndefault;d\n;x\nend\n", "r=d"},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        EXPECT_EQ(Run(o.pszRule), o.pszResult);
    }
}

TEST_F(AutoConfigAgentTest, VariablesFillLaterObjectsAndUnspecifiedSkipsThem)
{
    // "HCF" is found in row 2, so the variable becomes "2" and the second rule asks for 91.2. That
    // row's text holds "HCF" as well, which gives "installed".
    EXPECT_EQ(Run("ACF_SEQUENCE_CONTAINS;*VARROW*;1.3.6.1.4.1.58812.91\n"
                  "default;UNSPECIFIED\nHCF;ACF_GET_INDEX\nend\n"
                  "ACF_VALUE_CONTAINS_MAP;installable-high-capacity-feeder-actual;"
                  "1.3.6.1.4.1.58812.91.*VARROW*\ndefault;not-installed\nHCF;installed\nend\n"),
              "var:*VARROW*=2 installable-high-capacity-feeder-actual=installed");
    // Drops the "2" left by the first half, so the second half can't pass or fail because of it.
    m_mVariables.clear();
    // Nothing matched: the variable stays "UNSPECIFIED" and its rules are not run.
    EXPECT_EQ(Run("ACF_SEQUENCE_CONTAINS;*VARROW*;1.3.6.1.4.1.58812.91\n"
                  "default;UNSPECIFIED\nMailbox;ACF_GET_INDEX\nend\n"
                  "ACF_VALUE_CONTAINS_MAP;a;1.3.6.1.4.1.58812.91.*VARROW*\n"
                  "default;kept\nTray;installed\nend\n"
                  "ACF_VALUE_CONTAINS_MAP;b;1.3.6.1.4.1.58812.90.2.0\n"
                  "default;kept\nQFA;installed\nend\n"),
              "var:*VARROW*=UNSPECIFIED a=kept b=installed");
    EXPECT_EQ(Utf8(m_mVariables[CVString(u"*VARROW*")]), "UNSPECIFIED");
}

TEST(AutoConfigWalkTest, WalksEndAtTheMisbehavingAgent)
{
    for (const char* pszMode : {"same", "sibling", "silent"})
    {
        SCOPED_TRACE(pszMode);
        fixtureprinter::MisbehavingAgent oAgent(pszMode);
        ASSERT_TRUE(oAgent.IsReady());
        std::vector<AutoConfigInfo> voRules;
        std::string sProblem;
        // A counted row whose value holds a 3 would replace "d" with that row's index.
        ASSERT_TRUE(AutoConfig::ParseRules(
            "ACF_SEQUENCE_CONTAINS;r;1.3.6.1.2.1.43.8.2.1.9.1\ndefault;d\n3;ACF_GET_INDEX\nend\n",
            CVString(), false, voRules, sProblem));
        // The address holds only ASCII characters, so widening it one char at a time below keeps
        // the text intact.
        const std::string sAddress = "127.0.0.1:" + std::to_string(oAgent.Port());
        SnmpSession oSession(nullptr, CVString(),
                             CVString(std::u16string(sAddress.begin(), sAddress.end())),
                             std::string(pszMode) == "silent" ? 100 : 1000);
        std::map<CVString, CVString> mVariables;
        // That this call returns at all is half of the test: a walk that trusted the agent's next
        // object without checking it could go on without end.
        AutoConfig::RunRule(voRules[0], oSession, mVariables, nullptr);
        // A repeated object or a sibling outside the subtree ends the walk
        // before any of its rows counts.
        EXPECT_EQ(Utf8(voRules[0].sResult), "d");
    }
}

// --- the object against the fixture printer -----------------------------------------------------

class AutoConfigObjectTest : public testing::Test
{
protected:
    // The agent starts first because the printer is set up with its port. A fatal failure in here
    // leaves only this helper, and the calling test goes on.
    void Make(const std::string& sFamily, const std::string& sRules)
    {
        ASSERT_TRUE(m_oAgent.StartFamily(sFamily));
        m_oPrinter.Make("AUTO: STAT\\rules.auto\n", m_oAgent.Port(), 0, {{"rules.auto", sRules}});
    }

    /// One object that runs its download on the caller's thread and caches it.
    std::unique_ptr<AutoConfig> RunOnce()
    {
        // Each run uses a new object, so whatever a later run knows of an earlier one comes from
        // what was stored with the printer, not from members.
        auto po = std::make_unique<AutoConfig>(CVString());
        po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                       m_oPrinter.Product(), false);
        return po;
    }

    // Unlike `Summary`, this leaves out variables and rules without a result, since it shows only
    // what would be applied to the data model.
    std::string Pairs(AutoConfig& o)
    {
        std::vector<CVString> vsTargets;
        std::vector<CVString> vsResults;
        o.GetFeatureValuePairs(vsTargets, vsResults);
        std::string s;
        for (std::size_t i = 0; i < vsTargets.size(); ++i)
            s += (s.empty() ? "" : " ") + Utf8(vsTargets[i]) + "=" + Utf8(vsResults[i]);
        return s;
    }

    fixtureprinter::SnmpFixture m_oAgent;
    deviceinterfacetest::TestPrinter m_oPrinter;
};

TEST_F(AutoConfigObjectTest, EachFamilyRulesFileConfiguresItsProfile)
{
    // The pairs are compared as one string, so their order counts too: it is the order of the
    // rules in each family's file.
    const std::pair<const char*, const char*> aCases[] = {
        {"quorin",
         "installable-fax-out-actual=installed installable-hard-drive-actual=installed "
         "installable-duplex-unit-actual=not-installed"},
        {"morvane",
         "installable-input-paper-trays-actual=7-trays installable-duplex-unit-actual=installed"},
        {"pendrix",
         "installable-input-paper-trays-actual=3-trays installable-duplex-unit-actual=installed"},
        {"tullis",
         "installable-duplex-unit-actual=installed installable-input-paper-trays-actual=7-trays"},
    };
    for (const auto& [pszFamily, pszPairs] : aCases)
    {
        SCOPED_TRACE(pszFamily);
        // One agent fixture serves all the families, so the previous one is stopped before `Make`
        // starts the next.
        m_oAgent.Stop();
        Make(pszFamily, ReadFile(fixtureprinter::SourceFolder() / "profiles" /
                                 (std::string(pszFamily) + ".auto")));
        std::unique_ptr<AutoConfig> po = RunOnce();
        EXPECT_TRUE(po->GetBidiSuccessStatus());
        EXPECT_TRUE(po->GetParseProblem().empty()) << po->GetParseProblem();
        EXPECT_EQ(Pairs(*po), pszPairs);
    }
}

TEST_F(AutoConfigObjectTest, TheFirstRunMarksThePrinterAndUsesTheModelDefaults)
{
    // The rule has no match entries, so its result is a default whatever the agent answers. That
    // leaves the first-run flag as the one thing that can change the outcome.
    Make("quorin",
         "ACF_VALUE_EQUALS_MAP;installable-hard-drive-actual;1.3.6.1.4.1.58812.404.0\n"
         "default;not-installed\nmodel-default;Velkor Status 1;installed\nend\n");
    std::unique_ptr<AutoConfig> poFirst = RunOnce();
    EXPECT_TRUE(poFirst->IsFirstRun());
    EXPECT_EQ(Pairs(*poFirst), "installable-hard-drive-actual=installed");
    DWORD dwType = 0;
    DWORD dwValue = 0;
    DWORD cb = 0;
    // The buffer is exactly one DWORD and the call answers 0 for success.
    ASSERT_EQ(Printer::GetPrinterDataExMandatoryWrapper(
                  m_oPrinter.Product()->GetAssociatedPrinterHandle(), u"PrinterDriverData",
                  AutoConfig::s_pszHasRunValue, &dwType, reinterpret_cast<BYTE*>(&dwValue),
                  sizeof dwValue, &cb),
              0u);
    EXPECT_EQ(dwType, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(dwValue, 1u);

    // Same printer and same rules, but the marker value now exists. The "model-default" line is
    // passed over and the plain default stands.
    std::unique_ptr<AutoConfig> poLater = RunOnce();
    EXPECT_FALSE(poLater->IsFirstRun());
    EXPECT_EQ(Pairs(*poLater), "installable-hard-drive-actual=not-installed");
    EXPECT_FALSE(poLater->AllowEmptyPortCaseToExecute()) << "the printer has run once";

    // A printer of the universal driver runs without a port all the same,
    // however its product id is written.
    HANDLE hAdmin = nullptr;
    // Full access, because the loop below writes printer data through this handle.
    platform::PRINTER_DEFAULTSW oAll{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    ASSERT_EQ(platform::OpenPrinter(u"Office", &hAdmin, &oAll), 0u);
    // "VUP" is there to show that the whole id must match, not just its start.
    const std::pair<const char16_t*, bool> aProducts[] = {
        {u"VUPD", true}, {u"vupd", true}, {u"VUP", false}, {u"STAT", false}};
    for (const auto& [pszProduct, bFallback] : aProducts)
    {
        SCOPED_TRACE(Utf8(CVString(pszProduct)));
        const std::u16string sValue(pszProduct);
        // The size is in bytes and includes the terminating zero: "VUPD" takes (4 + 1) * 2 = 10.
        ASSERT_EQ(platform::SetPrinterDataEx(hAdmin, u"PrinterDriverData", u"vProdUID", REG_SZ,
                                             reinterpret_cast<const BYTE*>(sValue.c_str()),
                                             static_cast<DWORD>((sValue.size() + 1) * 2)),
                  0u);
        // The same object is asked after every write, so its answer has to follow the printer's
        // current product id. It answered false above and must answer true once the id is "VUPD".
        EXPECT_EQ(poLater->AllowEmptyPortCaseToExecute(), bFallback);
    }
    platform::ClosePrinter(hAdmin);
}

TEST_F(AutoConfigObjectTest, TheCacheRoundTripsAndOnlyAChangedPayloadInvalidatesDevmodes)
{
    // The three rules cover the kinds of result a cache must handle: a matched entry, a variable,
    // and a rule with neither a default nor a match, whose result is empty.
    const std::string sRules =
        "ACF_VALUE_CONTAINS_MAP;installable-duplex-unit-actual;"
        "1.3.6.1.2.1.1.1.0\ndefault;not-installed\nQuorin 7;installed\nend\n"
        "ACF_VALUE_CONTAINS_MAP;*VARX*;1.3.6.1.2.1.1.1.0\ndefault;1\nend\n"
        "ACF_VALUE_CONTAINS_MAP;installable-fax-out-actual;1.3.6.1.2.1.1.1.0\n"
        "Nothing;installed\nend\n";
    Make("quorin", sRules);
    // Only differences from this starting value are checked, so the counter need not begin at 0.
    const LONG lBefore = m_oPrinter.DevmodeCounter();
    RunOnce();
    const LONG lFirst = m_oPrinter.DevmodeCounter();
    EXPECT_EQ(lFirst, lBefore + 1) << "a new payload";
    RunOnce();
    EXPECT_EQ(m_oPrinter.DevmodeCounter(), lFirst) << "the same payload";

    // A fresh object reads the cache: the feature rules, the empty result too,
    // and no variable.
    AutoConfig oReader{CVString()};
    oReader.Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(s_pszPort), m_oPrinter.Product(),
                       false);
    EXPECT_TRUE(oReader.IsCachedDataUnpacked());
    // The fax rule comes back with an empty result, while "*VARX*" is missing although it had the
    // result "1".
    EXPECT_EQ(Summary(oReader.GetCachedRules()),
              "installable-duplex-unit-actual=installed installable-fax-out-actual=");

    // The new answer no longer holds "Quorin 7", so the duplex rule falls back to "not-installed".
    // That one changed value makes the payload differ, and the counter moves once more.
    m_oAgent.WriteProfile(m_oAgent.ReadProfile() + ".1.3.6.1.2.1.1.1.0 string Velkor Pendrix\n");
    RunOnce();
    EXPECT_EQ(m_oPrinter.DevmodeCounter(), lFirst + 1) << "another answer";
}

TEST(AutoConfigCacheTest, PayloadLayoutAndATruncatedPayload)
{
    // The variable sits between the two feature rules, so a count or an order taken from the full
    // list would show up in the bytes.
    std::vector<AutoConfigInfo> voRules(3);
    voRules[0].sSecond = u"a";
    voRules[0].sResult = u"xy";
    voRules[1].sSecond = u"*VAR1*";
    voRules[1].bFlag = true;
    voRules[2].sSecond = u"b";
    const ByteBuffer oPayload = AutoConfig::BuildCachePayload(voRules);
    // Count 2; "a" (2 bytes), "xy" (4 bytes), "b" (2 bytes), "" (0 bytes),
    // each after its 16-bit length.
    const ByteBuffer oExpected{2, 0, 0, 0, 2, 0, 'a', 0, 4, 0, 'x', 0, 'y', 0, 2, 0, 'b', 0, 0, 0};
    EXPECT_EQ(oPayload, oExpected);
    std::vector<AutoConfigInfo> voRead;
    ASSERT_TRUE(AutoConfig::ReadCachePayload(oPayload, voRead));
    EXPECT_EQ(Summary(voRead), "a=xy b=");
    // Tries every shorter length from 0 to 19. At 18 bytes both targets are complete and only the
    // last, zero length is missing, yet the payload must be refused and the first rule must not be
    // left in the list.
    for (std::size_t cb = 0; cb < oPayload.size(); ++cb)
    {
        std::vector<AutoConfigInfo> voCut;
        EXPECT_FALSE(AutoConfig::ReadCachePayload(
            ByteBuffer(oPayload.begin(), oPayload.begin() + static_cast<std::ptrdiff_t>(cb)),
            voCut))
            << cb;
        EXPECT_TRUE(voCut.empty());
    }
}

TEST_F(AutoConfigObjectTest, AnUnreachableDeviceRunsNoRuleAndAMalformedFileNone)
{
    Make("quorin",
         "ACF_VALUE_CONTAINS_MAP;installable-duplex-unit-actual;1.3.6.1.2.1.1.1.0\n"
         "default;not-installed\nQuorin;installed\nend\nACF_BROKEN;x;1\n");
    std::unique_ptr<AutoConfig> po = RunOnce();
    EXPECT_TRUE(po->GetParsedRules().empty());
    EXPECT_NE(po->GetParseProblem().find("line 5"), std::string::npos) << po->GetParseProblem();

    m_oAgent.Stop();
    fixtureprinter::MisbehavingAgent oSilent("silent");
    ASSERT_TRUE(oSilent.IsReady());
    // The printer is set up again with the silent agent's port and a valid rules file, so the
    // missing answer is now the only reason for the run to fail.
    m_oPrinter.Make("AUTO: STAT\\rules.auto\n", oSilent.Port(), 0,
                    {{"rules.auto",
                      "ACF_VALUE_CONTAINS_MAP;installable-duplex-unit-actual;"
                      "1.3.6.1.2.1.1.1.0\ndefault;not-installed\nend\n"}});
    std::unique_ptr<AutoConfig> poSilent = RunOnce();
    EXPECT_FALSE(poSilent->GetBidiSuccessStatus());
    // Parsing needs no device and fills in the default. The rules are then not run, so the default
    // is still there although the download failed.
    EXPECT_EQ(Summary(poSilent->GetParsedRules()), "installable-duplex-unit-actual=not-installed")
        << "the defaults stand";
}

// --- the data model
// ---------------------------------------------------------------------------------

using namespace handlerstest;

constexpr auto FEAT_OPTIONS_COL = DataModelIds::FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;
constexpr auto FEAT_FAX_OUT = DataModelIds::FEAT_INSTALLABLE_FAX_OUT_ACTUAL;
constexpr auto FEAT_HARD_DRIVE = DataModelIds::FEAT_INSTALLABLE_HARD_DRIVE_ACTUAL;
constexpr auto FEAT_DUPLEX = DataModelIds::FEAT_INSTALLABLE_DUPLEX_UNIT_ACTUAL;

class AutoConfigDataModelTest : public HandlersTest
{
protected:
    // Scripts a small device: the root supports the options collection, the collection holds three
    // features, and each of these has two options. As the test below shows, 7860 and 7861 are
    // duplex not installed and installed, and 7858 and 7859 the same for the hard drive.
    AutoConfigDataModelTest()
        : m_oSource({{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_OPTIONS_COL}},
                     {Path({FEAT_OPTIONS_COL}),
                      Capability::SupportedFeatures,
                      {FEAT_FAX_OUT, FEAT_HARD_DRIVE, FEAT_DUPLEX}},
                     {Path({FEAT_OPTIONS_COL, FEAT_FAX_OUT}), Capability::Options, {7920, 7921}},
                     {Path({FEAT_OPTIONS_COL, FEAT_HARD_DRIVE}), Capability::Options, {7858, 7859}},
                     {Path({FEAT_OPTIONS_COL, FEAT_DUPLEX}), Capability::Options, {7860, 7861}}}),
          m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, false);
    }

    // Answers 0 when the setting is not specified. None of the scripted options is 0, so an unset
    // feature can't pass for a set one.
    std::int32_t Option(tagFeatureEnum e)
    {
        ValueId o;
        return m_poModel->GetCurrentSettingsRef().GetOptionValue(Path({FEAT_OPTIONS_COL, e}), o) ==
                       SETTING_SPECIFIED
                   ? o.GetValueEnum()
                   : 0;
    }

    // The order of these members matters. The model is built with a pointer to `m_oApp` and filled
    // from `m_oSource`, so both come before it: they are constructed first and destroyed after it.
    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(AutoConfigDataModelTest, DefaultsWithoutADeviceSetTheInstalledOptions)
{
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("AUTO: STAT\\rules.auto\n", 0, 0,
                  {{"rules.auto",
                    "ACF_VALUE_EQUALS_MAP;installable-duplex-unit-actual;1.3.6.1.9.0\n"
                    "default;installed\nend\n"
                    "ACF_VALUE_EQUALS_MAP;installable-hard-drive-actual;1.3.6.1.9.0\n"
                    "default;not-installed\nend\n"
                    "ACF_VALUE_EQUALS_MAP;installable-fax-out-actual;1.3.6.1.9.0\nend\n"
                    "ACF_VALUE_EQUALS_MAP;*VARX*;1.3.6.1.9.0\ndefault;installed\nend\n"}});
    AutoConfig oConfig{CVString()};
    oConfig.SetDefaults(oPrinter.Product(), m_poModel.get());
    EXPECT_EQ(Option(FEAT_DUPLEX), 7861);
    EXPECT_EQ(Option(FEAT_HARD_DRIVE), 7858);
    // A rule without a result is not applied; the collection's other members
    // take their defaults from the data model.
    std::vector<CVString> vsTargets;
    std::vector<CVString> vsResults;
    oConfig.GetFeatureValuePairs(vsTargets, vsResults);
    // Four rules give two pairs: the fax rule has no result, and the variable is left out despite
    // its default.
    EXPECT_EQ(vsTargets.size(), 2u);

    // The opposite defaults change both.
    AutoConfig oOther{CVString()};
    // Swaps the two defaults and applies them to the same data model. Each option must move to its
    // other value (7861 to 7860, 7858 to 7859), so the first result can't have been just the
    // model's own starting state.
    oPrinter.Make("AUTO: STAT\\rules.auto\n", 0, 0,
                  {{"rules.auto",
                    "ACF_VALUE_EQUALS_MAP;installable-duplex-unit-actual;1.3.6.1.9.0\n"
                    "default;not-installed\nend\n"
                    "ACF_VALUE_EQUALS_MAP;installable-hard-drive-actual;1.3.6.1.9.0\n"
                    "default;installed\nend\n"}});
    oOther.SetDefaults(oPrinter.Product(), m_poModel.get());
    EXPECT_EQ(Option(FEAT_DUPLEX), 7860);
    EXPECT_EQ(Option(FEAT_HARD_DRIVE), 7859);
}

}  // namespace
