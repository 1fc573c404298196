// In the management service's provider host (this program is named
// wmiprvse.exe) the message and performance switches read false whatever the
// registry says; the registry keeps its values.
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "utilities/debuggingandexceptions/debugmessageconfiguration.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(DebugMessageConfigurationInProviderHostTest, TheFiveSwitchesAreOff)
{
    ASSERT_EQ(DebugMessageConfiguration::GetProgramNameFromCommandLine(
                  DebugMessageConfiguration::GetProcessCommandLine()),
              CVString(u"wmiprvse"));
    platform::MemoryRegistryStore oStore;
    platform::ScopedRegistryStore oScope(oStore);
    const std::u16string sKey = u"HKLM\\SOFTWARE\\Velkor\\Hosted";
    for (const char16_t* pszSwitch :
         {u"MessagesEnabled", u"VMsgMessagesEnabled", u"PerfMeasureEnabled",
          u"PerfShowVTimingOutput", u"PerfShowReport", u"UseLogFile"})
        ASSERT_EQ(oStore.SetValue(sKey, pszSwitch, REG_BINARY, std::vector<std::uint8_t>{1}),
                  ERROR_SUCCESS);

    DebugMessageConfiguration oConfiguration(u"Hosted");
    EXPECT_FALSE(oConfiguration.AreMessagesEnabled());
    EXPECT_FALSE(oConfiguration.AreVMsgMessagesEnabled());
    EXPECT_FALSE(oConfiguration.IsPerformanceMeasurementEnabled());
    EXPECT_FALSE(oConfiguration.IsShowPerformanceVTimingOutput());
    EXPECT_FALSE(oConfiguration.IsShowPerformanceReport());
    EXPECT_TRUE(oConfiguration.IsUseLogFile());  // not one of the five

    DWORD dwType = 0;
    std::vector<std::uint8_t> vbData;
    ASSERT_EQ(oStore.QueryValue(sKey, u"MessagesEnabled", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(vbData, std::vector<std::uint8_t>{1});
}

}  // namespace
