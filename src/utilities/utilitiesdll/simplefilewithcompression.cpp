// SimpleFileWithCompression: a compressed-buffer state under the CRC header.
#include "utilities/utilitiesdll/simplefilewithcompression.h"

#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Stores a whole file as a compressed-buffer state behind the CRC header. A write compresses the
// data in memory and hands the state to the base class's WritePayload. A read runs the base
// class's read first, so a damaged file is refused before its payload is parsed as a state. The
// range calls throw whatever their arguments.
SimpleFileWithCompression::SimpleFileWithCompression(const CVString& sFullFileName,
                                                     _CharacterEncodingMode eMode)
    : SimpleFileWithCrc(sFullFileName, eMode)
{
}

SimpleFileWithCompression::~SimpleFileWithCompression() = default;

void SimpleFileWithCompression::ReadTheFile(ByteBuffer& oOut, DWORD dwMaximumSize)
{
    ByteBuffer oState;
    SimpleFileWithCrc::ReadTheFile(oState, dwMaximumSize);
    const std::unique_ptr<CabCompressedBuffer> poBuffer =
        CabCompressedBuffer::CreateWithBufferState(oState);
    ByteBuffer oData;
    poBuffer->GetOriginalData(oData);
    if (oData.size() != poBuffer->GetOriginalDataSize())
        QD_THROW(ExceptionReadFile);
    // The swap comes after the last check, so a read that throws leaves the caller's buffer as it
    // was.
    oOut.swap(oData);
}

void SimpleFileWithCompression::ReadFromTheFile(DWORD, DWORD, DWORD, ByteBuffer&)
{
    QD_THROW(ExceptionReadFile);
}

void SimpleFileWithCompression::WriteTheFile(const ByteBuffer& oData, FileAttributeActionEnum)
{
    CabCompressedBuffer oBuffer;
    oBuffer.Store(oData);
    WritePayload(oBuffer.GetCompressedBufferState(), kdwIsCompressedFlag);
}

void SimpleFileWithCompression::WriteToTheFile(DWORD, DWORD, DWORD, const BYTE*,
                                               FileAttributeActionEnum)
{
    QD_THROW(ExceptionWriteFile);
}
