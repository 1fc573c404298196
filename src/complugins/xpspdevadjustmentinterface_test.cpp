// Tests of the XPS imageable-area object: made by the class factory for its
// interface and counted live, and the margins rule of its adjustment.
#include "complugins/xpspdevadjustmentinterface.h"

#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

namespace Block = PrivateDevmodeBlock;

// Goes through the exported class factory rather than the constructor, so the factory's choice of
// object is tested too. The caller owns the one reference on the result and must release it.
IPrintOemUIMXDC* CreateAdjustment()
{
    void* pvFactory = nullptr;
    EXPECT_EQ(OemDllGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pvFactory), S_OK);
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    // Starts out non-null so that a call which leaves the pointer unwritten is not mistaken for
    // one that wrote null.
    void* pv = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(poFactory->CreateInstance(nullptr, IID_IPrintOemUIMXDC, &pv), S_OK);
    // The factory is let go before the object is used, so the object has to live without it.
    poFactory->Release();
    return static_cast<IPrintOemUIMXDC*>(pv);
}

/// A 220-byte DEVMODE of paper 256 (150 x 200 mm) whose private block holds
/// the margins option `iMargins` in entry 1 (0: none).
ByteBuffer MakeDevmode(int iMargins)
{
    // Offset of the private block from the start of the driver's extra data, not of the DEVMODE.
    // The extra data begins at byte 220, so the block lies at byte 244 and the offset 24 is stored
    // at byte 228.
    constexpr std::size_t kBlockAt = 24;
    ByteBuffer oBytes(static_cast<DWORD>(220 + kBlockAt + Block::kBlockSize), 0);
    auto* po = reinterpret_cast<DEVMODEW*>(oBytes.data());
    po->dmSize = 220;
    po->dmDriverExtra = static_cast<WORD>(kBlockAt + Block::kBlockSize);
    po->dmPaperSize = 256;
    // These fields are in tenths of a millimetre, so 1500 is 150 mm, while the rectangles in the
    // tests are in thousandths, where the same width is 150000.
    po->dmPaperWidth = 1500;
    po->dmPaperLength = 2000;
    Block::WriteU16(oBytes.data() + 220 + 8, kBlockAt);
    Block::WriteEmptyBlock(oBytes.data() + 220 + kBlockAt);
    if (iMargins != 0)
    {
        // The option is wrapped layer by layer: indexed list, raw list, the name space of the
        // document properties, then the persistent attributes state that the DEVMODE stores.
        AttributeBytesIndexedList oList;
        oList.SetAttributeBytes(AttributeBytesFeatureId(kMarginsFeature),
                                AttributeBytesOptionValue(AttributeBytesValueId(iMargins)));
        AttributeBytesRawList oRaw;
        oRaw.ImportFromIndexedList(oList);
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oRaw);
        // Built over the bytes of oBytes rather than a copy, since that buffer is what the
        // function returns.
        VDevmode oDevmode(po, static_cast<DWORD>(oBytes.size()), true);
        oDevmode.SetAttributeBytes(
            Block::kPersistedAttributes,
            PersistentAttributes(oNameSpaces).GetPersistentAttributesState());
        // Has to follow SetAttributeBytes, so that the property bag is encoded with the margins
        // option in it.
        oDevmode.EncodePropertyBag();
    }
    return oBytes;
}

class XpsAdjustmentTest : public testing::Test
{
protected:
    // The order matters: the printer must be seeded before it can be opened, and its handle must
    // be open before the device settings can be saved through it.
    void SetUp() override
    {
        // A fatal assertion inside Seed returns only from Seed; this wrapper makes it end SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Xps"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[port "Local Port" "XPS:"]
[printer "Xps"]
"Driver"="Xps"
"Port"="XPS:"
[printerdata "Xps" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
)"));
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(u"Xps", &m_hPrinter, &oDefaults), 0u);
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        // The device's custom-size margins, hundredths of a point: 15, 11.52,
        // 0 and 72 points.
        Printer oPrinter;
        oPrinter.CreateAllAccessHandle(m_hPrinter);
        DeviceSettingsManager oSettings(oPrinter);
        // The two arrays run in parallel and the ids are not in numerical order: 422 gets 1500,
        // 424 gets 1152, 423 gets 0 and 425 gets 7200. In the expected rectangles these turn up as
        // the left, top, right and bottom margins.
        const int aiFeature[4] = {422, 424, 423, 425};
        const int aiValue[4] = {1500, 1152, 0, 7200};
        for (int i = 0; i < 4; ++i)
            oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
                AttributeBytesFeatureId(aiFeature[i]), AttributeBytesIntegerValue(aiValue[i]));
        // The object under test receives just the printer handle and works through its own
        // workflow object, so the values must be saved to the printer before it can see them.
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    void TearDown() override
    {
        // The folder is static state of WorkflowObject and would otherwise carry over into later
        // tests.
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        platform::ClosePrinter(m_hPrinter);
    }
    HANDLE m_hPrinter = nullptr;
};

TEST_F(XpsAdjustmentTest, TheFactoryMakesItAndItCountsAsLive)
{
    // The count belongs to the library, not to this test, so an object leaked by an earlier test
    // in the same process would show up here.
    ASSERT_EQ(LibraryCounts::GetLiveObjectCount(), 0);
    IPrintOemUIMXDC* po = CreateAdjustment();
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(LibraryCounts::GetLiveObjectCount(), 1);
    EXPECT_EQ(LiveObjectRegistry::Instance().GetCount(), 0u) << "no plug-in object stays";
    EXPECT_EQ(OemDllCanUnloadNow(), S_FALSE);
    void* pv = reinterpret_cast<void*>(0x1);
    // A refused interface must also clear the out pointer, which still holds the 0x1 from above.
    EXPECT_EQ(po->QueryInterface(IID_IPrintOemUI, &pv), E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(po->QueryInterface(IID_IUnknown, &pv), S_OK);
    // The successful query raised the count to 2, so this release gives back the reference held by
    // `pv` and leaves the creator's.
    EXPECT_EQ(po->Release(), 1u);
    LONG l = 0;
    EXPECT_EQ(po->AdjustDPI(nullptr, 0, nullptr, 0, nullptr, &l), E_NOTIMPL);
    EXPECT_EQ(po->AdjustImageCompression(nullptr, 0, nullptr, 0, nullptr, &l), E_NOTIMPL);
    // The last reference: the object deletes itself here and `po` must not be used afterwards.
    EXPECT_EQ(po->Release(), 0u);
    EXPECT_EQ(LibraryCounts::GetLiveObjectCount(), 0);
    EXPECT_EQ(OemDllCanUnloadNow(), S_OK);
}

TEST_F(XpsAdjustmentTest, TheStandardMarginsShrinkTheArea)
{
    // The expected values follow from the seeded margins: 1500 hundredths of a point are 15
    // points, 15 / 72 inch or about 5291.67 thousandths of a millimetre, expected as 5292. At the
    // bottom, 72 points are one inch, 25400, and 200000 - 25400 = 174600.
    const struct
    {
        int iMargins;
        RECT oExpected;
    } aoCases[] = {
        // 5292, 4064, 0 and 25400 thousandths of a millimetre.
        {8010, {5292, 4064, 150000, 174600}},
        {5001, {5292, 4064, 150000, 174600}},
        {0, {5292, 4064, 150000, 174600}},  // no entry reads as unspecified
        {8011, {0, 0, 150000, 200000}},
    };
    // One object serves the whole table, so the cases after the first also cover binding again to
    // a printer that is already bound.
    IPrintOemUIMXDC* po = CreateAdjustment();
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.iMargins);
        ByteBuffer oDevmode = MakeDevmode(o.iMargins);
        // Made anew for each case because the adjustment works in place; a shared rectangle would
        // shrink further with each round.
        RECT oArea{0, 0, 150000, 200000};
        EXPECT_EQ(po->AdjustImageableArea(m_hPrinter, static_cast<DWORD>(oDevmode.size()),
                                          reinterpret_cast<const DEVMODEW*>(oDevmode.data()), 0,
                                          nullptr, &oArea),
                  S_OK);
        EXPECT_EQ(oArea.left, o.oExpected.left);
        EXPECT_EQ(oArea.top, o.oExpected.top);
        EXPECT_EQ(oArea.right, o.oExpected.right);
        EXPECT_EQ(oArea.bottom, o.oExpected.bottom);
    }
    // Without a DEVMODE the call must fail and leave the rectangle alone; the uneven values would
    // reveal a write.
    RECT oArea{1, 2, 3, 4};
    EXPECT_EQ(po->AdjustImageableArea(m_hPrinter, 0, nullptr, 0, nullptr, &oArea), E_FAIL);
    EXPECT_EQ(oArea.right, 3);
    po->Release();
}

}  // namespace
