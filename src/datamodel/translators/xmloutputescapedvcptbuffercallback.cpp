// The job ticket as PJL comment lines.
#include "datamodel/translators/xmloutputescapedvcptbuffercallback.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstring>

XmlOutputEscapedVcptBufferCallback::XmlOutputEscapedVcptBufferCallback(ByteBuffer& oTarget)
    : XmlOutputCallback(false), m_oTarget(oTarget)
{
}

XmlOutputEscapedVcptBufferCallback::~XmlOutputEscapedVcptBufferCallback() = default;

void XmlOutputEscapedVcptBufferCallback::HandleOutput(unsigned char* const pbBytes, ULONG cbLength)
{
    if (cbLength == 0 || pbBytes == nullptr)
        return;
    for (ULONG i = 0; i < cbLength; ++i)
    {
        const unsigned char by = pbBytes[i];
        // Nearly every byte is above the three that are checked.
        if (by > 0x1B)
            continue;
        const bool fPairedCr = by == '\r' && i + 1 < cbLength && pbBytes[i + 1] == '\n';
        const bool fPairedLf = by == '\n' && i > 0 && pbBytes[i - 1] == '\r';
        if (by == 0x1B || (by == '\r' && !fPairedCr) || (by == '\n' && !fPairedLf))
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
    }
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
    if (m_fStarted)
        m_oTarget.appendLpbyte(reinterpret_cast<const BYTE*>("\r\n"), 2);
}
