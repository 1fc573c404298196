// Fuzz target of the unpacking of a compatibility pack: the input is the pack's
// cabinet, twice. First a file of a repository folder beside the
// product-mapping file that names the status printer's product; then a
// download, served by an HTTPS server of this process on a loopback port beside
// a manifest that offers it for the product (the update loads the network
// library by name). Each is a forced update of a printer whose public DCP
// folder holds no content yet: the pack is found as new, unpacked into the
// public DCP folder and recorded in the printer's version map. Whatever the
// cabinet holds, nothing appears in a folder above the public DCP folder, the
// repository's pack stays as it was and the downloaded one is removed.
#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "environment/user.h"
#include "fuzzsupport.h"
#include "support/fixtureprinter/httpsserver_testsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using qdfuzz::Check;
using qdfuzz::RealPath;

constexpr const char16_t* kRepository = u"C:\\DCPFuzz\\Repository";
constexpr const char* kPack = "STAT_3.6_9.0.0.0.cab";

std::set<fs::path> Entries(const fs::path& oFolder)
{
    std::set<fs::path> set;
    std::error_code oError;
    for (fs::directory_iterator it(oFolder, oError), itEnd; !oError && it != itEnd;
         it.increment(oError))
        set.insert(it->path());
    return set;
}

/// A forced update of the printer from `pszRepository` (null: the download
/// server), its public DCP folder `oContent` emptied first; nothing appears
/// in the folders above it.
void Update(ProductData& oProduct, const fs::path& oContent, const char16_t* pszRepository)
{
    static const fs::path s_oRoot(std::getenv("QD_MACHINE_ROOT"));
    std::error_code oError;
    fs::remove_all(oContent, oError);
    std::vector<std::pair<fs::path, std::set<fs::path>>> voAbove;
    for (fs::path o = oContent.parent_path(); o != s_oRoot && o.has_relative_path();
         o = o.parent_path())
        voAbove.emplace_back(o, Entries(o));

    DCPUpdateHandler oHandler(CVString(u"MDL:Velkor Status 1;OID:1.3.6.1.4.1.99.1;"), oProduct,
                              pszRepository);
    oHandler.CheckForAndInstallDCPUpdates(true, nullptr);

    for (const auto& [oFolder, setEntries] : voAbove)
    {
        std::set<fs::path> setNow = Entries(oFolder);
        setNow.erase(oContent);
        std::set<fs::path> setBefore = setEntries;
        setBefore.erase(oContent);
        Check(setNow == setBefore);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("dcpinstall");
    static const fixtureprinter::TestCertificateAuthority s_oAuthority;
    static fixtureprinter::TestHttpsServer s_oServer(s_oAuthority);
    static const std::unique_ptr<qdfuzz::StatusPrinter> s_poPrinter = []
    {
        s_oServer.KeepNoRequests();
        auto po = std::make_unique<qdfuzz::StatusPrinter>("Q");
        qdfuzz::PointDcpUpdatesAt(s_oServer.Address(), s_oAuthority.CertificatePem());
        const std::u16string sAddress = s_oServer.Address();
        s_oServer.SetRoute(
            "/dcp/3.6_manifest.xml",
            fixtureprinter::Route{200,
                                  "<?xml version=\"1.0\"?><DCPManifest><Product productId=\"STAT\">"
                                  "<SystemObjectId>1.3.6.1.4.1.99.1</SystemObjectId><Content "
                                  "version=\"9.0.0.0\"><FileURL>https://" +
                                      std::string(sAddress.begin(), sAddress.end()) + "/packs/" +
                                      kPack + "</FileURL></Content></Product></DCPManifest>"});
        return po;
    }();
    static const fs::path s_oRepository = RealPath(kRepository);
    static const fs::path s_oPack = s_oRepository / kPack;
    ProductData& oProduct = *s_poPrinter->Product();
    static const fs::path s_oContent =
        RealPath(std::u16string(oProduct.GetPublicDCPFolderPath(false).GetView()));
    static const fs::path s_oDownloaded =
        RealPath(std::u16string(User::GetTempFolderPath().GetView()) + u"STAT_3.6_9.0.0.0.cab");
    fs::create_directories(s_oRepository);
    std::ofstream(s_oRepository / "Velkor_Product_Mapping.xml", std::ios::binary)
        << "<Map><Product productId=\"STAT\"><SystemObjectId>1.3.6.1.4.1.99.1"
           "</SystemObjectId></Product></Map>";
    const std::string sPack(pbData, pbData + nSize);
    std::ofstream(s_oPack, std::ios::binary | std::ios::trunc) << sPack;

    Update(oProduct, s_oContent, kRepository);
    std::ifstream oIn(s_oPack, std::ios::binary);
    Check(std::string(std::istreambuf_iterator<char>(oIn), {}) == sPack);

    s_oServer.SetRoute(std::string("/packs/") + kPack, fixtureprinter::Route{200, sPack});
    Update(oProduct, s_oContent, nullptr);
    Check(!fs::exists(s_oDownloaded));
    // The downloads' connections end before the fuzzer checks the input for
    // leaks.
    s_oServer.WaitForIdle(2000);
    return 0;
}
