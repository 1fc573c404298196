// Fuzz target of the compatibility-pack folders of a print server or a
// repository: the input describes a folder tree, one entry a line:
//   "path/"         a folder
//   "path=text"     a file of that text
//   "path>target"   a link: to "outside" (a folder beside the tree, with a
//                   pack and a version of its own) or to a path of the tree
// with "/" between the parts of a path; a path starting with "~" is made in
// the local content folder instead of the tree. Any other byte of a name is
// kept, a "\" among them; the parts "." and ".." and empty parts are dropped.
// The tree is a server's DCP root whose content is copied into the local
// folder where missing or newer, and a repository folder searched for new
// packs, for the status printer's product and for any product. Nothing is
// written outside the local folder, the outside folder is never changed, and
// every listed pack is a plain file name.
#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using qdfuzz::Check;
using qdfuzz::RealPath;

constexpr const char16_t* kTree = u"C:\\DCPFuzz\\Tree";
constexpr const char16_t* kLocal = u"C:\\DCPFuzz\\Local";
constexpr std::size_t kMaxEntries = 64;
constexpr std::size_t kMaxParts = 8;

/// The parts of an entry's path, without empty parts, "." and "..".
std::vector<std::string> Parts(std::string_view sPath)
{
    std::vector<std::string> vs;
    while (!sPath.empty())
    {
        const std::size_t i = sPath.find('/');
        const std::string_view sPart = sPath.substr(0, i);
        if (!sPart.empty() && sPart != "." && sPart != ".." && sPart.size() < 100)
            vs.emplace_back(sPart);
        if (i == std::string_view::npos)
            break;
        sPath.remove_prefix(i + 1);
    }
    return vs.size() > kMaxParts ? std::vector<std::string>() : vs;
}

fs::path Below(const fs::path& oBase, const std::vector<std::string>& vsParts)
{
    fs::path o = oBase;
    for (const std::string& s : vsParts)
        o /= s;
    return o;
}

void Build(std::string_view sInput, const fs::path& oTree, const fs::path& oLocal,
           const fs::path& oOutside)
{
    std::size_t nEntries = 0;
    while (!sInput.empty() && nEntries++ < kMaxEntries)
    {
        const std::size_t iEnd = sInput.find('\n');
        std::string_view sLine = sInput.substr(0, iEnd);
        sInput.remove_prefix(iEnd == std::string_view::npos ? sInput.size() : iEnd + 1);
        fs::path oBase = oTree;
        if (!sLine.empty() && sLine[0] == '~')
        {
            oBase = oLocal;
            sLine.remove_prefix(1);
        }
        const std::size_t iMark = sLine.find_first_of("=>");
        const std::vector<std::string> vsParts = Parts(sLine.substr(0, iMark));
        if (vsParts.empty())
            continue;
        const fs::path oPath = Below(oBase, vsParts);
        std::error_code oError;
        fs::create_directories(oPath.parent_path(), oError);
        if (iMark == std::string_view::npos)
        {
            if (sLine.back() == '/')
                fs::create_directories(oPath, oError);
            continue;
        }
        const std::string_view sValue = sLine.substr(iMark + 1);
        if (sLine[iMark] == '=')
        {
            std::ofstream(oPath, std::ios::binary) << sValue;
            continue;
        }
        const std::vector<std::string> vsTarget = Parts(sValue);
        fs::create_directory_symlink(sValue == "outside" ? oOutside : Below(oTree, vsTarget), oPath,
                                     oError);
    }
}

/// Every file and folder below `oFolder` (links not followed), with the
/// bytes of each file.
std::set<std::string> Listing(const fs::path& oFolder)
{
    std::set<std::string> set;
    std::error_code oError;
    for (fs::recursive_directory_iterator it(oFolder, oError), itEnd; !oError && it != itEnd;
         it.increment(oError))
    {
        std::string sEntry = it->path().string();
        if (it->is_regular_file(oError))
        {
            std::ifstream oIn(it->path(), std::ios::binary);
            sEntry += '=' + std::string(std::istreambuf_iterator<char>(oIn), {});
        }
        set.insert(sEntry);
    }
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("dcpfolders");
    static const std::unique_ptr<qdfuzz::StatusPrinter> s_poPrinter =
        std::make_unique<qdfuzz::StatusPrinter>("Q");
    static const fs::path s_oTree = RealPath(kTree);
    static const fs::path s_oLocal = RealPath(kLocal);
    static const fs::path s_oFuzz = s_oTree.parent_path();
    static const fs::path s_oOutside = s_oFuzz / "Outside";
    std::error_code oError;
    fs::remove_all(s_oTree, oError);
    fs::remove_all(s_oLocal, oError);
    fs::create_directories(s_oTree);
    fs::create_directories(s_oLocal);
    fs::create_directories(s_oOutside / "STAT");
    std::ofstream(s_oOutside / "DCPVersion.txt", std::ios::binary) << "1.0.0.0";
    std::ofstream(s_oOutside / "STAT" / "DCPVersion.txt", std::ios::binary) << "1.0.0.0";
    std::ofstream(s_oOutside / "STAT_3.6_9.0.0.0.cab", std::ios::binary) << "MSCF";
    const std::set<std::string> setOutside = Listing(s_oOutside);

    Build(std::string_view(reinterpret_cast<const char*>(pbData), nSize), s_oTree, s_oLocal,
          s_oOutside);
    const std::set<std::string> setTree = Listing(s_oTree);

    DCPUpdateHandler::CopyMissingOrNewDCPContentFromRoot(CVString(kTree), CVString(kLocal));
    Check(Listing(s_oOutside) == setOutside);
    for (const fs::directory_entry& oEntry : fs::directory_iterator(s_oFuzz))
        Check(oEntry.path() == s_oTree || oEntry.path() == s_oLocal || oEntry.path() == s_oOutside);

    for (const bool fAnyProduct : {false, true})
    {
        DCPUpdateHandler oHandler(CVString(u"MDL:Velkor Status 1;OID:1.3.6.1.4.1.99.1;"),
                                  *s_poPrinter->Product(), kTree);
        bool fFound = false;
        oHandler.RecursiveDCPSearch(fFound, fAnyProduct);
        for (const CVString& sPack : oHandler.GetPackList())
            Check(!sPack.IsEmpty() && sPack.Find(u'\\') < 0 && sPack.Find(u'/') < 0);
    }
    // Reading the tree leaves it as it was.
    Check(Listing(s_oTree) == setTree);
    return 0;
}
