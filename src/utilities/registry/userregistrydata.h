// The per-user data operations of the registry: values under a user's driver
// key, read with a default on any failure and written where the key is made.
#pragma once

#include "environment/user.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Static operations on the data area of a `User`: the key "Software\Velkor\"
/// + component + "\" (+ "V5.0\" with the version folder) + subpath under the
/// user's present hive, or, with the spooler's area, the spooler's
/// low-integrity key + subpath. Registry failures never escape: reads answer
/// their default or false, writes answer whether they succeeded (the callers
/// that must not be told drop the answer), removals are silent.
class QDSUPPORT_API UserRegistryData final
{
public:
    UserRegistryData() = delete;

    /// The key path of a subpath in the user's area, or in the spooler's
    /// low-integrity area.
    static CVString BuildRegistryPath(const User& oUser, const CVString& sSubPath,
                                      bool fVersionFolder, bool fSpoolersArea);

    /// The bytes of the value, or a copy of the default when the key cannot be
    /// opened or the value read.
    static ByteBuffer GetBytes(const User& oUser, const CVString& sSubPath, const CVString& sName,
                               const ByteBuffer& oDefault, bool fVersionFolder, bool fSpoolersArea);
    /// The first four bytes of the value as a number, or the default.
    static LONG GetLong(const User& oUser, const CVString& sSubPath, const CVString& sName,
                        LONG lDefault, bool fVersionFolder);
    /// Whether the value exists; false when the key cannot be opened.
    static bool DoesExist(const User& oUser, const CVString& sSubPath, const CVString& sName,
                          bool fVersionFolder, bool fSpoolersArea);

    /// Create the key when missing and write the value (REG_BINARY, REG_SZ,
    /// REG_DWORD); false when that fails.
    static bool StoreBytes(const User& oUser, const CVString& sSubPath, const CVString& sName,
                           const ByteBuffer& oData, bool fVersionFolder);
    static bool StoreString(const User& oUser, const CVString& sSubPath, const CVString& sName,
                            const CVString& sData, bool fVersionFolder);
    static bool StoreLong(const User& oUser, const CVString& sSubPath, const CVString& sName,
                          LONG lData, bool fVersionFolder);

    /// Removes the value; silent.
    static void DeleteValue(const User& oUser, const CVString& sSubPath, const CVString& sName,
                            bool fVersionFolder);
    /// Removes the key when it has no subkeys; silent.
    static void DeleteKey(const User& oUser, const CVString& sSubPath, bool fVersionFolder);
};
