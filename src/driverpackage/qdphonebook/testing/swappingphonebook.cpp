// A phonebook library for tests of the callers' form detection: every open
// succeeds, but each form reports the file as the other form's. Built twice:
// complete, and (with QD_PHONEBOOK_PARTIAL) with one UTF-16 function missing,
// so that only the ANSI form can be bound. `SwappingPhonebookOpenCount` tells
// how many opens were asked for since the last call.
#include "driverpackage/qdphonebook/phonebookrecords.h"
#include "platform/files/file.h"
#include "platform/gdi/filehandles.h"

#include <atomic>
#include <string>

// Each open function opens the file at the caller's path, fills the header with its own form's
// signature and version, and sets the flag that tells the text form to the opposite. A caller that
// follows the flag is therefore sent from one form to the other and back. Both opens share one
// counter, which SwappingPhonebookOpenCount reads and clears. The remaining functions touch
// neither header nor records: they answer with a fixed result code or an ended walk.
#define SWAP_API extern "C" __attribute__((visibility("default")))

// Declaring the whole list first ties the definitions below to it: extern "C" functions cannot be
// overloaded, so a differing parameter list does not compile. With QD_PHONEBOOK_PARTIAL one
// function stays declared but undefined, which still links because nothing here calls it.
QD_PHONEBOOK_WIDE_FUNCTIONS(QD_PHONEBOOK_PROTOTYPE)
QD_PHONEBOOK_ANSI_FUNCTIONS(QD_PHONEBOOK_PROTOTYPE)

namespace
{
// Counts the opens of both forms together.
std::atomic<int> s_cOpens{0};

// A missing file fails and is not created. The handle ends up in the caller's header; no function
// here closes it.
HANDLE OpenHandle(std::u16string_view sPath)
{
    return platform::CreateFileHandle(sPath, platform::GENERIC_READ, platform::OPEN_EXISTING);
}
}  // namespace

SWAP_API int SwappingPhonebookOpenCount()
{
    // Reading and clearing in one step loses no open that happens in between.
    return s_cOpens.exchange(0);
}

SWAP_API void WPbCreatePhonebook(WPBHEADER*, const char16_t*, int* piError)
{
    *piError = 2;
}
SWAP_API void WPbOpenPhonebook(WPBHEADER* po, const char16_t* pszPath, int, int* piError)
{
    // Counted before the file is tried, so a failing open counts too.
    ++s_cOpens;
    po->signature = kWidePhonebookSignature;
    po->versionMajor = 2;
    po->versionMinor = 2;
    po->extraFieldCount = 5;
    po->unicode = 0;  // "an ANSI phonebook"
    po->fileHandle = OpenHandle(pszPath);
    *piError = po->fileHandle == INVALID_HANDLE_VALUE ? 2 : 0;
}
SWAP_API void WPbFreePBE(WPBHEADER*, WPBE*, int* piError)
{
    *piError = 0;
}
SWAP_API int WPbFindFirstOrNext(WPBHEADER*, WPBE*, std::uint16_t*, int* piDone)
{
    *piDone = 1;
    // Zero means no entry was filled in, so a walk ends at its first call.
    return 0;
}
SWAP_API int WPbFindFirstOrNext2(WPBHEADER*, WPBE*, WFILTER* const*, std::uint16_t*, int* piDone)
{
    *piDone = 1;
    return 0;
}
SWAP_API void WPbAddEntry(WPBHEADER*, WPBE*, int* piError)
{
    *piError = 2;
}
SWAP_API void WPbGetEntry(WPBHEADER*, WPBE*, const char16_t*, const char16_t*, std::uint16_t,
                          int* piError)
{
    *piError = 3;
}
SWAP_API void WPbAddToGroup(WPBHEADER*, std::uint16_t, std::uint16_t, int* piError)
{
    *piError = 3;
}
SWAP_API void WPbModifyEntry(WPBHEADER*, std::uint16_t, WPBE*, int* piError)
{
    *piError = 3;
}
SWAP_API void WPbRemoveEntry(WPBHEADER*, std::uint16_t, int* piError)
{
    *piError = 3;
}
#ifndef QD_PHONEBOOK_PARTIAL
// This is the last name in the list, so binding a partial library resolves the ten other UTF-16
// functions before it fails.
SWAP_API void WPbRemoveFromGroup(WPBHEADER*, std::uint16_t, std::uint16_t, int* piError)
{
    *piError = 3;
}
#endif

SWAP_API void PbCreatePhonebook(PBHEADER*, const char*, int* piError)
{
    *piError = 2;
}
SWAP_API void PbOpenPhonebook(PBHEADER* po, const char* pszPath, int, int* piError)
{
    ++s_cOpens;
    po->signature = kAnsiPhonebookSignature;
    po->versionMajor = 1;
    po->versionMinor = 0;
    po->extraFieldCount = 5;
    po->unicode = 1;  // "a UTF-16 phonebook"
    std::u16string sPath;
    // Widening through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes 0x00E9, where a
    // signed char would give 0xFFE9.
    for (const char* p = pszPath; *p != 0; ++p)
        sPath.push_back(static_cast<unsigned char>(*p));
    const HANDLE h = OpenHandle(sPath);
    po->platformHandle = reinterpret_cast<std::uint64_t>(h);
    // The full handle is in platformHandle; this field just tells open (1) from closed (-1).
    po->fileHandle = h == INVALID_HANDLE_VALUE ? -1 : 1;
    *piError = h == INVALID_HANDLE_VALUE ? 2 : 0;
}
SWAP_API void PbFreePBE(PBHEADER*, PBE*, int* piError)
{
    *piError = 0;
}
SWAP_API int PbFindFirstOrNext(PBHEADER*, PBE*, std::uint16_t*, int* piDone)
{
    *piDone = 1;
    return 0;
}
SWAP_API int PbFindFirstOrNext2(PBHEADER*, PBE*, FILTER* const*, std::uint16_t*, int* piDone)
{
    *piDone = 1;
    return 0;
}
SWAP_API void PbAddEntry(PBHEADER*, PBE*, int* piError)
{
    *piError = 2;
}
SWAP_API void PbGetEntry(PBHEADER*, PBE*, const char*, const char*, std::uint16_t, int* piError)
{
    *piError = 3;
}
SWAP_API void PbAddToGroup(PBHEADER*, std::uint16_t, std::uint16_t, int* piError)
{
    *piError = 3;
}
SWAP_API void PbModifyEntry(PBHEADER*, std::uint16_t, PBE*, int* piError)
{
    *piError = 3;
}
SWAP_API void PbRemoveEntry(PBHEADER*, std::uint16_t, int* piError)
{
    *piError = 3;
}
SWAP_API void PbRemoveFromGroup(PBHEADER*, std::uint16_t, std::uint16_t, int* piError)
{
    *piError = 3;
}
