// VelkorUtilities: the free text functions every library uses: guarded
// formatting, code-page conversion, Base64, path and module names, the names
// printers and ports are stored under, display texts of platform codes for
// logs, and a message box that cannot hang a service.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

/// Stateless functions; all re-entrant. Every formatting function uses the
/// format language of `CVString::Format` (%s UTF-16 text, %S 8-bit text, also
/// in formats written as 8-bit text, which are widened from the ANSI code page
/// first). Only `Base64EncodeGetRequiredLength` throws on its own account.
namespace VelkorUtilities
{

/// The sign rule of `WalkBufferToParseWholeDecimalNumber`; a leading plus is
/// accepted with either.
enum NegativeNumAllowedEnum
{
    NegativeNumNotAllowed = 1,  ///< no minus sign
    NegativeNumAllowed = 2,     ///< a leading minus
};

// Base64 flags; 0 is the default (padding and line breaks).
inline constexpr DWORD BASE64_FLAG_NONE = 0;
inline constexpr DWORD BASE64_FLAG_NOPAD = 1;   ///< no '=' padding
inline constexpr DWORD BASE64_FLAG_NOCRLF = 2;  ///< no line breaks

// ---------------------------------------------------------------------------
// Formatting

/// `FormatV` with every exception caught: the empty string then.
QDSUPPORT_API CVString SafeFormatStringV(const char16_t* pszFormat,
                                         CVStringFormatArgs oArgs) noexcept;
/// The same with an 8-bit format, widened from the ANSI code page.
QDSUPPORT_API CVString SafeFormatStringV(const char* pszFormat, CVStringFormatArgs oArgs) noexcept;
/// The argument-list form: formats, then empties the caller's list.
QDSUPPORT_API CVString SafeFormatString(const char16_t* pszFormat,
                                        CVStringFormatArgs& oArgs) noexcept;

template <typename... Args>
CVString SafeFormatString(const char16_t* pszFormat, const Args&... oArgs) noexcept
{
    const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
    return SafeFormatStringV(pszFormat, CVStringFormatArgs(aArgs));
}
template <typename... Args>
CVString SafeFormatString(const char* pszFormat, const Args&... oArgs) noexcept
{
    const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
    return SafeFormatStringV(pszFormat, CVStringFormatArgs(aArgs));
}

/// Formatting without the guard: exceptions pass.
QDSUPPORT_API CVString formatStringV(const char16_t* pszFormat, CVStringFormatArgs oArgs);
QDSUPPORT_API CVString formatStringV(const char* pszFormat, CVStringFormatArgs oArgs);
/// The argument-list form: formats, then empties the caller's list.
QDSUPPORT_API CVString formatString(const char16_t* pszFormat, CVStringFormatArgs& oArgs);

template <typename... Args>
CVString formatString(const char16_t* pszFormat, const Args&... oArgs)
{
    const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
    return formatStringV(pszFormat, CVStringFormatArgs(aArgs));
}
template <typename... Args>
CVString formatString(const char* pszFormat, const Args&... oArgs)
{
    const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
    return formatStringV(pszFormat, CVStringFormatArgs(aArgs));
}

/// The format text itself (the arguments are ignored); "!" for a null format.
template <typename... Args>
CVString GetFormatStringSpecificationFromVariableArgList(const char16_t* pszFormat, const Args&...)
{
    return pszFormat == nullptr ? CVString(u"!") : CVString(pszFormat);
}
template <typename... Args>
CVString GetFormatStringSpecificationFromVariableArgList(const char* pszFormat, const Args&...)
{
    return pszFormat == nullptr ? CVString(u"!") : CVString(pszFormat);
}

/// "GetLastError()" (with `bPrefix`), then for a non-zero code
/// " = <code>/0x<hex>: <system message>" (no " = " without the prefix), and
/// for 0 ": <system message>" (no ": " without the prefix); "Unknown value"
/// stands for a code without a message, and the thread's last error is then
/// set back to the code.
QDSUPPORT_API CVString FormatLastErrorDisplayString(DWORD dwCode, bool bPrefix);
/// "major.minor.build.revision" of the four 16-bit parts, most significant first.
QDSUPPORT_API CVString GetDisplayableFileVersion(std::uint64_t uiVersion);

// ---------------------------------------------------------------------------
// Code-page conversion

/// The whole text with its terminator in the ANSI code page into `pszOut`
/// (`nSize` bytes); the bytes written, terminator included; 0 when they do
/// not fit, for a null text, or when `nSize` is 0 with an output given. With a
/// null `pszOut` and `nSize` 0: the bytes needed.
QDSUPPORT_API int WideCharStrToMultiByteStr(const char16_t* pszText, char* pszOut,
                                            std::size_t nSize);
/// The same from the ANSI code page to UTF-16, counted in units.
QDSUPPORT_API int MultiByteStrToWideCharStr(const char* pszText, char16_t* pszOut,
                                            std::size_t nCount);
/// The UTF-8 form of `dwCount` units (0xFFFFFFFF: a terminated text, the 0 byte
/// included); empty for a null text or a count of 0.
QDSUPPORT_API ByteBuffer UTF8_Encode(const char16_t* pszText, DWORD dwCount);
/// The UTF-16LE bytes of `dwCount` UTF-8 bytes (0xFFFFFFFF: a terminated text,
/// the terminator included); empty for a null text or a count of 0. Ill-formed
/// sequences become U+FFFD.
QDSUPPORT_API ByteBuffer UTF8_Decode(const char* pszText, DWORD dwCount);

// ---------------------------------------------------------------------------
// Searching, replacing and splitting

/// The first position, before the first 0 byte of `pszText` and within its
/// first `nLimit` bytes, where all of `pszPattern` matches inside those bytes;
/// `pszText` for an empty pattern; null when nothing matches or for a null text.
QDSUPPORT_API const char* SafeStrStrA(const char* pszText, const char* pszPattern,
                                      std::size_t nLimit);
/// Replaces the first occurrence of `sFind` again and again (the search
/// starting over each time) until none is left. `sText` unchanged when `sFind`
/// is empty or `sReplacement` contains it, and when the replacing would not end
/// (more than 2^20 rounds, or a text longer than 4096 units plus four times
/// the original's length times the replacement's).
QDSUPPORT_API CVString replaceSubString(const CVString& sText, const CVString& sFind,
                                        const CVString& sReplacement);
/// Appends `dwLength` bytes of `pszText` to `oOut` with every occurrence of
/// `pszFind` (left to right, without overlap, none after a 0 byte) replaced by
/// `pszReplacement`; the number of replacements. `oOut` grows once.
QDSUPPORT_API int ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(const char* pszText,
                                                                         DWORD dwLength,
                                                                         const char* pszFind,
                                                                         const char* pszReplacement,
                                                                         ByteBuffer& oOut);
/// The string's own writable character pointer (a shared buffer is made the
/// string's own first).
QDSUPPORT_API char16_t* getCharPtr(CVString& sText);
/// Splits `sText` at `chSeparator` from its end, appending the last piece
/// first; empty pieces (after trimming, with `bTrim`) are skipped. With
/// `bReverse` the whole of `voOut` is reversed afterwards.
QDSUPPORT_API void parseCharacterSeparatedStrings(std::vector<CVString>& voOut,
                                                  const CVString& sText, char16_t chSeparator,
                                                  bool bReverse, bool bTrim);
/// False when `iRemaining` <= 0; else the next unit, cursor and count advanced.
QDSUPPORT_API bool WalkBufferToGetNextCharacter(const char16_t*& pchCursor, int& iRemaining,
                                                char16_t& chOut);
/// An optional sign, then decimal digits, into `iValue`. False when nothing
/// remains or no digit follows the sign (a sign taken stays consumed); `iValue`
/// is then unchanged.
QDSUPPORT_API bool WalkBufferToParseWholeDecimalNumber(const char16_t*& pchCursor, int& iRemaining,
                                                       NegativeNumAllowedEnum eRule, int& iValue);

// ---------------------------------------------------------------------------
// Paths and modules

/// The text after the last backslash; the whole text when there is none.
QDSUPPORT_API CVString getFileNameFromFullPath(const CVString& sPath);
/// The text up to and including the last backslash; empty when there is none.
QDSUPPORT_API CVString getPathFromFileName(const CVString& sPath);
/// The text before the last '.'; the whole text when there is none.
QDSUPPORT_API CVString GetNameWithoutExtension(const CVString& sName);
/// The text from the last '.' on, the dot included; empty when there is none.
QDSUPPORT_API CVString GetExtensionFromFileName(const CVString& sName);
/// `GetNameWithoutExtension` with every U+0020 removed.
QDSUPPORT_API CVString GetNameWithoutExtensionOrSpaces(const CVString& sName);
/// The full path of a module's file (the platform's module file name).
QDSUPPORT_API CVString getModuleName(HINSTANCE hModule);
/// The full path of this library's own file.
QDSUPPORT_API CVString getModuleName();
QDSUPPORT_API CVString getModulePath(HINSTANCE hModule);
QDSUPPORT_API CVString getModulePath();

/// Appends the files below `sFolder` (an absolute Windows-form path) whose
/// names match `sPattern` (* and ?, without regard to case), with the folder
/// they were found in when `bWithPath` is set, folder by folder in listing
/// order. Works on absolute paths only and never changes the process's
/// current directory. False when `sFolder` cannot be listed; true for "." and
/// "..", which are not searched.
QDSUPPORT_API bool FindFilesInSubdirectories(const CVString& sFolder, const CVString& sPattern,
                                             bool bWithPath, std::vector<CVString>& voOut);
/// The same for folders.
QDSUPPORT_API bool FindDirsInSubdirectories(const CVString& sFolder, const CVString& sPattern,
                                            bool bWithPath, std::vector<CVString>& voOut);

// ---------------------------------------------------------------------------
// Registry and file names of printers and ports

/// The key a printer's data is stored under: the name cut at its first ',',
/// backslashes as '`', '/' as ',', the characters : * ? " < > | as &CN& &AS&
/// &QM& &DQ& &LT& &GT& &PI&, a last space as &SP& and a last '.' as &DT&.
QDSUPPORT_API CVString ConvertPrinterNameToRegistryKey(const CVString& sPrinterName,
                                                       HANDLE hPrinter);
/// "PrinterPorts", then a backslash and the port name (cut at its first ',',
/// backslashes as '/') when that is not empty.
QDSUPPORT_API CVString ConvertPortNameToRegistryKey(const CVString& sPortName);
/// The printer key, a backslash and the port key; the port key alone when the
/// printer key is empty.
QDSUPPORT_API CVString CombinePrinterNameAndPortIntoRegistryKey(const CVString& sPrinterName,
                                                                const CVString& sPortName,
                                                                HANDLE hPrinter);
/// The printer key in lower case with "http://" as "http_" and each of
/// \ / : ? " < > | as '_'.
QDSUPPORT_API CVString ConvertPrinterNameToFilenameCompatible(const CVString& sPrinterName,
                                                              HANDLE hPrinter);
/// HKEY_LOCAL_MACHINE inside the spooler (service or isolation host), else
/// HKEY_CURRENT_USER.
QDSUPPORT_API HKEY GetRegistryHiveByContext();
/// Always the empty text.
QDSUPPORT_API CVString HkeyString(HKEY hKey);
/// Always the empty text.
QDSUPPORT_API CVString DevmodeModeString(DWORD dwMode);

// ---------------------------------------------------------------------------
// Display texts for logs

QDSUPPORT_API const char16_t* DeviceCapabilitiesString(DWORD dwCapability);
QDSUPPORT_API const char16_t* DocumentEventString(int iEvent);
QDSUPPORT_API const char16_t* XpsDocumentEventString(int iEvent);
/// The DM_ names of the bits set in the record's field mask, joined by "|",
/// with "\n" after every eighth; "Undefined" for null.
QDSUPPORT_API CVString DevmodeDmFieldString(const DEVMODEW* poDevmode);

// ---------------------------------------------------------------------------
// Base64 (UTF-16 text on the encoded side)

/// Characters the encoder needs for `iBytes` bytes. Throws
/// `ExceptionInvalidArgument` when `iBytes` is negative or `iBytes` x 4
/// exceeds 2147483647.
QDSUPPORT_API int Base64EncodeGetRequiredLength(int iBytes, DWORD dwFlags);
/// An upper bound of the bytes `iCharacters` decode to.
QDSUPPORT_API int Base64DecodeGetRequiredLength(int iCharacters);
/// FALSE when a pointer is null or `*pnOutLength` is below the required
/// length; else encodes, sets `*pnOutLength` to the characters written (no
/// terminator) and returns TRUE.
QDSUPPORT_API BOOL Base64Encode(const BYTE* pbData, int iBytes, char16_t* pchOut, int* pnOutLength,
                                DWORD dwFlags);
/// Decodes up to `iCharacters` characters (or up to a 0 unit), skipping any
/// that are not of the alphabet; `*pnOutLength` becomes the bytes the whole
/// text decodes to. TRUE when they all fitted and `pbOut` was given; else
/// FALSE, with the groups that fitted before the first one that did not
/// written. FALSE for a null text or length pointer.
QDSUPPORT_API BOOL Base64Decode(const char16_t* pchText, int iCharacters, BYTE* pbOut,
                                int* pnOutLength);

// ---------------------------------------------------------------------------
// Process and window functions

/// Whether the process may have nobody to show a box to: true inside the
/// spooler, its isolation host and the filter pipeline (the services' session),
/// and wherever the process's presenter cannot ask anybody (no terminal, no
/// answers file, or "--non-interactive"); false in an application whose
/// presenter can ask.
QDSUPPORT_API bool MayBeANonInteractiveProcess();
/// Shows a message box through the platform presenter with the caption marked
/// by the kind of process ("%s (Non-Interactive Process: %s)", "%s (Process:
/// %s)") and " (MB_SERVICE_NOTIFICATION)"; returns the chosen button.
QDSUPPORT_API int NoHangDebugMessageBox(HWND hOwner, const char16_t* pszText,
                                        const char16_t* pszCaption, UINT uiType);
/// Puts the text on the clipboard as its Unicode text and answers 1; 0 for
/// no text. The process's clipboard always opens, so the owner is not needed.
QDSUPPORT_API int PutStringOnClipboard(const char16_t* pszText, HWND hOwner);
/// Draws the whole bitmap onto `hdc` at the place of the window `hTarget`
/// relative to the client area of `hWindow`, with the pixels of colour
/// `crTransparent` left out: x is the target's left less the window's left, y
/// the target's top less the top of the window's client area (its bottom
/// less the client height), both from the windows' rectangles; the size is
/// the target's window size with `fStretch`, else the bitmap's own. Nothing
/// is drawn for a window, target or bitmap that is not there.
QDSUPPORT_API void DrawTransparentBmp(HDC hdc, HWND hWindow, HBITMAP hBitmap, HWND hTarget,
                                      COLORREF crTransparent, bool fStretch);
/// The same on the window's own device context, taken and given back around
/// the drawing.
QDSUPPORT_API void DrawTransparentBmp(HWND hWindow, HBITMAP hBitmap, HWND hTarget,
                                      COLORREF crTransparent, bool fStretch);
/// Whether the text has the form local part, '@', domain part.
QDSUPPORT_API bool IsEmailAddressValid(const CVString& sAddress);
QDSUPPORT_API bool IsEmailAddressValid(const char16_t* pszAddress);

}  // namespace VelkorUtilities
