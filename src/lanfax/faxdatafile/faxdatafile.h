// FaxDataFile: the per-user, per-printer file in which a fax job's
// recipients, cover-sheet note and confirmation addresses wait between the
// fax dialog and print time. The XPS filters read the same file.
#pragma once

#include "lanfax/ldapphonebook/faxrecipient.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <iterator>
#include <vector>

/// An INI file through `UTF8Ini` (structures in its encoding):
///   [General]            "Version" (6 is written; below 5 is not read),
///                        "Recipients" (the number of recipient records)
///   [Cover Sheet Note]   "Size" (bytes of "Text": min(chars x 2 + 2, 32766)),
///                        "Text" (structure: the note in UTF-16LE with its NUL)
///   [Recipients]         "Recipient_1" ... (structures of 504 bytes)
///   [Confirmation Email] "EmailLength" (min(chars x 2 + 2, 1024)),
///                        "EmailRecipients" (structure: UTF-16LE with its NUL)
/// A recipient structure is `FAX_RECIPIENT` field for field (offset, bytes):
///   0 4 id (int32), 4 64 name, 68 94 fax number, 162 120 organisation,
///   282 94 voice number, 376 120 e-mail address (UTF-16LE, NUL kept, the
///   rest zero), 496 4 mailbox number (0 none), 500 4 recipient type as its
///   index in the table below.
/// In memory the type is the value identifier; in the file its index:
///   0 10443 personal group, 1 10444 personal entry, 2 10445 shared group,
///   3 10446 shared entry, 4 10447 directory entry, 5 10645 device entry.
/// A value outside the table is written as 1; an index outside it reads as
/// 10444.
///
/// The file is the user's alone: its folder is made owner-only, the file is
/// readable and writable by the owner only (read-only between jobs), and a
/// link at its name is removed before a write, never written through.
namespace FaxDataFile
{

constexpr int kVersion = 6;
constexpr int kOldestReadableVersion = 5;
constexpr unsigned int kRecordSize = sizeof(FAX_RECIPIENT);
constexpr unsigned int kMaxNoteBytes = 32766;
constexpr unsigned int kMaxEmailBytes = 1024;
/// The most recipients a file may announce; the filters read no more.
constexpr unsigned int kMaxRecipients = 10000;
constexpr std::int32_t kTypeTable[] = {10443, 10444, 10445, 10446, 10447, 10645};

/// What a file holds.
struct Contents
{
    CVString sNote;
    CVString sEmail;
    /// Types as value identifiers.
    std::vector<FAX_RECIPIENT> voRecipients;
    /// Whether recipients were read (or are to be written).
    bool fRecipients = false;
};

/// The index of a type value (1 for a value outside the table).
QDENGINE_API std::int32_t IndexOfType(std::int32_t iValue);
/// The type value of an index (10444 for an index outside the table).
QDENGINE_API std::int32_t TypeOfIndex(std::int32_t iIndex);

/// "%s\Velkor\vfd%u.fax" in the user's application folder (the user's
/// profile folder without one), the number the CRC-32 of the printer name's
/// exact UTF-16LE units: names that differ in case are different files.
QDENGINE_API CVString BuildPath(const CVString& sPrinterName);

/// Reads a file of version 5 or later; false (and empty contents) for an
/// empty path, a missing file or an older version. Records that cannot be
/// read or have no name or number are dropped; a count above
/// `kMaxRecipients` reads no records at all.
QDENGINE_API bool Read(const CVString& sPath, bool fWithRecipients, Contents& oContents);

/// Writes version 6 with the note, the recipients (when `fRecipients`) and
/// the e-mail addresses, and leaves the file read-only.
QDENGINE_API bool Write(const CVString& sPath, const Contents& oContents);

/// The user's fax preferences of a printer are values under the printer's
/// key (`ConvertPrinterNameToRegistryKey`) and "FaxPreferences" in the
/// user's driver data of the version folder. Three Booleans say what of the
/// file is kept at the end of a job (none set: the file is deleted).
inline constexpr char16_t kKeepRecipientsPreference[] = u"PersistRecipients";
inline constexpr char16_t kKeepNotePreference[] = u"PersistCoversheetNotes";
inline constexpr char16_t kKeepEmailPreference[] = u"PersistConfirmationEmail";

/// The key of the printer's fax preferences below the user's driver data.
QDENGINE_API CVString PreferencesKey(const CVString& sPrinterName, HANDLE hPrinter);
/// The Boolean preference of the current user, or the default; throws what
/// `User` throws.
QDENGINE_API bool ReadPreference(const CVString& sPrinterName, HANDLE hPrinter,
                                 const char16_t* pszName, bool fDefault);
/// Writes the Boolean preference of the current user; false when the write
/// fails; throws what `User` throws.
QDENGINE_API bool StorePreference(const CVString& sPrinterName, HANDLE hPrinter,
                                  const char16_t* pszName, bool fValue);

/// The end of a job: without any of the three kept, the file is deleted;
/// otherwise what is not kept is emptied. Nothing without a file.
QDENGINE_API void Trim(const CVString& sPath, bool fKeepRecipients, bool fKeepNote,
                       bool fKeepEmail);

/// Whether the file announces any recipient.
QDENGINE_API bool AnnouncesRecipients(const CVString& sPath);

}  // namespace FaxDataFile
