// The fax data file: format, path, reading, writing and the end-of-job trim.
#include "lanfax/faxdatafile/faxdatafile.h"

#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/utf8ini.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

// Keeps a printer's fax job data in a per-user INI file and converts between that file and its
// in-memory contents. BuildPath makes the path a caller hands to Read, Write, Trim and
// AnnouncesRecipients, which share no state but the file itself. Write and Trim follow one order:
// PrepareFile makes the file writable, the sections are changed, then RestrictFile and the
// read-only flag close it again. Recipient types are value identifiers in memory and table indexes
// in the file. The preference functions use the registry and do not touch the file.
constexpr const char16_t* kGeneral = u"General";
constexpr const char16_t* kNote = u"Cover Sheet Note";
constexpr const char16_t* kRecipients = u"Recipients";
constexpr const char16_t* kEmail = u"Confirmation Email";

/// The text as UTF-16LE with its NUL, cut to `cbMax` bytes (the last unit a
/// NUL).
std::u16string TextBlock(const CVString& s, unsigned int cbMax)
{
    // The limit counts the NUL, so 1024 bytes leave room for 511 units of text plus the NUL.
    // `cbMax` must be at least 2, or `cchMax - 1` wraps around.
    std::u16string u(s.GetView());
    const std::size_t cchMax = cbMax / 2;
    if (u.size() + 1 > cchMax)
        u.resize(cchMax - 1);
    u.push_back(u'\0');
    return u;
}

/// Reads a text structure of `cb` bytes; empty when it cannot be read.
CVString ReadText(const UTF8Ini& oIni, const char16_t* pszSection, const char16_t* pszKey,
                  unsigned int cb, const CVString& sPath)
{
    // The buffer rounds an odd `cb` up and adds a spare unit. For `cb` 5 it has 4 units (8 bytes),
    // and the cut to `cb / 2` then keeps the 2 complete ones.
    std::u16string u((cb + 1) / 2 + 1, u'\0');
    if (!oIni.GetPrivateProfileStructW(pszSection, pszKey, u.data(), cb, sPath.GetString()))
        return CVString();
    u.resize(cb / 2);
    const std::size_t iNul = u.find(u'\0');
    if (iNul != std::u16string::npos)
        u.resize(iNul);
    return CVString(u.c_str());
}

// The size is taken after the cut, so it matches the structure and is what Read later passes as
// `cb`. Empty text still stores its NUL, giving a size of 2 rather than 0.
void WriteText(const UTF8Ini& oIni, const char16_t* pszSection, const char16_t* pszSizeKey,
               const char16_t* pszKey, const CVString& s, unsigned int cbMax, const CVString& sPath)
{
    const std::u16string u = TextBlock(s, cbMax);
    oIni.WritePrivateProfileInt(pszSection, pszSizeKey, static_cast<int>(u.size() * 2),
                                sPath.GetString());
    oIni.WritePrivateProfileStructW(pszSection, pszKey, u.data(), static_cast<UINT>(u.size() * 2),
                                    sPath.GetString());
}

/// The mapped real path of the file, or empty.
std::filesystem::path RealFile(const CVString& sPath)
{
    std::filesystem::path o;
    if (platform::MapWindowsPath(std::u16string_view(sPath.GetView()), o) != ERROR_SUCCESS)
        return {};
    return o;
}

/// The folder made and the user's alone, a link at the file's name removed
/// (the file is rewritten whole, never through a link), the file writable.
void PrepareFile(const CVString& sPath)
{
    // The folder must exist before its permissions can be set.
    const int iSlash = sPath.ReverseFind(u'\\');
    if (iSlash > 0)
        OperatingSystem::CreateDirectoryW(sPath.Left(iSlash));
    const std::filesystem::path oReal = RealFile(sPath);
    if (oReal.empty())
        return;
    std::error_code oError;
    std::filesystem::permissions(oReal.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, oError);
    // `symlink_status` looks at the link itself rather than its target, and `remove` deletes only
    // the link. Errors go to `oError` instead of being thrown.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(oReal, oError)))
        std::filesystem::remove(oReal, oError);
    // Write and Trim leave the file read-only, so the flag has to be cleared before the next
    // change.
    if (OperatingSystem::FileExists(sPath))
        OperatingSystem::SetFileReadonlyHidden(sPath, false);
}

/// The file readable and writable by the user alone.
void RestrictFile(const CVString& sPath)
{
    // `permissions` follows links, hence the check that the name is a regular file and not a link.
    // A file that does not exist is also left at that check.
    const std::filesystem::path oReal = RealFile(sPath);
    std::error_code oError;
    if (oReal.empty() ||
        !std::filesystem::is_regular_file(std::filesystem::symlink_status(oReal, oError)))
        return;
    std::filesystem::permissions(
        oReal, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, oError);
}

// Records come from a file, and a field may arrive filled to its last unit. Read treats the fields
// as NUL-terminated, so the last unit is given up: a name of 32 units keeps 31.
void Terminate(FAX_RECIPIENT& o)
{
    o.name[std::size(o.name) - 1] = u'\0';
    o.faxNumber[std::size(o.faxNumber) - 1] = u'\0';
    o.organization[std::size(o.organization) - 1] = u'\0';
    o.voicePhoneNumber[std::size(o.voicePhoneNumber) - 1] = u'\0';
    o.emailAddress[std::size(o.emailAddress) - 1] = u'\0';
}

}  // namespace

// The position in `kTypeTable` is the stored number, so reordering the table would change the
// meaning of existing files. For example, 10645 gives 5.
std::int32_t FaxDataFile::IndexOfType(std::int32_t iValue)
{
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kTypeTable)); ++i)
        if (kTypeTable[i] == iValue)
            return i;
    return 1;
}

// The index may come straight from a file, so both bounds are checked before the table is used: 3
// gives 10446, while -1 and 6 give the personal entry.
std::int32_t FaxDataFile::TypeOfIndex(std::int32_t iIndex)
{
    if (iIndex < 0 || iIndex >= static_cast<std::int32_t>(std::size(kTypeTable)))
        return FAX_RECIPIENT_PERSONAL_ENTRY;
    return kTypeTable[iIndex];
}

CVString FaxDataFile::BuildPath(const CVString& sPrinterName)
{
    // Each unit is split low byte first by hand, so the CRC, and with it the file name, does not
    // depend on the machine's byte order. `B` becomes 42 00.
    std::string sBytes;
    for (char16_t c : sPrinterName.GetView())
    {
        sBytes.push_back(static_cast<char>(c & 0xFF));
        sBytes.push_back(static_cast<char>(c >> 8));
    }
    const unsigned int uCrc = Crc32::GetCrc(reinterpret_cast<const BYTE*>(sBytes.data()),
                                            static_cast<DWORD>(sBytes.size()));
    try
    {
        return CVString::Format(u"%s\\Velkor\\vfd%u.fax",
                                User(u"PrinterDriver").GetUserApplicationDirectory().GetString(),
                                uCrc);
    }
    catch (const ExceptionUserFailure&)
    {
        // This fallback has no `Velkor` folder in its path. Exceptions of other types, and those
        // thrown here, reach the caller.
        return CVString::Format(u"%s\\vfd%u.fax",
                                User(u"PrinterDriver").GetUserProfileDirectory().GetString(), uCrc);
    }
}

bool FaxDataFile::Read(const CVString& sPath, bool fWithRecipients, Contents& oContents)
{
    // Cleared before the first check, so a caller reusing `oContents` sees nothing of an earlier
    // read when the result is false.
    oContents = Contents();
    const UTF8Ini oIni;
    if (sPath.IsEmpty() || !OperatingSystem::FileExists(sPath))
        return false;
    const WCHAR* pszFile = sPath.GetString();
    // A missing version reads as -1 and is refused below like an old one. Versions above 6 are
    // accepted.
    const int iVersion =
        static_cast<int>(oIni.GetPrivateProfileIntW(kGeneral, u"Version", -1, pszFile));
    if (iVersion < kOldestReadableVersion)
        return false;
    // A size of 0 or above the limit only leaves the note empty; the rest of the file is still
    // read.
    const unsigned int cbNote = oIni.GetPrivateProfileIntW(kNote, u"Size", 0, pszFile);
    if (cbNote != 0 && cbNote <= kMaxNoteBytes)
        oContents.sNote = ReadText(oIni, kNote, u"Text", cbNote, sPath);
    if (fWithRecipients)
    {
        // The count comes from a file the filters also read: anything above
        // their limit is refused before a record is allocated.
        const unsigned int uCount = oIni.GetPrivateProfileIntW(kGeneral, u"Recipients", 0, pszFile);
        if (uCount > 0 && uCount <= kMaxRecipients)
        {
            oContents.voRecipients.reserve(uCount);
            for (unsigned int k = 1; k <= uCount; ++k)
            {
                // A fresh zeroed record for each key, so nothing carries over from the one before.
                // A dropped record leaves no gap: if `Recipient_2` is unreadable, `Recipient_3`
                // becomes the second element.
                FAX_RECIPIENT oRecord{};
                const CVString sKey = CVString::Format(u"Recipient_%u", k);
                if (!oIni.GetPrivateProfileStructW(kRecipients, sKey.GetString(), &oRecord,
                                                   sizeof oRecord, pszFile))
                    continue;
                Terminate(oRecord);
                if (oRecord.name[0] == u'\0' || oRecord.faxNumber[0] == u'\0')
                    continue;
                oRecord.recipientType = TypeOfIndex(oRecord.recipientType);
                oContents.voRecipients.push_back(oRecord);
            }
            // Space was reserved for the announced count, up to 10000 records of 504 bytes;
            // dropped records would leave part of it unused.
            oContents.voRecipients.shrink_to_fit();
        }
        oContents.fRecipients = !oContents.voRecipients.empty();
    }
    // Version 5 files are read without confirmation addresses, so `sEmail` stays empty for them.
    if (iVersion > 5)
    {
        const unsigned int cbEmail = oIni.GetPrivateProfileIntW(kEmail, u"EmailLength", 0, pszFile);
        if (cbEmail != 0 && cbEmail <= kMaxEmailBytes)
            oContents.sEmail = ReadText(oIni, kEmail, u"EmailRecipients", cbEmail, sPath);
    }
    return true;
}

bool FaxDataFile::Write(const CVString& sPath, const Contents& oContents)
{
    if (sPath.IsEmpty())
        return false;
    PrepareFile(sPath);
    const UTF8Ini oIni;
    const WCHAR* pszFile = sPath.GetString();
    if (!oIni.WritePrivateProfileInt(kGeneral, u"Version", kVersion, pszFile))
        return false;
    // The first write has created the file, and it is closed to others before the note, names and
    // numbers go in.
    RestrictFile(sPath);
    WriteText(oIni, kNote, u"Size", u"Text", oContents.sNote, kMaxNoteBytes, sPath);
    if (oContents.fRecipients)
    {
        oIni.WritePrivateProfileInt(kGeneral, u"Recipients",
                                    static_cast<int>(oContents.voRecipients.size()), pszFile);
        unsigned int k = 0;
        // Iterates by copy on purpose: the type is replaced by its index for the file, while the
        // caller's contents keep the value identifier.
        for (FAX_RECIPIENT oRecord : oContents.voRecipients)
        {
            oRecord.recipientType = IndexOfType(oRecord.recipientType);
            const CVString sKey = CVString::Format(u"Recipient_%u", ++k);
            oIni.WritePrivateProfileStructW(kRecipients, sKey.GetString(), &oRecord, sizeof oRecord,
                                            pszFile);
        }
    }
    WriteText(oIni, kEmail, u"EmailLength", u"EmailRecipients", oContents.sEmail, kMaxEmailBytes,
              sPath);
    // Must come before the read-only flag, because it sets the owner's write permission again.
    RestrictFile(sPath);
    if (OperatingSystem::FileExists(sPath))
        OperatingSystem::SetFileReadonlyHidden(sPath, true);
    return true;
}

// ReadPreference and StorePreference both take their key from here, so a stored value is found
// again under the same printer.
CVString FaxDataFile::PreferencesKey(const CVString& sPrinterName, HANDLE hPrinter)
{
    return VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter) +
           u"\\FaxPreferences";
}

bool FaxDataFile::ReadPreference(const CVString& sPrinterName, HANDLE hPrinter,
                                 const char16_t* pszName, bool fDefault)
{
    return User(u"PrinterDriver")
        .GetUserDataBooleanFromRegistry(PreferencesKey(sPrinterName, hPrinter), pszName, fDefault,
                                        true);
}

bool FaxDataFile::StorePreference(const CVString& sPrinterName, HANDLE hPrinter,
                                  const char16_t* pszName, bool fValue)
{
    return User(u"PrinterDriver")
        .StoreUserDataBooleanInRegistry(PreferencesKey(sPrinterName, hPrinter), pszName, false,
                                        fValue, true);
}

void FaxDataFile::Trim(const CVString& sPath, bool fKeepRecipients, bool fKeepNote, bool fKeepEmail)
{
    if (sPath.IsEmpty() || !OperatingSystem::FileExists(sPath))
        return;
    // Needed before the deletion too, as the file is normally read-only at this point.
    PrepareFile(sPath);
    if (!fKeepRecipients && !fKeepNote && !fKeepEmail)
    {
        OperatingSystem::DeleteFileW(sPath);
        return;
    }
    const UTF8Ini oIni;
    const WCHAR* pszFile = sPath.GetString();
    if (!fKeepRecipients)
    {
        // With the count at 0, Read and AnnouncesRecipients see no recipients; the null key name
        // then removes the records' whole section.
        oIni.WritePrivateProfileInt(kGeneral, u"Recipients", 0, pszFile);
        oIni.WritePrivateProfileStringW(kRecipients, nullptr, nullptr, pszFile);
    }
    // Emptying stores a lone NUL with size 2, which Read turns back into an empty string.
    if (!fKeepNote)
        WriteText(oIni, kNote, u"Size", u"Text", CVString(), kMaxNoteBytes, sPath);
    if (!fKeepEmail)
        WriteText(oIni, kEmail, u"EmailLength", u"EmailRecipients", CVString(), kMaxEmailBytes,
                  sPath);
    RestrictFile(sPath);
    OperatingSystem::SetFileReadonlyHidden(sPath, true);
}

bool FaxDataFile::AnnouncesRecipients(const CVString& sPath)
{
    // Looks at the count alone, not at the version or the records. A count of 3 with unreadable
    // records gives true here, while Read would leave `fRecipients` false.
    return !sPath.IsEmpty() && OperatingSystem::FileExists(sPath) &&
           UTF8Ini().GetPrivateProfileIntW(kGeneral, u"Recipients", 0, sPath.GetString()) != 0;
}
