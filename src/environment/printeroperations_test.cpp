// Tests of the printer operations: model identity from printer data, adding
// printers under unique names, sharing, enumeration and republishing.
#include "environment/printer.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

class PrinterOperationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[driver "Other"]
"Driver"="o.dll"
"Data File"="o.gpd"
"Configuration File"="o.dll"
[printer "Office"]
"Driver"="D"
"Port"="FILE:"
[printer "Office-2"]
"Driver"="D"
"Port"="FILE:"
"Share Name"="Office-3"
)"));
    }

    static void SetText(const char16_t* pszValue, const char16_t* pszText)
    {
        Printer oPrinter(u"Office", true);
        ASSERT_TRUE(oPrinter.SetPrinterDataString(pszValue, CVString(pszText)));
    }
};

TEST_F(PrinterOperationsTest, ModelIdentityFromPrinterData)
{
    const struct
    {
        const char16_t* pszProductId;
        const char16_t* pszExpectedId;
        const char16_t* pszModelId;
        const char16_t* pszExpectedModel;
        const char16_t* pszVersion;
        DWORD dwExpectedVersion;
    } aCases[] = {
        {u"ABCD", u"ABCD", u"Velkor Alpha", u"Velkor Alpha", u"7", 7},
        {u"ABC", u"ABC", u"0", u"", u"", 1},
        {u"AB", u"", u"X", u"", u"0", 1},
        {u"ABCDE", u"", u"XY", u"XY", u"12abc", 12},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(&oCase - aCases);
        SetText(u"vProdUID", oCase.pszProductId);
        SetText(u"vModelId", oCase.pszModelId);
        SetText(u"vModelVersion", oCase.pszVersion);
        Printer oPrinter(u"Office", false);
        EXPECT_EQ(Text(oPrinter.GetPrinterProductUniqueIdFromIniFile()), oCase.pszExpectedId);
        EXPECT_EQ(Text(oPrinter.GetPrinterModelIdFromIniFile()), oCase.pszExpectedModel);
        EXPECT_EQ(oPrinter.GetPrinterModelVersion(), oCase.dwExpectedVersion);
    }
    SetText(u"vProdUID", Printer::s_pszRoamlineProductId);
    EXPECT_TRUE(Printer(u"Office", false).IsVelkorRoamlineDriver());
}

TEST_F(PrinterOperationsTest, AddedPrintersGetUniqueNames)
{
    EXPECT_TRUE(Printer::IsPrintDriverInstalledMultipleTimes(CVString(u"D")));
    EXPECT_FALSE(Printer::IsPrintDriverInstalledMultipleTimes(CVString(u"Other")));
    EXPECT_FALSE(Printer::IsPrintDriverInstalledMultipleTimes(CVString()));

    ByteBuffer oBefore;
    const DWORD cBefore = Printer::EnumLocalPrinters(oBefore);
    const DWORD cAllBefore = Printer::EnumLocalAndNetworkPrinters(oBefore);
    Printer oPrinter;
    CVString sName(u"office");
    CVString sPort(u"LPT1:");
    ASSERT_EQ(oPrinter.AddLocalPrinter(sName, CVString(u"Other"), sPort, true, false), 2);
    EXPECT_EQ(Text(sName), u"office-4") << "printer and share names are both taken";
    CVString sOwn;
    EXPECT_TRUE(oPrinter.GetPrinterName(sOwn));
    EXPECT_EQ(Text(sOwn), u"office-4");
    WCHAR sz[64];
    DWORD cch = 64;
    ASSERT_EQ(platform::GetDefaultPrinter(sz, &cch), 0u);
    EXPECT_EQ(std::u16string(sz), u"office-4");

    CVString sBadName(u"Broken");
    EXPECT_EQ(oPrinter.AddLocalPrinter(sBadName, CVString(u"No Driver"), sPort, false, false), 0);

    ByteBuffer oData;
    EXPECT_EQ(Printer::EnumLocalPrinters(oData), cBefore + 1);
    EXPECT_EQ(Printer::EnumLocalAndNetworkPrinters(oData), cAllBefore + 1);
}

TEST_F(PrinterOperationsTest, UsbPrintersJoinThePortOfAMatchingPrinter)
{
    platform::PRINTER_INFO_5W o5{const_cast<WCHAR*>(u"Office"), const_cast<WCHAR*>(u"USB001"), 0x40,
                                 0, 0};
    ASSERT_EQ(platform::AddPortWithValues(u"USB Monitor", u"USB001", {}), 0u);
    {
        Printer oOffice(u"Office", true);
        ASSERT_TRUE(
            oOffice.SetPrinterInfo(oOffice.GetPrinterHandle(), 5, reinterpret_cast<BYTE*>(&o5), 0));
    }
    Printer oPrinter;
    CVString sName(u"Desk");
    EXPECT_EQ(oPrinter.AddUSBPrinter(sName, CVString(u"D"), CVString(u"C:\\Drivers\\qd.inf"),
                                     CVString(u"D"), CVString(u"VID_1&PID_2"), false, false),
              2);
    CVString sPort;
    ASSERT_TRUE(oPrinter.GetPrinterPort(sPort));
    EXPECT_EQ(Text(sPort), u"USB001");
    CVString sOther(u"Other Desk");
    EXPECT_EQ(Printer().AddUSBPrinter(sOther, CVString(u"No Such"), CVString(u"C:\\qd.inf"),
                                      CVString(u"No Such"), CVString(u"VID_1"), false, false),
              0)
        << "no matching printer and no such device";
}

TEST_F(PrinterOperationsTest, UsbDevicesAreSetUpThroughTheDeviceList)
{
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([pnpdevice "USBPRINT\VID_1&PID_5"]
"FriendlyName"="Velkor P5"
"Driver"="D"
"Port"="USB005"
[pnpdevice "USBPRINT\VID_1&PID_6"]
"FriendlyName"="Velkor P6"
"Driver"="D"
"Port"="USB006"
"Present"=dword:00000000
[pnpdevice "USBPRINT\VID_1&PID_7"]
"FriendlyName"="Velkor P7"
"Driver"="Not Installed"
"Port"="USB007"
)"));
    const CVString sInf(u"C:\\Drivers\\velkor.inf");
    ASSERT_EQ(platform::CreateDirectoryTree(u"C:\\Drivers"), ERROR_SUCCESS);
    {
        platform::File oFile;
        ASSERT_EQ(platform::File::Open(sInf.GetString(), platform::GENERIC_WRITE,
                                       platform::CREATE_ALWAYS, oFile),
                  ERROR_SUCCESS);
    }
    static const struct
    {
        const char* pszName;
        const char16_t* pszHardwareId;
        const char16_t* pszInf;
        int iStatus;
        const char16_t* pszPrinter;  // the printer the object then holds
    } s_aCases[] = {
        {"a present device", u"VID_1&PID_5", u"C:\\Drivers\\velkor.inf", 2, u"Velkor P5"},
        {"the same device again", u"VID_1&PID_5", u"C:\\Drivers\\velkor.inf", 1, nullptr},
        {"a device found by enumerating again", u"VID_1&PID_6", u"C:\\Drivers\\velkor.inf", 2,
         u"Velkor P6"},
        {"a driver that is not installed", u"VID_1&PID_7", u"C:\\Drivers\\velkor.inf", 0, nullptr},
        {"no driver package", u"VID_1&PID_5", u"C:\\Drivers\\none.inf", 0, nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        Printer oPrinter;
        CVString sName(u"Unused");
        EXPECT_EQ(oPrinter.AddUSBPrinter(sName, CVString(u"No Such"), CVString(oCase.pszInf),
                                         CVString(u"D"), CVString(oCase.pszHardwareId), true, true),
                  oCase.iStatus);
        if (oCase.pszPrinter == nullptr)
            continue;
        CVString sPrinter;
        ASSERT_TRUE(oPrinter.GetPrinterName(sPrinter));
        EXPECT_EQ(Text(sPrinter), oCase.pszPrinter);
        EXPECT_TRUE(oPrinter.IsPrinterShared());
        WCHAR szDefault[64] = {};
        DWORD cchDefault = 64;
        ASSERT_EQ(platform::GetDefaultPrinter(szDefault, &cchDefault), 0u);
        EXPECT_EQ(std::u16string(szDefault), oCase.pszPrinter);
    }
}

TEST_F(PrinterOperationsTest, TheTestPageIsAJobOfOnePage)
{
    Printer oPrinter(u"Office", true);
    ASSERT_TRUE(oPrinter.PrintTestPage());
    ASSERT_TRUE(oPrinter.PrintTestPage());
    DWORD cbNeeded = 0, cJobs = 0;
    platform::EnumJobs(oPrinter.GetPrinterHandle(), 0, 16, 1, nullptr, 0, &cbNeeded, &cJobs);
    std::vector<BYTE> vb(cbNeeded);
    ASSERT_EQ(platform::EnumJobs(oPrinter.GetPrinterHandle(), 0, 16, 1, vb.data(), cbNeeded,
                                 &cbNeeded, &cJobs),
              0u);
    ASSERT_GE(cJobs, 2u);
    const auto* poJobs = reinterpret_cast<const platform::JOB_INFO_1W*>(vb.data());
    for (DWORD i = cJobs - 2; i < cJobs; ++i)
    {
        EXPECT_EQ(std::u16string(poJobs[i].pDocument), u"Test Page");
        EXPECT_EQ(std::u16string(poJobs[i].pPrinterName), u"Office");
        EXPECT_EQ(poJobs[i].TotalPages, 1u);
    }
    EXPECT_NE(poJobs[cJobs - 2].JobId, poJobs[cJobs - 1].JobId);
    // An object without a printer prints nothing.
    EXPECT_FALSE(Printer().PrintTestPage());
}

TEST_F(PrinterOperationsTest, SharingPicksAFreeShareName)
{
    Printer oPrinter(u"Office", true);
    EXPECT_FALSE(oPrinter.IsPrinterShared());
    CVString sShare;
    ASSERT_TRUE(oPrinter.SharePrinter(sShare));
    EXPECT_EQ(Text(sShare), u"Office");
    EXPECT_TRUE(oPrinter.IsPrinterShared());
    CVString s;
    EXPECT_TRUE(oPrinter.GetShareName(oPrinter.GetPrinterHandle(), s));
    EXPECT_EQ(Text(s), u"Office");
    EXPECT_TRUE(oPrinter.UnSharePrinter());
    EXPECT_FALSE(oPrinter.IsPrinterShared());
}

TEST_F(PrinterOperationsTest, TheSeparatorPageAndTheTraysOfAPrinter)
{
    static const struct
    {
        const char16_t* pszPrinter;
        bool fSeparator;
    } s_aCases[] = {{u"Office", false}, {u"Office-2", true}};
    {
        // A separator page for the second printer.
        HANDLE h = nullptr;
        platform::PRINTER_DEFAULTSW oAll{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(u"Office-2", &h, &oAll), 0u);
        DWORD cbNeeded = 0;
        platform::GetPrinter(h, 2, nullptr, 0, &cbNeeded);
        std::vector<BYTE> vb(cbNeeded);
        ASSERT_EQ(platform::GetPrinter(h, 2, vb.data(), cbNeeded, &cbNeeded), 0u);
        auto* poInfo = reinterpret_cast<platform::PRINTER_INFO_2W*>(vb.data());
        std::u16string sSeparator = u"C:\\Windows\\System32\\sysprint.sep";
        poInfo->pSepFile = sSeparator.data();
        poInfo->pSecurityDescriptor = nullptr;
        ASSERT_EQ(platform::SetPrinter(h, 2, vb.data(), 0), 0u);
        platform::ClosePrinter(h);
    }
    for (const auto& o : s_aCases)
    {
        Printer oPrinter(o.pszPrinter, true);
        EXPECT_EQ(oPrinter.IsMSSeparatorPageSelected(), o.fSeparator);
        // A driver that answers no bin names gives no trays.
        std::vector<CVString> vsTrays{CVString(u"stale")};
        EXPECT_FALSE(oPrinter.GetSupportedTrays(vsTrays));
        EXPECT_TRUE(vsTrays.empty());
    }
}

/// The calling thread impersonates a local user, an administrator or not,
/// for the length of a scope.
class ImpersonatedUser
{
public:
    explicit ImpersonatedUser(bool fAdministrator)
    {
        platform::TokenInfo oToken = platform::MakeLocalUserToken(u"publisher", 1330);
        if (fAdministrator)
            oToken.vsGroupSids.emplace_back(platform::SID_BUILTIN_ADMINISTRATORS);
        m_hToken = platform::CreateTokenHandle(oToken);
        platform::SetThreadToken(m_hToken);
    }
    ~ImpersonatedUser()
    {
        platform::RevertToSelf();
        platform::CloseTokenHandle(m_hToken);
    }
    ImpersonatedUser(const ImpersonatedUser&) = delete;
    ImpersonatedUser& operator=(const ImpersonatedUser&) = delete;

private:
    HANDLE m_hToken = nullptr;
};

TEST_F(PrinterOperationsTest, RepublishingUpdatesOnlyPublishedPrinters)
{
    const ImpersonatedUser oAdministrator(true);
    Printer oPrinter(u"Office", true);
    EXPECT_TRUE(oPrinter.RepublishInformation(oPrinter.GetPrinterHandle()));
    auto* p7 = reinterpret_cast<platform::PRINTER_INFO_7W*>(oPrinter.GetPrinterInfo(7));
    ASSERT_NE(p7, nullptr);
    EXPECT_EQ(p7->dwAction, platform::DSPRINT_UNPUBLISH) << "an unpublished printer stays so";
    platform::PRINTER_INFO_7W o7{nullptr, platform::DSPRINT_PUBLISH};
    ASSERT_TRUE(
        oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 7, reinterpret_cast<BYTE*>(&o7), 0));
    EXPECT_TRUE(oPrinter.RepublishInformation());
    p7 = reinterpret_cast<platform::PRINTER_INFO_7W*>(oPrinter.GetPrinterInfo(7));
    EXPECT_EQ(p7->dwAction, platform::DSPRINT_UPDATE);
    EXPECT_FALSE(Printer().RepublishInformation(static_cast<HANDLE>(nullptr)));
    Printer oReader(u"Office", false);
    EXPECT_FALSE(oReader.RepublishInformation(oReader.GetPrinterHandle()))
        << "a use handle may not set the printer";
}

TEST_F(PrinterOperationsTest, OutsideTheSpoolerOnlyAnAdministratorRepublishes)
{
    Printer oPrinter(u"Office", true);
    platform::PRINTER_INFO_7W o7{nullptr, platform::DSPRINT_PUBLISH};
    ASSERT_TRUE(
        oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 7, reinterpret_cast<BYTE*>(&o7), 0));
    const struct
    {
        const char* pszWho;
        DWORD dwContext;
        bool fAdministrator;
        bool fRepublished;
    } aoCases[] = {
        {"a user in an application", platform::PRINT_EXECUTION_CONTEXT_APPLICATION, false, false},
        {"a user's client in the spooler", platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, false,
         true},
        {"an administrator in an application", platform::PRINT_EXECUTION_CONTEXT_APPLICATION, true,
         true},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszWho);
        ASSERT_TRUE(oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 7,
                                            reinterpret_cast<BYTE*>(&o7), 0));
        std::size_t cSets = 0;
        platform::SetPrintSystemFaultHookForTesting(
            [&](const platform::PrintSystemCall& oCall) -> DWORD
            {
                cSets += oCall.eCall == platform::PrintSystemCallEnum::SetPrinter ? 1 : 0;
                return 0;
            });
        bool fResult = false;
        {
            const platform::ScopedPrintExecutionContext oContext(o.dwContext);
            const ImpersonatedUser oUser(o.fAdministrator);
            fResult = oPrinter.RepublishInformation(oPrinter.GetPrinterHandle());
        }
        platform::SetPrintSystemFaultHookForTesting(nullptr);
        EXPECT_EQ(fResult, o.fRepublished);
        EXPECT_EQ(cSets, o.fRepublished ? 2u : 0u) << "levels 5 and 7 are set, or nothing";
        auto* p7 = reinterpret_cast<platform::PRINTER_INFO_7W*>(oPrinter.GetPrinterInfo(7));
        ASSERT_NE(p7, nullptr);
        EXPECT_EQ(p7->dwAction,
                  o.fRepublished ? platform::DSPRINT_UPDATE : platform::DSPRINT_PUBLISH);
    }
}

}  // namespace
