// SimpleFileWithCrc: the CRC-32 header in front of a payload.
#include "utilities/utilitiesdll/simplefilewithcrc.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/crc32.h"

namespace
{

// Puts 8 bytes, a CRC-32 and a flag word, in front of a payload and checks the CRC on the way
// back. Writing goes through WritePayload, which builds the complete file in memory and passes it
// to SimpleFile in one call. Reading loads the complete file, compares the CRC and strips the
// header; the flag word plays no part in it.
constexpr DWORD kcbHeader = 8;

// Each byte is widened before its shift, since a promoted int would reach its sign bit with a top
// byte of 0x80 or more. The bytes 26 39 F4 CB give 0xCBF43926.
DWORD GetLittleEndianDword(const BYTE* pb)
{
    return static_cast<DWORD>(pb[0]) | (static_cast<DWORD>(pb[1]) << 8) |
           (static_cast<DWORD>(pb[2]) << 16) | (static_cast<DWORD>(pb[3]) << 24);
}

void AppendLittleEndianDword(ByteBuffer& oOut, DWORD dw)
{
    for (int i = 0; i < 4; ++i)
        oOut.push_back(static_cast<BYTE>(dw >> (8 * i)));
}

}  // namespace

SimpleFileWithCrc::SimpleFileWithCrc(const CVString& sFullFileName, _CharacterEncodingMode eMode)
    : SimpleFile(sFullFileName, eMode)
{
}

SimpleFileWithCrc::~SimpleFileWithCrc() = default;

// A limit of 100 admits a file of 108 bytes. A limit of 0xFFFFFFFF would wrap to 7, so it is
// capped, and 0 is passed on as 0 because adding the header would turn "no limit" into 8 bytes.
void SimpleFileWithCrc::ReadTheFile(ByteBuffer& oOut, DWORD dwMaximumSize)
{
    // The maximum is the payload's; the header comes on top of it.
    const DWORD dwFileMaximum =
        dwMaximumSize == 0
            ? 0
            : (dwMaximumSize > 0xFFFFFFFFu - kcbHeader ? 0xFFFFFFFFu : dwMaximumSize + kcbHeader);
    ByteBuffer oFile;
    SimpleFile::ReadTheFile(oFile, dwFileMaximum);
    // A file written from no data is the header alone, and reads back empty.
    if (oFile.size() < kcbHeader)
        QD_THROW(ExceptionReadFile);
    // The length test above keeps this subtraction from wrapping; a file of exactly 8 bytes gives
    // 0.
    const DWORD dwPayload = static_cast<DWORD>(oFile.size() - kcbHeader);
    if (Crc32::GetCrc(oFile.data() + kcbHeader, dwPayload, 0xFFFFFFFFu) !=
        GetLittleEndianDword(oFile.data()))
        QD_THROW(ExceptionReadFile);
    oOut.assign(oFile.begin() + kcbHeader, oFile.end());
}

void SimpleFileWithCrc::ReadFromTheFile(DWORD, DWORD, DWORD, ByteBuffer&)
{
    QD_THROW(ExceptionReadFile);
}

void SimpleFileWithCrc::WriteTheFile(const ByteBuffer& oData, FileAttributeActionEnum)
{
    WritePayload(oData, 0);
}

void SimpleFileWithCrc::WriteToTheFile(DWORD, DWORD, DWORD, const BYTE*, FileAttributeActionEnum)
{
    QD_THROW(ExceptionWriteFile);
}

void SimpleFileWithCrc::WritePayload(const ByteBuffer& oPayload, DWORD dwFlag)
{
    // Header and payload together must fit a DWORD, so the largest payload is 0xFFFFFFF7 bytes.
    if (oPayload.size() > 0xFFFFFFFFull - kcbHeader)
        QD_THROW(ExceptionWriteFile);
    ByteBuffer oFile;
    oFile.reserve(kcbHeader + oPayload.size());
    AppendLittleEndianDword(
        oFile, Crc32::GetCrc(oPayload.data(), static_cast<DWORD>(oPayload.size()), 0xFFFFFFFFu));
    AppendLittleEndianDword(oFile, dwFlag);
    oFile.insert(oFile.end(), oPayload.begin(), oPayload.end());
    SimpleFile::WriteTheFile(oFile, kFileAttributeActionNone);
}
