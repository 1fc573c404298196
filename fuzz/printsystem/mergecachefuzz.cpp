// Fuzz target of the merge caches' second level as a merge reads it back:
// its slot file and its index in the registry, which the user's programs
// may write. A DEVMODE is merged through DocumentProperties (which stores
// the merged DEVMODE in the second level), the input damages what was
// stored, the first level is made stale, and the same DEVMODE is merged
// again, so that the second level's reader meets the damage. The first byte
// chooses the printer (bit 0) and whether the DEVMODE is the printer's
// merged one or has the input's tail written over it (bit 2, as in
// devmode_merge_fuzz: its own length is the second byte); then
//   what     one byte: 0 the slot file's bytes from an offset, 1 the slot
//            file cut to a length, 2 an entry's record value ("I..._C..._T..."),
//            3 its "Created", 4 its "Last", 5 its "Hits", 6 a new entry
//   offset   two bytes (the slot file's offset or length, or the entry, as a
//            number modulo the entries)
//   bytes    the rest
// Whatever the cache holds, the merge answers a DEVMODE that fits its
// buffer and merges again.
#include "platform/core/eventcounters.h"
#include "platform/registry/registryapi.h"
#include "printsystemfuzz.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using printsystemfuzz::Check;

std::vector<std::u16string> SubKeys(HKEY hKey)
{
    std::vector<std::u16string> vs;
    for (DWORD i = 0;; ++i)
    {
        WCHAR achName[512];
        DWORD cch = 512;
        if (platform::RegistryEnumKey(hKey, i, achName, &cch) != ERROR_SUCCESS)
            break;
        vs.emplace_back(achName, cch);
    }
    return vs;
}

/// The per-user area of HKEY_LOCAL_MACHINE that holds the users' printer keys.
constexpr std::u16string_view kLowIntegrityKey = u"Software\\Velkor\\PrinterDriver\\V5.0\\Low";

/// The keys below `sPath` named "MergedDms" (one per user and printer).
void FindMergeCacheKeys(const std::u16string& sPath, int iDepth,
                        std::vector<std::u16string>& vsFound)
{
    HKEY hKey = nullptr;
    if (iDepth > 4 || platform::RegistryOpenKey(HKEY_LOCAL_MACHINE, sPath, platform::KEY_READ,
                                                &hKey) != ERROR_SUCCESS)
        return;
    const std::vector<std::u16string> vsSubKeys = SubKeys(hKey);
    platform::RegistryCloseKey(hKey);
    for (const std::u16string& s : vsSubKeys)
    {
        const std::u16string sChild = sPath.empty() ? s : sPath + u"\\" + s;
        if (s == u"MergedDms")
            vsFound.push_back(sChild);
        else
            FindMergeCacheKeys(sChild, iDepth + 1, vsFound);
    }
}

/// The slot files of the second level below the machine root.
std::vector<std::filesystem::path> SlotFiles()
{
    std::vector<std::filesystem::path> vo;
    std::error_code oError;
    const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
    Check(pszRoot != nullptr);
    for (std::filesystem::recursive_directory_iterator it(pszRoot, oError), itEnd;
         !oError && it != itEnd; it.increment(oError))
    {
        const std::string sName = it->path().filename().string();
        if (sName.rfind("l2c_", 0) == 0 && it->path().extension() == ".tmp")
            vo.push_back(it->path());
    }
    return vo;
}

void DamageSlotFile(bool fCut, std::size_t iAt, const std::uint8_t* pb, std::size_t cb)
{
    for (const std::filesystem::path& oFile : SlotFiles())
    {
        std::string s;
        {
            std::ifstream oIn(oFile, std::ios::binary);
            s.assign(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
        }
        if (fCut)
        {
            s.resize(std::min(s.size(), iAt));
        }
        else
        {
            iAt = s.empty() ? 0 : iAt % s.size();
            if (s.size() < iAt + cb)
                s.resize(iAt + cb);
            std::copy(pb, pb + cb, s.begin() + static_cast<std::ptrdiff_t>(iAt));
        }
        std::ofstream(oFile, std::ios::binary | std::ios::trunc)
            .write(s.data(), static_cast<std::streamsize>(s.size()));
    }
}

void DamageIndex(const std::u16string& sCacheKey, std::uint8_t bWhat, std::size_t iEntry,
                 const std::uint8_t* pb, std::size_t cb)
{
    HKEY hEntries = nullptr;
    if (platform::RegistryCreateKey(HKEY_LOCAL_MACHINE, sCacheKey + u"\\2ndLevel", 0,
                                    platform::KEY_ALL_ACCESS, &hEntries, nullptr) != ERROR_SUCCESS)
        return;
    std::vector<std::u16string> vsEntries = SubKeys(hEntries);
    std::u16string sEntry;
    if (bWhat == 6 || vsEntries.empty())
        sEntry = u"1A2B-3C4D";
    else
        sEntry = vsEntries[iEntry % vsEntries.size()];
    HKEY hEntry = nullptr;
    if (platform::RegistryCreateKey(hEntries, sEntry, 0, platform::KEY_ALL_ACCESS, &hEntry,
                                    nullptr) == ERROR_SUCCESS)
    {
        // Texts as UTF-16LE units of the input's bytes; "Hits" as its bytes.
        std::u16string sText(pb, pb + cb);
        const std::u16string_view sName = bWhat == 3   ? u"Created"
                                          : bWhat == 4 ? u"Last"
                                          : bWhat == 5 ? u"Hits"
                                                       : std::u16string_view(sEntry);
        if (bWhat == 5)
            platform::RegistrySetValue(hEntry, sName, REG_DWORD, pb, static_cast<DWORD>(cb));
        else
            platform::RegistrySetValue(hEntry, sName, REG_SZ,
                                       reinterpret_cast<const BYTE*>(sText.c_str()),
                                       static_cast<DWORD>((sText.size() + 1) * sizeof(char16_t)));
        platform::RegistryCloseKey(hEntry);
    }
    platform::RegistryCloseKey(hEntries);
}

/// Raises the first level's invalidation counter of the user's printer key,
/// so that every bucket of the first level empties.
void MakeFirstLevelStale(const std::u16string& sCacheKey)
{
    const std::u16string sPrinterKey = sCacheKey.substr(0, sCacheKey.rfind(u'\\'));
    HKEY hKey = nullptr;
    if (platform::RegistryCreateKey(HKEY_LOCAL_MACHINE, sPrinterKey, 0, platform::KEY_ALL_ACCESS,
                                    &hKey, nullptr) != ERROR_SUCCESS)
        return;
    static DWORD s_dwCounter = 0x1000;
    ++s_dwCounter;
    platform::RegistrySetValue(hKey, u"1stLevelDmMemCacheDirty", REG_DWORD,
                               reinterpret_cast<const BYTE*>(&s_dwCounter), sizeof s_dwCounter);
    platform::RegistryCloseKey(hKey);
}

/// The merges the second level answered (its slot file and index read and
/// found sound) and the first level answered (the cached DEVMODE copied out),
/// as the plug-in library counts them.
struct Reach
{
    std::uint64_t uLevel2 = 0;
    std::uint64_t uLevel1 = 0;

    static Reach Now()
    {
        return {platform::GetEventCount("devmode merge answered by level 2"),
                platform::GetEventCount("devmode merge answered by level 1")};
    }
};

/// With QD_FUZZ_EXPECT_REACH set (the corpus replay's check), the run fails
/// at its end unless the second level answered a merge and the first level
/// answered a repeat merge: a corpus whose inputs never reach the slot file's
/// reader would otherwise pass for fuzzing it.
void CheckReachAtExit()
{
    static const Reach s_oStart = Reach::Now();
    if (std::getenv("QD_FUZZ_EXPECT_REACH") == nullptr)
        return;
    std::atexit(
        []
        {
            const Reach oEnd = Reach::Now();
            const std::uint64_t uLevel2 = oEnd.uLevel2 - s_oStart.uLevel2;
            const std::uint64_t uLevel1 = oEnd.uLevel1 - s_oStart.uLevel1;
            std::fprintf(stderr, "merges answered: level 2 %llu, level 1 %llu\n",
                         static_cast<unsigned long long>(uLevel2),
                         static_cast<unsigned long long>(uLevel1));
            if (uLevel2 == 0 || uLevel1 == 0)
                std::_Exit(1);
        });
}

/// Merges the DEVMODE; the merged one, empty when the merge refused it.
std::vector<BYTE> Merge(HANDLE hPrinter, const std::vector<BYTE>& vbIn)
{
    const LONG lSize = platform::DocumentProperties(hPrinter, nullptr, nullptr, 0, nullptr, 0, 0);
    Check(lSize > 0);
    std::vector<BYTE> vbOut(static_cast<std::size_t>(lSize), 0);
    std::vector<BYTE> vbExact(vbIn);
    const LONG lResult = platform::DocumentProperties(
        hPrinter, nullptr, reinterpret_cast<DEVMODEW*>(vbOut.data()),
        static_cast<DWORD>(vbOut.size()),
        vbExact.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(vbExact.data()),
        static_cast<DWORD>(vbExact.size()), platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER);
    if (lResult <= 0)
        return {};
    const auto* poOut = reinterpret_cast<const DEVMODEW*>(vbOut.data());
    Check(static_cast<std::size_t>(poOut->dmSize) + poOut->dmDriverExtra <= vbOut.size());
    return vbOut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    printsystemfuzz::EnsurePrintSystem();
    static const bool s_fChecked = (CheckReachAtExit(), true);
    (void)s_fChecked;
    if (nSize < 5)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    const std::size_t iPrinter = bFlags & 1;
    HANDLE hPrinter = printsystemfuzz::Printer(iPrinter);
    printsystemfuzz::SetContext(false);
    // The DEVMODE: the merged one, or with the input's overlay of the
    // second byte's length over it.
    const std::size_t cbOverlay =
        (bFlags & 4) != 0 ? std::min<std::size_t>(pbData[1], nSize - 5) : 0;
    const std::vector<BYTE> vbDevmode =
        cbOverlay != 0 ? printsystemfuzz::DevmodeOf(pbData + 2, cbOverlay, true, iPrinter)
                       : printsystemfuzz::MergedDevmode(iPrinter);
    const std::uint8_t* pb = pbData + 2 + cbOverlay;
    const std::size_t cb = static_cast<std::size_t>(pbData + nSize - pb);
    const std::uint8_t bWhat = pb[0] % 7;
    const std::size_t iAt = std::size_t{pb[1]} << 8 | pb[2];

    if (Merge(hPrinter, vbDevmode).empty())
        return 0;
    // Searched until both printers' keys are known.
    static std::vector<std::u16string> s_vsCacheKeys;
    if (s_vsCacheKeys.size() < std::size(printsystemfuzz::kaPrinters))
    {
        s_vsCacheKeys.clear();
        FindMergeCacheKeys(std::u16string(kLowIntegrityKey), 0, s_vsCacheKeys);
    }
    if (bWhat <= 1)
        DamageSlotFile(bWhat == 1, iAt, pb + 3, cb - 3);
    for (const std::u16string& sCacheKey : s_vsCacheKeys)
    {
        if (bWhat > 1)
            DamageIndex(sCacheKey, bWhat, iAt, pb + 3, cb - 3);
        MakeFirstLevelStale(sCacheKey);
    }
    const std::vector<BYTE> vbMerged = Merge(hPrinter, vbDevmode);
    if (!vbMerged.empty())
        Check(!Merge(hPrinter, vbMerged).empty());
    return 0;
}
