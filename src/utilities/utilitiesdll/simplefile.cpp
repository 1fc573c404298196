// SimpleFile over the platform's file service.
#include "utilities/utilitiesdll/simplefile.h"

#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstring>

namespace
{

// Byte-order marks in the order they are tested: the four-byte forms before
// the two-byte ones that begin them.
struct ByteOrderMark
{
    BYTE abBytes[4];
    std::size_t cb;
};
constexpr ByteOrderMark s_aByteOrderMarks[] = {
    {{0x00, 0x00, 0xFE, 0xFF}, 4},
    {{0xFF, 0xFE, 0x00, 0x00}, 4},
    {{0xFE, 0xFF}, 2},
    {{0xFF, 0xFE}, 2},
    {{0xEF, 0xBB, 0xBF}, 3},
};

void RemoveByteOrderMark(ByteBuffer& oBytes)
{
    for (const ByteOrderMark& oMark : s_aByteOrderMarks)
    {
        if (oBytes.size() >= oMark.cb && std::memcmp(oBytes.data(), oMark.abBytes, oMark.cb) == 0)
        {
            oBytes.erase(oBytes.begin(), oBytes.begin() + static_cast<std::ptrdiff_t>(oMark.cb));
            return;
        }
    }
}

// Reads exactly `dwCount` bytes into `oOut`; false on a failed or short read.
bool ReadExactly(platform::File& oFile, DWORD dwCount, ByteBuffer& oOut)
{
    ByteBuffer oBytes(dwCount);
    DWORD cbRead = 0;
    if (dwCount > 0 &&
        (oFile.Read(oBytes.data(), dwCount, cbRead) != ERROR_SUCCESS || cbRead != dwCount))
        return false;
    oOut.swap(oBytes);
    return true;
}

bool WriteAll(platform::File& oFile, const BYTE* pbData, DWORD dwCount)
{
    DWORD cbWritten = 0;
    return dwCount == 0 ||
           (oFile.Write(pbData, dwCount, cbWritten) == ERROR_SUCCESS && cbWritten == dwCount);
}

bool IsReadOnly(const CVString& sFullFileName)
{
    DWORD dwAttributes = 0;
    return platform::GetFileAttributes(sFullFileName.GetView(), dwAttributes) == ERROR_SUCCESS &&
           (dwAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

SimpleFile::SimpleFile(const CVString& sFullFileName, _CharacterEncodingMode eMode)
    : m_sFullFileName(sFullFileName), m_eMode(eMode)
{
}

SimpleFile::~SimpleFile() = default;

void SimpleFile::ReadTheFile(ByteBuffer& oOut, DWORD dwMaximumSize)
{
    platform::File oFile;
    if (platform::File::Open(m_sFullFileName.GetView(), platform::GENERIC_READ,
                             platform::OPEN_EXISTING, oFile) != ERROR_SUCCESS)
        QD_THROW(ExceptionCreateFileForReading);
    std::uint64_t cbSize = 0;
    if (oFile.GetSize(cbSize) != ERROR_SUCCESS)
        QD_THROW(ExceptionCreateFileForReading);
    if (cbSize > 0xFFFFFFFFull || (dwMaximumSize != 0 && cbSize > dwMaximumSize))
        QD_THROW(ExceptionReadFile);
    if (!ReadExactly(oFile, static_cast<DWORD>(cbSize), oOut))
        QD_THROW(ExceptionReadFile);
    if (m_eMode == kCharacterEncodingWithoutByteOrderMark)
        RemoveByteOrderMark(oOut);
}

void SimpleFile::ReadFromTheFile(DWORD /*dwShareMode*/, DWORD dwOffset, DWORD dwCount,
                                 ByteBuffer& oOut)
{
    platform::File oFile;
    if (platform::File::Open(m_sFullFileName.GetView(), platform::GENERIC_READ,
                             platform::OPEN_EXISTING, oFile) != ERROR_SUCCESS)
        QD_THROW(ExceptionCreateFileForReading);
    if (oFile.Seek(dwOffset, platform::FILE_BEGIN, nullptr) != ERROR_SUCCESS)
        QD_THROW(ExceptionReadFile);
    if (!ReadExactly(oFile, dwCount, oOut))
        QD_THROW(ExceptionReadFile);
}

void SimpleFile::WriteTheFile(const ByteBuffer& oData, FileAttributeActionEnum eAction)
{
    if (eAction == kFileAttributeActionClearReadOnly)
        EnsureFileIsWritable(m_sFullFileName);
    if (oData.size() > 0xFFFFFFFFull)
        QD_THROW(ExceptionWriteFile);
    // A read-only target refuses to be replaced, as it refuses to be opened
    // for writing.
    if (IsReadOnly(m_sFullFileName))
        QD_THROW(ExceptionCreateFileForWriting);

    platform::File oFile;
    std::u16string sTemporary;
    if (platform::File::CreateTemporaryBeside(m_sFullFileName.GetView(), oFile, sTemporary) !=
        ERROR_SUCCESS)
        QD_THROW(ExceptionCreateFileForWriting);
    const bool fWritten = WriteAll(oFile, oData.data(), static_cast<DWORD>(oData.size())) &&
                          oFile.Flush() == ERROR_SUCCESS;
    const bool fClosed = oFile.Close() == ERROR_SUCCESS;
    if (!fWritten || !fClosed ||
        platform::MoveFileReplacing(sTemporary, m_sFullFileName.GetView()) != ERROR_SUCCESS)
    {
        platform::DeleteFile(sTemporary);
        QD_THROW(ExceptionWriteFile);
    }
}

void SimpleFile::WriteToTheFile(DWORD /*dwShareMode*/, DWORD dwOffset, DWORD dwCount,
                                const BYTE* pbData, FileAttributeActionEnum eAction)
{
    if (eAction == kFileAttributeActionClearReadOnly)
        EnsureFileIsWritable(m_sFullFileName);
    platform::File oFile;
    if (platform::File::Open(m_sFullFileName.GetView(), platform::GENERIC_WRITE,
                             platform::OPEN_ALWAYS, oFile) != ERROR_SUCCESS)
        QD_THROW(ExceptionCreateFileForWriting);
    if (oFile.Seek(dwOffset, platform::FILE_BEGIN, nullptr) != ERROR_SUCCESS)
        QD_THROW(ExceptionWriteFile);
    if (dwCount > 0 && pbData == nullptr)
        QD_THROW(ExceptionWriteFile);
    if (!WriteAll(oFile, pbData, dwCount))
        QD_THROW(ExceptionWriteFile);
    if (oFile.Close() != ERROR_SUCCESS)
        QD_THROW(ExceptionWriteFile);
}

bool SimpleFile::FileExists() const
{
    return DoesFileExist(m_sFullFileName);
}

bool SimpleFile::DoesFileExist(const CVString& sFullFileName)
{
    platform::File oFile;
    const LSTATUS lStatus = platform::File::Open(sFullFileName.GetView(), platform::GENERIC_READ,
                                                 platform::OPEN_EXISTING, oFile);
    return lStatus == ERROR_SUCCESS || lStatus == ERROR_SHARING_VIOLATION;
}

bool SimpleFile::DeleteTheFile(FileAttributeActionEnum eAction)
{
    return DeleteTheFile(m_sFullFileName, eAction);
}

bool SimpleFile::DeleteTheFile(const CVString& sFullFileName, FileAttributeActionEnum eAction)
{
    if (eAction == kFileAttributeActionClearReadOnly)
        EnsureFileIsWritable(sFullFileName);
    return platform::DeleteFile(sFullFileName.GetView()) == ERROR_SUCCESS;
}

bool SimpleFile::EnsureFileIsWritable()
{
    return EnsureFileIsWritable(m_sFullFileName);
}

bool SimpleFile::EnsureFileIsWritable(const CVString& sFullFileName)
{
    DWORD dwAttributes = 0;
    if (platform::GetFileAttributes(sFullFileName.GetView(), dwAttributes) != ERROR_SUCCESS)
        return false;
    if ((dwAttributes & FILE_ATTRIBUTE_READONLY) == 0)
        return true;
    return platform::SetFileAttributes(sFullFileName.GetView(),
                                       dwAttributes & ~FILE_ATTRIBUTE_READONLY) == ERROR_SUCCESS;
}
