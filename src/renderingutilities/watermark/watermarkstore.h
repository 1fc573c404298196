// The watermark store: a per-user INI file of watermarks, one section per
// watermark named by its identifier and a "General" section for the next
// identifier and the printer-macro identifier. The store operations of the
// watermark records and the exported functions that read, list, delete and
// seed the store.
//
// File layout (every value is text; integers in decimal):
//   [General]        Version=1, NextID=<next identifier>, MacroID=<macro id>
//   [<identifier>]   Name, XOffset, YOffset, Density, PaperID, PaperX_in10thMm,
//                    PaperY_in10thMm, Portrait, Version=4, then either the
//                    text keys (Text, Red, Green, Blue, FontHeight,
//                    FontEscapement, FontWeight, FontItalic, FontUnderline,
//                    FontStrikeOut, FontCharSet, FontFaceName,
//                    DateTimeAutoUpdate, TimeStampFormat) or the bitmap keys
//                    (BmpFile, Scale). A "Text" key makes a text watermark.
// Identifiers run from 1 to 65535; section "65537" is one reserved entry
// outside the numbering. Between writes the file is read-only. It is not
// also marked hidden: the platform's files carry no hidden attribute (only the
// read-only one, as the owner's write permission), and the store's file name,
// which its readers in the print filters share, stays as it is rather than
// take a leading dot.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <utility>
#include <vector>

/// The type of a stored watermark.
enum VWMTYPE_ENUM
{
    VWMTYPE_NONE = 0,    ///< bad arguments
    VWMTYPE_BITMAP = 1,  ///< no "Text" key (also: no section at all)
    VWMTYPE_TEXT = 2,    ///< a "Text" key
};

/// The store operations, each a whole open-read-or-write-close of the file.
/// Stateless; never throws except the standard out-of-memory exception.
class WatermarkStore final
{
public:
    WatermarkStore() = delete;

    /// The default of every read: tells an absent key from an empty one.
    static constexpr const char16_t* s_pszMissing = u"!@*^%&$#";
    /// Identifier of a new watermark that is not stored yet.
    static constexpr int s_iNewId = -1;
    /// Identifier of a watermark that is not in the store.
    static constexpr int s_iInvalidId = -2;
    /// The reserved section outside the numbering.
    static constexpr int s_iReservedId = 65537;
    /// Macro identifier used when the store has none.
    static constexpr int s_iDefaultMacroId = 23456;

    /// Allocates the next identifier ("NextID" of "General", 1 in a new
    /// store) and advances "NextID"; -2 when the store is full (65536 or more,
    /// or negative) and then nothing is written.
    static int AllocateId(const CVString& sFile);

    /// The integer of `sKey` in `sSection`, 0 when missing; as _wtoi reads it.
    static int ReadInt(const CVString& sFile, const CVString& sSection, const char16_t* pszKey);
    static int ReadInt(const CVString& sFile, int iId, const char16_t* pszKey);
    /// The integer of `pszKey` of watermark `iId` when it lies in `iMin` to
    /// `iMax`; 0 (what a missing key reads as) otherwise. The store is the
    /// user's own file and may have been edited: a figure that cannot mean
    /// anything on a page never reaches the drawing code.
    static int ReadBoundedInt(const CVString& sFile, int iId, const char16_t* pszKey, int iMin,
                              int iMax);

    /// The text of `pszKey`, whatever its length; the marker when missing.
    static CVString ReadText(const CVString& sFile, const CVString& sSection,
                             const char16_t* pszKey);
    static CVString ReadText(const CVString& sFile, int iId, const char16_t* pszKey);

    /// The keys of one save of a watermark, in the order they are written.
    class Keys
    {
    public:
        void Int(const char16_t* pszKey, int iValue);
        /// A line break in the value is written as a blank: a name or text
        /// from the user never starts keys or sections of its own.
        void Text(const char16_t* pszKey, const CVString& sValue);

    private:
        friend class WatermarkStore;
        std::vector<std::pair<const char16_t*, CVString>> m_voKeys;
    };

    /// Writes the keys into the section of `iId` in one replacement of the
    /// file, clearing the read-only attribute before and setting it after.
    /// Write failures are not reported.
    static void WriteKeys(const CVString& sFile, int iId, const Keys& oKeys);
    /// Writes one key of "General" as WriteKeys writes.
    static void WriteGeneralInt(const CVString& sFile, const char16_t* pszKey, int iValue);

    /// Removes the section of `iId`.
    static void DeleteSection(const CVString& sFile, int iId);

    /// True when the section of `iId` has no "Text" key (or a "Text" equal to
    /// the marker).
    static bool IsBitmap(const CVString& sFile, int iId);

    /// The number at the start of a text as _wtoi reads it: blanks, a sign,
    /// digits; 0 without digits; saturated to the int range.
    static int TextToInt(const char16_t* pszText);
};

/// The type of watermark `iId`: 2 text, 1 bitmap (also without a section),
/// 0 when the path is null or the identifier is 0 or less.
QDRENDER_API VWMTYPE_ENUM vWmGetType(const WCHAR* pszFile, int iId);

/// Removes the section of `iId`; 1, or 0 for a null path or an identifier of
/// 0 or less.
QDRENDER_API int vWmDelete(const WCHAR* pszFile, int iId);

/// The name of watermark `iId` into `pszName` (an empty name as " ", a
/// missing one or one of a newer version as "") and the identifier of the
/// next stored watermark after it into `*piNext` (-2 when none). 0 when
/// `piNext` is null or `nName` is 255 or less, else 1. A caller lists the
/// store from an identifier without a section (0, or 65537) until -2.
QDRENDER_API int vWmFindWatermark(const WCHAR* pszFile, int iId, WCHAR* pszName, DWORD nName,
                                  int* piNext);

/// "MacroID" of "General"; 23456 for a null path or a missing or 0 value.
QDRENDER_API int vWmGetMacroId(const WCHAR* pszFile);

/// Writes "MacroID"; 0 or less or above 32767 writes 23456. Nothing for a
/// null path.
QDRENDER_API void vWmSetMacroId(const WCHAR* pszFile, int iMacroId);

/// The integer of `sKey` in the section of `iId`, 0 when missing; -1 when
/// `iId` is less than 1.
QDRENDER_API int vWmGetIntFromIni(const CVString& sKey, int iId, const CVString& sFile);

/// The text of `sKey` in the section of `iId`: the marker when missing, ""
/// when `iId` is 0 or less.
QDRENDER_API CVString vWmGetStrFromIni(const CVString& sKey, int iId, const CVString& sFile);

/// Adds the three default text watermarks; 3, or 0 without writing for an
/// empty path.
QDRENDER_API int Add3PreExistingWm(const CVString& sFile);
