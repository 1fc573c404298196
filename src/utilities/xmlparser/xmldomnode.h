// The node of the system's DOM, and the searches and value helpers through
// which most readers of XML walk their documents.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <memory>
#include <string>
#include <string_view>

class CVString;
class XmlDomNamedNodeMap;

/// Any node of a document (element, attribute, text, CDATA section, comment,
/// processing instruction), or the empty node: a node that is not there (no
/// first child, no next sibling, an absent attribute, a refused append).
/// Every operation that yields a node returns a new wrapper the caller owns,
/// never a null pointer. Several wrappers may refer to one node; changes to
/// the tree are seen through all of them.
///
/// Names are the qualified names of elements and attributes ("p:name"); other
/// nodes are named "#text", "#cdata-section", "#comment", or by the target of
/// a processing instruction. Text that holds nothing but white space between
/// elements is not in a parsed tree (unless under xml:space="preserve").
///
/// Failures of the engine raise `ComError`; on the empty node every operation
/// except `isValid`, `getAuxiliaryText` and `createEmptyNode` raises it with
/// E_POINTER (as do the helpers below that need the node). Nodes belong to the
/// thread of the parser they came from and must not be shared with another.
class QDSUPPORT_API XmlDomNode
{
public:
    virtual ~XmlDomNode();

    XmlDomNode(const XmlDomNode&) = delete;
    XmlDomNode& operator=(const XmlDomNode&) = delete;

    /// Children of every kind (elements, text, comments, processing
    /// instructions); 0 when there are none.
    virtual LONG getNumberOfChildNodes() const = 0;
    virtual CVString getNodeName() const = 0;
    /// The text of a text, CDATA, comment or processing-instruction node, the
    /// value of an attribute; empty for an element.
    virtual CVString getNodeValue() const = 0;
    /// Replaces the value of a node that has one; raises E_FAIL on an element.
    virtual void setNodeValue(const CVString& sValue) = 0;
    /// An empty node when there is none.
    virtual std::unique_ptr<XmlDomNode> getFirstChild() const = 0;
    /// An empty node when there is none (always for an attribute).
    virtual std::unique_ptr<XmlDomNode> getNextSibling() const = 0;
    /// The attributes of an element; the empty map for other nodes.
    virtual std::unique_ptr<XmlDomNamedNodeMap> getAttributes() const = 0;
    virtual bool isElement() const = 0;
    /// False for the empty node.
    virtual bool isValid() const = 0;
    /// Always empty.
    virtual CVString getAuxiliaryText() const = 0;
    /// True for a text node; a CDATA section is not one.
    virtual bool isText() const = 0;
    /// Appends `oChild` (of the same binding) as the last child, taking it out
    /// of its former place; returns a wrapper on it. A node of another binding
    /// gives an empty node and changes nothing. Raises E_FAIL for a change the
    /// tree cannot take (a node into itself or its own descendant, a node of
    /// another document, an attribute, children for a node that holds none).
    virtual std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& oChild) = 0;
    /// Removes the child `oChild` (of the same binding) and returns a wrapper on
    /// it; a node of another binding gives an empty node and changes nothing.
    /// Raises E_INVALIDARG when it is not a child of this node.
    virtual std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& oChild) = 0;
    /// A copy that is in no tree; with `bDeep` with all descendants, else an
    /// element keeps its attributes only.
    virtual std::unique_ptr<XmlDomNode> cloneNode(bool bDeep) const = 0;
    /// A new empty node of this binding; never fails.
    virtual std::unique_ptr<XmlDomNode> createEmptyNode() const = 0;

    // Searches and helpers, built on the operations above.

    /// The first child element named `sName`; an empty node when there is none.
    std::unique_ptr<XmlDomNode> FindNamedChildElementNode(const CVString& sName) const;
    /// Match number `iOccurrence` (0 is the first) of a depth-first search of
    /// the elements below this node, in document order, in which the subtree
    /// of a matching element is not searched; an empty node when there are not
    /// that many.
    std::unique_ptr<XmlDomNode> FindNamedChildElementNodeRecursive(const CVString& sName,
                                                                   int iOccurrence) const;
    /// The value of the first child that is a text node; empty when there is
    /// none (an element holding only elements, comments or CDATA).
    CVString GetTextValue() const;
    /// Replaces the value of the first text child and answers true; answers
    /// false and changes nothing when there is no text child.
    bool SetTextValue(const CVString& sText);
    /// `GetTextValue` read as a decimal number: white space skipped, an
    /// optional sign, the digits up to the first other character; 0 without
    /// digits; held to the 32-bit range.
    LONG GetLongValue() const;
    /// The number in decimal ("%ld"), then `SetTextValue`.
    bool SetLongValue(LONG& lValue);
    /// The value of attribute `sName` into `sValue` and true; false and
    /// `sValue` unchanged when it is absent. Raises E_POINTER on a node that
    /// has no attributes (anything but an element).
    bool GetAttribute(const CVString& sName, CVString& sValue) const;
    /// `GetAttribute` of a name given in ASCII, which needs no conversion
    /// (the names the readers ask for each element).
    bool GetAsciiNamedAttribute(std::string_view sName, CVString& sValue) const;
    // Reading without a converted copy: the libxml2 binding hands out its
    // UTF-8 text as it stands in the tree; another binding converts into
    // `sScratch`. A view lasts until the tree or `sScratch` changes.

    /// `getNodeName` as UTF-8.
    std::string_view GetNodeNameUtf8(std::string& sScratch) const;
    /// `getNodeValue` as UTF-8.
    std::string_view GetNodeValueUtf8(std::string& sScratch) const;
    /// `GetAsciiNamedAttribute` as UTF-8: true with the value in `sValue`,
    /// false and `sValue` unchanged when the attribute is absent.
    bool GetAsciiNamedAttributeUtf8(std::string_view sName, std::string_view& sValue,
                                    std::string& sScratch) const;
    /// The text of an element as its value is read: its text and CDATA
    /// children joined in document order, its comments, processing
    /// instructions and child elements passed over (a reference to an entity
    /// the tree does not know adds nothing). True with the text in `sText`;
    /// false with `sText` empty when the element holds no text or CDATA child
    /// (and for any node that is no element). A text of one child is handed
    /// out as the tree holds it, without a copy, by both of the system's
    /// bindings; several are joined in `sScratch`.
    bool GetElementTextUtf8(std::string_view& sText, std::string& sScratch) const;
    /// Steps `poNode` (not empty) to its next sibling, as
    /// `poNode = poNode->getNextSibling()` does; the libxml2 binding's wrapper
    /// moves in place.
    static void StepToNextSibling(std::unique_ptr<XmlDomNode>& poNode);
    /// The number of child elements named `pszName`, or of all child elements
    /// for a null name.
    LONG GetNumberOfElementNodes(const WCHAR* pszName) const;
    /// The same count over all elements below this node (not the node itself).
    LONG GetNumberOfElementNodesRecursive(const WCHAR* pszName) const;
    /// Moves every child of this node, in order, into `oNewNode`, and appends
    /// `oNewNode` as the only child of this node.
    void insertNodeBetweenThisAndItsChildren(XmlDomNode& oNewNode);

protected:
    XmlDomNode() = default;

    // The reads of a binding that holds its text as UTF-8 itself, through
    // which the helpers above answer without a UTF-16 copy. Each answers
    // false when it leaves the question to the general path (the default);
    // on the empty node they raise as the operations they stand for.

    /// `getNodeName` as UTF-8 into `sName`.
    virtual bool ReadNameUtf8(std::string_view& sName) const;
    /// `getNodeValue` as UTF-8 into `sValue`, built in `sScratch` if need be.
    virtual bool ReadValueUtf8(std::string_view& sValue, std::string& sScratch) const;
    /// For an element: `fFound` and the value of attribute `sName` (UTF-8).
    virtual bool ReadAttributeUtf8(std::string_view sName, bool& fFound, std::string_view& sValue,
                                   std::string& sScratch) const;
    /// `GetElementTextUtf8`: `fFound` and the text into `sText`.
    virtual bool ReadElementTextUtf8(bool& fFound, std::string_view& sText,
                                     std::string& sScratch) const;
    /// Makes this wrapper its next sibling (the empty node after the last).
    virtual bool MoveToNextSiblingInPlace();
    /// The first child element named `sName` (UTF-8), or an empty node; null
    /// when the general path answers.
    virtual std::unique_ptr<XmlDomNode> FindChildElementUtf8(std::string_view sName) const;
    /// `FindNamedChildElementNodeRecursive` of a UTF-8 name, `iRemaining`
    /// the matches still to pass over; null when the general path answers.
    virtual std::unique_ptr<XmlDomNode> FindElementRecursiveUtf8(std::string_view sName,
                                                                 int& iRemaining) const;
    /// The child elements (with `fRecursive` all elements below) named
    /// `*psName`, or all of them for null, into `lCount`.
    virtual bool CountElementsUtf8(const std::string_view* psName, bool fRecursive,
                                   LONG& lCount) const;

private:
    /// The depth-first search over the virtual operations; `iRemaining` counts
    /// the matches still to pass over.
    std::unique_ptr<XmlDomNode> FindNamedChildElementNodeRecursivePrivate(const CVString& sName,
                                                                          int& iRemaining) const;
    /// The count of the hook `CountElementsUtf8` for a name of the system's.
    static bool CountElementsByName(const XmlDomNode& oNode, const WCHAR* pszName, bool fRecursive,
                                    LONG& lCount);
    /// Whether this node is an element whose name, trimmed, is `sName`.
    bool IsElementNamed(const CVString& sName) const;
};
