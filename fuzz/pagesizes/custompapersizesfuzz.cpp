// Fuzz target of the user's named custom paper sizes as the page-size
// catalogue loads them (PageSizeDictionary's constructor outside the
// spooler). The input is a list of sizes, each
//   name length  one byte, then that many bytes, each a unit of the key's
//                name (a byte of 0x80 or more stands for the unit 0x100 more,
//                so that names outside Latin-1 are reached)
//   width        a type byte and four bytes (the value's type is REG_DWORD,
//   length       REG_SZ or REG_BINARY as the type byte % 3 says, the four
//   metric       bytes its data; a type byte of 3 or more as % 3 with only
//                the first two bytes)
//   paper number a type byte and four bytes, the size's value under
//                "Generated Custom Form Ids" (none for 0xFF)
// until the input ends; the first byte of the input chooses whether the
// counter "Next Custom Form Id" is written from the next four bytes (bit 0).
// Whatever the registry holds, the catalogue loads without an exception,
// every named custom size has a positive size and a paper number of 0 or
// from 10000, and its name maps to a key name that maps back to it and
// reaches no other key.
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "environment/user.h"
#include "fuzzsupport.h"
#include "platform/registry/registryapi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using qdfuzz::Check;

class Input
{
public:
    Input(const std::uint8_t* pb, std::size_t cb) : m_pb(pb), m_pbEnd(pb + cb) {}
    bool Empty() const { return m_pb == m_pbEnd; }
    std::size_t Left() const { return static_cast<std::size_t>(m_pbEnd - m_pb); }
    std::uint8_t Byte() { return Empty() ? 0 : *m_pb++; }
    std::vector<BYTE> Bytes(std::size_t cb)
    {
        cb = std::min(cb, Left());
        std::vector<BYTE> vb(m_pb, m_pb + cb);
        m_pb += cb;
        return vb;
    }

private:
    const std::uint8_t* m_pb;
    const std::uint8_t* m_pbEnd;
};

HKEY CreateKey(HKEY hHive, const std::u16string& sPath)
{
    HKEY h = nullptr;
    Check(platform::RegistryCreateKey(hHive, sPath, 0, platform::KEY_ALL_ACCESS, &h, nullptr) ==
          ERROR_SUCCESS);
    return h;
}

/// One value of the input: its type byte, then four bytes (two for a type
/// byte of 3 or more).
void WriteValue(HKEY hKey, std::u16string_view sName, Input& oInput)
{
    const std::uint8_t bType = oInput.Byte();
    static constexpr DWORD s_adwTypes[] = {REG_DWORD, REG_SZ, REG_BINARY};
    const std::vector<BYTE> vb = oInput.Bytes(bType >= 3 ? 2 : 4);
    platform::RegistrySetValue(hKey, sName, s_adwTypes[bType % 3], vb.data(),
                               static_cast<DWORD>(vb.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("custompapersizes");
    if (nSize == 0)
        return 0;
    const User oUser(CVString(u"PrinterDriver"));
    const HKEY hHive = oUser.GetHKEY();
    const std::u16string sBase(oUser.GetCurrentUserBasePath(false).GetView());
    const std::u16string sSizes = sBase + PageSizeDictionary::s_pszCustomPaperSizesKey;
    const std::u16string sIds = sBase + PageSizeDictionary::s_pszGeneratedCustomFormIdsKey;
    platform::RegistryDeleteTree(hHive, sSizes);
    platform::RegistryDeleteTree(hHive, sIds);
    HKEY hSizes = CreateKey(hHive, sSizes);
    HKEY hIds = CreateKey(hHive, sIds);

    Input oInput(pbData + 1, nSize - 1);
    if ((pbData[0] & 1) != 0)
    {
        const std::vector<BYTE> vb = oInput.Bytes(4);
        platform::RegistrySetValue(hIds, PageSizeDictionary::s_pszNextCustomFormIdValue, REG_DWORD,
                                   vb.data(), static_cast<DWORD>(vb.size()));
    }
    std::vector<CVString> vsNames;
    while (!oInput.Empty())
    {
        std::u16string sKeyName;
        for (const BYTE b : oInput.Bytes(oInput.Byte()))
            sKeyName.push_back(b < 0x80 ? b : static_cast<char16_t>(0x100 + b));
        HKEY hSize = nullptr;
        if (platform::RegistryCreateKey(hSizes, sKeyName, 0, platform::KEY_ALL_ACCESS, &hSize,
                                        nullptr) != ERROR_SUCCESS)
        {
            oInput.Bytes(20);
            continue;
        }
        WriteValue(hSize, PageSizeDictionary::s_pszWidthValue, oInput);
        WriteValue(hSize, PageSizeDictionary::s_pszLengthValue, oInput);
        WriteValue(hSize, PageSizeDictionary::s_pszIsMetricUnitsValue, oInput);
        platform::RegistryCloseKey(hSize);
        const CVString sName = PageSizeDictionary::GetCustomSizeNameFromKeyName(CVString(sKeyName));
        vsNames.push_back(sName);
        const CVString sIdName = PageSizeDictionary::GetCustomSizeFormIdValueName(sName);
        if (!sIdName.IsEmpty() && !oInput.Empty())
            WriteValue(hIds, sIdName.GetView(), oInput);
    }
    platform::RegistryCloseKey(hSizes);
    platform::RegistryCloseKey(hIds);

    const PageSizeDictionary oCatalogue(nullptr, false);
    for (const PageSizeDictionaryEntry* po :
         oCatalogue.GetPageSizeEntryRefs(DataModelIds::PST_VELKOR_CUSTOM))
    {
        Check(po->GetWidth().GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS) > 0);
        Check(po->GetLength().GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS) > 0);
        Check(po->GetMsId() == 0 || po->GetMsId() >= PageSizeDictionary::s_iFirstCustomFormId);
    }
    for (const CVString& sName : vsNames)
    {
        const CVString sKey = PageSizeDictionary::GetCustomSizeKeyName(sName);
        Check(sKey.IsEmpty() == sName.IsEmpty());
        if (sKey.IsEmpty())
            continue;
        Check(sKey.Find(u'\\') < 0 && sKey.Compare(u".") != 0 && sKey.Compare(u"..") != 0);
        Check(PageSizeDictionary::GetCustomSizeNameFromKeyName(sKey).Compare(sName) == 0);
    }
    return 0;
}
