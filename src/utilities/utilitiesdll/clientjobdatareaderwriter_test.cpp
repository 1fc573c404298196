// The client job data record: entries written into a real job of the print
// system and read back, the record's text rules, and job information that is
// cut short or points outside what the print system answered.
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"

#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

/// The record as a test sees it: protected helpers opened up.
class RecordProbe final : public ClientJobDataReaderWriter
{
public:
    using ClientJobDataReaderWriter::ClientJobDataReaderWriter;
    using ClientJobDataReaderWriter::EncodeCharsDisallowedInValues;
    using ClientJobDataReaderWriter::RestoreCharsDisallowedInValues;
};

/// One printer with one job whose parameters the test sets.
class ClientJobDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            seedtest::Seed("[driver \"Velkor Universal\"]\n"
                           "\"Driver\"=\"qdui.dll\"\n"
                           "[port \"Local Port\" \"FILE:\"]\n"
                           "[printer \"Office\"]\n"
                           "\"Driver\"=\"Velkor Universal\"\n"
                           "\"Port\"=\"FILE:\"\n"));
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(platform::StartDocPrinter(m_hPrinter, u"doc", u"RAW", &m_dwJob), ERROR_SUCCESS);
    }
    void TearDown() override { platform::ClosePrinter(m_hPrinter); }

    /// Sets the job's parameters as another program would.
    void SetParameters(const char16_t* pszParameters)
    {
        std::vector<BYTE> vbInfo = ReadJob();
        ASSERT_FALSE(vbInfo.empty());
        platform::JOB_INFO_2W oInfo;
        std::memcpy(&oInfo, vbInfo.data(), sizeof oInfo);
        std::u16string sText = pszParameters == nullptr ? std::u16string() : pszParameters;
        oInfo.pParameters = pszParameters == nullptr ? nullptr : sText.data();
        ASSERT_EQ(
            platform::SetJob(m_hPrinter, m_dwJob, 2, reinterpret_cast<const BYTE*>(&oInfo), 0),
            ERROR_SUCCESS);
    }

    /// The job's parameters as the print system keeps them.
    std::u16string Parameters()
    {
        std::vector<BYTE> vbInfo = ReadJob();
        platform::JOB_INFO_2W oInfo;
        std::memcpy(&oInfo, vbInfo.data(), sizeof oInfo);
        return oInfo.pParameters == nullptr ? std::u16string() : oInfo.pParameters;
    }

    std::vector<BYTE> ReadJob()
    {
        DWORD cbNeeded = 0;
        platform::GetJob(m_hPrinter, m_dwJob, 2, nullptr, 0, &cbNeeded);
        std::vector<BYTE> vbInfo(cbNeeded);
        if (platform::GetJob(m_hPrinter, m_dwJob, 2, vbInfo.data(), cbNeeded, &cbNeeded) !=
            ERROR_SUCCESS)
            vbInfo.clear();
        return vbInfo;
    }

    HANDLE m_hPrinter = nullptr;
    DWORD m_dwJob = 0;
};

}  // namespace

TEST_F(ClientJobDataTest, AnEmptyOrAbsentRecordReadsNothingAndTakesOneEntry)
{
    for (const char16_t* pszStart : {static_cast<const char16_t*>(nullptr), u""})
    {
        SCOPED_TRACE(pszStart == nullptr ? "absent" : "empty");
        SetParameters(pszStart);
        ClientJobDataReaderWriter oRecord(m_hPrinter, m_dwJob);
        CVString sValue(u"stale");
        LONG lValue = 9;
        ByteBuffer oBytes;
        EXPECT_FALSE(oRecord.GetStringFromParameterList(30, sValue));
        EXPECT_TRUE(sValue.IsEmpty());
        EXPECT_FALSE(oRecord.GetLongFromParameterList(15, lValue));
        EXPECT_EQ(lValue, 0);
        EXPECT_FALSE(oRecord.GetByteBufferFromParameterList(43, oBytes));
        oRecord.AddToParameterList(29, LONG{1});
        oRecord.CommitAdditions();
        EXPECT_EQ(Parameters(), u"L29=1;");
    }
}

TEST_F(ClientJobDataTest, TextOfOtherProgramsStaysWithoutItsWhiteSpace)
{
    SetParameters(u"A B");
    ClientJobDataReaderWriter oRecord(m_hPrinter, m_dwJob);
    oRecord.AddToParameterList(5, LONG{7});
    oRecord.CommitAdditions();
    EXPECT_EQ(Parameters(), u"L5=7;AB");
}

TEST_F(ClientJobDataTest, ValuesSurviveAWriteAndARead)
{
    static const char16_t* const s_apszValues[] = {
        u"abc", u"a;b=c d", u"", u"\u00e9t\u00e9 \t\r\n", u"\u65e5\u672c", u"==;;",
    };
    SetParameters(u"");
    {
        ClientJobDataReaderWriter oWriter(m_hPrinter, m_dwJob);
        int iIndex = 100;
        for (const char16_t* pszValue : s_apszValues)
            oWriter.AddToParameterList(iIndex++, CVString(pszValue));
        oWriter.AddToParameterList(200, LONG{-2147483647 - 1});
        oWriter.CommitAdditions();
    }
    EXPECT_EQ(Parameters().find_first_of(u" \t\r\n"), std::u16string::npos);
    ClientJobDataReaderWriter oReader(m_hPrinter, m_dwJob);
    int iIndex = 100;
    for (const char16_t* pszValue : s_apszValues)
    {
        SCOPED_TRACE(iIndex);
        CVString sValue;
        EXPECT_TRUE(oReader.GetStringFromParameterList(iIndex++, sValue));
        EXPECT_EQ(sValue, CVString(pszValue));
    }
    LONG lValue = 0;
    EXPECT_TRUE(oReader.GetLongFromParameterList(200, lValue));
    EXPECT_EQ(lValue, -2147483647 - 1);
}

TEST_F(ClientJobDataTest, TheStoredFormOfAStringEntry)
{
    SetParameters(u"");
    ClientJobDataReaderWriter oRecord(m_hPrinter, m_dwJob);
    oRecord.AddToParameterList(42, CVString(u"abc"));
    EXPECT_EQ(oRecord.GetRecord(), CVString(u"S42=\u3016\u3026\u3036;"));
    CVString sValue;
    EXPECT_TRUE(oRecord.GetStringFromParameterList(42, sValue));
    EXPECT_EQ(sValue.ToUtf8(), "abc");
    LONG lValue = 5;
    EXPECT_FALSE(oRecord.GetLongFromParameterList(42, lValue));  // a string, not a number
}

TEST_F(ClientJobDataTest, RemovalFindsTheWholeKey)
{
    SetParameters(u"S15=x;L5=1;");
    ClientJobDataReaderWriter oRecord(m_hPrinter, m_dwJob);
    EXPECT_TRUE(oRecord.RemoveFromParameterList(5));
    EXPECT_EQ(oRecord.GetRecord(), CVString(u"S15=x;"));
    EXPECT_FALSE(oRecord.RemoveFromParameterList(5));
    EXPECT_FALSE(oRecord.RemoveFromParameterList(1));
    EXPECT_EQ(oRecord.GetRecord(), CVString(u"S15=x;"));
    // An entry that no ";" ends is not removed.
    SetParameters(u"L7=3");
    ClientJobDataReaderWriter oOpen(m_hPrinter, m_dwJob);
    EXPECT_FALSE(oOpen.RemoveFromParameterList(7));
    EXPECT_EQ(oOpen.GetRecord(), CVString(u"L7=3"));
}

TEST_F(ClientJobDataTest, TheNewestEntryWinsAndCommitsRepeat)
{
    SetParameters(u"");
    ClientJobDataReaderWriter oRecord(m_hPrinter, m_dwJob);
    oRecord.AddToParameterList(7, CVString(u"old"));
    oRecord.AddToParameterList(7, CVString(u"new"));
    CVString sValue;
    EXPECT_TRUE(oRecord.GetStringFromParameterList(7, sValue));
    EXPECT_EQ(sValue.ToUtf8(), "new");
    oRecord.CommitAdditions();
    EXPECT_TRUE(oRecord.RemoveFromParameterList(7));
    oRecord.CommitAdditions();
    ClientJobDataReaderWriter oReader(m_hPrinter, m_dwJob);
    EXPECT_TRUE(oReader.GetStringFromParameterList(7, sValue));
    EXPECT_EQ(sValue.ToUtf8(), "old");
}

TEST_F(ClientJobDataTest, MalformedEntriesReadAsAbsentOrZero)
{
    static const struct
    {
        const char16_t* pszRecord;
        bool bFound;
        LONG lExpected;
    } s_aCases[] = {
        {u"L3=12abc;", true, 12}, {u"L3=x;", true, 0},
        {u"L3=-7;", true, -7},    {u"L3;=5", false, 0},
        {u"L3=5", false, 0},      {u"L33=5;", false, 0},
        {u"L3=;", true, 0},       {u"L3=99999999999;", true, 2147483647},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszRecord).ToUtf8());
        SetParameters(oCase.pszRecord);
        ClientJobDataReaderWriter oRecord(m_hPrinter, m_dwJob);
        LONG lValue = -1;
        EXPECT_EQ(oRecord.GetLongFromParameterList(3, lValue), oCase.bFound);
        EXPECT_EQ(lValue, oCase.lExpected);
    }
}

TEST_F(ClientJobDataTest, ByteBuffersTravelAsBase64)
{
    ByteBuffer oData;
    for (int i = 0; i < 200; ++i)
        oData.push_back(static_cast<BYTE>(i * 7));
    const int iLength = VelkorUtilities::Base64EncodeGetRequiredLength(200, 0);
    std::u16string sText(static_cast<std::size_t>(iLength), u'\0');
    int iWritten = iLength;
    ASSERT_TRUE(VelkorUtilities::Base64Encode(oData.data(), 200, sText.data(), &iWritten, 0));
    sText.resize(static_cast<std::size_t>(iWritten));
    ASSERT_NE(sText.find(u"\r\n"), std::u16string::npos);  // broken after 76 characters

    SetParameters(u"");
    {
        ClientJobDataReaderWriter oWriter(m_hPrinter, m_dwJob);
        oWriter.AddToParameterList(43, CVString(sText));
        oWriter.CommitAdditions();
    }
    ClientJobDataReaderWriter oReader(m_hPrinter, m_dwJob);
    ByteBuffer oBack;
    ASSERT_TRUE(oReader.GetByteBufferFromParameterList(43, oBack));
    EXPECT_EQ(oBack, oData);
}

TEST_F(ClientJobDataTest, AJobThatCannotBeReadCommitsNothing)
{
    ClientJobDataReaderWriter oRecord(m_hPrinter, m_dwJob + 1000);
    EXPECT_TRUE(oRecord.GetRecord().IsEmpty());
    oRecord.AddToParameterList(1, LONG{1});
    oRecord.CommitAdditions();  // nothing to write to, and no failure
    CVString sValue;
    EXPECT_FALSE(oRecord.GetStringFromParameterList(2, sValue));
}

TEST(ClientJobDataRecordTest, EncodingSwapsNibblesAndKeepsSeparatorsOut)
{
    static const struct
    {
        char16_t chIn;
        char16_t chStored;  ///< 0: stored as the replacement character
    } s_aCases[] = {
        {u'a', 0x3016},
        {u';', 0x30B3},
        {u'=', 0x30D3},
        {u' ', 0x3002},
        {0x00FF, 0x30FF},
        {0x4E2D, 0x7ED2},
        {0xFFFF, 0x2FFF},
        // Units whose stored form would be a separator, white space or a zero.
        {0xD0B3, 0},
        {0xD0D3, 0},
        {0xD002, 0},
        {0xD000, 0},
        {0xD090, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(static_cast<int>(oCase.chIn));
        const CVString sIn(std::u16string_view(&oCase.chIn, 1));
        const CVString sStored = RecordProbe::EncodeCharsDisallowedInValues(sIn);
        ASSERT_EQ(sStored.GetLength(), 1);
        const CVString sRestored = RecordProbe::RestoreCharsDisallowedInValues(sStored);
        if (oCase.chStored != 0)
        {
            EXPECT_EQ(sStored[0], oCase.chStored);
            EXPECT_EQ(sRestored, sIn);
        }
        else
        {
            EXPECT_EQ(sRestored[0], u'\uFFFD');
        }
    }
}

TEST(ClientJobDataRecordTest, JobInformationCutShortIsRefused)
{
    // A level-2 record followed by its parameters string, as the print system
    // lays it out; then the same with the end cut off or the pointer moved.
    const std::u16string sParameters = u"S1=\u3016;";
    std::vector<BYTE> vbBuffer(sizeof(platform::JOB_INFO_2W) + (sParameters.size() + 1) * 2);
    platform::JOB_INFO_2W oInfo{};
    auto* pszText = reinterpret_cast<WCHAR*>(vbBuffer.data() + sizeof oInfo);
    std::memcpy(pszText, sParameters.c_str(), (sParameters.size() + 1) * 2);
    oInfo.pParameters = pszText;
    std::memcpy(vbBuffer.data(), &oInfo, sizeof oInfo);

    CVString sRead;
    ASSERT_TRUE(ClientJobDataReaderWriter::ReadParametersFromJobInfo(
        vbBuffer.data(), static_cast<DWORD>(vbBuffer.size()), sRead));
    EXPECT_EQ(sRead, CVString(sParameters));

    static const struct
    {
        const char* pszName;
        DWORD cbCut;           ///< bytes the buffer is said to hold less
        std::ptrdiff_t iMove;  ///< bytes the parameters pointer is moved by
    } s_aCases[] = {
        {"terminator cut off", 2, 0},
        {"string cut in half", 6, 0},
        {"record shorter than its fields", static_cast<DWORD>(vbBuffer.size()) - 8, 0},
        {"pointer past the end", 0, 4096},
        {"pointer before the buffer", 0, -4096},
        {"pointer into the record itself", 0, -8},
        {"pointer between two units", 0, 1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        std::vector<BYTE> vbCopy = vbBuffer;
        platform::JOB_INFO_2W oMoved{};
        std::memcpy(&oMoved, vbCopy.data(), sizeof oMoved);
        oMoved.pParameters = reinterpret_cast<WCHAR*>(
            reinterpret_cast<std::uintptr_t>(vbCopy.data() + sizeof oMoved) + oCase.iMove);
        std::memcpy(vbCopy.data(), &oMoved, sizeof oMoved);
        CVString sOut(u"stale");
        EXPECT_FALSE(ClientJobDataReaderWriter::ReadParametersFromJobInfo(
            vbCopy.data(), static_cast<DWORD>(vbCopy.size()) - oCase.cbCut, sOut));
        EXPECT_TRUE(sOut.IsEmpty());
    }
    // No parameters at all is an empty record, not a fault.
    oInfo.pParameters = nullptr;
    std::memcpy(vbBuffer.data(), &oInfo, sizeof oInfo);
    EXPECT_TRUE(ClientJobDataReaderWriter::ReadParametersFromJobInfo(
        vbBuffer.data(), static_cast<DWORD>(vbBuffer.size()), sRead));
    EXPECT_TRUE(sRead.IsEmpty());
    EXPECT_FALSE(ClientJobDataReaderWriter::ReadParametersFromJobInfo(nullptr, 0, sRead));
}
