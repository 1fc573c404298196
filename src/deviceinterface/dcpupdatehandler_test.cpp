// Compatibility packs: pack file names, the part-by-part version comparison
// and the printer's version map, its bytes and its merge.
#include "deviceinterface/dcpupdatehandler.h"

#include "deviceinterface/deviceinterface_testsupport.h"
#include "environment/printer.h"
#include "utilities/compression/cabcompressedbuffer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using H = DCPUpdateHandler;

TEST(DCPUpdateHandlerTest, PackFileNamesGiveProductPlatformAndVersion)
{
    struct Case
    {
        const char16_t* pszName;
        const char16_t* pszProduct;
        const char16_t* pszPlatform;
        const char16_t* pszVersion;
    };
    const Case aoCases[] = {
        {u"VKSP_3.6_1.2.0.0.cab", u"VKSP", u"3.6", u"1.2.0.0"},
        {u"VKSP_3.6_1.2.0.0.CAB", u"VKSP", u"3.6", u"1.2.0.0.CAB"},
        {u"VKSP_3.6", u"VKSP", u"3.6", u""},
        {u"VKSP", u"VKSP", u"", u""},
    };
    for (const Case& o : aoCases)
    {
        EXPECT_EQ(H::GetProdIdFromFileName(CVString(o.pszName)), CVString(o.pszProduct));
        EXPECT_EQ(H::GetPlatformFromFileName(CVString(o.pszName)), CVString(o.pszPlatform));
        EXPECT_EQ(H::GetDCPVersionFromFileName(CVString(o.pszName)), CVString(o.pszVersion));
    }
}

TEST(DCPUpdateHandlerTest, AVersionIsNewerOnlyWhenNoPartIsOlder)
{
    struct Case
    {
        const char16_t* pszFirst;
        const char16_t* pszSecond;
        bool bNewer;
    };
    const Case aoCases[] = {
        {u"1.0.0.1", u"1.0.0.2", true},  {u"1.5.0.0", u"2.0.0.0", false},
        {u"1.0.0.0", u"1.0.0.0", false}, {u"1.0.0.0", u"1.0.1.0", true},
        {u"1.2.0.0", u"1.1.9.9", false}, {u"", u"1.0.0.0", false},
        {u"1.0.0.0", u"", false},        {u"1.0", u"1.0.0.1", true},
    };
    for (const Case& o : aoCases)
        EXPECT_EQ(H::IsVersionNewer(CVString(o.pszFirst), CVString(o.pszSecond)), o.bNewer)
            << std::string(o.pszFirst, o.pszFirst + std::char_traits<char16_t>::length(o.pszFirst));
}

TEST(DCPUpdateHandlerTest, TheVersionMapBytesAreTheDocumentedLayout)
{
    const ByteBuffer o = H::WriteVersionMap({{CVString(u"AB"), CVString(u"1.0")}});
    const std::vector<BYTE> vbExpected = {100, 0,   0, 0, 1, 0,   0, 0,   4, 0,   'A',
                                          0,   'B', 0, 6, 0, '1', 0, '.', 0, '0', 0};
    EXPECT_EQ(std::vector<BYTE>(o.begin(), o.end()), vbExpected);
    std::uint32_t uiFormat = 0;
    std::map<CVString, CVString> map;
    ASSERT_TRUE(H::ReadVersionMap(o, uiFormat, map));
    EXPECT_EQ(uiFormat, 100u);
    EXPECT_EQ(map, (std::map<CVString, CVString>{{CVString(u"AB"), CVString(u"1.0")}}));
}

TEST(DCPUpdateHandlerTest, AMergeKeepsOneEntryAProductWhateverItsCase)
{
    const ByteBuffer oStored = H::WriteVersionMap(
        {{CVString(u"vksp"), CVString(u"1.0.0.0")}, {CVString(u"QRST"), CVString(u"2.0.0.0")}});
    const ByteBuffer oNew = H::MergeVersionMap(
        oStored,
        {{CVString(u"VKSP"), CVString(u"1.1.0.0")}, {CVString(u"NEW1"), CVString(u"0.1.0.0")}});
    std::uint32_t uiFormat = 0;
    std::map<CVString, CVString> map;
    ASSERT_TRUE(H::ReadVersionMap(oNew, uiFormat, map));
    EXPECT_EQ(map, (std::map<CVString, CVString>{{CVString(u"NEW1"), CVString(u"0.1.0.0")},
                                                 {CVString(u"QRST"), CVString(u"2.0.0.0")},
                                                 {CVString(u"VKSP"), CVString(u"1.1.0.0")}}));
    // No map yet: the packs present alone; another format: its word alone.
    ASSERT_TRUE(H::ReadVersionMap(
        H::MergeVersionMap(ByteBuffer(), {{CVString(u"A"), CVString(u"1")}}), uiFormat, map));
    const ByteBuffer oOther =
        H::MergeVersionMap(ByteBuffer{7, 0, 0, 0}, {{CVString(u"A"), CVString(u"1")}});
    EXPECT_EQ(std::vector<BYTE>(oOther.begin(), oOther.end()), (std::vector<BYTE>{7, 0, 0, 0}));
}

TEST(DCPUpdateHandlerTest, ThePrintersVersionMapIsStoredCompressed)
{
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("", 0, 0);
    ProductData& oProduct = *oPrinter.Product();
    Printer oHandle(oProduct.GetAssociatedPrinterHandle());
    ASSERT_TRUE(H::UpdateVersionMapping(oHandle, oProduct));
    ByteBuffer oStored;
    ASSERT_TRUE(
        oHandle
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                H::s_pszVersionMapValue, oStored));
    ByteBuffer oExpanded;
    CabCompressedBuffer::UncompressBuffer(oStored, oExpanded);
    std::uint32_t uiFormat = 0;
    std::map<CVString, CVString> map;
    ASSERT_TRUE(H::ReadVersionMap(oExpanded, uiFormat, map));
    EXPECT_EQ(uiFormat, 100u);
    EXPECT_EQ(map, oProduct.GetDCPMap());
}

}  // namespace
