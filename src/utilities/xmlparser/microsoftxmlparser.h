// The XML parser of the system over libxml2: loads bytes or files into its
// document, hands out DOM wrappers on it and writes it out, plain or indented.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/microsoftdomdocument.h"
#include "utilities/xmlparser/velkorxmlparser.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <memory>

class ComError;

/// The one concrete `VelkorXmlParser`. Every reader and writer of XML makes
/// one with a system id and a validate flag, calls `parse`, walks or builds
/// the tree through `getDocument`, and writes it with `convertToXmlStream`.
///
/// Loading never touches the network. Without validation nothing outside the
/// given bytes is read: external entities and the external DTD are left
/// unread. With validation the document is checked against its DTD, and the
/// external DTD and external entities are read only from regular files at or
/// below the folder of the system id (relative references resolve against
/// that folder; the process's current directory is neither used nor
/// changed); a document that needs anything else fails to load. Entities are
/// expanded into text. Every load is bounded (`XmlParseGuard`): it ends at
/// the first fatal error, refuses a document whose internal subset declares
/// parameter entities, and fails beyond `kXmlMaxElementDepth`,
/// `kXmlMaxEntityExpansions` or `kXmlMaxExpandedBytes` (so the "billion
/// laughs" fails to load). Text nodes that hold only white space are
/// dropped, except under xml:space="preserve".
///
/// Errors become `VpifParseException` with an empty message: code 2
/// (ERROR_REPORTED_DURING_PARSE) for a document that does not load, code 1
/// (XMLEXCEPTION_RAISED_DURING_PARSE) for any other failure while loading,
/// code 3 (XMLEXCEPTION_RAISED_DURING_XML_GENERATION) for any failure while
/// writing, the receiver's own exceptions included; a `VpifParseException`
/// thrown by a receiver passes unchanged.
///
/// Requires: the parser, its documents and every wrapper obtained from them
/// are used only on the thread that made the parser (they are not locked),
/// and wrappers are destroyed before the parser.
class QDSUPPORT_API MicrosoftXmlParser final : public VelkorXmlParser
{
public:
    /// A parser with an empty document. Raises `ComError` E_OUTOFMEMORY when
    /// the document cannot be made.
    MicrosoftXmlParser(const CVString& sSystemId, bool bValidate);
    ~MicrosoftXmlParser() override;

    /// Reads the whole file (`SimpleFile`, as it is on disk) and parses it;
    /// false when the file does not exist. Exceptions of reading and parsing
    /// pass through.
    bool parse(const CVString& sFileName) override;
    /// Parses `cbLength` bytes; the document is replaced by the result, or
    /// emptied when the bytes do not load. A null pointer or a length of 0
    /// does nothing at all.
    void parse(unsigned char* const pbBytes, ULONG cbLength) override;
    /// Writes the document to the callback in one `HandleOutput` call, then
    /// calls `DoProcessingAtEndOfXmlOutput`: the indented form when the
    /// callback asks for legibility, else the plain form (UTF-8, with an XML
    /// declaration, without a final line break). An empty document gives no
    /// call at all.
    void convertToXmlStream(XmlOutputCallback& oCallback) override;
    /// A new wrapper on the parser's one document: all of them see the same
    /// tree, and a later `parse` replaces what they see.
    std::unique_ptr<XmlDomDocument> getDocument() override;
    /// Writes the plain form to the file (`SimpleFile::WriteTheFile`, whose
    /// exceptions pass through). False when there is nothing to write.
    /// Raises `ComError` when the engine cannot serialise the document.
    virtual bool SaveXmlToFile(const CVString& sFileName);

    /// The indented form, whatever the callback's flag: UTF-8, starting with
    /// the declaration <?xml version="1.0" encoding="UTF-8" standalone="yes"?>,
    /// two spaces a level, without a final line break.
    void convertToFormattedXmlStream(XmlOutputCallback& oCallback);

    /// "_com_error - Code=0x%lx. Message='%s'. Source='%s'. Description='%s'"
    /// with the error's HRESULT, the text of that code, and the error's source
    /// and description.
    static CVString formatCOMExceptionDisplayString(ComError& oError);

private:
    /// Serialises in the given form and hands the result to the callback.
    void WriteToCallback(XmlOutputCallback& oCallback, bool bIndented);

    MicrosoftDomDocument m_oDocument;  ///< the parser's own wrapper on its engine document
};
