// Tests of the filters' default device queries: with nothing installed they
// reach the UI plug-in's handler through the print system's
// DeviceCapabilities and the printer's core driver, as a filter's would.
#include "filterpipeline/filterutilities/ixpsfilterdevicecapabilities.h"

#include "filterpipeline/filterutilities/ixpsfilterdevicequeries.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

class FilterDeviceQueriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Filter"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[driver "No Module"]
"Driver"="qdrender.dll"
"Configuration File"="missing.dll"
[port "Local Port" "FILTER:"]
[printer "Filter"]
"Driver"="Filter"
"Port"="FILTER:"
[printer "Bare"]
"Driver"="No Module"
"Port"="FILTER:"
[printerdata "Filter" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
)"));
        IXpsFilterDeviceCapabilities::Set(nullptr);
        IXpsFilterDeviceQueries::Set(nullptr);
    }
};

TEST_F(FilterDeviceQueriesTest, TheMarginsQueryReachesThePlugin)
{
    IXpsFilterDeviceCapabilities* po = IXpsFilterDeviceCapabilities::Get();
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(
        po->DeviceCapabilities(u"Filter", kDeviceCapabilityPageMargins, nullptr, 0, nullptr, 0),
        16);
    std::vector<BYTE> vb(20, 0xEE);
    EXPECT_EQ(
        po->DeviceCapabilities(u"Filter", kDeviceCapabilityPageMargins, vb.data(), 16, nullptr, 0),
        16);
    EXPECT_EQ(vb[16], 0xEE) << "nothing beyond the bytes given";
    // Too small an output is refused, not overrun.
    EXPECT_EQ(
        po->DeviceCapabilities(u"Filter", kDeviceCapabilityPageMargins, vb.data(), 8, nullptr, 0),
        -1);
    // No printer, or one whose core driver cannot be loaded: a failure.
    EXPECT_EQ(
        po->DeviceCapabilities(u"Nobody", kDeviceCapabilityPageMargins, nullptr, 0, nullptr, 0),
        -1);
    EXPECT_EQ(po->DeviceCapabilities(u"Bare", kDeviceCapabilityPageMargins, nullptr, 0, nullptr, 0),
              -1);
}

TEST_F(FilterDeviceQueriesTest, ExtentsTheDriverCannotGiveAreTheDefaults)
{
    IXpsFilterDeviceQueries* po = IXpsFilterDeviceQueries::Get();
    ASSERT_NE(po, nullptr);
    const DWORD dwMax = po->DeviceCapabilities(CVString(u"Bare"), 5);
    EXPECT_EQ(static_cast<std::int16_t>(dwMax & 0xFFFF), 2970);
    EXPECT_EQ(static_cast<std::int16_t>(dwMax >> 16), 2970);
    const DWORD dwMin = po->DeviceCapabilities(CVString(u"Bare"), 4);
    EXPECT_EQ(static_cast<std::int16_t>(dwMin & 0xFFFF), 1400);
    // Without the user's token a filter asks for no papers.
    EXPECT_TRUE(po->GetPaperInfoForAnXpsFilter(CVString(u"Filter")).empty());
}

}  // namespace
