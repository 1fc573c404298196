// Reading a library's version note from its file's headers and note segments.
#include "platform/modules/versionrecord.h"

#include "platform/files/file.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/versionnote.h"
#include "platform/paths/windowspath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr std::uint32_t s_uiProgramNote = 4;           // PT_NOTE
constexpr std::uint64_t s_cbMaxNoteSegment = 1 << 20;  // notes are a few dozen bytes

// Reads the bytes of a file at given offsets: through File below the machine
// root (with its access check), through a descriptor of its own elsewhere.
class FileBytes final
{
public:
    FileBytes() = default;
    ~FileBytes()
    {
        if (m_iDescriptor >= 0)
            ::close(m_iDescriptor);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Opens the file and learns its size, which bounds every read.
    LSTATUS Open(const std::filesystem::path& oFile)
    {
        const std::u16string sWindows = ToWindowsPath(oFile);
        if (!sWindows.empty())
        {
            const LSTATUS lStatus = File::Open(sWindows, GENERIC_READ, OPEN_EXISTING, m_oFile);
            return lStatus == ERROR_SUCCESS ? m_oFile.GetSize(m_cbFile) : lStatus;
        }
        m_iDescriptor = ::open(oFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_iDescriptor < 0)
            return errno == ENOENT   ? ERROR_FILE_NOT_FOUND
                   : errno == EACCES ? ERROR_ACCESS_DENIED
                                     : ERROR_READ_FAULT;
        struct stat oStat
        {
        };
        if (::fstat(m_iDescriptor, &oStat) != 0)
            return ERROR_READ_FAULT;
        m_cbFile = static_cast<std::uint64_t>(oStat.st_size);
        return ERROR_SUCCESS;
    }

    // Whether the file holds cb bytes at uOffset.
    bool Holds(std::uint64_t uOffset, std::uint64_t cb) const
    {
        return uOffset <= m_cbFile && cb <= m_cbFile - uOffset;
    }

    // Reads up to cb bytes at uOffset into vb, which gets the bytes the file
    // holds there: never more than lie between uOffset and the file's end.
    LSTATUS Read(std::uint64_t uOffset, std::uint64_t cbWanted, std::vector<std::uint8_t>& vb)
    {
        const std::size_t cb = static_cast<std::size_t>(
            uOffset >= m_cbFile ? 0 : std::min<std::uint64_t>(cbWanted, m_cbFile - uOffset));
        vb.assign(cb, 0);
        std::size_t cbRead = 0;
        if (m_iDescriptor >= 0)
        {
            while (cbRead < cb)
            {
                const ssize_t cbDone = ::pread(m_iDescriptor, vb.data() + cbRead, cb - cbRead,
                                               static_cast<off_t>(uOffset + cbRead));
                if (cbDone < 0 && errno == EINTR)
                    continue;
                if (cbDone < 0)
                    return ERROR_READ_FAULT;
                if (cbDone == 0)
                    break;
                cbRead += static_cast<std::size_t>(cbDone);
            }
        }
        else if (cb > 0)
        {
            LSTATUS lStatus = m_oFile.Seek(static_cast<std::int64_t>(uOffset), FILE_BEGIN, nullptr);
            DWORD cbDone = 0;
            if (lStatus == ERROR_SUCCESS)
                lStatus = m_oFile.Read(vb.data(), static_cast<DWORD>(cb), cbDone);
            if (lStatus != ERROR_SUCCESS)
                return lStatus;
            cbRead = cbDone;
        }
        vb.resize(cbRead);
        return ERROR_SUCCESS;
    }

private:
    File m_oFile;
    int m_iDescriptor = -1;
    std::uint64_t m_cbFile = 0;
};

std::uint64_t Le(const std::vector<std::uint8_t>& vb, std::size_t uOffset, std::size_t cb)
{
    std::uint64_t ui = 0;
    for (std::size_t i = cb; i-- > 0;)
        ui = (ui << 8) | vb[uOffset + i];
    return ui;
}

std::uint64_t AlignUp(std::uint64_t ui, std::uint64_t uiAlign)
{
    return (ui + uiAlign - 1) / uiAlign * uiAlign;
}

// Looks for the version note among the notes of one segment: ERROR_SUCCESS
// with fFound when it is there.
LSTATUS FindInSegment(const std::vector<std::uint8_t>& vbNotes, std::uint64_t uiAlign,
                      std::vector<std::uint8_t>& vbRecord, bool& fFound)
{
    const std::size_t cbOwner = sizeof(QD_VERSION_NOTE_OWNER);  // with its NUL
    std::uint64_t uPos = 0;
    while (uPos + 12 <= vbNotes.size())
    {
        const std::uint64_t cbName = Le(vbNotes, uPos, 4);
        const std::uint64_t cbDescription = Le(vbNotes, uPos + 4, 4);
        const std::uint64_t uiType = Le(vbNotes, uPos + 8, 4);
        const std::uint64_t uName = uPos + 12;
        const std::uint64_t uDescription = uName + AlignUp(cbName, uiAlign);
        const bool fOurs =
            cbName == cbOwner && uName + cbName <= vbNotes.size() &&
            std::memcmp(vbNotes.data() + uName, QD_VERSION_NOTE_OWNER, cbOwner) == 0 &&
            uiType == QD_VERSION_NOTE_TYPE;
        if (fOurs)
        {
            if (cbDescription < QD_VERSION_RECORD_SIZE ||
                uDescription + cbDescription > vbNotes.size())
                return ERROR_INVALID_DATA;
            vbRecord.assign(vbNotes.begin() + static_cast<std::ptrdiff_t>(uDescription),
                            vbNotes.begin() +
                                static_cast<std::ptrdiff_t>(uDescription + QD_VERSION_RECORD_SIZE));
            fFound = true;
            return ERROR_SUCCESS;
        }
        uPos = uDescription + AlignUp(cbDescription, uiAlign);
    }
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS ReadRealFileVersionRecord(const std::filesystem::path& oFile,
                                  std::vector<std::uint8_t>& vbRecord)
{
    FileBytes oBytes;
    LSTATUS lStatus = oBytes.Open(oFile);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;

    // The identification and the file header: "\x7F" "ELF", class, data order.
    std::vector<std::uint8_t> vbHeader;
    if ((lStatus = oBytes.Read(0, 64, vbHeader)) != ERROR_SUCCESS)
        return lStatus;
    if (vbHeader.size() < 16 ||
        std::memcmp(vbHeader.data(),
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        vbHeader[5] != 1 || (vbHeader[4] != 1 && vbHeader[4] != 2))
        return ERROR_BAD_EXE_FORMAT;
    const bool f64 = vbHeader[4] == 2;
    if (vbHeader.size() < (f64 ? 64u : 52u))
        return ERROR_BAD_EXE_FORMAT;
    const std::uint64_t uProgramHeaders = f64 ? Le(vbHeader, 32, 8) : Le(vbHeader, 28, 4);
    const std::size_t cbEntry = Le(vbHeader, f64 ? 54 : 42, 2);
    const std::size_t cEntries = Le(vbHeader, f64 ? 56 : 44, 2);
    if (cEntries == 0)
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    if (cbEntry < (f64 ? 56u : 32u))
        return ERROR_BAD_EXE_FORMAT;

    // A table that the file does not hold whole is refused before it is read.
    std::vector<std::uint8_t> vbTable;
    if (!oBytes.Holds(uProgramHeaders, std::uint64_t{cbEntry} * cEntries))
        return ERROR_BAD_EXE_FORMAT;
    if ((lStatus = oBytes.Read(uProgramHeaders, cbEntry * cEntries, vbTable)) != ERROR_SUCCESS)
        return lStatus;
    if (vbTable.size() != cbEntry * cEntries)
        return ERROR_BAD_EXE_FORMAT;
    for (std::size_t i = 0; i < cEntries; ++i)
    {
        const std::size_t uEntry = i * cbEntry;
        if (Le(vbTable, uEntry, 4) != s_uiProgramNote)
            continue;
        const std::uint64_t uOffset = f64 ? Le(vbTable, uEntry + 8, 8) : Le(vbTable, uEntry + 4, 4);
        const std::uint64_t cbSegment =
            f64 ? Le(vbTable, uEntry + 32, 8) : Le(vbTable, uEntry + 16, 4);
        const std::uint64_t uiAlign =
            (f64 ? Le(vbTable, uEntry + 48, 8) : Le(vbTable, uEntry + 28, 4)) == 8 ? 8 : 4;
        if (cbSegment > s_cbMaxNoteSegment)
            continue;
        std::vector<std::uint8_t> vbNotes;
        if ((lStatus = oBytes.Read(uOffset, cbSegment, vbNotes)) != ERROR_SUCCESS)
            return lStatus;
        // A segment the file does not hold whole is searched as far as it goes:
        // a record cut off by the file's end is one that runs past it.
        bool fFound = false;
        std::vector<std::uint8_t> vbFound;
        if ((lStatus = FindInSegment(vbNotes, uiAlign, vbFound, fFound)) != ERROR_SUCCESS)
            return lStatus;
        if (fFound)
        {
            vbRecord = std::move(vbFound);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

LSTATUS ReadFileVersionRecord(std::u16string_view sName, std::vector<std::uint8_t>& vbRecord)
{
    const std::filesystem::path oFile = MapModuleName(sName);
    if (oFile.empty())
        return ERROR_FILE_NOT_FOUND;
    return ReadRealFileVersionRecord(oFile, vbRecord);
}

}  // namespace platform
