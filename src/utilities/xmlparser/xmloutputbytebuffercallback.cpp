// The receiver of serialised XML that collects it in a byte buffer.
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include "utilities/utilitiesdll/bytebuffer.h"

XmlOutputByteBufferCallback::XmlOutputByteBufferCallback(ByteBuffer& oBuffer) : m_oBuffer(oBuffer)
{
}

XmlOutputByteBufferCallback::~XmlOutputByteBufferCallback() = default;

void XmlOutputByteBufferCallback::HandleOutput(unsigned char* const pbBytes, ULONG cbLength)
{
    if (cbLength == 0)
        return;
    m_oBuffer.appendLpbyte(pbBytes, cbLength);
}
