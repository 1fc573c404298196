// Compatibility-pack updates announced in a printer's data: which printers
// take them, the progress window through the presenter, the version maps
// written and the announcement removed.
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "deviceinterface/dcpupdatehandler.h"
#include "environment/printer.h"
#include "platform/presenter/ipresenter.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "platform/testing/recordingpresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using velkoruitest::CreatePlugin;

/// Two printers of one driver and one of another.
class DcpUpdatesTest : public testing::Test
{
protected:
    // A fatal failure here returns before the plug-in exists, and googletest then skips the test
    // body but still calls TearDown.
    void SetUp() override
    {
        std::string sError;
        // "Third" names the same driver files as the other two and differs only in its driver
        // name, so an update that spreads by file instead of by driver would show up on it.
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Pack Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdui.dll"
[driver "Other Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdui.dll"
[port "Local Port" "FILE:"]
[printer "First"]
"Driver"="Pack Driver"
"Port"="FILE:"
[printer "Second"]
"Driver"="Pack Driver"
"Port"="FILE:"
[printer "Third"]
"Driver"="Other Driver"
"Port"="FILE:"
)",
                                            sError),
                  0u)
            << sError;
        // The presenter goes in before the plug-in is created, so it is already in place for
        // whatever the plug-in does from then on.
        platform::IPresenter::SetForTesting(&m_oPresenter);
        m_poPlugin = CreatePlugin();
    }
    void TearDown() override
    {
        // The pointer is still null when seeding failed in SetUp.
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        m_poPlugin = nullptr;
        // Unregistered last, after the plug-in is released, and before the fixture's presenter
        // member is destroyed.
        platform::IPresenter::SetForTesting(nullptr);
    }

    // The ASSERT leaves only this helper, so a failed write marks the test as failed while the
    // caller carries on.
    static void Announce(const char16_t* pszPrinter, DWORD dwValue)
    {
        Printer oPrinter(pszPrinter, true);
        ASSERT_TRUE(
            oPrinter
                .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    DCPUpdateHandler::s_pszUpdatesPresentValue, REG_DWORD,
                    reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue));
    }
    // Reports only whether the value can be read; its bytes are dropped.
    static bool Has(const char16_t* pszPrinter, const char16_t* pszValue)
    {
        Printer oPrinter(pszPrinter, true);
        ByteBuffer o;
        return oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                pszValue, o);
    }
    void Process(const char16_t* pszPrinter)
    {
        HANDLE h = nullptr;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(pszPrinter, &h, &oDefaults), 0u);
        // The handle carries full access and stays open until the call returns.
        m_poPlugin->ProcessDcpUpdates(nullptr, h);
        platform::ClosePrinter(h);
    }
    /// The messages of the progress window that named a printer, in order.
    std::vector<std::u16string> Messages() const
    {
        std::vector<std::u16string> vs;
        for (const auto& o : m_oPresenter.GetActivities())
        {
            bool fNamesOne = false;
            for (const char16_t* psz : {u"First", u"Second", u"Third"})
                fNamesOne = fNamesOne || o.sMessage.find(psz) != std::u16string::npos;
            // Adjacent repeats count once, so "First", "First", "Second" yields two entries, while
            // a message that returns after another one counts again.
            if (o.bVisible && fNamesOne && (vs.empty() || vs.back() != o.sMessage))
                vs.push_back(o.sMessage);
        }
        return vs;
    }

    /// Announces `dwValue` on "First", applies it and checks which printers
    /// took the update and what the progress window named.
    void Check(DWORD dwValue, const std::vector<const char16_t*>& vpszUpdated, bool fWindow)
    {
        Announce(u"First", dwValue);
        Process(u"First");
        EXPECT_FALSE(Has(u"First", DCPUpdateHandler::s_pszUpdatesPresentValue))
            << "the announcement is removed";
        for (const char16_t* psz : {u"First", u"Second", u"Third"})
        {
            // The names are compared by content, since equal literals need not share an address.
            bool fUpdated = false;
            for (const char16_t* pszUpdated : vpszUpdated)
                fUpdated = fUpdated || std::u16string(psz) == pszUpdated;
            EXPECT_EQ(Has(psz, DCPUpdateHandler::s_pszVersionMapValue), fUpdated)
                << std::string(psz, psz + std::char_traits<char16_t>::length(psz));
        }
        const std::vector<std::u16string> vsMessages = Messages();
        // The window is expected to name each updated printer once: two messages for value 2, none
        // for value 3 although one printer is updated.
        EXPECT_EQ(vsMessages.size(), fWindow ? vpszUpdated.size() : 0u);
        // Both bounds are needed because a failed EXPECT does not stop the check. The expected
        // names must be listed in the order the window shows them.
        for (std::size_t i = 0; i < vsMessages.size() && i < vpszUpdated.size(); ++i)
            EXPECT_NE(vsMessages[i].find(vpszUpdated[i]), std::u16string::npos);
    }

    platform::RecordingPresenter m_oPresenter;
    VelkorUI* m_poPlugin = nullptr;
};

TEST_F(DcpUpdatesTest, OneUpdatesThePrinterWithAProgressWindow)
{
    Check(1, {u"First"}, true);
}

TEST_F(DcpUpdatesTest, TwoUpdatesEveryPrinterOfTheDriver)
{
    Check(2, {u"First", u"Second"}, true);
}

TEST_F(DcpUpdatesTest, ThreeUpdatesThePrinterWithoutAnyWindow)
{
    // Only visible messages naming a printer count here, so a hidden activity would not fail this
    // case.
    Check(3, {u"First"}, false);
}

TEST_F(DcpUpdatesTest, WithoutAnAnnouncementNothingHappens)
{
    Process(u"First");
    EXPECT_FALSE(Has(u"First", DCPUpdateHandler::s_pszVersionMapValue));
    // Stricter than Messages(): even a hidden activity, or one naming no printer, fails here.
    EXPECT_TRUE(m_oPresenter.GetActivities().empty());
}

}  // namespace
