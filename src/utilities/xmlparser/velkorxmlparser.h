// The abstract XML parser through which every reader and writer of XML in the
// system loads, walks and writes its documents.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

class XmlDomDocument;
class XmlOutputCallback;

/// A parser owns one document: `parse` fills it, `getDocument` hands out
/// wrappers on it, `convertToXmlStream` serialises it. The system id is the
/// path that validation resolves relative references (the DTD) against.
/// A parser and everything obtained from it belong to the thread that made it.
class QDSUPPORT_API VelkorXmlParser
{
public:
    VelkorXmlParser(const CVString& sSystemId, bool bValidate);
    virtual ~VelkorXmlParser();

    VelkorXmlParser(const VelkorXmlParser&) = delete;
    VelkorXmlParser& operator=(const VelkorXmlParser&) = delete;

    /// Parses the file; false when it does not exist.
    virtual bool parse(const CVString& sFileName) = 0;
    /// Parses `cbLength` bytes; nothing happens for a null pointer or no bytes.
    /// The bytes are only read: a caller may hand over a buffer it must keep
    /// as it is.
    virtual void parse(unsigned char* const pbBytes, ULONG cbLength) = 0;
    /// Serialises the document to the callback.
    virtual void convertToXmlStream(XmlOutputCallback& oCallback) = 0;
    /// A new wrapper on the parser's document.
    virtual std::unique_ptr<XmlDomDocument> getDocument() = 0;

protected:
    /// The whole file as it is on disk (`SimpleFile`), given to the parse of
    /// bytes; false when the file does not exist. Both parsers' file parse.
    bool ParseWholeFile(const CVString& sFileName);
    CVString getSystemId() const { return m_sSystemId; }
    bool doValidationOnParse() const { return m_bValidate; }

private:
    CVString m_sSystemId;
    bool m_bValidate;
};
