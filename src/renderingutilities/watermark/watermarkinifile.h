// WatermarkIniFile: the INI files of the watermark store, read and written with the
// semantics of the private-profile functions (sections in brackets, lines of
// key=value, names compared without regard to case) and kept as UTF-8 text.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Stateless reader and writer of INI files. Every call reads the file anew
/// (and a write replaces it whole, through a temporary file beside it), so
/// each call sees the current file on disk. Files are UTF-8, with or without
/// a byte-order mark; bytes that are not UTF-8 read as U+FFFD. A file larger
/// than `s_cbMaxFile` reads as empty and is never rewritten. Never throws
/// except the standard out-of-memory exception.
class QDRENDER_API WatermarkIniFile final
{
public:
    /// Files above this size are not read (a store holds a few kilobytes).
    static constexpr std::size_t s_cbMaxFile = 4 * 1024 * 1024;

    /// One line of a parsed file.
    struct Line
    {
        enum class KindEnum
        {
            Other,    ///< blank, comment or text without "="
            Section,  ///< "[name]"; `sName` holds the name
            Entry,    ///< "key=value"; `sName` and `sValue` trimmed
        };
        KindEnum eKind = KindEnum::Other;
        std::u16string sName;
        std::u16string sValue;
        std::u16string sRaw;  ///< the line as read, without its line end
    };

    WatermarkIniFile() = default;

    /// Copies the value of `pszKey` in `pszSection` (or `pszDefault`, its
    /// trailing blanks removed, when the key is absent) into `pszBuffer` and
    /// returns the characters copied without the terminator: `nSize` - 1 when
    /// the text was cut. The buffer is cleared first. Returns 0 without reading
    /// when any pointer is null or `nSize` is 0. A value in matching quotes
    /// reads without them.
    DWORD GetPrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                   const WCHAR* pszDefault, WCHAR* pszBuffer, DWORD nSize,
                                   const WCHAR* pszFile) const;

    /// The value of the key as a number (decimal with an optional sign, or
    /// hexadecimal after "0x"); `iDefault` when the key is absent or empty,
    /// or when a name is null or empty.
    UINT GetPrivateProfileIntW(const WCHAR* pszSection, const WCHAR* pszKey, int iDefault,
                               const WCHAR* pszFile) const;

    /// Reads a structure stored as hexadecimal digit pairs followed by one
    /// checksum byte (the sum of the bytes modulo 256). True when the value
    /// holds exactly `cbStruct` bytes and a matching checksum.
    bool GetPrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey, void* pvStruct,
                                  UINT cbStruct, const WCHAR* pszFile) const;

    /// Sets `pszKey` of `pszSection` to `pszValue`, creating the file, the
    /// section and the key as needed; a null key deletes the section, a null
    /// value deletes the key. Line breaks in the value are written as blanks,
    /// so that a value never adds lines of its own. False without writing when
    /// the section or the file is null; false when the file cannot be written.
    bool WritePrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                    const WCHAR* pszValue, const WCHAR* pszFile) const;

    /// Splits file bytes into lines (CR LF, LF or CR ends a line).
    static std::vector<Line> ParseLines(std::span<const std::uint8_t> vbFile);

    /// The lines of a file; none when it cannot be read.
    static std::vector<Line> ReadLines(std::u16string_view sFile);

    /// The value of a key as the string reader gives it (matching quotes
    /// removed, cut at a NUL); false when the section or key is absent.
    static bool LookUp(const std::vector<Line>& vLines, std::u16string_view sSection,
                       std::u16string_view sKey, std::u16string& sValue);

    /// Finds the value of a key; null when the section or key is absent.
    static const std::u16string* FindValue(const std::vector<Line>& vLines,
                                           std::u16string_view sSection, std::u16string_view sKey);
};
