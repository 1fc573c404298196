// ProductData: the model mapping files, the process-wide mapping tables and
// their copy in the printer's "VProductData" value.
#include "environment/productdata.h"
#include "platform/paths/windowspath.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <functional>

namespace
{

/// Folders below a compatibility-pack folder are walked this deep at most.
constexpr int kMaxFolderDepth = 16;

CVString Trimmed(CVString s)
{
    s.TrimLeft();
    s.TrimRight();
    return s;
}

}  // namespace

void ProductData::ParseMapFileText(const CVString& sText, std::map<CVString, CVString>& mapTable)
{
    const std::vector<CVString> vsLines = sText.Tokenize(u'\n');

    std::vector<CVString> vsGroupModels;
    CVString sGroupData;
    bool fInData = false;
    auto fnFlush = [&]
    {
        if (vsGroupModels.empty())
            return;
        const bool fLastIsAll = vsGroupModels.back() == u"ALL_MODELS";
        for (const CVString& sModel : vsGroupModels)
        {
            if (sModel == u"ALL_MODELS")
            {
                for (auto& [sKey, sData] : mapTable)
                    sData += sGroupData;
                continue;
            }
            auto it = mapTable.find(sModel);
            if (it == mapTable.end())
                mapTable.emplace(sModel, fLastIsAll ? CVString() : sGroupData);
            else if (!fLastIsAll)
                it->second += sGroupData;
        }
        vsGroupModels.clear();
        sGroupData.Empty();
        fInData = false;
    };
    for (std::size_t i = 0; i < vsLines.size(); ++i)
    {
        CVString sLine = vsLines[i];
        sLine.TrimRight();
        const bool fLast = i + 1 == vsLines.size();
        if (!fLast && (sLine.IsEmpty() || sLine.Left(8) == u"comment;"))
            continue;
        const int iColon = sLine.Find(u':');
        const CVString sKey = Trimmed(iColon < 0 ? sLine : sLine.Left(iColon));
        const CVString sValue = Trimmed(iColon < 0 ? CVString() : sLine.Mid(iColon + 1));
        if (sKey.IsEmpty() || sValue.IsEmpty())
            break;  // the rest of the file is not read
        if (sKey == u"Model")
        {
            if (fInData)
                fnFlush();
            vsGroupModels.push_back(sValue);
        }
        else
        {
            fInData = true;
            sGroupData += sKey + u"=" + sValue + u";";
        }
    }
    fnFlush();
}

void ProductData::ParseMapFile(const CVString& sPath)
{
    if (!SimpleFile::DoesFileExist(sPath))
        return;
    ByteBuffer oBytes;
    try
    {
        SimpleFile oFile(sPath, kCharacterEncodingAsStored);
        oFile.ReadTheFile(oBytes, 0);
    }
    catch (const VelkorException&)
    {
        return;
    }
    std::map<CVString, CVString> mapTable;  // model line to data string
    ParseMapFileText(oBytes.getAsStringValueFromAnsiBuffer(), mapTable);

    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    std::vector<MappingData>& voList = MappingList();
    for (const auto& [sModelLine, sData] : mapTable)
    {
        ProductMappings().emplace(sModelLine, sData);  // an existing key keeps its data
        voList.emplace_back(sModelLine, sData);
    }
}

ByteBuffer ProductData::SerialiseProductMappings()
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    const auto& mapAll = ProductMappings();
    ByteBuffer oRecord = ByteBuffer::createFromLongValue(static_cast<LONG>(mapAll.size()));
    for (const auto& [sModelLine, sData] : mapAll)
    {
        ByteBuffer(sModelLine).persistToByteStream(oRecord);
        ByteBuffer(sData).persistToByteStream(oRecord);
    }
    return oRecord;
}

void ProductData::UpdateRegistryMappings(const CVString& sFolder, bool fWriteToPrinter)
{
    const CVString sRoot = sFolder.IsBlank() ? GetPublicDCPFolderPath(true) : sFolder;
    // Walks the folder and its sub-folders (never through a link, at most
    // kMaxFolderDepth deep): content versions of the sub-folders, map files.
    std::function<void(const CVString&, int)> fnWalk = [&](const CVString& sDir, int iDepth)
    {
        std::vector<platform::DirectoryEntry> voEntries;
        if (iDepth > kMaxFolderDepth ||
            platform::ListDirectory(std::u16string_view(sDir), voEntries) != ERROR_SUCCESS)
            return;
        for (const auto& oEntry : voEntries)
        {
            const CVString sName(oEntry.sName);
            if (sName == u"." || sName == u"..")
                continue;
            const CVString sPath = sDir + u"\\" + sName;
            if (!HasNoLinkBelow(sDir, sPath))
                continue;
            if (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                CVString sVersion = GetDCPContentVersionFromPath(sPath);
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

int ProductData::GetControllerFamily(bool)
{
    CVString s;
    int iFamily = GetInfo(InfoControllerFamily, s) ? GetControllerFamilyValue(s) : s_iNoValue;
    if (iFamily != s_iNoValue)
        return iFamily;
    iFamily = GetInfo(InfoControllerFamilyAlt, s) ? GetControllerFamilyValue(s) : s_iNoValue;
    return iFamily == s_iNoValue ? 8434 : iFamily;
}
