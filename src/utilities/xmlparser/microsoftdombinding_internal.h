// What the DOM binding's wrapper classes share: raising the engine's error,
// text conversion between the system's UTF-16 and libxml2's UTF-8, and the
// changes of the tree that keep every wrapper's node alive.
#pragma once

#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/xmlnodehandle.h"

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace microsoftdom
{

/// Throws `ComError` with `hr` and, when given, the engine's description.
[[noreturn]] void Raise(HRESULT hr, const char16_t* pszDescription = nullptr);

/// Raises E_POINTER when the reference is empty.
void RequireNode(const XmlNodeHandle& oNode);

/// libxml2's UTF-8 as a CVString. Raises E_OUTOFMEMORY.
CVString FromEngine(std::string_view sText);
/// A CVString as UTF-8 for libxml2 (an unpaired surrogate becomes U+FFFD).
/// Raises E_OUTOFMEMORY.
std::string ToEngine(const CVString& sText);
/// A name to compare with the engine's names: the text up to its first 0 unit
/// as UTF-8. False when it holds an unpaired surrogate, which no name of the
/// engine can hold.
bool ToEngineName(const char16_t* pszName, std::string& sName);

/// Raises E_FAIL unless `sName` is a qualified name that an element or
/// attribute may carry.
void RequireQualifiedName(const std::string& sName);
/// The same for a zero-terminated name; a plain ASCII name is told without
/// asking the engine.
void RequireQualifiedName(const char* pszName);

/// Moves `oChild` to the end of `oParent`'s children (both not empty, of one
/// document), out of its former place, and brings the namespaces it uses into
/// scope. Adjacent text nodes are not merged, so every wrapper keeps its node.
/// Raises E_FAIL for what a tree cannot take: a child that is an attribute or
/// a namespace declaration, a parent that holds no children, nodes of two
/// documents, a node into itself or its own descendant.
void AppendAsLastChild(const XmlNodeHandle& oParent, const XmlNodeHandle& oChild);

/// Takes `oChild` (not empty) out of `oParent`, after which its document's
/// lifetime keeps it. Raises E_INVALIDARG when it is not a child of `oParent`.
void RemoveChild(const XmlNodeHandle& oParent, const XmlNodeHandle& oChild);

/// The attribute of `pElement` whose qualified name is `sName`; null when none.
xmlAttrPtr FindAttribute(xmlNodePtr pElement, std::string_view sName);
/// The namespace declaration of `pElement` that shows as attribute `sName`
/// ("xmlns", "xmlns:p"); null when none.
xmlNsPtr FindNamespaceDeclaration(xmlNodePtr pElement, std::string_view sName);

/// Sets the value of an attribute, reusing its text node so that wrappers on
/// it stay valid. Raises E_OUTOFMEMORY.
void SetAttributeValue(XmlDocumentLifetime* poLifetime, xmlAttrPtr pAttribute,
                       const std::string& sValue);

/// Replaces the value of a text, CDATA, comment or processing-instruction
/// node, of an attribute or of a namespace declaration. Raises E_FAIL for any
/// other node.
void SetNodeValue(const XmlNodeHandle& oNode, const std::string& sValue);

/// Adds or replaces attribute `sName` of element `oElement`; a declaration
/// "xmlns" or "xmlns:p" that the element already has takes the new value.
void SetElementAttribute(const XmlNodeHandle& oElement, const std::string& sName,
                         const std::string& sValue);
/// The same with zero-terminated UTF-8; a name without a prefix that the
/// element does not carry yet is added without further look-ups.
void SetElementAttribute(const XmlNodeHandle& oElement, const char* pszName, const char* pszValue);

/// A copy of the node in no tree, kept by its document's lifetime.
XmlNodeHandle CloneNode(const XmlNodeHandle& oNode, bool bDeep);

}  // namespace microsoftdom
