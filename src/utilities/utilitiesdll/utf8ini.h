// UTF8Ini: the system's access to settings files of named sections holding
// key=value lines (the watermark store, the LAN fax data file and the like).
#pragma once

#include "platform/exports.h"
#include "platform/profile/privateprofile.h"
#include "platform/wintypes.h"

/// Stateless: every operation could be static, and callers make an object on
/// the stack for one or two calls. The members mirror the private-profile
/// functions one for one, with the same names and argument order; the
/// section operations pass names and data as UTF-8, so a section written by
/// WritePrivateProfileSectionW holds UTF-8 text. Files are UTF-8 throughout.
/// Never throws: failures are answered as 0, the default or false. Any thread
/// may call; the platform serialises the calls of one process.
class QDSUPPORT_API UTF8Ini
{
public:
    UTF8Ini() = default;
    UTF8Ini(const UTF8Ini&) = default;
    UTF8Ini& operator=(const UTF8Ini&) = default;
    virtual ~UTF8Ini() = default;

    /// The value (or the default, the empty text for a null one) into the
    /// buffer, which is cleared first; the characters copied, `nSize` - 1 when
    /// the value was cut. 0 without reading for a null section, key, buffer or
    /// file, or an `nSize` of 0.
    int GetPrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                 const WCHAR* pszDefault, WCHAR* pszBuffer, DWORD nSize,
                                 const WCHAR* pszFile) const;
    /// The default for a null section, key or file, an absent key or one that
    /// is not a number.
    unsigned int GetPrivateProfileIntW(const WCHAR* pszSection, const WCHAR* pszKey, int iDefault,
                                       const WCHAR* pszFile) const;
    /// Clears `cbSize` bytes of the buffer, then true when the stored structure
    /// has exactly that size and is intact. False for a null pointer or size 0.
    bool GetPrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey, void* pvBuffer,
                                  UINT cbSize, const WCHAR* pszFile) const;
    /// The section's "key=value" entries as a UTF-16 double-NUL list in a
    /// buffer of `cbSize` bytes; the bytes placed. 0 for a null pointer or size 0.
    unsigned int GetPrivateProfileSectionW(const WCHAR* pszSection, WCHAR* pszBuffer, DWORD cbSize,
                                           const WCHAR* pszFile) const;
    /// The section names as a UTF-16 double-NUL list in a buffer of `cbSize`
    /// bytes; the byte count of the whole UTF-8 list of names.
    unsigned int GetPrivateProfileSectionNamesW(WCHAR* pszBuffer, DWORD cbSize,
                                                const WCHAR* pszFile) const;

    /// A null key removes the section, a null value the key. False for a null
    /// section or file.
    bool WritePrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                    const WCHAR* pszValue, const WCHAR* pszFile) const;
    /// Sets the keys of one section in the order given in one replacement of
    /// the file, as a save of several keys should (a null value removes its
    /// key). False for a null section, file or key.
    bool WritePrivateProfileKeysW(const WCHAR* pszSection,
                                  std::span<const platform::ProfileKey> aoKeys,
                                  const WCHAR* pszFile) const;
    /// The value in decimal ("%d").
    bool WritePrivateProfileInt(const WCHAR* pszSection, const WCHAR* pszKey, int iValue,
                                const WCHAR* pszFile) const;
    bool WritePrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey,
                                    const void* pvBuffer, UINT cbSize, const WCHAR* pszFile) const;
    /// Replaces the section with the "key=value" entries of the UTF-16
    /// double-NUL list `pszData`; a null list removes the section.
    bool WritePrivateProfileSectionW(const WCHAR* pszSection, const WCHAR* pszData,
                                     const WCHAR* pszFile) const;
};
