// The DOM binding that keeps its tree in blocks: the store, the changes of
// the tree, and the wrappers. Every answer and every change is the libxml2
// binding's (microsoftdombinding.cpp and its wrappers), down to the
// namespace declarations that libxml2 adds to a subtree that moves.
#include "utilities/xmlparser/blockdom_internal.h"
#include "utilities/xmlparser/elementtext_internal.h"
#include "utilities/xmlparser/microsoftdombinding_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

namespace blockdom
{

// ---- The store

Store::Store()
{
    // The document node is a member of the store and not an arena node, so an empty tree still has
    // a top to hang children on.
    m_oDocument.eKind = KindEnum::DOCUMENT;
}

// Gives back the one reference that KeepDictionary took. Names that KeepName found in the
// dictionary are valid only while that reference is held.
Store::~Store()
{
    if (m_pDict != nullptr)
        xmlDictFree(m_pDict);
}

// Comments and processing instructions may stand before the root element, so the first child is
// not enough. Null when the document has no element.
Node* Store::GetRoot() const noexcept
{
    for (Node* po = m_oDocument.poFirstChild; po != nullptr; po = po->poNext)
    {
        if (po->eKind == KindEnum::ELEMENT)
            return po;
    }
    return nullptr;
}

// Holds one counted reference to the dictionary. Being given the same one again changes nothing,
// so the count is not raised twice for a single xmlDictFree in the destructor.
void Store::KeepDictionary(xmlDictPtr pDict) noexcept
{
    if (pDict == nullptr || pDict == m_pDict)
        return;
    // The new reference is taken before the old one is given up, and the member changes last, so
    // it never names a dictionary without a reference.
    xmlDictReference(pDict);
    if (m_pDict != nullptr)
        xmlDictFree(m_pDict);
    m_pDict = pDict;
}

// With a dictionary, equal names share one string in it; without one the store keeps its own.
// createElementUtf8 names its elements through here, so that the dictionary test in
// FindElementRecursiveUtf8 knows them.
const char* Store::KeepName(const char* pszName)
{
    if (m_pDict == nullptr)
        return Keep(pszName);
    const xmlChar* psz = xmlDictLookup(m_pDict, BAD_CAST pszName, -1);
    // xmlDictLookup adds a name that it lacks, so null means that it could not, and is treated as
    // lack of memory.
    if (psz == nullptr)
        throw std::bad_alloc();
    return reinterpret_cast<const char*>(psz);
}

// Takes a recycled node if there is one, else new room in the arena. The pointers are stored as
// they are, without a copy: name and value must come from the store or be literals that outlive
// it. The node starts in no tree.
Node* Store::NewNode(KindEnum eKind, const char* pszName, const char* pszValue)
{
    void* pvNode = m_poRecycled;
    // The list must move on before the placement new below, which resets the poNext that links the
    // recycled nodes.
    if (m_poRecycled != nullptr)
        m_poRecycled = m_poRecycled->poNext;
    else
        pvNode = m_oArena.Allocate(sizeof(Node), alignof(Node));
    auto* po = new (pvNode) Node();
    po->eKind = eKind;
    po->pszName = pszName;
    po->pszValue = pszValue;
    return po;
}

// Puts the node on the free list, linked through its own poNext. It must be out of its tree and no
// longer referred to, because the next NewNode builds another node in the same place.
void Store::RecycleNode(Node& oNode) noexcept
{
    oNode.poNext = m_poRecycled;
    m_poRecycled = &oNode;
}

namespace
{

// The kinds that may stand in an element's child list. Attributes, declarations and documents are
// refused, since they are linked in other ways.
bool IsLinkableChild(const Node& oNode)
{
    switch (oNode.eKind)
    {
        case KindEnum::ELEMENT:
        case KindEnum::TEXT:
        case KindEnum::CDATA_SECTION:
        case KindEnum::COMMENT:
        case KindEnum::PROCESSING_INSTRUCTION:
        case KindEnum::ENTITY_REFERENCE:
            return true;
        default:
            return false;
    }
}

// Takes a node out of its parent's child list; a node with no parent is left as it is. It must not
// be called for an attribute: that has a poParent but no poPrevious, so the parent's poFirstChild
// would be overwritten. AppendChild and RemoveChild refuse attributes before they get here.
void Unlink(Node& oNode)
{
    Node* const poParent = oNode.poParent;
    if (poParent == nullptr)
        return;
    (oNode.poPrevious != nullptr ? oNode.poPrevious->poNext : poParent->poFirstChild) =
        oNode.poNext;
    (oNode.poNext != nullptr ? oNode.poNext->poPrevious : poParent->poLastChild) = oNode.poPrevious;
    // Cleared only after both neighbours are joined, as those steps read these links. The node
    // then counts as the top of its own tree.
    oNode.poParent = oNode.poPrevious = oNode.poNext = nullptr;
}

// The child must already be unlinked, since its old neighbours are not mended here. In an empty
// parent it becomes both the first and the last child.
void LinkLast(Node& oParent, Node& oChild)
{
    oChild.poParent = &oParent;
    oChild.poNext = nullptr;
    oChild.poPrevious = oParent.poLastChild;
    (oParent.poLastChild != nullptr ? oParent.poLastChild->poNext : oParent.poFirstChild) = &oChild;
    oParent.poLastChild = &oChild;
}

// The prefix of a name in a namespace ("p" of "p:x"); empty for none.
std::string_view PrefixOf(const char* pszName)
{
    // The view points into `pszName` and lives as long as that name does.
    const char* pchColon = std::strchr(pszName, ':');
    return pchColon != nullptr ? std::string_view(pszName, pchColon - pszName) : std::string_view();
}

bool IsDeclarationOf(const Node& oDeclaration, std::string_view sPrefix)
{
    const std::string_view sName(oDeclaration.pszName);
    if (sPrefix.empty())
        return sName == "xmlns";
    // "xmlns:" has 6 characters: for prefix "p" the name "xmlns:p" has 1 + 6 = 7. The length is
    // compared first, which spares most of the text comparisons.
    return sName.size() == sPrefix.size() + 6 && sName.starts_with("xmlns:") &&
           sName.substr(6) == sPrefix;
}

// The declaration of `sPrefix` in scope at `poFrom`, searched up to
// `poLast` (inclusive; null: to the top).
const Node* FindDeclaration(const Node* poFrom, const Node* poLast, std::string_view sPrefix)
{
    // The nearest declaration wins, as an inner one hides an outer one of the same prefix. The
    // climb ends at the document node or at a top without a parent; a null `poFrom` finds nothing.
    for (const Node* po = poFrom; po != nullptr && po->eKind == KindEnum::ELEMENT;
         po = po->poParent)
    {
        // Declarations stand before the ordinary attributes in the list, so the first ordinary one
        // ends the search. AddDeclaration and SetAttribute keep that order; a declaration placed
        // later would not be found.
        for (const Node* poDeclaration = po->poFirstAttribute;
             poDeclaration != nullptr && poDeclaration->eKind == KindEnum::NAMESPACE_DECLARATION;
             poDeclaration = poDeclaration->poNext)
        {
            if (IsDeclarationOf(*poDeclaration, sPrefix))
                return poDeclaration;
        }
        // Tested after the element was searched, which makes `poLast` inclusive; passing the same
        // node twice searches that one element.
        if (po == poLast)
            break;
    }
    return nullptr;
}

// A namespace that a subtree uses and does not declare itself.
struct Needed
{
    // Both are copies, so the list does not depend on the nodes it was gathered from.
    std::string sPrefix;
    std::string sUri;
};

// One entry for each prefix, and the first namespace met keeps it, because one element cannot
// declare a prefix twice.
void NoteNeeded(std::vector<Needed>& vNeeded, std::string_view sPrefix, const char* pszUri)
{
    for (const Needed& o : vNeeded)
    {
        if (o.sPrefix == sPrefix)
            return;
    }
    vNeeded.push_back({std::string(sPrefix), pszUri != nullptr ? pszUri : ""});
}

// Visits `oTop`, and with `fDeep` every element below it, in document order
// (an element before its children), as libxml2's walks of a subtree meet
// them.
template <typename TNode, typename Visit>
void ForEachElement(TNode& oTop, bool fDeep, Visit&& fnVisit)
{
    // Walks by the links without recursion, so the depth of the tree costs no stack. The visitor
    // runs before the element's children are read and may rename the element or change its
    // attributes, but must not move nodes.
    TNode* po = &oTop;
    for (;;)
    {
        if (po->eKind == KindEnum::ELEMENT)
        {
            fnVisit(*po);
            if (fDeep && po->poFirstChild != nullptr)
            {
                po = po->poFirstChild;
                continue;
            }
        }
        // Climbs to the nearest ancestor that has a next sibling. The test for `oTop` comes first,
        // so the walk never goes on to the siblings of `oTop` itself.
        while (po != &oTop && po->poNext == nullptr)
            po = po->poParent;
        if (po == &oTop)
            return;
        po = po->poNext;
    }
}

// The namespaces that the subtree of `oTop` (with `fDeep`, else the element
// and its attributes) uses and does not declare, in the order libxml2 meets
// them: each element, then its attributes, then its children.
void CollectNeeded(const Node& oTop, bool fDeep, std::vector<Needed>& vNeeded)
{
    // For <p:b/> below an element that declares xmlns:p="u", the search stops at p:b, finds
    // nothing, and {"p", "u"} is noted. Had p:b declared p itself, nothing would be.
    if (oTop.eKind != KindEnum::ELEMENT)
        return;
    ForEachElement(
        oTop, fDeep,
        [&](const Node& oElement)
        {
            if (oElement.fInNamespace)
            {
                const std::string_view sPrefix = PrefixOf(oElement.pszName);
                // The prefix "xml" is bound by definition and needs no declaration. An empty
                // prefix does count here, as the default namespace applies to elements.
                if (sPrefix != "xml" && FindDeclaration(&oElement, &oTop, sPrefix) == nullptr)
                    NoteNeeded(vNeeded, sPrefix, oElement.pszUri);
            }
            for (const Node* poAttribute = oElement.poFirstAttribute; poAttribute != nullptr;
                 poAttribute = poAttribute->poNext)
            {
                if (poAttribute->eKind != KindEnum::ATTRIBUTE || !poAttribute->fInNamespace)
                    continue;
                const std::string_view sPrefix = PrefixOf(poAttribute->pszName);
                // Unlike an element, an attribute without a prefix takes no part in the default
                // namespace, so it asks for nothing.
                if (sPrefix.empty() || sPrefix == "xml" ||
                    FindDeclaration(&oElement, &oTop, sPrefix) != nullptr)
                    continue;
                NoteNeeded(vNeeded, sPrefix, poAttribute->pszUri);
            }
        });
}

// Adds a declaration after the element's other declarations.
void AddDeclaration(Store& oStore, Node& oElement, std::string_view sPrefix, std::string_view sUri)
{
    const std::string sName = sPrefix.empty() ? "xmlns" : "xmlns:" + std::string(sPrefix);
    Node* const poDeclaration =
        oStore.NewNode(KindEnum::NAMESPACE_DECLARATION, oStore.Keep(sName), oStore.Keep(sUri));
    // Linked by hand and not with LinkLast, because attributes and declarations form a list of
    // their own, from poFirstAttribute through poNext, with no poPrevious.
    poDeclaration->poParent = &oElement;
    // A pointer to the link rather than to the node makes an empty list, the front and the middle
    // the same case. It stops at the first ordinary attribute, which keeps declarations in front.
    Node** ppo = &oElement.poFirstAttribute;
    while (*ppo != nullptr && (*ppo)->eKind == KindEnum::NAMESPACE_DECLARATION)
        ppo = &(*ppo)->poNext;
    poDeclaration->poNext = *ppo;
    *ppo = poDeclaration;
}

// Declares on `oTop`, a copy in no tree, what it needs, as libxml2 declares
// on a copy the namespaces that its original took from outside.
void DeclareNeeded(Store& oStore, Node& oTop, const std::vector<Needed>& vNeeded)
{
    for (const Needed& o : vNeeded)
    {
        // CloneNode passes a copy that has no parent, so this finds nothing and each noted
        // namespace gets declared.
        const Node* poInScope = FindDeclaration(oTop.poParent, nullptr, o.sPrefix);
        if (poInScope != nullptr && o.sUri == poInScope->pszValue)
            continue;
        AddDeclaration(oStore, oTop, o.sPrefix, o.sUri);
    }
}

// The prefix part of a declaration's name: "p" of "xmlns:p", empty for "xmlns".
std::string_view DeclaredPrefix(const Node& oDeclaration)
{
    const std::string_view sName(oDeclaration.pszName);
    // "xmlns" has 5 characters and gives an empty view; "xmlns:p" has 7 and gives "p".
    return sName.size() > 6 ? sName.substr(6) : std::string_view();
}

// libxml2's search of a namespace by its name from `oTree` up: a declaration
// (or an ancestor's own namespace) of that name whose prefix no nearer
// element declares again. False when there is none.
bool FindPrefixOfUri(const Node& oTree, std::string_view sUri, std::string& sPrefix)
{
    // The prefixes declared on elements already passed. If `oTree` declares xmlns:p="b" and its
    // parent xmlns:p="a" and xmlns:q="a", a search for "a" must pass over p, which means "b" at
    // `oTree`, and give q.
    std::vector<std::string_view> vNearer;
    const auto IsNearer = [&vNearer](std::string_view s)
    { return std::find(vNearer.begin(), vNearer.end(), s) != vNearer.end(); };
    for (const Node* po = &oTree; po != nullptr && po->eKind == KindEnum::ELEMENT;
         po = po->poParent)
    {
        for (const Node* poDeclaration = po->poFirstAttribute;
             poDeclaration != nullptr && poDeclaration->eKind == KindEnum::NAMESPACE_DECLARATION;
             poDeclaration = poDeclaration->poNext)
        {
            if (sUri == poDeclaration->pszValue && !IsNearer(DeclaredPrefix(*poDeclaration)))
            {
                sPrefix = DeclaredPrefix(*poDeclaration);
                return true;
            }
        }
        // An ancestor's own namespace counts even without a declaration in the tree. That of
        // `oTree` does not, since its name is one of those Reconcile still has to settle.
        // fInNamespace is tested first so that a null pszUri is not compared.
        if (po != &oTree && po->fInNamespace && sUri == po->pszUri &&
            !IsNearer(PrefixOf(po->pszName)))
        {
            sPrefix = PrefixOf(po->pszName);
            return true;
        }
        // Added only after the whole element was tested; otherwise its own declarations would hide
        // one another.
        for (const Node* poDeclaration = po->poFirstAttribute;
             poDeclaration != nullptr && poDeclaration->eKind == KindEnum::NAMESPACE_DECLARATION;
             poDeclaration = poDeclaration->poNext)
            vNearer.push_back(DeclaredPrefix(*poDeclaration));
    }
    return false;
}

// Whether prefix `sPrefix` is bound at `oTree`, as libxml2 searches it: a
// declaration with no namespace name binds nothing.
bool IsPrefixBound(const Node& oTree, std::string_view sPrefix)
{
    // The prefix "xml" always has its meaning, with or without a declaration.
    if (sPrefix == "xml")
        return true;
    for (const Node* po = &oTree; po != nullptr && po->eKind == KindEnum::ELEMENT;
         po = po->poParent)
    {
        // Searches one element at a time, so that a declaration without a namespace name can be
        // passed over and the climb goes on to an outer one that does bind the prefix.
        const Node* const poDeclaration = FindDeclaration(po, po, sPrefix);
        if (poDeclaration != nullptr && !poDeclaration->fNoNamespaceName)
            return true;
        if (po != &oTree && po->fInNamespace && PrefixOf(po->pszName) == sPrefix)
            return true;
    }
    return false;
}

// libxml2's reconciliation of the namespaces of a subtree that moved: every
// element and attribute in a namespace takes the declaration of that
// namespace found from `oTree` up, or one declared on `oTree` (with its own
// prefix, "default" for the default namespace, made unique with a number);
// names follow the prefixes they get.
void Reconcile(Store& oStore, Node& oTree)
{
    // Text, comments and the like carry no namespace, so moving them needs no more than the new
    // links.
    if (oTree.eKind != KindEnum::ELEMENT)
        return;
    // Keyed by namespace name and not by prefix, so nodes of one namespace end with one prefix. If
    // p:a and its child q:b are both in "u" and land below xmlns:r="u", with no declaration of
    // their own, p:a finds r and becomes r:a; q:b takes r from this list and becomes r:b.
    std::vector<std::pair<std::string, std::string>> vDone;  // namespace name, prefix
    const auto Rename = [&](Node& oNode)
    {
        // A name with a colon but no namespace is left alone, as is "xml", whose prefix is fixed.
        if (!oNode.fInNamespace || PrefixOf(oNode.pszName) == "xml")
            return;
        const std::string_view sUri(oNode.pszUri);
        const std::string_view sOldPrefix = PrefixOf(oNode.pszName);
        auto it = std::find_if(vDone.begin(), vDone.end(),
                               [&](const auto& o) { return o.first == sUri; });
        if (it == vDone.end())
        {
            std::string sPrefix;
            if (!FindPrefixOfUri(oTree, sUri, sPrefix))
            {
                // The base is cut to 20 characters before a number is added. The default namespace
                // needs a real word, since "1" alone could not begin a prefix.
                const std::string sBase(
                    (sOldPrefix.empty() ? std::string_view("default") : sOldPrefix).substr(0, 20));
                sPrefix = sBase;
                // Each turn tests the current choice and then replaces it: with p and p1 both
                // bound, p becomes p1 and then p2, where the test ends the loop. The limit of 1000
                // keeps the search finite.
                for (int i = 1; IsPrefixBound(oTree, sPrefix) && i <= 1000; ++i)
                    sPrefix = sBase + std::to_string(i);
                // libxml2 declares no prefix twice on one element: where
                // `oTree` already declares the one chosen (with no namespace
                // name, which bound nothing), the node keeps its namespace and
                // the next node of it tries again.
                if (FindDeclaration(&oTree, &oTree, sPrefix) != nullptr)
                    return;
                // Declared on the top of the moved subtree, so the declaration is in scope for the
                // nodes below it that use the same namespace.
                AddDeclaration(oStore, oTree, sPrefix, sUri);
            }
            vDone.emplace_back(std::string(sUri), std::move(sPrefix));
            // Taken anew, because emplace_back may move the vector's elements and `it` pointed at
            // the old end.
            it = vDone.end() - 1;
        }
        // The name is already right, so no new string is kept.
        if (it->second == sOldPrefix)
            return;
        // Points into the old name: from "p:x" it skips 1 + 1 characters to "x", and from a name
        // without a prefix none. With an empty new prefix the node simply uses this tail, which is
        // possible because the old string stays in place.
        const char* pszLocal = oNode.pszName + sOldPrefix.size() + (sOldPrefix.empty() ? 0 : 1);
        oNode.pszName = it->second.empty() ? pszLocal : oStore.Keep(it->second + ':' + pszLocal);
    };
    ForEachElement(oTree, true,
                   [&](Node& oElement)
                   {
                       Rename(oElement);
                       // Rename may add a declaration to `oTree` during this loop. It goes in
                       // front of the ordinary attributes, while the loop stands on one of them,
                       // so the poNext followed here is unaffected.
                       for (Node* poAttribute = oElement.poFirstAttribute; poAttribute != nullptr;
                            poAttribute = poAttribute->poNext)
                       {
                           if (poAttribute->eKind == KindEnum::ATTRIBUTE)
                               Rename(*poAttribute);
                       }
                   });
}

// libxml2's elements and attributes refer to the declaration of their
// namespace: a new namespace name of `oDeclaration` (from `pszOld`) is that
// of every element and attribute below its element that it binds.
void MoveToNewNamespaceName(const Node& oDeclaration, const char* pszOld)
{
    // With <a xmlns:p="u"><p:b/><c xmlns:p="v"><p:d/></c></a>, changing the first declaration to
    // "w" moves p:b to "w". p:d stays in "v", since the search from it meets the nearer
    // declaration first.
    const std::string_view sPrefix = DeclaredPrefix(oDeclaration);
    // The declaration must stand on an element; SetValue calls this only when it has a parent.
    Node& oTop = *oDeclaration.poParent;
    const auto Follow = [&](Node& oNode, const Node& oElement)
    {
        // Prefix and old name alone are not proof: a nearer declaration may bind the same prefix.
        // So the nearest one found from the element must be this very node.
        if (oNode.fInNamespace && PrefixOf(oNode.pszName) == sPrefix &&
            std::strcmp(oNode.pszUri, pszOld) == 0 &&
            FindDeclaration(&oElement, &oTop, sPrefix) == &oDeclaration)
            oNode.pszUri = oDeclaration.pszValue;
    };
    ForEachElement(oTop, true,
                   [&](Node& oElement)
                   {
                       Follow(oElement, oElement);
                       for (Node* poAttribute = oElement.poFirstAttribute; poAttribute != nullptr;
                            poAttribute = poAttribute->poNext)
                       {
                           // The default declaration does not apply to attributes, so for an empty
                           // prefix only elements follow.
                           if (poAttribute->eKind == KindEnum::ATTRIBUTE && !sPrefix.empty())
                               Follow(*poAttribute, oElement);
                       }
                   });
}

// Shared by SetValue and SetAttribute for kinds of node that cannot take the change.
[[noreturn]] void RaiseNoValue()
{
    microsoftdom::Raise(E_FAIL, u"This operation cannot be performed on a node of this type.");
}

// Copies one node and, for an element, its attribute list, but no children and no links to the
// original's surroundings. Names and values are shared with the original, which works because a
// change puts a new string in the node and does not write into the old one.
Node* CopyOne(Store& oStore, const Node& oNode)
{
    Node* const poCopy = oStore.NewNode(oNode.eKind, oNode.pszName, oNode.pszValue);
    poCopy->fInNamespace = oNode.fInNamespace;
    poCopy->pszUri = oNode.pszUri;
    poCopy->fNoNamespaceName = oNode.fNoNamespaceName;
    if (oNode.eKind == KindEnum::ATTRIBUTE)
    {
        std::string sScratch;
        // The value may lie in text children or be joined in `sScratch`, which ends with this
        // block, so the copy gets its own string. It thus starts with a plain value, whatever form
        // the original has.
        poCopy->pszValue = oStore.Keep(GetValue(oNode, sScratch));
        return poCopy;
    }
    if (oNode.eKind != KindEnum::ELEMENT)
        return poCopy;
    Node* poLast = nullptr;
    for (const Node* poAttribute = oNode.poFirstAttribute; poAttribute != nullptr;
         poAttribute = poAttribute->poNext)
    {
        // Goes just one level deep: attributes and declarations have no attribute list of their
        // own.
        Node* const poAttributeCopy = CopyOne(oStore, *poAttribute);
        poAttributeCopy->poParent = poCopy;
        (poLast != nullptr ? poLast->poNext : poCopy->poFirstAttribute) = poAttributeCopy;
        poLast = poAttributeCopy;
    }
    return poCopy;
}

// The copy is in the same store and has no parent. A shallow copy of an element still has its
// attributes.
Node* CopyTree(Store& oStore, const Node& oNode, bool fDeep)
{
    Node* const poCopy = CopyOne(oStore, oNode);
    if (!fDeep || oNode.eKind != KindEnum::ELEMENT)
        return poCopy;
    // Depth-first without recursion: a tree built through the DOM may be
    // deeper than the stack allows.
    const Node* poFrom = oNode.poFirstChild;
    // Kept as the copy of the parent of `poFrom`; both move down and up together, and each new
    // copy is linked below it.
    Node* poInto = poCopy;
    while (poFrom != nullptr)
    {
        Node* const poChild = CopyOne(oStore, *poFrom);
        LinkLast(*poInto, *poChild);
        if (poFrom->eKind == KindEnum::ELEMENT && poFrom->poFirstChild != nullptr)
        {
            poFrom = poFrom->poFirstChild;
            poInto = poChild;
            continue;
        }
        // On the last climb `poFrom` reaches `oNode` while `poInto` goes one above `poCopy`, to
        // null. The break below ends the loop before that is used.
        while (poFrom != &oNode && poFrom->poNext == nullptr)
        {
            poFrom = poFrom->poParent;
            poInto = poInto->poParent;
        }
        if (poFrom == &oNode)
            break;
        poFrom = poFrom->poNext;
    }
    return poCopy;
}

}  // namespace

// Wrappers that stand for "no node" hold null. They can be passed around, and using one through a
// method that calls this raises E_POINTER.
void RequireNode(const Node* poNode)
{
    if (poNode == nullptr)
        microsoftdom::Raise(E_POINTER);
}

// Entity references are left out, so what may hang below one is not shown as its children.
bool ShowsChildren(const Node& oNode)
{
    return oNode.eKind == KindEnum::DOCUMENT || oNode.eKind == KindEnum::ELEMENT ||
           oNode.eKind == KindEnum::ATTRIBUTE;
}

// An attribute keeps its value as a plain string until its children are asked for; then the text
// node is made. From there on the children hold the value and pszValue is no longer read. The flag
// makes a second call do nothing, so the text is not doubled.
void MakeAttributeText(Store& oStore, Node& oAttribute)
{
    if (oAttribute.eKind != KindEnum::ATTRIBUTE || oAttribute.fValueInChildren)
        return;
    Node* const poText = oStore.NewNode(KindEnum::TEXT, nullptr,
                                        oAttribute.pszValue != nullptr ? oAttribute.pszValue : "");
    LinkLast(oAttribute, *poText);
    oAttribute.fValueInChildren = true;
}

// A read that may change the store, as it makes an attribute's text node on first use. The value
// of the attribute stays the same.
Node* GetFirstChild(Store& oStore, Node& oNode)
{
    if (!ShowsChildren(oNode))
        return nullptr;
    MakeAttributeText(oStore, oNode);
    return oNode.poFirstChild;
}

// The result is a view, either of a string in the store or of `sScratch`, so the caller must keep
// the scratch string alive as long as it uses the view. Elements and documents have no value and
// give an empty one.
std::string_view GetValue(const Node& oNode, std::string& sScratch)
{
    switch (oNode.eKind)
    {
        case KindEnum::TEXT:
        case KindEnum::CDATA_SECTION:
        case KindEnum::COMMENT:
        case KindEnum::PROCESSING_INSTRUCTION:
        case KindEnum::NAMESPACE_DECLARATION:
            return oNode.pszValue != nullptr ? oNode.pszValue : "";
        case KindEnum::ATTRIBUTE:
        {
            if (!oNode.fValueInChildren)
                return oNode.pszValue != nullptr ? oNode.pszValue : "";
            const Node* poChild = oNode.poFirstChild;
            // Children were made or set but none is there: the attribute is empty, and pszValue
            // must not be used in their place.
            if (poChild == nullptr)
                return "";
            // The usual case of a single text, answered without copying.
            if (poChild->poNext == nullptr && poChild->eKind == KindEnum::TEXT)
                return poChild->pszValue;
            // A reference to an entity the tree does not know adds nothing.
            sScratch.clear();
            // Text "a", an entity reference and text "b" read as "ab".
            for (; poChild != nullptr; poChild = poChild->poNext)
            {
                if (poChild->eKind == KindEnum::TEXT && poChild->pszValue != nullptr)
                    sScratch += poChild->pszValue;
            }
            return sScratch;
        }
        default:
            return "";
    }
}

// The new text is kept in the store and the node's pointer changes; the old string is not written
// to, as a copy of the node may share it. Elements, documents and entity references raise.
void SetValue(Store& oStore, Node& oNode, std::string_view sValue)
{
    switch (oNode.eKind)
    {
        case KindEnum::TEXT:
        case KindEnum::CDATA_SECTION:
        case KindEnum::COMMENT:
        case KindEnum::PROCESSING_INSTRUCTION:
            oNode.pszValue = oStore.Keep(sValue);
            return;
        case KindEnum::NAMESPACE_DECLARATION:
        {
            // Needed after the change: it picks out the elements and attributes that were in the
            // declaration's old namespace.
            const char* const pszOld = oNode.pszValue;
            oNode.pszValue = oStore.Keep(sValue);
            if (oNode.poParent != nullptr)
                MoveToNewNamespaceName(oNode, pszOld);
            return;
        }
        case KindEnum::ATTRIBUTE:
        {
            if (!oNode.fValueInChildren)
            {
                oNode.pszValue = oStore.Keep(sValue);
                return;
            }
            // A single text child is changed in place, so a wrapper already held on it shows the
            // new value.
            Node* const poText = oNode.poFirstChild;
            if (poText != nullptr && poText->poNext == nullptr && poText->eKind == KindEnum::TEXT)
            {
                poText->pszValue = oStore.Keep(sValue);
                return;
            }
            // The old children leave; wrappers on them keep them.
            while (oNode.poFirstChild != nullptr)
                Unlink(*oNode.poFirstChild);
            LinkLast(oNode, *oStore.NewNode(KindEnum::TEXT, nullptr, oStore.Keep(sValue)));
            return;
        }
        default:
            RaiseNoValue();
    }
}

// Compares the whole name as written, prefix included; the namespace is not looked at, so "p:x"
// and "q:x" differ even when both prefixes mean the same.
Node* FindAttribute(const Node& oElement, std::string_view sName)
{
    if (oElement.eKind != KindEnum::ELEMENT)
        return nullptr;
    // Declarations come first, so that a declaration answers before an
    // attribute of the same name, as in the libxml2 binding.
    for (Node* po = oElement.poFirstAttribute; po != nullptr; po = po->poNext)
    {
        if (sName == po->pszName)
            return po;
    }
    return nullptr;
}

// `sValue` must view a zero-terminated string, because strlen runs on its data; the wrappers here
// pass a std::string or a C string. The name is checked before anything changes, so a refused name
// leaves the element as it was.
void SetAttribute(Store& oStore, Node& oElement, const std::string& sName, std::string_view sValue)
{
    if (oElement.eKind != KindEnum::ELEMENT)
        RaiseNoValue();
    microsoftdom::RequireQualifiedName(sName);
    // The value is taken up to its first 0, as libxml2 takes it.
    sValue = sValue.substr(0, std::min(sValue.size(), std::strlen(sValue.data())));
    // An existing attribute keeps its place and namespace. If the name is that of a declaration,
    // SetValue also moves the nodes that it binds.
    if (Node* po = FindAttribute(oElement, sName))
    {
        SetValue(oStore, *po, sValue);
        return;
    }
    // A prefix declared in scope (or "xml") puts the attribute in its namespace.
    const std::string_view sPrefix = PrefixOf(sName.c_str());
    Node* const poAttribute =
        oStore.NewNode(KindEnum::ATTRIBUTE, oStore.Keep(sName), oStore.Keep(sValue));
    if (sPrefix == "xml")
    {
        poAttribute->pszUri = "http://www.w3.org/XML/1998/namespace";
    }
    else if (!sPrefix.empty() && sPrefix != "xmlns")
    {
        // With no declaration in scope the attribute keeps its full name, such as "p:x", but is in
        // no namespace.
        if (const Node* poDeclaration = FindDeclaration(&oElement, nullptr, sPrefix))
            poAttribute->pszUri = poDeclaration->pszValue;
    }
    poAttribute->fInNamespace = poAttribute->pszUri != nullptr;
    poAttribute->poParent = &oElement;
    // Goes to the very end of the list, hence behind the declarations, as FindDeclaration needs.
    Node** ppo = &oElement.poFirstAttribute;
    while (*ppo != nullptr)
        ppo = &(*ppo)->poNext;
    *ppo = poAttribute;
}

// Moves `oChild` to the end of `oParent`. The tests all come before the first change, so a refused
// call leaves both trees as they were.
void AppendChild(Store& oStore, Node& oParent, Node& oChild, bool fSameDocument)
{
    if (oParent.eKind != KindEnum::ELEMENT || oChild.eKind == KindEnum::NAMESPACE_DECLARATION)
        microsoftdom::Raise(E_FAIL, u"This node cannot hold children of this kind.");
    if (!IsLinkableChild(oChild))
        microsoftdom::Raise(E_FAIL, u"A node of this kind cannot be inserted as a child.");
    // A node and its strings live in the store that made them, so linking it into another store's
    // tree would tie it to memory with a different lifetime.
    if (!fSameDocument)
        microsoftdom::Raise(E_FAIL, u"The node belongs to another document.");
    // Without this test a node could become its own ancestor, and the walks that climb by poParent
    // would not end.
    for (const Node* po = &oParent; po != nullptr; po = po->poParent)
    {
        if (po == &oChild)
            microsoftdom::Raise(E_FAIL,
                                u"A node cannot be inserted into itself or its own descendant.");
    }
    // A child that already has a place, even in the same parent, leaves it first; appending is
    // thus a move and not a copy.
    Unlink(oChild);
    LinkLast(oParent, oChild);
    // Only after linking, since the search for declarations climbs from the child through its new
    // ancestors.
    Reconcile(oStore, oChild);
}

void RemoveChild(Store& oStore, Node& oParent, Node& oChild)
{
    // Attributes and declarations also name their element as poParent, so comparing parents is not
    // enough to tell a child.
    if (oParent.eKind == KindEnum::NAMESPACE_DECLARATION ||
        oChild.eKind == KindEnum::NAMESPACE_DECLARATION || oChild.eKind == KindEnum::ATTRIBUTE ||
        oChild.poParent != &oParent)
        microsoftdom::Raise(E_INVALIDARG, u"The node is not a child of this node.");
    Unlink(oChild);
    // The child now has no ancestors, so what it took from them is declared on it. Removing p:b
    // from <a xmlns:p="u"> finds no declaration, sees that p is free and adds xmlns:p="u" to p:b,
    // whose name stays.
    Reconcile(oStore, oChild);
}

// libxml2 gives the copy of an element the namespace that its prefix names
// where the copy stands: the nearest declaration of the prefix in the copy,
// or an enclosing element of the copy with that prefix. An original bound to
// a declaration that a nearer one of its prefix hides (as a move's
// reconciliation leaves it) makes a copy in the namespace of the nearer one.
void TakeNamespacesOfPrefixes(Node& oTop)
{
    ForEachElement(
        oTop, true,
        [&](Node& oElement)
        {
            if (!oElement.fInNamespace)
                return;
            const std::string_view sPrefix = PrefixOf(oElement.pszName);
            if (sPrefix == "xml")
                return;
            // Looks at one level at a time, the declarations of an element before its own prefix,
            // so the nearest of either kind decides.
            for (const Node* po = &oElement; po != nullptr && po->eKind == KindEnum::ELEMENT;
                 po = po->poParent)
            {
                if (const Node* poDeclaration = FindDeclaration(po, po, sPrefix))
                {
                    // A declaration that names no namespace still ends the search, but the element
                    // keeps the one it was copied with.
                    if (!poDeclaration->fNoNamespaceName && *poDeclaration->pszValue != 0)
                        oElement.pszUri = poDeclaration->pszValue;
                    return;
                }
                // Parents are visited before their children, so the namespace taken from an
                // enclosing element is already settled.
                if (po != &oElement && po->fInNamespace && PrefixOf(po->pszName) == sPrefix)
                {
                    oElement.pszUri = po->pszUri;
                    return;
                }
                if (po == &oTop)
                    return;
            }
        });
}

// The copy is made in the same store, belongs to no parent and has to be appended to appear in the
// tree. Declarations and attributes are treated apart because a copy of one alone has no element
// to take a namespace from.
Node* CloneNode(Store& oStore, const Node& oNode, bool fDeep)
{
    if (oNode.eKind == KindEnum::NAMESPACE_DECLARATION)
    {
        // A declaration copied on its own is an attribute of that name that
        // holds the namespace name as its text.
        Node* const poCopy = oStore.NewNode(KindEnum::ATTRIBUTE, oNode.pszName, oNode.pszValue);
        if (oNode.pszValue == nullptr || *oNode.pszValue == 0)
            poCopy->fValueInChildren = true;  // and no children, as libxml2 gives it none
        return poCopy;
    }
    if (oNode.eKind == KindEnum::ATTRIBUTE)
    {
        // libxml2 copies an attribute alone without its namespace: the copy
        // is named by its local name.
        Node* const poCopy = CopyOne(oStore, oNode);
        // For "p:x" the copy's name becomes the tail "x" of the original's string, with no new
        // string kept.
        if (oNode.fInNamespace)
        {
            const std::string_view sPrefix = PrefixOf(oNode.pszName);
            poCopy->pszName = oNode.pszName + sPrefix.size() + (sPrefix.empty() ? 0 : 1);
        }
        poCopy->fInNamespace = false;
        poCopy->pszUri = nullptr;
        return poCopy;
    }
    if (oNode.eKind == KindEnum::DOCUMENT)
        microsoftdom::Raise(E_FAIL, u"A node of this kind cannot be copied.");
    std::vector<Needed> vNeeded;
    // Read from the original. The declarations noted here are added last, so
    // TakeNamespacesOfPrefixes sees only those that were copied with the subtree.
    CollectNeeded(oNode, fDeep, vNeeded);
    Node* const poCopy = CopyTree(oStore, oNode, fDeep);
    TakeNamespacesOfPrefixes(*poCopy);
    DeclareNeeded(oStore, *poCopy, vNeeded);
    return poCopy;
}

}  // namespace blockdom

using namespace blockdom;

namespace
{

// The text as libxml2 keeps it: UTF-8 up to the first 0.
std::string ToStored(const CVString& s)
{
    // Node strings are read back as C strings, so the text is cut here: "ab", a 0 and "c" are kept
    // as "ab".
    std::string sUtf8 = microsoftdom::ToEngine(s);
    sUtf8.resize(std::strlen(sUtf8.c_str()));
    return sUtf8;
}

}  // namespace

// ---- The document

BlockDomDocument::~BlockDomDocument() = default;

// A document without a root element gives a wrapper on null and not a null pointer; using it
// raises through RequireNode. A document without a store raises at once.
std::unique_ptr<XmlDomElement> BlockDomDocument::getDocumentElement() const
{
    const StoreRef& oStore = m_poSlot->oStore;
    if (oStore.Get() == nullptr)
        microsoftdom::Raise(E_POINTER);
    return std::make_unique<BlockDomElement>(oStore, oStore.Get()->GetRoot());
}

std::unique_ptr<XmlDomElement> BlockDomDocument::createElement(const CVString& sTagName)
{
    // Checked here as the whole string. createElementUtf8 gets a C string, and its own test would
    // see nothing after a 0 in the name.
    const std::string sName = microsoftdom::ToEngine(sTagName);
    microsoftdom::RequireQualifiedName(sName);
    return createElementUtf8(sName.c_str());
}

std::unique_ptr<XmlDomText> BlockDomDocument::createTextNode(const CVString& sText)
{
    return createTextNodeUtf8(ToStored(sText).c_str());
}

std::unique_ptr<XmlDomElement> BlockDomDocument::createElementUtf8(const char* pszTagName)
{
    const StoreRef& oStore = m_poSlot->oStore;
    if (oStore.Get() == nullptr)
        microsoftdom::Raise(E_POINTER);
    microsoftdom::RequireQualifiedName(pszTagName);
    // The element stands in no tree and is given no namespace, even if its name has a prefix. It
    // is reachable through the wrapper until it is appended.
    return std::make_unique<BlockDomElement>(
        oStore,
        oStore.Get()->NewNode(KindEnum::ELEMENT, oStore.Get()->KeepName(pszTagName), nullptr));
}

std::unique_ptr<XmlDomText> BlockDomDocument::createTextNodeUtf8(const char* pszText)
{
    const StoreRef& oStore = m_poSlot->oStore;
    if (oStore.Get() == nullptr)
        microsoftdom::Raise(E_POINTER);
    return std::make_unique<BlockDomText>(
        oStore, oStore.Get()->NewNode(KindEnum::TEXT, nullptr, oStore.Get()->Keep(pszText)));
}

// ---- The element

BlockDomElement::~BlockDomElement() = default;

// Both wrappers refer to the same node, so a change through one shows in the other. An empty
// element gives an empty node without raising.
std::unique_ptr<XmlDomNode> BlockDomElement::getAsNode() const
{
    return std::make_unique<BlockDomNode>(m_oStore, m_poNode);
}

void BlockDomElement::setAttribute(const CVString& sName, const CVString& sValue)
{
    RequireNode(m_poNode);
    SetAttribute(*m_oStore.Get(), *m_poNode, microsoftdom::ToEngine(sName),
                 microsoftdom::ToEngine(sValue));
}

void BlockDomElement::setAttributeUtf8(const char* pszName, const char* pszValue)
{
    RequireNode(m_poNode);
    SetAttribute(*m_oStore.Get(), *m_poNode, pszName, pszValue);
}

void BlockDomElement::appendText(XmlDomText& oText)
{
    // The exact type is tested before the downcast. A text of another binding is ignored without
    // an error.
    if (typeid(oText) != typeid(BlockDomText))
        return;
    const auto& oBlockText = static_cast<BlockDomText&>(oText);
    RequireNode(m_poNode);
    RequireNode(oBlockText.GetNode());
    // Two wrappers belong to one document when they hold the same store.
    AppendChild(*m_oStore.Get(), *m_poNode, *oBlockText.GetNode(),
                oBlockText.GetStore().Get() == m_oStore.Get());
}

std::unique_ptr<XmlDomElement> BlockDomElement::appendElement(XmlDomElement& oChild)
{
    // A foreign element is answered with an empty wrapper; the tree does not change.
    if (typeid(oChild) != typeid(BlockDomElement))
        return std::make_unique<BlockDomElement>();
    const auto& oBlockChild = static_cast<BlockDomElement&>(oChild);
    RequireNode(m_poNode);
    RequireNode(oBlockChild.m_poNode);
    AppendChild(*m_oStore.Get(), *m_poNode, *oBlockChild.m_poNode,
                oBlockChild.m_oStore.Get() == m_oStore.Get());
    return std::make_unique<BlockDomElement>(m_oStore, oBlockChild.m_poNode);
}

BlockDomText::~BlockDomText() = default;

// ---- The node

BlockDomNode::~BlockDomNode() = default;

// Counts by walking the list, so the cost grows with the number of children. An attribute with a
// plain value counts 1, as GetFirstChild makes its text node.
LONG BlockDomNode::getNumberOfChildNodes() const
{
    RequireNode(m_poNode);
    LONG lCount = 0;
    for (const Node* po = GetFirstChild(*m_oStore.Get(), *m_poNode); po != nullptr; po = po->poNext)
        ++lCount;
    return lCount;
}

bool BlockDomNode::ReadNameUtf8(std::string_view& sName) const
{
    RequireNode(m_poNode);
    // Kinds without a name of their own get the fixed DOM names. These must be caught before the
    // default, because a text node is made with a null pszName, from which no view can be built.
    switch (m_poNode->eKind)
    {
        case KindEnum::TEXT:
            sName = "#text";
            break;
        case KindEnum::CDATA_SECTION:
            sName = "#cdata-section";
            break;
        case KindEnum::COMMENT:
            sName = "#comment";
            break;
        case KindEnum::DOCUMENT:
            sName = "#document";
            break;
        default:
            sName = m_poNode->pszName;
    }
    return true;
}

CVString BlockDomNode::getNodeName() const
{
    std::string_view sName;
    ReadNameUtf8(sName);
    return microsoftdom::FromEngine(sName);
}

bool BlockDomNode::ReadValueUtf8(std::string_view& sValue, std::string& sScratch) const
{
    RequireNode(m_poNode);
    sValue = GetValue(*m_poNode, sScratch);
    return true;
}

// Converted while `sScratch` still exists, as the view may point into it.
CVString BlockDomNode::getNodeValue() const
{
    std::string sScratch;
    std::string_view sValue;
    ReadValueUtf8(sValue, sScratch);
    return microsoftdom::FromEngine(sValue);
}

// Cut at the first 0 by ToStored, like the text of createTextNode.
void BlockDomNode::setNodeValue(const CVString& sValue)
{
    RequireNode(m_poNode);
    SetValue(*m_oStore.Get(), *m_poNode, ToStored(sValue));
}

// No child is answered with an empty wrapper, never with a null pointer.
std::unique_ptr<XmlDomNode> BlockDomNode::getFirstChild() const
{
    RequireNode(m_poNode);
    Node* const poChild = GetFirstChild(*m_oStore.Get(), *m_poNode);
    if (poChild == nullptr)
        return std::make_unique<BlockDomNode>();
    return std::make_unique<BlockDomNode>(m_oStore, poChild);
}

std::unique_ptr<XmlDomNode> BlockDomNode::getNextSibling() const
{
    RequireNode(m_poNode);
    // The poNext of an attribute or declaration leads to the next attribute of the element, which
    // is not a sibling in the DOM's sense.
    if (m_poNode->eKind == KindEnum::ATTRIBUTE ||
        m_poNode->eKind == KindEnum::NAMESPACE_DECLARATION || m_poNode->poNext == nullptr)
        return std::make_unique<BlockDomNode>();
    return std::make_unique<BlockDomNode>(m_oStore, m_poNode->poNext);
}

// Joins the direct text and CDATA children only: for <a>x<b>y</b>z</a> it adds "x" and "z". A node
// that is not an element adds nothing, and the join then decides `fFound`.
bool BlockDomNode::ReadElementTextUtf8(bool& fFound, std::string_view& sText,
                                       std::string& sScratch) const
{
    RequireNode(m_poNode);
    xmlparser::ElementTextJoin oJoin(sText, sScratch);
    if (m_poNode->eKind == KindEnum::ELEMENT)
        for (const Node* po = m_poNode->poFirstChild; po != nullptr; po = po->poNext)
            if (po->eKind == KindEnum::TEXT || po->eKind == KindEnum::CDATA_SECTION)
                oJoin.Add(po->pszValue != nullptr ? po->pszValue : "");
    fFound = oJoin.Found();
    return true;
}

// Steps like getNextSibling but reuses this wrapper, which saves an allocation in loops. Past the
// last sibling the wrapper becomes empty and lets go of the store; a further step then raises.
bool BlockDomNode::MoveToNextSiblingInPlace()
{
    RequireNode(m_poNode);
    if (m_poNode->eKind == KindEnum::ATTRIBUTE ||
        m_poNode->eKind == KindEnum::NAMESPACE_DECLARATION || m_poNode->poNext == nullptr)
    {
        m_poNode = nullptr;
        m_oStore = StoreRef();
    }
    else
    {
        m_poNode = m_poNode->poNext;
    }
    return true;
}

std::unique_ptr<XmlDomNamedNodeMap> BlockDomNode::getAttributes() const
{
    RequireNode(m_poNode);
    // The map without an element has length 0 and gives empty names and values, but getNamedItem
    // on it raises.
    if (m_poNode->eKind != KindEnum::ELEMENT)
        return std::make_unique<BlockDomNamedNodeMap>();
    return std::make_unique<BlockDomNamedNodeMap>(m_oStore, m_poNode);
}

// Does not raise on an empty wrapper. False means that this node has no attributes to ask for;
// true with `fFound` false means that an element lacks this one. `sValue` is set only when found
// and may point into `sScratch`.
bool BlockDomNode::ReadAttributeUtf8(std::string_view sName, bool& fFound, std::string_view& sValue,
                                     std::string& sScratch) const
{
    if (m_poNode == nullptr || m_poNode->eKind != KindEnum::ELEMENT)
        return false;
    const Node* const poAttribute = FindAttribute(*m_poNode, sName);
    fFound = poAttribute != nullptr;
    if (fFound)
        sValue = GetValue(*poAttribute, sScratch);
    return true;
}

// Two kinds of "nothing": null for a node that cannot have child elements, and an empty wrapper
// when the children were searched without a match. Only direct children are looked at.
std::unique_ptr<XmlDomNode> BlockDomNode::FindChildElementUtf8(std::string_view sName) const
{
    RequireNode(m_poNode);
    if (m_poNode->eKind != KindEnum::ELEMENT && m_poNode->eKind != KindEnum::DOCUMENT)
        return nullptr;
    for (Node* po = m_poNode->poFirstChild; po != nullptr; po = po->poNext)
    {
        if (po->eKind == KindEnum::ELEMENT && sName == po->pszName)
            return std::make_unique<BlockDomNode>(m_oStore, po);
    }
    return std::make_unique<BlockDomNode>();
}

// `iRemaining` is how many matches to pass over, and it is counted down in the caller's variable.
// With <r><x><x/></x><x/></r> and 1, the first x brings it to 0, the x inside is not visited, and
// the last x is returned.
std::unique_ptr<XmlDomNode> BlockDomNode::FindElementRecursiveUtf8(std::string_view sName,
                                                                   int& iRemaining) const
{
    RequireNode(m_poNode);
    if (!ShowsChildren(*m_poNode) || m_poNode->poFirstChild == nullptr)
        return std::make_unique<BlockDomNode>();
    // The names of a parsed tree's elements, and of those the DOM makes, are
    // in the parse's dictionary: a name without a prefix that it lacks names
    // no element below, and the descent is spared.
    xmlDictPtr pDict = m_oStore.Get()->GetDictionary();
    // xmlDictExists takes the length as an int, so a longer name must not reach the cast.
    if (pDict != nullptr && sName.find(':') == std::string_view::npos &&
        sName.size() <= static_cast<std::size_t>(INT_MAX) &&
        xmlDictExists(pDict, reinterpret_cast<const xmlChar*>(sName.data()),
                      static_cast<int>(sName.size())) == nullptr)
        return std::make_unique<BlockDomNode>();
    Node* po = m_poNode->poFirstChild;
    for (;;)
    {
        if (po->eKind == KindEnum::ELEMENT)
        {
            if (sName == po->pszName)
            {
                if (iRemaining == 0)
                    return std::make_unique<BlockDomNode>(m_oStore, po);
                --iRemaining;  // and its subtree is passed over
            }
            else if (po->poFirstChild != nullptr)
            {
                po = po->poFirstChild;
                continue;
            }
        }
        // Climbs until there is a next sibling. Reaching the start node ends the search before its
        // own siblings would be looked at.
        while (po->poNext == nullptr)
        {
            po = po->poParent;
            if (po == m_poNode || po == nullptr)
                return std::make_unique<BlockDomNode>();
        }
        po = po->poNext;
    }
}

// A null `psName` counts each element. Unlike FindElementRecursiveUtf8 it also goes into elements
// that match: <r><x><x/></x><x/></r> has 3 of name x with `fRecursive` and 2 without.
bool BlockDomNode::CountElementsUtf8(const std::string_view* psName, bool fRecursive,
                                     LONG& lCount) const
{
    RequireNode(m_poNode);
    lCount = 0;
    if (!ShowsChildren(*m_poNode) || m_poNode->eKind == KindEnum::ATTRIBUTE ||
        m_poNode->poFirstChild == nullptr)
        return true;
    const Node* po = m_poNode->poFirstChild;
    for (;;)
    {
        if (po->eKind == KindEnum::ELEMENT)
        {
            if (psName == nullptr || *psName == po->pszName)
                ++lCount;
            if (fRecursive && po->poFirstChild != nullptr)
            {
                po = po->poFirstChild;
                continue;
            }
        }
        while (po->poNext == nullptr)
        {
            po = po->poParent;
            if (po == m_poNode || po == nullptr)
                return true;
        }
        po = po->poNext;
    }
}

bool BlockDomNode::isElement() const
{
    RequireNode(m_poNode);
    return m_poNode->eKind == KindEnum::ELEMENT;
}

// Gives an empty text for each node, and does not raise on an empty wrapper.
CVString BlockDomNode::getAuxiliaryText() const
{
    return CVString();
}

bool BlockDomNode::isText() const
{
    RequireNode(m_poNode);
    // CDATA sections do not count as text here, although ReadElementTextUtf8 joins them.
    return m_poNode->eKind == KindEnum::TEXT;
}

// The returned wrapper is on the same node that was passed in, now in its new place; `oChild`
// stays usable.
std::unique_ptr<XmlDomNode> BlockDomNode::appendChild(XmlDomNode& oChild)
{
    if (typeid(oChild) != typeid(BlockDomNode))
        return std::make_unique<BlockDomNode>();
    const auto& oBlockChild = static_cast<BlockDomNode&>(oChild);
    RequireNode(m_poNode);
    RequireNode(oBlockChild.m_poNode);
    AppendChild(*m_oStore.Get(), *m_poNode, *oBlockChild.m_poNode,
                oBlockChild.m_oStore.Get() == m_oStore.Get());
    return std::make_unique<BlockDomNode>(oBlockChild.m_oStore, oBlockChild.m_poNode);
}

// The removed node is not recycled, so both `oChild` and the returned wrapper still refer to it
// and it can be appended again.
std::unique_ptr<XmlDomNode> BlockDomNode::removeChild(XmlDomNode& oChild)
{
    if (typeid(oChild) != typeid(BlockDomNode))
        return std::make_unique<BlockDomNode>();
    const auto& oBlockChild = static_cast<BlockDomNode&>(oChild);
    RequireNode(m_poNode);
    RequireNode(oBlockChild.m_poNode);
    RemoveChild(*m_oStore.Get(), *m_poNode, *oBlockChild.m_poNode);
    return std::make_unique<BlockDomNode>(oBlockChild.m_oStore, oBlockChild.m_poNode);
}

std::unique_ptr<XmlDomNode> BlockDomNode::cloneNode(bool bDeep) const
{
    RequireNode(m_poNode);
    // The copy shares the store, so it can be appended to this document without another step.
    return std::make_unique<BlockDomNode>(m_oStore, CloneNode(*m_oStore.Get(), *m_poNode, bDeep));
}

std::unique_ptr<XmlDomNode> BlockDomNode::createEmptyNode() const
{
    return std::make_unique<BlockDomNode>();
}

// ---- The attributes

BlockDomNamedNodeMap::~BlockDomNamedNodeMap() = default;

// A name that cannot be converted is treated as one that no attribute has. `m_poElement` must not
// be null; the callers test it first.
Node* BlockDomNamedNodeMap::Find(const CVString& sName) const
{
    std::string sEngineName;
    if (!microsoftdom::ToEngineName(sName.GetString(), sEngineName))
        return nullptr;
    return FindAttribute(*m_poElement, sEngineName);
}

std::unique_ptr<XmlDomNode> BlockDomNamedNodeMap::getNamedItem(const CVString& sName) const
{
    RequireNode(m_poElement);
    Node* const po = Find(sName);
    if (po == nullptr)
        return std::make_unique<BlockDomNode>();
    return std::make_unique<BlockDomNode>(m_oStore, po);
}

// Namespace declarations are in the same list and are counted too, so the positions used by
// getNameAt include them.
LONG BlockDomNamedNodeMap::getLength() const
{
    if (m_poElement == nullptr)
        return 0;
    LONG lCount = 0;
    for (const Node* po = m_poElement->poFirstAttribute; po != nullptr; po = po->poNext)
        ++lCount;
    return lCount;
}

// Walks the list from the start for each index. Past the end, or without an element, the name is
// empty.
CVString BlockDomNamedNodeMap::getNameAt(unsigned uiIndex) const
{
    if (m_poElement == nullptr)
        return CVString();
    unsigned uiAt = 0;
    for (const Node* po = m_poElement->poFirstAttribute; po != nullptr; po = po->poNext)
    {
        if (uiAt++ == uiIndex)
            return microsoftdom::FromEngine(po->pszName);
    }
    return CVString();
}

// Does not tell a missing attribute from one with an empty value; getNamedItem does.
CVString BlockDomNamedNodeMap::getValueOf(const CVString& sName) const
{
    if (m_poElement == nullptr || sName.IsBlank())
        return CVString();
    const Node* const po = Find(sName);
    if (po == nullptr)
        return CVString();
    std::string sScratch;
    return microsoftdom::FromEngine(GetValue(*po, sScratch));
}

// Goes through the name, so an index past the end becomes a blank name and gives an empty value.
CVString BlockDomNamedNodeMap::getValueAt(unsigned uiIndex) const
{
    return getValueOf(getNameAt(uiIndex));
}

bool BlockDomNamedNodeMap::getNameAndValueAt(unsigned uiIndex, CVString& sName,
                                             CVString& sValue) const
{
    sName = getNameAt(uiIndex);
    sValue = getValueOf(sName);
    // False past the last attribute, so a caller can count up until it gets false without asking
    // for the length.
    return !sName.IsBlank();
}

bool BlockDomNamedNodeMap::hasItems() const
{
    return getLength() > 0;
}
