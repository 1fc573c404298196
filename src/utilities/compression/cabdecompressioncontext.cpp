// CabDecompressionContext: the decompressor's calls, callbacks and notifications.
#include "utilities/compression/cabdecompressioncontext.h"

#include "utilities/compression/cababstractfile.h"
#include "utilities/compression/cabbufferasfile.h"
#include "utilities/compression/cabcallbackfiles_internal.h"
#include "utilities/compression/cabfileobjectmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/codepageconversion.h"

#include <cerrno>

namespace
{

// Open flags of the input: untranslated, sequential, read-only; of the
// output: untranslated, create, sequential, write-only, readable and writable.
constexpr int kInputOpenFlags = 0x8020;
constexpr int kOutputOpenFlags = 0x8121;
constexpr int kOutputOpenMode = 0x0180;

}  // namespace

// The decompressor is not made here, so a new context is closed until OpenCabinetContext runs;
// before that, ValidateCabinet and DecompressCabinetFile throw.
CabDecompressionContext::CabDecompressionContext(CabAbstractFile& oInputFile,
                                                 CabAbstractFile& oOutputFile)
    : CabContext(oInputFile, oOutputFile)
{
}

CabDecompressionContext::~CabDecompressionContext()
{
    // Only frees the cabinet: a failure cannot be told from here, and the
    // error text dies with the context.
    if (m_poDecompressor)
        static_cast<void>(m_poDecompressor->Destroy());
}

void CabDecompressionContext::OpenCabinetContext()
{
    // The decompressor gets this context as its callback object, so it must not outlive the
    // context.
    m_poDecompressor = platform::CabinetDecompressor::Create(m_oError, *this);
    if (!m_poDecompressor)
        QD_THROW(ExceptionCompression);
    ClearErrorText();
}

void CabDecompressionContext::ValidateCabinet()
{
    if (!m_poDecompressor)
        QD_THROW(ExceptionCompression);
    int iErrno = 0;
    const std::int64_t llHandle = m_roInputFile.OpenCabFile(kInputOpenFlags, 0, iErrno);
    if (llHandle == -1)
        QD_THROW(ExceptionFileOperationCompression);
    platform::CabinetInfo oInfo;
    const bool fCabinet = m_poDecompressor->IsCabinet(llHandle, &oInfo);
    // Closed before the answer is looked at, so that an input that is no cabinet does not leave
    // its handle open. If both went wrong, the failed check is the one reported.
    const int iClosed = m_roInputFile.CloseCabFile(llHandle, iErrno);
    if (!fCabinet)
        QD_THROW(ExceptionCompression);
    if (iClosed != 0)
        QD_THROW(ExceptionFileOperationCompression);
    // Reached only on success: after a throw the collected text is still there for the caller to
    // read.
    ClearErrorText();
}

void CabDecompressionContext::DecompressCabinetFile()
{
    if (!m_poDecompressor)
        QD_THROW(ExceptionCompression);
    char achName[kcbNameBuffer];
    char achPath[kcbNameBuffer];
    // The library takes the cabinet's name and folder apart. The output is not passed at all:
    // Notify picks it when the matching entry comes up.
    GetNameWithoutPathFromFileObject(m_roInputFile, achName);
    GetPathFromFileObject(m_roInputFile, achPath);
    // Notify sets this during Copy. Without the reset, a second run on the same context would
    // refuse its entry and fail.
    m_fOutputWritten = false;
    if (!m_poDecompressor->Copy(achName, achPath, *this))
        QD_THROW(ExceptionCompression);
    ClearErrorText();
}

void CabDecompressionContext::CloseCabinetContext(bool fThrowOnFailure)
{
    // The member is emptied before Destroy runs, so the context counts as closed even if this
    // method throws, and the destructor will not destroy a second time. The local frees the object
    // on the way out.
    const std::unique_ptr<platform::CabinetDecompressor> poDecompressor =
        std::move(m_poDecompressor);
    // Closing a context that is not open counts as done, so a repeated call is harmless. A failed
    // Destroy with fThrowOnFailure false is passed over, but its error text stays.
    const bool fDone = !poDecompressor || poDecompressor->Destroy();
    if (fDone)
        ClearErrorText();
    else if (fThrowOnFailure)
        QD_THROW(ExceptionCompression);
}

CVString CabDecompressionContext::GetErrorCodeName(int iCode) const
{
    // The code is the index, so the order of the names must follow the library's numbering: 4
    // gives FDIERROR_CORRUPT_CABINET, 12 the last name, and 13 or -1 falls to the numbered form
    // below.
    static const char16_t* const s_apszNames[] = {
        u"FDIERROR_NONE",
        u"FDIERROR_CABINET_NOT_FOUND",
        u"FDIERROR_NOT_A_CABINET",
        u"FDIERROR_UNKNOWN_CABINET_VERSION",
        u"FDIERROR_CORRUPT_CABINET",
        u"FDIERROR_ALLOC_FAIL",
        u"FDIERROR_BAD_COMPR_TYPE",
        u"FDIERROR_MDI_FAIL",
        u"FDIERROR_TARGET_FILE",
        u"FDIERROR_RESERVE_MISMATCH",
        u"FDIERROR_WRONG_CABINET",
        u"FDIERROR_USER_ABORT",
        u"FDIERROR_EOF",
    };
    if (iCode < 0 || iCode >= static_cast<int>(std::size(s_apszNames)))
        return CVString::Format(u"FDIERROR_%d", iCode);
    return s_apszNames[iCode];
}

// Each callback is a user of the registry for its length.
platform::CabinetFileHandle CabDecompressionContext::Open(std::string_view sName, int iFlags,
                                                          int iMode, int& iErrno)
{
    // The registry empties itself when its last user leaves. A file registered during this call
    // therefore lasts until the next callback only if somebody else is a user as well.
    const CabFileObjectManager::UserScope oUser;
    return cabcallbackfiles_internal::OpenByName(sName, iFlags, iMode, iErrno);
}

std::int32_t CabDecompressionContext::Read(platform::CabinetFileHandle hFile, void* pv,
                                           std::uint32_t cb, int& iErrno)
{
    const CabFileObjectManager::UserScope oUser;
    return cabcallbackfiles_internal::ReadByHandle(hFile, pv, cb, iErrno);
}

std::int32_t CabDecompressionContext::Write(platform::CabinetFileHandle hFile, const void* pv,
                                            std::uint32_t cb, int& iErrno)
{
    const CabFileObjectManager::UserScope oUser;
    return cabcallbackfiles_internal::WriteByHandle(hFile, pv, cb, iErrno);
}

int CabDecompressionContext::Close(platform::CabinetFileHandle hFile, int& iErrno)
{
    const CabFileObjectManager::UserScope oUser;
    return cabcallbackfiles_internal::CloseByHandle(hFile, iErrno);
}

std::int32_t CabDecompressionContext::Seek(platform::CabinetFileHandle hFile, std::int32_t lOffset,
                                           int iOrigin, int& iErrno)
{
    const CabFileObjectManager::UserScope oUser;
    return cabcallbackfiles_internal::SeekByHandle(hFile, lOffset, iOrigin, iErrno);
}

const void* CabDecompressionContext::GetReadBuffer(platform::CabinetFileHandle hFile,
                                                   std::uint32_t cb)
{
    const CabFileObjectManager::UserScope oUser;
    // The cast gives null both for an unknown handle and for a file that is no buffer, such as a
    // CabFile; either way the answer is that there is no memory to read in place.
    auto* poFile =
        dynamic_cast<CabBufferAsFile*>(CabFileObjectManager::GetInstance().FindByHandle(hFile));
    return poFile != nullptr ? poFile->GetReadBuffer(hFile, cb) : nullptr;
}

void* CabDecompressionContext::GetWriteBuffer(platform::CabinetFileHandle hFile, std::uint32_t cb)
{
    const CabFileObjectManager::UserScope oUser;
    auto* poFile =
        dynamic_cast<CabBufferAsFile*>(CabFileObjectManager::GetInstance().FindByHandle(hFile));
    // The room handed out here is filled by the decompressor; CommitWriteBuffer then tells the
    // file how much of it was used.
    return poFile != nullptr ? poFile->GetWriteBuffer(hFile, cb) : nullptr;
}

std::int32_t CabDecompressionContext::CommitWriteBuffer(platform::CabinetFileHandle hFile,
                                                        std::uint32_t cbUsed, int& iErrno)
{
    const CabFileObjectManager::UserScope oUser;
    auto* poFile =
        dynamic_cast<CabBufferAsFile*>(CabFileObjectManager::GetInstance().FindByHandle(hFile));
    // A count is expected here, so an unusable handle is reported as -1 with an errno value
    // instead of a null pointer.
    if (poFile == nullptr)
    {
        iErrno = EBADF;
        return -1;
    }
    return poFile->CommitWriteBuffer(hFile, cbUsed, iErrno);
}

// The meaning of the result depends on the notification: a handle for an entry to be written, 1 or
// 0 for a close that worked or failed, and -1 to stop the expansion.
platform::CabinetFileHandle CabDecompressionContext::Notify(
    platform::CabinetNotificationEnum eType, const platform::CabinetNotification& oNotification)
{
    switch (eType)
    {
        case platform::kCabinetNotifyCabinetInfo:
            return 0;
        // An entry continued from another cabinet cannot be completed from the single input, so it
        // stops the run, as does the request for a next cabinet below.
        case platform::kCabinetNotifyPartialFile:
            return -1;
        case platform::kCabinetNotifyCopyFile:
        {
            // Exactly the output's name, and once: any other entry stops the
            // expansion, so nothing but the output is ever written.
            if (m_fOutputWritten || CVString(CodePageConversion::AnsiToUtf16(
                                        oNotification.sName)) != m_roOutputFile.GetFullName())
                return -1;
            // Set before the open, so a failed open uses up the one chance too. The -1 it gives is
            // returned as it is and stops the expansion.
            m_fOutputWritten = true;
            int iErrno = 0;
            return m_roOutputFile.OpenCabFile(kOutputOpenFlags, kOutputOpenMode, iErrno);
        }
        case platform::kCabinetNotifyCloseFile:
        {
            CabAbstractFile* poFile =
                CabFileObjectManager::GetInstance().FindByHandle(oNotification.hFile);
            if (poFile == nullptr)
                return 0;
            int iErrno = 0;
            // CloseCabFile answers 0 for success while the library expects a true value, hence the
            // reversal.
            return poFile->CloseCabFile(oNotification.hFile, iErrno) == 0 ? 1 : 0;
        }
        case platform::kCabinetNotifyNextCabinet:
            return -1;
        default:
            return 0;
    }
}
