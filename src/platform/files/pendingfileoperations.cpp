// The restart-time file operations list in the machine's registry.
#include "platform/files/pendingfileoperations.h"

#include "platform/registry/registryapi.h"

#include <vector>

namespace platform
{

namespace
{

constexpr std::u16string_view s_sKey = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr std::u16string_view s_sValue = u"PendingFileRenameOperations";

// The texts of a REG_MULTI_SZ, in order; an empty text inside the list is
// kept (it is the target of a deletion), the list's final terminator is not.
std::vector<std::u16string> SplitMultiString(const std::vector<BYTE>& vbData)
{
    std::vector<std::u16string> vsTexts;
    const std::size_t cUnits = vbData.size() / 2;
    std::u16string sText;
    for (std::size_t i = 0; i < cUnits; ++i)
    {
        const char16_t ch = static_cast<char16_t>(vbData[2 * i] | (vbData[2 * i + 1] << 8));
        if (ch != 0)
        {
            sText += ch;
            continue;
        }
        vsTexts.push_back(sText);
        sText.clear();
    }
    if (!sText.empty())
        vsTexts.push_back(sText);
    return vsTexts;
}

LSTATUS ReadList(HKEY hKey, std::vector<std::u16string>& vsTexts)
{
    DWORD dwType = 0;
    DWORD cbData = 0;
    LSTATUS lStatus = RegistryQueryValue(hKey, s_sValue, &dwType, nullptr, &cbData);
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    std::vector<BYTE> vbData(cbData);
    lStatus = RegistryQueryValue(hKey, s_sValue, &dwType, vbData.data(), &cbData);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    vbData.resize(cbData);
    if (dwType == REG_MULTI_SZ)
        vsTexts = SplitMultiString(vbData);
    // A list of two texts per operation: a final empty target is one of them,
    // the list's own terminator is not.
    if (vsTexts.size() % 2 == 1 && vsTexts.back().empty())
        vsTexts.pop_back();
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS DeleteFileAtRestart(std::u16string_view sWindowsPath)
{
    const bool fAbsolute = sWindowsPath.size() >= 3 && sWindowsPath[1] == u':' &&
                           (sWindowsPath[2] == u'\\' || sWindowsPath[2] == u'/');
    if (!fAbsolute)
        return ERROR_INVALID_NAME;
    HKEY hKey = nullptr;
    LSTATUS lStatus = RegistryCreateKey(HKEY_LOCAL_MACHINE, s_sKey, 0,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE, &hKey, nullptr);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    std::vector<std::u16string> vsTexts;
    lStatus = ReadList(hKey, vsTexts);
    if (lStatus == ERROR_SUCCESS)
    {
        if (vsTexts.size() % 2 == 1)
            vsTexts.emplace_back();
        vsTexts.push_back(u"\\??\\" + std::u16string(sWindowsPath));
        vsTexts.emplace_back();
        std::vector<BYTE> vbData;
        for (const std::u16string& sText : vsTexts)
        {
            for (const char16_t ch : sText)
            {
                vbData.push_back(static_cast<BYTE>(ch & 0xFF));
                vbData.push_back(static_cast<BYTE>(ch >> 8));
            }
            vbData.push_back(0);
            vbData.push_back(0);
        }
        vbData.push_back(0);
        vbData.push_back(0);
        lStatus = RegistrySetValue(hKey, s_sValue, REG_MULTI_SZ, vbData.data(),
                                   static_cast<DWORD>(vbData.size()));
    }
    RegistryCloseKey(hKey);
    return lStatus;
}

LSTATUS GetPendingFileOperations(
    std::vector<std::pair<std::u16string, std::u16string>>& voOperations)
{
    voOperations.clear();
    HKEY hKey = nullptr;
    LSTATUS lStatus = RegistryOpenKey(HKEY_LOCAL_MACHINE, s_sKey, KEY_QUERY_VALUE, &hKey);
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    std::vector<std::u16string> vsTexts;
    lStatus = ReadList(hKey, vsTexts);
    RegistryCloseKey(hKey);
    for (std::size_t i = 0; i + 1 < vsTexts.size(); i += 2)
        voOperations.emplace_back(vsTexts[i], vsTexts[i + 1]);
    return lStatus;
}

}  // namespace platform
