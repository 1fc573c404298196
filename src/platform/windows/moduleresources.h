// String and custom resources of modules. A library that carries resources
// (the language libraries of the driver package) exports one C function,
// "QdModuleResources", that returns its resource table; the functions here find
// the table through platform/modules and read it. Other modules have none.
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform
{

/// One string resource: its id and its zero-terminated UTF-16 text.
struct ModuleStringResource
{
    std::uint32_t uiId;
    const char16_t* pszText;
};

/// One custom resource, named by text (pszName) or by integer (uiNameId when
/// pszName is null), of a type named the same two ways.
struct ModuleCustomResource
{
    const char16_t* pszName;
    std::uint32_t uiNameId;
    const char16_t* pszType;
    std::uint32_t uiTypeId;
    const std::uint8_t* pbData;
    std::uint32_t cbData;
};

struct DialogTemplate;  // platform/windows/dialogs.h

/// The table that "QdModuleResources" returns. Stored in built libraries:
/// add fields at the end only; never reorder.
struct ModuleResourceTable
{
    std::uint32_t uiVersion;  ///< 1, or 2 with dialog templates
    std::uint32_t cStrings;
    const ModuleStringResource* paStrings;  ///< ascending by id, no id twice
    std::uint32_t cCustom;
    const ModuleCustomResource* paCustom;
    // Version 2:
    std::uint32_t cDialogs;
    const DialogTemplate* paDialogs;  ///< no id twice
};

/// The signature of the exported "QdModuleResources".
using ModuleResourcesFunction = const ModuleResourceTable* (*)();

/// The name of the exported function.
inline constexpr const char* kModuleResourcesSymbol = "QdModuleResources";

/// The text of string resource `uiId` of a loaded module; nullopt when the
/// module has no table or no such string (ERROR_RESOURCE_NOT_FOUND-like:
/// last error ERROR_FILE_NOT_FOUND), or the handle names no module
/// (ERROR_INVALID_HANDLE). The text lives as long as the module stays loaded.
QDPLATFORM_API std::optional<std::u16string_view> FindStringResource(HMODULE hModule,
                                                                     std::uint32_t uiId);

/// A name or type of a custom resource: text, or an integer when `pszText` is
/// null (the integer form of a resource name).
struct ResourceName
{
    const char16_t* pszText;
    std::uint32_t uiId;
};

/// A custom resource of a loaded module; null (last error
/// ERROR_FILE_NOT_FOUND) when there is none. Names and types given as text
/// compare without regard to case. The record lives as long as the module.
QDPLATFORM_API const ModuleCustomResource* FindCustomResource(HMODULE hModule, ResourceName oName,
                                                              ResourceName oType);

/// Dialog template `iId` of a loaded module (a table of version 2); null
/// (last error ERROR_FILE_NOT_FOUND) when there is none.
QDPLATFORM_API const DialogTemplate* FindDialogResource(HMODULE hModule, int iId);

}  // namespace platform
