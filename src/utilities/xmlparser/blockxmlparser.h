// The XML parser that reads a document into a tree of the system's own,
// held in large blocks, instead of libxml2's tree: for large documents that
// are read once and walked, such as the restrictions a printer sends.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/velkorxmlparser.h"

#include <memory>

/// A `VelkorXmlParser` that never validates. Its load is that of
/// `MicrosoftXmlParser` without validation: libxml2's tokenizer with the same
/// options, entity loader, `XmlParseGuard` limits and refusals, the same
/// white-space rule; its tree answers every DOM operation as the libxml2
/// binding's does, while its nodes and texts sit in a few large blocks that
/// are freed at once. Errors of `parse` are those of `MicrosoftXmlParser`.
/// It does not write: `convertToXmlStream` raises `VpifParseException` code 3
/// (XMLEXCEPTION_RAISED_DURING_XML_GENERATION).
///
/// Requires: the parser, its documents and every wrapper obtained from them
/// are used only on the thread that made the parser.
class QDSUPPORT_API BlockXmlParser final : public VelkorXmlParser
{
public:
    /// A parser with an empty document. `sSystemId` is kept for the callers'
    /// sake; nothing outside the given bytes is read.
    explicit BlockXmlParser(const CVString& sSystemId);
    ~BlockXmlParser() override;

    /// Reads the whole file (`SimpleFile`, as it is on disk) and parses it;
    /// false when the file does not exist.
    bool parse(const CVString& sFileName) override;
    /// Parses `cbLength` bytes; the document is replaced by the result, or
    /// emptied when the bytes do not load. A null pointer or a length of 0
    /// does nothing at all.
    void parse(unsigned char* const pbBytes, ULONG cbLength) override;
    /// Not built: always raises (see above).
    void convertToXmlStream(XmlOutputCallback& oCallback) override;
    /// A new wrapper on the parser's one document: all of them see the same
    /// tree, and a later `parse` replaces what they see.
    std::unique_ptr<XmlDomDocument> getDocument() override;

    struct DocumentSlot;

private:
    std::shared_ptr<DocumentSlot> m_poSlot;
};
