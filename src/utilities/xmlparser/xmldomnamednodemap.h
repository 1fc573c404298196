// The attributes of one element in the system's DOM.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <memory>

class CVString;
class XmlDomNode;

/// The attributes of one element, namespace declarations ("xmlns",
/// "xmlns:p") among them, or the empty map (of a node that has no attributes,
/// such as a text or a comment). Names are qualified names ("p:name"). The
/// empty map answers 0, false and empty texts, except `getNamedItem`, which
/// raises `ComError` E_POINTER. Belongs to the thread of the parser it came
/// from.
class QDSUPPORT_API XmlDomNamedNodeMap
{
public:
    virtual ~XmlDomNamedNodeMap();

    XmlDomNamedNodeMap(const XmlDomNamedNodeMap&) = delete;
    XmlDomNamedNodeMap& operator=(const XmlDomNamedNodeMap&) = delete;

    /// The attribute node of that name; an empty node when there is none.
    virtual std::unique_ptr<XmlDomNode> getNamedItem(const CVString& sName) const = 0;
    /// The number of attributes; 0 for the empty map.
    virtual LONG getLength() const = 0;
    /// The name at `uiIndex`; empty when the index is not below `getLength`.
    virtual CVString getNameAt(unsigned uiIndex) const = 0;
    /// The value of the attribute of that name; empty when the name is blank
    /// or there is no such attribute.
    virtual CVString getValueOf(const CVString& sName) const = 0;
    /// `getValueOf` of `getNameAt`.
    virtual CVString getValueAt(unsigned uiIndex) const = 0;
    /// The name and value at `uiIndex`; true when the name is not blank.
    virtual bool getNameAndValueAt(unsigned uiIndex, CVString& sName, CVString& sValue) const = 0;
    /// `getLength` greater than 0.
    virtual bool hasItems() const = 0;

protected:
    XmlDomNamedNodeMap() = default;
};
