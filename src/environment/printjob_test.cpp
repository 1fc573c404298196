// Tests of the job information and of the job key's name and time parts.
#include "environment/printjob.h"

#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

constexpr const char* kFixture = R"([driver "Job Test Driver"]
"Driver"="qdui.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[port "Local Port" "JOBTEST:"]
[printer "Job Test"]
"Driver"="Job Test Driver"
"Port"="JOBTEST:"
)";

class PrintJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kFixture));
        ASSERT_EQ(platform::OpenPrinter(u"Job Test", &m_hPrinter, nullptr), 0u);
        ASSERT_EQ(platform::StartDocPrinter(m_hPrinter, u"Report", nullptr, &m_dwJobId), 0u);
    }
    void TearDown() override { platform::ClosePrinter(m_hPrinter); }

    // Gives the job another submission time, as the print system keeps it.
    void SetSubmitted(WORD wHour, WORD wMinute, WORD wSecond, WORD wMilliseconds)
    {
        SYSTEMTIME st{2026, 12, 4, 31, wHour, wMinute, wSecond, wMilliseconds};
        std::vector<std::uint8_t> vbTime(sizeof st);
        std::memcpy(vbTime.data(), &st, sizeof st);
        std::u16string sId = std::u16string(10, u'0');
        for (DWORD dw = m_dwJobId, i = 10; i-- > 0; dw /= 10)
            sId[i] = static_cast<char16_t>(u'0' + dw % 10);
        ASSERT_EQ(
            platform::IRegistryStore::Default().SetValue(
                u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Jobs\\" + sId,
                u"Submitted", REG_BINARY, vbTime),
            ERROR_SUCCESS);
    }

    HANDLE m_hPrinter = nullptr;
    DWORD m_dwJobId = 0;
};

}  // namespace

TEST_F(PrintJobTest, FetchesAndKeepsTheLevel)
{
    const PrintJob oEmpty;
    EXPECT_EQ(oEmpty.GetJobInfoLevel(), 0u);
    EXPECT_EQ(oEmpty.GetJobInfoSize(), 0u);

    PrintJob oJob(m_hPrinter, m_dwJobId, 2);
    ASSERT_NE(oJob.GetJobInfoPtr(), nullptr);
    EXPECT_EQ(oJob.GetJobInfoLevel(), 2u);
    const auto* poInfo = reinterpret_cast<const platform::JOB_INFO_2W*>(oJob.GetJobInfoPtr());
    EXPECT_EQ(poInfo->JobId, m_dwJobId);
    EXPECT_EQ(std::u16string(poInfo->pDocument), u"Report");
    EXPECT_GE(oJob.GetJobInfoSize(), sizeof(platform::JOB_INFO_2W));

    PrintJob oMissing(m_hPrinter, m_dwJobId + 1000, 1);
    EXPECT_EQ(oMissing.GetJobInfoPtr(), nullptr);
    EXPECT_EQ(oMissing.GetJobInfoLevel(), PrintJob::s_dwNoLevel);
    // A failed fetch empties what was held.
    EXPECT_EQ(oJob.GetJobInfo(m_hPrinter, m_dwJobId + 1000, 1), nullptr);
    EXPECT_EQ(oJob.GetJobInfoPtr(), nullptr);
}

TEST_F(PrintJobTest, TheJobKey)
{
    SetSubmitted(9, 5, 7, 120);
    static const struct
    {
        const char* pszName;
        std::u16string sText;
        std::u16string sNamePart;
    } s_aCases[] = {
        {"short text padded", u"Ana", u"8Ana" + std::u16string(36, u' ')},
        {"45 characters cut to 39", std::u16string(45, u'x'), u"8" + std::u16string(39, u'x')},
        {"empty", u"", u"8" + std::u16string(39, u' ')},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        const CVString sKey =
            PrintJob::GetCorvelPrintJobIDkey(m_hPrinter, m_dwJobId, CVString(oCase.sText));
        EXPECT_EQ(std::u16string(sKey.GetView()), oCase.sNamePart + u"09050712");
    }
    // Without the job there is no time part.
    const CVString sKey = PrintJob::GetCorvelPrintJobIDkey(m_hPrinter, m_dwJobId + 1000, u"A");
    EXPECT_EQ(sKey.GetLength(), 40);
}
