// The product texts by string id, in the user's language: every thread has
// its own current language library, a string-resource library kept in a
// per-language folder under the driver's data folder. Also the tables that
// turn language codes into names, link words and registration codes.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

/// Loads product texts. All members are static; the state is process-wide
/// and guarded by the lock "TextResourceLoaderResource", held for the length
/// of one call and never together with another lock of this class. A thread
/// calls one of the `Initialize` operations once and then reads its texts
/// with `LoadStringW`. A library, once loaded, stays loaded until the process
/// ends and is shared by every thread that asks for the same path. Nothing
/// here throws except the standard out-of-memory exception.
///
/// Folders: the language data folder of a printer is its driver data folder,
/// "Language Data", "V5.0"; a library is that folder, the language code and
/// the library file name. Names that come from printer data or from folder
/// listings are used only when they are plain names (no separator, no "..",
/// no drive), so a library path never leaves the language data folder.
class QDSUPPORT_API TextResourceLoader
{
public:
    TextResourceLoader() = delete;

    /// The default language code, also the name of its folder.
    static constexpr const char16_t* kDefaultLanguage = u"en-us";

    // --- Choosing and loading the thread's library ---

    /// The language code of the user's user-interface language ("en-us" for
    /// every language without a library of its own).
    static CVString GetCurrentUserUILanguage();
    /// The file name of the printer's language library by its printer data
    /// "vResDll" (exact): "TMS" qdlangc.dll, "B" qdlangb.dll, "Q" qdlangd.dll,
    /// "V" qdlang.dll; empty for anything else.
    static CVString GetCompanySpecificLanguageDllFileName(HANDLE hPrinter);
    /// The language data folder of the printer: its driver data folder,
    /// "Language Data", "V5.0".
    static CVString GetLanguageDataFolder(HANDLE hPrinter);
    /// The library to use for the printer: the language of its device setting
    /// (the user's language when it names none), else, after unpacking the
    /// language cabinet, the first language folder there ("en-us" first). The
    /// path is returned whether or not the file exists.
    static CVString GenerateTextDllFilePath(HANDLE hPrinter);
    /// The language codes whose library exists for the printer, appended.
    static void DetermineInstalledLanguageList(HANDLE hPrinter, std::vector<CVString>& voOut);
    /// Gives the calling thread the printer's library: a thread that has one
    /// keeps it unless `bReload` (the printer is then not read at all).
    static bool Initialize(HANDLE hPrinter, bool bReload);
    /// Extracts the printer's language cabinet into its "Language Data" folder;
    /// true whatever the extraction gave.
    static bool UnpackLanguagesCabFile(HANDLE hPrinter);
    /// The language folder of a value of the device setting `vdrv-language`:
    /// the user's language for `unspecified` (5001) and the system choice
    /// (9860), the language codes of 9861 to 9886 and 11045, the folder
    /// "vdrv-language-resource-ids" for 9887, empty for any other value.
    static CVString GetLanguageOfDeviceSetting(std::int32_t iValue);

    /// Lists the sub-folders of `sFolder` (enumeration order, "." and ".."
    /// skipped) that hold a file `sFileName`, appending their names to `voOut`.
    static void DetermineInstalledLanguageList(const CVString& sFolder, const CVString& sFileName,
                                               std::vector<CVString>& voOut);
    /// Gives the calling thread the library at `sPath`: with `bReload` false a
    /// thread that has one keeps it (true). A path loaded before is shared;
    /// else the library is loaded (false, and nothing stored, when that fails).
    /// The thread's language becomes the name of the folder holding the file
    /// when the path has at least three parts.
    static bool Initialize(const CVString& sPath, bool bReload);
    /// `Initialize` with start folder, the user's language and `sFileName`;
    /// when that file is missing, the first language folder of the start
    /// folder that exists ("en-us" first).
    static bool InitializeFromDesignatedStartingPath(const CVString& sStartFolder,
                                                     const CVString& sFileName, bool bReload);
    /// Gives the calling thread the English library beside the support
    /// library ("<its folder>Velkor\Language Data\V5.0\en-us\qdlang.dll")
    /// unless it has one; true when it has one afterwards.
    static bool InitializeEnglishFromCurrentModulePath();
    /// Makes the calling thread share the library and language of the thread
    /// with the lowest id that has one; true (also when no thread has one, and
    /// the thread is then left as it was).
    static bool InitializeByUsingFirstAvailableThreadData();
    /// Extracts `sCabinet` into `sDestination` (overwriting); true whatever
    /// the extraction gave: the existence test that follows decides.
    static bool UnpackLanguagesCabFile(const CVString& sCabinet, const CVString& sDestination);

    // --- The thread's library ---

    /// The calling thread's language code; empty when it has none.
    static CVString GetCurrentLanguage();
    /// The text of string resource `uiId` (cut to 32 bits) from the calling
    /// thread's library; empty when the thread has none or the library has no
    /// such text.
    static CVString LoadStringW(std::uint64_t uiId);
    /// Copies the text into `pszBuffer` as `ResourceLoader::LoadStringW` does;
    /// without a library E_FAIL, and a non-null buffer receives the empty text.
    static HRESULT LoadStringW(std::uint64_t uiId, WCHAR* pszBuffer, unsigned long ulBufferBytes);
    /// `LoadStringW` of the decimal id in `sId` (as the runtime's text-to-int
    /// conversion reads it).
    static CVString LoadStringFromResourceIdString(const CVString& sId);
    /// True when the calling thread's language is written right to left
    /// ("he" or "ar", in any case).
    static bool IsRightToLeftLanguage();
    /// The module of the calling thread's library; null when it has none.
    static HINSTANCE GetInstance();

    // --- Language code tables ---

    /// The calling thread's text for the language named by `sCode` (compared
    /// with regard to case); empty for a code outside the table.
    static CVString GetTranslatedStringForLanguage(const CVString& sCode);
    /// Code -> two-letter registration abbreviation ("ja" -> "JP").
    static const std::map<CVString, CVString>& GetRegistrationLanguageAbbreviations();
    /// Code -> the language word of links to the maker's web pages.
    static const std::map<CVString, CVString>& GetHyperlinkLangCodes();
    /// Code -> the language name of the 128-code list.
    static const std::map<CVString, CVString>& GetLanguage128Codes();
    /// The link word of the calling thread's language; empty without one.
    static CVString GetHyperlinkLanguageCodes();

    // --- Test stand-in ---

    /// The texts of one language library: the text of an id, empty for none.
    using TextSource = std::function<CVString(std::uint64_t uiId)>;
    /// Registers `fnSource` as the calling thread's texts, ahead of its
    /// library (an empty function removes it). A thread with a source counts
    /// as having a library.
    static void SetTextSourceForThisThread(TextSource fnSource);
};
