// The document of the system's DOM: its root element and the factory of new
// elements and text nodes.
#pragma once

#include "platform/exports.h"

#include <memory>

class CVString;
class XmlDomElement;
class XmlDomText;

/// A parsed or built XML document. Every operation returns a new wrapper that
/// the caller owns; wrappers never come back null (a missing node is an empty
/// wrapper, whose `isValid` answers false). Belongs to the thread of the
/// parser it came from. Failures of the engine raise `ComError`.
class QDSUPPORT_API XmlDomDocument
{
public:
    virtual ~XmlDomDocument();

    XmlDomDocument(const XmlDomDocument&) = delete;
    XmlDomDocument& operator=(const XmlDomDocument&) = delete;

    /// The root element; an empty element when the document has none (nothing
    /// parsed yet, or the last parse failed).
    virtual std::unique_ptr<XmlDomElement> getDocumentElement() const = 0;
    /// A new element of this document, not yet in the tree.
    virtual std::unique_ptr<XmlDomElement> createElement(const CVString& sTagName) = 0;
    /// A new text node of this document, not yet in the tree.
    virtual std::unique_ptr<XmlDomText> createTextNode(const CVString& sText) = 0;
    /// `createElement` with the name as zero-terminated UTF-8.
    virtual std::unique_ptr<XmlDomElement> createElementUtf8(const char* pszTagName);
    /// `createTextNode` with the text as zero-terminated UTF-8.
    virtual std::unique_ptr<XmlDomText> createTextNodeUtf8(const char* pszText);

protected:
    XmlDomDocument() = default;
};
