// Tests of the routing of escapes to the responder of a context's driver:
// by the driver name given or the printer's driver in the print system,
// recorded either way, and the start of a document.
#include "platform/gdi/gdi.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class RecordingResponder final : public platform::IEscapeResponder
{
public:
    void OnCreateContext(HDC, const DEVMODEW* pDevMode) override
    {
        vsCalls.push_back(pDevMode != nullptr ? "create with devmode" : "create");
    }
    void OnStartDoc(HDC, DWORD dwJobId) override
    {
        vsCalls.push_back("start " + std::to_string(dwJobId));
    }
    int OnEscape(HDC, int iCode, int cbIn, const void*, int cbOut, void* pvOut) override
    {
        vsCalls.push_back("escape " + std::to_string(iCode) + " " + std::to_string(cbIn));
        if (pvOut != nullptr && cbOut > 0)
            static_cast<BYTE*>(pvOut)[0] = 0x5A;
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
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Routed Driver"]
"Driver"="d.dll"
[printer "Routed"]
"Driver"="Routed Driver"
"Port"="FILE:"
)",
                                            sError),
                  0u)
            << sError;
        platform::SetEscapeResponder(u"routed driver", &m_oResponder);
    }
    void TearDown() override { platform::SetEscapeResponder(u"Routed Driver", nullptr); }

    RecordingResponder m_oResponder;
};

}  // namespace

TEST_F(EscapeResponderTest, TheContextsDriverAnswersItsEscapes)
{
    DEVMODEW oDevmode{};
    oDevmode.dmSize = sizeof oDevmode;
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
    EXPECT_EQ(m_oResponder.vsCalls,
              std::vector<std::string>({"create with devmode", "escape 42 3",
                                        "start " + std::to_string(iJob), "escape 43 0", "delete"}));

    // A later context of the driver, and a context of another driver, take
    // escapes without a responder.
    for (const char16_t* pszDriver : {static_cast<const char16_t*>(nullptr), u"Other Driver"})
    {
        HDC hdcPlain = platform::CreateDCW(pszDriver, u"Routed", nullptr, nullptr);
        EXPECT_EQ(platform::ExtEscape(hdcPlain, 42, 0, nullptr, 0, nullptr), 1);
        platform::DeleteDC(hdcPlain);
    }
    EXPECT_EQ(m_oResponder.vsCalls.size(), 5u);
}

TEST_F(EscapeResponderTest, ADriverNamedOutrightAndContextsWithoutAPrinter)
{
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
    EXPECT_EQ(m_oResponder.vsCalls, std::vector<std::string>({"create", "escape 1 0", "delete"}));
}
