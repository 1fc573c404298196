// Client job data written through the feature: into the spooler job (read back
// by a reader of its own, as the device side reads it) and into the
// renderer's items of the job under the same number.
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"

#include "complugins/verticalfeatures/printtimejob_testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using printtimejobtest::PrintTimeJobTest;

class ClientJobDataFeatureTest : public PrintTimeJobTest
{
};

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

TEST_F(ClientJobDataFeatureTest, EachParameterReachesTheJobAndTheRendererUnderItsNumber)
{
    {
        ClientJobDataVerticalFeature oData(m_hPrinter, m_hdc, m_dwJob);
        oData.SetParameter(30, CVString(u"7319"));
        oData.SetParameter(51, CVString(u"j.smith@example.com"));
        oData.SetParameter(15, LONG{2});
        oData.SetBase64Parameter(43, Bytes("Man"));
        oData.CommitAdditions();
    }
    EXPECT_EQ(ClientString(30), u"7319");
    EXPECT_EQ(RendererString(30), u"7319");
    EXPECT_EQ(ClientString(51), u"j.smith@example.com");
    EXPECT_EQ(RendererString(51), u"j.smith@example.com");
    EXPECT_EQ(ClientString(43), u"TWFu");
    EXPECT_EQ(RendererString(43), u"TWFu");
    ClientJobDataReaderWriter oReader(m_hPrinter, m_dwJob);
    LONG l = 0;
    EXPECT_TRUE(oReader.GetLongFromParameterList(15, l));
    EXPECT_EQ(l, 2);
    DWORD dw = 0;
    VirtualizedPDevJobDataMgr oItems(m_hdc, m_hPrinter);
    EXPECT_TRUE(oItems.GetJobDataDword(15, dw));
    EXPECT_EQ(dw, 2u);
}

TEST_F(ClientJobDataFeatureTest, TheSameNumberTwiceLeavesOneEntryWithTheLastValue)
{
    {
        ClientJobDataVerticalFeature oData(m_hPrinter, m_hdc, m_dwJob);
        oData.SetParameter(30, CVString(u"1111"));
        oData.SetParameter(30, CVString(u"2222"));
        oData.SetParameter(29, LONG{0});
        oData.SetParameter(29, LONG{1});
        oData.CommitAdditions();
    }
    // A later hook of the same job replaces what an earlier one committed.
    {
        ClientJobDataVerticalFeature oData(m_hPrinter, m_hdc, m_dwJob);
        oData.SetParameter(30, CVString(u"3333"));
        oData.CommitAdditions();
    }
    EXPECT_EQ(ClientString(30), u"3333");
    EXPECT_EQ(RendererString(30), u"3333");
    const std::u16string sRecord = ClientRecord();
    EXPECT_EQ(sRecord.find(u"S30="), sRecord.rfind(u"S30=")) << "one entry of 30";
    EXPECT_EQ(sRecord.find(u"L29="), sRecord.rfind(u"L29="));
    EXPECT_NE(sRecord.find(u"L29=1;"), std::u16string::npos);
}

TEST_F(ClientJobDataFeatureTest, Base64TextsOfByteBuffers)
{
    // Default flags: padded, a CR LF after every 76 characters of text.
    const std::u16string sLine = []
    {
        std::u16string s;
        for (int i = 0; i < 19; ++i)
            s += u"eHh4";  // "xxx"
        return s;
    }();
    const struct
    {
        std::string sBytes;
        std::u16string sText;
    } aCases[] = {
        {"", u""},
        {"M", u"TQ=="},
        {"Ma", u"TWE="},
        {std::string(57, 'x'), sLine + u"\r\n"},  // a full line ends with its break
        {std::string(58, 'x'), sLine + u"\r\neA=="},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.sBytes.size());
        {
            ClientJobDataVerticalFeature oData(m_hPrinter, m_hdc, m_dwJob);
            oData.SetBase64Parameter(44, Bytes(oCase.sBytes));
            oData.CommitAdditions();
        }
        bool fFound = false;
        EXPECT_EQ(ClientString(44, &fFound), oCase.sText);
        EXPECT_TRUE(fFound) << "an empty text is still a parameter";
        EXPECT_EQ(RendererString(44), oCase.sText);
    }
}

TEST(ClientJobParameterTest, IdentifiersAndSecretsAreConfidential)
{
    for (int iId : {13, 14, 25, 26, 27, 29, 30, 51})
        EXPECT_TRUE(ClientJobParameter::IsConfidential(iId)) << iId;
    for (int iId : {15, 31, 37, 39, 42, 43, 44, 45})
        EXPECT_FALSE(ClientJobParameter::IsConfidential(iId)) << iId;
    EXPECT_EQ(std::u16string(ClientJobParameter::DumpText(30, CVString(u"7319")).GetView()),
              u"30=<4 characters>");
    EXPECT_EQ(std::u16string(ClientJobParameter::DumpText(51, CVString(u"j@x.org")).GetView()),
              u"51=<7 characters>");
    EXPECT_EQ(std::u16string(ClientJobParameter::DumpText(42, CVString(u"J, 1/1, doc")).GetView()),
              u"42=J, 1/1, doc");
}

}  // namespace
