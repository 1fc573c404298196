// A receiver of serialised XML that collects it in a byte buffer.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmloutputcallback.h"

class ByteBuffer;

/// Appends the serialised document to the end of a `ByteBuffer` given at
/// construction, which must outlive the callback. Asks for the plain form.
class QDSUPPORT_API XmlOutputByteBufferCallback final : public XmlOutputCallback
{
public:
    explicit XmlOutputByteBufferCallback(ByteBuffer& oBuffer);
    ~XmlOutputByteBufferCallback() override;

    /// Appends the bytes; nothing for a length of 0.
    void HandleOutput(unsigned char* const pbBytes, ULONG cbLength) override;

private:
    ByteBuffer& m_oBuffer;
};
