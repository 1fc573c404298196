// CabCompressionContext: the compressor's calls and callbacks.
#include "utilities/compression/cabcompressioncontext.h"

#include "utilities/compression/cababstractfile.h"
#include "utilities/compression/cabbufferasfile.h"
#include "utilities/compression/cabcallbackfiles_internal.h"
#include "utilities/compression/cabfile.h"
#include "utilities/compression/cabfileobjectmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/codepageconversion.h"

namespace
{

// Turns one input pseudo-file into a cabinet by driving the platform compressor and answering its
// callbacks. OpenCabinetContext has to come first, since AddFile and the two flushes throw while
// m_poCompressor is empty; CloseCabinetContext empties it again. During these calls the library
// comes back through Open, GetOpenInfo, GetTempFile and Delete with ANSI names, which are
// converted here and looked up in CabFileObjectManager, and through Read, Write, Seek and Close
// with handles. Callback failures travel through the error number and the shared error text.
CVString NameOf(std::string_view sAnsiName)
{
    return CVString(CodePageConversion::AnsiToUtf16(sAnsiName));
}

}  // namespace

CabCompressionContext::CabCompressionContext(CabAbstractFile& oInputFile,
                                             CabAbstractFile& oOutputFile)
    : CabContext(oInputFile, oOutputFile)
{
}

// The compressor has to be destroyed here, while this object can still answer callbacks: the
// registry membership belongs to the base class and ends after this body.
CabCompressionContext::~CabCompressionContext()
{
    // Only frees the cabinet: a failure cannot be told from here, and the
    // error text dies with the context.
    if (m_poCompressor)
        static_cast<void>(m_poCompressor->Destroy());
}

// On failure the error text is kept for the caller to read. On success it is emptied, which also
// drops notes that callbacks appended during a call that worked in the end.
void CabCompressionContext::ThrowUnlessDone(bool fDone)
{
    if (!fDone)
        QD_THROW(ExceptionCompression);
    ClearErrorText();
}

void CabCompressionContext::OpenCabinetContext()
{
    char achName[kcbNameBuffer];
    char achPath[kcbNameBuffer];
    // The library joins path and name again before it asks for the cabinet, and the result must
    // equal the registered name or the lookup misses. "//Compressed-Data//" has no backslash, so
    // its path is empty and its name is the whole string.
    GetNameWithoutPathFromFileObject(m_roOutputFile, achName);
    GetPathFromFileObject(m_roOutputFile, achPath);
    platform::CabinetParameters oParameters;
    // Both limits are the largest signed 32-bit value, so neither size makes the library start a
    // second cabinet or folder on its own.
    oParameters.cbMaximumCabinetSize = 0x7FFFFFFF;
    oParameters.cbFolderThreshold = 0x7FFFFFFF;
    oParameters.iCabinet = 1;
    oParameters.iDisk = 0;
    oParameters.fFailOnIncompressible = false;
    oParameters.wSetId = 12345;
    oParameters.sCabinetName = achName;
    oParameters.sCabinetPath = achPath;
    m_poCompressor = platform::CabinetCompressor::Create(m_oError, *this, oParameters);
    // A failed creation leaves the pointer empty, so the later steps throw and closing finds
    // nothing to destroy.
    ThrowUnlessDone(m_poCompressor != nullptr);
}

void CabCompressionContext::AddFile()
{
    if (!m_poCompressor)
        QD_THROW(ExceptionCompression);
    char achSource[kcbNameBuffer];
    char achName[kcbNameBuffer];
    // The source name is what GetOpenInfo receives and looks up, so it must be the full registered
    // name; the other is only stored in the cabinet.
    GetPathAndNameFromFileObject(m_roInputFile, achSource);
    GetNameWithoutPathFromFileObject(m_roInputFile, achName);
    ThrowUnlessDone(
        m_poCompressor->AddFile(achSource, achName, false, platform::kCabinetCompressionMszip));
}

void CabCompressionContext::FlushFolder()
{
    if (!m_poCompressor)
        QD_THROW(ExceptionCompression);
    ThrowUnlessDone(m_poCompressor->FlushFolder());
}

void CabCompressionContext::FlushCabinet()
{
    if (!m_poCompressor)
        QD_THROW(ExceptionCompression);
    ThrowUnlessDone(m_poCompressor->FlushCabinet());
}

void CabCompressionContext::CloseCabinetContext(bool fThrowOnFailure)
{
    // Moved out before Destroy, so the context counts as closed whatever the outcome and the
    // destructor cannot destroy it a second time. Closing a context that is not open succeeds. A
    // failure that does not throw leaves the error text in place.
    const std::unique_ptr<platform::CabinetCompressor> poCompressor = std::move(m_poCompressor);
    const bool fDone = !poCompressor || poCompressor->Destroy();
    if (fDone)
        ClearErrorText();
    else if (fThrowOnFailure)
        QD_THROW(ExceptionCompression);
}

// The code is the index into the table, so the order of the names matters: 7 gives
// FCIERR_USER_ABORT. Codes outside 0 to 10 are spelled as numbers, as in FCIERR_99.
CVString CabCompressionContext::GetErrorCodeName(int iCode) const
{
    static const char16_t* const s_apszNames[] = {
        u"FCIERR_NONE",         u"FCIERR_OPEN_SRC",
        u"FCIERR_READ_SRC",     u"FCIERR_ALLOC_FAIL",
        u"FCIERR_TEMP_FILE",    u"FCIERR_BAD_COMPR_TYPE",
        u"FCIERR_CAB_FILE",     u"FCIERR_USER_ABORT",
        u"FCIERR_MCI_FAIL",     u"FCIERR_CAB_FORMAT_LIMIT",
        u"FCIERR_BAD_ARGUMENT",
    };
    if (iCode < 0 || iCode >= static_cast<int>(std::size(s_apszNames)))
        return CVString::Format(u"FCIERR_%d", iCode);
    return s_apszNames[iCode];
}

platform::CabinetFileHandle CabCompressionContext::Open(std::string_view sName, int iFlags,
                                                        int iMode, int& iErrno)
{
    return cabcallbackfiles_internal::OpenByName(sName, iFlags, iMode, iErrno);
}

std::int32_t CabCompressionContext::Read(platform::CabinetFileHandle hFile, void* pv,
                                         std::uint32_t cb, int& iErrno)
{
    return cabcallbackfiles_internal::ReadByHandle(hFile, pv, cb, iErrno);
}

std::int32_t CabCompressionContext::Write(platform::CabinetFileHandle hFile, const void* pv,
                                          std::uint32_t cb, int& iErrno)
{
    return cabcallbackfiles_internal::WriteByHandle(hFile, pv, cb, iErrno);
}

int CabCompressionContext::Close(platform::CabinetFileHandle hFile, int& iErrno)
{
    return cabcallbackfiles_internal::CloseByHandle(hFile, iErrno);
}

std::int32_t CabCompressionContext::Seek(platform::CabinetFileHandle hFile, std::int32_t lOffset,
                                         int iOrigin, int& iErrno)
{
    return cabcallbackfiles_internal::SeekByHandle(hFile, lOffset, iOrigin, iErrno);
}

int CabCompressionContext::Delete(std::string_view sName, int& iErrno)
{
    CabFileObjectManager& oManager = CabFileObjectManager::GetInstance();
    const CVString sFullName = NameOf(sName);
    CabAbstractFile* poFile = oManager.FindByName(sFullName);
    if (poFile == nullptr)
    {
        // A name the registry does not know is taken as a file on disk. The object lives only for
        // this call, so lending it the error text needs no undoing.
        CabFile oDiskFile(sFullName);
        oDiskFile.SetSharedErrorText(&m_sErrorText);
        return oDiskFile.DeleteCabFile(iErrno);
    }
    // Deleted first and unregistered second, because the registry may own the object and poFile
    // must not be used after the entry is gone. The entry goes even when the deletion reports a
    // failure.
    const int iResult = poFile->DeleteCabFile(iErrno);
    oManager.RemoveEntry(sFullName);
    return iResult;
}

bool CabCompressionContext::GetTempFile(char* pszName, int cbName)
{
    // Serves only to reach GetTempCabFile of the buffer kind, so the temporary file lives in
    // memory. The new file's name goes into `pszName`, and registering the file lets a later Open
    // find it by that name.
    CabBufferAsFile oDummy(u"dummyfile", &m_sErrorText);
    std::unique_ptr<CabAbstractFile> poTemporary = oDummy.GetTempCabFile(pszName, cbName);
    if (!poTemporary)
        return false;
    CabFileObjectManager::GetInstance().AddOwnedEntry(std::move(poTemporary));
    return true;
}

platform::CabinetFileHandle CabCompressionContext::GetOpenInfo(std::string_view sName,
                                                               std::uint16_t& wDate,
                                                               std::uint16_t& wTime,
                                                               std::uint16_t& wAttributes,
                                                               int& iErrno)
{
    CabFileObjectManager& oManager = CabFileObjectManager::GetInstance();
    const CVString sFullName = NameOf(sName);
    CabAbstractFile* poFile = oManager.FindByName(sFullName);
    if (poFile == nullptr)
    {
        auto poDiskFile = std::make_unique<CabFile>(sFullName);
        // Fetched before the move, which leaves poDiskFile empty. The registry keeps the object
        // because the handle returned below is used after this call ends.
        poFile = poDiskFile.get();
        oManager.AddOwnedEntry(std::move(poDiskFile));
    }
    return poFile->GetOpenInfo(wDate, wTime, wAttributes, iErrno);
}

int CabCompressionContext::FilePlaced(const platform::CabinetParameters&, std::string_view,
                                      std::uint32_t, bool)
{
    // Zero lets the library go on; -1 would abort the run.
    return 0;
}

std::int32_t CabCompressionContext::Status(platform::CabinetStatusEnum eStatus, std::uint32_t cb1,
                                           std::uint32_t cb2)
{
    return DoFciGetStatus(eStatus, cb1, cb2);
}

std::int32_t CabCompressionContext::DoFciGetStatus(platform::CabinetStatusEnum eStatus,
                                                   std::uint32_t /*cb1*/, std::uint32_t cb2)
{
    switch (eStatus)
    {
        case platform::kCabinetStatusFile:
        case platform::kCabinetStatusFolder:
            return 0;
        case platform::kCabinetStatusCabinet:
            // The answer to this status is the size the cabinet is to have, so returning `cb2`,
            // its actual size, accepts it without padding. The cabinet limit of 0x7FFFFFFF keeps
            // the cast in range.
            return static_cast<std::int32_t>(cb2);
        default:
            AppendErrorText(CVString::Format(
                u"CabCompressionContext::DoFciGetStatus(): Unrecognized type status %ld! Ignoring "
                u"it. ",
                static_cast<LONG>(eStatus)));
            return 0;
    }
}
