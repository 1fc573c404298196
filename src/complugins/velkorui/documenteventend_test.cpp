// Tests of the end of a document: the sheets an eco job saves, and where the
// counts are kept.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "environment/printdriver.h"
#include "environment/user.h"
#include "platform/core/text.h"
#include "platform/gdi/gdi.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/identity/securityrecords.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "qdcoredrv/renderer.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Each row is worked out by SheetsSaved alone, with no printer or DEVMODE involved, so the
// rounding is tested apart from the storing done in the fixture tests below.
TEST(DocumentEndTest, SheetsSavedByPagesToASideAndTwoSidedPrinting)
{
    static const struct
    {
        int cPages;
        int iPagesPerSide;
        bool fTwoSided;
        // Pages minus sheets, not the number of sheets: 10 pages four to a side fill 3 sides,
        // two-sided that is 2 sheets, so 8 are saved.
        int cSaved;
    } s_aCases[] = {
        {0, 2, true, 0},                        // no pages, nothing saved
        {1, 1, false, 0},                       // a page to a sheet
        {10, 1, false, 0},                      //
        {10, 1, true, 5},                       // 5 sheets of two sides
        {11, 1, true, 5},                       // the odd side takes a sheet of its own
        {10, 2, false, 5},                      // 5 sides
        {10, 4, false, 7},                      // 3 sides, the last part-filled
        {10, 4, true, 8},                       // 3 sides on 2 sheets
        {1, 16, true, 0},                       // one page still takes a sheet
        {17, 16, false, 15}, {5, 0, false, 0},  // no layout reads as a page to a side
    };
    for (const auto& o : s_aCases)
    {
        // The trace names the row in a failure message, since the failing line is the same for the
        // whole table.
        SCOPED_TRACE(testing::Message() << o.cPages << " pages, " << o.iPagesPerSide
                                        << " to a side, two-sided " << o.fTwoSided);
        EXPECT_EQ(VelkorUI::SheetsSaved(o.cPages, o.iPagesPerSide, o.fTwoSided), o.cSaved);
    }
}

namespace
{

// These ids repeat the constants in the anonymous namespace of documenteventhandlers.cpp, which
// cannot be reached from here. If the layout feature, its four-up value or the user name attribute
// changes there, change it here too.
constexpr int kPageLayout = 215;
constexpr int kFourUp = 7242;
constexpr WORD kAttrUserName = 4;

/// A job DEVMODE of this driver printing four pages to a side, with the
/// name of the user who printed it when one is given.
ByteBuffer FourUpDevmode(const char16_t* pszUser)
{
    // The layout option is wrapped step by step: an indexed list, a raw list made from it, the raw
    // list under the document property namespace, and last the persistent state that goes into the
    // DEVMODE as entry 1.
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(kPageLayout),
                            AttributeBytesOptionValue(AttributeBytesValueId(kFourUp)));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    ByteBuffer oDevmode = vdevmodetest::MakeDevmode();
    vdevmodetest::WriteEntries(
        oDevmode, {{1, PersistentAttributes(oNameSpaces).GetPersistentAttributesState()}});
    // With a null name the attribute is never set, which is the case the application test uses.
    if (pszUser != nullptr)
    {
        VDevmode oDevmodeView;
        EXPECT_TRUE(oDevmodeView.AttachToDevmode(vdevmodetest::AsDevmode(oDevmode),
                                                 static_cast<DWORD>(oDevmode.size()), true));
        EXPECT_TRUE(oDevmodeView.SetAttributeString(kAttrUserName, pszUser));
        // The name is set on the view, so the property bag has to be encoded before the bytes are
        // taken from the public DEVMODE.
        EXPECT_TRUE(oDevmodeView.EncodePropertyBag());
        const DEVMODEW* po = oDevmodeView.GetPublicDevmode();
        const auto* pb = reinterpret_cast<const BYTE*>(po);
        // The length comes from the DEVMODE's own two size fields, public part plus driver extra,
        // and not from the size the buffer had before the name was added.
        oDevmode.assign(pb, pb + po->dmSize + po->dmDriverExtra);
    }
    return oDevmode;
}

/// A printer of a PCL driver whose job items the core driver's renderer
/// keeps; the plug-in made in the spooler or in an application.
class SheetsSavedStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the library is loaded once for the whole process and not freed between tests;
        // after a failed load, each later test stops at the assertion below.
        static HMODULE s_hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
        ASSERT_NE(s_hCoreDriver, nullptr) << platform::GetLastLoadErrorText();
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(s_hCoreDriver, kQdCoreDriverInstallRenderer));
        // The renderer is installed under the same driver name that the seed below gives to the
        // printer.
        ASSERT_EQ(fnInstall(u"Eco Driver", 0), S_OK);
        // A printer of its own per test: the counts stay apart when the
        // tests share one machine root.
        const std::string sName = testing::UnitTest::GetInstance()->current_test_info()->name();
        // This name serves three times: as the seeded printer, as the section of the shared count
        // file and as part of the user's registry key.
        m_sPrinter = platform::Utf8ToUtf16(sName);
        std::string sError;
        // The raw string is broken off twice to put the test's name in, once for the printer and
        // once for its driver data.
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Eco Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
[port "Local Port" "FILE:"]
[printer ")" + sName + R"("]
"Driver"="Eco Driver"
"Port"="FILE:"
[printerdata ")" + sName + R"(" "PrinterDriverData"]
"vPDL"="pclxl"
"vInstallCompleted"="yes"
)",
                                            sError),
                  0u)
            << sError;
        ASSERT_EQ(platform::OpenPrinter(m_sPrinter.c_str(), &m_hPrinter, nullptr), 0u);
        m_hdc = platform::CreateDCW(nullptr, m_sPrinter.c_str(), nullptr, nullptr);
        ASSERT_NE(m_hdc, nullptr);
    }
    void TearDown() override
    {
        platform::DeleteDC(m_hdc);
        platform::ClosePrinter(m_hPrinter);
    }
    /// Counts a job of `cPages` pages with the plug-in made in the context.
    bool Count(DWORD dwContext, ByteBuffer oDevmode, DWORD cPages)
    {
        // Set before the plug-in is made and kept to the end of the method, so both the creation
        // and the choice of store in CountSheetsSaved happen in the given context.
        const platform::ScopedPrintExecutionContext oContext(dwContext);
        auto* poPlugin = velkoruitest::CreatePlugin();
        VirtualizedPDevJobDataMgr oJobData(m_hdc, m_hPrinter);
        // With a page count of at least 1, CountSheetsSaved does not turn to the sheet count or to
        // the print system. No job id is set here, so the user's name can come only from the
        // DEVMODE.
        oJobData.SetJobDataDword(DocumentJobItem::kPageCount, cPages);
        VDevmode oView;
        EXPECT_TRUE(oView.AttachToDevmode(vdevmodetest::AsDevmode(oDevmode),
                                          static_cast<DWORD>(oDevmode.size()), true));
        const bool fStored = poPlugin->CountSheetsSaved(m_hPrinter, oJobData, oView);
        poPlugin->Release();
        return fStored;
    }
    static CVString StoreFolder()
    {
        return PrintDriver::GetVelkorDriverDataFilePath(CVString()) + u"\\Verdamo";
    }
    // The default of -1 tells a missing entry from a stored number, since a stored count is above
    // 0.
    int StoredCount(const char16_t* pszUser) const
    {
        const CVString sFile = StoreFolder() + u"\\VlkVerdamo.ini";
        return static_cast<int>(
            UTF8Ini().GetPrivateProfileIntW(m_sPrinter.c_str(), pszUser, -1, sFile.GetString()));
    }
    // Reads the value that CountSheetsSaved writes outside the spooler; -1 again means that
    // nothing was stored.
    LONG UsersOwnCount() const
    {
        const User oUser{CVString(u"PrinterDriver")};
        return oUser.GetUserDataLongFromRegistry(CVString(u"Verdamo\\") + m_sPrinter.c_str(),
                                                 CVString(u"SheetsSaved"), -1, false);
    }

    std::u16string m_sPrinter;
    // Null until SetUp opens it. GoogleTest runs TearDown even when an assertion in SetUp has
    // failed.
    HANDLE m_hPrinter = nullptr;
    HDC m_hdc = nullptr;
};

}  // namespace

TEST_F(SheetsSavedStoreTest, TheSpoolerKeepsEveryUsersCountInOneFileItsUsersMayWrite)
{
    constexpr DWORD kSpooler = 1;
    ASSERT_TRUE(Count(kSpooler, FourUpDevmode(u"ada"), 10));  // 3 sides: 7 saved
    // 7 and not 8 also shows that this DEVMODE reads as one-sided: two-sided, the 3 sides would
    // fit on 2 sheets.
    EXPECT_EQ(StoredCount(u"ada"), 7);
    ASSERT_TRUE(Count(kSpooler, FourUpDevmode(u"ada"), 5));  // 2 sides: 3 more
    EXPECT_EQ(StoredCount(u"ada"), 10);
    ASSERT_TRUE(Count(kSpooler, FourUpDevmode(u"grace"), 4));
    // Four pages fit on one side, so 3 are saved. The next check shows that another user's job in
    // the same printer section leaves the first count alone.
    EXPECT_EQ(StoredCount(u"grace"), 3);
    EXPECT_EQ(StoredCount(u"ada"), 10);
    // Nothing saved, nothing written.
    EXPECT_FALSE(Count(kSpooler, FourUpDevmode(u"edsger"), 1));
    // One page still takes one sheet, so the method returns before it touches the store, and there
    // is not even an entry of 0.
    EXPECT_EQ(StoredCount(u"edsger"), -1);
    // The spooler's counts are not the user's own.
    EXPECT_EQ(UsersOwnCount(), -1);

    platform::SecurityRecord oRecord;
    ASSERT_EQ(
        platform::GetSecurityRecord(platform::SE_FILE_OBJECT, StoreFolder().GetView(), oRecord),
        ERROR_SUCCESS);
    // An entry matches when its type and SID are equal and it holds at least the bits of the mask;
    // further rights in the same entry do not matter.
    const auto Has = [&](BYTE bType, DWORD dwMask, const char16_t* pszSid)
    {
        return std::any_of(
            oRecord.voDacl.begin(), oRecord.voDacl.end(),
            [&](const platform::AccessEntry& o)
            { return o.bType == bType && (o.dwMask & dwMask) == dwMask && o.sSid == pszSid; });
    };
    // The write rights are a subset of the granted 0x12019F, so the check passes on the combined
    // read and write entry.
    EXPECT_TRUE(Has(platform::ACCESS_ALLOWED_ACE_TYPE, 0x120116, platform::SID_BUILTIN_USERS))
        << platform::Utf16ToUtf8(platform::FormatSecurityRecord(oRecord));
    // 0x20 is the traverse right that CreateVerdamoFolder denies to everyone.
    EXPECT_TRUE(Has(platform::ACCESS_DENIED_ACE_TYPE, 0x20, platform::SID_EVERYONE))
        << platform::Utf16ToUtf8(platform::FormatSecurityRecord(oRecord));
}

// No name is in the DEVMODE here: outside the spooler the count belongs to the current user and
// needs no key of its own.
TEST_F(SheetsSavedStoreTest, AnApplicationAddsToTheUsersOwnCount)
{
    constexpr DWORD kApplication = 0;
    ASSERT_TRUE(Count(kApplication, FourUpDevmode(nullptr), 10));
    EXPECT_EQ(UsersOwnCount(), 7);
    ASSERT_TRUE(Count(kApplication, FourUpDevmode(nullptr), 10));
    // The second job is added to the stored 7 and does not replace it.
    EXPECT_EQ(UsersOwnCount(), 14);
    // The other test counts for the same name, but in the section of its own printer, so nothing
    // may appear in this one.
    EXPECT_EQ(StoredCount(u"ada"), -1);
}
