// The device-capabilities file of the product data: loaded at the start,
// never downloaded.
#include "deviceinterface/devcapinterface.h"

#include "deviceinterface/deviceinterface_testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One printer has the capabilities file and one lacks it, and both go through the same
// `Initialize` call. Since the load happens inside that call, the content is checked right after
// it, with no waiting. No controller thread may be running afterwards, as `ProceedWithBidi`
// returned false.
TEST(DevCapInterfaceTest, TheProductDataFileIsLoadedAndNothingIsAsked)
{
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("VCAP: STAT\\caps.vcap\n", 0, 0, {{"caps.vcap", "<vcap>device</vcap>"}});
    DevCapInterface oCaps;
    oCaps.Initialize(TERMINATION_MODE_ONCE, CVString(deviceinterfacetest::s_pszPort),
                     oPrinter.Product(), false);
    EXPECT_EQ(std::string(oCaps.GetFileContent().begin(), oCaps.GetFileContent().end()),
              "<vcap>device</vcap>");
    // Only the end of the path is compared; the folder in front of it is left open.
    EXPECT_TRUE(oCaps.GetFilePath().GetView().ends_with(u"STAT\\caps.vcap"));
    EXPECT_FALSE(oCaps.IsControllerRunning());
    EXPECT_TRUE(oCaps.GetRegistryKey().IsEmpty()) << "the start ends before the cache";

    // A product without the file: empty content.
    deviceinterfacetest::TestPrinter oBare;
    // Without a VCAP entry or a file the load fails, and the start must still go through.
    oBare.Make("", 0, 0);
    DevCapInterface oNone;
    oNone.Initialize(TERMINATION_MODE_ONCE, CVString(deviceinterfacetest::s_pszPort),
                     oBare.Product(), false);
    EXPECT_TRUE(oNone.GetFileContent().empty());
}

}  // namespace
