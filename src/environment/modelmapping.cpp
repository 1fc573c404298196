// ProductData: the model mapping files, the process-wide mapping tables and
// their copy in the printer's "VProductData" value.
#include "environment/productdata.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

namespace
{

/// Folders below a compatibility-pack folder are walked this deep at most.
constexpr int kMaxFolderDepth = 16;

// Takes its argument by value, so the trimming works on a copy and the caller's string stays as it
// was.
CVString Trimmed(CVString s)
{
    s.TrimLeft();
    s.TrimRight();
    return s;
}

/// What a map file's parse skipped, counted by kind.
class Skipped final
{
public:
    // iKind indexes the array without a range check, so it has to be one of the enum's values
    // below.
    void Count(int iKind) { ++m_anCounts[iKind]; }

    void Report(std::vector<CVString>* pvs) const
    {
        // The texts stand in the order of the enum, as Report uses one index for both a count and
        // its text. A new kind needs an enum value, a text here and a larger m_anCounts.
        static const char16_t* const s_apszKinds[] = {
            u"record(s) longer than a model line or data string may be",
            u"data record(s) that would take their group's data string over its size",
            u"model line(s) past the most models a file may hold",
            u"data string(s) that would take a model's data string over its size",
            u"data string(s) that would take the file's table over its size",
            u"line(s) past the most lines a file may hold",
        };
        if (pvs == nullptr)
            return;
        for (std::size_t i = 0; i < std::size(m_anCounts); ++i)
            if (m_anCounts[i] != 0)
                pvs->push_back(CVString::Format(u"%I64u %s skipped",
                                                static_cast<std::uint64_t>(m_anCounts[i]),
                                                s_apszKinds[i]));
    }

    enum
    {
        kLongRecord,
        kLongGroup,
        kModels,
        kLongModel,
        kTable,
        kLines,
    };

private:
    std::size_t m_anCounts[6] = {};
};

/// A line of the product data's trace (the "ProductData" trace switch)
/// about a map file.
void LogMapFile(const CVString& sPath, const CVString& sWhat)
{
    if (!Logger::IsLoggingEnabledW(CVString(u"ProductData")))
        return;
    Logger oLog(CVString(u"ProductData.log"), CVString(u"ProductData"), false);
    oLog.LogMessage(CVString(u"map file ") + sPath + u": " + sWhat);
}

// Gives a length as size_t, so that sums of lengths are compared with the size limits without
// mixing signed and unsigned values.
std::size_t Length(const CVString& s)
{
    return static_cast<std::size_t>(s.GetLength());
}

}  // namespace

// Reads the text as groups: one or more "Model" lines, then data lines that apply to every model
// of the group. Data collects in sGroupData until a "Model" line follows a data line or the
// reading ends; fnFlush then hands it to the table. A record or group that would pass a limit is
// skipped and counted, and the parse goes on, except at the line limit, which ends it.
void ProductData::ParseMapFileText(const CVString& sText, std::map<CVString, CVString>& mapTable,
                                   std::vector<CVString>* pvsSkipped)
{
    constexpr std::size_t kMostChars = kMostMappingChars;
    // The text up to its first NUL, line by line; the piece after the last
    // "\n" is a line too (empty when the text ends in one).
    std::u16string_view svRest = sText.GetView();
    // Without a NUL, find gives npos and substr then takes the whole text.
    svRest = svRest.substr(0, svRest.find(u'\0'));
    bool fMore = true;
    auto fnNextLine = [&]
    {
        const std::size_t i = svRest.find(u'\n');
        const std::u16string_view sv = svRest.substr(0, i);
        // No "\n" is left, so this piece is the last. Clearing fMore ends the main loop after it
        // has been handled.
        if (i == std::u16string_view::npos)
        {
            fMore = false;
            svRest = {};
        }
        else
        {
            svRest.remove_prefix(i + 1);
        }
        return sv;
    };

    Skipped oSkipped;
    // The longest data string of the table and the characters of them all:
    // data strings only grow, so the longest is the one an "ALL_MODELS"
    // group's data could take over its size.
    std::size_t nLongest = 0;
    // Counts the characters of data strings only, not those of the model lines. Both counters
    // start at 0, which fits a table that comes in without data, as ParseMapFile passes it.
    std::size_t nTableChars = 0;
    // Data must reach the table through this helper alone; otherwise nLongest and nTableChars fall
    // behind and the limit checks in fnFlush judge by stale numbers.
    auto fnAppend = [&](CVString& rsData, const CVString& sMore)
    {
        rsData += sMore;
        nLongest = std::max(nLongest, Length(rsData));
        nTableChars += Length(sMore);
    };

    std::vector<CVString> vsGroupModels;
    CVString sGroupData;
    bool fInData = false;
    auto fnFlush = [&]
    {
        if (vsGroupModels.empty())
            return;
        // When "ALL_MODELS" closes the group, the models named before it are only entered, with no
        // data of their own, because the final "ALL_MODELS" step appends to the whole table. For
        // the models "A" and "ALL_MODELS" with "x=1;", A is added empty and then gets "x=1;" once,
        // not twice.
        const bool fLastIsAll = vsGroupModels.back() == u"ALL_MODELS";
        const std::size_t nData = Length(sGroupData);
        for (const CVString& sModel : vsGroupModels)
        {
            if (sModel == u"ALL_MODELS")
            {
                // Every model takes the data, or none does.
                if (nData == 0 || mapTable.empty())
                    continue;
                if (nLongest + nData > kMostChars)
                    oSkipped.Count(Skipped::kLongModel);
                else if (nTableChars + nData * mapTable.size() > kMostMapFileChars)
                    oSkipped.Count(Skipped::kTable);
                else
                    for (auto& [sKey, sData] : mapTable)
                        fnAppend(sData, sGroupData);
                continue;
            }
            auto it = mapTable.find(sModel);
            if (it == mapTable.end())
            {
                // Only new models are refused here; a model already in the table can still take
                // data.
                if (mapTable.size() >= kMostMapFileModels)
                {
                    oSkipped.Count(Skipped::kModels);
                    continue;
                }
                const bool fData = !fLastIsAll && nData != 0;
                if (fData && nTableChars + nData > kMostMapFileChars)
                {
                    oSkipped.Count(Skipped::kTable);
                    // The model is kept without data, so a later group can still find it and add a
                    // string that fits.
                    mapTable.emplace(sModel, CVString());
                    continue;
                }
                it = mapTable.emplace(sModel, CVString()).first;
                if (fData)
                    fnAppend(it->second, sGroupData);
            }
            else if (!fLastIsAll && nData != 0)
            {
                if (Length(it->second) + nData > kMostChars)
                    oSkipped.Count(Skipped::kLongModel);
                else if (nTableChars + nData > kMostMapFileChars)
                    oSkipped.Count(Skipped::kTable);
                else
                    fnAppend(it->second, sGroupData);
            }
        }
        vsGroupModels.clear();
        sGroupData.Empty();
        fInData = false;
    };
    for (std::size_t nLines = 0; fMore; ++nLines)
    {
        // Checked before the next line is read. Blank, comment and overlong lines count as well,
        // since each pass of the loop raises nLines.
        if (nLines == kMostMapFileLines)
        {
            oSkipped.Count(Skipped::kLines);
            break;
        }
        const std::u16string_view svLine = fnNextLine();
        // Has to be taken after fnNextLine, which clears fMore on the last piece. An empty last
        // line is not skipped below but reaches the empty-key test, which ends the loop too.
        const bool fLast = !fMore;
        // A line longer than any record that is kept is skipped unread.
        if (svLine.size() > kMostChars + 2)
        {
            oSkipped.Count(Skipped::kLongRecord);
            continue;
        }
        CVString sLine(svLine);
        sLine.TrimRight();
        if (!fLast && (sLine.IsEmpty() || sLine.Left(8) == u"comment;"))
            continue;
        const int iColon = sLine.Find(u':');
        const CVString sKey = Trimmed(iColon < 0 ? sLine : sLine.Left(iColon));
        const CVString sValue = Trimmed(iColon < 0 ? CVString() : sLine.Mid(iColon + 1));
        // A line without a colon has an empty value and so ends the reading as well. The group
        // collected up to here is not lost, because fnFlush still runs after the loop.
        if (sKey.IsEmpty() || sValue.IsEmpty())
            break;  // the rest of the file is not read
        if (sKey == u"Model")
        {
            // Consecutive "Model" lines belong to one group; only a "Model" line that follows data
            // closes the group before it.
            if (fInData)
                fnFlush();
            if (Length(sValue) > kMostChars)
                oSkipped.Count(Skipped::kLongRecord);
            else
                vsGroupModels.push_back(sValue);
        }
        else
        {
            fInData = true;
            // The 2 stands for the "=" and the ";" added below: "Duplex: yes" becomes
            // "Duplex=yes;", 6 + 3 + 2 = 11 characters.
            const std::size_t nRecord = Length(sKey) + Length(sValue) + 2;
            if (nRecord > kMostChars)
                oSkipped.Count(Skipped::kLongRecord);
            else if (Length(sGroupData) + nRecord > kMostChars)
                oSkipped.Count(Skipped::kLongGroup);
            else
                sGroupData += sKey + u"=" + sValue + u";";
        }
    }
    // No "Model" line follows the last group, so it has to be flushed here.
    fnFlush();
    oSkipped.Report(pvsSkipped);
}

// Parses into a local table first and merges it into the process-wide tables at the end. Each
// failure returns before the merge, so a file that cannot be read adds nothing.
void ProductData::ParseMapFile(const CVString& sPath)
{
    if (!SimpleFile::DoesFileExist(sPath))
        return;
    // A map file comes with a content folder: whatever it holds, it takes
    // nothing from the other folders' files nor stops the walk.
    std::map<CVString, CVString> mapTable;  // model line to data string
    std::vector<CVString> vsSkipped;
    try
    {
        ByteBuffer oBytes;
        SimpleFile oFile(sPath, kCharacterEncodingAsStored);
        oFile.ReadTheFile(oBytes, static_cast<DWORD>(kMostMapFileBytes));
        ParseMapFileText(oBytes.getAsStringValueFromAnsiBuffer(), mapTable, &vsSkipped);
    }
    catch (const ExceptionReadFile&)
    {
        LogMapFile(sPath, CVString(u"not read (unreadable, or over 16 MiB)"));
        return;
    }
    catch (const VelkorException&)
    {
        return;
    }
    catch (const std::exception&)
    {
        LogMapFile(sPath, CVString(u"not read (out of memory)"));
        return;
    }
    for (const CVString& sSkipped : vsSkipped)
        LogMapFile(sPath, sSkipped);

    // Taken only now, so other threads do not wait while the file is read and parsed. It covers
    // both shared containers until the method returns.
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    std::vector<MappingData>& voList = MappingList();
    for (const auto& [sModelLine, sData] : mapTable)
    {
        // The two containers treat duplicates differently. If two files hold the model line "A",
        // the map keeps the first file's data, while the list gets an entry for each file.
        ProductMappings().emplace(sModelLine, sData);  // an existing key keeps its data
        voList.emplace_back(sModelLine, sData);
    }
}

// Writes the number of entries, then each model line followed by its data string. The lock is held
// over both passes, so the map cannot change between the counting and the writing.
ByteBuffer ProductData::SerialiseProductMappings()
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    const auto& mapAll = ProductMappings();
    // An entry whose text a counted string cannot hold is left out (the map
    // files' parse keeps none, so this only guards the record's form).
    auto fnFits = [](const CVString& s) { return s.GetLength() <= kMostMappingChars; };
    LONG lCount = 0;
    // Must apply the same test as the writing loop below, or the leading count would not match the
    // pairs that follow it.
    for (const auto& [sModelLine, sData] : mapAll)
        if (fnFits(sModelLine) && fnFits(sData))
            ++lCount;
    ByteBuffer oRecord = ByteBuffer::createFromLongValue(lCount);
    for (const auto& [sModelLine, sData] : mapAll)
    {
        if (!fnFits(sModelLine) || !fnFits(sData))
            continue;
        ByteBuffer(sModelLine).persistToByteStream(oRecord);
        ByteBuffer(sData).persistToByteStream(oRecord);
    }
    return oRecord;
}

// Works in two steps: the walk fills m_mapDcp and the process-wide mapping tables, then, if asked,
// the tables are compressed and stored with the printer. The stored record holds the mappings of
// earlier calls too, not just those of this folder.
void ProductData::UpdateRegistryMappings(const CVString& sFolder, bool fWriteToPrinter)
{
    const CVString sRoot = sFolder.IsBlank() ? GetPublicDCPFolderPath(true) : sFolder;
    // Walks the folder and its sub-folders (never through a link, at most
    // kMaxFolderDepth deep): content versions of the sub-folders, map files.
    std::function<void(const CVString&, int)> fnWalk = [&](const CVString& sDir, int iDepth)
    {
        std::vector<platform::DirectoryEntry> voEntries;
        // The root has depth 0, so folders down to depth 16 are listed. A folder that is too deep
        // or cannot be listed ends its own branch only; the walk goes on with its siblings.
        if (iDepth > kMaxFolderDepth ||
            platform::ListDirectory(std::u16string_view(sDir), voEntries) != ERROR_SUCCESS)
            return;
        for (const auto& oEntry : voEntries)
        {
            const CVString sName(oEntry.sName);
            if (NamesTheFolderOrItsParent(sName))
                continue;
            const CVString sPath = sDir + u"\\" + sName;
            if (!HasNoLinkBelow(sDir, sPath))
                continue;
            if (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                CVString sVersion = GetDCPContentVersionFromPath(sPath);
                // The key is the folder's bare name, so of two folders with the same name at
                // different places, the one visited later sets the version.
                m_mapDcp[sName] = sVersion.IsBlank() ? CVString(s_pszDefaultDcpVersion) : sVersion;
                fnWalk(sPath, iDepth + 1);
            }
            else if (sName.Find(u".map") >= 0)
            {
                ParseMapFile(sPath);
            }
        }
    };
    fnWalk(sRoot, 0);
    if (!fWriteToPrinter)
        return;
    ByteBuffer oCompressed;
    const ByteBuffer oRecord = SerialiseProductMappings();
    CabCompressedBuffer::CompressBuffer(oRecord.data(), static_cast<DWORD>(oRecord.size()),
                                        oCompressed, -1);
    // A printer failure is swallowed: storing the copy is optional, and the tables in memory stay
    // filled either way.
    try
    {
        Printer oPrinter(static_cast<const char16_t*>(GetPrinterName()), true);
        oPrinter
            .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                u"VProductData", REG_BINARY, oCompressed.data(),
                static_cast<DWORD>(oCompressed.size()));
    }
    catch (const ExceptionPrinterFailure&)
    {
    }
}

// The text must equal one of the table's entries exactly; anything else gives s_iNoValue, which
// GetControllerFamily takes as a sign to try its next source.
int ProductData::GetControllerFamilyValue(const CVString& sValue)
{
    static const struct
    {
        const char16_t* psz;
        int iValue;
    } s_a[] = {{u"Q", 8430}, {u"M", 8431}, {u"B", 8432}, {u"T", 8433}, {u"K", 8434}, {u"S", 11159}};
    for (const auto& o : s_a)
        if (sValue == o.psz)
            return o.iValue;
    return s_iNoValue;
}

// Tries InfoControllerFamily, then InfoControllerFamilyAlt, and falls back to 8434, the value of
// "K". If the first gives "X" and the second "M", the result is 8431. Callers therefore never see
// s_iNoValue.
int ProductData::GetControllerFamily(bool)
{
    CVString s;
    int iFamily = GetInfo(InfoControllerFamily, s) ? GetControllerFamilyValue(s) : s_iNoValue;
    if (iFamily != s_iNoValue)
        return iFamily;
    iFamily = GetInfo(InfoControllerFamilyAlt, s) ? GetControllerFamilyValue(s) : s_iNoValue;
    return iFamily == s_iNoValue ? 8434 : iFamily;
}
