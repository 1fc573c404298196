// The text node of the system's DOM.
#pragma once

#include "platform/exports.h"

/// A text node: made by `XmlDomDocument::createTextNode` and appended by
/// `XmlDomElement::appendText`, nothing else. Owned by whoever received it;
/// belongs to the thread of the parser it came from.
class QDSUPPORT_API XmlDomText
{
public:
    virtual ~XmlDomText();

    XmlDomText(const XmlDomText&) = delete;
    XmlDomText& operator=(const XmlDomText&) = delete;

protected:
    XmlDomText() = default;
};
