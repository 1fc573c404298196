// Tests of the OPTITEM strategy on the stand-in core driver's item lists.
#include "complugins/msdevmode/msdevmodeusingoptitems.h"

#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace MsFeatureKey;
using coredriverstandin::AsDevmode;
using coredriverstandin::CoreDriver;
using coredriverstandin::SizeOf;

/// One open property sheet of the stand-in for a model.
class Sheet
{
public:
    Sheet(const CoreDriver& rDriver, DWORD dwModel)
        : m_rDriver(rDriver), m_poSheet(rDriver.CreateSheet(dwModel))
    {
        m_oParam.cbSize = sizeof m_oParam;
        m_oParam.pDrvOptItems = m_poSheet->paItems;
        m_oParam.cDrvOptItems = m_poSheet->cItems;
    }
    ~Sheet() { m_rDriver.FreeSheet(m_poSheet); }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    OEMCUIPPARAM* Param() { return &m_oParam; }
    QdCoreDriverSheet& Items() { return *m_poSheet; }
    /// Leaves only the first `c` items in the list.
    void Cut(DWORD c) { m_oParam.cDrvOptItems = c; }

private:
    const CoreDriver& m_rDriver;
    QdCoreDriverSheet* m_poSheet;
    OEMCUIPPARAM m_oParam{};
};

constexpr DWORD kPcl5Colour = 0x80 | 0x800;
constexpr MsDriverBits kPcl5ColourBits{0x80, 0x800, 1};
constexpr MsDriverBits kPostScriptBits{0x200, 0x1000, 2};

TEST(MsDevmodeUsingOptitemsTest, ItemsFoundByDmpubIdTextAndResourceId)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Sheet oSheet(oDriver, kPcl5Colour);
    std::vector<BYTE> vb = oDriver.DefaultDevmode(kPcl5Colour);
    MsDevmodeUsingOptitems o(oSheet.Param(), oSheet.Items().poDriverUi, AsDevmode(vb), SizeOf(vb),
                             kPcl5ColourBits, [&] { return oDriver.Bins(); });
    const QdCoreDriverSheet& rItems = oSheet.Items();
    // The resource text "&Advanced Printing Features" names the item
    // "Advanced Printing Features"; 431 is an item named by its resource id.
    static const struct
    {
        DWORD dwKey;
        const char16_t* pszName;  ///< null: the item named by resource id 431
    } s_aCases[] = {{kOrientation, u"Orientation"},
                    {kAdvancedPrinting, u"Advanced Printing Features"},
                    {kUniPrintOptimization, nullptr},
                    {kUniGraphicsMode, u"Graphics Mode"},
                    {kUniTrueTypeDownload, u"VLK_GPD_TT_DOWNLOAD_OPT"},
                    {kUniColorPrintingMode, u"Color Printing Mode"},
                    {kNup, u"Pages per Sheet"},
                    {kBooklet, u"Pages per Sheet"}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwKey);
        const OPTITEM* poItem = o.FindOptitem(oCase.dwKey);
        ASSERT_NE(poItem, nullptr);
        EXPECT_TRUE(poItem >= rItems.paItems && poItem < rItems.paItems + rItems.cItems);
        if (oCase.pszName == nullptr)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(poItem->pName), 431u);
        else
            EXPECT_EQ(std::u16string_view(poItem->pName), oCase.pszName);
        EXPECT_TRUE(o.IsMsFeatureAvailable(oCase.dwKey));
    }
    // A resource name is loaded from the item's module, "&" removed.
    const CVString sName =
        o.LoadOptitemName(*o.FindOptitem(kUniGraphicsMode), reinterpret_cast<const WCHAR*>(11114));
    EXPECT_EQ(sName.GetView(), u"Graphics Mode");
    // Keys without an item name use the public field.
    EXPECT_EQ(o.FindOptitem(kPaperSize), nullptr);
    EXPECT_EQ(o.GetMsFeatureValue(kPaperSize, false), 9u);
}

TEST(MsDevmodeUsingOptitemsTest, ChangesAreReportedOnce)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Sheet oSheet(oDriver, kPcl5Colour);
    std::vector<BYTE> vb = oDriver.DefaultDevmode(kPcl5Colour);
    MsDevmodeUsingOptitems o(oSheet.Param(), oSheet.Items().poDriverUi, AsDevmode(vb), SizeOf(vb),
                             kPcl5ColourBits, [&] { return oDriver.Bins(); });
    QdCoreDriverSheet& rItems = oSheet.Items();
    EXPECT_EQ(o.GetMsFeatureValue(kOrientation, true), 5010u);
    o.SetMsFeatureValue(kOrientation, 5011, true);
    o.SetMsFeatureValue(kOrientation, 5011, true);  // unchanged: not reported
    const OPTITEM* poOrientation = o.FindOptitem(kOrientation);
    EXPECT_EQ(poOrientation->Sel, 1);
    EXPECT_TRUE(poOrientation->Flags & OPTIF_CHANGED);
    ASSERT_EQ(rItems.cUpdates, 1u);
    EXPECT_EQ(rItems.apUpdated[0], poOrientation);
    EXPECT_EQ(rItems.adwModes[0], 1u);

    // Collation is the check box of the copies item.
    EXPECT_EQ(o.GetMsFeatureValue(kCollation, true), 5410u);
    EXPECT_EQ(o.GetMsFeatureValue(kCollation, false), 1u);
    o.SetMsFeatureValue(kCollation, 5411, true);
    EXPECT_EQ(o.GetMsFeatureValue(kCollation, true), 5411u);
    o.SetMsFeatureValue(kCollation, 0, false);
    EXPECT_EQ(rItems.cUpdates, 2u);

    // The input tray reads the bins of the core driver by selection.
    EXPECT_EQ(o.GetMsFeatureValue(kInputTray, false), 15u);
    o.SetMsFeatureValue(kInputTray, 2, false);
    EXPECT_EQ(o.FindOptitem(kInputTray)->Sel, 2);
    EXPECT_EQ(o.GetMsFeatureValue(kInputTray, true), 2u);
    EXPECT_THROW(o.SetMsFeatureValue(kInputTray, 3, false),
                 ExceptionMicrosoftDevmodeValueMappingFailed);

    // N-up and booklet share the pages-per-sheet item.
    o.SetMsFeatureValue(kBooklet, 5111, true);
    EXPECT_EQ(o.GetMsFeatureValue(kNup, true), 7240u);
    const DWORD cBefore = rItems.cUpdates;
    o.SetMsFeatureValue(kNup, 7240, true);  // already 1-up: the booklet stays
    EXPECT_EQ(rItems.cUpdates, cBefore);
    EXPECT_EQ(o.GetMsFeatureValue(kBooklet, true), 5111u);
}

/// A driver UI whose updates fail.
class FailingDriverUi final : public IPrintOemDriverUI
{
public:
    HRESULT QueryInterface(const GUID&, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT DrvGetDriverSetting(void*, const char*, void*, DWORD, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpgradeRegistrySetting(HANDLE, const char*, const char*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpdateUISetting(void*, void*, DWORD, DWORD) override { return E_FAIL; }
};

TEST(MsDevmodeUsingOptitemsTest, MissingItemsAndFailedUpdatesRaise)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Sheet oSheet(oDriver, kPcl5Colour);
    std::vector<BYTE> vb = oDriver.DefaultDevmode(kPcl5Colour);
    FailingDriverUi oFailing;
    MsDevmodeUsingOptitems o(oSheet.Param(), &oFailing, AsDevmode(vb), SizeOf(vb), kPcl5ColourBits);
    EXPECT_THROW(o.SetMsFeatureValue(kSides, 5421, true), ExceptionCpsuiDrvUpdateUISettingFailed);
    EXPECT_EQ(o.FindOptitem(kSides)->Sel, 2);  // the item already holds the new selection

    // Only the items by DMPUB id are left: the named ones are not found.
    oSheet.Cut(9);
    EXPECT_THROW(o.FindOptitem(kUniGraphicsMode), ExceptionCpsuiOptitemNotFound);
    EXPECT_FALSE(o.IsMsFeatureAvailable(kUniGraphicsMode));
    oSheet.Cut(0);
    EXPECT_THROW(o.GetMsFeatureValue(kOrientation, true), ExceptionCpsuiOptitemNotFound);
    // Without the advanced printing item, a PCL driver drops page order,
    // N-up and booklet.
    Sheet oShort(oDriver, kPcl5Colour);
    oShort.Cut(9);
    MsDevmodeUsingOptitems oPruned(oShort.Param(), oShort.Items().poDriverUi, AsDevmode(vb),
                                   SizeOf(vb), kPcl5ColourBits);
    for (DWORD dwKey : {kAdvancedPrinting, kPageOrder, kNup, kBooklet})
        EXPECT_EQ(oPruned.FindSelectedFeature(dwKey), nullptr) << dwKey;
    EXPECT_NE(oPruned.FindSelectedFeature(kOrientation), nullptr);
}

TEST(MsDevmodeUsingOptitemsTest, PostScriptItems)
{
    CoreDriver oDriver(u"ps5ui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Sheet oSheet(oDriver, 0x200 | 0x1000);
    std::vector<BYTE> vb = oDriver.DefaultDevmode(0x200 | 0x1000);
    MsDevmodeUsingOptitems o(oSheet.Param(), oSheet.Items().poDriverUi, AsDevmode(vb), SizeOf(vb),
                             kPostScriptBits);
    EXPECT_EQ(o.GetMsFeatureValue(kPsOutputFormat, true), 5160u);
    EXPECT_EQ(o.GetMsFeatureValue(kPsMirroredImage, true), 5190u);
    EXPECT_EQ(o.GetMsFeatureValue(kPsLanguageLevel, true), 5172u);
    EXPECT_EQ(o.GetMsFeatureValue(kPsNegativeImage, true), 5200u);
    // PostScript drivers get no bin table: the tray passes as a number.
    EXPECT_EQ(o.GetDmValueTable_Helper(kInputTray), nullptr);
    EXPECT_EQ(o.GetMsFeatureValue(kInputTray, false), 15u);
}

}  // namespace
