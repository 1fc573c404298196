// Compatibility packs: pack file names, the part-by-part version comparison,
// the printer's version map, and whole updates from the tests' download
// server (manifests and packs made by gcab) and from repository folders.
#include "deviceinterface/dcpupdatehandler.h"

#include "deviceinterface/dcpupdatehandler_testsupport.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/paths/machineroot.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/recordingpresenter.h"
#include "platform/windows/messagewindow.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/printsystemseed_testsupport.h"
#include "support/productdatatrace_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/compression/cabcompressedbuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace
{

using H = DCPUpdateHandler;
using dcptest::SetSetting;
using testfolder::FreshFolder;
using toolrunner::IsToolInstalled;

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

// ---------------------------------------------------------------------------
// Whole updates
// ---------------------------------------------------------------------------

std::filesystem::path Real(const std::u16string& sWindows)
{
    std::filesystem::path o;
    EXPECT_EQ(platform::MapWindowsPath(sWindows, o), 0);
    return o;
}

std::string Narrow(const CVString& s)
{
    std::string sNarrow;
    for (char16_t ch : s.GetView())
        sNarrow.push_back(static_cast<char>(ch));
    return sNarrow;
}

/// The sample printer with its product "STAT", the download server and the
/// settings that point the handler at it.
class DCPPackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IsToolInstalled("gcab"));
        m_oFolder = FreshFolder("dcppack");
        dcptest::PointAt(m_oServer);
        MakePrinter("");
    }

    /// The printer of a product whose models.map has the lines, its driver's
    /// installation completed.
    void MakePrinter(const std::string& sMapLines)
    {
        m_oPrinter.Make(sMapLines, 0, 0);
        Printer oAdmin;
        oAdmin.CreateAllAccessHandle(u"Office");
        PrintDriver::SetInstallationState(oAdmin.GetPrinterHandle(),
                                          PrintDriver::INSTALLATION_COMPLETED);
        ASSERT_EQ(PrintDriver::GetInstallationStateFromHandle(oAdmin.GetPrinterHandle()),
                  PrintDriver::INSTALLATION_COMPLETED);
    }

    ProductData& Product() { return *m_oPrinter.Product(); }

    std::string StatPack(const std::string& sVersion)
    {
        return dcptest::StatPack(m_oFolder, sVersion);
    }

    std::string ProductEntry(const std::string& sId, const std::string& sOid,
                             const std::string& sVersion, const std::string& sFile)
    {
        return dcptest::ProductEntry(m_oServer, sId, sOid, sVersion, sFile);
    }

    void OfferManifest(const std::string& sBody) { dcptest::OfferManifest(m_oServer, sBody); }

    std::u16string ContentFolder() const { return dcptest::StatContentFolder(); }

    std::map<CVString, CVString> StoredVersionMap()
    {
        Printer oHandle(Product().GetAssociatedPrinterHandle());
        ByteBuffer oStored;
        ByteBuffer oExpanded;
        std::map<CVString, CVString> map;
        if (!oHandle
                 .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                     H::s_pszVersionMapValue, oStored))
            return map;
        CabCompressedBuffer::UncompressBuffer(oStored, oExpanded);
        std::uint32_t uiFormat = 0;
        H::ReadVersionMap(oExpanded, uiFormat, map);
        return map;
    }

    DWORD UpdatesPresent()
    {
        Printer oHandle(Product().GetAssociatedPrinterHandle());
        ByteBuffer oValue;
        if (!oHandle
                 .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                     H::s_pszUpdatesPresentValue, oValue) ||
            oValue.size() != 4)
            return 0;
        return static_cast<DWORD>(oValue.getAsLongValue());
    }

    deviceinterfacetest::TestPrinter m_oPrinter;
    dcptest::DownloadServer m_oServer;
    std::filesystem::path m_oFolder;
};

TEST_F(DCPPackTest, TheRepositoryComesFromTheCallerOrTheSetting)
{
    {
        H oHandler(CVString(), Product(), nullptr);
        EXPECT_FALSE(oHandler.IsRepositoryMode());
        EXPECT_EQ(oHandler.GetManifestURL(),
                  CVString(dcptest::Origin(m_oServer) + u"/dcp/3.6_manifest.xml"));
    }
    SetSetting(H::s_pszRepositoryValue, u"NO_DATA");
    EXPECT_FALSE(H(CVString(), Product(), nullptr).IsRepositoryMode());
    SetSetting(H::s_pszRepositoryValue, u"C:\\Repo");
    {
        H oHandler(CVString(), Product(), nullptr);
        EXPECT_TRUE(oHandler.IsRepositoryMode());
        EXPECT_EQ(oHandler.GetRepositoryFolder(), CVString(u"C:\\Repo"));
    }
    H oGiven(CVString(), Product(), u"C:\\Given");
    EXPECT_EQ(oGiven.GetRepositoryFolder(), CVString(u"C:\\Given"));
    // Without a setting the packs come over https.
    SetSetting(H::s_pszBaseURLValue, u"");
    EXPECT_EQ(H(CVString(), Product(), nullptr).GetManifestURL().Left(8), CVString(u"https://"));
}

TEST_F(DCPPackTest, TheManifestListsTheNewPacksOfTheMatchingProduct)
{
    OfferManifest(dcptest::Manifest(
        ProductEntry("AAAA", "1.3.6.1.4.1.99.1", "1.0.0.0", "AAAA_3.6_1.0.0.0.cab") +
        ProductEntry("BBBB", "1.3.6.1.4.1.99.2", "2.0.0.0", "BBBB_3.6_2.0.0.0.cab") +
        ProductEntry("CCCC", "1.3.6.1.4.1.99", "3.0.0.0", "CCCC_3.6_3.0.0.0.cab") +
        ProductEntry("DDDD", "9.9", "1.0.0.0", "..") +
        ProductEntry("EEEE", "9.9", "1.0.0.0", "x.cab?y=1")));
    struct Case
    {
        const char16_t* pszIdentification;
        std::vector<std::string> vsFiles;
    };
    const Case aoCases[] = {
        {u"", {"AAAA_3.6_1.0.0.0.cab", "BBBB_3.6_2.0.0.0.cab", "CCCC_3.6_3.0.0.0.cab"}},
        // The second matches first; the third, which would match too, is
        // never looked at.
        {u"MDL:X;OID:1.3.6.1.4.1.99.2;", {"BBBB_3.6_2.0.0.0.cab"}},
        {u"OID:7.7;", {}},
        // A name that cannot be a file is refused.
        {u"OID:9.9;", {}},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(Narrow(CVString(o.pszIdentification)));
        H oHandler(CVString(o.pszIdentification), Product(), nullptr);
        ASSERT_TRUE(oHandler.DownloadDCPManifest());
        bool fFound = false;
        EXPECT_EQ(oHandler.ParseDCPManifest(fFound, CVString(o.pszIdentification)),
                  !o.vsFiles.empty());
        std::vector<std::string> vsFiles;
        for (const CVString& sUrl : oHandler.GetPackList())
            vsFiles.push_back(Narrow(H::GetFileNameFromURL(sUrl)));
        EXPECT_EQ(vsFiles, o.vsFiles);
    }
}

TEST_F(DCPPackTest, ADownloadedPackIsInstalledRecordedAndFlagged)
{
    OfferManifest(dcptest::Manifest(
        ProductEntry("STAT", "1.3.6.1.4.1.99.1", "5.600.0.0", "STAT_3.6_5.600.0.0.cab")));
    m_oServer.SetRoute("/packs/STAT_3.6_5.600.0.0.cab",
                       fixtureprinter::Route{200, StatPack("5.600.0.0")});
    H oHandler(CVString(), Product(), nullptr);
    ASSERT_TRUE(oHandler.CheckForAndInstallDCPUpdates(true, nullptr));
    EXPECT_EQ(dcptest::ReadAll(Real(ContentFolder() + u"\\V5.0\\STAT\\DCPVersion.txt")),
              "5.600.0.0");
    EXPECT_EQ(StoredVersionMap()[CVString(u"STAT")], CVString(u"5.600.0.0"));
    // No window: the new product data is applied without any user interface.
    EXPECT_EQ(UpdatesPresent(), 3u);
    EXPECT_FALSE(std::filesystem::exists(
        Real(std::u16string(User::GetTempFolderPath().GetView()) + u"STAT_3.6_5.600.0.0.cab")));

    // The same pack again is not new: nothing to install.
    H oAgain(CVString(), Product(), nullptr);
    EXPECT_FALSE(oAgain.CheckForAndInstallDCPUpdates(true, nullptr));
    EXPECT_TRUE(oAgain.GetPackList().empty());
}

TEST_F(DCPPackTest, APrinterOfAProductTheProductDataSetApartIsNotFlagged)
{
    // The printer's product code is "STAT"; only that exact code is set apart.
    // Each case installs a newer pack.
    for (const auto& [pszList, pszVersion, dwFlag] :
         {std::tuple{"XX9, STAT", "5.600.0.0", 0u}, std::tuple{"STA, stat", "5.601.0.0", 3u}})
    {
        SCOPED_TRACE(pszList);
        MakePrinter(std::string("NOUPDATEFLAGPRODUCTS: ") + pszList + "\n");
        const std::string sFile = std::string("STAT_3.6_") + pszVersion + ".cab";
        OfferManifest(
            dcptest::Manifest(ProductEntry("STAT", "1.3.6.1.4.1.99.1", pszVersion, sFile)));
        m_oServer.SetRoute("/packs/" + sFile, fixtureprinter::Route{200, StatPack(pszVersion)});
        H oHandler(CVString(), Product(), nullptr);
        ASSERT_TRUE(oHandler.CheckForAndInstallDCPUpdates(true, nullptr));
        EXPECT_EQ(UpdatesPresent(), dwFlag);
    }
}

/// Switches the product data's trace on and answers what it holds so far.
std::string ProductDataTrace()
{
    productdatatrace::SwitchOn();
    return dcptest::ReadAll(
        Real(std::u16string(User::GetTempFolderPath().GetView()) + u"ProductData.log"));
}

TEST_F(DCPPackTest, PacksComeOnlyFromAServerWhoseCertificateAndNameAreVerified)
{
    const std::string sFile = "STAT_3.6_6.0.0.0.cab";
    const std::string sPack = StatPack("6.0.0.0");
    // Beside the trusted server: a plain one, one whose certificate comes
    // from an authority nobody trusts, and one whose trusted certificate
    // names another host. Each offers the pack at its own address.
    fixtureprinter::TestHttpServer oPlain;
    const fixtureprinter::TestCertificateAuthority oStranger("Stranger CA");
    fixtureprinter::TestHttpsServer oUntrusted(oStranger);
    dcptest::DownloadServer oElsewhere("DNS:elsewhere.test");
    const auto Narrow16 = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
    const std::string sPlain = "http://" + Narrow16(oPlain.Address());
    const auto Offer = [&](fixtureprinter::TestHttpServer& oServer, const std::string& sOrigin)
    {
        oServer.SetRoute("/dcp/3.6_manifest.xml",
                         fixtureprinter::Route{200, dcptest::Manifest(dcptest::ProductEntryAt(
                                                        sOrigin + "/packs/" + sFile, "STAT",
                                                        "1.3.6.1.4.1.99.1", "6.0.0.0"))});
        oServer.SetRoute("/packs/" + sFile, fixtureprinter::Route{200, sPack});
    };
    Offer(oPlain, sPlain);
    Offer(oUntrusted, "https://" + Narrow16(oUntrusted.Address()));
    Offer(oElsewhere, Narrow16(dcptest::Origin(oElsewhere)));
    // The trusted server sends the update to the plain one: a manifest that
    // lists a plain pack, a manifest and a pack that redirect there.
    const std::string sGood = Narrow16(dcptest::Origin(m_oServer));
    m_oServer.SetRoute("/plainpack/3.6_manifest.xml",
                       fixtureprinter::Route{200, dcptest::Manifest(dcptest::ProductEntryAt(
                                                      sPlain + "/packs/" + sFile, "STAT",
                                                      "1.3.6.1.4.1.99.1", "6.0.0.0"))});
    m_oServer.SetRoute("/tohttp/3.6_manifest.xml",
                       fixtureprinter::Route{302, "", 0, "", sPlain + "/dcp/3.6_manifest.xml"});
    m_oServer.SetRoute("/packtohttp/3.6_manifest.xml",
                       fixtureprinter::Route{200, dcptest::Manifest(dcptest::ProductEntryAt(
                                                      sGood + "/moved/" + sFile, "STAT",
                                                      "1.3.6.1.4.1.99.1", "6.0.0.0"))});
    m_oServer.SetRoute("/moved/" + sFile,
                       fixtureprinter::Route{302, "", 0, "", sPlain + "/packs/" + sFile});

    const std::u16string sPlainBase = u"http://" + oPlain.Address();
    struct Case
    {
        const char* pszCase;
        std::u16string sBase;
        const char16_t* pszBundle;  ///< null: the tests' authority
        std::string sLogged;        ///< the address the trace names; empty: none
    };
    const Case aoCases[] = {
        // The trace names the address without its user information.
        {"a plain base address", u"http://user:secret@" + oPlain.Address() + u"/dcp/", nullptr,
         sPlain + "/dcp/3.6_manifest.xml"},
        {"a base address of another scheme", u"ftp://" + oPlain.Address() + u"/dcp/", nullptr,
         "ftp://" + Narrow16(oPlain.Address()) + "/dcp/3.6_manifest.xml"},
        {"a plain pack in a verified manifest", dcptest::Origin(m_oServer) + u"/plainpack/",
         nullptr, sPlain + "/packs/" + sFile},
        {"a manifest that redirects to plain http", dcptest::Origin(m_oServer) + u"/tohttp/",
         nullptr, ""},
        {"a pack that redirects to plain http", dcptest::Origin(m_oServer) + u"/packtohttp/",
         nullptr, ""},
        {"a certificate of an authority nobody trusts",
         u"https://" + oUntrusted.Address() + u"/dcp/", nullptr, ""},
        {"a certificate for another host name", dcptest::Origin(oElsewhere) + u"/dcp/", nullptr,
         ""},
        // Without the setting the system's store decides, which does not
        // hold the tests' authority; a named file that is missing is never
        // replaced by the system's store.
        {"the system's store", dcptest::Origin(m_oServer) + u"/dcp/", u"", ""},
        {"a missing authorities' file", dcptest::Origin(m_oServer) + u"/dcp/",
         u"C:\\ProgramData\\Velkor\\Tests\\none.pem", ""},
    };
    Offer(m_oServer, sGood);
    const std::string sRefused = "compatibility-pack download refused, not an https address: ";
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszCase);
        const std::string sTraceBefore = ProductDataTrace();
        SetSetting(H::s_pszBaseURLValue, o.sBase);
        SetSetting(H::s_pszCABundleValue,
                   o.pszBundle != nullptr ? o.pszBundle : dcptest::s_pszBundle);
        EXPECT_FALSE(H(CVString(), Product(), nullptr).CheckForAndInstallDCPUpdates(true, nullptr));
        EXPECT_FALSE(
            std::filesystem::exists(Real(ContentFolder() + u"\\V5.0\\STAT\\DCPVersion.txt")));
        EXPECT_EQ(StoredVersionMap().count(CVString(u"STAT")), 0u);
        const std::string sTrace = ProductDataTrace().substr(sTraceBefore.size());
        if (o.sLogged.empty())
            EXPECT_EQ(sTrace.find(sRefused), std::string::npos) << sTrace;
        else
            EXPECT_NE(sTrace.find(sRefused + o.sLogged + "\r\n"), std::string::npos) << sTrace;
        EXPECT_EQ(sTrace.find("secret"), std::string::npos) << sTrace;
        // Nothing reached the plain server; the refused certificates ended
        // their handshakes before any request.
        EXPECT_TRUE(oPlain.Requests().empty());
        EXPECT_TRUE(oUntrusted.Requests().empty());
        EXPECT_TRUE(oElsewhere.Requests().empty());
    }

    // The server nobody trusted serves the pack once the setting names its
    // authority.
    dcptest::TrustAuthority(oStranger);
    SetSetting(H::s_pszBaseURLValue, u"https://" + oUntrusted.Address() + u"/dcp/");
    EXPECT_TRUE(H(CVString(), Product(), nullptr).CheckForAndInstallDCPUpdates(true, nullptr));
    EXPECT_EQ(dcptest::ReadAll(Real(ContentFolder() + u"\\V5.0\\STAT\\DCPVersion.txt")), "6.0.0.0");
    EXPECT_EQ(StoredVersionMap()[CVString(u"STAT")], CVString(u"6.0.0.0"));
}

LRESULT PlainProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

TEST_F(DCPPackTest, WithAWindowTheUserSeesProgressFailuresAndIsAskedAboutOtherPrinters)
{
    int iModule = 0;
    WNDCLASSEXW oClass{};
    oClass.lpfnWndProc = PlainProcedure;
    oClass.lpszClassName = u"PackOwner";
    oClass.hInstance = &iModule;
    ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    const HWND hWnd = platform::CreateWindowEx(0, u"PackOwner", u"", 0, 0, 0, 100, 100, nullptr,
                                               nullptr, &iModule, nullptr);
    ASSERT_NE(hWnd, nullptr);
    {
        platform::RecordingPresenter oPresenter;
        // The manifest is missing: a message in a box, after the progress.
        m_oServer.SetRoute("/dcp/3.6_manifest.xml", fixtureprinter::Route{404, ""});
        EXPECT_FALSE(H(CVString(), Product(), nullptr).CheckForAndInstallDCPUpdates(true, hWnd));
        ASSERT_EQ(oPresenter.GetBoxes().size(), 1u);
        EXPECT_EQ(oPresenter.GetBoxes()[0].hOwner, hWnd);
        EXPECT_TRUE(oPresenter.GetBoxes()[0].uiFlags & MB_ICONEXCLAMATION);
        ASSERT_FALSE(oPresenter.GetActivities().empty());
        EXPECT_FALSE(oPresenter.GetActivities().back().bVisible) << "the progress window closed";
    }
    // A second printer of the driver: the user is asked whether they take the
    // update too; the answer chooses the follow-up.
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([printer "Office 2"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
)"));
    struct Case
    {
        const char* pszBase;
        int iAnswer;
        DWORD dwFlag;
        const char* pszVersion;  ///< newer each time
    };
    for (const Case& o : {Case{"/yes/", IDYES, 2, "8.0.0.0"}, Case{"/no/", IDNO, 1, "9.0.0.0"}})
    {
        SCOPED_TRACE(o.pszBase);
        platform::RecordingPresenter oPresenter;
        oPresenter.SetReply(o.iAnswer);
        const std::string sBase = o.pszBase;
        const std::string sFile = "STAT_3.6_" + std::string(o.pszVersion) + ".cab";
        m_oServer.SetRoute(
            sBase + "3.6_manifest.xml",
            fixtureprinter::Route{200, dcptest::Manifest(ProductEntry("STAT", "1.3.6.1.4.1.99.1",
                                                                      o.pszVersion, sFile))});
        m_oServer.SetRoute("/packs/" + sFile, fixtureprinter::Route{200, StatPack(o.pszVersion)});
        SetSetting(H::s_pszBaseURLValue,
                   dcptest::Origin(m_oServer) + std::u16string(sBase.begin(), sBase.end()));
        EXPECT_TRUE(H(CVString(), Product(), nullptr).CheckForAndInstallDCPUpdates(true, hWnd));
        ASSERT_EQ(oPresenter.GetBoxes().size(), 1u);
        EXPECT_TRUE(oPresenter.GetBoxes()[0].uiFlags & MB_YESNO);
        EXPECT_EQ(UpdatesPresent(), o.dwFlag);
    }
    platform::DestroyWindow(hWnd);
    platform::UnregisterClass(u"PackOwner", &iModule);
}

TEST_F(DCPPackTest, TheAutomaticCheckRunsOncePerUserPrinterAndIdentification)
{
    OfferManifest(dcptest::Manifest(""));
    const CVString sIdentification(u"OID:1.3.6.1.4.1.99.1;");
    const auto Requests = [this] { return m_oServer.Requests().size(); };
    H(sIdentification, Product(), nullptr).CheckForAndInstallDCPUpdates(false, nullptr);
    const std::size_t nFirst = Requests();
    EXPECT_FALSE(
        H(sIdentification, Product(), nullptr).CheckForAndInstallDCPUpdates(false, nullptr));
    EXPECT_EQ(Requests(), nFirst) << "the second automatic check stays off the network";
    H(CVString(u"OID:other;"), Product(), nullptr).CheckForAndInstallDCPUpdates(false, nullptr);
    H(sIdentification, Product(), nullptr).CheckForAndInstallDCPUpdates(true, nullptr);
    EXPECT_GT(Requests(), nFirst) << "a forced check runs";
}

TEST_F(DCPPackTest, ABadManifestOrAStalledServerEndsTheUpdateWithoutAnException)
{
    const std::string asManifests[] = {
        "<DCPManifest><Product", "\x01\x02", "<a><Product productId=\"STAT\"/></a>",
        // A product whose content names no pack.
        "<a><Product productId=\"STAT\"><Content version=\"9.0.0.0\"/></Product></a>"};
    for (std::size_t i = 0; i < std::size(asManifests); ++i)
    {
        SCOPED_TRACE(i);
        // Each case on a path of its own: the server keeps the first route.
        const std::string sPath = "/bad" + std::to_string(i) + "/";
        m_oServer.SetRoute(sPath + "3.6_manifest.xml", fixtureprinter::Route{200, asManifests[i]});
        SetSetting(H::s_pszBaseURLValue,
                   dcptest::Origin(m_oServer) + std::u16string(sPath.begin(), sPath.end()));
        H oHandler(CVString(), Product(), nullptr);
        ASSERT_TRUE(oHandler.DownloadDCPManifest());
        EXPECT_FALSE(oHandler.CheckForAndInstallDCPUpdates(true, nullptr));
        EXPECT_TRUE(oHandler.GetPackList().empty());
    }
    SetSetting(H::s_pszBaseURLValue, dcptest::Origin(m_oServer) + u"/dcp/");
    m_oServer.SetRoute("/dcp/3.6_manifest.xml", fixtureprinter::Route{200, "<x/>", 60000});
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(H(CVString(), Product(), nullptr).CheckForAndInstallDCPUpdates(true, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(20))
        << "the low-speed limit ends a stalled download";
}

TEST_F(DCPPackTest, ACabinetMemberOutsideTheFolderIsNeverWritten)
{
    // gcab keeps a member's name as given below its folder: the name
    // "xx\escaped.txt" is turned into "..\escaped.txt" in the cabinet's file
    // table (names are outside the checksummed data blocks).
    std::string sCabinet = dcptest::MakeGcabPack(
        m_oFolder, {{"xx/escaped.txt", "e"}, {"V5.0/STAT/DCPVersion.txt", "7.0.0.0"}});
    const std::size_t i = sCabinet.find("xx\\escaped.txt");
    ASSERT_NE(i, std::string::npos);
    sCabinet.replace(i, 2, "..");
    OfferManifest(dcptest::Manifest(
        ProductEntry("STAT", "1.3.6.1.4.1.99.1", "7.0.0.0", "STAT_3.6_7.0.0.0.cab")));
    m_oServer.SetRoute("/packs/STAT_3.6_7.0.0.0.cab", fixtureprinter::Route{200, sCabinet});
    H(CVString(), Product(), nullptr).CheckForAndInstallDCPUpdates(true, nullptr);
    ASSERT_EQ(m_oServer.Requests().size(), 2u) << "the pack was fetched";
    const std::filesystem::path oOutside = Real(ContentFolder()).parent_path() / "escaped.txt";
    EXPECT_FALSE(std::filesystem::exists(oOutside));
    EXPECT_FALSE(std::filesystem::exists(Real(ContentFolder()) / "escaped.txt"));
}

TEST_F(DCPPackTest, TheRepositorySearchTakesNewPacksOfTheMappedProductAndFollowsNoLink)
{
    const std::filesystem::path oRepo = Real(u"C:\\Repo");
    std::filesystem::create_directories(oRepo / "sub");
    std::ofstream(oRepo / "Velkor_Product_Mapping.xml")
        << "<Map><Product productId=\"OTHR\"><SystemObjectId>1.3.6.1.4.1.99.7</SystemObjectId>"
           "</Product><Product productId=\"STAT\"><SystemObjectId>1.3.6.1.4.1.99.1"
           "</SystemObjectId></Product></Map>";
    const std::string sPack = StatPack("5.700.0.0");
    for (const char* pszName :
         {"STAT_3.6_5.700.0.0.CAB", "STAT_3.5_9.0.0.0.cab", "OTHR_3.6_1.0.0.0.cab",
          // A name that holds a separator of the print system's paths.
          "up\\STAT_3.6_9.0.0.0.cab"})
        std::ofstream(oRepo / pszName, std::ios::binary) << sPack;
    const std::filesystem::path oElsewhere = m_oFolder / "elsewhere";
    std::filesystem::create_directories(oElsewhere);
    std::ofstream(oElsewhere / "STAT_3.6_8.0.0.0.cab", std::ios::binary) << sPack;
    std::filesystem::create_directory_symlink(oElsewhere, oRepo / "link");

    {
        H oHandler(CVString(u"OID:1.3.6.1.4.1.99.1;"), Product(), u"C:\\Repo");
        bool fFound = false;
        EXPECT_TRUE(oHandler.RecursiveDCPSearch(fFound, false));
        ASSERT_EQ(oHandler.GetPackList(),
                  std::vector<CVString>{CVString(u"STAT_3.6_5.700.0.0.CAB")});
    }
    {
        // Any product: every new pack of the platform, but never a name that
        // would read as a path.
        H oHandler(CVString(u"OID:1.3.6.1.4.1.99.1;"), Product(), u"C:\\Repo");
        bool fFound = false;
        EXPECT_TRUE(oHandler.RecursiveDCPSearch(fFound, true));
        for (const CVString& sPack : oHandler.GetPackList())
            EXPECT_LT(sPack.Find(u'\\'), 0) << sPack.ToUtf8();
    }
    {
        // No product in the mapping file: nothing.
        H oHandler(CVString(u"OID:5.5;"), Product(), u"C:\\Repo");
        bool fFound = false;
        EXPECT_FALSE(oHandler.RecursiveDCPSearch(fFound, false));
    }
    H oHandler(CVString(u"OID:1.3.6.1.4.1.99.1;"), Product(), u"C:\\Repo");
    ASSERT_TRUE(oHandler.CheckForAndInstallDCPUpdates(true, nullptr));
    EXPECT_EQ(dcptest::ReadAll(Real(ContentFolder() + u"\\V5.0\\STAT\\DCPVersion.txt")),
              "5.700.0.0");
    EXPECT_TRUE(std::filesystem::exists(oRepo / "STAT_3.6_5.700.0.0.CAB"))
        << "repository packs stay";
}

TEST_F(DCPPackTest, FoldersNamedOnlyOfDotsAndSpacesAreNotSearchedAgain)
{
    // " ." and ". ." name the folder itself (Windows drops trailing dots and
    // spaces): searched, they would list the repository once more at every
    // level, and its pack with it.
    const std::filesystem::path oRepo = Real(u"C:\\Repo");
    std::filesystem::create_directories(oRepo / " ." / ". ." / "..." / " .");
    std::filesystem::create_directories(oRepo / ". .");
    std::ofstream(oRepo / "STAT_3.6_5.700.0.0.cab", std::ios::binary) << StatPack("5.700.0.0");
    {
        H oHandler(CVString(), Product(), u"C:\\Repo");
        bool fFound = false;
        EXPECT_TRUE(oHandler.RecursiveDCPSearch(fFound, true));
        EXPECT_EQ(oHandler.GetPackList(),
                  std::vector<CVString>{CVString(u"STAT_3.6_5.700.0.0.cab")});
    }
    H oHandler(CVString(), Product(), u"C:\\Repo");
    ASSERT_TRUE(oHandler.CheckForAndInstallDCPUpdates(true, nullptr));
    EXPECT_EQ(dcptest::ReadAll(Real(ContentFolder() + u"\\V5.0\\STAT\\DCPVersion.txt")),
              "5.700.0.0");
}

TEST_F(DCPPackTest, AServersContentIsCopiedWhereMissingOrNewer)
{
    const std::u16string sServer = u"C:\\Server";
    const std::u16string sLocal = u"C:\\Local";
    const auto Write = [](const std::u16string& sPath, const std::string& sText)
    {
        const std::filesystem::path o = Real(sPath);
        std::filesystem::create_directories(o.parent_path());
        std::ofstream(o, std::ios::binary) << sText;
    };
    Write(sServer + u"\\DCPVersion.txt", "2.0.0.0");
    Write(sServer + u"\\NEW1\\DCPVersion.txt", "1.0.0.0");
    Write(sServer + u"\\SAME\\DCPVersion.txt", "1.0.0.0");
    Write(sServer + u"\\SAME\\marker", "server");
    Write(sServer + u"\\UPDT\\DCPVersion.txt", "1.1.0.0");
    Write(sLocal + u"\\DCPVersion.txt", "1.0.0.0");
    Write(sLocal + u"\\SAME\\DCPVersion.txt", "1.0.0.0");
    Write(sLocal + u"\\UPDT\\DCPVersion.txt", "1.0.0.0");
    EXPECT_TRUE(H::CopyMissingOrNewDCPContentFromRoot(CVString(sServer), CVString(sLocal)));
    EXPECT_EQ(dcptest::ReadAll(Real(sLocal + u"\\DCPVersion.txt")), "2.0.0.0");
    EXPECT_EQ(dcptest::ReadAll(Real(sLocal + u"\\NEW1\\DCPVersion.txt")), "1.0.0.0");
    EXPECT_EQ(dcptest::ReadAll(Real(sLocal + u"\\UPDT\\DCPVersion.txt")), "1.1.0.0");
    EXPECT_FALSE(std::filesystem::exists(Real(sLocal + u"\\SAME\\marker")));
    // Everything current: nothing copied.
    EXPECT_FALSE(H::CopyMissingOrNewDCPContentFromRoot(CVString(sServer), CVString(sLocal)));
    EXPECT_FALSE(H::CopyMissingOrNewDCPContentFromRoot(CVString(u"C:\\None"), CVString(sLocal)));
}

TEST_F(DCPPackTest, AConnectionTakesItsServersPacksAndGivesItsOwnBack)
{
    // The printer becomes a connection to the print server "printhost", a
    // second machine root below this one.
    const std::u16string sPrintRoot =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print";
    const std::u16string sServerName = u"\\\\printhost";
    std::vector<std::uint8_t> vbServer((sServerName.size() + 1) * 2, 0);
    std::memcpy(vbServer.data(), sServerName.data(), sServerName.size() * 2);
    auto& oStore = platform::IRegistryStore::Default();
    ASSERT_EQ(oStore.SetValue(sPrintRoot + u"\\Printers\\Office", u"ServerName", REG_SZ, vbServer),
              ERROR_SUCCESS);
    oStore.DeleteValue(sPrintRoot, u"ChangeID");  // written around the print system
    const std::filesystem::path oServer = platform::GetMachineRoot() / "servers" / "printhost";
    std::filesystem::create_directories(oServer / "registry");
    // The server's copy of the content folder, as its print$ share shows it.
    const std::filesystem::path oServerContent =
        oServer / "drive-c/Windows/System32/spool/DRIVERS/x64/3/Velkor/Product Data/Public/DCPs" /
        "qdSTATTZ/V5.0";
    const auto Write = [](const std::filesystem::path& o, const std::string& sText)
    {
        std::filesystem::create_directories(o.parent_path());
        std::ofstream(o, std::ios::binary) << sText;
    };
    Write(oServerContent / "STAT/DCPVersion.txt", "5.700.0.0");
    Write(oServerContent / "STAT/qdstat.pdl", "from the server");
    Write(oServerContent / "NEW1/DCPVersion.txt", "1.0.0.0");
    const std::filesystem::path oLocal = Real(ContentFolder() + u"\\V5.0");
    Write(oLocal / "STAT/DCPVersion.txt", "5.600.0.0");
    Write(oServerContent / "STAT/models.map", dcptest::ReadAll(oLocal / "STAT/models.map"));
    {
        SCOPED_TRACE("a content folder of its own: what the server has newer or more");
        H oHandler(CVString(), Product(), nullptr);
        EXPECT_TRUE(oHandler.CheckForAndInstallDCPUpdates(false, nullptr));
        EXPECT_EQ(dcptest::ReadAll(oLocal / "STAT/DCPVersion.txt"), "5.700.0.0");
        EXPECT_EQ(dcptest::ReadAll(oLocal / "STAT/qdstat.pdl"), "from the server");
        EXPECT_EQ(dcptest::ReadAll(oLocal / "NEW1/DCPVersion.txt"), "1.0.0.0");
    }
    {
        SCOPED_TRACE("no content folder: the product's content from the server");
        std::filesystem::remove_all(oLocal);
        H oHandler(CVString(), Product(), nullptr);
        oHandler.CheckForAndInstallDCPUpdates(false, nullptr);
        EXPECT_EQ(dcptest::ReadAll(oLocal / "STAT/qdstat.pdl"), "from the server");
        EXPECT_FALSE(std::filesystem::exists(oLocal / "NEW1"));
    }
    {
        SCOPED_TRACE("a pack installed here goes to the server's folders");
        const std::filesystem::path oRepo = Real(u"C:\\Repo");
        std::filesystem::create_directories(oRepo);
        std::ofstream(oRepo / "Velkor_Product_Mapping.xml")
            << "<Map><Product productId=\"STAT\"><SystemObjectId>1.3.6.1.4.1.99.1"
               "</SystemObjectId></Product></Map>";
        std::ofstream(oRepo / "STAT_3.6_5.800.0.0.CAB", std::ios::binary)
            << dcptest::MakeGcabPack(m_oFolder, {{"V5.0/STAT/DCPVersion.txt", "5.800.0.0"},
                                                 {"V5.0/STAT/qdstat.pdl", "from the pack"}});
        H oHandler(CVString(u"OID:1.3.6.1.4.1.99.1;"), Product(), u"C:\\Repo");
        ASSERT_TRUE(oHandler.CheckForAndInstallDCPUpdates(true, nullptr));
        EXPECT_EQ(dcptest::ReadAll(oLocal / "STAT/DCPVersion.txt"), "5.800.0.0");
        EXPECT_EQ(dcptest::ReadAll(oServerContent / "STAT/DCPVersion.txt"), "5.800.0.0");
        EXPECT_EQ(dcptest::ReadAll(oServerContent / "STAT/qdstat.pdl"), "from the pack");
        // Only the folders of architectures the server has.
        EXPECT_FALSE(
            std::filesystem::exists(oServer / "drive-c/Windows/System32/spool/DRIVERS/W32X86"));
    }
    std::filesystem::remove_all(oServer);
}

TEST_F(DCPPackTest, TheLowPermissionFolderIsGroupWritableAndNeverWorldWritable)
{
    std::filesystem::remove_all(Real(ContentFolder()));
    H oHandler(CVString(), Product(), nullptr);
    EXPECT_TRUE(oHandler.CreateLowPermissionsDCPFolder());
    for (const std::u16string& sFolder : {ContentFolder(), ContentFolder() + u"\\V5.0"})
    {
        struct stat oStat = {};
        ASSERT_EQ(::stat(Real(sFolder).c_str(), &oStat), 0);
        EXPECT_EQ(oStat.st_mode & 07777, 02775u);
    }
    // An unknown group changes nothing and is no failure.
    std::filesystem::remove_all(Real(ContentFolder()));
    SetSetting(H::s_pszFolderGroupValue, u"no-such-group-here");
    EXPECT_TRUE(H(CVString(), Product(), nullptr).CreateLowPermissionsDCPFolder());
    struct stat oStat = {};
    ASSERT_EQ(::stat(Real(ContentFolder() + u"\\V5.0").c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & S_IWOTH, 0u);
}

}  // namespace
