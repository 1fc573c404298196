// SimpleFileWithCompression: a whole file whose payload is the compressed-buffer
// state (CabCompressedBuffer) of the data, under the CRC header of
// SimpleFileWithCrc with kdwIsCompressedFlag in its second word.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/simplefilewithcrc.h"

/// A file read and written whole: the CRC is checked first, then the payload
/// is loaded as a compressed-buffer state and expanded. A payload that is not
/// a valid state fails with the compressed buffer's exceptions
/// (ExceptionMissingOrBadCompressedBufferFooter,
/// ExceptionIncompatibleCompressionFormat, ExceptionCompression); expanded data
/// of another length than the state records is ExceptionReadFile.
class QDSUPPORT_API SimpleFileWithCompression : public SimpleFileWithCrc
{
public:
    SimpleFileWithCompression(const CVString& sFullFileName, _CharacterEncodingMode eMode);
    ~SimpleFileWithCompression() override;

    /// The uncompressed data into `oOut`; `dwMaximumSize` limits the payload
    /// as stored (0: none).
    void ReadTheFile(ByteBuffer& oOut, DWORD dwMaximumSize) override;
    void ReadFromTheFile(DWORD dwShareMode, DWORD dwOffset, DWORD dwCount,
                         ByteBuffer& oOut) override;
    /// Writes the header and the state of `oData` (the action is not used).
    void WriteTheFile(const ByteBuffer& oData, FileAttributeActionEnum eAction) override;
    void WriteToTheFile(DWORD dwShareMode, DWORD dwOffset, DWORD dwCount, const BYTE* pbData,
                        FileAttributeActionEnum eAction) override;
};
