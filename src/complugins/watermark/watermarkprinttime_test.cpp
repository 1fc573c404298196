// Tests of the print-time watermark: the generator's flags and a GDI job
// through the stand-in core driver, whose device contexts record the
// escapes.
#include "complugins/watermark/watermarkprinttime.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "complugins/watermark/watermarkjob_testsupport.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/printer.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "qdcoredrv/renderer.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/utilitiesdll/dimension.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------
// The flags

TEST(WatermarkFlagsTest, EachSettingGivesItsBits)
{
    // Each row starts from default settings and changes them through fnSet. dwFlags is the
    // complete expected word, not a mask, so an unexpected extra bit fails a row just as a missing
    // one does.
    struct Row
    {
        const char* pszName;
        void (*fnSet)(WatermarkJobSettings&);
        DWORD dwFlags;
    };
    // The defaults: blended, landscape, 1-up, no driver language.
    const Row aRows[] = {
        {"defaults", [](WatermarkJobSettings&) {}, 0x2 | 0x1000},
        {"foreground", [](WatermarkJobSettings& o) { o.iDrawMode = 7171; }, 0x1000},
        {"background", [](WatermarkJobSettings& o) { o.iDrawMode = 7170; }, 0x10 | 0x1000},
        {"unspecified draw mode", [](WatermarkJobSettings& o) { o.iDrawMode = 5001; },
         0x10 | 0x1000},
        {"first page only", [](WatermarkJobSettings& o) { o.iFirstPage = 7480; },
         0x2 | 0x20 | 0x1000},
        {"PostScript", [](WatermarkJobSettings& o) { o.ullCapability = 0x200; },
         0x2 | 0x4 | 0x1000},
        {"PCL 5 raster",
         [](WatermarkJobSettings& o)
         {
             // Capability 0x80 alone adds no bit, as the PCL 5 vector row shows; together with
             // graphics mode 5230 it gives 0x8.
             o.ullCapability = 0x80;
             o.iGraphicsMode = 5230;
         },
         0x2 | 0x8 | 0x1000},
        {"PCL 5 vector", [](WatermarkJobSettings& o) { o.ullCapability = 0x80; }, 0x2 | 0x1000},
        {"layout with fold",
         [](WatermarkJobSettings& o)
         {
             // The page layout stays at its 1-up default here, so 0x80 and 0x10000 come without
             // the n-up bit 0x40.
             o.fLayoutActive = true;
             o.fRightHandFold = true;
         },
         0x2 | 0x80 | 0x10000 | 0x1000},
        {"2-up",
         [](WatermarkJobSettings& o)
         {
             // The job's own orientation stays 5011 while the sheet's becomes 5010. The word still
             // carries 0x1000, so that bit follows the job and not the sheet.
             o.iPageLayout = 7241;
             o.iExpectedOrientation = 5010;
         },
         0x2 | 0x40 | 0x1000000 | 0x1000 | 0x40000},
        {"4-up portrait",
         [](WatermarkJobSettings& o)
         {
             // Both orientations are 5010, which gives 0x800 in place of 0x1000 and drops the
             // 0x40000 that the landscape n-up rows have.
             o.iPageLayout = 7242;
             o.iOrientation = 5010;
             o.iExpectedOrientation = 5010;
         },
         0x2 | 0x40 | 0x800},
        {"4-up landscape", [](WatermarkJobSettings& o) { o.iPageLayout = 7242; },
         0x2 | 0x40 | 0x1000 | 0x40000},
        {"16-up", [](WatermarkJobSettings& o) { o.iPageLayout = 7245; },
         0x2 | 0x40 | 0x100000 | 0x1000 | 0x40000},
        {"mirrored PostScript",
         [](WatermarkJobSettings& o)
         {
             // Mirroring gives 0x8000000 only in combination with capability 0x200; the next row
             // sets 5191 alone and expects just the default flags.
             o.ullCapability = 0x200;
             o.iMirroredImage = 5191;
         },
         0x2 | 0x4 | 0x8000000 | 0x1000},
        {"mirrored without PostScript", [](WatermarkJobSettings& o) { o.iMirroredImage = 5191; },
         0x2 | 0x1000},
        {"subsequent rotation", [](WatermarkJobSettings& o) { o.iSubsequentRotation = 10240; },
         0x2 | 0x2000000 | 0x1000 | 0x40000},
        {"subsequent rotation on PostScript unmirrored",
         [](WatermarkJobSettings& o)
         {
             // On PostScript the rotation keeps its own bit 0x2000000 but loses the 0x40000 of the
             // row before, where no capability is set.
             o.ullCapability = 0x200;
             o.iSubsequentRotation = 10240;
         },
         0x2 | 0x4 | 0x2000000 | 0x1000},
        {"intelligent rotation", [](WatermarkJobSettings& o) { o.iIntelligentRotation = 10238; },
         0x2 | 0x4000000 | 0x1000},
        {"rotated landscape", [](WatermarkJobSettings& o) { o.iOrientation = 5012; }, 0x2 | 0x2000},
        {"raw", [](WatermarkJobSettings& o) { o.fRawDataType = true; }, 0x2 | 0x100 | 0x1000},
        {"first family", [](WatermarkJobSettings& o) { o.iControllerFamily = 8430; },
         0x2 | 0x8000 | 0x1000},
        {"second family", [](WatermarkJobSettings& o) { o.iControllerFamily = 8431; },
         0x2 | 0x200000 | 0x1000},
        {"browser on PostScript n-up",
         [](WatermarkJobSettings& o)
         {
             // An application bit needs three things at once: the capability 0x200, an n-up layout
             // and a known program name. This name gives 0x20000.
             o.ullCapability = 0x200;
             o.iPageLayout = 7242;
             o.sApplication = u"iexplore.exe";
         },
         0x2 | 0x4 | 0x40 | 0x20000 | 0x1000 | 0x40000},
        {"other browser on PostScript n-up",
         [](WatermarkJobSettings& o)
         {
             // Same job as the row above with another program name, which selects 0x400000 instead
             // of 0x20000; the two bits do not appear together.
             o.ullCapability = 0x200;
             o.iPageLayout = 7242;
             o.sApplication = u"FireFox.exe";
         },
         0x2 | 0x4 | 0x40 | 0x400000 | 0x1000 | 0x40000},
        {"browser without n-up",
         [](WatermarkJobSettings& o)
         {
             // The layout is left at 1-up, so the application name adds nothing even though the
             // capability is there.
             o.ullCapability = 0x200;
             o.sApplication = u"IEUSER.EXE";
         },
         0x2 | 0x4 | 0x1000},
        {"standard margins", [](WatermarkJobSettings& o) { o.iMargins = 8010; },
         0x2 | 0x80000 | 0x1000},
        {"honour output size", [](WatermarkJobSettings& o) { o.iHonorOutputSize = 9685; },
         0x2 | 0x800000 | 0x1000},
    };
    // A fresh settings object for each row keeps one row's changes out of the next. EXPECT rather
    // than ASSERT lets the remaining rows run after a failure, and the row name tells which one it
    // was.
    for (const Row& r : aRows)
    {
        WatermarkJobSettings o;
        r.fnSet(o);
        EXPECT_EQ(ComputeWatermarkFlags(o), r.dwFlags) << r.pszName;
    }
}

// ---------------------------------------------------------------------------
// A GDI job

using watermarkjobtest::WatermarkJobTest;

// Being skipped is not an error: CreateWatermark returns 0 in all three rows, and only the missing
// escape and the untouched DEVMODE show that nothing was drawn.
TEST_F(WatermarkJobTest, AJobWithoutTheSignatureOrWithItemElevenPrintsNone)
{
    SelectEntryThree();
    struct Row
    {
        DWORD dwSignature;
        DWORD dwItem11;
    };
    // The rows are no signature, a signature that is off by one, and the right signature with item
    // 11 set. The last shows that a nonzero item 11 wins over a matching signature.
    for (const Row& r : {Row{0, 0}, Row{0x474B5320, 0}, Row{0x474B5321, 1}})
    {
        SetSignature(r.dwSignature);
        // Item 11 is written in every row, also as 0, so that a value from an earlier row cannot
        // decide the result.
        VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter).SetJobDataDword(11, r.dwItem11);
        DEVMODEW oBefore = m_oDevmode;
        EXPECT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, &m_oDevmode, sizeof m_oDevmode), 0);
        // The whole structure is compared byte by byte, so a change to any public field would
        // show, not only one to the paper fields.
        EXPECT_EQ(std::memcmp(&oBefore, &m_oDevmode, sizeof m_oDevmode), 0);
        EXPECT_TRUE(Captures().empty());
    }
}

TEST_F(WatermarkJobTest, AGdiJobCarriesItsFragmentWithItsLength)
{
    SelectEntryThree();
    SetSignature(0x474B5321);
    DEVMODEW oBefore = m_oDevmode;
    ASSERT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, &m_oDevmode, sizeof m_oDevmode), 0);
    EXPECT_EQ(m_oDevmode.dmFields, oBefore.dmFields);
    EXPECT_EQ(m_oDevmode.dmPaperSize, oBefore.dmPaperSize);
    EXPECT_EQ(m_oDevmode.dmPaperWidth, oBefore.dmPaperWidth);
    EXPECT_EQ(m_oDevmode.dmPaperLength, oBefore.dmPaperLength);
    const auto vo = Captures();
    // Exactly one escape is expected; a second capture would mean that the job carried its
    // watermark twice.
    ASSERT_EQ(vo.size(), 1u);
    // This has to be an ASSERT, because the copy below reads the first four bytes and must not run
    // on a shorter capture.
    ASSERT_GE(vo[0].vbData.size(), 28u);
    DWORD dwLength = 0;
    std::memcpy(&dwLength, vo[0].vbData.data(), 4);
    // The first DWORD of a fragment is its total length in bytes and counts itself, so it equals
    // the size of the captured data.
    EXPECT_EQ(dwLength, vo[0].vbData.size());
}

TEST_F(WatermarkJobTest, AFailingGeneratorLeavesThePaperFields)
{
    // An entry that is not in the store cannot be captured.
    m_oFeature.SetSelectedWatermarkIdForJob(4);
    // The signature has to match here. Without it CreateWatermark would return 0 early and the
    // missing entry would not be reached.
    SetSignature(0x474B5321);
    DEVMODEW oBefore = m_oDevmode;
    EXPECT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, &m_oDevmode, sizeof m_oDevmode),
              E_FAIL);
    EXPECT_EQ(std::memcmp(&oBefore, &m_oDevmode, sizeof m_oDevmode), 0);
    EXPECT_TRUE(Captures().empty());
}

/// A collection value of the settings list.
AttributeBytesListValue Collection(const AttributeBytesIndexedList& oItems)
{
    // A collection value is made from a raw list, so the indexed list that the settings are built
    // in is converted first.
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oItems);
    return AttributeBytesListValue(0, oRaw);
}

/// A job DEVMODE whose settings choose store entry 3 and, when given, an
/// effective media size in millimetres, a page layout and the application
/// that made it.
ByteBuffer JobDevmode(double dWidth, double dLength, int iPageLayout = 0,
                      const char16_t* pszApplication = nullptr)
{
    AttributeBytesIndexedList oSettings;
    // The value is a new value id whose name is the decimal store id, the form
    // WatermarkVerticalFeature::GetWatermarkIdFromValue parses back into 3.
    oSettings.SetAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_WATERMARK),
        AttributeBytesOptionValue(AttributeBytesNewValueId(CVString(u"3"))));
    // A layout of 0 leaves the feature out of the settings altogether instead of writing a value
    // for it.
    if (iPageLayout != 0)
        oSettings.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_PAGE_LAYOUT),
                                    AttributeBytesOptionValue(AttributeBytesValueId(iPageLayout)));
    // The width alone decides: with 0 no effective media is written, whatever dLength holds.
    if (dWidth > 0)
    {
        // The nesting is built from the inside out, because Collection takes a finished list: the
        // dimensions go into the media size, that into the media collection, and that into the
        // effective collection.
        AttributeBytesIndexedList oSize;
        oSize.SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_X_DIMENSION),
            AttributeBytesDimensionValue(Dimension(dWidth, Dimension::UNITS_MILLIMETERS)));
        oSize.SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_Y_DIMENSION),
            AttributeBytesDimensionValue(Dimension(dLength, Dimension::UNITS_MILLIMETERS)));
        AttributeBytesIndexedList oMedia;
        oMedia.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_MEDIA_SIZE),
                                 Collection(oSize));
        AttributeBytesIndexedList oEffective;
        oEffective.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_MEDIA_COL),
                                     Collection(oMedia));
        oSettings.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_EFFECTIVE_COL),
                                    Collection(oEffective));
    }
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oSettings);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    ByteBuffer oBytes = vdevmodetest::MakeDevmode();
    DEVMODEW* poDevmode = vdevmodetest::AsDevmode(oBytes);
    // Paper size 1 is Letter. It is the size the DEVMODE itself names, so an effective size of 100
    // by 150 mm is clearly a different sheet.
    poDevmode->dmFields = DM_PAPERSIZE;
    poDevmode->dmPaperSize = 1;
    // The view works on the memory of oBytes through the pointer, so the buffer must not be
    // resized while the view is in use.
    VDevmode oView(poDevmode, static_cast<DWORD>(oBytes.size()), true);
    // Attribute 1 takes the serialized settings; attribute 2 below takes the name of the
    // application.
    EXPECT_TRUE(oView.SetAttributeBytes(
        1, PersistentAttributes(oNameSpaces).GetPersistentAttributesState()));
    if (pszApplication != nullptr)
    {
        EXPECT_TRUE(oView.SetAttributeString(2, CVString(pszApplication)));
    }
    // Encoding comes after the last setter, so that the property bag written to the buffer holds
    // the settings and the application name.
    EXPECT_TRUE(oView.EncodePropertyBag());
    return oBytes;
}

/// The generator flags the fragment of a capture carries.
DWORD FlagsOf(const platform::EscapeRecord& o)
{
    // The flags are the second DWORD, right behind the length. A capture shorter than eight bytes
    // gives 0, which fails any check for a set bit.
    DWORD dw = 0;
    if (o.vbData.size() >= 8)
        std::memcpy(&dw, o.vbData.data() + 4, 4);
    return dw;
}

TEST_F(WatermarkJobTest, TheEffectiveMediaSizeIsTheSheetOfALaidOutJob)
{
    SetSignature(0x474B5321);
    std::vector<std::vector<BYTE>> vvbFragments;
    // The first pass writes no effective size and so draws for Letter; the second gives 100 by 150
    // mm. Everything else about the two jobs is equal, so a difference between the fragments comes
    // from the sheet.
    for (const double dWidth : {0.0, 100.0})
    {
        // 4-up: the driver lays the pages out on the sheet.
        ByteBuffer oBytes = JobDevmode(dWidth, 150.0, 7242);
        DEVMODEW* poDevmode = vdevmodetest::AsDevmode(oBytes);
        const ByteBuffer oBefore = oBytes;
        ASSERT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, poDevmode,
                                             static_cast<DWORD>(oBytes.size())),
                  0);
        // No entry was selected on the feature in this test, so id 3 can only have come from the
        // settings inside the DEVMODE.
        EXPECT_EQ(m_oFeature.GetWatermarkId(), 3);
        // The paper the generator was given is the job's own again.
        EXPECT_EQ(std::memcmp(oBefore.data(), oBytes.data(), sizeof(DEVMODEW)), 0);
        const auto vo = Captures();
        // Captures accumulate over the passes: one after the first, two after the second. The
        // newest is therefore the last element.
        ASSERT_EQ(vo.size(), vvbFragments.size() + 1);
        vvbFragments.push_back(vo.back().vbData);
    }
    // The fragment is drawn for the effective sheet, not for Letter.
    EXPECT_NE(vvbFragments[0], vvbFragments[1]);
}

TEST_F(WatermarkJobTest, TheJobsSettingsReachTheGeneratorsFlags)
{
    // The PostScript printer lays the pages out itself: the layout is active
    // when several pages share a sheet, not for 1-up, whose page is its sheet.
    struct Row
    {
        const char* pszName;
        int iPageLayout;
        const char16_t* pszApplication;
        DWORD dwSet;
        DWORD dwClear;
    };
    // dwSet lists bits that must be present and dwClear bits that must be absent; a bit in neither
    // is not checked. The 2-up row, for example, requires 0x40 and 0x1000000, forbids 0x20000 and
    // says nothing about 0x80.
    for (const Row& r :
         {Row{"1-up", 7240, nullptr, 0x4, 0x80 | 0x40 | 0x20000},
          Row{"4-up", 7242, nullptr, 0x4 | 0x80 | 0x40, 0x20000 | 0x1000000},
          Row{"2-up", 7241, nullptr, 0x40 | 0x1000000, 0x20000},
          Row{"4-up from a browser", 7242, u"iexplore.exe", 0x40 | 0x20000, 0x400000}})
    {
        SCOPED_TRACE(r.pszName);
        SetSignature(0x474B5321);
        ByteBuffer oBytes = JobDevmode(0, 0, r.iPageLayout, r.pszApplication);
        ASSERT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, vdevmodetest::AsDevmode(oBytes),
                                             static_cast<DWORD>(oBytes.size())),
                  0);
        const auto vo = Captures();
        // An ASSERT, since back() on an empty vector is undefined.
        ASSERT_FALSE(vo.empty());
        const DWORD dwFlags = FlagsOf(vo.back());
        EXPECT_EQ(dwFlags & r.dwSet, r.dwSet) << std::hex << dwFlags;
        EXPECT_EQ(dwFlags & r.dwClear, 0u) << std::hex << dwFlags;
    }
}

TEST_F(WatermarkJobTest, AMonochromePclJobBuildsItsHalftone)
{
    // The printer's test value makes the halftone builder report what it
    // chose in the printer data; only a monochrome job asks for it.
    struct Row
    {
        const char* pszName;
        short iColor;
        bool fHalftone;
    };
    // In dmColor 2 means colour and 1 monochrome. Both jobs must succeed, so the only difference
    // looked for is whether the report exists.
    for (const Row& r : {Row{"colour", 2, false}, Row{"monochrome", 1, true}})
    {
        SCOPED_TRACE(r.pszName);
        HANDLE hPrinter = nullptr;
        ASSERT_EQ(platform::OpenPrinter(u"PCL Watermarks", &hPrinter, nullptr), 0u);
        Printer oAdmin;
        oAdmin.CreateAllAccessHandle(hPrinter);
        // The four bytes are the DWORD 2 in little-endian order, stored with registry type 4,
        // which is REG_DWORD.
        const BYTE abReport[4] = {2, 0, 0, 0};
        ASSERT_TRUE(
            oAdmin
                .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    oAdmin.GetPrinterHandle(), u"TestHalftone_Enable", 4, abReport, 4));
        // A report left from an earlier job would make the colour row fail, so it is removed
        // before each job.
        platform::DeletePrinterDataEx(oAdmin.GetPrinterHandle(), u"PrinterDriverData",
                                      u"TestHalftoneOutput_Actual_Data_Used");
        DEVMODEW oDevmode = m_oDevmode;
        // dmColor counts only when its bit in dmFields is set.
        oDevmode.dmFields |= DM_COLOR;
        oDevmode.dmColor = r.iColor;
        // The DC is created from the changed DEVMODE and on the PCL printer, so the fixture's own
        // DC cannot be used here.
        HDC hdc = platform::CreateDCW(nullptr, u"PCL Watermarks", nullptr, &oDevmode);
        ASSERT_NE(hdc, nullptr);
        // Job data belongs to a DC and printer pair, so this new DC needs the signature of its
        // own; it goes into item 12.
        VirtualizedPDevJobDataMgr(hdc, hPrinter).SetJobDataDword(12, 0x474B5321);
        // A separate feature object is bound to this printer. It is pointed at the test store
        // before the job, so that the user's own store is not looked up.
        WatermarkVerticalFeature oFeature;
        oFeature.Initialize(hPrinter, true);
        oFeature.SetWatermarkIniPath(m_sStore);
        oFeature.SetSelectedWatermarkIdForJob(3);
        EXPECT_EQ(oFeature.CreateWatermark(hPrinter, hdc, &oDevmode, sizeof oDevmode), 0);
        const BYTE* pbReport =
            oAdmin
                .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    oAdmin.GetPrinterHandle(), u"TestHalftoneOutput_Actual_Data_Used");
        // A null pointer stands for a report that was not written.
        EXPECT_EQ(pbReport != nullptr, r.fHalftone);
        platform::DeleteDC(hdc);
        platform::ClosePrinter(hPrinter);
    }
}

}  // namespace
