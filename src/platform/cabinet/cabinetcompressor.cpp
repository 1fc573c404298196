// The cabinet compressor: data blocks go to a temporary file of the callbacks
// as they are made; FlushCabinet writes header, folder and file entries and
// then copies the blocks behind them.
#include "platform/cabinet/cabinetcompressor.h"

#include "platform/cabinet/cabinetformat_internal.h"
#include "platform/cabinet/mszipcodec_internal.h"

#include <algorithm>
#include <array>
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

constexpr std::size_t kTempNameSize = 256;
constexpr std::size_t kCopyChunk = 65536;
// A file's start within its folder is stored in 32 bits, so a folder's uncompressed data must stay
// within that range.
constexpr std::uint64_t kMaxFolderBytes = 0xFFFFFFFFull;

// Describes one folder of the cabinet. The offset counts from the start of the temporary file,
// because the size of the directory that precedes the blocks is known only when the cabinet is
// flushed.
struct FolderRecord
{
    std::uint64_t cbOffsetInTemp =
        0;  ///< where the folder's first block lies in the temporary file
    std::uint16_t cBlocks = 0;
    std::uint16_t wCompression = 0;
};

// Holds one file entry until the cabinet is flushed. iFolder indexes m_vFolders, and
// uoffFolderStart counts uncompressed bytes from the start of that folder.
struct FileRecord
{
    std::string sName;
    std::uint32_t cbFile = 0;
    std::uint32_t uoffFolderStart = 0;
    std::uint16_t iFolder = 0;
    std::uint16_t wDate = 0;
    std::uint16_t wTime = 0;
    std::uint16_t wAttributes = 0;
};

// AddFile collects source bytes into blocks, EmitBlock appends finished blocks to the temporary
// file, and FlushCabinet builds the directory from the records kept in memory. Files share a
// folder, and even a block, until the compression type changes or the folder threshold is reached.
// The error object and the callbacks are held by reference and must outlive this object, since the
// destructor still uses them.
class CabinetCompressorImpl final : public CabinetCompressor
{
public:
    CabinetCompressorImpl(CabinetError& oError, ICabinetCompressionCallbacks& oCallbacks,
                          const CabinetParameters& oParameters)
        : m_roError(oError), m_roCallbacks(oCallbacks), m_oParameters(oParameters)
    {
    }

    ~CabinetCompressorImpl() override { Destroy(); }

    bool Open();

    bool AddFile(std::string_view sSourceFile, std::string_view sNameInCabinet,
                 bool fRunAfterExtraction, CabinetCompressionEnum eCompression) override
    {
        return Guarded(
            [&]
            { return DoAddFile(sSourceFile, sNameInCabinet, fRunAfterExtraction, eCompression); });
    }
    bool FlushFolder() override
    {
        return Guarded([&] { return DoFlushFolder(); });
    }
    bool FlushCabinet() override
    {
        return Guarded([&] { return DoFlushCabinet(); });
    }
    bool Destroy() override;

private:
    // Runs one operation; running out of memory on the way is an error code.
    template <typename Operation>
    bool Guarded(Operation oOperation)
    {
        // The first failure is final: later operations return false here and leave the recorded
        // error as it was. Exceptions other than bad_alloc pass through to the caller.
        if (m_fFailed)
            return false;
        if (m_fDestroyed)
            return Fail(kCompressorErrorBadArgument);
        try
        {
            return oOperation();
        }
        catch (const std::bad_alloc&)
        {
            return Fail(kCompressorErrorAllocation, ENOMEM);
        }
    }

    bool DoAddFile(std::string_view sSourceFile, std::string_view sNameInCabinet,
                   bool fRunAfterExtraction, CabinetCompressionEnum eCompression);
    bool DoFlushFolder();
    bool DoFlushCabinet();
    bool Fail(int iOperation, int iErrno = 0);
    bool StartFolder(std::uint16_t wCompression);
    bool EmitBlock();
    bool WriteAll(CabinetFileHandle hFile, const std::uint8_t* pb, std::size_t cb, int iOperation);
    bool CopyTemporaryData(CabinetFileHandle hCabinet);

    // Refers to the caller's object, so results can be read there after each call.
    CabinetError& m_roError;
    ICabinetCompressionCallbacks& m_roCallbacks;
    CabinetParameters m_oParameters;
    bool m_fFailed = false;
    bool m_fDestroyed = false;

    std::string m_sTempName;
    CabinetFileHandle m_hTemp = kInvalidCabinetFileHandle;
    std::uint64_t m_cbTemp = 0;  ///< bytes of blocks in the temporary file for this cabinet

    MszipEncoder m_oEncoder;
    std::vector<std::uint8_t> m_vbBlock;       ///< bytes of the block being filled
    std::vector<std::uint8_t> m_vbCompressed;  ///< the last block's compressed form
    // While this is set, m_oFolder describes a folder that is not yet in m_vFolders; DoFlushFolder
    // moves it there.
    bool m_fFolderOpen = false;
    FolderRecord m_oFolder;
    std::uint64_t m_cbFolderUncompressed = 0;
    // Counts emitted blocks with their headers. Bytes still waiting in m_vbBlock are not included.
    std::uint64_t m_cbFolderCompressed = 0;

    std::vector<FolderRecord> m_vFolders;
    std::vector<FileRecord> m_vFiles;
};

// Returns false in every case, so callers can record an error and leave in one statement.
bool CabinetCompressorImpl::Fail(int iOperation, int iErrno)
{
    m_roError.iOperation = iOperation;
    m_roError.iErrorType = iErrno;
    m_roError.fError = true;
    m_fFailed = true;
    return false;
}

bool CabinetCompressorImpl::Open()
{
    const CabinetParameters& oP = m_oParameters;
    if (oP.sCabinetName.size() > kMaxNameLength || oP.sCabinetPath.size() > kMaxNameLength ||
        oP.sDiskName.size() > kMaxNameLength || oP.sCabinetName.empty())
        return Fail(kCompressorErrorBadArgument);

    std::array<char, kTempNameSize> achName{};
    if (!m_roCallbacks.GetTempFile(achName.data(), static_cast<int>(achName.size())))
        return Fail(kCompressorErrorTemporaryFile);
    // Terminates the name even if the callback filled the whole buffer, so that the assignment
    // below stops inside it.
    achName.back() = '\0';
    m_sTempName = achName.data();
    int iErrno = 0;
    m_hTemp = m_roCallbacks.Open(
        m_sTempName,
        kCabinetOpenReadWrite | kCabinetOpenCreate | kCabinetOpenExclusive | kCabinetOpenBinary,
        kCabinetModeRead | kCabinetModeWrite, iErrno);
    if (m_hTemp == kInvalidCabinetFileHandle)
        return Fail(kCompressorErrorTemporaryFile, iErrno);
    // Lets DoAddFile resize the block up to its full size again and again without a new
    // allocation.
    m_vbBlock.reserve(kMaxBlockUncompressed);
    return true;
}

// Repeats until everything is written, since a callback may accept only part of a chunk.
// iOperation is the error code to report, which lets the temporary file and the cabinet share this
// method.
bool CabinetCompressorImpl::WriteAll(CabinetFileHandle hFile, const std::uint8_t* pb,
                                     std::size_t cb, int iOperation)
{
    while (cb > 0)
    {
        // The callback returns its count as a signed 32-bit number, so a chunk must not exceed
        // 0x7FFFFFFF.
        const auto cbChunk = static_cast<std::uint32_t>(std::min<std::size_t>(cb, 0x7FFFFFFF));
        int iErrno = 0;
        const std::int32_t cbWritten = m_roCallbacks.Write(hFile, pb, cbChunk, iErrno);
        // A write of zero bytes counts as a full disk; otherwise the loop would never end. A count
        // above the request is rejected too, because subtracting it could wrap cb.
        if (cbWritten <= 0 || static_cast<std::uint32_t>(cbWritten) > cbChunk)
            return Fail(iOperation, cbWritten < 0 ? iErrno : ENOSPC);
        pb += cbWritten;
        cb -= static_cast<std::size_t>(cbWritten);
    }
    return true;
}

bool CabinetCompressorImpl::StartFolder(std::uint16_t wCompression)
{
    // The header stores the number of folders in 16 bits.
    if (m_vFolders.size() >= 0xFFFF)
        return Fail(kCompressorErrorFormatLimit);
    if (wCompression == kCabinetCompressionMszip && !m_oEncoder.StartFolder())
        return Fail(kCompressorErrorAllocation);
    m_fFolderOpen = true;
    // The next block written lands at m_cbTemp, so that is where this folder begins.
    m_oFolder = FolderRecord{m_cbTemp, 0, wCompression};
    m_cbFolderUncompressed = 0;
    m_cbFolderCompressed = 0;
    m_vbBlock.clear();
    return true;
}

// Turns the content of m_vbBlock into one data block: a header with checksum and both sizes,
// optional reserved bytes, then the data. The block is full except for the last one of a folder,
// which DoFlushFolder emits.
bool CabinetCompressorImpl::EmitBlock()
{
    if (m_oFolder.cBlocks == 0xFFFF)
        return Fail(kCompressorErrorFormatLimit);
    const std::uint8_t* pbData = m_vbBlock.data();
    std::size_t cbData = m_vbBlock.size();
    if (m_oFolder.wCompression == kCabinetCompressionMszip)
    {
        if (!m_oEncoder.EncodeBlock(m_vbBlock.data(), m_vbBlock.size(), m_vbCompressed))
            return Fail(kCompressorErrorCompressor);
        // With this option, a block that does not shrink is an error. For example, 100 bytes that
        // encode to 100 or more fail, while 99 pass.
        if (m_oParameters.fFailOnIncompressible && m_vbCompressed.size() >= m_vbBlock.size())
            return Fail(kCompressorErrorCompressor);
        if (m_vbCompressed.size() > kMaxBlockCompressed)
            return Fail(kCompressorErrorCompressor);
        pbData = m_vbCompressed.data();
        cbData = m_vbCompressed.size();
    }

    const auto wData = static_cast<std::uint16_t>(cbData);
    const auto wUncomp = static_cast<std::uint16_t>(m_vbBlock.size());
    // Reserved bytes follow the fixed header fields and stay zero.
    std::vector<std::uint8_t> vbHeader(kDataHeaderSize + m_oParameters.cbReserveData, 0);
    PutU32(vbHeader.data(), ComputeBlockChecksum(pbData, wData, wUncomp));
    PutU16(vbHeader.data() + 4, wData);
    PutU16(vbHeader.data() + 6, wUncomp);
    if (!WriteAll(m_hTemp, vbHeader.data(), vbHeader.size(), kCompressorErrorTemporaryFile) ||
        !WriteAll(m_hTemp, pbData, cbData, kCompressorErrorTemporaryFile))
        return false;

    // The header counts as well: folder offsets and the cabinet size are computed from m_cbTemp,
    // which must match what lies in the file.
    m_cbTemp += vbHeader.size() + cbData;
    m_cbFolderCompressed += vbHeader.size() + cbData;
    ++m_oFolder.cBlocks;
    if (m_roCallbacks.Status(kCabinetStatusFile, wData, wUncomp) == -1)
        return Fail(kCompressorErrorUserAbort);
    // DoAddFile relies on finding an empty block after a successful emit.
    m_vbBlock.clear();
    return true;
}

bool CabinetCompressorImpl::DoAddFile(std::string_view sSourceFile, std::string_view sNameInCabinet,
                                      bool fRunAfterExtraction, CabinetCompressionEnum eCompression)
{
    // Names are stored with a terminating zero, so a zero inside one would cut it short for a
    // reader and shift the entries after it.
    if (sNameInCabinet.empty() || sNameInCabinet.size() > kMaxNameLength ||
        sNameInCabinet.find('\0') != std::string_view::npos)
        return Fail(kCompressorErrorBadArgument);
    const auto wCompression = static_cast<std::uint16_t>(eCompression);
    if (wCompression != kCabinetCompressionMszip && wCompression != kCabinetCompressionNone)
        return Fail(kCompressorErrorBadCompressionType);
    if (m_vFiles.size() >= 0xFFFF)
        return Fail(kCompressorErrorFormatLimit);

    // The threshold is tested only between files, so a file is never split over two folders and a
    // folder may grow past the threshold. With a threshold of 0, each file gets a folder of its
    // own.
    if (m_fFolderOpen && (m_oFolder.wCompression != wCompression ||
                          m_cbFolderCompressed >= m_oParameters.cbFolderThreshold))
    {
        if (!DoFlushFolder())
            return false;
    }
    if (!m_fFolderOpen && !StartFolder(wCompression))
        return false;

    FileRecord oFile;
    oFile.sName.assign(sNameInCabinet);
    oFile.uoffFolderStart = static_cast<std::uint32_t>(m_cbFolderUncompressed);
    // The open folder is not in the list yet; the current size is the index it will get when
    // flushed.
    oFile.iFolder = static_cast<std::uint16_t>(m_vFolders.size());
    int iErrno = 0;
    const CabinetFileHandle hSource =
        m_roCallbacks.GetOpenInfo(sSourceFile, oFile.wDate, oFile.wTime, oFile.wAttributes, iErrno);
    if (hSource == kInvalidCabinetFileHandle)
        return Fail(kCompressorErrorOpenSource, iErrno);
    // Read-only, hidden, system and archive come from the source; the caller
    // may add 0x80 when the name is UTF-8 text.
    oFile.wAttributes &= 0x00A7;
    // The mask above has cleared this bit, so only the caller's flag can set it, not the source's
    // attributes.
    if (fRunAfterExtraction)
        oFile.wAttributes |= 0x0040;

    // The source is closed on every way out, also when a callback throws.
    struct SourceCloser
    {
        ICabinetCompressionCallbacks& oCallbacks;
        CabinetFileHandle hSource;
        ~SourceCloser()
        {
            if (hSource != kInvalidCabinetFileHandle)
            {
                int iErrno = 0;
                oCallbacks.Close(hSource, iErrno);
            }
        }
    } oCloser{m_roCallbacks, hSource};

    std::uint64_t cbFile = 0;
    // Fills the block behind what earlier files left in it. With blocks of 32768 bytes and 20000
    // already waiting, a 20000-byte file first adds 12768, which emits a block, and then leaves
    // 7232 for the next file or the folder flush.
    for (;;)
    {
        const std::size_t cbUsed = m_vbBlock.size();
        m_vbBlock.resize(kMaxBlockUncompressed);
        // Never zero, because a full block is emitted and cleared before the next round. A read of
        // 0 bytes therefore means the end of the source.
        const auto cbWanted = static_cast<std::uint32_t>(kMaxBlockUncompressed - cbUsed);
        const std::int32_t cbRead =
            m_roCallbacks.Read(hSource, m_vbBlock.data() + cbUsed, cbWanted, iErrno);
        if (cbRead < 0 || static_cast<std::uint32_t>(cbRead) > cbWanted)
        {
            // Drops the unfilled tail so that the block holds only bytes really read.
            m_vbBlock.resize(cbUsed);
            return Fail(kCompressorErrorReadSource, cbRead < 0 ? iErrno : EIO);
        }
        m_vbBlock.resize(cbUsed + static_cast<std::size_t>(cbRead));
        cbFile += static_cast<std::uint64_t>(cbRead);
        // m_cbFolderUncompressed does not yet contain this file, hence the sum. The check comes
        // before the casts to 32 bits that depend on it.
        if (cbFile > 0x7FFFFFFF || m_cbFolderUncompressed + cbFile > kMaxFolderBytes)
            return Fail(kCompressorErrorFormatLimit);
        if (m_vbBlock.size() == kMaxBlockUncompressed && !EmitBlock())
            return false;
        if (cbRead == 0)
            break;
    }
    // Disarms the closer, because the explicit Close below must be the only one and its result is
    // checked.
    oCloser.hSource = kInvalidCabinetFileHandle;
    int iCloseErrno = 0;
    if (m_roCallbacks.Close(hSource, iCloseErrno) != 0)
        return Fail(kCompressorErrorReadSource, iCloseErrno);

    oFile.cbFile = static_cast<std::uint32_t>(cbFile);
    // Updated only now, so it gives the next file's start within the folder.
    m_cbFolderUncompressed += cbFile;
    m_vFiles.push_back(std::move(oFile));
    return true;
}

// Ends the open folder and does nothing when there is none, so DoFlushCabinet can call it
// unconditionally. The next AddFile starts a new folder.
bool CabinetCompressorImpl::DoFlushFolder()
{
    if (!m_fFolderOpen)
        return true;
    if (!m_vbBlock.empty() && !EmitBlock())
        return false;
    if (m_roCallbacks.Status(kCabinetStatusFolder, static_cast<std::uint32_t>(m_cbFolderCompressed),
                             static_cast<std::uint32_t>(m_cbFolderCompressed)) == -1)
        return Fail(kCompressorErrorUserAbort);
    m_vFolders.push_back(m_oFolder);
    m_fFolderOpen = false;
    return true;
}

// Copies exactly m_cbTemp bytes and not up to the end of the file: the temporary file is reused
// without truncation and may still hold blocks of an earlier, larger cabinet behind them.
bool CabinetCompressorImpl::CopyTemporaryData(CabinetFileHandle hCabinet)
{
    int iErrno = 0;
    if (m_roCallbacks.Seek(m_hTemp, 0, kCabinetSeekSet, iErrno) != 0)
        return Fail(kCompressorErrorTemporaryFile, iErrno);
    std::vector<std::uint8_t> vbChunk(
        static_cast<std::size_t>(std::min<std::uint64_t>(m_cbTemp, kCopyChunk)));
    std::uint64_t cbLeft = m_cbTemp;
    // With full reads, 150000 bytes go over in chunks of 65536, 65536 and 18928.
    while (cbLeft > 0)
    {
        const auto cbWanted =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(cbLeft, kCopyChunk));
        const std::int32_t cbRead = m_roCallbacks.Read(m_hTemp, vbChunk.data(), cbWanted, iErrno);
        // An early end of file is an error as well, since m_cbTemp bytes were written before.
        if (cbRead <= 0 || static_cast<std::uint32_t>(cbRead) > cbWanted)
            return Fail(kCompressorErrorTemporaryFile, cbRead < 0 ? iErrno : EIO);
        if (!WriteAll(hCabinet, vbChunk.data(), static_cast<std::size_t>(cbRead),
                      kCompressorErrorCabinetFile))
            return false;
        cbLeft -= static_cast<std::uint64_t>(cbRead);
    }
    return true;
}

// The open folder is closed first, so that its last block and its record are included. All sizes
// are then known, and the directory can be built in memory with final offsets before the cabinet
// is opened.
bool CabinetCompressorImpl::DoFlushCabinet()
{
    if (!DoFlushFolder())
        return false;

    const CabinetParameters& oP = m_oParameters;
    const bool fReserve =
        oP.cbReserveHeader != 0 || oP.cbReserveFolder != 0 || oP.cbReserveData != 0;
    // The four extra bytes hold the three reserve sizes and are present only if at least one of
    // them is nonzero.
    const std::size_t cbHeader = kHeaderSize + (fReserve ? 4u + oP.cbReserveHeader : 0u);
    const std::size_t cbFolders = m_vFolders.size() * (kFolderEntrySize + oP.cbReserveFolder);
    std::size_t cbFiles = 0;
    for (const FileRecord& oFile : m_vFiles)
        cbFiles += kFileEntrySize + oFile.sName.size() + 1;
    // With the format's 36-byte header, 8-byte folder entry and 16-byte file entry, one folder
    // holding "a.txt" gives 36 + 8 + 16 + 6 = 66, so the first block lies at offset 66.
    const std::uint64_t cbDirectory = cbHeader + cbFolders + cbFiles;
    const std::uint64_t cbCabinet = cbDirectory + m_cbTemp;
    // Checked before the cabinet is opened, so an oversized one leaves an existing file of that
    // name untouched.
    if (cbCabinet > oP.cbMaximumCabinetSize || cbCabinet > 0xFFFFFFFFull)
        return Fail(kCompressorErrorFormatLimit);

    // Zero-filled, so reserved areas and header fields not set below are written as zero.
    std::vector<std::uint8_t> vbDirectory(static_cast<std::size_t>(cbDirectory), 0);
    std::uint8_t* pb = vbDirectory.data();
    std::memcpy(pb, kSignature, sizeof(kSignature));
    PutU32(pb + 8, static_cast<std::uint32_t>(cbCabinet));
    // Offset of the first file entry, directly behind the folder entries.
    PutU32(pb + 16, static_cast<std::uint32_t>(cbHeader + cbFolders));
    pb[24] = kVersionMinor;
    pb[25] = kVersionMajor;
    PutU16(pb + 26, static_cast<std::uint16_t>(m_vFolders.size()));
    PutU16(pb + 28, static_cast<std::uint16_t>(m_vFiles.size()));
    PutU16(pb + 30, fReserve ? kFlagReservePresent : 0);
    PutU16(pb + 32, oP.wSetId);
    // The parameter counts cabinets from 1, while the header counts from 0.
    PutU16(pb + 34, static_cast<std::uint16_t>(oP.iCabinet > 0 ? oP.iCabinet - 1 : 0));
    if (fReserve)
    {
        PutU16(pb + 36, oP.cbReserveHeader);
        pb[38] = oP.cbReserveFolder;
        pb[39] = oP.cbReserveData;
    }
    pb += cbHeader;
    for (const FolderRecord& oFolder : m_vFolders)
    {
        // Turns the offset in the temporary file into one in the cabinet, where the blocks follow
        // the directory in unchanged order.
        PutU32(pb, static_cast<std::uint32_t>(cbDirectory + oFolder.cbOffsetInTemp));
        PutU16(pb + 4, oFolder.cBlocks);
        PutU16(pb + 6, oFolder.wCompression);
        pb += kFolderEntrySize + oP.cbReserveFolder;
    }
    for (const FileRecord& oFile : m_vFiles)
    {
        PutU32(pb, oFile.cbFile);
        PutU32(pb + 4, oFile.uoffFolderStart);
        PutU16(pb + 8, oFile.iFolder);
        PutU16(pb + 10, oFile.wDate);
        PutU16(pb + 12, oFile.wTime);
        PutU16(pb + 14, oFile.wAttributes);
        // Copies the terminating zero too, matching the + 1 counted in cbFiles.
        std::memcpy(pb + kFileEntrySize, oFile.sName.c_str(), oFile.sName.size() + 1);
        pb += kFileEntrySize + oFile.sName.size() + 1;
    }

    int iErrno = 0;
    // Joined as they are, so the path must bring its own trailing separator.
    const std::string sCabinet = oP.sCabinetPath + oP.sCabinetName;
    const CabinetFileHandle hCabinet = m_roCallbacks.Open(
        sCabinet,
        kCabinetOpenReadWrite | kCabinetOpenCreate | kCabinetOpenTruncate | kCabinetOpenBinary,
        kCabinetModeRead | kCabinetModeWrite, iErrno);
    if (hCabinet == kInvalidCabinetFileHandle)
        return Fail(kCompressorErrorCabinetFile, iErrno);
    // Closes the cabinet on a failed write or a throwing callback; the normal path disarms it and
    // checks the result of Close itself.
    struct CabinetCloser
    {
        ICabinetCompressionCallbacks& oCallbacks;
        CabinetFileHandle hCabinet;
        ~CabinetCloser()
        {
            if (hCabinet != kInvalidCabinetFileHandle)
            {
                int iErrno = 0;
                oCallbacks.Close(hCabinet, iErrno);
            }
        }
    } oCloser{m_roCallbacks, hCabinet};
    if (!WriteAll(hCabinet, vbDirectory.data(), vbDirectory.size(), kCompressorErrorCabinetFile) ||
        !CopyTemporaryData(hCabinet))
        return false;
    oCloser.hCabinet = kInvalidCabinetFileHandle;
    if (m_roCallbacks.Close(hCabinet, iErrno) != 0)
        return Fail(kCompressorErrorCabinetFile, iErrno);

    // Reported only once the cabinet is written and closed. An abort from here on makes the call
    // fail but does not remove the cabinet.
    for (const FileRecord& oFile : m_vFiles)
    {
        if (m_roCallbacks.FilePlaced(oP, oFile.sName, oFile.cbFile, false) == -1)
            return Fail(kCompressorErrorUserAbort);
    }
    const auto cb = static_cast<std::uint32_t>(cbCabinet);
    if (m_roCallbacks.Status(kCabinetStatusCabinet, cb, cb) == -1)
        return Fail(kCompressorErrorUserAbort);

    // The next cabinet reuses the temporary file from its start.
    if (m_roCallbacks.Seek(m_hTemp, 0, kCabinetSeekSet, iErrno) != 0)
        return Fail(kCompressorErrorTemporaryFile, iErrno);
    // Offsets of the next cabinet's folders start from zero again, in step with the seek above.
    m_cbTemp = 0;
    m_vFolders.clear();
    m_vFiles.clear();
    ++m_oParameters.iCabinet;
    return true;
}

// Closes and deletes the temporary file. The flag is set first, so a second call, such as the one
// from the destructor, does nothing, and later operations fail with a bad-argument error.
bool CabinetCompressorImpl::Destroy()
{
    if (m_fDestroyed)
        return true;
    m_fDestroyed = true;
    bool fOk = true;
    if (m_hTemp != kInvalidCabinetFileHandle)
    {
        int iErrno = 0;
        if (m_roCallbacks.Close(m_hTemp, iErrno) != 0)
            fOk = Fail(kCompressorErrorTemporaryFile, iErrno);
        m_hTemp = kInvalidCabinetFileHandle;
        // Deletion is tried even if closing failed, but the error from Close is then kept.
        if (m_roCallbacks.Delete(m_sTempName, iErrno) != 0 && fOk)
            fOk = Fail(kCompressorErrorTemporaryFile, iErrno);
    }
    return fOk;
}

}  // namespace

// Returns a compressor with its temporary file already open, or null with the reason in oError.
// The error is cleared first, so an old failure in the caller's object does not linger.
std::unique_ptr<CabinetCompressor> CabinetCompressor::Create(
    CabinetError& oError, ICabinetCompressionCallbacks& oCallbacks,
    const CabinetParameters& oParameters)
{
    oError = CabinetError{};
    std::unique_ptr<CabinetCompressorImpl> pCompressor(
        new (std::nothrow) CabinetCompressorImpl(oError, oCallbacks, oParameters));
    if (!pCompressor)
    {
        oError = CabinetError{kCompressorErrorAllocation, ENOMEM, true};
        return nullptr;
    }
    try
    {
        if (pCompressor->Open())
            return pCompressor;
    }
    catch (const std::bad_alloc&)
    {
        oError = CabinetError{kCompressorErrorAllocation, ENOMEM, true};
    }
    // Open may have created the temporary file before memory ran out, so it is cleaned up here
    // too.
    pCompressor->Destroy();
    return nullptr;
}

}  // namespace platform
