// The language libraries of the threads, by thread and by path, and the
// language code tables.
#include "utilities/utilitiesdll/textresourceloader.h"

#include "environment/devicesettingsmanager.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "platform/threads/currentthread.h"
#include "platform/windows/uilanguage.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/ccabfilempt.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/resourceloader.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/textresourceloader_internal.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/utilitiesdll/vocabularyids.h"

#include <cwctype>
#include <memory>
#include <utility>

namespace
{

/// The process-wide state. Never destroyed: libraries stay loaded until the
/// process ends. Loaders are shared by standard shared pointers, whose count
/// blocks do not come from the pool of a thread that may end first.
struct LoaderState
{
    // The library each thread takes its texts from, by thread id. Threads that initialise with the
    // same path hold the same loader.
    std::map<DWORD, std::shared_ptr<ResourceLoader>> m_oLoadedDlls;
    // The language folder name of each thread's library, such as "de". A reload erases the loader
    // first but leaves this entry until a new one replaces it.
    std::map<DWORD, CVString> m_oLoadedLanguages;
    // Every loader that was loaded successfully, by its path. A later Initialize with the same
    // path, from whichever thread, takes the loader from here and does not load it again.
    std::map<CVString, std::shared_ptr<ResourceLoader>> m_oLoadedDllsByPath;
    // The language that goes with each path above, so that a thread sharing a loader gets its
    // language without the path being taken apart again.
    std::map<CVString, CVString> m_oLoadedLanguagesByPath;
    // This map and the two below stay empty until first asked for; FillMap then fills them from
    // s_aLanguages and they do not change again.
    std::map<CVString, CVString> m_omappingOfRegistrationLanguageAbbreviations;
    std::map<CVString, CVString> m_omappingOfHyperlinkLanguageCodes;
    std::map<CVString, CVString> m_omappingOfLanguage128Codes;
};

// Only the creation is guarded by the language's rule for local statics; the maps inside need
// GetLoaderLock.
LoaderState& GetState()
{
    static LoaderState* const s_poState = new LoaderState();
    return *s_poState;
}

// Guards the maps of LoaderState. It is never destroyed, so a thread that still loads texts during
// exit finds a working lock.
CriticalResource& GetLoaderLock()
{
    static CriticalResource* const s_poLock = new CriticalResource(u"TextResourceLoaderResource");
    return *s_poLock;
}

/// The calling thread's registered text source.
TextResourceLoader::TextSource& GetThreadSource()
{
    // Empty until SetTextSourceForThisThread is called on this thread, and an empty function tests
    // as false.
    thread_local TextResourceLoader::TextSource t_fnSource;
    return t_fnSource;
}

/// One row of the language code tables, in the order of filling.
struct LanguageRow
{
    // The key of all three code maps, in the form of the language folder names.
    const char16_t* pszCode;
    const char16_t* pszRegistration;
    const char16_t* pszLink;
    const char16_t* psz128Name;
    std::uint64_t uiNameId;  ///< the string id of the translated name
};

// The codes must be unique, since emplace keeps the first row of a repeated one. The other columns
// cannot be derived from the code: "ja" registers as "JP" and "zh-cht" as "CH".
constexpr LanguageRow s_aLanguages[] = {
    {u"en-us", u"EN", u"english", u"English", 1523},
    {u"ar", u"AR", u"arabic", u"arabic", 4608},
    {u"bg", u"BG", u"bulgarian", u"Bulgarian", 2471},
    {u"ca-es", u"CA", u"catalan", u"Catalan", 2179},
    {u"cs", u"CS", u"czech", u"Czech", 38},
    {u"da", u"DA", u"dansk", u"Dansk", 574},
    {u"de", u"DE", u"german", u"Deutsch", 1197},
    {u"el", u"EL", u"greek", u"Greek", 999},
    {u"es", u"ES", u"spanish", u"Espanol", 3546},
    {u"fi", u"FI", u"finnish", u"Finnish", 2076},
    {u"fr", u"FR", u"french", u"Francais", 2939},
    {u"he", u"HE", u"hebrew", u"Hebrew", 705},
    {u"hu", u"HU", u"hungarian", u"Hungarian", 2671},
    {u"it", u"IT", u"italian", u"Italiano", 4134},
    {u"ja", u"JP", u"japanese", u"Japanese", 2880},
    {u"ko", u"KO", u"korean", u"Korean", 3125},
    {u"nl", u"NL", u"dutch", u"Nederlands", 3523},
    {u"no", u"NO", u"norwegian", u"Norsk", 4145},
    {u"pl", u"PL", u"polish", u"Polish", 726},
    {u"pt-br", u"PT", u"portuguese", u"Portugues", 1723},
    {u"ro", u"RO", u"romanian", u"Romanian", 3321},
    {u"ru", u"RU", u"russian", u"Russian", 683},
    {u"sv", u"SV", u"swedish", u"Svenska", 1888},
    {u"tr", u"TR", u"turkish", u"Turkish", 110},
    {u"uk", u"UK", u"ukrainian", u"Ukrainian", 259},
    {u"zh-chs", u"ZH", u"simple-chinese", u"ChineseS", 1579},
    {u"zh-cht", u"CH", u"traditional-chinese", u"ChineseT", 1783},
};

/// The language of each primary language number of the user interface.
const char16_t* LanguageOfPrimary(unsigned uiPrimary)
{
    // The number is the primary part of a Windows language identifier, for example 7 for German.
    // Chinese, number 4, has no case because GetCurrentUserUILanguage settles it beforehand by the
    // full identifier; here it would get the default language, as every unlisted number does.
    switch (uiPrimary)
    {
        case 1:
            return u"ar";
        case 2:
            return u"bg";
        case 3:
            return u"ca-es";
        case 5:
            return u"cs";
        case 6:
            return u"da";
        case 7:
            return u"de";
        case 8:
            return u"el";
        case 9:
            return u"en-us";
        case 10:
            return u"es";
        case 11:
            return u"fi";
        case 12:
            return u"fr";
        case 13:
            return u"he";
        case 14:
            return u"hu";
        case 16:
            return u"it";
        case 17:
            return u"ja";
        case 18:
            return u"ko";
        case 19:
            return u"nl";
        case 20:
            return u"no";
        case 21:
            return u"pl";
        case 22:
            return u"pt-br";
        case 24:
            return u"ro";
        case 25:
            return u"ru";
        case 29:
            return u"sv";
        case 31:
            return u"tr";
        case 34:
            return u"uk";
        default:
            return TextResourceLoader::kDefaultLanguage;
    }
}

// Whether the thread has a library or a registered text source. Lock held.
bool ThreadHasLibrary(const LoaderState& oState, DWORD dwThread)
{
    // The text source looked at is the calling thread's, whatever dwThread says, so dwThread must
    // be the calling thread's own id, as it is in each call here.
    return oState.m_oLoadedDlls.count(dwThread) != 0 || static_cast<bool>(GetThreadSource());
}

// The thread's loader, null when it has none. Lock held.
ResourceLoader* ThreadLoader(const LoaderState& oState)
{
    // The result is borrowed from the map and is used while the lock is still held.
    const auto it = oState.m_oLoadedDlls.find(platform::GetCurrentThreadId());
    return it == oState.m_oLoadedDlls.end() ? nullptr : it->second.get();
}

// Fills a code map on first use, under the lock.
const std::map<CVString, CVString>& FillMap(std::map<CVString, CVString>& oMap,
                                            const char16_t* LanguageRow::*pField)
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    // The map is filled once and not changed afterwards, which is why callers may keep the
    // returned reference and read it without the lock.
    if (oMap.empty())
    {
        for (const LanguageRow& oRow : s_aLanguages)
            oMap.emplace(CVString(oRow.pszCode), CVString(oRow.*pField));
    }
    return oMap;
}

}  // namespace

namespace texts_internal
{

// Keeps a name joined to a folder inside that folder: "qdlang.dll" passes, while "..\\x.dll",
// "C:x" and ".." do not. The empty name is refused too, so a printer with no known library name
// ends here as well.
bool IsPlainFolderEntryName(const CVString& sName)
{
    if (sName.IsEmpty() || sName == u"." || sName == u"..")
        return false;
    for (const char16_t ch : sName.GetView())
    {
        if (ch == u'\\' || ch == u'/' || ch == u':' || ch == 0)
            return false;
    }
    return true;
}

// Puts the default language's folder first and keeps the others in listing order, so callers can
// take front() as their fallback.
std::vector<CVString> ListLanguageFolders(const CVString& sFolder)
{
    std::vector<platform::DirectoryEntry> voEntries;
    std::vector<CVString> vsFolders;
    // A folder that cannot be listed gives the same empty result as one without language folders.
    if (platform::ListDirectory(sFolder.GetView(), voEntries) != ERROR_SUCCESS)
        return vsFolders;
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        const CVString sName(oEntry.sName);
        if ((oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || !IsPlainFolderEntryName(sName))
            continue;
        if (sName == TextResourceLoader::kDefaultLanguage)
            vsFolders.insert(vsFolders.begin(), sName);
        else
            vsFolders.push_back(sName);
    }
    return vsFolders;
}

}  // namespace texts_internal

CVString TextResourceLoader::GetCompanySpecificLanguageDllFileName(HANDLE hPrinter)
{
    // The printer's stored value selects the library by exact comparison.
    const CVString sResource =
        Printer(hPrinter).GetPrinterDataString(u"PrinterDriverData", u"vResDll");
    static const struct
    {
        const char16_t* pszResource;
        const char16_t* pszLibrary;
    } s_aLibraries[] = {{u"TMS", u"qdlangc.dll"},
                        {u"B", u"qdlangb.dll"},
                        {u"Q", u"qdlangd.dll"},
                        {u"V", u"qdlang.dll"}};
    for (const auto& oLibrary : s_aLibraries)
    {
        if (sResource == oLibrary.pszResource)
            return CVString(oLibrary.pszLibrary);
    }
    // A value that is missing from the table gives an empty name, which
    // DetermineInstalledLanguageList turns into an empty result.
    return CVString();
}

CVString TextResourceLoader::GetLanguageDataFolder(HANDLE hPrinter)
{
    return VelkorUtilities::formatString(
        u"%s\\%s\\%s", PrintDriver::GetVelkorDriverDataFilePathFromHandle(hPrinter),
        u"Language Data", u"V5.0");
}

CVString TextResourceLoader::GetLanguageOfDeviceSetting(std::int32_t iValue)
{
    // The values 9861 to 9886 in the order of their keywords, then 11045.
    static const char16_t* const s_apszLanguages[] = {
        u"bg",    u"ca-es", u"cs", u"da", u"de", u"el", u"en-us",  u"es",    u"fi",
        u"fr",    u"he",    u"hu", u"it", u"ja", u"ko", u"nl",     u"no",    u"pl",
        u"pt-br", u"ro",    u"ru", u"sv", u"tr", u"uk", u"zh-chs", u"zh-cht"};
    if (iValue == 5001 || iValue == 9860)  // unspecified, vdrv-language-use-system
        return GetCurrentUserUILanguage();
    // The table has 26 entries for the 26 values of this range: 9861 is index 0, "bg"; 9867 is
    // index 6, "en-us"; 9886 is index 25, "zh-cht". An entry added or moved in the table shifts
    // the meaning of the values after it.
    if (iValue >= 9861 && iValue <= 9886)
        return CVString(s_apszLanguages[iValue - 9861]);
    if (iValue == 11045)
        return CVString(u"ar");
    // This value yields a keyword and not a language code; GenerateTextDllFilePath uses it as a
    // folder name like the others.
    if (iValue == 9887)
        return CVString(u"vdrv-language-resource-ids");
    return CVString();
}

namespace
{

/// The value of the printer's device setting `vdrv-language` (feature 860);
/// `unspecified` (5001) when the printer has none.
std::int32_t DeviceLanguageSetting(HANDLE hPrinter)
{
    constexpr std::int32_t s_iLanguageFeature = DataModelIds::FEAT_VDRV_LANGUAGE;
    try
    {
        // Opening the printer is inside the try block too, so a VelkorException from it also falls
        // back to the user's language.
        Printer oPrinter(hPrinter);
        const DeviceSettingsManager oSettings(oPrinter);
        return static_cast<std::int32_t>(oSettings.GetAttributeBytesIndexedListRef().GetOptionValue(
            AttributeBytesFeatureId(s_iLanguageFeature)));
    }
    catch (const VelkorException&)
    {
        return 5001;  // settings that cannot be read choose the user's language
    }
}

}  // namespace

// Tries the configured language, then unpacks the cabinet and tries again, then settles for the
// first language folder present. The returned path may still name no file; that shows when
// Initialize tries to load it.
CVString TextResourceLoader::GenerateTextDllFilePath(HANDLE hPrinter)
{
    const CVString sFolder = GetLanguageDataFolder(hPrinter);
    const CVString sFileName = GetCompanySpecificLanguageDllFileName(hPrinter);
    const CVString sLanguage = GetLanguageOfDeviceSetting(DeviceLanguageSetting(hPrinter));
    CVString sPath = VelkorUtilities::formatString(u"%s\\%s\\%s", sFolder, sLanguage, sFileName);
    if (SimpleFile::DoesFileExist(sPath))
        return sPath;
    // Unpacking happens only when the file is missing. Its result is not used, because the second
    // look for the file answers the question.
    UnpackLanguagesCabFile(hPrinter);
    if (SimpleFile::DoesFileExist(sPath))
        return sPath;
    // The folders are listed after unpacking, so those the cabinet has just created are among the
    // candidates.
    const std::vector<CVString> vsFolders = texts_internal::ListLanguageFolders(sFolder);
    if (!vsFolders.empty())
        sPath = VelkorUtilities::formatString(u"%s\\%s\\%s", sFolder, vsFolders.front(), sFileName);
    return sPath;
}

void TextResourceLoader::DetermineInstalledLanguageList(HANDLE hPrinter,
                                                        std::vector<CVString>& voOut)
{
    DetermineInstalledLanguageList(GetLanguageDataFolder(hPrinter),
                                   GetCompanySpecificLanguageDllFileName(hPrinter), voOut);
}

bool TextResourceLoader::Initialize(HANDLE hPrinter, bool bReload)
{
    if (!bReload)
    {
        // This early test spares the thread the reading of printer settings and a possible
        // unpacking. The lock is dropped before that slower work, so the Initialize called below
        // makes the test again under its own lock.
        const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
        if (ThreadHasLibrary(GetState(), platform::GetCurrentThreadId()))
            return true;
    }
    return Initialize(GenerateTextDllFilePath(hPrinter), bReload);
}

bool TextResourceLoader::UnpackLanguagesCabFile(HANDLE hPrinter)
{
    const CVString sCabinet =
        PrintDriver().GetDriverFiles(hPrinter, PrintDriver::FILE_LANGUAGE_CABINET, CVString());
    // The destination is "Language Data" without the "V5.0" that GetLanguageDataFolder adds, so
    // the cabinet's own entries must bring that level for their files to be found.
    const CVString sDestination = VelkorUtilities::formatString(
        u"%s\\%s", PrintDriver::GetVelkorDriverDataFilePathFromHandle(hPrinter), u"Language Data");
    return UnpackLanguagesCabFile(sCabinet, sDestination);
}

CVString TextResourceLoader::GetCurrentUserUILanguage()
{
    const WORD wLanguage = platform::GetUserDefaultUILanguage();
    // The low byte holds the primary language: 0x0407 gives 7, which becomes "de".
    const unsigned uiPrimary = wLanguage & 0xFF;
    // Chinese needs the full identifier to tell the scripts apart: 2052 (0x0804) and 4100 (0x1004)
    // are simplified, and others such as 1028 (0x0404) are taken as traditional.
    if (uiPrimary == 4)
        return (wLanguage == 2052 || wLanguage == 4100) ? CVString(u"zh-chs") : CVString(u"zh-cht");
    return CVString(LanguageOfPrimary(uiPrimary));
}

void TextResourceLoader::DetermineInstalledLanguageList(const CVString& sFolder,
                                                        const CVString& sFileName,
                                                        std::vector<CVString>& voOut)
{
    // On this return and on a failed listing the output is left untouched. Names found are
    // appended, so a caller that wants only this folder's languages passes an empty vector.
    if (!texts_internal::IsPlainFolderEntryName(sFileName))
        return;
    std::vector<platform::DirectoryEntry> voEntries;
    if (platform::ListDirectory(sFolder.GetView(), voEntries) != ERROR_SUCCESS)
        return;
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        const CVString sName(oEntry.sName);
        if ((oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            !texts_internal::IsPlainFolderEntryName(sName))
            continue;
        // A folder counts as an installed language only when it holds this very library file.
        if (SimpleFile::DoesFileExist(
                VelkorUtilities::formatString(u"%s\\%s\\%s", sFolder, sName, sFileName)))
            voOut.push_back(sName);
    }
}

bool TextResourceLoader::Initialize(const CVString& sPath, bool bReload)
{
    // The lock is held over the load as well, so two threads asking for the same path at once load
    // it only once.
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    LoaderState& oState = GetState();
    const DWORD dwThread = platform::GetCurrentThreadId();
    if (ThreadHasLibrary(oState, dwThread))
    {
        if (!bReload)
            return true;
        // If the load below fails after this, the thread has no library any more, yet
        // GetCurrentLanguage still reports the earlier language.
        oState.m_oLoadedDlls.erase(dwThread);  // the language stays until it is replaced
    }
    // A reload with a path already known also ends here: the thread gets the shared loader again
    // and the file is not loaded a second time.
    const auto itShared = oState.m_oLoadedDllsByPath.find(sPath);
    if (itShared != oState.m_oLoadedDllsByPath.end())
    {
        oState.m_oLoadedDlls.insert_or_assign(dwThread, itShared->second);
        oState.m_oLoadedLanguages[dwThread] = oState.m_oLoadedLanguagesByPath[sPath];
        return true;
    }
    auto poLoader = std::make_shared<ResourceLoader>();
    // A failed load is recorded nowhere, so the next call with this path tries again.
    if (!poLoader->LoadDll(sPath))
        return false;
    oState.m_oLoadedDlls.insert_or_assign(dwThread, poLoader);
    const std::vector<CVString> vsParts = sPath.Tokenize(u'\\');
    CVString& sLanguage = oState.m_oLoadedLanguages[dwThread];
    // The language is the folder that holds the file: "C:\\Data\\de\\qdlang.dll" has four parts,
    // and the second to last is "de". A path of fewer than three parts leaves the thread's entry
    // as it was, which is empty for a new thread.
    if (vsParts.size() >= 3)
        sLanguage = vsParts[vsParts.size() - 2];
    // Both maps by path are filled under the same lock, so a loader found by path has its language
    // beside it.
    oState.m_oLoadedLanguagesByPath[sPath] = sLanguage;
    oState.m_oLoadedDllsByPath.insert_or_assign(sPath, poLoader);
    return true;
}

bool TextResourceLoader::InitializeFromDesignatedStartingPath(const CVString& sStartFolder,
                                                              const CVString& sFileName,
                                                              bool bReload)
{
    {
        // The inner block ends the lock before the disk is searched; Initialize takes it again and
        // repeats the test.
        const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
        if (!bReload && ThreadHasLibrary(GetState(), platform::GetCurrentThreadId()))
            return true;
    }
    // The file name must name a file in a language folder, not a path out of it.
    if (!texts_internal::IsPlainFolderEntryName(sFileName))
        return false;
    CVString sPath = VelkorUtilities::formatString(u"%s\\%s\\%s", sStartFolder,
                                                   GetCurrentUserUILanguage(), sFileName);
    if (!SimpleFile::DoesFileExist(sPath))
    {
        // Unlike the printer's variant, this one unpacks nothing: without the user's language it
        // takes the first folder there is. With no folder at all the path stays as built, and the
        // load decides.
        const std::vector<CVString> vsFolders = texts_internal::ListLanguageFolders(sStartFolder);
        if (!vsFolders.empty())
            sPath = VelkorUtilities::formatString(u"%s\\%s\\%s", sStartFolder, vsFolders.front(),
                                                  sFileName);
    }
    return Initialize(sPath, bReload);
}

bool TextResourceLoader::InitializeEnglishFromCurrentModulePath()
{
    // Nothing separates the module path from the text after it, so getModulePath must end in a
    // backslash.
    const CVString sPath = VelkorUtilities::formatString(u"%sVelkor\\%s\\%s\\en-us\\%s",
                                                         VelkorUtilities::getModulePath(),
                                                         u"Language Data", u"V5.0", u"qdlang.dll");
    return Initialize(sPath, false);
}

bool TextResourceLoader::InitializeByUsingFirstAvailableThreadData()
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    LoaderState& oState = GetState();
    // True here means only that there is nothing to share; the thread still has no library.
    if (oState.m_oLoadedDlls.empty())
        return true;
    const DWORD dwThread = platform::GetCurrentThreadId();
    // A thread that has a library of its own but not the lowest id gets it replaced by the lowest
    // thread's.
    const auto itFirst = oState.m_oLoadedDlls.begin();  // the lowest thread id
    if (itFirst->first == dwThread)
        return true;
    const std::shared_ptr<ResourceLoader> poLoader = itFirst->second;
    const auto itLanguage = oState.m_oLoadedLanguages.find(itFirst->first);
    oState.m_oLoadedDlls.insert_or_assign(dwThread, poLoader);
    // Inserting into a std::map leaves its iterators valid, so itLanguage can still be read after
    // the thread's entry is made.
    oState.m_oLoadedLanguages[dwThread] =
        itLanguage == oState.m_oLoadedLanguages.end() ? CVString() : itLanguage->second;
    return true;
}

bool TextResourceLoader::UnpackLanguagesCabFile(const CVString& sCabinet,
                                                const CVString& sDestination)
{
    // Held for the whole extraction, so threads of this process do not unpack over each other and
    // no thread loads a library through Initialize meanwhile.
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    int iResult = 0;
    CCabFileMpt().ExtractCabFile(sCabinet, sDestination, iResult, kCabOverwriteUnlessSameTime);
    // The return value does not carry the extraction's result; GenerateTextDllFilePath checks for
    // the file it needs.
    return true;
}

CVString TextResourceLoader::GetCurrentLanguage()
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    const LoaderState& oState = GetState();
    // Uses find and not the index operator, so that asking adds no entry. A thread that has only a
    // text source gets an empty string.
    const auto it = oState.m_oLoadedLanguages.find(platform::GetCurrentThreadId());
    return it == oState.m_oLoadedLanguages.end() ? CVString() : it->second;
}

CVString TextResourceLoader::LoadStringW(std::uint64_t uiId)
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    // A registered source takes precedence over the library. It runs with the lock held, so it
    // must not wait for another thread that needs this lock.
    if (const TextSource& fnSource = GetThreadSource())
        return fnSource(uiId);
    const ResourceLoader* poLoader = ThreadLoader(GetState());
    return poLoader == nullptr ? CVString()
                               : poLoader->LoadStringW(static_cast<std::uint32_t>(uiId));
}

HRESULT TextResourceLoader::LoadStringW(std::uint64_t uiId, WCHAR* pszBuffer,
                                        unsigned long ulBufferBytes)
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    // This overload does not ask the thread's text source, so a thread with a source but no
    // library gets E_FAIL.
    const ResourceLoader* poLoader = ThreadLoader(GetState());
    if (poLoader == nullptr)
    {
        // The size is in bytes, so the terminating zero needs at least 2. A null or shorter buffer
        // is left alone.
        if (pszBuffer != nullptr && ulBufferBytes >= sizeof(WCHAR))
            pszBuffer[0] = 0;
        return E_FAIL;
    }
    return poLoader->LoadStringW(static_cast<std::uint32_t>(uiId), pszBuffer, ulBufferBytes);
}

CVString TextResourceLoader::LoadStringFromResourceIdString(const CVString& sId)
{
    // The runtime's conversion: white space, a sign, digits to the first other.
    const std::u16string_view sText = sId.GetView();
    std::size_t i = 0;
    while (i < sText.size() && std::iswspace(static_cast<wint_t>(sText[i])))
        ++i;
    // Only one sign is taken: "-12abc" gives -12, while "--5" has no digit after its sign and
    // gives 0, as does empty text.
    bool bNegative = false;
    if (i < sText.size() && (sText[i] == u'+' || sText[i] == u'-'))
        bNegative = sText[i++] == u'-';
    // Capping at 0x80000000 after each digit keeps long digit strings from overflowing 64 bits.
    // That is one more than the largest int32, so "-2147483648" comes out exactly, while a
    // positive value is lowered to 0x7FFFFFFF below.
    std::int64_t llValue = 0;
    for (; i < sText.size() && sText[i] >= u'0' && sText[i] <= u'9'; ++i)
        llValue = std::min<std::int64_t>(llValue * 10 + (sText[i] - u'0'), 0x80000000LL);
    const std::int32_t iId = static_cast<std::int32_t>(
        bNegative ? -llValue : std::min<std::int64_t>(llValue, 0x7FFFFFFF));
    // The sign is extended to 64 bits, so -1 becomes an id with all bits set, and the library
    // lookup keeps its low 32 bits.
    return LoadStringW(static_cast<std::uint64_t>(static_cast<std::int64_t>(iId)));
}

bool TextResourceLoader::IsRightToLeftLanguage()
{
    const CVString sLanguage = GetCurrentLanguage();
    // Case is ignored because the language is a folder name taken from a path, which may be
    // written "HE".
    return sLanguage.CompareNoCase(u"he") == 0 || sLanguage.CompareNoCase(u"ar") == 0;
}

HINSTANCE TextResourceLoader::GetInstance()
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    // The handle outlives the lock because m_oLoadedDllsByPath keeps each loader until the process
    // ends.
    const ResourceLoader* poLoader = ThreadLoader(GetState());
    return poLoader == nullptr ? nullptr : poLoader->GetInstance();
}

CVString TextResourceLoader::GetTranslatedStringForLanguage(const CVString& sCode)
{
    // The name comes back in the thread's current language, not in the language of sCode: "de"
    // loads string 1197 from whatever library or source the thread has. An unknown code gives an
    // empty string.
    for (const LanguageRow& oRow : s_aLanguages)
    {
        if (sCode == oRow.pszCode)
            return LoadStringW(oRow.uiNameId);
    }
    return CVString();
}

const std::map<CVString, CVString>& TextResourceLoader::GetRegistrationLanguageAbbreviations()
{
    return FillMap(GetState().m_omappingOfRegistrationLanguageAbbreviations,
                   &LanguageRow::pszRegistration);
}

const std::map<CVString, CVString>& TextResourceLoader::GetHyperlinkLangCodes()
{
    return FillMap(GetState().m_omappingOfHyperlinkLanguageCodes, &LanguageRow::pszLink);
}

const std::map<CVString, CVString>& TextResourceLoader::GetLanguage128Codes()
{
    return FillMap(GetState().m_omappingOfLanguage128Codes, &LanguageRow::psz128Name);
}

CVString TextResourceLoader::GetHyperlinkLanguageCodes()
{
    // Both calls take and release the lock by themselves before it is taken again for the lookup.
    // A thread whose language is "en-us" gets "english"; one without a language finds no entry and
    // gets an empty string.
    const std::map<CVString, CVString>& oLinks = GetHyperlinkLangCodes();
    const CVString sLanguage = GetCurrentLanguage();
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    const auto it = oLinks.find(sLanguage);
    return it == oLinks.end() ? CVString() : it->second;
}

void TextResourceLoader::SetTextSourceForThisThread(TextSource fnSource)
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    // Affects the calling thread alone. While a source is set, an Initialize without reload
    // returns true and loads nothing; passing an empty function removes the source, and the
    // thread's library, if it has one, is used again.
    GetThreadSource() = std::move(fnSource);
}
