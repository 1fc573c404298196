// Pack file names, pack versions and the printer's version map.
#include "deviceinterface/dcpupdatehandler.h"

#include "environment/printer.h"
#include "environment/productdata.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

std::vector<CVString> Parts(const CVString& sFileName)
{
    return sFileName.Tokenize(u'_');
}

/// The first four parts of a version, as rounded numbers (missing parts 0).
void ReadVersion(const CVString& sVersion, long alParts[4])
{
    const std::vector<CVString> vs = sVersion.Tokenize(u'.');
    for (std::size_t i = 0; i < 4; ++i)
    {
        alParts[i] = 0;
        if (i >= vs.size())
            continue;
        std::string s;
        for (char16_t ch : vs[i].GetView())
            s.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
        alParts[i] = std::lround(std::strtod(s.c_str(), nullptr));
    }
}

void PutU32(ByteBuffer& o, std::uint32_t u)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(static_cast<BYTE>(u >> (8 * i)));
}

void PutText(ByteBuffer& o, const CVString& s)
{
    const std::uint32_t cb = static_cast<std::uint32_t>(s.GetLength()) * 2;
    o.push_back(static_cast<BYTE>(cb));
    o.push_back(static_cast<BYTE>(cb >> 8));
    for (char16_t ch : s.GetView())
    {
        o.push_back(static_cast<BYTE>(ch));
        o.push_back(static_cast<BYTE>(ch >> 8));
    }
}

bool GetU32(const ByteBuffer& o, std::size_t& u, std::uint32_t& uiValue)
{
    if (o.size() < u + 4)
        return false;
    uiValue = 0;
    for (int i = 0; i < 4; ++i)
        uiValue |= static_cast<std::uint32_t>(o[u + static_cast<std::size_t>(i)]) << (8 * i);
    u += 4;
    return true;
}

bool GetText(const ByteBuffer& o, std::size_t& u, CVString& s)
{
    if (o.size() < u + 2)
        return false;
    const std::size_t cb = static_cast<std::size_t>(o[u]) | static_cast<std::size_t>(o[u + 1]) << 8;
    u += 2;
    if (o.size() < u + cb)
        return false;
    std::u16string sText;
    for (std::size_t i = 0; i + 1 < cb; i += 2)
        sText.push_back(static_cast<char16_t>(o[u + i] | o[u + i + 1] << 8));
    u += cb;
    if (!sText.empty() && sText.back() == u'\0')
        sText.pop_back();
    s = CVString(sText);
    return true;
}

CVString Lower(CVString s)
{
    s.MakeLower();
    return s;
}

}  // namespace

CVString DCPUpdateHandler::GetProdIdFromFileName(const CVString& sFileName)
{
    const std::vector<CVString> vs = Parts(sFileName);
    return vs.empty() ? sFileName : vs[0];
}

CVString DCPUpdateHandler::GetPlatformFromFileName(const CVString& sFileName)
{
    const std::vector<CVString> vs = Parts(sFileName);
    return vs.size() >= 2 ? vs[1] : CVString();
}

CVString DCPUpdateHandler::GetDCPVersionFromFileName(const CVString& sFileName)
{
    const std::vector<CVString> vs = Parts(sFileName);
    if (vs.size() < 3)
        return CVString();
    CVString s = vs[2];
    s.Replace(u".cab", u"");
    return s;
}

bool DCPUpdateHandler::IsVersionNewer(const CVString& sFirst, const CVString& sSecond)
{
    if (sFirst.IsEmpty() || sSecond.IsEmpty())
        return false;
    long alFirst[4];
    long alSecond[4];
    ReadVersion(sFirst, alFirst);
    ReadVersion(sSecond, alSecond);
    bool bAllEqual = true;
    for (int i = 0; i < 4; ++i)
    {
        if (alSecond[i] < alFirst[i])
            return false;
        bAllEqual = bAllEqual && alSecond[i] == alFirst[i];
    }
    return !bAllEqual;
}

bool DCPUpdateHandler::ReadVersionMap(const ByteBuffer& oBytes, std::uint32_t& uiFormat,
                                      std::map<CVString, CVString>& mapEntries)
{
    std::size_t u = 0;
    if (!GetU32(oBytes, u, uiFormat))
        return false;
    std::uint32_t uiCount = 0;
    if (uiFormat != s_uiVersionMapFormat || !GetU32(oBytes, u, uiCount))
        return true;
    for (std::uint32_t i = 0; i < uiCount; ++i)
    {
        CVString sKey;
        CVString sValue;
        if (!GetText(oBytes, u, sKey) || !GetText(oBytes, u, sValue))
            break;  // a map cut short: the entries before stay
        mapEntries[sKey] = sValue;
    }
    return true;
}

ByteBuffer DCPUpdateHandler::WriteVersionMap(const std::map<CVString, CVString>& mapEntries)
{
    ByteBuffer o;
    PutU32(o, s_uiVersionMapFormat);
    PutU32(o, static_cast<std::uint32_t>(mapEntries.size()));
    for (const auto& [sKey, sValue] : mapEntries)
    {
        PutText(o, sKey);
        PutText(o, sValue);
    }
    return o;
}

ByteBuffer DCPUpdateHandler::MergeVersionMap(const ByteBuffer& oStored,
                                             const std::map<CVString, CVString>& mapPresent)
{
    std::map<CVString, CVString> mapEntries;
    if (!oStored.empty())
    {
        std::uint32_t uiFormat = 0;
        if (ReadVersionMap(oStored, uiFormat, mapEntries) && uiFormat != s_uiVersionMapFormat)
        {
            ByteBuffer o;
            PutU32(o, uiFormat);
            return o;
        }
    }
    for (const auto& [sKey, sValue] : mapPresent)
    {
        // The readers look products up ignoring case: one entry a product.
        for (auto it = mapEntries.begin(); it != mapEntries.end();)
            it = Lower(it->first) == Lower(sKey) ? mapEntries.erase(it) : std::next(it);
        mapEntries[sKey] = sValue;
    }
    return WriteVersionMap(mapEntries);
}

bool DCPUpdateHandler::UpdateVersionMapping(Printer& oPrinter, ProductData& oProductData)
{
    ByteBuffer oStored;
    ByteBuffer oExpanded;
    if (oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                s_pszVersionMapValue, oStored) &&
        !oStored.empty())
    {
        try
        {
            CabCompressedBuffer::UncompressBuffer(oStored, oExpanded);
        }
        catch (const VelkorException&)
        {
            oExpanded.clear();  // a damaged map is written anew
        }
    }
    const ByteBuffer oNew = MergeVersionMap(oExpanded, oProductData.GetDCPMap());
    ByteBuffer oCompressed;
    CabCompressedBuffer::CompressBuffer(oNew.data(), static_cast<DWORD>(oNew.size()), oCompressed,
                                        -1);
    try
    {
        // The printer data are written through a handle with the greatest
        // access the caller has.
        Printer oWriter;
        CVString sName;
        oPrinter.GetPrinterName(oPrinter.GetPrinterHandle(), sName);
        oWriter.CreateGreatestAccessHandleAllowed(sName);
        return oWriter
            .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                s_pszVersionMapValue, REG_BINARY, oCompressed.data(),
                static_cast<DWORD>(oCompressed.size()));
    }
    catch (const VelkorException&)
    {
        return false;
    }
}
