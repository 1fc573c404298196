// The element of the system's DOM, as the builders of documents use it.
#pragma once

#include "platform/exports.h"

#include <memory>

class CVString;
class XmlDomNode;
class XmlDomText;

/// An element, or the empty element (a node that is not there). Operations
/// other than `isValid` and `getAsNode` raise `ComError` E_POINTER on the
/// empty element. Belongs to the thread of the parser it came from.
class QDSUPPORT_API XmlDomElement
{
public:
    virtual ~XmlDomElement();

    XmlDomElement(const XmlDomElement&) = delete;
    XmlDomElement& operator=(const XmlDomElement&) = delete;

    /// False for the empty element.
    virtual bool isValid() const = 0;
    /// A node wrapper on the same element; an empty node for the empty element.
    virtual std::unique_ptr<XmlDomNode> getAsNode() const = 0;
    /// Adds the attribute or replaces its value; the value is taken as text.
    virtual void setAttribute(const CVString& sName, const CVString& sValue) = 0;
    /// `setAttribute` with the name and the value as zero-terminated UTF-8.
    virtual void setAttributeUtf8(const char* pszName, const char* pszValue);
    /// Appends the text node as the last child when it comes from the same
    /// binding; a text object of another binding is ignored.
    virtual void appendText(XmlDomText& oText) = 0;
    /// Appends the element as the last child when it comes from the same
    /// binding, taking it out of its former place, and returns a wrapper on
    /// it; an element of another binding gives an empty element and changes
    /// nothing.
    virtual std::unique_ptr<XmlDomElement> appendElement(XmlDomElement& oChild) = 0;

protected:
    XmlDomElement() = default;
};
