// Test automation records: nothing without the switch, the three opening
// values in order, the sticky close record, the build types.
#include "utilities/debuggingandexceptions/testautomationsupport.h"

#include "platform/printsystem/printsystem.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "platform/testing/textwindow.h"
#include "platform/windows/messagewindow.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr const char16_t* s_pszFeature =
    u"HKCU\\Software\\Velkor\\PrinterDriver\\V5.0\\UserPreferenceVerticalFeature";

std::u16string TextOf(const std::vector<std::uint8_t>& vb)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < vb.size(); i += 2)
        if (vb[i] != 0 || vb[i + 1] != 0)
            s.push_back(static_cast<char16_t>(vb[i] | (vb[i + 1] << 8)));
    return s;
}

std::uint32_t NumberOf(const std::vector<std::uint8_t>& vb)
{
    return vb.size() < 4 ? 0 : vb[0] | (vb[1] << 8) | (vb[2] << 16) | (std::uint32_t{vb[3]} << 24);
}

class TestAutomationSupportTest : public testing::Test
{
protected:
    TestAutomationSupportTest() { TestAutomationSupport::ResetForTesting(); }
    ~TestAutomationSupportTest() override { TestAutomationSupport::ResetForTesting(); }

    void SetSwitch(std::uint32_t uiValue)
    {
        ASSERT_EQ(m_oStore.SetValue(
                      s_pszFeature, u"Automation", REG_DWORD,
                      std::vector<std::uint8_t>{static_cast<std::uint8_t>(uiValue), 0, 0, 0}),
                  ERROR_SUCCESS);
    }

    std::vector<platform::RegistryValue> Values(const std::u16string& sSubKey)
    {
        std::vector<std::u16string> vsKeys;
        std::vector<platform::RegistryValue> voValues;
        m_oStore.ListKey(s_pszFeature + sSubKey, vsKeys, voValues);
        return voValues;
    }

    platform::MemoryRegistryStore m_oStore;
    platform::ScopedRegistryStore m_oScope{m_oStore};
};

TEST_F(TestAutomationSupportTest, WithoutTheSwitchNothingIsWritten)
{
    for (bool fSwitchPresent : {false, true})
    {
        SCOPED_TRACE(fSwitchPresent);
        if (fSwitchPresent)
            SetSwitch(0);
        TestAutomationSupport oSupport;
        EXPECT_FALSE(oSupport.RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(u"P1"));
        EXPECT_FALSE(oSupport.RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(nullptr));
        EXPECT_FALSE(oSupport.RecordTickCountForClosedDriverUiIfAutomationEnabled());
        EXPECT_FALSE(TestAutomationSupport::IsTestAutomationEnabledWhenClosingUi());
        EXPECT_EQ(
            m_oStore.OpenKey(std::u16string(s_pszFeature) + u"\\BuildTypes", platform::KEY_READ),
            ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(m_oStore.OpenKey(std::u16string(s_pszFeature) + u"\\PerformanceData",
                                   platform::KEY_READ),
                  ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(TestAutomationSupportTest, TheCloseIsRecordedOnceTheSwitchWasSeenOn)
{
    SetSwitch(1);
    TestAutomationSupport oSupport;
    const DWORD dwBefore = TestAutomationSupport::GetTickCount();
    ASSERT_TRUE(oSupport.RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(nullptr));
    std::vector<platform::RegistryValue> voValues = Values(u"\\PerformanceData");
    ASSERT_EQ(voValues.size(), 3u);
    EXPECT_EQ(voValues[0].sName, u"DriverUIOpenedTickCount");
    EXPECT_EQ(voValues[0].dwType, REG_DWORD);
    EXPECT_GE(NumberOf(voValues[0].vbData), dwBefore);
    EXPECT_EQ(voValues[1].sName, u"DriverUIOwningProcess");
    EXPECT_EQ(TextOf(voValues[1].vbData), u"qdsupport_tests");
    EXPECT_EQ(voValues[2].sName, u"DriverUIWindowCaption");
    EXPECT_EQ(TextOf(voValues[2].vbData), u"null");

    SetSwitch(0);
    EXPECT_FALSE(TestAutomationSupport::IsTestAutomationEnabledWhenInitializingDriver());
    EXPECT_TRUE(TestAutomationSupport::IsTestAutomationEnabledWhenClosingUi());
    ASSERT_TRUE(oSupport.RecordTickCountForClosedDriverUiIfAutomationEnabled());
    voValues = Values(u"\\PerformanceData");
    ASSERT_EQ(voValues.size(), 4u);
    EXPECT_EQ(voValues[3].sName, u"DriverUIClosedTickCount");
    EXPECT_GE(NumberOf(voValues[3].vbData), NumberOf(voValues[0].vbData));
}

TEST_F(TestAutomationSupportTest, BuildTypesAreRecordedByPrinterName)
{
    SetSwitch(5);
    TestAutomationSupport oSupport;
    EXPECT_TRUE(oSupport.RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(
        u"\\\\server\\Office Printer"));
    const std::vector<platform::RegistryValue> voValues = Values(u"\\BuildTypes");
    ASSERT_EQ(voValues.size(), 1u);
    EXPECT_EQ(voValues[0].sName, u"\\\\server\\Office Printer");
    EXPECT_EQ(voValues[0].dwType, REG_SZ);
    EXPECT_EQ(TextOf(voValues[0].vbData), u"FREE");
}

TEST_F(TestAutomationSupportTest, BuildTypesAreRecordedByThePrinterOfAHandle)
{
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[printer "Front Desk"]
"Driver"="D"
"Port"="FILE:"
)"));
    HANDLE hPrinter = nullptr;
    ASSERT_EQ(platform::OpenPrinter(u"Front Desk", &hPrinter, nullptr), 0u);
    TestAutomationSupport oSupport;
    SetSwitch(0);
    EXPECT_FALSE(oSupport.RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(hPrinter));
    SetSwitch(1);
    EXPECT_FALSE(oSupport.RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(
        static_cast<HANDLE>(nullptr)));
    EXPECT_FALSE(oSupport.RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(
        INVALID_HANDLE_VALUE));
    EXPECT_TRUE(Values(u"\\BuildTypes").empty()) << "no printer, nothing written";
    EXPECT_TRUE(oSupport.RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(hPrinter));
    const std::vector<platform::RegistryValue> voValues = Values(u"\\BuildTypes");
    ASSERT_EQ(voValues.size(), 1u);
    EXPECT_EQ(voValues[0].sName, u"Front Desk");
    EXPECT_EQ(TextOf(voValues[0].vbData), u"FREE");
    platform::ClosePrinter(hPrinter);
}

}  // namespace

TEST_F(TestAutomationSupportTest, TheOpeningRecordsTheWindowsCaption)
{
    static const struct
    {
        const char16_t* pszText;
        const char16_t* pszRecorded;
    } s_aCases[] = {{u"Printing Preferences", u"Printing Preferences"}, {u"", u"null"}};
    SetSwitch(1);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        platform::TextWindow oWindow(oCase.pszText);
        ASSERT_NE(oWindow.Handle(), nullptr);
        TestAutomationSupport oSupport;
        EXPECT_TRUE(
            oSupport.RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(oWindow.Handle()));
        oWindow.Destroy();
        const std::vector<platform::RegistryValue> voValues = Values(u"\\PerformanceData");
        ASSERT_EQ(voValues.size(), 3u);
        EXPECT_EQ(voValues[2].sName, u"DriverUIWindowCaption");
        EXPECT_EQ(TextOf(voValues[2].vbData), oCase.pszRecorded);
    }
}
