// Test support: file callbacks over files that exist only in memory, and a
// notification handler that extracts every file into them, so that tests of
// the cabinet library see every byte it reads and writes.
#pragma once

#include "platform/cabinet/cabinetcompressor.h"
#include "platform/cabinet/cabinetdecompressor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::cabinet_testing
{

using Bytes = std::vector<std::uint8_t>;

/// Named byte vectors seen as files. Writes past the end grow a file; a
/// write limit makes writes fail once a file would pass it.
class MemoryCabinetFiles final : public ICabinetCompressionCallbacks
{
public:
    // Tests fill and inspect this map directly; names are compared exactly, including case.
    std::map<std::string, Bytes> m_mFiles;
    // The largest size_t stands for no limit.
    std::size_t m_cbWriteLimit = static_cast<std::size_t>(-1);
    bool m_fOfferWriteBuffer = false;  ///< answer GetReadBuffer and GetWriteBuffer in place
    int m_cWriteBuffers = 0;           ///< rooms given
    int m_cReadBuffers = 0;            ///< views given
    int m_cTempFiles = 0;
    // Back at 0 once every handle has been closed, which ExtractCabinet uses to detect a leak.
    int m_cOpen = 0;  ///< handles open now

    // An existing file keeps its bytes unless truncation is asked for, and a missing one is an
    // ENOENT error unless creation is. The read-only and write-only flags are not enforced.
    CabinetFileHandle Open(std::string_view sName, int iFlags, int /*iMode*/, int& iErrno) override
    {
        const std::string sKey(sName);
        auto it = m_mFiles.find(sKey);
        if (it == m_mFiles.end())
        {
            if ((iFlags & kCabinetOpenCreate) == 0)
            {
                iErrno = ENOENT;
                return kInvalidCabinetFileHandle;
            }
            it = m_mFiles.emplace(sKey, Bytes{}).first;
        }
        else if ((iFlags & kCabinetOpenTruncate) != 0)
        {
            it->second.clear();
        }
        // Handles count up from 1000 and are not reused, so a stale one is recognised, and one
        // returned from Notify cannot be mistaken for the answers 0 (skip) or -1 (stop).
        const CabinetFileHandle hFile = m_hNext++;
        m_mOpen[hFile] = {sKey, 0};
        ++m_cOpen;
        return hFile;
    }

    std::int32_t Read(CabinetFileHandle hFile, void* pv, std::uint32_t cb, int& iErrno) override
    {
        OpenFile* pOpen = Find(hFile, iErrno);
        if (pOpen == nullptr)
            return -1;
        const Bytes& vb = m_mFiles[pOpen->sName];
        // A seek may have moved the position past the end; this test also keeps the subtraction
        // below from wrapping.
        if (pOpen->uPos >= vb.size())
            return 0;
        // A short read at the end is normal: at position 6 of a 10-byte file, a request for 8
        // bytes yields 4.
        const std::size_t cbRead = std::min<std::size_t>(cb, vb.size() - pOpen->uPos);
        std::memcpy(pv, vb.data() + pOpen->uPos, cbRead);
        pOpen->uPos += cbRead;
        return static_cast<std::int32_t>(cbRead);
    }

    std::int32_t Write(CabinetFileHandle hFile, const void* pv, std::uint32_t cb,
                       int& iErrno) override
    {
        OpenFile* pOpen = Find(hFile, iErrno);
        if (pOpen == nullptr)
            return -1;
        Bytes& vb = m_mFiles[pOpen->sName];
        // Checked before anything changes, so a refused write stores no part of its data and
        // leaves the position alone. With a limit of 100 and position 90, 10 bytes fit and 11 fail
        // with ENOSPC.
        if (pOpen->uPos + cb > m_cbWriteLimit)
        {
            iErrno = ENOSPC;
            return -1;
        }
        // After a seek past the end, the gap up to the position is filled with zeros.
        if (vb.size() < pOpen->uPos + cb)
            vb.resize(pOpen->uPos + cb);
        // An empty write may come with a null pointer, which memcpy does not allow even for a
        // length of 0.
        if (cb > 0)
            std::memcpy(vb.data() + pOpen->uPos, pv, cb);
        pOpen->uPos += cb;
        return static_cast<std::int32_t>(cb);
    }

    int Close(CabinetFileHandle hFile, int& iErrno) override
    {
        // A second close of the same handle finds nothing to erase and reports EBADF without
        // lowering m_cOpen.
        if (m_mOpen.erase(hFile) == 0)
        {
            iErrno = EBADF;
            return -1;
        }
        --m_cOpen;
        return 0;
    }

    std::int32_t Seek(CabinetFileHandle hFile, std::int32_t lOffset, int iOrigin,
                      int& iErrno) override
    {
        OpenFile* pOpen = Find(hFile, iErrno);
        if (pOpen == nullptr)
            return -1;
        // Signed 64-bit arithmetic lets a negative offset be added and tested without wrapping.
        const auto lSize = static_cast<std::int64_t>(m_mFiles[pOpen->sName].size());
        // Any origin other than start or current counts from the end: offset -20 in a 100-byte
        // file gives position 80.
        const std::int64_t lBase = iOrigin == kCabinetSeekSet ? 0
                                   : iOrigin == kCabinetSeekCurrent
                                       ? static_cast<std::int64_t>(pOpen->uPos)
                                       : lSize;
        // Positions before the start are refused and the old one is kept; positions past the end
        // are allowed.
        if (lBase + lOffset < 0)
        {
            iErrno = EINVAL;
            return -1;
        }
        pOpen->uPos = static_cast<std::size_t>(lBase + lOffset);
        return static_cast<std::int32_t>(pOpen->uPos);
    }

    const void* GetReadBuffer(CabinetFileHandle hFile, std::uint32_t cb) override
    {
        int iErrno = 0;
        OpenFile* pOpen = Find(hFile, iErrno);
        if (!m_fOfferWriteBuffer || pOpen == nullptr)
            return nullptr;
        const Bytes& vb = m_mFiles[pOpen->sName];
        // A view is given for the full `cb` bytes or not at all; on null the position has not
        // moved.
        if (pOpen->uPos + cb > vb.size())
            return nullptr;
        ++m_cReadBuffers;
        // The view counts as read at once, with no commit step. The pointer returned below steps
        // back by `cb` for that reason, and it holds until the file's vector is resized or
        // cleared.
        pOpen->uPos += cb;
        return vb.data() + pOpen->uPos - cb;
    }

    // Grows the file so that the caller can write straight into it. The position stays put until
    // CommitWriteBuffer, which must follow on the same handle before that file is changed in any
    // other way.
    void* GetWriteBuffer(CabinetFileHandle hFile, std::uint32_t cb) override
    {
        int iErrno = 0;
        OpenFile* pOpen = Find(hFile, iErrno);
        if (!m_fOfferWriteBuffer || pOpen == nullptr || pOpen->uPos + cb > m_cbWriteLimit)
            return nullptr;
        Bytes& vb = m_mFiles[pOpen->sName];
        // There is one such value for all handles, so at most one room may be outstanding at a
        // time.
        m_cbBeforeRoom = vb.size();
        if (vb.size() < pOpen->uPos + cb)
            vb.resize(pOpen->uPos + cb, 0xEE);  // a filler that shows bytes not written
        ++m_cWriteBuffers;
        return vb.data() + pOpen->uPos;
    }

    std::int32_t CommitWriteBuffer(CabinetFileHandle hFile, std::uint32_t cbUsed,
                                   int& iErrno) override
    {
        OpenFile* pOpen = Find(hFile, iErrno);
        if (pOpen == nullptr)
            return -1;
        Bytes& vb = m_mFiles[pOpen->sName];
        // Cuts off the unused end of the room but never shortens what was there before. With 100
        // bytes, position 100 and a room of 50, using 30 leaves max(100, 130) = 130 bytes; an
        // overwrite inside a 200-byte file leaves 200.
        vb.resize(std::max(m_cbBeforeRoom, pOpen->uPos + cbUsed));
        pOpen->uPos += cbUsed;
        return static_cast<std::int32_t>(cbUsed);
    }

    int Delete(std::string_view sName, int& iErrno) override
    {
        if (m_mFiles.erase(std::string(sName)) == 0)
        {
            iErrno = ENOENT;
            return -1;
        }
        return 0;
    }

    bool GetTempFile(char* pszName, int cbName) override
    {
        // The counter makes each name unique within this object; the file itself comes into being
        // when it is opened with the create flag.
        const std::string sName = "temp" + std::to_string(++m_cTempFiles);
        // The terminating zero needs a place too: "temp1" has 5 characters and takes a buffer of
        // at least 6.
        if (static_cast<int>(sName.size()) >= cbName)
            return false;
        std::memcpy(pszName, sName.c_str(), sName.size() + 1);
        return true;
    }

    CabinetFileHandle GetOpenInfo(std::string_view sName, std::uint16_t& wDate,
                                  std::uint16_t& wTime, std::uint16_t& wAttributes,
                                  int& iErrno) override
    {
        // Fixed values make the cabinets reproducible. The reader tests expect this same date and
        // time, so they must change together.
        wDate = 0x226C;
        wTime = 0x59BA;
        wAttributes = 0x20;
        return Open(sName, kCabinetOpenReadOnly | kCabinetOpenBinary, 0, iErrno);
    }

    int FilePlaced(const CabinetParameters&, std::string_view, std::uint32_t, bool) override
    {
        return 0;
    }

    std::int32_t Status(CabinetStatusEnum eStatus, std::uint32_t, std::uint32_t cb2) override
    {
        return eStatus == kCabinetStatusCabinet ? static_cast<std::int32_t>(cb2) : 0;
    }

private:
    // Holds the name, not a pointer to the bytes, so each call looks the file up again. Two
    // handles on one file have separate positions.
    struct OpenFile
    {
        std::string sName;
        std::size_t uPos = 0;
    };

    // The pointer stays valid until the handle is closed, since opening further files does not
    // move the elements of a std::map.
    OpenFile* Find(CabinetFileHandle hFile, int& iErrno)
    {
        auto it = m_mOpen.find(hFile);
        if (it == m_mOpen.end())
        {
            iErrno = EBADF;
            return nullptr;
        }
        return &it->second;
    }

    std::map<CabinetFileHandle, OpenFile> m_mOpen;
    CabinetFileHandle m_hNext = 1000;
    std::size_t m_cbBeforeRoom = 0;
};

/// Extracts every file that a cabinet offers into "out/" + its name among the
/// memory files, and records the notifications in order.
class ExtractingHandler final : public ICabinetNotificationHandler
{
public:
    // Keeps a reference, so the files must outlive the handler.
    explicit ExtractingHandler(MemoryCabinetFiles& oFiles) : m_roFiles(oFiles) {}

    std::vector<std::pair<CabinetNotificationEnum, std::string>> m_vSeen;
    CabinetFileHandle m_hAnswerForCopy =
        1;  ///< 1: extract; 0 skip and -1 stop are answered as such

    CabinetFileHandle Notify(CabinetNotificationEnum eType,
                             const CabinetNotification& oNotification) override
    {
        // Recorded before it is acted on, so entries that are then skipped or refused appear in
        // the list too.
        m_vSeen.emplace_back(eType, std::string(oNotification.sName));
        int iErrno = 0;
        switch (eType)
        {
            case kCabinetNotifyCopyFile:
                if (m_hAnswerForCopy != 1)
                    return m_hAnswerForCopy;
                // Truncating means that when two entries share a name, the later one replaces the
                // earlier. The handle is closed again on the close notification below.
                return m_roFiles.Open(
                    "out/" + std::string(oNotification.sName),
                    kCabinetOpenCreate | kCabinetOpenTruncate | kCabinetOpenWriteOnly, 0, iErrno);
            case kCabinetNotifyCloseFile:
                return m_roFiles.Close(oNotification.hFile, iErrno) == 0 ? 1 : 0;
            // Just one cabinet is at hand, so a request for the next one ends the operation.
            case kCabinetNotifyNextCabinet:
                return -1;
            default:
                return 0;
        }
    }

private:
    MemoryCabinetFiles& m_roFiles;
};

/// One file to put in a cabinet.
struct CabinetInput
{
    std::string sName;
    Bytes vbData;
    CabinetCompressionEnum eCompression = kCabinetCompressionMszip;
};

/// The cabinet of the given files, one folder per change of compression; empty
/// when compressing failed (the error in `oError`).
inline Bytes MakeCabinet(const std::vector<CabinetInput>& vInputs, CabinetError& oError,
                         const CabinetParameters& oParametersIn = CabinetParameters{})
{
    MemoryCabinetFiles oFiles;
    CabinetParameters oParameters = oParametersIn;
    // A name is needed because the result is fetched under path plus name at the end; a name given
    // by the caller is kept.
    if (oParameters.sCabinetName.empty())
        oParameters.sCabinetName = "result.cab";
    // Sources are called "in0", "in1" and so on, apart from the names stored in the cabinet, so a
    // test can store any name it likes, even "..\escaped.txt".
    for (std::size_t i = 0; i < vInputs.size(); ++i)
        oFiles.m_mFiles["in" + std::to_string(i)] = vInputs[i].vbData;
    auto pCompressor = CabinetCompressor::Create(oError, oFiles, oParameters);
    if (!pCompressor)
        return {};
    for (std::size_t i = 0; i < vInputs.size(); ++i)
    {
        if (!pCompressor->AddFile("in" + std::to_string(i), vInputs[i].sName, false,
                                  vInputs[i].eCompression))
            return {};
    }
    // The flush has to come before Destroy, and a failed flush skips Destroy.
    if (!pCompressor->FlushCabinet() || !pCompressor->Destroy())
        return {};
    return oFiles.m_mFiles[oParameters.sCabinetPath + oParameters.sCabinetName];
}

/// Expands every file of `vbCabinet`: name -> bytes, in the cabinet's order of
/// names. False when the decompressor failed (the error in `oError`). With
/// `fOfferWriteBuffer` the targets offer rooms to expand into.
inline bool ExtractCabinet(const Bytes& vbCabinet, std::map<std::string, Bytes>& mFiles,
                           CabinetError& oError, bool fOfferWriteBuffer = false)
{
    MemoryCabinetFiles oFiles;
    oFiles.m_fOfferWriteBuffer = fOfferWriteBuffer;
    oFiles.m_mFiles["the.cab"] = vbCabinet;
    ExtractingHandler oHandler(oFiles);
    auto pDecompressor = CabinetDecompressor::Create(oError, oFiles);
    // On failure `mFiles` keeps its former contents, as it is cleared after this point.
    if (!pDecompressor || !pDecompressor->Copy("the.cab", "", oHandler))
        return false;
    mFiles.clear();
    for (auto& [sName, vbData] : oFiles.m_mFiles)
    {
        // The map still holds "the.cab" itself; the prefix picks out what the handler wrote, and
        // dropping its 4 characters restores the entry's name.
        if (sName.rfind("out/", 0) == 0)
            mFiles[sName.substr(4)] = vbData;
    }
    // A handle left open also makes the result false, although `mFiles` is filled by then and
    // `oError` need not hold an error.
    return oFiles.m_cOpen == 0;
}

}  // namespace platform::cabinet_testing
