// XmlOutputEscapedVcptBufferCallback: the receiver that writes a serialised
// job ticket as PJL comment lines of the print stream.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmloutputcallback.h"

class ByteBuffer;

/// Appends the document to a `ByteBuffer` (which must outlive the callback)
/// as lines "@PJL VCPT " + line + CR LF: the prefix goes before the first
/// line of its output, every CR LF pair of the text is followed by the
/// prefix, and the end of the output appends CR LF. Bytes already in the
/// buffer (a PJL header) are left as they are.
///
/// The printer reads each CR LF as the end of a PJL command, and an ESC
/// starts printer language: text that holds a lone CR, a lone LF or an ESC
/// is refused with `VpifParseException` code 3
/// (XMLEXCEPTION_RAISED_DURING_XML_GENERATION) and nothing is appended. The
/// serialiser of the job ticket never produces such text; the check keeps a
/// fault elsewhere from letting text run as commands. Asks for the plain form.
class QDENGINE_API XmlOutputEscapedVcptBufferCallback final : public XmlOutputCallback
{
public:
    explicit XmlOutputEscapedVcptBufferCallback(ByteBuffer& oTarget);
    ~XmlOutputEscapedVcptBufferCallback() override;

    /// Nothing for a length of 0.
    void HandleOutput(unsigned char* const pbBytes, ULONG cbLength) override;
    /// Ends the last line with CR LF.
    void DoProcessingAtEndOfXmlOutput() override;

    /// The 10 bytes that start every line.
    static constexpr const char* c_pszPrefix = "@PJL VCPT ";

private:
    ByteBuffer& m_oTarget;
    bool m_fStarted = false;  ///< the first line's prefix is written
};
