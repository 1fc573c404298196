// The category table and its two maps.
#include "utilities/debuggingandexceptions/debugmessagecategoryhelper.h"

#include "utilities/debuggingandexceptions/debugmessagemanager.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <atomic>
#include <map>

namespace
{

// The names in bit order: the name of bit n is s_apszCategoryNames[n].
constexpr const char16_t* s_apszCategoryNames[] = {
    u"errors",
    u"msgbeep",
    u"tracemsg",
    u"vmsg",
    u"perf",
    u"psrdll",
    u"pclrdll",
    u"uicomdll",
    u"guidll",
    u"coredll",
    u"utildll",
    u"qdstepadll",
    u"wfiddll",
    u"qdstepbdll",
    u"renutildll",
    u"commdll",
    u"lanfax",
    u"apwdll",
    u"opbreg",
    u"multiplexer",
    u"instmanager",
    u"ptpcdll",
    u"xpsfilterdlls",
    u"vdrvrinstlr",
    u"datamodel",
    u"devmode",
    u"utils",
    u"dictinfra",
    u"observer",
    u"xmlparse",
    u"criticalsec",
    u"constraint",
    u"devintfc",
    u"vjobtracker",
    u"flow",
    u"registry",
    u"attrbytes",
    u"errinfra",
    u"thread",
    u"entry",
    u"xlators",
    u"specpage",
    u"attributes",
    u"attrdump",
    u"attradv",
    u"compress",
    u"xmlconstraint",
    u"transactions",
    u"transactors",
    u"bctestbed",
    u"qdstepcdll",
    u"asynch_http",
    u"proc_threads",
    u"namedpaper",
    u"featchangedbg",
    u"cbrs",
    u"constraintverbose",
    u"vbds",
    u"trayhandler",
    u"pclxlemitter",
    u"cjpeg",
    u"constraintexecutioncontext",
};
static_assert(std::size(s_apszCategoryNames) == 62, "62 named categories");

// Orders names by their UTF-16 code units.
struct OrdinalLess
{
    bool operator()(const CVString& s1, const CVString& s2) const { return s1.Compare(s2) < 0; }
};

// The maps of the helper: name to mask, and mask to the name as stored in the
// first map. Built once, then only read.
struct CategoryMaps
{
    std::map<CVString, std::uint64_t, OrdinalLess> m_smapCategoryNamesToBitMask;
    std::map<std::uint64_t, const CVString*> m_smapCategoryBitMaskToNamesPtr;
    std::atomic<bool> m_sfMapsInitialized{false};
    const CVString m_scsEmptyString;
};

CategoryMaps& Maps()
{
    static CategoryMaps* const s_poMaps = new CategoryMaps();  // lives through exit
    return *s_poMaps;
}

// Appends as much of pszPiece as fits, keeping the text terminated.
void AppendTruncating(char16_t* pszBuffer, std::size_t cchBuffer, const char16_t* pszPiece)
{
    std::size_t cchUsed = 0;
    while (cchUsed < cchBuffer && pszBuffer[cchUsed] != u'\0')
        ++cchUsed;
    if (cchUsed >= cchBuffer)
        return;  // no terminator inside the buffer: nothing can be added
    while (*pszPiece != u'\0' && cchUsed + 1 < cchBuffer)
        pszBuffer[cchUsed++] = *pszPiece++;
    pszBuffer[cchUsed] = u'\0';
}

}  // namespace

void DebugMessageCategoryHelper::EnsureMappingsAreInitialized()
{
    CategoryMaps& oMaps = Maps();
    if (oMaps.m_sfMapsInitialized.load(std::memory_order_acquire))
        return;
    OwnedCriticalResource oLock(DebugMessageManager::GetCriticalResourceRef(), __FILE__, __LINE__,
                                false);
    if (!oMaps.m_sfMapsInitialized.load(std::memory_order_relaxed))
        InitializeCategoryMappings();
}

void DebugMessageCategoryHelper::InitializeCategoryMappings()
{
    CategoryMaps& oMaps = Maps();
    for (std::size_t i = 0; i < std::size(s_apszCategoryNames); ++i)
        oMaps.m_smapCategoryNamesToBitMask.emplace(s_apszCategoryNames[i], std::uint64_t{1} << i);
    oMaps.m_smapCategoryNamesToBitMask.emplace(u"all", DebugMessageCategories::s_uiAll);
    for (const auto& [sName, uiMask] : oMaps.m_smapCategoryNamesToBitMask)
        oMaps.m_smapCategoryBitMaskToNamesPtr.emplace(uiMask, &sName);  // the first one stays
    oMaps.m_sfMapsInitialized.store(true, std::memory_order_release);
}

const CVString& DebugMessageCategoryHelper::GetCategoryString(std::uint64_t uiMask)
{
    EnsureMappingsAreInitialized();
    const CategoryMaps& oMaps = Maps();
    const auto it = oMaps.m_smapCategoryBitMaskToNamesPtr.find(uiMask);
    return it == oMaps.m_smapCategoryBitMaskToNamesPtr.end() ? oMaps.m_scsEmptyString : *it->second;
}

std::uint64_t DebugMessageCategoryHelper::GetCategoryFromString(const CVString& sName)
{
    EnsureMappingsAreInitialized();
    const CategoryMaps& oMaps = Maps();
    const auto it = oMaps.m_smapCategoryNamesToBitMask.find(sName);
    return it == oMaps.m_smapCategoryNamesToBitMask.end() ? 0 : it->second;
}

void DebugMessageCategoryHelper::AddCategoryStringsToBuffer(
    const DebugMessageCategories& oCategories, char16_t* pszBuffer, std::size_t cchBuffer)
{
    if (pszBuffer == nullptr || cchBuffer == 0)
        return;
    EnsureMappingsAreInitialized();
    AppendTruncating(pszBuffer, cchBuffer, u"[");
    for (const auto& [sName, uiMask] : Maps().m_smapCategoryNamesToBitMask)
    {
        if (uiMask == DebugMessageCategories::s_uiAll || (uiMask & oCategories.GetMask()) == 0)
            continue;
        AppendTruncating(pszBuffer, cchBuffer, u" ");
        AppendTruncating(pszBuffer, cchBuffer, sName.GetString());
    }
    AppendTruncating(pszBuffer, cchBuffer, u" ] ");
}
