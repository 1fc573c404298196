// SimpleFileWithCrc: a whole file whose payload is guarded by a CRC-32 header.
//
// File layout (little-endian):
//   0  u32  CRC-32 of the bytes from offset 8 to the end (Crc32::GetCrc, start 0xFFFFFFFF)
//   4  u32  0 for a CRC file; 1 (kdwIsCompressedFlag) for a compressed file; not read
//   8  ...  the payload
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/simplefile.h"

/// The header word of a compressed file (SimpleFileWithCompression).
inline constexpr DWORD kdwIsCompressedFlag = 1;

/// A file read and written whole, with the header above. Reading checks the
/// CRC (any change of a byte after offset 8 fails with `ExceptionReadFile`); a
/// file of the header alone reads as an empty payload. Byte ranges are not
/// read or written: ReadFromTheFile throws `ExceptionReadFile` and
/// WriteToTheFile `ExceptionWriteFile`, whatever their arguments.
class QDSUPPORT_API SimpleFileWithCrc : public SimpleFile
{
public:
    SimpleFileWithCrc(const CVString& sFullFileName, _CharacterEncodingMode eMode);
    ~SimpleFileWithCrc() override;

    /// The payload into `oOut`. `dwMaximumSize` (0: none) limits the payload:
    /// the file may be 8 bytes longer. Fewer than 8 bytes or a CRC that does
    /// not match: `ExceptionReadFile`.
    void ReadTheFile(ByteBuffer& oOut, DWORD dwMaximumSize) override;
    void ReadFromTheFile(DWORD dwShareMode, DWORD dwOffset, DWORD dwCount,
                         ByteBuffer& oOut) override;
    /// Writes the header and `oData` (the action given is not used: the file's
    /// attributes are left alone).
    void WriteTheFile(const ByteBuffer& oData, FileAttributeActionEnum eAction) override;
    void WriteToTheFile(DWORD dwShareMode, DWORD dwOffset, DWORD dwCount, const BYTE* pbData,
                        FileAttributeActionEnum eAction) override;

protected:
    /// Writes the header with `dwFlag` in its second word, then `oPayload`.
    void WritePayload(const ByteBuffer& oPayload, DWORD dwFlag);
};
