// Key paths and names of the registry store: parsing a full key path into its
// hive and components, and the comparison of names without regard to case.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// A full key path taken apart. Names compare by their upper-cased code units
/// (the simple upper-case mapping of the Basic Multilingual Plane, never into
/// ASCII from outside it), so "Kéy" and "KÉY" are one key; spelling is kept.
class QDPLATFORM_API RegistryPath final
{
public:
    /// Which hive a path is in.
    enum class HiveEnum
    {
        Machine,  ///< HKEY_LOCAL_MACHINE (and HKEY_CLASSES_ROOT below it)
        Users,    ///< HKEY_USERS itself, the list of user hives
        User,     ///< HKEY_USERS\<user>, and HKEY_CURRENT_USER resolved
    };

    /// Longest key name component, in code units.
    static constexpr std::size_t s_cchMaxKeyName = 255;
    /// Longest value name, in code units.
    static constexpr std::size_t s_cchMaxValueName = 16383;

    /// Parses sFullPath. "HKEY_CURRENT_USER" becomes the hive of the calling
    /// thread's effective user; "HKEY_CLASSES_ROOT" becomes the machine's
    /// "SOFTWARE\Classes". ERROR_BAD_PATHNAME for an unknown root or an empty
    /// component, ERROR_INVALID_PARAMETER for a component that is too long.
    static LSTATUS Parse(std::u16string_view sFullPath, RegistryPath& oPath);

    /// The canonical text of the path: "HKEY_LOCAL_MACHINE\..." or
    /// "HKEY_USERS\<user>\...", components spelt as parsed.
    std::u16string ToString() const;

    HiveEnum GetHive() const { return m_eHive; }
    const std::u16string& GetUser() const { return m_sUser; }
    const std::vector<std::u16string>& GetComponents() const { return m_vsComponents; }
    bool IsHiveRoot() const { return m_vsComponents.empty(); }

    /// Upper case of one code unit.
    static char16_t FoldChar(char16_t ch);
    /// Upper case of a name, code unit by code unit.
    static std::u16string Fold(std::u16string_view sName);
    /// Whether two names are one name for the store.
    static bool NamesEqual(std::u16string_view s1, std::u16string_view s2);
    /// Orders names as enumeration does: by their upper-cased code units.
    static int CompareNames(std::u16string_view s1, std::u16string_view s2);

    /// Makes any text usable as one key name: '%' becomes "%25", a backslash
    /// "%5C", code units below 0x20 "%" and two hex digits, so that a name taken
    /// from outside can never reach another key. An empty text becomes "%".
    static std::u16string EscapeKeyName(std::u16string_view sText);
    /// The inverse of EscapeKeyName for the escapes it writes.
    static std::u16string UnescapeKeyName(std::u16string_view sName);

private:
    HiveEnum m_eHive = HiveEnum::Machine;
    std::u16string m_sUser;                      ///< for HiveEnum::User
    std::vector<std::u16string> m_vsComponents;  ///< below the hive root
};

}  // namespace platform
