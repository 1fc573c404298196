// The DOM binding's shared operations on libxml2 trees.
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/microsoftdombinding_internal.h"
#include "utilities/xmlparser/xmldocumentlifetime_internal.h"
#include "utilities/xmlparser/xmlengine_internal.h"
#include "utilities/xmlparser/xmlnames.h"

#include <array>
#include <cstring>
#include <new>

namespace microsoftdom
{
namespace
{

// The kinds that may stand among an element's children. Attributes, documents and fragments fall
// to the default and are refused; CloneNode lets attributes through by a test of its own.
bool IsLinkableChild(xmlNodePtr pNode)
{
    switch (pNode->type)
    {
        case XML_ELEMENT_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
        case XML_ENTITY_REF_NODE:
            return true;
        default:
            return false;
    }
}

// Links a node that hangs in no tree as the last child. By hand rather than
// with xmlAddChild, which merges a text node into a text neighbour and frees it.
void LinkLast(xmlNodePtr pParent, xmlNodePtr pChild)
{
    // The child must already be out of its old place and of the parent's document, since neither
    // its old neighbours nor its doc field are touched here. The parent may also be an attribute,
    // because xmlAttr starts with the same link fields as xmlNode.
    pChild->parent = pParent;
    pChild->next = nullptr;
    pChild->prev = pParent->last;
    if (pParent->last != nullptr)
        pParent->last->next = pChild;
    else
        pParent->children = pChild;
    pParent->last = pChild;
}

// Whether a name is an ASCII qualified name: letters, digits, '.', '-' and
// '_', starting with a letter or '_', with at most one ':' between two such
// parts. Names outside this set are left to the engine's full check.
bool IsPlainAsciiQualifiedName(const char* pszName)
{
    // 1: may start a part; 2: may follow; 3: ':'; 0: anything else.
    static constexpr auto s_aClass = []
    {
        // One entry for each byte value, so an unsigned byte needs no range check. Bytes from 0x80
        // up stay 0, which sends non-ASCII names to the engine.
        std::array<unsigned char, 256> a{};
        for (int ch = 'a'; ch <= 'z'; ++ch)
            a[ch] = a[ch - 'a' + 'A'] = 1;
        a['_'] = 1;
        for (int ch = '0'; ch <= '9'; ++ch)
            a[ch] = 2;
        a['.'] = a['-'] = 2;
        a[':'] = 3;
        return a;
    }();
    // True at the start and again after the colon, where a digit, '.' or '-' is refused. In "a:1b"
    // the colon sets it, so '1' with class 2 ends the check with false.
    bool fPartStart = true;
    bool fColonSeen = false;
    for (const auto* p = reinterpret_cast<const unsigned char*>(pszName); *p != 0; ++p)
    {
        const unsigned char uClass = s_aClass[*p];
        if (uClass == 1 || (uClass == 2 && !fPartStart))
        {
            fPartStart = false;
            continue;
        }
        if (uClass != 3 || fPartStart || fColonSeen)
            return false;
        fColonSeen = true;
        fPartStart = true;
    }
    // Still at a part start means the name is empty or ends in its colon, as "p:" does.
    return !fPartStart;
}

}  // namespace

void Raise(HRESULT hr, const char16_t* pszDescription)
{
    // Without a description the source stays empty too, so a caller sees either both texts or
    // neither.
    if (pszDescription == nullptr)
        throw ComError(hr);
    throw ComError(hr, CVString(u"qdsupport XML DOM"), CVString(pszDescription));
}

void RequireNode(const XmlNodeHandle& oNode)
{
    if (oNode.IsEmpty())
        Raise(E_POINTER);
}

CVString FromEngine(std::string_view sText)
{
    try
    {
        return CVString::FromUtf8(sText);
    }
    catch (const std::bad_alloc&)
    {
        // Memory failure is turned into the same error type as the other failures here, so callers
        // have one type to handle. Raise does not return, hence no return value after it.
        Raise(E_OUTOFMEMORY);
    }
}

std::string ToEngine(const CVString& sText)
{
    try
    {
        return sText.ToUtf8();
    }
    catch (const std::bad_alloc&)
    {
        Raise(E_OUTOFMEMORY);
    }
}

// Finds the length, checks the surrogates and notes whether all units are ASCII in one pass. Where
// it returns false, `sName` is left as it was.
bool ToEngineName(const char16_t* pszName, std::string& sName)
{
    std::size_t cch = 0;
    bool fAscii = true;
    for (; pszName[cch] != 0; ++cch)
    {
        const char16_t ch = pszName[cch];
        if (ch >= 0x80)
            fAscii = false;
        if (ch >= 0xD800 && ch <= 0xDBFF)
        {
            // The next unit can be read even at the end of the text: it is then the terminating 0,
            // which lies below 0xDC00 and fails the test.
            if (pszName[cch + 1] < 0xDC00 || pszName[cch + 1] > 0xDFFF)
                return false;
            // Steps over the low half, which the next round would otherwise take for an unpaired
            // one. The pair 0xD83D 0xDE00 adds two to the length.
            ++cch;
        }
        else if (ch >= 0xDC00 && ch <= 0xDFFF)
        {
            return false;
        }
    }
    // The names asked for are nearly always ASCII, which is its own UTF-8:
    // no string is made to convert them.
    if (fAscii)
    {
        try
        {
            // Assigning into the caller's string lets a string used for several look-ups keep its
            // buffer.
            sName.assign(cch, '\0');
        }
        catch (const std::bad_alloc&)
        {
            Raise(E_OUTOFMEMORY);
        }
        for (std::size_t u = 0; u < cch; ++u)
            sName[u] = static_cast<char>(pszName[u]);
        return true;
    }
    sName = ToEngine(CVString(pszName, static_cast<int>(cch)));
    return true;
}

void RequireQualifiedName(const std::string& sName)
{
    // The engine reads up to the first zero byte, so a name with "a", a zero and "b" would pass as
    // "a" without the search. The second argument 0 allows no blanks around the name.
    if (sName.empty() || sName.find('\0') != std::string::npos ||
        xmlValidateQName(BAD_CAST sName.c_str(), 0) != 0)
        Raise(E_FAIL, u"The name is not a valid XML name.");
}

void RequireQualifiedName(const char* pszName)
{
    if (!IsXmlQualifiedName(pszName))
        Raise(E_FAIL, u"The name is not a valid XML name.");
}

void AppendAsLastChild(const XmlNodeHandle& oParent, const XmlNodeHandle& oChild)
{
    xmlNodePtr pParent = oParent.GetNode();
    xmlNodePtr pChild = oChild.GetNode();
    // A handle to a namespace declaration also carries the element that declares it, so the node's
    // type alone would not tell the two apart. All checks come before the first change, and a
    // refused call leaves the tree as it was.
    if (oParent.GetNamespace() != nullptr || oChild.GetNamespace() != nullptr ||
        (pParent->type != XML_ELEMENT_NODE && pParent->type != XML_DOCUMENT_FRAG_NODE))
        Raise(E_FAIL, u"This node cannot hold children of this kind.");
    if (!IsLinkableChild(pChild))
        Raise(E_FAIL, u"A node of this kind cannot be inserted as a child.");
    if (pChild->doc != pParent->doc || oChild.GetLifetime() != oParent.GetLifetime())
        Raise(E_FAIL, u"The node belongs to another document.");
    // The walk starts at the parent itself, which covers a node appended to itself. Linking a node
    // below its own descendant would close a ring that no walk of the tree could leave.
    for (xmlNodePtr pAncestor = pParent; pAncestor != nullptr; pAncestor = pAncestor->parent)
    {
        if (pAncestor == pChild)
            Raise(E_FAIL, u"A node cannot be inserted into itself or its own descendant.");
    }

    // A child that is already the last one of this parent is also taken out and linked again,
    // ending where it was.
    if (pChild->parent != nullptr)
        xmlUnlinkNode(pChild);
    LinkLast(pParent, pChild);
    // Prefixes declared outside the new place are declared on the child.
    if (pChild->type == XML_ELEMENT_NODE)
        xmlReconciliateNs(pChild->doc, pChild);
}

void RemoveChild(const XmlNodeHandle& oParent, const XmlNodeHandle& oChild)
{
    xmlNodePtr pParent = oParent.GetNode();
    xmlNodePtr pChild = oChild.GetNode();
    if (oParent.GetNamespace() != nullptr || oChild.GetNamespace() != nullptr ||
        pChild->type == XML_ATTRIBUTE_NODE || pChild->parent != pParent)
        Raise(E_INVALIDARG, u"The node is not a child of this node.");
    try
    {
        // Registered while still linked: if this runs out of memory, the child is still in its
        // place and the tree is unchanged.
        oParent.GetLifetime()->KeepDetached(pChild);
    }
    catch (const std::bad_alloc&)
    {
        Raise(E_OUTOFMEMORY);
    }
    xmlUnlinkNode(pChild);
    // The removed subtree declares the prefixes it uses itself.
    if (pChild->type == XML_ELEMENT_NODE)
        xmlReconciliateNs(pChild->doc, pChild);
}

xmlAttrPtr FindAttribute(xmlNodePtr pElement, std::string_view sName)
{
    // The `properties` field belongs to elements; other node structures do not have it at that
    // place.
    if (pElement->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr pAttribute = pElement->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        if (xmlengine::HasQualifiedName(reinterpret_cast<xmlNodePtr>(pAttribute), sName))
            return pAttribute;
    }
    return nullptr;
}

// libxml2 keeps declarations in a list of their own, apart from the attributes, so FindAttribute
// does not meet them. The prefix test spares other names the walk.
xmlNsPtr FindNamespaceDeclaration(xmlNodePtr pElement, std::string_view sName)
{
    if (pElement->type != XML_ELEMENT_NODE || !sName.starts_with("xmlns"))
        return nullptr;
    std::string sScratch;
    for (xmlNsPtr pNamespace = pElement->nsDef; pNamespace != nullptr;
         pNamespace = pNamespace->next)
    {
        if (xmlengine::GetNamespaceDeclarationName(pNamespace, sScratch) == sName)
            return pNamespace;
    }
    return nullptr;
}

void SetAttributeValue(XmlDocumentLifetime* poLifetime, xmlAttrPtr pAttribute,
                       const std::string& sValue)
{
    xmlNodePtr pText = pAttribute->children;
    // The usual case of one text child. An attribute with no child, or with several such as text
    // around an entity reference, takes the longer way below.
    if (pText != nullptr && pText->next == nullptr && pText->type == XML_TEXT_NODE)
    {
        xmlNodeSetContent(pText, BAD_CAST sValue.c_str());
        if (pText->content == nullptr && !sValue.empty())
            Raise(E_OUTOFMEMORY);
        return;
    }
    // Made before the old children are touched, so a failure here leaves the old value in place.
    pText = xmlNewDocText(pAttribute->doc, BAD_CAST sValue.c_str());
    if (pText == nullptr)
        Raise(E_OUTOFMEMORY);
    try
    {
        // The old children are registered in a first pass because unlinking clears the `next`
        // pointer this loop follows. Wrappers may still refer to them, so they are kept and not
        // freed.
        for (xmlNodePtr pOld = pAttribute->children; pOld != nullptr; pOld = pOld->next)
            poLifetime->KeepDetached(pOld);
    }
    catch (const std::bad_alloc&)
    {
        // The new text is not linked anywhere yet, so nobody else would free it.
        xmlFreeNode(pText);
        Raise(E_OUTOFMEMORY);
    }
    // Unlinking the first child moves `children` on to the next one, which ends the loop.
    while (pAttribute->children != nullptr)
        xmlUnlinkNode(pAttribute->children);
    LinkLast(reinterpret_cast<xmlNodePtr>(pAttribute), pText);
}

void SetNodeValue(const XmlNodeHandle& oNode, const std::string& sValue)
{
    xmlNodePtr pNode = oNode.GetNode();
    // Must come before the switch: the node of such a handle is the declaring element, which the
    // switch would refuse.
    if (xmlNsPtr pNamespace = oNode.GetNamespace())
    {
        // The copy is made before the old name is freed, so a failure keeps the declaration whole.
        // Elements and attributes bound to this declaration point to it and take on the new
        // namespace name with it.
        xmlChar* pszHref = xmlStrdup(BAD_CAST sValue.c_str());
        if (pszHref == nullptr)
            Raise(E_OUTOFMEMORY);
        xmlFree(const_cast<xmlChar*>(pNamespace->href));
        pNamespace->href = pszHref;
        return;
    }
    switch (pNode->type)
    {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            xmlNodeSetContent(pNode, BAD_CAST sValue.c_str());
            if (pNode->content == nullptr)
                Raise(E_OUTOFMEMORY);
            return;
        case XML_ATTRIBUTE_NODE:
            SetAttributeValue(oNode.GetLifetime(), reinterpret_cast<xmlAttrPtr>(pNode), sValue);
            return;
        default:
            Raise(E_FAIL, u"This operation cannot be performed on a node of this type.");
    }
}

void SetElementAttribute(const XmlNodeHandle& oElement, const std::string& sName,
                         const std::string& sValue)
{
    xmlNodePtr pElement = oElement.GetNode();
    if (oElement.GetNamespace() != nullptr || pElement->type != XML_ELEMENT_NODE)
        Raise(E_FAIL, u"This operation cannot be performed on a node of this type.");
    RequireQualifiedName(sName);
    // Declarations are tried first, then existing attributes, whose text node is reused. Only a
    // name found in neither list reaches xmlSetProp.
    if (xmlNsPtr pNamespace = FindNamespaceDeclaration(pElement, sName))
    {
        SetNodeValue(XmlNodeHandle(oElement.GetLifetime(), pElement, pNamespace), sValue);
        return;
    }
    if (xmlAttrPtr pAttribute = FindAttribute(pElement, sName))
    {
        SetAttributeValue(oElement.GetLifetime(), pAttribute, sValue);
        return;
    }
    if (xmlSetProp(pElement, BAD_CAST sName.c_str(), BAD_CAST sValue.c_str()) == nullptr)
        Raise(E_OUTOFMEMORY);
}

void SetElementAttribute(const XmlNodeHandle& oElement, const char* pszName, const char* pszValue)
{
    xmlNodePtr pElement = oElement.GetNode();
    // A view into the caller's string. Removing "xml:" from its front leaves the terminating 0 in
    // place, which is why `data()` can later be passed on as a C string.
    std::string_view sName(pszName);
    // "xml:" names belong to the XML namespace, which every document knows.
    const bool fXmlPrefix = sName.starts_with("xml:");
    if (fXmlPrefix)
        sName.remove_prefix(4);
    // Other prefixed names and namespace declarations take the full path.
    if (sName.find(':') != std::string_view::npos || sName.starts_with("xmlns") ||
        oElement.GetNamespace() != nullptr || pElement->type != XML_ELEMENT_NODE)
    {
        SetElementAttribute(oElement, std::string(pszName), std::string(pszValue));
        return;
    }
    RequireQualifiedName(pszName);
    xmlNsPtr pNamespace = nullptr;
    if (fXmlPrefix)
    {
        // The engine makes the XML namespace record on demand, so null here means that memory ran
        // out.
        pNamespace = xmlSearchNs(pElement->doc, pElement, BAD_CAST "xml");
        if (pNamespace == nullptr)
            Raise(E_OUTOFMEMORY);
    }
    for (xmlAttrPtr pAttribute = pElement->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        // Compares local names only, so an attribute p:id also matches "id"; the two tests below
        // tell them apart. For "id" the walk then goes on past p:id.
        if (sName != reinterpret_cast<const char*>(pAttribute->name))
            continue;
        if (!fXmlPrefix && pAttribute->ns == nullptr)
        {
            SetAttributeValue(oElement.GetLifetime(), pAttribute, pszValue);
            return;
        }
        if (fXmlPrefix && pAttribute->ns != nullptr)
        {
            // The look-ups of the full path decide which attribute is meant.
            SetElementAttribute(oElement, std::string(pszName), std::string(pszValue));
            return;
        }
    }
    // These calls add at the end without looking for a duplicate, which the loop above has ruled
    // out. They take the value as plain text, so '&' needs no escaping.
    const xmlAttrPtr pNew =
        pNamespace != nullptr
            ? xmlNewNsProp(pElement, pNamespace, BAD_CAST sName.data(), BAD_CAST pszValue)
            : xmlNewProp(pElement, BAD_CAST pszName, BAD_CAST pszValue);
    if (pNew == nullptr)
        Raise(E_OUTOFMEMORY);
}

XmlNodeHandle CloneNode(const XmlNodeHandle& oNode, bool bDeep)
{
    xmlNodePtr pNode = oNode.GetNode();
    xmlNodePtr pCopy = nullptr;
    if (xmlNsPtr pNamespace = oNode.GetNamespace())
    {
        // A namespace declaration copied on its own is an attribute of that
        // name that holds the namespace name as its text. xmlNewDocProp would
        // read the value as markup, resolving references in it and losing
        // it at an '&' without its ';'.
        std::string sScratch;
        // Copied to a string because the view need not end in a zero and may refer to the scratch
        // buffer.
        const std::string sName(xmlengine::GetNamespaceDeclarationName(pNamespace, sScratch));
        pCopy = reinterpret_cast<xmlNodePtr>(
            xmlNewDocProp(pNode->doc, BAD_CAST sName.c_str(), nullptr));
        // An empty namespace name, as in xmlns="", leaves the copy without a text child.
        if (pCopy != nullptr && pNamespace->href != nullptr && *pNamespace->href != 0)
        {
            xmlNodePtr pText = xmlNewDocText(pNode->doc, pNamespace->href);
            if (pText == nullptr)
            {
                // The copy is not yet registered with the lifetime, so it has to be freed here.
                xmlFreeProp(reinterpret_cast<xmlAttrPtr>(pCopy));
                Raise(E_OUTOFMEMORY);
            }
            LinkLast(pCopy, pText);
        }
    }
    else if (IsLinkableChild(pNode) || pNode->type == XML_ATTRIBUTE_NODE)
    {
        // Extended 2 copies an element with its attributes and namespaces only.
        pCopy = xmlDocCopyNode(pNode, pNode->doc, bDeep ? 1 : 2);
    }
    else
    {
        Raise(E_FAIL, u"A node of this kind cannot be copied.");
    }
    if (pCopy == nullptr)
        Raise(E_OUTOFMEMORY);
    try
    {
        // Until this succeeds nothing owns the copy. Afterwards the lifetime does, and the handle
        // returned below only refers to it.
        oNode.GetLifetime()->KeepDetached(pCopy);
    }
    catch (const std::bad_alloc&)
    {
        xmlFreeNode(pCopy);
        Raise(E_OUTOFMEMORY);
    }
    return XmlNodeHandle(oNode.GetLifetime(), pCopy);
}

}  // namespace microsoftdom

bool IsXmlQualifiedName(const char* pszName)
{
    // A refusal by the quick check is not final: a name with letters outside ASCII goes on to the
    // engine, and "1a" is refused by both. The empty name is refused before the engine is asked.
    return microsoftdom::IsPlainAsciiQualifiedName(pszName) ||
           (*pszName != 0 && xmlValidateQName(BAD_CAST pszName, 0) == 0);
}
