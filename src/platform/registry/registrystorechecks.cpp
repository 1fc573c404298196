// The checks and answers shared by the registry stores.
#include "platform/registry/registrystorechecks.h"

#include "platform/registry/registryapi.h"

namespace platform::registrystorechecks
{

// Settles requests from the path, the access mask or the names alone, before any store data is
// read or changed. The LSTATUS functions give a final answer, while the two optional ones return
// nullopt to let the caller go on. Rights are tested on the mask that RegistryMapAccess returns,
// not on the raw one.
bool AsksForWriting(REGSAM samDesired)
{
    return (RegistryMapAccess(samDesired) & KEY_WRITING_RIGHTS) != 0;
}

LSTATUS CreateKeyAtUsers(REGSAM samDesired, bool* pfCreated)
{
    // A refusal leaves *pfCreated untouched.
    if (AsksForWriting(samDesired))
        return ERROR_ACCESS_DENIED;
    if (pfCreated != nullptr)
        *pfCreated = false;
    return ERROR_SUCCESS;
}

LSTATUS OpenKeyAtUsers(REGSAM samDesired)
{
    return AsksForWriting(samDesired) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

LSTATUS QueryMultipleValuesAtUsers(std::span<const std::u16string_view> vsNames)
{
    return vsNames.empty() ? ERROR_SUCCESS : ERROR_CANTREAD;
}

std::optional<LSTATUS> RefuseSetValues(const RegistryPath& oPath,
                                       std::span<const RegistryValue> voValues)
{
    // Names are checked before the hive, so an overlong name at HKEY_USERS gives
    // ERROR_INVALID_PARAMETER. A name of exactly s_cchMaxValueName units passes.
    for (const RegistryValue& oValue : voValues)
        if (oValue.sName.size() > RegistryPath::s_cchMaxValueName)
            return ERROR_INVALID_PARAMETER;
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
        return ERROR_ACCESS_DENIED;
    return std::nullopt;
}

std::optional<LSTATUS> RefuseHiveRoots(const RegistryPath& oPath)
{
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users || oPath.IsHiveRoot())
        return ERROR_ACCESS_DENIED;
    return std::nullopt;
}

LSTATUS ParseCopyPaths(std::u16string_view sSourcePath, std::u16string_view sDestinationPath,
                       RegistryPath& oSource, RegistryPath& oDestination)
{
    LSTATUS lResult = RegistryPath::Parse(sSourcePath, oSource);
    // The source's parse error wins, and oDestination is then not written.
    if (lResult == ERROR_SUCCESS)
        lResult = RegistryPath::Parse(sDestinationPath, oDestination);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (oSource.GetHive() == RegistryPath::HiveEnum::Users ||
        oDestination.GetHive() == RegistryPath::HiveEnum::Users)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

}  // namespace platform::registrystorechecks
