// The searches and value helpers of the DOM's nodes. They are defined over the
// virtual operations, so that they hold for any binding; for the binding over
// libxml2 the searches and counts walk the engine's tree directly, without a
// wrapper and a converted name for every node they pass.
#include "utilities/xmlparser/xmldomnode.h"

#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/microsoftdombinding_internal.h"
#include "utilities/xmlparser/microsoftdomnode.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmlengine_internal.h"

#include <cstdint>
#include <limits>
#include <string>
#include <typeinfo>
#include <utility>

// Finds child elements, counts them, and reads or changes texts, numbers and attributes of a node.
// A look-up by name tries three routes in order: the libxml2 tree itself when the node is a
// `MicrosoftDomNode`, then a virtual UTF-8 hook of the binding, then the general path over the
// virtual DOM operations. The hooks defined here answer false or null, meaning "not answered",
// which sends the caller on to the next route; "answered, but not found" is reported separately.
// The methods that return a `string_view` may point it into the caller's scratch string, so that
// string has to stay alive and unchanged while the view is used.
XmlDomNode::~XmlDomNode() = default;

bool XmlDomNode::ReadNameUtf8(std::string_view&) const
{
    return false;
}

bool XmlDomNode::ReadValueUtf8(std::string_view&, std::string&) const
{
    return false;
}

// The return value says whether the binding answered at all; the `bool&` says whether the
// attribute exists. An override that mixes them up would send a missing attribute down the slower
// path or report it as found.
bool XmlDomNode::ReadAttributeUtf8(std::string_view, bool&, std::string_view&, std::string&) const
{
    return false;
}

bool XmlDomNode::ReadElementTextUtf8(bool&, std::string_view&, std::string&) const
{
    return false;
}

bool XmlDomNode::MoveToNextSiblingInPlace()
{
    return false;
}

// Null means that there is no direct search here. The callers return a wrapper that is not null as
// the answer, even if it is empty.
std::unique_ptr<XmlDomNode> XmlDomNode::FindChildElementUtf8(std::string_view) const
{
    return nullptr;
}

std::unique_ptr<XmlDomNode> XmlDomNode::FindElementRecursiveUtf8(std::string_view, int&) const
{
    return nullptr;
}

bool XmlDomNode::CountElementsUtf8(const std::string_view*, bool, LONG&) const
{
    return false;
}

namespace
{

// The libxml2 node behind `oNode` when it is a node of that binding; raises
// E_POINTER for the empty one.
const XmlNodeHandle* FindEngineNode(const XmlDomNode& oNode)
{
    // The binding's node class is final: its type alone says whether it is
    // one, without a search of the class hierarchy.
    if (typeid(oNode) != typeid(MicrosoftDomNode))
        return nullptr;
    // The type comparison above has settled the exact class, so no dynamic cast is needed.
    const auto* poEngineNode = static_cast<const MicrosoftDomNode*>(&oNode);
    microsoftdom::RequireNode(poEngineNode->GetEngineReference());
    return &poEngineNode->GetEngineReference();
}

std::unique_ptr<XmlDomNode> WrapEngineNode(const XmlNodeHandle& oFrom, xmlNodePtr pNode)
{
    // `pNode` is null after a search without a match; the caller still gets a wrapper object and
    // not a null pointer. The new handle takes over the lifetime of the node it was found from.
    return std::make_unique<MicrosoftDomNode>(XmlNodeHandle(oFrom.GetLifetime(), pNode));
}

// A namespace declaration seen as an attribute has no children to search.
bool HasEngineChildren(const XmlNodeHandle& oNode)
{
    return oNode.GetNamespace() == nullptr;
}

bool IsSpace(char16_t ch)
{
    // The range from tab to carriage return covers the codes 9 to 13, thus line feed, vertical tab
    // and form feed too.
    return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

}  // namespace

bool XmlDomNode::CountElementsByName(const XmlDomNode& oNode, const WCHAR* pszName, bool fRecursive,
                                     LONG& lCount)
{
    // A null name asks for elements of any name and is passed to the hook as a null view pointer.
    if (pszName == nullptr)
        return oNode.CountElementsUtf8(nullptr, fRecursive, lCount);
    std::string sUtf8Name;
    if (!microsoftdom::ToEngineName(pszName, sUtf8Name))
        return false;  // the general path answers
    const std::string_view sView(sUtf8Name);
    return oNode.CountElementsUtf8(&sView, fRecursive, lCount);
}

bool XmlDomNode::IsElementNamed(const CVString& sName) const
{
    if (!isElement())
        return false;
    CVString sNodeName = getNodeName();
    // The node's name is trimmed but `sName` is not, so a name passed with blanks around it does
    // not match.
    sNodeName.TrimLeft();
    sNodeName.TrimRight();
    return sNodeName == sName;
}

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNode(const CVString& sName) const
{
    if (const XmlNodeHandle* poNode = FindEngineNode(*this))
    {
        std::string sEngineName;
        xmlNodePtr pFound = nullptr;
        if (HasEngineChildren(*poNode) && microsoftdom::ToEngineName(sName, sEngineName))
            pFound = xmlengine::FindChildElement(poNode->GetNode(), sEngineName);
        // The libxml2 route is final: a name that cannot be converted, or a node without children
        // to search, gives the empty wrapper and no second search.
        return WrapEngineNode(*poNode, pFound);
    }
    std::string sUtf8Name;
    // A name holding a 0 unit is left to the general path, which compares it whole.
    if (std::char_traits<char16_t>::length(sName.GetString()) ==
            static_cast<std::size_t>(sName.GetLength()) &&
        microsoftdom::ToEngineName(sName.GetString(), sUtf8Name))
    {
        if (std::unique_ptr<XmlDomNode> poFound = FindChildElementUtf8(sUtf8Name))
            return poFound;
    }
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (poChild->IsElementNamed(sName))
            return poChild;
    }
    return createEmptyNode();
}

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNodeRecursive(const CVString& sName,
                                                                           int iOccurrence) const
{
    // A zero-based count of matches still to pass over. It is handed on by reference, so that
    // matches in one subtree count for the subtrees after it.
    int iRemaining = iOccurrence;
    if (const XmlNodeHandle* poNode = FindEngineNode(*this))
    {
        std::string sEngineName;
        xmlNodePtr pFound = nullptr;
        if (HasEngineChildren(*poNode) && microsoftdom::ToEngineName(sName, sEngineName))
            pFound = xmlengine::FindElementRecursive(poNode->GetNode(), sEngineName, iRemaining);
        return WrapEngineNode(*poNode, pFound);
    }
    std::string sUtf8Name;
    if (std::char_traits<char16_t>::length(sName.GetString()) ==
            static_cast<std::size_t>(sName.GetLength()) &&
        microsoftdom::ToEngineName(sName.GetString(), sUtf8Name))
    {
        if (std::unique_ptr<XmlDomNode> poFound = FindElementRecursiveUtf8(sUtf8Name, iRemaining))
            return poFound;
    }
    return FindNamedChildElementNodeRecursivePrivate(sName, iRemaining);
}

std::unique_ptr<XmlDomNode> XmlDomNode::FindNamedChildElementNodeRecursivePrivate(
    const CVString& sName, int& iRemaining) const
{
    // Walks in document order and goes down only into elements that do not match. In
    // `<r><a><a/></a><b><a/></b></r>`, occurrence 1 of "a" is the one inside `b`: the outer `a`
    // lowers the count to 0 and its inner `a` is passed over.
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (!poChild->isElement())
            continue;
        if (poChild->IsElementNamed(sName))
        {
            if (iRemaining == 0)
                return poChild;
            --iRemaining;  // the subtree of a match is not searched
        }
        else if (poChild->getNumberOfChildNodes() != 0)
        {
            std::unique_ptr<XmlDomNode> poFound =
                poChild->FindNamedChildElementNodeRecursivePrivate(sName, iRemaining);
            // An empty result means that this subtree did not hold the wanted occurrence; the walk
            // goes on with the next sibling and the lowered count.
            if (poFound->isValid() && poFound->isElement())
                return poFound;
        }
    }
    return createEmptyNode();
}

CVString XmlDomNode::GetTextValue() const
{
    // Stops at the first text child, so `<a>x<b/>y</a>` gives "x". `GetElementTextUtf8` joins the
    // pieces instead.
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (poChild->isText())
            return poChild->getNodeValue();
    }
    return CVString();
}

// Replaces the value of the first text child. An element without one, such as `<a/>`, stays as it
// is and the answer is false, because no text node is created here.
bool XmlDomNode::SetTextValue(const CVString& sText)
{
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (poChild->isText())
        {
            poChild->setNodeValue(sText);
            return true;
        }
    }
    return false;
}

// Reads leading white space, one optional sign and digits, and stops at the first other character:
// "  -12abc" gives -12. A node with no text child or no digits gives 0.
LONG XmlDomNode::GetLongValue() const
{
    const CVString sText = GetTextValue();
    const char16_t* pch = sText.GetString();
    while (IsSpace(*pch))
        ++pch;
    bool bNegative = false;
    if (*pch == u'+' || *pch == u'-')
        bNegative = *pch++ == u'-';
    // Held to the 32-bit range, as the run time's conversion holds it.
    constexpr std::int64_t s_iLimit = std::int64_t{std::numeric_limits<LONG>::max()} + 1;
    std::int64_t iValue = 0;
    for (; *pch >= u'0' && *pch <= u'9'; ++pch)
    {
        // Once the value is above the limit, further digits are read but not added. The largest
        // value reached is 2147483648 * 10 + 9, which fits easily into 64 bits, so a long row of
        // digits cannot overflow.
        if (iValue <= s_iLimit)
            iValue = iValue * 10 + (*pch - u'0');
    }
    // "-2147483648" reaches the limit exactly and gives the minimum, which is the right value and
    // not a cut-off one.
    if (bNegative)
        return iValue >= s_iLimit ? std::numeric_limits<LONG>::min() : static_cast<LONG>(-iValue);
    return iValue >= s_iLimit ? std::numeric_limits<LONG>::max() : static_cast<LONG>(iValue);
}

bool XmlDomNode::SetLongValue(LONG& lValue)
{
    // Gives false, like `SetTextValue`, when the node has no text child to overwrite. `lValue` is
    // only read.
    return SetTextValue(CVString::Format(u"%ld", lValue));
}

namespace
{

// The value of attribute `sEngineName` (UTF-8) of an element of the libxml2
// binding that has no namespace of its own, asked directly: the map and the
// attribute node the general path wraps would be made for one look-up.
// Answers false in `fAnswered` for any other node.
bool GetEngineAttribute(const XmlDomNode& oNode, std::string_view sEngineName, CVString& sValue,
                        bool& fAnswered)
{
    // Kept apart from the return value: false with `fAnswered` true means that the element has no
    // such attribute, and the caller need not look further.
    fAnswered = false;
    const XmlNodeHandle* poNode = FindEngineNode(oNode);
    if (poNode == nullptr || poNode->GetNamespace() != nullptr ||
        poNode->GetNode()->type != XML_ELEMENT_NODE)
        return false;
    fAnswered = true;
    xmlNodePtr pElement = poNode->GetNode();
    // libxml2 keeps namespace declarations in a list apart from the attributes, so a name such as
    // "xmlns:p" has to be looked for there.
    if (xmlNsPtr pNamespace = microsoftdom::FindNamespaceDeclaration(pElement, sEngineName))
    {
        sValue = microsoftdom::FromEngine(
            pNamespace->href != nullptr ? reinterpret_cast<const char*>(pNamespace->href) : "");
        return true;
    }
    xmlAttrPtr pAttribute = microsoftdom::FindAttribute(pElement, sEngineName);
    if (pAttribute == nullptr)
        return false;
    // The value's view may point into this string, so it has to live until the conversion to
    // `sValue` is done.
    std::string sScratch;
    sValue = microsoftdom::FromEngine(
        xmlengine::GetNodeValue(reinterpret_cast<xmlNodePtr>(pAttribute), sScratch));
    return true;
}

}  // namespace

// `sValue` keeps its former content when the answer is false, on each of the routes, so a caller
// can set a default before the call.
bool XmlDomNode::GetAttribute(const CVString& sName, CVString& sValue) const
{
    if (const XmlNodeHandle* poNode = FindEngineNode(*this);
        poNode != nullptr && poNode->GetNamespace() == nullptr &&
        poNode->GetNode()->type == XML_ELEMENT_NODE)
    {
        std::string sEngineName;
        if (!microsoftdom::ToEngineName(sName.GetString(), sEngineName))
            return false;
        bool fAnswered = false;
        return GetEngineAttribute(*this, sEngineName, sValue, fAnswered);
    }
    {
        std::string sUtf8Name;
        std::string sScratch;
        std::string_view sFound;
        bool fFound = false;
        if (!microsoftdom::ToEngineName(sName.GetString(), sUtf8Name))
            sUtf8Name.clear();  // no attribute has such a name: the general path answers
        else if (ReadAttributeUtf8(sUtf8Name, fFound, sFound, sScratch))
        {
            if (fFound)
                sValue = microsoftdom::FromEngine(sFound);
            return fFound;
        }
    }
    // The general path, for a node whose binding did not answer: it builds the attribute map and
    // the attribute node for one value.
    const std::unique_ptr<XmlDomNamedNodeMap> poAttributes = getAttributes();
    const std::unique_ptr<XmlDomNode> poAttribute = poAttributes->getNamedItem(sName);
    if (!poAttribute->isValid())
        return false;
    sValue = poAttribute->getNodeValue();
    return true;
}

bool XmlDomNode::GetAsciiNamedAttribute(std::string_view sName, CVString& sValue) const
{
    bool fAnswered = false;
    // The name is passed on as it is, since ASCII is already UTF-8; this saves the conversion that
    // `GetAttribute` makes.
    const bool fFound = GetEngineAttribute(*this, sName, sValue, fAnswered);
    if (fAnswered)
        return fFound;
    std::string sScratch;
    std::string_view sFound;
    bool fReadFound = false;
    if (ReadAttributeUtf8(sName, fReadFound, sFound, sScratch))
    {
        if (fReadFound)
            sValue = microsoftdom::FromEngine(sFound);
        return fReadFound;
    }
    return GetAttribute(CVString::FromUtf8(sName), sValue);
}

std::string_view XmlDomNode::GetNodeNameUtf8(std::string& sScratch) const
{
    if (const XmlNodeHandle* poNode = FindEngineNode(*this))
    {
        // A handle on a namespace declaration has its name built from the declaration; other nodes
        // are asked for their own name.
        if (poNode->GetNamespace() != nullptr)
            return xmlengine::GetNamespaceDeclarationName(poNode->GetNamespace(), sScratch);
        return xmlengine::GetNodeName(poNode->GetNode(), sScratch);
    }
    if (std::string_view sName; ReadNameUtf8(sName))
        return sName;
    // The last route converts into the caller's scratch string, because a view of the temporary
    // would dangle on return.
    sScratch = microsoftdom::ToEngine(getNodeName());
    return sScratch;
}

std::string_view XmlDomNode::GetNodeValueUtf8(std::string& sScratch) const
{
    if (const XmlNodeHandle* poNode = FindEngineNode(*this))
    {
        // The view points at the URI in the tree without a copy and holds as long as the
        // declaration does. A declaration without a URI gives an empty text.
        if (xmlNsPtr pNamespace = poNode->GetNamespace())
            return pNamespace->href != nullptr ? reinterpret_cast<const char*>(pNamespace->href)
                                               : "";
        return xmlengine::GetNodeValue(poNode->GetNode(), sScratch);
    }
    if (std::string_view sValue; ReadValueUtf8(sValue, sScratch))
        return sValue;
    sScratch = microsoftdom::ToEngine(getNodeValue());
    return sScratch;
}

bool XmlDomNode::GetAsciiNamedAttributeUtf8(std::string_view sName, std::string_view& sValue,
                                            std::string& sScratch) const
{
    const XmlNodeHandle* poNode = FindEngineNode(*this);
    if (poNode != nullptr && poNode->GetNamespace() == nullptr &&
        poNode->GetNode()->type == XML_ELEMENT_NODE)
    {
        xmlNodePtr pElement = poNode->GetNode();
        // Declarations are tried before attributes, as in `GetEngineAttribute`, but here the
        // result stays a view and no `CVString` is made.
        if (xmlNsPtr pNamespace = microsoftdom::FindNamespaceDeclaration(pElement, sName))
        {
            sValue =
                pNamespace->href != nullptr ? reinterpret_cast<const char*>(pNamespace->href) : "";
            return true;
        }
        xmlAttrPtr pAttribute = microsoftdom::FindAttribute(pElement, sName);
        if (pAttribute == nullptr)
            return false;
        sValue = xmlengine::GetNodeValue(reinterpret_cast<xmlNodePtr>(pAttribute), sScratch);
        return true;
    }
    bool fFound = false;
    if (ReadAttributeUtf8(sName, fFound, sValue, sScratch))
        return fFound;
    CVString sText;
    if (!GetAsciiNamedAttribute(sName, sText))
        return false;
    // `sText` ends with this call, so the text is moved into the caller's scratch string before
    // the view is set on it.
    sScratch = microsoftdom::ToEngine(sText);
    sValue = sScratch;
    return true;
}

bool XmlDomNode::GetElementTextUtf8(std::string_view& sText, std::string& sScratch) const
{
    if (const XmlNodeHandle* poNode = FindEngineNode(*this))
    {
        if (poNode->GetNamespace() != nullptr)
        {
            sText = std::string_view();
            return false;
        }
        return xmlengine::GetElementText(poNode->GetNode(), sText, sScratch);
    }
    if (bool fFound = false; ReadElementTextUtf8(fFound, sText, sScratch))
        return fFound;
    sText = std::string_view();
    if (!isElement())
        return false;
    // `sScratch` changes only when there is a text: a view an earlier call
    // gave stays valid after an answer of none.
    bool fFound = false;
    std::string sJoined;
    std::string sPiece;
    // Joins text and CDATA children and skips the others: `<a>x<b/><![CDATA[y]]></a>` gives "xy".
    // An empty piece still counts as a text that was found.
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         StepToNextSibling(poChild))
    {
        if (!poChild->isText() && poChild->GetNodeNameUtf8(sPiece) != "#cdata-section")
            continue;
        // `sPiece` is used again for the value; the view of the name that may have pointed into it
        // was already compared above.
        sJoined += poChild->GetNodeValueUtf8(sPiece);
        fFound = true;
    }
    if (fFound)
    {
        sScratch = std::move(sJoined);
        sText = sScratch;
    }
    return fFound;
}

// Moves the wrapper itself to the next sibling where the binding can do so, which saves an
// allocation for each step. The object behind `poNode` may then stand for another node, so a
// reference kept from before the step no longer means the old one. Where the binding cannot, the
// wrapper is replaced.
void XmlDomNode::StepToNextSibling(std::unique_ptr<XmlDomNode>& poNode)
{
    XmlDomNode& oNode = *poNode;
    if (typeid(oNode) == typeid(MicrosoftDomNode))
        static_cast<MicrosoftDomNode&>(oNode).MoveToNextSibling();
    else if (!oNode.MoveToNextSiblingInPlace())
        poNode = poNode->getNextSibling();
}

// Counts direct children only; a null name counts elements of any name. On the libxml2 route a
// name that cannot be converted matches nothing and gives 0.
LONG XmlDomNode::GetNumberOfElementNodes(const WCHAR* pszName) const
{
    if (const XmlNodeHandle* poNode = FindEngineNode(*this))
    {
        if (!HasEngineChildren(*poNode))
            return 0;
        if (pszName == nullptr)
            return static_cast<LONG>(xmlengine::CountChildElements(poNode->GetNode(), nullptr));
        std::string sEngineName;
        if (!microsoftdom::ToEngineName(pszName, sEngineName))
            return 0;
        const std::string_view sView(sEngineName);
        return static_cast<LONG>(xmlengine::CountChildElements(poNode->GetNode(), &sView));
    }
    if (LONG lCount = 0; CountElementsByName(*this, pszName, false, lCount))
        return lCount;
    const CVString sName(pszName);
    LONG lCount = 0;
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        // The name is compared only when one was given; otherwise being an element is enough.
        if (pszName == nullptr ? poChild->isElement() : poChild->IsElementNamed(sName))
            ++lCount;
    }
    return lCount;
}

LONG XmlDomNode::GetNumberOfElementNodesRecursive(const WCHAR* pszName) const
{
    if (const XmlNodeHandle* poNode = FindEngineNode(*this))
    {
        if (!HasEngineChildren(*poNode))
            return 0;
        if (pszName == nullptr)
            return static_cast<LONG>(xmlengine::CountElementsRecursive(poNode->GetNode(), nullptr));
        std::string sEngineName;
        if (!microsoftdom::ToEngineName(pszName, sEngineName))
            return 0;
        const std::string_view sView(sEngineName);
        return static_cast<LONG>(xmlengine::CountElementsRecursive(poNode->GetNode(), &sView));
    }
    if (LONG lCount = 0; CountElementsByName(*this, pszName, true, lCount))
        return lCount;
    const CVString sName(pszName);
    LONG lCount = 0;
    // The node itself is not counted. Unlike the search by occurrence, this loop also goes down
    // into elements that match, so for "a" `<r><a><a/></a></r>` gives 2.
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (!poChild->isElement())
            continue;
        if (pszName == nullptr || poChild->IsElementNamed(sName))
            ++lCount;
        // Goes through the public method again, so the direct routes are tried anew for the child.
        if (poChild->getNumberOfChildNodes() != 0)
            lCount += poChild->GetNumberOfElementNodesRecursive(pszName);
    }
    return lCount;
}

// Turns `<r><a/><b/></r>` into `<r><n><a/><b/></n></r>` for a new node `n`. The children keep
// their order and come after those that `n` already has. `n` must not be a child of this node
// beforehand, because the loop would then try to append it to itself.
void XmlDomNode::insertNodeBetweenThisAndItsChildren(XmlDomNode& oNewNode)
{
    // Asks for the first child again in each round: the one just moved has left this node, so its
    // next sibling is no longer the one to go on with.
    for (std::unique_ptr<XmlDomNode> poChild = getFirstChild(); poChild->isValid();
         poChild = getFirstChild())
    {
        const std::unique_ptr<XmlDomNode> poRemoved = removeChild(*poChild);
        if (!poRemoved->isValid())
            break;  // a binding that refuses the removal; the loop would not end
        oNewNode.appendChild(*poRemoved);
    }
    // Appended after the loop, since the loop would otherwise meet the new node among the children
    // to move. After a refused removal it comes behind the children that stayed.
    appendChild(oNewNode);
}
