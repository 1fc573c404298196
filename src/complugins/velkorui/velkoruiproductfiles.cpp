// What the installation copies from the driver's package: the [Defs] section
// of its INI file and the model identifier of the driver's model name into
// printer data, and the files of its cabinets into the product-data, language,
// DTD and driver folders.
#include "complugins/velkorui/velkorui.h"
#include "deviceinterface/dcpupdatehandler.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/core/text.h"
#include "platform/profile/privateprofile.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

/// The section is read into 1024 characters.
constexpr DWORD kSectionBytes = 2048;
/// The name list holds 1024 characters.
constexpr std::size_t kNameListCharacters = 1024;
/// Model names and identifiers are read up to 50 characters.
constexpr DWORD kModelTextCharacters = 50;

// Writes one REG_SZ value under the given printer-data key and reports success only for
// ERROR_SUCCESS. Names and values come in as whole strings, so their terminators are still there
// to be counted.
bool WriteString(HANDLE hPrinter, const char16_t* pszKey, const std::u16string& sName,
                 const std::u16string& sValue)
{
    // REG_SZ sizes are in bytes and include the terminator: "A4" has 2 characters and gives (2 +
    // 1) * 2 = 6 bytes.
    const DWORD cb = static_cast<DWORD>((sValue.size() + 1) * sizeof(char16_t));
    return Printer::SetPrinterDataExMandatoryWrapper(hPrinter, pszKey, sName.c_str(), REG_SZ,
                                                     reinterpret_cast<const BYTE*>(sValue.c_str()),
                                                     cb) == ERROR_SUCCESS;
}

// Looks a single key up in the INI file and hands back pszDefault's text when the key is missing.
// Generate_vModelIdRegEntry uses such defaults both as an end mark and as fallback values.
std::u16string ReadProfileString(const char16_t* pszSection, const std::u16string& sKey,
                                 const char16_t* pszDefault, const CVString& sFile)
{
    // The array has one zeroed element more than the size passed below, so the text converted to a
    // string at the end is terminated however much was copied.
    char16_t ach[kModelTextCharacters + 1] = {};
    platform::GetPrivateProfileStringW(pszSection, sKey.c_str(), pszDefault, ach,
                                       kModelTextCharacters, sFile.GetString());
    return std::u16string(ach);
}

}  // namespace

// Writes each "name=value" line of the section as a printer-data value, then the list of the names
// as a REG_MULTI_SZ under the section's own name. A line that fails does not stop the rest: the
// result becomes false and the loop goes on.
bool CopyIniDefsSectionToPrinterData(HANDLE hPrinter, const CVString& sSectionName,
                                     const CVString& sIniPath)
{
    std::vector<char> vchSection(kSectionBytes, 0);
    const std::string sSection = sSectionName.ToUtf8();
    const DWORD cb = platform::GetPrivateProfileSectionA(sSection.c_str(), vchSection.data(),
                                                         kSectionBytes, sIniPath.GetView());
    // An empty or missing section counts as success, and no name list is written for it.
    if (cb == 0)
        return true;
    bool fAllWritten = true;
    std::u16string sNames;
    // The section arrives as lines that each end in a zero, with an empty line as the end. For
    // "A=1", "B=2" the index goes 0, 4, 8 and stops there.
    for (std::size_t i = 0; i < cb && vchSection[i] != 0;)
    {
        const std::string_view sLine(&vchSection[i]);
        // The index moves on before the line is examined, so the continue statements below cannot
        // bring the same line round again.
        i += sLine.size() + 1;
        const std::size_t iEquals = sLine.find('=');
        // A line without "=" or with nothing before it, such as "=5", yields no value name and is
        // skipped.
        if (iEquals == std::string_view::npos || iEquals == 0)
        {
            fAllWritten = false;
            continue;
        }
        // Names and values are data: written as the value's name and text,
        // never used as a key path.
        const std::u16string sName = platform::Utf8ToUtf16(sLine.substr(0, iEquals));
        // The first "=" divides the line and later ones belong to the value: "Key=a=b" stores
        // "a=b" under "Key".
        const std::u16string sValue = platform::Utf8ToUtf16(sLine.substr(iEquals + 1));
        if (!WriteString(hPrinter, u"PrinterDriverData", sName, sValue))
            fAllWritten = false;
        // The 2 stands for this name's terminator and the one that closes the list. With 1000
        // characters collected, a name of 22 still fits (1024) and one of 23 does not. The value
        // itself has been written by then; just its name stays out of the list.
        if (sNames.size() + sName.size() + 2 > kNameListCharacters)
        {
            fAllWritten = false;
            continue;
        }
        sNames += sName;
        sNames.push_back(u'\0');
    }
    // The list ends with one more terminator.
    const DWORD cbList = static_cast<DWORD>(sNames.size() * sizeof(char16_t) + 2);
    // cbList was computed before this character is added and already includes it: names "A" and
    // "B" make 4 characters, so 4 * 2 + 2 = 10 bytes.
    sNames.push_back(u'\0');
    if (Printer::SetPrinterDataExMandatoryWrapper(
            hPrinter, u"PrinterDriverData", sSectionName.GetString(), REG_MULTI_SZ,
            reinterpret_cast<const BYTE*>(sNames.data()), cbList) != ERROR_SUCCESS)
        fAllWritten = false;
    return fAllWritten;
}

// Finds the driver's name among the numbered vModelName entries and uses the same number for the
// identifier and version. A match at vModelName3 stores the texts of vModelId3 and vModelVersion3.
void VelkorUI::Generate_vModelIdRegEntry(HANDLE hPrinter)
{
    PrintDriver oDriver;
    const CVString sDriverName = oDriver.GetDriverName(hPrinter);
    const CVString sIniFile = oDriver.GetDriverFiles(hPrinter, PrintDriver::FILE_INI, CVString());
    unsigned uFound = 0;
    // Entries must be numbered from 1 without a gap: a missing one reads as the default "/", which
    // ends the search even if higher numbers exist. Numbers above 99 are not looked at.
    for (unsigned i = 1; i <= 99 && uFound == 0; ++i)
    {
        const std::u16string sName = ReadProfileString(
            u"ModelNames", platform::Utf8ToUtf16("vModelName" + std::to_string(i)), u"/", sIniFile);
        // The comparison is exact, including case.
        if (sName == std::u16string(sDriverName.GetView()))
            uFound = i;
        else if (sName == u"/")
            break;
    }
    // Zero can mean "not found" because numbering starts at 1. The throw comes before any write,
    // so printer data keeps its earlier identifier.
    if (uFound == 0)
        QD_THROW(ExceptionMapInfModelNameToIniModelIdStringFailure);
    const std::string sIndex = std::to_string(uFound);
    // A model that is listed without an identifier or version is still recorded, as "Unknown" and
    // "0".
    const std::u16string sId = ReadProfileString(
        u"ModelIds", platform::Utf8ToUtf16("vModelId" + sIndex), u"Unknown", sIniFile);
    const std::u16string sVersion = ReadProfileString(
        u"ModelIds", platform::Utf8ToUtf16("vModelVersion" + sIndex), u"0", sIniFile);
    WriteString(hPrinter, u"PrinterDriverData", u"vModelId", sId);
    WriteString(hPrinter, u"PrinterDriverData", u"vModelVersion", sVersion);
}

// Unpacks the cabinets in a fixed order, and the first exception ends the sequence. Whatever was
// unpacked before it stays in place; nothing here rolls it back.
void VelkorUI::UnpackProductCabAndWriteProductMappings(HANDLE hPrinter, int iEvent)
{
    const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
        31603, CVString(u"velkorui"),
        CVString(u"VelkorUI::UnpackProductCabAndWriteProductMappings"), __LINE__, false,
        CVString()));
    try
    {
        Printer oPrinter(hPrinter);
        const CVString sUniqueId = oPrinter.GetPrinterProductUniqueIdFromIniFile();
        ProductData oProductData(hPrinter, sUniqueId, ProductData::ProductIdGiven, CVString());
        TextResourceLoader::Initialize(hPrinter, false);
        DCPUpdateHandler(CVString(), oProductData, nullptr).CreateLowPermissionsDCPFolder();
        // The cabinets' entries are checked by the cabinet reader: none is
        // written outside the folder it is unpacked into.
        TextResourceLoader::UnpackLanguagesCabFile(hPrinter);
        oProductData.UnpackProductCabFile(iEvent, CVString(),
                                          oProductData.GetPublicDCPFolderPath(false));
        // The mapping follows the product cabinet, so an exception while unpacking that cabinet
        // leaves the mapping as it was.
        DCPUpdateHandler::UpdateVersionMapping(oPrinter, oProductData);
        oProductData.UnpackDtdCabFile(iEvent);
        oProductData.UnpackJarCabFile(iEvent);
    }
    catch (const std::exception& e)
    {
        // Reporting may itself throw. That second exception is swallowed here so that the first
        // one is still the one rethrown below.
        try
        {
            VelkorException::DisplayExceptionMessage(
                false, true, &e, CVString(u"velkorui"), __LINE__,
                CVString(u"VelkorUI::UnpackProductCabAndWriteProductMappings"),
                &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                CVString(u"Exception thrown while trying to unpack the Product, DTD, or JAR CAB "
                         u"file."),
                CVString());
        }
        catch (...)
        {
        }
        // The caller has to learn that the step failed, so the exception goes on after it has been
        // reported.
        throw;
    }
}
