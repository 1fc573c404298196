#include "complugins/lanfax/lanfaxprinttime_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "platform/clock/clock.h"
#include "support/scopedtimezone.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{

using namespace faxprinttest;

/// The fax feature with a cover sheet that notes the job's state while it is
/// made, and may fail.
class CoverSheetProbe final : public LanFaxVerticalFeature
{
public:
    HRESULT CreateCoverSheet(HDC, DEVMODEW*, ApplicationFeatureServices*, void*) override
    {
        ++m_iCalls;
        if (m_poFixture != nullptr)
            m_dwStatusDuring = m_fnStatus();
        if (m_fThrow)
            throw std::runtime_error("cover sheet");
        SetCoverSheetData({'P', 'A', 'G', 'E'});
        return S_OK;
    }
    int m_iCalls = 0;
    bool m_fThrow = false;
    DWORD m_dwStatusDuring = 0;
    const void* m_poFixture = nullptr;
    std::function<DWORD()> m_fnStatus;
};

constexpr DWORD kNumbers = 0xF43575CC;
constexpr DWORD kSettings = 0xF43575CF;
constexpr DWORD kEmail = 0xF43575D0;
constexpr DWORD kCover = 0xF43575CD;

class FaxJobTest : public FaxJobFixture
{
protected:
    void Probe(CoverSheetProbe& o)
    {
        o.m_poFixture = this;
        o.m_fnStatus = [this] { return JobStatus(); };
    }
};

TEST_F(FaxJobTest, WhatIsAFaxJob)
{
    CoverSheetProbe o;
    Bind(o, false);
    WriteFaxData(o);
    bool fRecipients = false;
    EXPECT_FALSE(o.IsFaxJob(m_hdc, nullptr, fRecipients));
    ByteBuffer oEmpty = MakeDevmode(JobSettings());
    EXPECT_FALSE(o.IsFaxJob(m_hdc, reinterpret_cast<DEVMODEW*>(oEmpty.data()), fRecipients));
    ByteBuffer oPrint = MakeDevmode(JobSettings().Option(36, 7890));
    EXPECT_FALSE(o.IsFaxJob(m_hdc, reinterpret_cast<DEVMODEW*>(oPrint.data()), fRecipients));
    ByteBuffer oFax = MakeDevmode(FaxSettings(8211, 8360));
    EXPECT_TRUE(o.IsFaxJob(m_hdc, reinterpret_cast<DEVMODEW*>(oFax.data()), fRecipients));
    EXPECT_TRUE(fRecipients);
    // The cover sheet's own context is never a fax.
    VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter).SetJobDataDword(11, 2);
    EXPECT_FALSE(o.IsFaxJob(m_hdc, reinterpret_cast<DEVMODEW*>(oFax.data()), fRecipients));
}

TEST_F(FaxJobTest, TheEscapesOfAFaxJobInOrder)
{
    CoverSheetProbe o;
    Probe(o);
    Bind(o, false);
    WriteFaxData(o);
    ByteBuffer oDevmode = MakeDevmode(FaxSettings(8211, 8360));
    EXPECT_EQ(o.FaxJob(m_hdc, reinterpret_cast<DEVMODEW*>(oDevmode.data()), nullptr, nullptr), 0);
    EXPECT_EQ(EscapeCodes(), (std::vector<DWORD>{kNumbers, kSettings, kEmail, kCover}));
    const std::vector<BYTE> vbNumbers = EscapeData(kNumbers);
    ASSERT_EQ(vbNumbers.size(), 2u * 102 + 108);
    EXPECT_EQ(vbNumbers[0], 2);
    EXPECT_EQ(vbNumbers[4], '0');
    EXPECT_EQ(vbNumbers[4 + 102 + 94], '1');
    const std::vector<BYTE> vbSettings = EscapeData(kSettings);
    ASSERT_EQ(vbSettings.size(), 88u);
    EXPECT_EQ(vbSettings[0] | (vbSettings[1] << 8), 8300);
    EXPECT_EQ(vbSettings[4] | (vbSettings[5] << 8), 8301);
    EXPECT_EQ(vbSettings[8] | (vbSettings[9] << 8), 8302);
    EXPECT_EQ(vbSettings[12], 0);  // no send time
    EXPECT_EQ(vbSettings[14], '9');
    EXPECT_EQ(vbSettings[16], ',');
    const std::vector<BYTE> vbEmail = EscapeData(kEmail);
    EXPECT_EQ(std::string(vbEmail.begin(), vbEmail.end()), "a@b.c;d@e.f");
    EXPECT_EQ(EscapeData(kCover), (std::vector<BYTE>{'P', 'A', 'G', 'E'}));
    // The job was held while the cover sheet was made, and goes on after it.
    EXPECT_NE(o.m_dwStatusDuring & platform::JOB_STATUS_PAUSED, 0u);
    EXPECT_EQ(JobStatus() & platform::JOB_STATUS_PAUSED, 0u);
    // Without kept preferences the fax data file is gone.
    EXPECT_FALSE(OperatingSystem::FileExists(o.GetFaxDataFilePath()));
    // The cover-sheet record was read from the job.
    EXPECT_TRUE(o.HasCoverSheetRecord());
    EXPECT_EQ(lanfax::GetText(o.GetCoverSheetRecord(), lanfax::coversheet::kName,
                              lanfax::coversheet::kNameChars),
              CVString(u"Sender"));
    EXPECT_EQ(lanfax::GetUint32(o.GetCoverSheetRecord(), lanfax::coversheet::kDrawMode), 7170u);
    EXPECT_EQ(lanfax::GetUint32(o.GetCoverSheetRecord(), lanfax::coversheet::kWidth), 2159u);
}

TEST_F(FaxJobTest, FaxJobCases)
{
    const struct
    {
        const char* pszName;
        bool fDevmode;
        bool fMarked;
        DWORD dwNotFax;
        bool fJobTicket;
        int iRecipients;
        bool fPausedBefore;
        bool fThrow;
        std::vector<DWORD> vdwEscapes;
        bool fFileKept;
        bool fPausedAfter;
    } aCases[] = {
        {"no DEVMODE", false, true, 0, false, 8360, false, false, {}, true, false},
        {"not marked", true, false, 0, false, 8360, false, false, {}, true, false},
        {"driver's own context", true, true, 2, false, 8360, false, false, {}, true, false},
        {"recipients shown",
         true,
         true,
         0,
         false,
         8360,
         false,
         false,
         {kNumbers, kSettings, kEmail, kCover},
         false,
         false},
        {"job ticket, recipients shown",
         true,
         true,
         0,
         true,
         8360,
         false,
         false,
         {kCover},
         true,
         false},
        {"job ticket, recipients hidden",
         true,
         true,
         0,
         true,
         8361,
         false,
         false,
         {kCover},
         true,
         false},
        {"already paused",
         true,
         true,
         0,
         false,
         8360,
         true,
         false,
         {kNumbers, kSettings, kEmail, kCover},
         false,
         true},
        {"cover sheet fails",
         true,
         true,
         0,
         false,
         8360,
         false,
         true,
         {kNumbers, kSettings, kEmail},
         true,
         false},
    };
    for (const auto& r : aCases)
    {
        SCOPED_TRACE(r.pszName);
        TearDown();
        SetUp();
        CoverSheetProbe o;
        Probe(o);
        o.m_fThrow = r.fThrow;
        Bind(o, r.fJobTicket);
        WriteFaxData(o);
        VirtualizedPDevJobDataMgr oJobData(m_hdc, m_hPrinter);
        if (!r.fMarked)
            oJobData.SetJobDataDword(19, 0xB8B4ACDE);
        if (r.dwNotFax != 0)
            oJobData.SetJobDataDword(11, r.dwNotFax);
        if (r.fPausedBefore)
        {
            ASSERT_EQ(
                platform::SetJob(m_hPrinter, m_dwJobId, 0, nullptr, platform::JOB_CONTROL_PAUSE),
                0u);
        }
        ByteBuffer oDevmode = MakeDevmode(FaxSettings(8211, r.iRecipients));
        EXPECT_EQ(
            o.FaxJob(m_hdc, r.fDevmode ? reinterpret_cast<DEVMODEW*>(oDevmode.data()) : nullptr,
                     nullptr, nullptr),
            0);
        EXPECT_EQ(EscapeCodes(), r.vdwEscapes);
        EXPECT_EQ(OperatingSystem::FileExists(o.GetFaxDataFilePath()), r.fFileKept);
        EXPECT_EQ((JobStatus() & platform::JOB_STATUS_PAUSED) != 0, r.fPausedAfter);
        if (o.m_iCalls > 0)
        {
            EXPECT_NE(o.m_dwStatusDuring & platform::JOB_STATUS_PAUSED, 0u);
        }
    }
}

TEST_F(FaxJobTest, AnEmptyAddressListSendsNothingAndStillCounts)
{
    CoverSheetProbe o;
    Bind(o, false);
    WriteFaxData(o, CVString());
    ByteBuffer oDevmode = MakeDevmode(FaxSettings(8211, 8360));
    o.FaxJob(m_hdc, reinterpret_cast<DEVMODEW*>(oDevmode.data()), nullptr, nullptr);
    EXPECT_EQ(EscapeCodes(), (std::vector<DWORD>{kNumbers, kSettings, kCover}));
}

TEST_F(FaxJobTest, NoFaxDataWithoutAPrinterLanguage)
{
    CoverSheetProbe o;
    Bind(o, false, 0x1);
    WriteFaxData(o);
    ByteBuffer oDevmode = MakeDevmode(FaxSettings(8211, 8360));
    o.FaxJob(m_hdc, reinterpret_cast<DEVMODEW*>(oDevmode.data()), nullptr, nullptr);
    EXPECT_TRUE(EscapeCodes().empty());
}

TEST_F(FaxJobTest, AbortingTheJobTrimsTheFaxDataFile)
{
    CoverSheetProbe o;
    Bind(o, false);
    WriteFaxData(o);
    ByteBuffer oDevmode = MakeDevmode(FaxSettings(8211, 8360));
    o.AbortJob(reinterpret_cast<DEVMODEW*>(oDevmode.data()), nullptr);
    EXPECT_FALSE(OperatingSystem::FileExists(o.GetFaxDataFilePath()));
    // A job that is not a fax leaves the file alone.
    CoverSheetProbe oOther;
    Bind(oOther, false);
    WriteFaxData(oOther);
    ByteBuffer oPrint = MakeDevmode(JobSettings().Option(36, 7890));
    oOther.AbortJob(reinterpret_cast<DEVMODEW*>(oPrint.data()), nullptr);
    EXPECT_TRUE(OperatingSystem::FileExists(oOther.GetFaxDataFilePath()));
}

/// A clock that stands still.
class FixedClock final : public platform::IClock
{
public:
    explicit FixedClock(std::int64_t i) : m_i(i) {}
    std::int64_t Now() const override { return m_i; }

private:
    std::int64_t m_i;
};

TEST_F(FaxJobTest, TheSendTimeMovesIntoTheNextDayInLocalTime)
{
    testzone::ScopedTimeZone oZone(testzone::kpszCentralEurope);
    // 2027-01-10 12:00:00 UTC, 13:00 in Central Europe.
    FixedClock oClock(1799582400);
    platform::IClock::SetForTesting(&oClock);
    // A send time of 2027-01-02 08:30 UTC: its wall-clock time 09:30 comes
    // next on 2027-01-11.
    UtcTime oTime;
    oTime.SetWithTime64(1798878600);
    const struct
    {
        int iFamily;
        const char16_t* pszTime;
    } aCases[] = {{8430, u"20270111093000"}, {8433, u"09:30"}};
    for (const auto& r : aCases)
    {
        SCOPED_TRACE(r.iFamily);
        CoverSheetProbe o;
        Bind(o, false);
        LanFaxProductFacts oFacts;
        oFacts.iControllerFamily = r.iFamily;
        o.SetProductFacts(oFacts);
        JobSettings oSender;
        oSender.Blob(346, std::string("CH\xC4RGE\0", 7)).Time(827, oTime);
        JobSettings oFax;
        oFax.Option(334, 8210).String(345, u"0,1").Collection(823, oSender);
        ByteBuffer oDevmode = MakeDevmode(JobSettings().Option(36, 7894).Collection(332, oFax));
        ASSERT_TRUE(
            o.ReadFaxJobSettings(reinterpret_cast<DEVMODEW*>(oDevmode.data()), true, nullptr));
        const lanfax::JobSettingsRecord& ab = o.GetJobSettingsRecord();
        EXPECT_EQ(ab[lanfax::settings::kHasSendTime], 1);
        EXPECT_EQ(
            lanfax::GetText(ab, lanfax::settings::kSendTime, lanfax::settings::kSendTimeChars),
            CVString(r.pszTime));
        EXPECT_EQ(lanfax::GetText(ab, lanfax::settings::kChargeNumber,
                                  lanfax::settings::kChargeNumberChars),
                  CVString(u"CH\u00c4RGE"));
        EXPECT_EQ(lanfax::GetText(ab, lanfax::settings::kPrefix, lanfax::settings::kPrefixChars),
                  CVString(r.iFamily == 8433 ? u"0-1" : u"0,1"));
        EXPECT_FALSE(o.HasCoverSheetRecord());
    }
    platform::IClock::SetForTesting(nullptr);
}

}  // namespace
