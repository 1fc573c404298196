// ProductData: the product, DTD and JAR cabinets and the compatibility-pack
// content folders.
#include "environment/driverloadedcontext.h"
#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/productdata.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/ccabfilempt.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/vfolder.h"

namespace
{

/// Nested folders are walked this deep at most.
constexpr int kMaxFolderDepth = 16;

bool FileExists(const CVString& sPath)
{
    DWORD dwAttributes = 0;
    return platform::GetFileAttributes(std::u16string_view(sPath), dwAttributes) == ERROR_SUCCESS &&
           !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Extract(const CVString& sCabinet, const CVString& sFolder)
{
    int iResult = 0;
    CCabFileMpt().ExtractCabFile(sCabinet, sFolder, iResult, kCabOverwriteAlways);
}

CVString Upper(CVString s)
{
    s.MakeUpper();
    return s;
}

}  // namespace

CVString ProductData::GetDriverCabinet(int iFileType)
{
    CVString sCabinet;
    try
    {
        sCabinet =
            PrintDriver().GetDriverFiles(m_oPrinter.GetPrinterHandle(),
                                         static_cast<PrintDriver::FileType>(iFileType), CVString());
    }
    catch (const VelkorException&)
    {
        return CVString();
    }
    // The product cabinet's name comes from the printer's data: it names a
    // file of the driver folder itself, or none.
    const CVString sFolder = GetDriverFolder();
    if (sFolder.IsEmpty() || sCabinet.GetLength() <= sFolder.GetLength() + 1 ||
        !(Upper(sCabinet.Left(sFolder.GetLength())) == Upper(sFolder)) ||
        sCabinet[sFolder.GetLength()] != u'\\')
        return CVString();
    const CVString sName = sCabinet.Mid(sFolder.GetLength() + 1);
    if (sName.Find(u'\\') >= 0 || sName.Find(u'/') >= 0 || !IsContainedRelativePath(sName))
        return CVString();
    return sCabinet;
}

std::uint64_t ProductData::GetDriverPdlCapability()
{
    return PrintDriver().GetDriverCapability(m_oPrinter.GetPrinterHandle(), 0x807C0);
}

bool ProductData::UnpackProductCabFile(const CVString& sCabPath, const CVString& sDestFolder)
{
    m_fTransient = true;
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    TransientPath() = sDestFolder;
    Extract(sCabPath, TransientPath());
    UpdateRegistryMappings(GetPublicDCPFolderPath(true), false);
    return true;
}

bool ProductData::UnpackProductCabFile(int iReason, const CVString& sCabPath,
                                       const CVString& sDestFolder)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    if (!Printer::IsValidHandle(m_oPrinter.GetPrinterHandle()) && sCabPath.IsEmpty())
        return false;
    const CVString sCabinet = sCabPath.IsEmpty() ? GetDriverCabinet(27) : sCabPath;
    const CVString sDestination =
        sDestFolder.IsEmpty() ? GetPublicDCPFolderPath(false) : sDestFolder;
    if (!sCabinet.IsEmpty() && !sDestination.IsEmpty())
    {
        platform::CreateDirectoryTree(std::u16string_view(sDestination));
        Extract(sCabinet, sDestination);
        RevertToPrinterSelfWrapper oRevert;
        oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
        UnpackCabFilesInAllDirectoriesRecursively(sDestination, true);
    }
    if (!Printer::IsValidHandle(m_oPrinter.GetPrinterHandle()))
        return false;
    std::uint64_t uiPdl = 0;
    try
    {
        uiPdl = GetDriverPdlCapability();
    }
    catch (const VelkorException&)
    {
    }
    if (uiPdl & s_uiPdlPscript)
        MoveIccAndIcmProfilesToColorFolderRecursively(sDestination);
    UpdateRegistryMappings(GetPublicDCPFolderPath(true), false);
    bool fStore = !sCabPath.IsEmpty() || iReason == 10500 || iReason == 3 || iReason == 10504;
    if (!fStore)
    {
        DriverLoadedContext oContext;
        fStore = !m_oPrinter.IsRemotePrinterConnection() && oContext.IsSpoolerContext();
    }
    if (!fStore || ProductMappings().empty())
        return true;
    const ByteBuffer oRecord = SerialiseProductMappings();
    ByteBuffer oCompressed;
    CabCompressedBuffer::CompressBuffer(oRecord.data(), static_cast<DWORD>(oRecord.size()),
                                        oCompressed, -1);
    bool fWritten = false;
    Printer oWriter;
    try
    {
        RevertToPrinterSelfWrapper oRevert;
        oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
        oWriter.CreateGreatestAccessHandleAllowed(GetPrinterName());
        fWritten =
            oWriter
                .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    u"VProductData", REG_BINARY, oCompressed.data(),
                    static_cast<DWORD>(oCompressed.size()));
    }
    catch (const ExceptionPrinterFailure&)
    {
    }
    if (fWritten && (!sCabPath.IsEmpty() || iReason == 10500))
    {
        std::vector<CVString> vsNames;
        oWriter
            .Ombrel_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                oWriter.GetPrinterHandle(), Printer::s_pszPrinterDriverData, vsNames);
        for (const CVString& sName : vsNames)
            if (sName.Left(6) == u"PDMap-")
                oWriter
                    .Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
                        sName);
    }
    return true;
}

bool ProductData::UnpackCabFilesInAllDirectoriesRecursively(const CVString& sFolder,
                                                            bool fDeleteCabinets, int iDepth)
{
    std::vector<platform::DirectoryEntry> voEntries;
    if (iDepth > kMaxFolderDepth ||
        platform::ListDirectory(std::u16string_view(sFolder), voEntries) != ERROR_SUCCESS)
        return true;
    for (const auto& oEntry : voEntries)
    {
        const CVString sName(oEntry.sName);
        if (NamesTheFolderOrItsParent(sName))
            continue;
        const CVString sPath = CVString::Format(u"%s\\%s", sFolder, sName);
        // A link could lead out of the folder: neither followed nor unpacked.
        if (!HasNoLinkBelow(sFolder, sPath))
            continue;
        if (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            UnpackCabFilesInAllDirectoriesRecursively(sPath, true, iDepth + 1);
        }
        else if (sName.GetLength() >= 4 && Upper(sName.Right(4)) == u".CAB")
        {
            Extract(sPath, sFolder);
            if (fDeleteCabinets)
                platform::DeleteFile(std::u16string_view(sPath));
        }
    }
    return true;
}

bool ProductData::MoveIccAndIcmProfilesToColorFolderRecursively(const CVString& sFolder, int iDepth)
{
    std::vector<platform::DirectoryEntry> voEntries;
    if (iDepth > kMaxFolderDepth ||
        platform::ListDirectory(std::u16string_view(sFolder), voEntries) != ERROR_SUCCESS)
        return true;
    for (const auto& oEntry : voEntries)
    {
        const CVString sName(oEntry.sName);
        if (NamesTheFolderOrItsParent(sName))
            continue;
        const CVString sPath = CVString::Format(u"%s\\%s", sFolder, sName);
        if (!HasNoLinkBelow(sFolder, sPath))
            continue;
        if (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            MoveIccAndIcmProfilesToColorFolderRecursively(sPath, iDepth + 1);
            continue;
        }
        const CVString sExtension = sName.GetLength() >= 4 ? Upper(sName.Right(4)) : CVString();
        if (sExtension == u".ICC" || sExtension == u".ICM")
        {
            const CVString sTarget = OperatingSystem::GetColorDirectoryPath() + u"\\" + sName;
            platform::MoveFileReplacing(std::u16string_view(sPath), std::u16string_view(sTarget));
        }
    }
    return true;
}

bool ProductData::UnpackDtdCabFile(int)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    const CVString sCabinet = GetDriverCabinet(29);
    if (!sCabinet.IsEmpty() && FileExists(sCabinet))
        Extract(sCabinet, CVString::Format(u"%s\\DTDs", GetDriverDataFolder()));
    return true;
}

bool ProductData::UnpackJarCabFile(int)
{
    OwnedCriticalResource oLock(GetCriticalStaticResource(), __FILE__, __LINE__, false);
    const CVString sCabinet = GetDriverCabinet(30);
    if (!sCabinet.IsEmpty() && FileExists(sCabinet))
        Extract(sCabinet, GetDriverFolder());
    return true;
}

bool ProductData::HasProductCabBeenExtracted()
{
    return VFolder::DoesFolderExist(GetPublicDCPFolderPath(true).GetString()) == 1;
}

bool ProductData::HasProductCabBeenExtracted(void* hPrinter)
{
    ProductData oData(hPrinter, CVString(), PrinterProductId, CVString());
    return oData.HasProductCabBeenExtracted();
}

CVString ProductData::GetDCPContentVersion(const CVString& sContentName)
{
    return GetDCPContentVersionFromPath(GetPublicDCPFolderPath(true) + u"\\" + sContentName);
}

CVString ProductData::GetDCPContentVersionFromPath(const CVString& sFolder)
{
    const CVString sFile = sFolder + u"\\DCPVersion.txt";
    if (!SimpleFile::DoesFileExist(sFile))
        return CVString();
    try
    {
        ByteBuffer oBytes;
        SimpleFile(sFile, kCharacterEncodingAsStored).ReadTheFile(oBytes, 0);
        return oBytes.getAsStringValueFromAnsiBuffer();
    }
    catch (const VelkorException&)
    {
        return CVString();
    }
}

namespace
{

/// The architecture folders tried after sFolder's own.
std::vector<const char16_t*> OtherArchitectures(const CVString& sPath, const char16_t*& pszOwn)
{
    pszOwn = nullptr;
    for (const char16_t* psz : {u"W32X86", u"x64", u"IA64"})
        if (Upper(sPath).Find(static_cast<const char16_t*>(Upper(CVString(psz)))) >= 0)
        {
            pszOwn = psz;
            break;
        }
    if (!pszOwn)
        return {};
    if (CVString(pszOwn) == u"W32X86")
        return {u"x64", u"IA64"};
    if (CVString(pszOwn) == u"x64")
        return {u"W32X86", u"IA64"};
    return {u"W32X86", u"x64"};
}

/// sPath with the architecture folder pszOld replaced (ignoring case).
CVString WithArchitecture(const CVString& sPath, const char16_t* pszOld, const char16_t* pszNew)
{
    const int i = Upper(sPath).Find(static_cast<const char16_t*>(Upper(CVString(pszOld))));
    if (i < 0)
        return sPath;
    return sPath.Left(i) + pszNew + sPath.Mid(i + CVString(pszOld).GetLength());
}

}  // namespace

CVString ProductData::GetDCPServerRootPath(const CVString& sServer)
{
    const CVString sLocal = GetPublicDCPFolderPath(true);
    const int i = Upper(sLocal).Find(u"DRIVERS");
    if (i < 0)
        return CVString();
    CVString sFirst = sServer + u"\\print$" + sLocal.Mid(i + 7);
    if (VFolder::DoesFolderExist(sFirst.GetString()) == 1)
        return sFirst;
    const char16_t* pszOwn = nullptr;
    CVString sCandidate = sFirst;
    for (const char16_t* psz : OtherArchitectures(sFirst, pszOwn))
    {
        sCandidate = WithArchitecture(sFirst, pszOwn, psz);
        if (VFolder::DoesFolderExist(sCandidate.GetString()) == 1)
            return sCandidate;
    }
    return sCandidate;
}

bool ProductData::CopyDCPContentFromPrintServer(const CVString& sServer)
{
    try
    {
        if (!IsContainedRelativePath(m_sProductUniqueId))
            return false;
        const CVString sSource = GetDCPServerRootPath(sServer) + u"\\" + m_sProductUniqueId;
        if (VFolder::DoesFolderExist(sSource.GetString()) != 1)
            return false;
        const CVString sDestination = GetPublicDCPFolderPath(true) + u"\\" + m_sProductUniqueId;
        if (VFolder::DoesFolderExist(sDestination.GetString()) != 1)
            OperatingSystem::CreateDirectoryW(sDestination);
        return OperatingSystem::CopyDirectoryUsingShell(sSource, sDestination);
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

bool ProductData::PushDCPContentToPrintServer(const CVString& sServer, const CVString& sContentName)
{
    if (!IsContainedRelativePath(sContentName))
        return false;
    const CVString sLocal = GetPublicDCPFolderPath(true);
    const int i = Upper(sLocal).Find(u"DRIVERS\\");
    if (i < 0)
        return false;
    CVString sRelative = sLocal.Mid(i + 8);  // "<architecture>\..."
    const int iSlash = sRelative.Find(u'\\');
    sRelative = iSlash < 0 ? CVString() : sRelative.Mid(iSlash);
    std::vector<CVString> vsTargets;
    for (const char16_t* psz : {u"w32x86", u"x64", u"ia64"})
    {
        const CVString sArchitecture = CVString::Format(u"%s\\print$\\%s", sServer, psz);
        if (VFolder::DoesFolderExist(sArchitecture.GetString()) == 1)
            vsTargets.push_back(sArchitecture + sRelative + u"\\" + sContentName);
    }
    const CVString sSource = sLocal + u"\\" + sContentName;
    bool fAnswer = !vsTargets.empty();
    for (const CVString& sTarget : vsTargets)
    {
        try
        {
            if (OperatingSystem::GetCurrentOS() < OperatingSystem::OS_VISTA32)
                OperatingSystem::CreateDirectoryW(sTarget);
            if (!OperatingSystem::CopyDirectoryUsingShell(sSource, sTarget))
                fAnswer = false;
        }
        catch (const VelkorException&)
        {
            fAnswer = false;
        }
    }
    return fAnswer;
}

bool ProductData::CopyDCPContentFromServerPath(const CVString& sSource,
                                               const CVString& sDestination)
{
    if (sSource.IsEmpty() || sDestination.IsEmpty())
        return false;
    try
    {
        if (VFolder::DoesFolderExist(sDestination.GetString()) != 1)
            OperatingSystem::CreateDirectoryW(sDestination);
        return OperatingSystem::CopyDirectoryUsingShell(sSource, sDestination);
    }
    catch (const VelkorException&)
    {
        return false;
    }
}
