// Tests of the printer facade over a seeded print system: handles, the
// information levels and their fall-backs, printer data with its retries,
// CRC-guarded values, mirrored data and the port cache.
#include "environment/printer.h"

#include "environment/user.h"
#include "platform/core/lasterror.h"
#include "platform/identity/identity.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

using platform::PrintSystemCall;
using platform::PrintSystemCallEnum;

constexpr const char* kFixture = R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[port "Standard TCP/IP Port" "IP_10.1.2.3"]
"IPAddress"="10.1.2.3"
[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="IP_10.1.2.3"
"Print Processor"="VelkorV5Print"
[printer "\\http://print.example\queue"]
"Driver"="Velkor Test Driver"
"Port"="IP_10.1.2.3"
"ServerName"="\\\\print.example"
[printerdata "Office" "PrinterDriverData"]
"vProdUID"="ABCD"
"Empty"=hex:
"Short"=hex:01,02,03
)";

class PrinterTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kFixture)); }
    void TearDown() override { platform::SetPrintSystemFaultHookForTesting(nullptr); }
};

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

TEST_F(PrinterTest, NullAndInvalidHandlesAreBothNoHandle)
{
    for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE})
    {
        Printer oPrinter(h);
        EXPECT_FALSE(oPrinter.IsValidHandle());
        EXPECT_EQ(oPrinter.GetPrinterHandle(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(oPrinter.GetPrinterInfo(2), nullptr);
        CVString sName;
        EXPECT_FALSE(oPrinter.GetPrinterName(sName));
        EXPECT_FALSE(oPrinter.ClosePrinterHandleIfOwned());
    }
}

TEST_F(PrinterTest, OwnedHandlesAreClosedAndBorrowedOnesKept)
{
    const std::size_t cBefore = platform::GetOpenPrinterHandleCount();
    HANDLE hBorrowed = nullptr;
    {
        Printer oOwner(u"Office", false);
        EXPECT_EQ(platform::GetOpenPrinterHandleCount(), cBefore + 1);
        hBorrowed = oOwner.GetPrinterHandle(true);
    }
    EXPECT_EQ(platform::GetOpenPrinterHandleCount(), cBefore + 1) << "ownership was released";
    {
        Printer oBorrower(hBorrowed);
        CVString sName;
        EXPECT_TRUE(oBorrower.GetPrinterName(sName));
        EXPECT_EQ(Text(sName), u"Office");
        EXPECT_THROW(oBorrower.CreateHandle(u"Nobody"), ExceptionPrinterFailure);
        EXPECT_EQ(oBorrower.GetPrinterHandle(), hBorrowed) << "a failed open keeps the handle";
        oBorrower.CreateHandle(hBorrowed, nullptr);
        EXPECT_NE(oBorrower.GetPrinterHandle(), hBorrowed);
        EXPECT_THROW(oBorrower.CreateHandle(oBorrower.GetPrinterHandle(), nullptr),
                     ExceptionPrinterFailure);
    }
    EXPECT_EQ(platform::GetOpenPrinterHandleCount(), cBefore + 1);
    platform::ClosePrinter(hBorrowed);
    EXPECT_THROW(Printer(u"Nobody", true), ExceptionPrinterFailure);
    EXPECT_EQ(Printer().TryToCreateHandle(u"Nobody", nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(PrinterTest, LevelFiveRejectedWithInvalidLevelIsServedFromLevelTwo)
{
    platform::SetPrintSystemFaultHookForTesting(
        [](const PrintSystemCall& o) -> DWORD
        {
            return o.eCall == PrintSystemCallEnum::GetPrinter && o.dwLevel == 5
                       ? platform::ERROR_INVALID_LEVEL
                       : 0;
        });
    Printer oPrinter(u"Office", false);
    auto* p = reinterpret_cast<platform::PRINTER_INFO_5W*>(oPrinter.GetPrinterInfo(5));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->pPrinterName), u"Office");
    EXPECT_EQ(std::u16string(p->pPortName), u"IP_10.1.2.3");
    EXPECT_EQ(oPrinter.GetCachedInfoLevel(), 5u);
}

TEST_F(PrinterTest, NamesAndConnectionsAreReadFromTheirLevels)
{
    Printer oOffice(u"Office", false);
    CVString s;
    EXPECT_TRUE(oOffice.GetPrintDriverName(oOffice.GetPrinterHandle(), s));
    EXPECT_EQ(Text(s), u"Velkor Test Driver");
    EXPECT_FALSE(oOffice.IsRemotePrinterConnection());
    EXPECT_FALSE(oOffice.IsIppPrinter(oOffice.GetPrinterHandle()));
    EXPECT_TRUE(oOffice.IsUsingVelkorOmbrelPrintProcessor(oOffice.GetPrinterHandle()));
    EXPECT_FALSE(oOffice.IsUsingWinPrintPrintProcessor(oOffice.GetPrinterHandle()));
    EXPECT_TRUE(Printer::IsPrintProcessorInstalled(CVString(u"WINPRINT")));
    EXPECT_FALSE(Printer::IsPrintProcessorInstalled(CVString(u"NoSuchProcessor")));
    EXPECT_TRUE(oOffice.GetPrinterPort(s));
    EXPECT_EQ(Text(s), u"IP_10.1.2.3");

    Printer oRemote(u"\\\\http://print.example\\queue", false);
    EXPECT_TRUE(oRemote.IsRemotePrinterConnection());
    EXPECT_TRUE(oRemote.IsIppPrinter(oRemote.GetPrinterHandle()));
    EXPECT_TRUE(oRemote.GetServerName(s));
    EXPECT_EQ(Text(s), u"\\\\print.example");
    EXPECT_TRUE(Printer::IsHiddenGuidPrinter(u"\\\\CSR|{guid}\\printer"));
    EXPECT_FALSE(Printer::IsHiddenGuidPrinter(nullptr));
}

TEST_F(PrinterTest, PortCacheKeepsThePortUntilItIsRefreshed)
{
    Printer oPrinter(u"Office", true);
    CVString s;
    ASSERT_TRUE(oPrinter.GetPrinterPort(s));
    platform::PRINTER_INFO_5W o5{const_cast<WCHAR*>(u"Office"), const_cast<WCHAR*>(u"FILE:"), 0x40,
                                 0, 0};
    ASSERT_TRUE(
        oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 5, reinterpret_cast<BYTE*>(&o5), 0));
    ASSERT_TRUE(oPrinter.GetPrinterPort(s));
    EXPECT_EQ(Text(s), u"IP_10.1.2.3") << "the cache answers";
    EXPECT_TRUE(oPrinter.UpdatePortCacheAsPortChanged());
    ASSERT_TRUE(oPrinter.GetPrinterPort(s));
    EXPECT_EQ(Text(s), u"FILE:");
}

/// Counts the name reads (level 4) the print system answers: each is a size
/// probe and a fetch, two calls.
class NameReads
{
public:
    NameReads()
    {
        platform::SetPrintSystemFaultHookForTesting(
            [this](const PrintSystemCall& o) -> DWORD
            {
                if (o.eCall == PrintSystemCallEnum::GetPrinter && o.dwLevel == 4)
                    ++m_n;
                return 0;
            });
    }
    int Take() { return std::exchange(m_n, 0) / 2; }

private:
    int m_n = 0;
};

TEST_F(PrinterTest, AFactsScopeReadsEachHandlesNameOnce)
{
    Printer oOffice(u"Office", false);
    Printer oRemote(u"\\\\http://print.example\\queue", false);
    const HANDLE hOffice = oOffice.GetPrinterHandle();
    NameReads oReads;
    CVString s;
    ASSERT_TRUE(Printer().GetPrinterName(hOffice, s));
    ASSERT_TRUE(Printer().GetPrinterName(hOffice, s));
    EXPECT_EQ(oReads.Take(), 2) << "without a scope every question reads";
    EXPECT_FALSE(PrinterFactsScope::IsOpen());
    {
        const PrinterFactsScope oOuter;
        EXPECT_TRUE(PrinterFactsScope::IsOpen());
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(Printer().GetPrinterName(hOffice, s));
            EXPECT_EQ(Text(s), u"Office");
            ASSERT_TRUE(oRemote.GetPrinterName(s));
            EXPECT_EQ(Text(s), u"\\\\http://print.example\\queue");
        }
        EXPECT_EQ(oReads.Take(), 2) << "one read for each handle";
        const std::uint64_t uiSpan = PrinterFactsScope::GetSpan();
        EXPECT_NE(uiSpan, 0u);
        {
            const PrinterFactsScope oInner;
            EXPECT_EQ(PrinterFactsScope::GetSpan(), uiSpan) << "an inner scope is the same span";
            ASSERT_TRUE(oOffice.GetPrinterName(s));
        }
        ASSERT_TRUE(oOffice.GetPrinterName(s));
        EXPECT_EQ(oReads.Take(), 0) << "an inner scope's end keeps what the outer one read";
        EXPECT_FALSE(Printer().GetPrinterName(nullptr, s));
        EXPECT_FALSE(Printer().GetPrinterName(INVALID_HANDLE_VALUE, s));
    }
    EXPECT_FALSE(PrinterFactsScope::IsOpen());
    EXPECT_EQ(PrinterFactsScope::GetSpan(), 0u);
    ASSERT_TRUE(oOffice.GetPrinterName(s));
    EXPECT_EQ(oReads.Take(), 1) << "the outermost scope's end drops the names";
    std::uint64_t uiFirst = 0;
    {
        const PrinterFactsScope oFirst;
        uiFirst = PrinterFactsScope::GetSpan();
    }
    const PrinterFactsScope oSecond;
    EXPECT_NE(PrinterFactsScope::GetSpan(), uiFirst) << "each span has a number of its own";
}

TEST_F(PrinterTest, AHandleClosedInAFactsScopeHasNoNameAnyMore)
{
    const PrinterFactsScope oFacts;
    Printer oOwner(u"Office", false);
    const HANDLE h = oOwner.GetPrinterHandle();
    CVString s;
    ASSERT_TRUE(oOwner.GetPrinterName(s));
    ASSERT_TRUE(oOwner.ClosePrinterHandleIfOwned());
    EXPECT_FALSE(Printer().GetPrinterName(h, s));
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(PrinterTest, EmptyValueHasAnAddressOnlyWhenTheBufferHadStorage)
{
    Printer oPrinter(u"Office", false);
    EXPECT_EQ(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"Empty"),
        nullptr);
    EXPECT_EQ(oPrinter.GetPrinterDataSize(), 0u);
    ASSERT_NE(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"vProdUID"),
        nullptr);
    EXPECT_NE(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"Empty"),
        nullptr);
    EXPECT_EQ(oPrinter.GetPrinterDataSize(), 0u);
    EXPECT_EQ(oPrinter.GetPrinterDataType(), REG_BINARY);
    EXPECT_EQ(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"Missing"),
        nullptr);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Text(oPrinter.GetPrinterDataString(u"PrinterDriverData", u"vProdUID")), u"ABCD");
}

TEST_F(PrinterTest, MoreDataOnEveryTryFetchesSixTimesAndReportsTheCode)
{
    int iCalls = 0;
    platform::SetPrintSystemFaultHookForTesting(
        [&](const PrintSystemCall& o) -> DWORD
        {
            if (o.eCall != PrintSystemCallEnum::GetPrinterDataEx)
                return 0;
            ++iCalls;
            return ERROR_MORE_DATA;
        });
    Printer oPrinter(u"Office", false);
    EXPECT_EQ(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"vProdUID"),
        nullptr);
    EXPECT_EQ(iCalls, 1 + 6) << "the probe, then six fetches";
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(oPrinter.GetPrinterDataSize(), 0u);
}

TEST_F(PrinterTest, AValueThatGrowsBetweenProbeAndFetchIsFetchedWhole)
{
    int iCalls = 0;
    platform::SetPrintSystemFaultHookForTesting(
        [&](const PrintSystemCall& o) -> DWORD
        {
            // The value grows right after the size probe: the first fetch is
            // told to take more room, the second gets it all.
            if (o.eCall == PrintSystemCallEnum::GetPrinterDataEx && ++iCalls == 1)
            {
                HANDLE h = nullptr;
                platform::PRINTER_DEFAULTSW oAll{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
                platform::OpenPrinter(u"Office", &h, &oAll);
                const char16_t szLonger[] = u"ABCDEFGHIJ";
                platform::SetPrinterDataEx(h, u"PrinterDriverData", u"vProdUID", REG_SZ,
                                           reinterpret_cast<const BYTE*>(szLonger),
                                           sizeof szLonger);
                platform::ClosePrinter(h);
            }
            return 0;
        });
    Printer oPrinter(u"Office", false);
    EXPECT_EQ(Text(oPrinter.GetPrinterDataString(u"PrinterDriverData", u"vProdUID")),
              u"ABCDEFGHIJ");
    EXPECT_EQ(iCalls, 3);
}

TEST_F(PrinterTest, CrcGuardedValuesReadBackAndDamagedOnesReadAsAbsent)
{
    Printer oPrinter(u"Office", true);
    const BYTE abPayload[] = {'p', 'a', 'y', 'l', 'o', 'a', 'd'};
    ASSERT_TRUE(oPrinter.SetCrc32PrinterData(u"Guarded", REG_BINARY, abPayload, sizeof abPayload));

    // The stored layout: CRC of the payload, little-endian, then the payload.
    ASSERT_NE(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"Guarded"),
        nullptr);
    ASSERT_EQ(oPrinter.GetPrinterDataSize(), 4 + sizeof abPayload);
    const DWORD dwCrc = Crc32::GetCrc(abPayload, sizeof abPayload, 0xFFFFFFFF);
    EXPECT_EQ(std::memcmp(oPrinter.GetPrinterDataPtr(), &dwCrc, 4), 0);

    BYTE* p = oPrinter.GetCrc32PrinterData(u"Guarded");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(oPrinter.GetCrc32PrinterDataSize(), sizeof abPayload);
    EXPECT_EQ(std::memcmp(p, abPayload, sizeof abPayload), 0);

    const struct
    {
        const char* pszCase;
        std::vector<BYTE> vbStored;
    } aCases[] = {
        {"wrong CRC", {0, 0, 0, 0, 'x'}},
        {"shorter than a CRC", {1, 2, 3}},
        {"one byte", {7}},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ASSERT_TRUE(
            oPrinter
                .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    u"Damaged", REG_BINARY, oCase.vbStored.data(),
                    static_cast<DWORD>(oCase.vbStored.size())));
        EXPECT_EQ(oPrinter.GetCrc32PrinterData(u"Damaged"), nullptr);
        EXPECT_EQ(oPrinter.GetPrinterDataSize(), 0u);
        EXPECT_EQ(oPrinter.GetPrinterDataPtr(), nullptr);
        EXPECT_EQ(oPrinter.GetCrc32PrinterDataSize(), 0u);
    }
    EXPECT_EQ(oPrinter.GetCrc32PrinterData(u"Short"), nullptr);
    EXPECT_EQ(Printer().GetCrc32PrinterData(u"Office", u"Guarded") != nullptr, true)
        << "the name form opens the printer itself";
}

TEST_F(PrinterTest, AFailedWriteIsReportedAsAFailure)
{
    Printer oReader(u"Office", false);  // use rights only
    const BYTE ab[] = {1};
    EXPECT_FALSE(
        oReader
            .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"New", REG_BINARY, ab, 1));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(oReader.SetPrinterDataString(u"New", CVString(u"x")));
    EXPECT_FALSE(oReader.SetCrc32PrinterData(u"New", REG_BINARY, ab, 1));
    EXPECT_FALSE(
        oReader
            .Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"vProdUID"));
    EXPECT_FALSE(
        Printer()
            .Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                u"Nobody", u"PrinterDriverData", u"New", REG_BINARY, ab, 1));
}

TEST_F(PrinterTest, EnumeratesValueAndKeyNamesInOrder)
{
    Printer oPrinter(u"Office", true);
    const BYTE ab[] = {1};
    ASSERT_TRUE(
        oPrinter
            .Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                u"PrinterDriverData\\Sub", u"v", REG_BINARY, ab, 1));
    std::vector<CVString> vs;
    ASSERT_TRUE(
        oPrinter
            .Ombrel_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                oPrinter.GetPrinterHandle(), u"PrinterDriverData", vs));
    ASSERT_EQ(vs.size(), 3u);
    EXPECT_EQ(Text(vs[0]), u"vProdUID");
    EXPECT_EQ(Text(vs[2]), u"Short");
    ASSERT_TRUE(oPrinter.EnumPrinterKeyW(oPrinter.GetPrinterHandle(), u"PrinterDriverData", vs));
    ASSERT_EQ(vs.size(), 1u);
    EXPECT_EQ(Text(vs[0]), u"Sub");
}

TEST_F(PrinterTest, MirroredDataAnswerForValuesThePrinterLacks)
{
    Printer oPrinter(u"Office", true);
    const CVString sPath = Printer::GetRegPathForMirroredPrinterData(oPrinter.GetPrinterHandle());
    ASSERT_FALSE(sPath.IsEmpty());
    EXPECT_FALSE(Printer::IsPrinterDataMirrored(sPath));
    EXPECT_TRUE(
        Printer::SetFlagToEnablePrinterDriverDataMirroring(oPrinter.GetPrinterHandle(), true));
    EXPECT_TRUE(Printer::IsPrinterDataMirrored(sPath));

    HKEY hKey = nullptr;
    ASSERT_EQ(platform::RegistryCreateKey(HKEY_LOCAL_MACHINE,
                                          Text(sPath + u"\\Mirrored\\PrinterDriverData"), 0,
                                          platform::KEY_ALL_ACCESS, &hKey, nullptr),
              ERROR_SUCCESS);
    const BYTE abMirrored[] = {9, 9};
    platform::RegistrySetValue(hKey, u"OnlyMirrored", REG_BINARY, abMirrored, 2);
    platform::RegistryCloseKey(hKey);

    ByteBuffer oData;
    ASSERT_TRUE(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"OnlyMirrored", oData));
    EXPECT_EQ(oData, ByteBuffer(abMirrored, 2));
    ASSERT_TRUE(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"vProdUID", oData))
        << "the printer's own data come first";

    EXPECT_FALSE(
        Printer::SetFlagToEnablePrinterDriverDataMirroring(oPrinter.GetPrinterHandle(), false));
    EXPECT_FALSE(
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"OnlyMirrored", oData));
}

TEST_F(PrinterTest, AFactsScopeReadsTheMirroringFlagOnceUntilTheThreadSetsIt)
{
    Printer oPrinter(u"Office", true);
    const HANDLE h = oPrinter.GetPrinterHandle();
    const CVString sPath = Printer::GetRegPathForMirroredPrinterData(h);
    ASSERT_FALSE(sPath.IsEmpty());
    platform::FaultInjectingRegistryStore oCounting(platform::IRegistryStore::Default());
    platform::IRegistryStore::SetForTesting(&oCounting);
    auto Opens = [&oCounting] {
        return oCounting.GetCallCount(
            platform::FaultInjectingRegistryStore::OperationEnum::OpenKey);
    };
    {
        const PrinterFactsScope oFacts;
        EXPECT_FALSE(Printer::IsPrinterDataMirrored(sPath));
        const int iOpens = Opens();
        EXPECT_FALSE(Printer::IsPrinterDataMirrored(sPath));
        EXPECT_EQ(Opens(), iOpens) << "kept for the span";
        EXPECT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(h, true));
        EXPECT_TRUE(Printer::IsPrinterDataMirrored(sPath)) << "the thread's own change is seen";
    }
    const int iOpens = Opens();
    EXPECT_TRUE(Printer::IsPrinterDataMirrored(sPath));
    EXPECT_GT(Opens(), iOpens) << "without a scope every question reads";
    EXPECT_FALSE(Printer::SetFlagToEnablePrinterDriverDataMirroring(h, false));
    EXPECT_FALSE(Printer::IsPrinterDataMirrored(sPath));
    platform::IRegistryStore::SetForTesting(nullptr);
}

TEST_F(PrinterTest, UserDefaultDevmodeFallsBackToTheSystemDefault)
{
    Printer oPrinter(u"Office", true);
    EXPECT_THROW(Printer::GetRawSystemDefaultDevmode(oPrinter.GetPrinterHandle()),
                 ExceptionPrinterFailure);
    DEVMODEW oDevMode{};
    oDevMode.dmSize = sizeof(DEVMODEW);
    oDevMode.dmCopies = 2;
    platform::PRINTER_INFO_8W o8{&oDevMode};
    ASSERT_TRUE(
        oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 8, reinterpret_cast<BYTE*>(&o8), 0));
    ByteBuffer oUser = Printer::GetRawUserDefaultDevmode(oPrinter.GetPrinterHandle());
    ASSERT_EQ(oUser.size(), sizeof(DEVMODEW));
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(oUser.data())->dmCopies, 2);
}

}  // namespace

namespace
{

TEST_F(PrinterTest, CacheFlagsAreSetUnderTheUsersKeyOfThePrinter)
{
    Printer oPrinter(u"Office", false);
    HKEY hHive = nullptr;
    CVString sKey;
    User::GetCurrentUsersRegKeyNameForPrinter(oPrinter.GetPrinterHandle(), nullptr, hHive, sKey);
    ASSERT_FALSE(sKey.IsEmpty());
    EXPECT_FALSE(
        Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(oPrinter.GetPrinterHandle()))
        << "the answer stays false";
    EXPECT_TRUE(Printer::InvalidatePrintTicketProviderCaches(oPrinter.GetPrinterHandle()));
    RegistryKey oRoot(hHive, false);
    RegistryKey oKey(nullptr, false);
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(oKey, oRoot, sKey, platform::KEY_READ));
    for (const char16_t* pszFlag :
         {u"1stLevelDmMemCacheDirty", u"2ndLevelDmCacheDirty", u"PtPcCachesDirty"})
        EXPECT_EQ(oKey.GetLongValue(pszFlag, 0), 1) << Text(CVString(pszFlag)).size();
}

TEST_F(PrinterTest, AnIppPrinterThatAnswersOnlyItsUserIsAskedAsTheLoggedInUser)
{
    int iRefused = 0;
    platform::SetPrintSystemFaultHookForTesting(
        [&](const PrintSystemCall& o) -> DWORD
        {
            if (o.eCall == PrintSystemCallEnum::GetPrinter && o.dwLevel == 2 &&
                !platform::IsThreadImpersonatingToken())
            {
                ++iRefused;
                return ERROR_ACCESS_DENIED;
            }
            return 0;
        });
    Printer oRemote(u"\\\\http://print.example\\queue", false);
    auto* p = reinterpret_cast<platform::PRINTER_INFO_2W*>(oRemote.GetPrinterInfo(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->pPortName), u"IP_10.1.2.3");
    EXPECT_GE(iRefused, 1);
    EXPECT_FALSE(platform::IsThreadImpersonatingToken()) << "the thread is itself again";

    Printer oLocal(u"Office", false);
    EXPECT_EQ(oLocal.GetPrinterInfo(2), nullptr) << "other printers are not retried";
}

}  // namespace

namespace
{

TEST_F(PrinterTest, PrintProcessorsAreSetOnLocalPrintersOnly)
{
    Printer oPrinter(u"Office", true);
    ASSERT_TRUE(oPrinter.SetPrintProcessorName(oPrinter.GetPrinterHandle(), CVString(u"winprint")));
    EXPECT_TRUE(oPrinter.IsUsingWinPrintPrintProcessor(oPrinter.GetPrinterHandle()));
    EXPECT_TRUE(
        oPrinter.IsPrintProcessorInstalled(CVString(u"WinPrint"), oPrinter.GetPrinterHandle()));
    Printer oRemote(u"\\\\http://print.example\\queue", true);
    EXPECT_FALSE(oRemote.SetPrintProcessorName(oRemote.GetPrinterHandle(), CVString(u"winprint")));
    EXPECT_TRUE(oPrinter.TestWritePermissionToPrinterDataFolder(oPrinter.GetPrinterHandle()));
    EXPECT_FALSE(oPrinter.TestWritePermissionToPrinterDataFolder(INVALID_HANDLE_VALUE));
}

TEST_F(PrinterTest, APrintProcessorRefusedThroughAHandleWithoutDefaultsIsSetWithAllAccess)
{
    // A handle without defaults may not change the printer; the same user
    // may open it with all access, through which the change is made.
    Printer oPrinter(u"Office", false);
    const HANDLE h = oPrinter.GetPrinterHandle();
    ASSERT_TRUE(oPrinter.IsUsingVelkorOmbrelPrintProcessor(h));
    EXPECT_TRUE(oPrinter.SetPrintProcessorName(h, CVString(u"winprint")));
    EXPECT_TRUE(oPrinter.IsUsingWinPrintPrintProcessor(h));
    CVString sName;
    ASSERT_TRUE(oPrinter.GetPrinterName(h, sName));
    EXPECT_EQ(Text(sName), u"Office");
}

TEST_F(PrinterTest, ARefusedChangeOfAnIppPrinterIsRetriedWithTheRecordAsGiven)
{
    // The IPP printer takes changes only from its user; the retry asks for
    // the printer's level 4 first, into the object's buffer, which holds
    // the record being set.
    int cRefused = 0;
    platform::SetPrintSystemFaultHookForTesting(
        [&](const PrintSystemCall& o) -> DWORD
        {
            if (o.eCall != PrintSystemCallEnum::SetPrinter ||
                platform::IsThreadImpersonatingToken())
                return 0;
            ++cRefused;
            return ERROR_ACCESS_DENIED;
        });
    Printer oRemote(u"\\\\http://print.example\\queue", true);
    const HANDLE h = oRemote.GetPrinterHandle();
    auto* p = reinterpret_cast<platform::PRINTER_INFO_2W*>(oRemote.GetPrinterInfo(2));
    ASSERT_NE(p, nullptr);
    std::u16string sComment = u"set by its user";
    p->pComment = sComment.data();
    ASSERT_TRUE(oRemote.SetPrinterInfo(h, 2, reinterpret_cast<BYTE*>(p), 0));
    EXPECT_EQ(cRefused, 1);
    // The record is still the caller's, where it was.
    EXPECT_EQ(oRemote.GetCachedInfoLevel(), 2u);
    EXPECT_EQ(std::u16string(p->pPortName), u"IP_10.1.2.3");
    platform::SetPrintSystemFaultHookForTesting(nullptr);

    Printer oReader(u"\\\\http://print.example\\queue", false);
    auto* pStored = reinterpret_cast<platform::PRINTER_INFO_2W*>(oReader.GetPrinterInfo(2));
    ASSERT_NE(pStored, nullptr);
    EXPECT_EQ(std::u16string(pStored->pComment), u"set by its user");
    EXPECT_EQ(std::u16string(pStored->pPortName), u"IP_10.1.2.3");
    EXPECT_EQ(std::u16string(pStored->pDriverName), u"Velkor Test Driver");
}

}  // namespace

namespace
{

TEST_F(PrinterTest, OpeningAndDevmodeFailuresCarryAnEmptyMessage)
{
    HANDLE hOffice = nullptr;
    ASSERT_EQ(platform::OpenPrinter(u"Office", &hOffice, nullptr), 0u);
    static const struct
    {
        const char* pszCase;
        void (*fnCall)(HANDLE);
    } s_aCases[] = {
        {"constructor", [](HANDLE) { Printer oPrinter(u"Nowhere", false); }},
        {"greatest access",
         [](HANDLE)
         {
             Printer oPrinter;
             oPrinter.CreateGreatestAccessHandleAllowed(u"Nowhere");
         }},
        {"system default DEVMODE",
         [](HANDLE h) { static_cast<void>(Printer::GetRawSystemDefaultDevmode(h)); }},
        {"user default DEVMODE",
         [](HANDLE h) { static_cast<void>(Printer::GetRawUserDefaultDevmode(h)); }},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszCase);
        bool fThrown = false;
        try
        {
            o.fnCall(hOffice);
        }
        catch (const ExceptionPrinterFailure& e)
        {
            fThrown = true;
            EXPECT_TRUE(e.GetExceptionMesage().IsEmpty());
            EXPECT_FALSE(e.GetExceptionLocationFunctionName().IsEmpty());
        }
        EXPECT_TRUE(fThrown);
    }
    platform::ClosePrinter(hOffice);
}

}  // namespace
