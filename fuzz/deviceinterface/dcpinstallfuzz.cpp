// Fuzz target of the unpacking of a compatibility pack: the input is the pack's
// cabinet, a file of a repository folder beside the product-mapping file that
// names the status printer's product. Each input is a forced update of a
// printer whose public DCP folder holds no content yet: the pack is found as
// new, unpacked into the public DCP folder and recorded in the printer's
// version map (the path a downloaded pack takes from the temporary folder).
// Whatever the cabinet holds, nothing appears in a folder above the public DCP
// folder, and the repository's pack stays as it was.
#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "fuzzmachineroot.h"
#include "platform/paths/windowspath.h"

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

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

fs::path Real(const std::u16string& sWindows)
{
    fs::path o;
    Check(platform::MapWindowsPath(sWindows, o) == 0);
    return o;
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("dcpinstall");
    static const std::unique_ptr<qdfuzz::StatusPrinter> s_poPrinter =
        std::make_unique<qdfuzz::StatusPrinter>("Q");
    static const fs::path s_oRepository = Real(kRepository);
    static const fs::path s_oPack = s_oRepository / kPack;
    ProductData& oProduct = *s_poPrinter->Product();
    static const fs::path s_oContent =
        Real(std::u16string(oProduct.GetPublicDCPFolderPath(false).GetView()));
    static const fs::path s_oRoot(std::getenv("QD_MACHINE_ROOT"));
    fs::create_directories(s_oRepository);
    std::ofstream(s_oRepository / "Velkor_Product_Mapping.xml", std::ios::binary)
        << "<Map><Product productId=\"STAT\"><SystemObjectId>1.3.6.1.4.1.99.1"
           "</SystemObjectId></Product></Map>";
    const std::string sPack(pbData, pbData + nSize);
    std::ofstream(s_oPack, std::ios::binary | std::ios::trunc) << sPack;

    // No content yet: the pack is new.
    std::error_code oError;
    fs::remove_all(s_oContent, oError);
    std::vector<std::pair<fs::path, std::set<fs::path>>> voAbove;
    for (fs::path o = s_oContent.parent_path(); o != s_oRoot && o.has_relative_path();
         o = o.parent_path())
        voAbove.emplace_back(o, Entries(o));

    DCPUpdateHandler oHandler(CVString(u"MDL:Velkor Status 1;OID:1.3.6.1.4.1.99.1;"), oProduct,
                              kRepository);
    oHandler.CheckForAndInstallDCPUpdates(true, nullptr);

    for (const auto& [oFolder, setEntries] : voAbove)
    {
        std::set<fs::path> setNow = Entries(oFolder);
        setNow.erase(s_oContent);
        std::set<fs::path> setBefore = setEntries;
        setBefore.erase(s_oContent);
        Check(setNow == setBefore);
    }
    std::ifstream oIn(s_oPack, std::ios::binary);
    Check(std::string(std::istreambuf_iterator<char>(oIn), {}) == sPack);
    return 0;
}
