// The configuration policy file: which setting applies to a model and queue,
// the patterns, the structural faults, and the policy document written out.
#include "utilities/utilitiesdll/xmlconfigfileparser.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

/// Parses `sXml` and runs the parser for a model and queue.
class PolicyRun
{
public:
    // The XML is parsed here and not in Run(), so an EXPECT_THROW around Run() covers the policy
    // step alone.
    PolicyRun(const std::string& sXml, const char16_t* pszModel, const char16_t* pszQueue)
        : m_sModel(pszModel), m_sQueue(pszQueue), m_oParser(CVString(), false)
    {
        // parse() takes a pointer to writable bytes, which the const `sXml` cannot give.
        std::string sCopy = sXml;
        m_oParser.parse(reinterpret_cast<unsigned char*>(sCopy.data()),
                        static_cast<ULONG>(sCopy.size()));
    }

    /// Runs the parser; the output document's records.
    std::vector<ConfigDataStruct> Run()
    {
        XMLConfigFileParser oPolicy(m_sModel, m_sQueue);
        const auto poRoot = m_oParser.getDocument()->getDocumentElement()->getAsNode();
        oPolicy.Parse(*poRoot, m_oOutput);
        return ReadBack(m_oOutput);
    }

    // An empty buffer means that no document was written; it is answered as no records, because
    // there would be no root element to read.
    static std::vector<ConfigDataStruct> ReadBack(ByteBuffer& oDocument)
    {
        std::vector<ConfigDataStruct> voRecords;
        if (oDocument.empty())
            return voRecords;
        MicrosoftXmlParser oReader(CVString(), false);
        oReader.parse(oDocument.data(), static_cast<ULONG>(oDocument.size()));
        const auto poRoot = oReader.getDocument()->getDocumentElement()->getAsNode();
        // EXPECT_EQ and not ASSERT_EQ: a fatal assertion returns without a value, which a function
        // with a result does not allow.
        EXPECT_EQ(poRoot->getNodeName().ToUtf8(), "ConfigurationPolicy");
        // The `true` keeps records with an empty setting, so a test that counts records also sees
        // those.
        XMLConfigFileParser::ParseCachedData(*poRoot, voRecords, true);
        return voRecords;
    }

    // Public, so that a test can tell "no document written" from "a document without records";
    // Run() returns an empty vector for both.
    ByteBuffer m_oOutput;

private:
    CVString m_sModel;
    CVString m_sQueue;
    MicrosoftXmlParser m_oParser;
};

// Name and children go in unescaped, so a caller can pass markup, broken structure included, but
// must escape a literal & or < itself.
std::string Feature(const std::string& sName, const std::string& sChildren)
{
    return "<Feature Name=\"" + sName + "\">" + sChildren + "</Feature>";
}

// With no `pszBehavior` the attribute is left out altogether, which the first test expects to be
// read as "Default". Entry("Queue", "*", "on") gives <Queue Name="*"><Setting Name="on"/></Queue>.
std::string Entry(const char* pszKind, const std::string& sPattern, const std::string& sSetting,
                  const char* pszBehavior = nullptr)
{
    std::string sEntry = std::string("<") + pszKind + " Name=\"" + sPattern +
                         "\"><Setting Name=\"" + sSetting + "\"";
    if (pszBehavior != nullptr)
        sEntry += std::string(" Behavior=\"") + pszBehavior + "\"";
    return sEntry + "/></" + pszKind + ">";
}

std::string Document(const std::string& sFeatures)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration>" + sFeatures +
           "</Configuration>";
}

}  // namespace

// The first three cases together fix the order of the four slots: a matching queue, then queue
// "*", then a matching model, then model "*". The other cases cover ties within a slot, blank
// settings and no match.
TEST(XMLConfigFileParserTest, ThePreferredMatchingEntryGivesTheSetting)
{
    static const struct
    {
        const char* pszName;
        std::string sChildren;
        // The expected text also tells which entry won, since each entry in a case carries a
        // different setting.
        const char* pszExpected;  ///< nullptr: no record
    } s_aCases[] = {
        {"queue * beats a matching model",
         Entry("Model", "Office*", "m") + Entry("Queue", "*", "q*"), "q*"},
        {"a matching queue beats queue *",
         Entry("Queue", "*", "any") + Entry("Queue", "front*", "front"), "front"},
        {"a matching model beats model *",
         Entry("Model", "*", "any") + Entry("Model", "*5000", "5000"), "5000"},
        {"the first matching queue counts",
         Entry("Queue", "FRONT*", "first") + Entry("Queue", "front-desk", "second"), "first"},
        {"a blank setting leaves the slot to the next",
         Entry("Queue", "front*", "  ") + Entry("Queue", "front-desk", "second"), "second"},
        {"nothing matches", Entry("Queue", "back*", "x") + Entry("Model", "Other", "y"), nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // The patterns are written in other letter case than "Front-Desk", so these cases also
        // need matching without regard to case.
        PolicyRun oRun(Document(Feature("Duplex", oCase.sChildren)), u"Office 5000", u"Front-Desk");
        const auto voRecords = oRun.Run();
        if (oCase.pszExpected == nullptr)
        {
            EXPECT_TRUE(voRecords.empty());
            EXPECT_TRUE(oRun.m_oOutput.empty());  // no document at all
            continue;
        }
        // ASSERT, because the lines below index the first record.
        ASSERT_EQ(voRecords.size(), 1u);
        EXPECT_EQ(voRecords[0].m_sFeatureName.ToUtf8(), "Duplex");
        EXPECT_EQ(voRecords[0].m_sSetting.ToUtf8(), oCase.pszExpected);
        EXPECT_EQ(voRecords[0].m_sBehavior.ToUtf8(), "Default");  // no Behavior attribute
    }
}

// A star may stand for nothing ("ABC" matches "A*B*C"), text before the first star is bound to the
// start ("xAyBzC" fails) and text after the last one to the end ("PS MODEL" fails "*PS"). "AB"
// fails "AB*B" because one B cannot serve both parts.
TEST(XMLConfigFileParserTest, PatternsMatchWithStarsWithoutRegardToCase)
{
    static const struct
    {
        const char16_t* pszValue;
        const char* pszPattern;
        bool bMatches;
    } s_aCases[] = {
        {u"abc", "AB*", true},       {u"MODEL PS", "*PS", true}, {u"PS MODEL", "*PS", false},
        {u"AxxBxxC", "A*B*C", true}, {u"ABC", "A*B*C", true},    {u"ACB", "A*B*C", false},
        {u"xAyBzC", "A*B*C", false}, {u"AB", "AB*B", false},     {u"front", "front", true},
        {u"front2", "front", false}, {u"anything", "**", true},  {u"", "*", true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszPattern);
        // "*" alone is the catch-all slot; every other pattern goes through Match.
        PolicyRun oRun(Document(Feature("F", Entry("Model", oCase.pszPattern, "on"))),
                       oCase.pszValue, u"q");
        // The value is added to the message because several rows share a pattern, which is what
        // the trace shows.
        EXPECT_EQ(oRun.Run().size(), oCase.bMatches ? 1u : 0u) << CVString(oCase.pszValue).ToUtf8();
    }
}

// The job type is dropped whether it stands before or after SecurePrintOnly, so the result cannot
// depend on the order of the features in the file.
TEST(XMLConfigFileParserTest, SecurePrintOnlyEnabledDropsTheJobType)
{
    const std::string sJobType = Feature("JobType", Entry("Queue", "*", "normal"));
    const std::string sEnabled =
        Feature("SecurePrintOnly", Entry("Queue", "*", "Enabled", "EnforcedSetting"));
    const std::string sDisabled = Feature("SecurePrintOnly", Entry("Queue", "*", "Disabled"));
    const std::string sOther = Feature("Duplex", Entry("Queue", "*", "on"));
    {
        // JobType comes first here, so its record has to go although it was met before the setting
        // that drops it. The unrelated Duplex stays, and the order of the file is kept.
        PolicyRun oRun(Document(sJobType + sEnabled + sOther), u"m", u"q");
        const auto voRecords = oRun.Run();
        ASSERT_EQ(voRecords.size(), 2u);
        EXPECT_EQ(voRecords[0].m_sFeatureName.ToUtf8(), "SecurePrintOnly");
        EXPECT_EQ(voRecords[0].m_sBehavior.ToUtf8(), "EnforcedSetting");
        EXPECT_EQ(voRecords[1].m_sFeatureName.ToUtf8(), "Duplex");
    }
    {
        PolicyRun oRun(Document(sEnabled + sJobType), u"m", u"q");
        EXPECT_EQ(oRun.Run().size(), 1u);
    }
    {
        // The mere presence of SecurePrintOnly drops nothing: with "Disabled" both records remain.
        PolicyRun oRun(Document(sJobType + sDisabled), u"m", u"q");
        EXPECT_EQ(oRun.Run().size(), 2u);
    }
}

// The run uses model "m" and queue "q", so the entries whose children are at fault do match; what
// lies below a matching entry is what these cases test.
TEST(XMLConfigFileParserTest, StructuralFaultsRaiseTheParseFailure)
{
    static const struct
    {
        const char* pszName;
        std::string sBody;
    } s_aCases[] = {
        {"a root child that is not Feature", "<Other/>"},
        {"a Feature without Name", "<Feature>" + Entry("Queue", "*", "x") + "</Feature>"},
        {"a Feature child that is neither Queue nor Model",
         Feature("F", "<Printer Name=\"*\"><Setting Name=\"x\"/></Printer>")},
        {"a Queue without Name", Feature("F", "<Queue><Setting Name=\"x\"/></Queue>")},
        {"a matching Model without child", Feature("F", "<Model Name=\"m\"/>")},
        {"a first child not named Setting",
         Feature("F", "<Queue Name=\"*\"><Value Name=\"x\"/></Queue>")},
        {"a Setting without Name", Feature("F", "<Queue Name=\"q\"><Setting/></Queue>")},
        {"text among the features", "<Feature Name=\"F\"/>text"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        PolicyRun oRun(Document(oCase.sBody), u"m", u"q");
        EXPECT_THROW(oRun.Run(), ExceptionXMLConfigurationFileParseFailed);
        // A failed parse must leave the output untouched, with no partial document.
        EXPECT_TRUE(oRun.m_oOutput.empty());
    }
}

TEST(XMLConfigFileParserTest, CachedDocumentsKeepOrDropEmptySettings)
{
    // The flag is true in each record so that the false found after reading shows that it is not
    // carried by the document. B has an empty setting, and C needs its markup characters and
    // quotes escaped to survive the round trip.
    std::vector<ConfigDataStruct> voIn = {
        {CVString(u"A"), CVString(u"1"), CVString(u"Default"), true},
        {CVString(u"B"), CVString(), CVString(u"EnforcedSetting"), true},
        {CVString(u"C <&> \"q\""), CVString(u"x&y"), CVString(u"Default"), true},
    };
    ByteBuffer oDocument;
    XMLConfigFileParser::WritePolicyDocument(voIn, oDocument);
    MicrosoftXmlParser oReader(CVString(), false);
    oReader.parse(oDocument.data(), static_cast<ULONG>(oDocument.size()));
    const auto poRoot = oReader.getDocument()->getDocumentElement()->getAsNode();
    std::vector<ConfigDataStruct> voAll;
    XMLConfigFileParser::ParseCachedData(*poRoot, voAll, true);
    // Three records prove that the writer puts out B too; leaving out empty settings is the
    // reader's choice.
    ASSERT_EQ(voAll.size(), 3u);
    EXPECT_EQ(voAll[2].m_sFeatureName, voIn[2].m_sFeatureName);
    EXPECT_EQ(voAll[2].m_sSetting, voIn[2].m_sSetting);
    EXPECT_FALSE(voAll[0].m_bFromCommonConfiguration);  // reading sets the flag false
    std::vector<ConfigDataStruct> voNonEmpty;
    XMLConfigFileParser::ParseCachedData(*poRoot, voNonEmpty, false);
    // A and C remain; B goes because its setting is empty.
    EXPECT_EQ(voNonEmpty.size(), 2u);
}
