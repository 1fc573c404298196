// A canonical text of a DOM tree, through the DOM's own operations only, so
// that the trees of two bindings can be compared.
#pragma once

#include "platform/exports.h"

#include <string>

class XmlDomDocument;
class XmlDomNode;

/// One line a node, indented by depth: the kind ("element", "text",
/// "cdata", "comment", "pi", "attribute-node"), the name, the value, and for
/// an element its attributes in order (name, value, and the number and the
/// value of the children of the attribute node), then its children; the
/// document element is followed by the nodes after it. Values are quoted
/// with '\\', '"' and control characters escaped. Raises `ComError` where
/// the binding does.
QDSUPPORT_API std::string DumpXmlDomNode(const XmlDomNode& oNode);
/// The document element and what follows it; "(no document element)" when
/// there is none.
QDSUPPORT_API std::string DumpXmlDomDocument(const XmlDomDocument& oDocument);
