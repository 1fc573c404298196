// Fuzz target of the registry's text form: the input is a ".reg" text, as a
// fixture or a seed file of the print system brings it. Loaded into a store
// in memory it is applied or refused at a line; whatever it left in the
// store below each hive root dumps to a text that loads into a fresh store and dumps again to the
// same text.
#include "platform/registry/registrytext.h"
#include "platform/testing/memoryregistrystore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

constexpr std::u16string_view s_asRoots[] = {u"HKLM", u"HKU"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const std::string_view sText(reinterpret_cast<const char*>(pbData), nSize);
    platform::MemoryRegistryStore oStore;
    std::size_t iLine = 0;
    const LSTATUS lLoad = platform::RegistryText::Load(oStore, sText, &iLine);
    Check(lLoad == ERROR_SUCCESS || iLine >= 1);

    // Each key below a hive root (the roots themselves are not keys a text
    // may create) with its tree.
    for (const std::u16string_view sRoot : s_asRoots)
    {
        std::u16string sName;
        for (DWORD dwIndex = 0; oStore.EnumKey(sRoot, dwIndex, sName) == ERROR_SUCCESS; ++dwIndex)
        {
            const std::u16string sKey = std::u16string(sRoot) + u"\\" + sName;
            std::string sDump;
            if (platform::RegistryText::Dump(oStore, sKey, sDump) != ERROR_SUCCESS)
                continue;
            platform::MemoryRegistryStore oAgain;
            std::size_t iAgainLine = 0;
            Check(platform::RegistryText::Load(oAgain, sDump, &iAgainLine) == ERROR_SUCCESS);
            std::string sSecond;
            Check(platform::RegistryText::Dump(oAgain, sKey, sSecond) == ERROR_SUCCESS);
            Check(sSecond == sDump);
        }
    }
    return 0;
}
