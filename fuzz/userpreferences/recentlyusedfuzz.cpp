// Fuzz target of the recently-used lists as the registry gives them back: the
// user's "MRU<k>" values may hold any bytes (any type, odd lengths, no
// terminator, embedded NULs). The first byte chooses the list; the rest,
// split at each 0xFF byte, are the values MRU0, MRU1, ... A read gives at
// most ten entries, a use puts its value first, and a cleared list reads
// empty.
#include "environment/user.h"
#include "fuzzmachineroot.h"
#include "utilities/utilitiesdll/mrureaderwriter.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

struct List
{
    std::int32_t iFeature;
    const char16_t* pszSubKey;
};

// Every list of the driver, and one feature without a list.
constexpr List s_aLists[] = {
    {177, u"MediaDescription"},
    {174, u"MediaColor"},
    {175, u"MediaType"},
    {2196, u"OrderedStock"},
    {437, u"MediaSize"},
    {2178, u"JobName"},
    {2177, u"SenderName"},
    {2176, u"RecipientName"},
    {467, u"SaveName"},
    {721, u"SaveLocation"},
    {541, u"SaveBackgroundForm"},
    {573, u"MediaName"},
    {138, u"UserTRC"},
    {244, u"DefaultUserId"},
    {71, u"UseBackgroundForm"},
    {46, u"NoList"},
};

const CVString kPrinter(u"Office");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("recentlyused");
    if (nSize == 0)
        return 0;
    const List& oList = s_aLists[pbData[0] % std::size(s_aLists)];
    const auto eFeature = static_cast<DataModelIds::tagFeatureEnum>(oList.iFeature);
    const User oUser(CVString(u"PrinterDriver"));
    const CVString sKey = VelkorUtilities::ConvertPrinterNameToRegistryKey(kPrinter, nullptr) +
                          u"\\" + oList.pszSubKey;
    oUser.DeleteUserKeyInRegistry(sKey, true);

    const std::uint8_t* pb = pbData + 1;
    const std::uint8_t* const pbEnd = pbData + nSize;
    for (std::uint32_t k = 0; k < 12 && pb <= pbEnd; ++k)
    {
        const std::uint8_t* const pbStop = std::find(pb, pbEnd, 0xFF);
        oUser.StoreUserDataBytesInRegistry(sKey, VelkorUtilities::formatString(u"MRU%u", k), false,
                                           ByteBuffer(pb, pbStop), true);
        pb = pbStop + 1;
    }

    MRUReaderWriter oLists;
    oLists.Initialize(kPrinter, nullptr);
    std::vector<CVString> vsRead;
    oLists.GetMostRecentlyUsedStrings(eFeature, vsRead);
    Check(vsRead.size() <= 10);
    for (const CVString& s : vsRead)
        Check(!s.IsEmpty());

    // The last value read used again, then a new one: each comes first.
    for (const CVString& sUsed :
         {vsRead.empty() ? CVString(u"x") : vsRead.back(), CVString(u"new")})
    {
        oLists.UpdateMostRecentlyUsedValues(eFeature, sUsed);
        std::vector<CVString> vsAfter;
        oLists.GetMostRecentlyUsedStrings(eFeature, vsAfter);
        Check(vsAfter.size() <= 10);
        Check(oList.iFeature == 46 || (!vsAfter.empty() && vsAfter.front() == sUsed));
    }
    oLists.ClearMostRecentlyUsedValues(eFeature);
    std::vector<CVString> vsCleared;
    oLists.GetMostRecentlyUsedStrings(eFeature, vsCleared);
    Check(vsCleared.empty());
    return 0;
}
