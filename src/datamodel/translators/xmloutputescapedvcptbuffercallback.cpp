// The job ticket as PJL comment lines.
#include "datamodel/translators/xmloutputescapedvcptbuffercallback.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstring>

// The buffer is kept by reference and output is appended straight to it; this class holds no text
// of its own between calls.
XmlOutputEscapedVcptBufferCallback::XmlOutputEscapedVcptBufferCallback(ByteBuffer& oTarget)
    : XmlOutputCallback(false), m_oTarget(oTarget)
{
}

XmlOutputEscapedVcptBufferCallback::~XmlOutputEscapedVcptBufferCallback() = default;

void XmlOutputEscapedVcptBufferCallback::HandleOutput(unsigned char* const pbBytes, ULONG cbLength)
{
    // An empty chunk returns before m_fStarted is touched, so it does not open a comment line.
    if (cbLength == 0 || pbBytes == nullptr)
        return;
    // No escape character, and every CR and LF as a CR LF pair.
    const auto* pbEnd = pbBytes + cbLength;
    // All three checks cover the complete chunk before the first append, because a throw after
    // that could not take bytes back out of the target.
    if (std::memchr(pbBytes, 0x1B, cbLength) != nullptr)
        QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
    // A CR LF pair must lie within one call: a chunk ending in CR is refused even if the next
    // would begin with LF. Testing p + 1 first keeps p[1] inside the chunk, and the step of 2
    // passes the accepted pair.
    for (const unsigned char* p = pbBytes;
         (p = static_cast<const unsigned char*>(std::memchr(p, '\r', pbEnd - p))) != nullptr;
         p += 2)
        if (p + 1 == pbEnd || p[1] != '\n')
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
    for (const unsigned char* p = pbBytes;
         (p = static_cast<const unsigned char*>(std::memchr(p, '\n', pbEnd - p))) != nullptr; ++p)
        if (p == pbBytes || p[-1] != '\r')
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
    // Written once per document, so a second chunk carries on the current line without a new
    // prefix.
    if (!m_fStarted)
    {
        m_oTarget.appendLpbyte(reinterpret_cast<const BYTE*>(c_pszPrefix),
                               static_cast<DWORD>(std::strlen(c_pszPrefix)));
        m_fStarted = true;
    }
    VelkorUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(
        reinterpret_cast<const char*>(pbBytes), cbLength, "\r\n", "\r\n@PJL VCPT ", m_oTarget);
}

void XmlOutputEscapedVcptBufferCallback::DoProcessingAtEndOfXmlOutput()
{
    // A document without output leaves the buffer unchanged instead of adding a blank line.
    if (m_fStarted)
        m_oTarget.appendLpbyte(reinterpret_cast<const BYTE*>("\r\n"), 2);
}
