// Tests of the routing of escapes to the responder of a context's driver:
// by the driver name given or the printer's driver in the print system,
// recorded either way, and the start of a document.
#include "platform/gdi/gdi.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Turns the callbacks of a context's driver into an ordered list of short strings, so a test can
// compare a context's whole life with one expected vector. The fixture seeds a print system with
// one printer and its driver, then registers the recorder under that driver's name. The tests
// create contexts, send escapes, run documents and reset devmodes through the platform calls.
// Calls that are refused matter as much as those that succeed, because they must leave no entry in
// the list. ReadJob looks from the other side, at the job the print system holds.
class RecordingResponder final : public platform::IEscapeResponder
{
public:
    void OnCreateContext(HDC, const DEVMODEW* pDevMode) override
    {
        vsCalls.push_back(pDevMode != nullptr ? "create with devmode" : "create");
    }
    void OnStartDoc(HDC, DWORD dwJobId, const WCHAR*) override
    {
        vsCalls.push_back("start " + std::to_string(dwJobId));
    }
    void OnPage(HDC, bool fEnd) override { vsCalls.push_back(fEnd ? "end page" : "page"); }
    void OnEndDoc(HDC, bool fAborted) override { vsCalls.push_back(fAborted ? "abort" : "end"); }
    int OnEscape(HDC, int iCode, int cbIn, const void*, int cbOut, void* pvOut) override
    {
        // Only the code and the input size go into the record, so "escape 42 3" means code 42 with
        // three bytes in. The bytes themselves are checked through GetEscapes.
        vsCalls.push_back("escape " + std::to_string(iCode) + " " + std::to_string(cbIn));
        // Escapes may come with no output buffer, as code 43 does below, so the marker byte is
        // written only where there is room for it.
        if (pvOut != nullptr && cbOut > 0)
            static_cast<BYTE*>(pvOut)[0] = 0x5A;
        // 7 differs from the 1 that an escape returns without a responder, so the return value
        // alone shows who answered.
        return 7;
    }
    void OnDeleteContext(HDC) override { vsCalls.push_back("delete"); }

    std::vector<std::string> vsCalls;
};

class EscapeResponderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The printer names its driver by the same text as the driver section, which is the link
        // followed when a context is created without a driver name. A fatal failure while seeding
        // ends SetUp here.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Routed Driver"]
"Driver"="d.dll"
[printer "Routed"]
"Driver"="Routed Driver"
"Port"="FILE:"
)"));
        // Registered in lower case although the seed writes "Routed Driver", so every routed call
        // in these tests also depends on names matching without regard to case.
        platform::SetEscapeResponder(u"routed driver", &m_oResponder);
    }
    // The registration holds the address of a fixture member, so it has to go before the fixture
    // does. A living context keeps its responder even after this, which is why the tests delete
    // their contexts themselves.
    void TearDown() override { platform::SetEscapeResponder(u"Routed Driver", nullptr); }

    RecordingResponder m_oResponder;
};

}  // namespace

TEST_F(EscapeResponderTest, TheContextsDriverAnswersItsEscapes)
{
    DEVMODEW oDevmode{};
    oDevmode.dmSize = sizeof oDevmode;
    // With no driver name given, the driver comes from the printer "Routed".
    HDC hdc = platform::CreateDCW(nullptr, u"Routed", nullptr, &oDevmode);
    ASSERT_NE(hdc, nullptr);
    const BYTE abIn[3] = {1, 2, 3};
    BYTE bOut = 0;
    EXPECT_EQ(platform::ExtEscape(hdc, 42, 3, abIn, 1, &bOut), 7) << "the responder's answer";
    EXPECT_EQ(bOut, 0x5A);
    const auto vo = platform::GetEscapes(hdc);
    ASSERT_EQ(vo.size(), 1u) << "recorded as well";
    EXPECT_EQ(vo[0].vbData, std::vector<BYTE>({1, 2, 3}));
    const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
    const int iJob = platform::StartDocW(hdc, &oInfo);
    ASSERT_GT(iJob, 0);

    // Removing the responder leaves the living context with it.
    platform::SetEscapeResponder(u"Routed Driver", nullptr);
    EXPECT_EQ(platform::ExtEscape(hdc, 43, 0, nullptr, 0, nullptr), 7);
    EXPECT_TRUE(platform::DeleteDC(hdc));
    // DeleteDC alone produces the last two entries: the running document is aborted first, and
    // then the context is reported deleted.
    EXPECT_EQ(m_oResponder.vsCalls, std::vector<std::string>({"create with devmode", "escape 42 3",
                                                              "start " + std::to_string(iJob),
                                                              "escape 43 0", "abort", "delete"}))
        << "a document left running is abandoned";

    // A later context of the driver, and a context of another driver, take
    // escapes without a responder.
    for (const char16_t* pszDriver : {static_cast<const char16_t*>(nullptr), u"Other Driver"})
    {
        // The first pass reaches the driver through the printer, after its responder was removed;
        // the second names a driver that never had one.
        HDC hdcPlain = platform::CreateDCW(pszDriver, u"Routed", nullptr, nullptr);
        EXPECT_EQ(platform::ExtEscape(hdcPlain, 42, 0, nullptr, 0, nullptr), 1);
        platform::DeleteDC(hdcPlain);
    }
    // Still the six entries compared above, so neither plain context reached the recorder.
    EXPECT_EQ(m_oResponder.vsCalls.size(), 6u);
}

TEST_F(EscapeResponderTest, ADriverNamedOutrightAndContextsWithoutAPrinter)
{
    // A driver name is enough to create a context and route its escapes, even when the printer
    // does not exist. Only starting a document needs the printer.
    HDC hdc = platform::CreateDCW(u"ROUTED DRIVER", u"No Such Printer", nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(platform::ExtEscape(hdc, 1, 0, nullptr, 0, nullptr), 7);
    const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
    EXPECT_EQ(platform::StartDocW(hdc, &oInfo), -1) << "no such printer";
    platform::DeleteDC(hdc);
    HDC hdcFacts = platform::CreateContextWithFacts(platform::DeviceFacts{});
    EXPECT_EQ(platform::StartDocW(hdcFacts, &oInfo), -1);
    platform::DeleteDC(hdcFacts);
    EXPECT_EQ(platform::StartDocW(nullptr, &oInfo), -1);
    // The failed StartDocW left no "start", and with no document running the deletion reports no
    // "abort". The context made from facts adds nothing at all.
    EXPECT_EQ(m_oResponder.vsCalls, std::vector<std::string>({"create", "escape 1 0", "delete"}));
}

namespace
{

/// The job's status and pages in the print system; false when it is gone.
bool ReadJob(DWORD dwJobId, DWORD& rdwStatus, DWORD& rdwPages)
{
    HANDLE hPrinter = nullptr;
    if (platform::OpenPrinter(u"Routed", &hPrinter, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD cbNeeded = 0;
    // The first call only asks for the size. Its result is ignored, and a size still at 0 is taken
    // to mean that the job does not exist.
    platform::GetJob(hPrinter, dwJobId, 1, nullptr, 0, &cbNeeded);
    // The extra byte keeps the vector from being empty when the size is 0.
    std::vector<BYTE> vb(cbNeeded + 1);
    const bool fFound = cbNeeded != 0 && platform::GetJob(hPrinter, dwJobId, 1, vb.data(), cbNeeded,
                                                          &cbNeeded) == ERROR_SUCCESS;
    if (fFound)
    {
        // The fields are copied out while the buffer lives. When no job is found, both outputs
        // keep their earlier values, so callers must check the result first.
        const auto* po = reinterpret_cast<const platform::JOB_INFO_1W*>(vb.data());
        rdwStatus = po->Status;
        rdwPages = po->TotalPages;
    }
    platform::ClosePrinter(hPrinter);
    return fFound;
}

}  // namespace

TEST_F(EscapeResponderTest, ADocumentIsAJobFromItsStartToItsEnd)
{
    HDC hdc = platform::CreateDCW(nullptr, u"Routed", nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(platform::StartPage(hdc), 0) << "no document yet";
    const platform::DOCINFOW oInfo{sizeof oInfo, u"two pages", u"C:\\out.ps", nullptr, 0};
    const int iJob = platform::StartDocW(hdc, &oInfo);
    ASSERT_GT(iJob, 0);
    // Each pass adds exactly "page" and "end page"; the refused second StartPage must not show up
    // in the list.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_GT(platform::StartPage(hdc), 0);
        EXPECT_EQ(platform::StartPage(hdc), 0) << "a page is running";
        EXPECT_GT(platform::EndPage(hdc), 0);
    }
    EXPECT_EQ(platform::EndPage(hdc), 0) << "no page";
    DWORD dwStatus = 0;
    DWORD dwPages = 0;
    // This has to be an ASSERT: if the job were not found, dwStatus would stay 0 and the check for
    // "still running" would pass without proving anything.
    ASSERT_TRUE(ReadJob(static_cast<DWORD>(iJob), dwStatus, dwPages));
    EXPECT_EQ(dwStatus & platform::JOB_STATUS_PRINTED, 0u) << "still running";
    EXPECT_GT(platform::EndDoc(hdc), 0);
    ASSERT_TRUE(ReadJob(static_cast<DWORD>(iJob), dwStatus, dwPages));
    EXPECT_NE(dwStatus & platform::JOB_STATUS_PRINTED, 0u);
    EXPECT_EQ(dwPages, 2u);
    EXPECT_EQ(platform::EndDoc(hdc), -1) << "ended already";

    // An abandoned document leaves no job.
    const int iAborted = platform::StartDocW(hdc, &oInfo);
    ASSERT_GT(iAborted, 0);
    // The page is left open on purpose. AbortDoc ends the document without an "end page" before
    // the "abort".
    EXPECT_GT(platform::StartPage(hdc), 0);
    EXPECT_GT(platform::AbortDoc(hdc), 0);
    EXPECT_FALSE(ReadJob(static_cast<DWORD>(iAborted), dwStatus, dwPages));
    EXPECT_EQ(platform::AbortDoc(hdc), -1);

    // An information context starts no document.
    HDC hic = platform::CreateICW(nullptr, u"Routed", nullptr, nullptr);
    ASSERT_NE(hic, nullptr);
    EXPECT_EQ(platform::StartDocW(hic, &oInfo), -1);
    platform::DeleteDC(hic);
    platform::DeleteDC(hdc);
    // The information context also reports its creation and deletion, but no start. It is deleted
    // before the first context, which gives the closing "create", "delete", "delete".
    EXPECT_EQ(
        m_oResponder.vsCalls,
        std::vector<std::string>({"create", "start " + std::to_string(iJob), "page", "end page",
                                  "page", "end page", "end", "start " + std::to_string(iAborted),
                                  "page", "abort", "create", "delete", "delete"}));
}

TEST_F(EscapeResponderTest, AResetGivesTheContextTheFactsOfTheNewDevmode)
{
    DEVMODEW oDevmode{};
    oDevmode.dmSize = sizeof oDevmode;
    oDevmode.dmPrintQuality = 300;
    HDC hdc = platform::CreateDCW(nullptr, u"Routed", nullptr, &oDevmode);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(platform::GetDeviceCaps(hdc, platform::LOGPIXELSX), 300);
    oDevmode.dmPrintQuality = 1200;
    // A reset keeps the same handle, so callers need not replace theirs; only the facts behind it
    // change, here from 300 to 1200.
    EXPECT_EQ(platform::ResetDCW(hdc, &oDevmode), hdc);
    EXPECT_EQ(platform::GetDeviceCaps(hdc, platform::LOGPIXELSX), 1200);
    EXPECT_EQ(platform::GetContextDevmode(hdc).size(), sizeof oDevmode);
    EXPECT_EQ(platform::ResetDCW(nullptr, &oDevmode), nullptr);
    platform::DeleteDC(hdc);
}

TEST_F(EscapeResponderTest, ADevmodeIsReadOnlyWithinTheBytesItsCallerHolds)
{
    // A DEVMODE whose dmDriverExtra claims far more than its caller holds,
    // in a buffer of exactly the bytes held.
    const std::size_t cbHeld = sizeof(DEVMODEW) + 16;
    std::vector<BYTE> vbHeld(cbHeld, 0);
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(vbHeld.data());
    poDevmode->dmSize = sizeof(DEVMODEW);
    poDevmode->dmDriverExtra = 0xFFFF;
    poDevmode->dmPrintQuality = 300;
    HDC hdc =
        platform::CreateDCW(nullptr, u"Routed", nullptr, poDevmode, static_cast<DWORD>(cbHeld));
    ASSERT_NE(hdc, nullptr);
    // Creation tolerates the false claim and keeps just the bytes held, sizeof(DEVMODEW) + 16,
    // rather than the 65535 extra bytes claimed.
    EXPECT_EQ(platform::GetContextDevmode(hdc).size(), cbHeld);
    EXPECT_EQ(platform::GetDeviceCaps(hdc, platform::LOGPIXELSX), 300);

    // A reset with such a DEVMODE is refused and changes nothing; one the
    // bytes hold whole is taken.
    poDevmode->dmPrintQuality = 1200;
    EXPECT_EQ(platform::ResetDCW(hdc, poDevmode, static_cast<DWORD>(cbHeld)), nullptr);
    EXPECT_EQ(platform::ResetDCW(hdc, poDevmode, 40), nullptr) << "no size fields";
    EXPECT_EQ(platform::GetDeviceCaps(hdc, platform::LOGPIXELSX), 300);
    // Now dmSize + dmDriverExtra equals cbHeld exactly, the largest claim that the buffer can
    // satisfy.
    poDevmode->dmDriverExtra = 16;
    EXPECT_EQ(platform::ResetDCW(hdc, poDevmode, static_cast<DWORD>(cbHeld)), hdc);
    EXPECT_EQ(platform::GetDeviceCaps(hdc, platform::LOGPIXELSX), 1200);
    platform::DeleteDC(hdc);

    // Fewer bytes than the fields of the facts: the facts of no DEVMODE.
    HDC hdcShort = platform::CreateDCW(nullptr, u"Routed", nullptr, poDevmode, 80);
    ASSERT_NE(hdcShort, nullptr);
    EXPECT_EQ(platform::GetContextDevmode(hdcShort).size(), 80u);
    // The buffer still says 1200 from the reset above, so any other value shows that the quality
    // was not taken from the short DEVMODE.
    EXPECT_NE(platform::GetDeviceCaps(hdcShort, platform::LOGPIXELSX), 1200);
    platform::DeleteDC(hdcShort);

    // A dmSize that ends before the size fields themselves: the bytes held
    // are plenty, but the DEVMODE's claim would make a copy that cannot tell
    // its own size. The context has no DEVMODE, and a reset with it is
    // refused.
    poDevmode->dmSize = 32;
    poDevmode->dmDriverExtra = 0;
    HDC hdcTiny =
        platform::CreateDCW(nullptr, u"Routed", nullptr, poDevmode, static_cast<DWORD>(cbHeld));
    ASSERT_NE(hdcTiny, nullptr);
    EXPECT_TRUE(platform::GetContextDevmode(hdcTiny).empty());
    EXPECT_NE(platform::GetDeviceCaps(hdcTiny, platform::LOGPIXELSX), 1200);
    // The same DEVMODE that creation passes over is an error for a reset, which returns null and
    // leaves the context without one.
    EXPECT_EQ(platform::ResetDCW(hdcTiny, poDevmode, static_cast<DWORD>(cbHeld)), nullptr);
    EXPECT_TRUE(platform::GetContextDevmode(hdcTiny).empty());
    platform::DeleteDC(hdcTiny);
}
