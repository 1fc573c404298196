// Reading the resource table that a module exports.
#include "platform/windows/moduleresources.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/windows/dialogs.h"

#include <algorithm>

namespace platform
{

namespace
{

// The module's table; null with last error when it has none. A table of an
// unknown version is not read.
const ModuleResourceTable* TableOf(HMODULE hModule)
{
    if (hModule == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // GetProcAddress can fail in two ways. An unknown module keeps its ERROR_INVALID_HANDLE; any
    // other failure means a module without resources and becomes ERROR_FILE_NOT_FOUND.
    void* pvFunction = GetProcAddress(hModule, kModuleResourcesSymbol);
    if (pvFunction == nullptr)
    {
        if (GetLastError() != ERROR_INVALID_HANDLE)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const auto pfnTable = reinterpret_cast<ModuleResourcesFunction>(pvFunction);
    const ModuleResourceTable* poTable = pfnTable();
    // Only version 0 is refused. Higher versions pass because fields are added only at the end, so
    // the known ones keep their places.
    if (poTable == nullptr || poTable->uiVersion < 1)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return poTable;
}

// Both sides must be of the same kind: text never matches an integer, so the name u"5" does not
// find id 5. When both are text, the ids are ignored.
bool SameName(const char16_t* pszText, std::uint32_t uiId, const ResourceName& oName)
{
    if (oName.pszText == nullptr || pszText == nullptr)
        return oName.pszText == nullptr && pszText == nullptr && uiId == oName.uiId;
    return CompareUpperCase(pszText, oName.pszText) == 0;
}

}  // namespace

std::optional<std::u16string_view> FindStringResource(HMODULE hModule, std::uint32_t uiId)
{
    const ModuleResourceTable* poTable = TableOf(hModule);
    if (poTable == nullptr)
        return std::nullopt;
    const ModuleStringResource* const pBegin = poTable->paStrings;
    const ModuleStringResource* const pEnd = pBegin + poTable->cStrings;
    // The binary search relies on ascending ids and yields the first id not below the key. With
    // 10, 20, 30, key 25 lands on 30 and is rejected below; key 40 lands on `pEnd`, which must be
    // ruled out before it is read.
    const ModuleStringResource* const pFound =
        std::lower_bound(pBegin, pEnd, uiId,
                         [](const ModuleStringResource& oEntry, std::uint32_t uiKey)
                         { return oEntry.uiId < uiKey; });
    if (pFound == pEnd || pFound->uiId != uiId || pFound->pszText == nullptr)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    // The view points into the module's own memory; nothing is copied.
    return std::u16string_view(pFound->pszText);
}

const ModuleCustomResource* FindCustomResource(HMODULE hModule, ResourceName oName,
                                               ResourceName oType)
{
    const ModuleResourceTable* poTable = TableOf(hModule);
    if (poTable == nullptr)
        return nullptr;
    // Custom resources have no promised order, so they are searched one by one and the first match
    // wins.
    for (std::uint32_t i = 0; i < poTable->cCustom; ++i)
    {
        const ModuleCustomResource& oEntry = poTable->paCustom[i];
        if (SameName(oEntry.pszName, oEntry.uiNameId, oName) &&
            SameName(oEntry.pszType, oEntry.uiTypeId, oType))
            return &oEntry;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

const DialogTemplate* FindDialogResource(HMODULE hModule, int iId)
{
    const ModuleResourceTable* poTable = TableOf(hModule);
    if (poTable == nullptr)
        return nullptr;
    // A version 1 table ends before the dialog fields, so they must not be touched without this
    // check.
    if (poTable->uiVersion >= 2)
    {
        for (std::uint32_t i = 0; i < poTable->cDialogs; ++i)
        {
            if (poTable->paDialogs[i].iTemplateId == iId)
                return &poTable->paDialogs[i];
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

}  // namespace platform
