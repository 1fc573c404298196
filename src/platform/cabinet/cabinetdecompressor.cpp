// The cabinet decompressor: reads the header, folder and file entries, then
// expands each folder's data blocks as the files in it are asked for.
#include "platform/cabinet/cabinetdecompressor.h"

#include "platform/cabinet/cabinetformat_internal.h"
#include "platform/cabinet/mszipcodec_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace platform
{

namespace
{

using namespace cabinet_internal;

// The compression word is kept as read; StartFolder and ExpandBlock mask it with kCompressionMask
// before they compare it.
struct FolderEntry
{
    std::uint32_t coffCabStart = 0;
    std::uint16_t cBlocks = 0;
    std::uint16_t wCompression = 0;
};

// uoffFolderStart counts expanded bytes from the start of the folder and is not a position in the
// cabinet. iFolder is either an index into the folder entries or one of the kFolderContinued
// markers; ReadDirectory lets nothing else through.
struct FileEntry
{
    std::string sName;
    std::uint32_t cbFile = 0;
    std::uint32_t uoffFolderStart = 0;
    std::uint16_t iFolder = 0;
    std::uint16_t wDate = 0;
    std::uint16_t wTime = 0;
    std::uint16_t wAttributes = 0;
};

/// The fixed part of a cabinet header, as read.
struct HeaderFields
{
    std::uint32_t cbCabinet = 0;
    std::uint32_t coffFiles = 0;
    std::uint16_t cFolders = 0;
    std::uint16_t cFiles = 0;
    std::uint16_t wFlags = 0;
    std::uint16_t wSetId = 0;
    std::uint16_t iCabinet = 0;
};

// Copy calls DoCopy, which has ReadDirectory load the entries and then runs ExtractFile for each
// file the handler accepts. ExtractFile pulls blocks through ReadNextBlock, which checks them and
// has ExpandBlock unpack them. The position in the current folder survives from one file to the
// next, so files stored in order are extracted in a single pass over the blocks. Failures go
// through Fail into the caller's error record.
class CabinetDecompressorImpl final : public CabinetDecompressor
{
public:
    CabinetDecompressorImpl(CabinetError& oError, ICabinetFileCallbacks& oCallbacks)
        : m_roError(oError), m_roCallbacks(oCallbacks)
    {
    }

    bool IsCabinet(CabinetFileHandle hFile, CabinetInfo* pInfo) override;
    bool Copy(std::string_view sCabinetName, std::string_view sCabinetPath,
              ICabinetNotificationHandler& oHandler) override;
    // There is nothing to release here, since Copy closes its cabinet before it returns. The flag
    // only makes later calls of IsCabinet and Copy fail.
    bool Destroy() override
    {
        m_fDestroyed = true;
        return true;
    }

private:
    bool Fail(int iOperation, int iErrno = 0);
    bool ReadExactly(CabinetFileHandle hFile, void* pv, std::size_t cb);
    bool ReadAt(std::uint32_t uOffset, void* pv, std::size_t cb);
    bool ReadString(std::uint32_t& uOffset, std::string& sOut);
    bool ParseHeader(const std::uint8_t* pb, HeaderFields& oFields, CabinetInfo* pInfo);
    bool DoCopy(std::string_view sCabinetName, std::string_view sCabinetPath,
                ICabinetNotificationHandler& oHandler);
    bool ReadDirectory(std::string_view sCabinetPath, ICabinetNotificationHandler& oHandler);
    bool ExtractFile(const FileEntry& oFile, CabinetFileHandle hTarget,
                     ICabinetNotificationHandler& oHandler);
    bool StartFolder(std::uint16_t iFolder);
    /// Reads and expands the folder's next block. With `hDirect`, a block of
    /// at most `cbDirect` bytes is expanded straight into that file's write
    /// buffer when it offers one; `fDirect` tells whether it was.
    bool ReadNextBlock(CabinetFileHandle hDirect, std::uint64_t cbDirect, bool& fDirect);
    bool ExpandBlock(const FolderEntry& oFolder, std::uint16_t cbData, std::uint8_t* pbOut,
                     std::uint16_t cbUncomp);

    // Both are references to the caller's objects, which must live as long as this one.
    CabinetError& m_roError;
    ICabinetFileCallbacks& m_roCallbacks;
    bool m_fDestroyed = false;

    // State of one Copy.
    CabinetFileHandle m_hCabinet = kInvalidCabinetFileHandle;
    // cbCabinet in here is the bound for every ReadAt and ReadString, so the header has to be
    // parsed before either is called.
    HeaderFields m_oHeader;
    std::uint8_t m_cbReserveFolder = 0;
    std::uint8_t m_cbReserveData = 0;
    std::string m_sNextCabinet;
    std::string m_sNextDisk;
    std::vector<FolderEntry> m_vFolders;
    std::vector<FileEntry> m_vFiles;

    // Expansion of the current folder.
    int m_iFolder = -1;
    std::uint16_t m_iBlock = 0;         ///< blocks of the folder read so far
    std::uint64_t m_uoffNextBlock = 0;  ///< offset of the next block in the cabinet
    // m_cbBeforeBlock + m_cbBlockUsed is the current position in the expanded folder. When
    // m_cbBlockUsed equals m_cbBlock the block is used up; that also holds right after
    // StartFolder, where both are 0, so the first block is then read.
    std::uint64_t m_cbBeforeBlock = 0;  ///< folder bytes before the current block
    std::size_t m_cbBlockUsed = 0;      ///< bytes of the current block passed on
    std::size_t m_cbBlock = 0;          ///< bytes of the current block
    // The current block expanded and as stored; allocated once and not
    // cleared, since every byte used is written first.
    std::unique_ptr<std::uint8_t[]> m_pbBlock;
    std::vector<std::uint8_t> m_vbInput;  ///< grown to the largest block read
    const std::uint8_t* m_pbData =
        nullptr;  ///< the current block as stored: in m_vbInput or the file's view
    MszipDecoder m_oDecoder;
};

// Returns false so that callers can record and return in one statement. It overwrites what the
// record held before, so the last call decides what the caller sees.
bool CabinetDecompressorImpl::Fail(int iOperation, int iErrno)
{
    m_roError.iOperation = iOperation;
    m_roError.iErrorType = iErrno;
    m_roError.fError = true;
    return false;
}

// Loops because the callback may deliver fewer bytes than asked for. Zero bytes before the end of
// the request count as end of file.
bool CabinetDecompressorImpl::ReadExactly(CabinetFileHandle hFile, void* pv, std::size_t cb)
{
    auto* pb = static_cast<std::uint8_t*>(pv);
    while (cb > 0)
    {
        int iErrno = 0;
        // The callback returns its count as a signed 32-bit number, so one request must not ask
        // for more than that can express.
        const auto cbWanted = static_cast<std::uint32_t>(std::min<std::size_t>(cb, 0x7FFFFFFF));
        const std::int32_t cbRead = m_roCallbacks.Read(hFile, pb, cbWanted, iErrno);
        if (cbRead < 0)
            return Fail(kDecompressorErrorCorruptCabinet, iErrno);
        // A count above the request is refused as well: it would move pb past the caller's buffer
        // and make cb wrap around.
        if (cbRead == 0 || static_cast<std::uint32_t>(cbRead) > cbWanted)
            return Fail(kDecompressorErrorEndOfFile);
        pb += cbRead;
        cb -= static_cast<std::size_t>(cbRead);
    }
    return true;
}

// The single gate for reads at a given offset: the range must lie within the length stated in the
// header. The sum is formed in 64 bits so that it cannot wrap and slip below the limit.
bool CabinetDecompressorImpl::ReadAt(std::uint32_t uOffset, void* pv, std::size_t cb)
{
    // Offsets of the callbacks are signed 32-bit: cabinets reach 2 GB at most.
    if (static_cast<std::uint64_t>(uOffset) + cb > m_oHeader.cbCabinet || uOffset > 0x7FFFFFFF)
        return Fail(kDecompressorErrorCorruptCabinet);
    int iErrno = 0;
    // Seek has to answer with exactly the position asked for; any other answer counts as a
    // failure, since the read would take bytes from the wrong place.
    if (m_roCallbacks.Seek(m_hCabinet, static_cast<std::int32_t>(uOffset), kCabinetSeekSet,
                           iErrno) != static_cast<std::int32_t>(uOffset))
        return Fail(kDecompressorErrorCorruptCabinet, iErrno);
    return ReadExactly(m_hCabinet, pv, cb);
}

// Reads a zero-terminated string and moves uOffset past the terminator, so "abc" advances it by 4.
// On failure uOffset and sOut keep their values.
bool CabinetDecompressorImpl::ReadString(std::uint32_t& uOffset, std::string& sOut)
{
    if (uOffset >= m_oHeader.cbCabinet)
        return Fail(kDecompressorErrorCorruptCabinet);
    // The length is cut at the end of the cabinet because ReadAt would refuse a full-size read for
    // a short name near the end. The check above keeps the subtraction from wrapping.
    const std::size_t cbAvailable =
        std::min<std::size_t>(kMaxNameLength + 1, m_oHeader.cbCabinet - uOffset);
    char achBuffer[kMaxNameLength + 1];
    if (!ReadAt(uOffset, achBuffer, cbAvailable))
        return false;
    // The terminator must lie within the bytes read; a name that is too long or runs into the end
    // of the cabinet makes the cabinet corrupt.
    const void* pvEnd = std::memchr(achBuffer, '\0', cbAvailable);
    if (pvEnd == nullptr)
        return Fail(kDecompressorErrorCorruptCabinet);
    const auto cchName = static_cast<std::size_t>(static_cast<const char*>(pvEnd) - achBuffer);
    sOut.assign(achBuffer, cchName);
    uOffset += static_cast<std::uint32_t>(cchName + 1);
    return true;
}

// Expects kHeaderSize bytes at pb. It judges only the signature and the major version; offsets and
// counts are taken over unchecked, and ReadDirectory tests them. pInfo may be null.
bool CabinetDecompressorImpl::ParseHeader(const std::uint8_t* pb, HeaderFields& oFields,
                                          CabinetInfo* pInfo)
{
    if (std::memcmp(pb, kSignature, sizeof(kSignature)) != 0)
        return Fail(kDecompressorErrorNotACabinet);
    if (pb[25] != kVersionMajor)
        return Fail(kDecompressorErrorUnknownVersion);
    oFields.cbCabinet = GetU32(pb + 8);
    oFields.coffFiles = GetU32(pb + 16);
    oFields.cFolders = GetU16(pb + 26);
    oFields.cFiles = GetU16(pb + 28);
    oFields.wFlags = GetU16(pb + 30);
    oFields.wSetId = GetU16(pb + 32);
    oFields.iCabinet = GetU16(pb + 34);
    if (pInfo != nullptr)
    {
        pInfo->cbCabinet = oFields.cbCabinet;
        pInfo->cFolders = oFields.cFolders;
        pInfo->cFiles = oFields.cFiles;
        pInfo->wSetId = oFields.wSetId;
        pInfo->iCabinet = oFields.iCabinet;
        pInfo->fReserve = (oFields.wFlags & kFlagReservePresent) != 0;
        pInfo->fHasPrevious = (oFields.wFlags & kFlagPreviousCabinet) != 0;
        pInfo->fHasNext = (oFields.wFlags & kFlagNextCabinet) != 0;
    }
    return true;
}

// Reads from the handle's current position and leaves the handle after the header; a caller that
// wants to read on from the start has to seek back. It works on its own HeaderFields and so does
// not touch the state of Copy.
bool CabinetDecompressorImpl::IsCabinet(CabinetFileHandle hFile, CabinetInfo* pInfo)
{
    if (m_fDestroyed)
        return Fail(kDecompressorErrorDecompressor);
    std::uint8_t abHeader[kHeaderSize];
    // Whatever stopped the read, the answer is "not a cabinet"; the errno that ReadExactly has
    // just recorded is kept.
    if (!ReadExactly(hFile, abHeader, sizeof(abHeader)))
        return Fail(kDecompressorErrorNotACabinet, m_roError.iErrorType);
    HeaderFields oFields;
    return ParseHeader(abHeader, oFields, pInfo);
}

bool CabinetDecompressorImpl::Copy(std::string_view sCabinetName, std::string_view sCabinetPath,
                                   ICabinetNotificationHandler& oHandler)
{
    if (m_fDestroyed)
        return Fail(kDecompressorErrorDecompressor);
    // The cabinet is closed on every way out, also when a callback throws.
    struct CopyCleanup
    {
        // The handle is reset after closing so that it is closed once only. A failure of Close is
        // ignored, and its errno goes to a local variable, so the error already recorded by the
        // copy stays as it is.
        CabinetDecompressorImpl& oSelf;
        ~CopyCleanup()
        {
            if (oSelf.m_hCabinet != kInvalidCabinetFileHandle)
            {
                int iErrno = 0;
                oSelf.m_roCallbacks.Close(oSelf.m_hCabinet, iErrno);
                oSelf.m_hCabinet = kInvalidCabinetFileHandle;
            }
            oSelf.m_vFolders.clear();
            oSelf.m_vFiles.clear();
            oSelf.m_cbBlock = 0;
        }
    } oCleanup{*this};
    bool fOk = false;
    try
    {
        fOk = DoCopy(sCabinetName, sCabinetPath, oHandler);
    }
    catch (const std::bad_alloc&)
    {
        // This also catches a std::bad_alloc thrown by a callback or the handler. Other exceptions
        // pass through to the caller, with the cleanup above still running.
        fOk = Fail(kDecompressorErrorAllocation, ENOMEM);
    }
    return fOk;
}

bool CabinetDecompressorImpl::DoCopy(std::string_view sCabinetName, std::string_view sCabinetPath,
                                     ICabinetNotificationHandler& oHandler)
{
    // Path and name are joined without a separator, so the path must bring its own: "dir/" and
    // "a.cab" give "dir/a.cab".
    std::string sCabinet(sCabinetPath);
    sCabinet.append(sCabinetName);
    int iErrno = 0;
    m_hCabinet = m_roCallbacks.Open(
        sCabinet, kCabinetOpenBinary | kCabinetOpenReadOnly | kCabinetOpenSequential, 0, iErrno);
    if (m_hCabinet == kInvalidCabinetFileHandle)
        return Fail(kDecompressorErrorCabinetNotFound, iErrno);

    if (!ReadDirectory(sCabinetPath, oHandler))
        return false;

    // No folder index equals -1, so the first file with data starts its folder afresh. An index
    // left from an earlier Copy could match and continue at a position in another cabinet.
    m_iFolder = -1;
    for (const FileEntry& oFile : m_vFiles)
    {
        CabinetNotification oNotification;
        oNotification.sName = oFile.sName;
        oNotification.cbFile = oFile.cbFile;
        oNotification.wDate = oFile.wDate;
        oNotification.wTime = oFile.wTime;
        oNotification.wAttributes = oFile.wAttributes;
        oNotification.wSetId = m_oHeader.wSetId;
        oNotification.iCabinet = m_oHeader.iCabinet;
        oNotification.iFolder = oFile.iFolder;
        if (oFile.iFolder == kFolderContinuedFromPrevious ||
            oFile.iFolder == kFolderContinuedPreviousAndNext)
        {
            // The beginning of such a file lies in an earlier cabinet, so it is only announced and
            // not extracted. An answer of -1 stops the copy; any other goes on to the next file.
            if (oHandler.Notify(kCabinetNotifyPartialFile, oNotification) == -1)
                return Fail(kDecompressorErrorUserAbort);
            continue;
        }
        const CabinetFileHandle hTarget = oHandler.Notify(kCabinetNotifyCopyFile, oNotification);
        if (hTarget == -1)
            return Fail(kDecompressorErrorUserAbort);
        // The handler declines a file with 0. Its data are not read now; if a later file of the
        // folder is wanted, ExtractFile passes over them.
        if (hTarget == 0)
            continue;

        const bool fWritten = ExtractFile(oFile, hTarget, oHandler);
        // The handler is called before the failure is reported, and the record belongs to the
        // caller, so the error of the extraction is saved here and put back below.
        const int iSavedOperation = m_roError.iOperation;
        const int iSavedErrno = m_roError.iErrorType;
        CabinetNotification oClose;
        oClose.sName = oFile.sName;
        oClose.wDate = oFile.wDate;
        oClose.wTime = oFile.wTime;
        oClose.wAttributes = oFile.wAttributes;
        oClose.fRunAfterExtraction = (oFile.wAttributes & 0x0040) != 0;
        oClose.iCabinet = m_oHeader.iCabinet;
        oClose.iFolder = oFile.iFolder;
        oClose.hFile = hTarget;
        // The close notification is sent after a failed extraction too, so that the handler can
        // release the target it opened.
        const CabinetFileHandle hClosed = oHandler.Notify(kCabinetNotifyCloseFile, oClose);
        // A failed extraction takes precedence over a failed close, since it came first.
        if (!fWritten)
            return Fail(iSavedOperation, iSavedErrno);
        if (hClosed == 0 || hClosed == -1)
            return Fail(kDecompressorErrorTargetFile);
    }
    return true;
}

// The optional parts of the header come in a fixed order and are present only when their flag is
// set: reserve sizes, previous names, next names. uOffset therefore has to be walked through all
// of them to find the folder entries.
bool CabinetDecompressorImpl::ReadDirectory(std::string_view sCabinetPath,
                                            ICabinetNotificationHandler& oHandler)
{
    // The header is read before its length is known to be sound; every later
    // read is checked against that length.
    std::uint8_t abHeader[kHeaderSize];
    // A file shorter than a header is reported as not being a cabinet, while a failed read keeps
    // the error that ReadExactly recorded.
    if (!ReadExactly(m_hCabinet, abHeader, sizeof(abHeader)))
        return m_roError.iOperation == kDecompressorErrorEndOfFile
                   ? Fail(kDecompressorErrorNotACabinet)
                   : false;
    m_oHeader = HeaderFields{};
    if (!ParseHeader(abHeader, m_oHeader, nullptr))
        return false;
    if (m_oHeader.cbCabinet < kHeaderSize || m_oHeader.coffFiles < kHeaderSize ||
        m_oHeader.coffFiles > m_oHeader.cbCabinet)
        return Fail(kDecompressorErrorCorruptCabinet);

    std::uint32_t uOffset = kHeaderSize;
    std::uint16_t cbReserveHeader = 0;
    m_cbReserveFolder = 0;
    m_cbReserveData = 0;
    if ((m_oHeader.wFlags & kFlagReservePresent) != 0)
    {
        // Two bytes give the size of the header reserve, then one byte each the sizes for a folder
        // entry and a block header. With 6, 3 and 5, the offset moves from 36 to 46, and later
        // strides grow by 3 and 5.
        std::uint8_t abReserve[4];
        if (!ReadAt(uOffset, abReserve, sizeof(abReserve)))
            return false;
        cbReserveHeader = GetU16(abReserve);
        m_cbReserveFolder = abReserve[2];
        m_cbReserveData = abReserve[3];
        uOffset += 4 + cbReserveHeader;
    }
    // The previous names are read only to move uOffset past them. The next names are kept for
    // ExtractFile, which passes them on when a file continues in another cabinet.
    std::string sPreviousCabinet;
    std::string sPreviousDisk;
    m_sNextCabinet.clear();
    m_sNextDisk.clear();
    if ((m_oHeader.wFlags & kFlagPreviousCabinet) != 0 &&
        (!ReadString(uOffset, sPreviousCabinet) || !ReadString(uOffset, sPreviousDisk)))
        return false;
    if ((m_oHeader.wFlags & kFlagNextCabinet) != 0 &&
        (!ReadString(uOffset, m_sNextCabinet) || !ReadString(uOffset, m_sNextDisk)))
        return false;

    CabinetNotification oInfo;
    oInfo.sNextCabinet = m_sNextCabinet;
    oInfo.sNextDisk = m_sNextDisk;
    oInfo.sCabinetPath = sCabinetPath;
    oInfo.wSetId = m_oHeader.wSetId;
    oInfo.iCabinet = m_oHeader.iCabinet;
    // The handler hears of the cabinet before any folder or file entry is read, so it can turn the
    // cabinet down early with -1.
    if (oHandler.Notify(kCabinetNotifyCabinetInfo, oInfo) == -1)
        return Fail(kDecompressorErrorUserAbort);

    const std::size_t cbFolderEntry = kFolderEntrySize + m_cbReserveFolder;
    // The stride includes the reserve after each entry: with 3 reserve bytes the entries start at
    // 0, 11 and 22. Even the largest counts, 65535 entries of 263 bytes, stay near 17 MB. Without
    // folders the read is skipped.
    std::vector<std::uint8_t> vbFolders(m_oHeader.cFolders * cbFolderEntry);
    if (!vbFolders.empty() && !ReadAt(uOffset, vbFolders.data(), vbFolders.size()))
        return false;
    m_vFolders.resize(m_oHeader.cFolders);
    for (std::size_t i = 0; i < m_vFolders.size(); ++i)
    {
        const std::uint8_t* pb = vbFolders.data() + i * cbFolderEntry;
        m_vFolders[i].coffCabStart = GetU32(pb);
        m_vFolders[i].cBlocks = GetU16(pb + 4);
        m_vFolders[i].wCompression = GetU16(pb + 6);
    }

    // The file entries are found through the header's own offset, not by going on from the end of
    // the folder entries.
    uOffset = m_oHeader.coffFiles;
    m_vFiles.resize(m_oHeader.cFiles);
    for (FileEntry& oFile : m_vFiles)
    {
        // The entries are read one by one because each is followed by a name of varying length, so
        // the place of the next is known only after ReadString.
        std::uint8_t abEntry[kFileEntrySize];
        if (!ReadAt(uOffset, abEntry, sizeof(abEntry)))
            return false;
        uOffset += kFileEntrySize;
        oFile.cbFile = GetU32(abEntry);
        oFile.uoffFolderStart = GetU32(abEntry + 4);
        oFile.iFolder = GetU16(abEntry + 8);
        oFile.wDate = GetU16(abEntry + 10);
        oFile.wTime = GetU16(abEntry + 12);
        oFile.wAttributes = GetU16(abEntry + 14);
        if (!ReadString(uOffset, oFile.sName))
            return false;
        const bool fContinued = oFile.iFolder >= kFolderContinuedFromPrevious;
        // ExtractFile indexes m_vFolders without a further check and relies on this one.
        if (!fContinued && oFile.iFolder >= m_oHeader.cFolders)
            return Fail(kDecompressorErrorCorruptCabinet);
        // Such a file belongs to the last folder, whose index ExtractFile computes as cFolders -
        // 1. Without folders that would turn into 65535.
        if (oFile.iFolder == kFolderContinuedToNext && m_oHeader.cFolders == 0)
            return Fail(kDecompressorErrorCorruptCabinet);
    }
    return true;
}

// Goes to the first block of a folder; also used to go back within the same one. The folder
// becomes current only after its compression type is accepted and the decoder is ready, so a
// failure leaves the old position untouched.
bool CabinetDecompressorImpl::StartFolder(std::uint16_t iFolder)
{
    const FolderEntry& oFolder = m_vFolders[iFolder];
    const std::uint16_t wType = oFolder.wCompression & kCompressionMask;
    if (wType != kCabinetCompressionNone && wType != kCabinetCompressionMszip)
        return Fail(kDecompressorErrorBadCompressionType);
    if (wType == kCabinetCompressionMszip && !m_oDecoder.StartFolder())
        return Fail(kDecompressorErrorAllocation);
    m_iFolder = iFolder;
    m_iBlock = 0;
    m_uoffNextBlock = oFolder.coffCabStart;
    m_cbBeforeBlock = 0;
    m_cbBlockUsed = 0;
    m_cbBlock = 0;
    return true;
}

// Expects the stored block in m_pbData, where ReadNextBlock puts it, and room for cbUncomp bytes
// at pbOut. A block stored without compression must state the same size twice.
bool CabinetDecompressorImpl::ExpandBlock(const FolderEntry& oFolder, std::uint16_t cbData,
                                          std::uint8_t* pbOut, std::uint16_t cbUncomp)
{
    if ((oFolder.wCompression & kCompressionMask) == kCabinetCompressionNone)
    {
        if (cbData != cbUncomp)
            return Fail(kDecompressorErrorCorruptCabinet);
        // For an empty block m_pbData may be the data pointer of an empty vector, which can be
        // null and must not be passed to memcpy.
        if (cbData > 0)
            std::memcpy(pbOut, m_pbData, cbData);
        return true;
    }
    if (!m_oDecoder.DecodeBlock(m_pbData, cbData, pbOut, cbUncomp))
        return Fail(kDecompressorErrorCorruptCabinet);
    return true;
}

// Checks come before use: bounds, header, sizes, data, checksum, and only then the expansion. The
// offset of the next block and the block count move on only when everything has succeeded. A
// folder must have been started.
bool CabinetDecompressorImpl::ReadNextBlock(CabinetFileHandle hDirect, std::uint64_t cbDirect,
                                            bool& fDirect)
{
    fDirect = false;
    const FolderEntry& oFolder = m_vFolders[static_cast<std::size_t>(m_iFolder)];
    const std::size_t cbHeader = kDataHeaderSize + m_cbReserveData;
    // Comparing in 64 bits first makes the narrowing of the offset below lossless, since it is
    // then under the 32-bit cabinet length.
    if (m_uoffNextBlock + cbHeader > m_oHeader.cbCabinet)
        return Fail(kDecompressorErrorCorruptCabinet);
    // The reserve size comes from a single byte, so 255 is its maximum and cbHeader always fits.
    std::uint8_t abHeader[kDataHeaderSize + 255];
    if (!ReadAt(static_cast<std::uint32_t>(m_uoffNextBlock), abHeader, cbHeader))
        return false;
    const std::uint32_t dwChecksum = GetU32(abHeader);
    const std::uint16_t cbData = GetU16(abHeader + 4);
    const std::uint16_t cbUncomp = GetU16(abHeader + 6);
    // The limit on cbUncomp is what lets the fixed buffer m_pbBlock hold any block accepted here.
    if (cbData > kMaxBlockCompressed || cbUncomp > kMaxBlockUncompressed)
        return Fail(kDecompressorErrorCorruptCabinet);
    const std::uint64_t uoffData = m_uoffNextBlock + cbHeader;
    // The header's read left the position at the data: a file in memory may
    // show it where it lies.
    m_pbData =
        cbData > 0 && uoffData + cbData <= m_oHeader.cbCabinet
            ? static_cast<const std::uint8_t*>(m_roCallbacks.GetReadBuffer(m_hCabinet, cbData))
            : nullptr;
    // Without a view into the file the block is copied into m_vbInput. ReadAt then repeats the
    // bounds check, so a block that runs past the end of the cabinet fails here.
    if (m_pbData == nullptr)
    {
        if (m_vbInput.size() < cbData)
            m_vbInput.resize(cbData);
        if (cbData > 0 && !ReadAt(static_cast<std::uint32_t>(uoffData), m_vbInput.data(), cbData))
            return false;
        m_pbData = m_vbInput.data();
    }
    // A stored checksum of 0 means that the block carries none. The test comes before the
    // expansion so that damaged data do not reach the decoder or the target file.
    if (dwChecksum != 0 && ComputeBlockChecksum(m_pbData, cbData, cbUncomp) != dwChecksum)
        return Fail(kDecompressorErrorCorruptCabinet);

    // The block before is finished: its size joins the bytes before the current one, for example 0
    // + 32768 when the second block is read. The sizes stay 0 until the new block is expanded, so
    // a failure leaves no half-written block on offer.
    m_cbBeforeBlock += m_cbBlock;
    m_cbBlockUsed = 0;
    m_cbBlock = 0;
    // The block must fit wholly into what the file still needs, or bytes of the next file would
    // end up in this one. When the callback offers no buffer, the block goes through m_pbBlock
    // instead.
    void* pvDirect = hDirect != kInvalidCabinetFileHandle && cbUncomp > 0 && cbUncomp <= cbDirect
                         ? m_roCallbacks.GetWriteBuffer(hDirect, cbUncomp)
                         : nullptr;
    if (pvDirect != nullptr)
    {
        const bool fExpanded =
            ExpandBlock(oFolder, cbData, static_cast<std::uint8_t*>(pvDirect), cbUncomp);
        int iErrno = 0;
        // The buffer is committed in either case; after a failed expansion with 0 bytes, so that
        // none of its content counts as written.
        const std::int32_t cbKept =
            m_roCallbacks.CommitWriteBuffer(hDirect, fExpanded ? cbUncomp : 0, iErrno);
        if (!fExpanded)
            return false;
        // Keeping fewer bytes than expanded is treated like a full disk; a negative count carries
        // the callback's own errno.
        if (cbKept != cbUncomp)
            return Fail(kDecompressorErrorTargetFile, cbKept < 0 ? iErrno : ENOSPC);
        fDirect = true;
    }
    else
    {
        // Allocated at the first block that needs it, so a cabinet whose blocks are all expanded
        // in place does without it.
        if (!m_pbBlock)
        {
            m_pbBlock.reset(new (std::nothrow) std::uint8_t[kMaxBlockUncompressed]);
            if (!m_pbBlock)
                return Fail(kDecompressorErrorAllocation, ENOMEM);
        }
        if (!ExpandBlock(oFolder, cbData, m_pbBlock.get(), cbUncomp))
            return false;
    }
    m_cbBlock = cbUncomp;
    // A block expanded in place counts as used up at once, so ExtractFile never looks for its
    // bytes in m_pbBlock.
    m_cbBlockUsed = fDirect ? cbUncomp : 0;
    m_uoffNextBlock = uoffData + cbData;
    ++m_iBlock;
    return true;
}

// Moves forward through the folder to the file's start, then writes its bytes to hTarget block by
// block. What is left of the last block stays in m_pbBlock for the next file.
bool CabinetDecompressorImpl::ExtractFile(const FileEntry& oFile, CabinetFileHandle hTarget,
                                          ICabinetNotificationHandler& oHandler)
{
    // An empty file needs no block, so its folder is not even started.
    if (oFile.cbFile == 0)
        return true;
    const std::uint16_t iFolder = oFile.iFolder == kFolderContinuedToNext
                                      ? static_cast<std::uint16_t>(m_oHeader.cFolders - 1)
                                      : oFile.iFolder;
    const std::uint64_t uoffStart = oFile.uoffFolderStart;
    // Blocks can only be expanded forward. A file at or after the current position goes on from
    // there; one that starts earlier, because it overlaps or is listed out of order, makes the
    // folder expand again from its first block.
    if (m_iFolder != iFolder || m_cbBeforeBlock + m_cbBlockUsed > uoffStart)
    {
        if (!StartFolder(iFolder))
            return false;
    }
    std::uint64_t cbLeft = oFile.cbFile;
    while (cbLeft > 0)
    {
        // An empty block is used up as soon as it is read, so the loop comes straight back here.
        // The block count below still bounds the number of rounds.
        if (m_cbBlockUsed == m_cbBlock)
        {
            if (m_iBlock >= m_vFolders[iFolder].cBlocks)
            {
                if (oFile.iFolder != kFolderContinuedToNext)
                    return Fail(kDecompressorErrorCorruptCabinet);
                // The file goes on in the next cabinet of the set, which this
                // library does not read.
                CabinetNotification oNext;
                oNext.sNextCabinet = m_sNextCabinet;
                oNext.sNextDisk = m_sNextDisk;
                oNext.sName = oFile.sName;
                if (oHandler.Notify(kCabinetNotifyNextCabinet, oNext) == -1)
                    return Fail(kDecompressorErrorUserAbort);
                return Fail(kDecompressorErrorWrongCabinet);
            }
            // A block that lies wholly in what is left of the file, from where
            // the file's writing stands, may be expanded straight into it.
            const std::uint64_t uoffWriting = uoffStart + (oFile.cbFile - cbLeft);
            // The next block starts at m_cbBeforeBlock + m_cbBlock, as the current one is not yet
            // added in. Take a file of 40000 bytes at offset 0: its first block is aligned and
            // fits. The second starts at 32768, again where writing stands, but if it holds 12232
            // bytes it exceeds the 7232 left and goes through the buffer.
            const bool fAligned = m_cbBeforeBlock + m_cbBlock == uoffWriting;
            bool fDirect = false;
            if (!ReadNextBlock(fAligned ? hTarget : kInvalidCabinetFileHandle, cbLeft, fDirect))
                return false;
            // m_cbBlock is by now the size of the block just written into the file.
            if (fDirect)
                cbLeft -= m_cbBlock;
            continue;
        }
        const std::uint64_t uoffHere = m_cbBeforeBlock + m_cbBlockUsed;
        const std::size_t cbInBlock = m_cbBlock - m_cbBlockUsed;
        // Skips bytes of files that were declined or lie before this one. For a start at 40000 in
        // a fresh folder, the first block is skipped whole and then 7232 bytes of the second;
        // writing begins there.
        if (uoffHere < uoffStart)
        {
            m_cbBlockUsed +=
                static_cast<std::size_t>(std::min<std::uint64_t>(uoffStart - uoffHere, cbInBlock));
            continue;
        }
        const auto cbWrite = static_cast<std::uint32_t>(std::min<std::uint64_t>(cbLeft, cbInBlock));
        int iErrno = 0;
        // m_pbBlock is set and holds the current block here: unused bytes are left only in a block
        // that went through the buffer.
        const std::int32_t cbWritten =
            m_roCallbacks.Write(hTarget, m_pbBlock.get() + m_cbBlockUsed, cbWrite, iErrno);
        // A short write is not retried; it is reported as ENOSPC.
        if (cbWritten < 0 || static_cast<std::uint32_t>(cbWritten) != cbWrite)
            return Fail(kDecompressorErrorTargetFile, cbWritten < 0 ? iErrno : ENOSPC);
        m_cbBlockUsed += cbWrite;
        cbLeft -= cbWrite;
    }
    return true;
}

}  // namespace

// The error record is cleared here and not by IsCabinet or Copy, so after an earlier failure the
// return value, not fError, tells whether a call succeeded.
std::unique_ptr<CabinetDecompressor> CabinetDecompressor::Create(CabinetError& oError,
                                                                 ICabinetFileCallbacks& oCallbacks)
{
    oError = CabinetError{};
    std::unique_ptr<CabinetDecompressor> pDecompressor(
        new (std::nothrow) CabinetDecompressorImpl(oError, oCallbacks));
    if (!pDecompressor)
        oError = CabinetError{kDecompressorErrorAllocation, ENOMEM, true};
    return pDecompressor;
}

}  // namespace platform
