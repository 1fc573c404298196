// The policy documents that the configuration readers write, read back by
// xmllint: well-formed, with the root, features and settings that an
// independent parser sees, and the records a reformatted copy gives.
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/xmlconfigfileparser.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

std::filesystem::path WriteFile(const std::filesystem::path& oFolder, const char* pszName,
                                const ByteBuffer& oBytes)
{
    std::filesystem::path oFile = oFolder / pszName;
    std::ofstream(oFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(oBytes.data()),
               static_cast<std::streamsize>(oBytes.size()));
    return oFile;
}

std::string XPath(const std::filesystem::path& oFile, const std::string& sExpression)
{
    const auto oResult = toolrunner::RunTool("xmllint --xpath " + toolrunner::Quoted(sExpression) +
                                             " " + toolrunner::Quoted(oFile));
    EXPECT_EQ(oResult.iExitCode, 0) << sExpression;
    std::string sOutput = oResult.sOutput;
    if (!sOutput.empty() && sOutput.back() == '\n')
        sOutput.pop_back();  // xmllint ends its answer with a line break
    return sOutput;
}

}  // namespace

TEST(ConfigurationXmlToolTest, PolicyDocumentsReadTheSameInXmllint)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint")) << "install libxml2-utils";
    const std::vector<ConfigDataStruct> voRecords = {
        {CVString(u"Duplex"), CVString(u"long-edge"), CVString(u"Default"), true},
        {CVString(u"Note <&>"), CVString(u"\"quoted\" 'and' caf\u00e9"),
         CVString(u"EnforcedSetting"), true},
        {CVString(u"Empty"), CVString(), CVString(u"Default"), true},
    };
    ByteBuffer oDocument;
    XMLConfigFileParser::WritePolicyDocument(voRecords, oDocument);
    const std::filesystem::path oFolder = testfolder::FreshFolder("configxml");
    const std::filesystem::path oFile = WriteFile(oFolder, "policy.xml", oDocument);

    const auto oCheck = toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oFile),
                                            toolrunner::ErrorOutputEnum::Capture);
    EXPECT_EQ(oCheck.iExitCode, 0) << oCheck.sOutput;
    EXPECT_EQ(XPath(oFile, "name(/*)"), "ConfigurationPolicy");
    EXPECT_EQ(XPath(oFile, "count(/ConfigurationPolicy/Feature)"), "3");
    EXPECT_EQ(XPath(oFile, "string(/ConfigurationPolicy/Feature[2]/@Name)"), "Note <&>");
    EXPECT_EQ(XPath(oFile, "string(/ConfigurationPolicy/Feature[2]/Setting/@Name)"),
              "\"quoted\" 'and' caf\xC3\xA9");
    EXPECT_EQ(XPath(oFile, "string(/ConfigurationPolicy/Feature[2]/Setting/@Behavior)"),
              "EnforcedSetting");
    EXPECT_EQ(XPath(oFile, "count(/ConfigurationPolicy/Feature/Setting)"), "3");

    // A copy that xmllint reformats reads back into the same records.
    const auto oFormatted = toolrunner::RunTool("xmllint --format " + toolrunner::Quoted(oFile));
    ASSERT_EQ(oFormatted.iExitCode, 0);
    std::string sFormatted = oFormatted.sOutput;
    MicrosoftXmlParser oReader(CVString(), false);
    oReader.parse(reinterpret_cast<unsigned char*>(sFormatted.data()),
                  static_cast<ULONG>(sFormatted.size()));
    const auto poRoot = oReader.getDocument()->getDocumentElement()->getAsNode();
    std::vector<ConfigDataStruct> voBack;
    XMLConfigFileParser::ParseCachedData(*poRoot, voBack, true);
    ASSERT_EQ(voBack.size(), voRecords.size());
    for (std::size_t i = 0; i < voBack.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(voBack[i].m_sFeatureName, voRecords[i].m_sFeatureName);
        EXPECT_EQ(voBack[i].m_sSetting, voRecords[i].m_sSetting);
        EXPECT_EQ(voBack[i].m_sBehavior, voRecords[i].m_sBehavior);
    }
}
