// The text form of registry trees, for fixtures and for looking at a store.
#pragma once

#include "platform/exports.h"
#include "platform/registry/iregistrystore.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform
{

/// Writes and reads registry trees in the ".reg" text form, UTF-8:
///
///     Windows Registry Editor Version 5.00
///
///     [HKEY_LOCAL_MACHINE\SOFTWARE\Velkor]
///     @="the default value"
///     "Name"="text"                 REG_SZ: text and one terminator, no other
///     "Count"=dword:00000007        REG_DWORD of exactly four bytes
///     "Blob"=hex:01,02,03           REG_BINARY
///     "Big"=hex(b):07,00,00,00,00,00,00,00   any other type and any other
///                                   data: the type number in hex, the bytes
///     "Gone"=-                      (load only) removes the value
///     [-HKEY_LOCAL_MACHINE\SOFTWARE\Old]   (load only) removes the tree
///
/// Every value comes back byte for byte: data that is not exactly what the
/// short forms stand for is written as hex. Inside quotes a backslash and a
/// double quote are escaped with a backslash, and code units below 0x20 and
/// unpaired surrogates are written "\uXXXX"; in a key path between brackets
/// '%', code units below 0x20 and unpaired surrogates are written "%XXXX".
/// Long hex data continues on the next line after ",\". Lines starting with
/// ';' are comments. Keys are written before their values and subkeys, in
/// enumeration order; volatile keys are written like the others.
class QDPLATFORM_API RegistryText final
{
public:
    /// Appends the key sKeyPath with its tree to sText (with the first line).
    static LSTATUS Dump(const IRegistryStore& oStore, std::u16string_view sKeyPath,
                        std::string& sText);

    /// Applies a text: creates the keys, writes the values of each key in one
    /// step, removes what is marked for removal. ERROR_INVALID_DATA for a line
    /// that is not understood (its number, from 1, in *piErrorLine when given);
    /// the lines before it are applied.
    static LSTATUS Load(IRegistryStore& oStore, std::string_view sText,
                        std::size_t* piErrorLine = nullptr);

    RegistryText() = delete;
};

}  // namespace platform
