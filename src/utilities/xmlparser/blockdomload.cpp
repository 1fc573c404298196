// The parse of the DOM binding that keeps its tree in blocks: libxml2's
// tokenizer and SAX2 events, under the load's own rules, fill the tree that
// libxml2's tree builder would have built, with the white-space rule and the
// refusal of unwritable names of `xmlengine::LoadDocument` applied as it goes.
#include "utilities/xmlparser/blockdom_internal.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <new>
#include <vector>

namespace blockdom
{
namespace
{

bool IsNcName(const xmlChar* psz)
{
    return psz != nullptr && *psz != 0 && xmlStrchr(psz, ':') == nullptr;
}

bool IsBlank(std::string_view s)
{
    for (const char ch : s)
    {
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n')
            return false;
    }
    return true;
}

bool IsXmlPrefix(const xmlChar* pszPrefix)
{
    return pszPrefix != nullptr && xmlStrEqual(pszPrefix, BAD_CAST "xml");
}

// Whether `oElement` declares prefix `pszPrefix` (null: the default
// namespace). A prefix declared with no namespace name (which only the
// builder's own declarations for an entity's content have) binds nothing.
bool Declares(const Node& oElement, const xmlChar* pszPrefix)
{
    for (const Node* po = oElement.poFirstAttribute;
         po != nullptr && po->eKind == KindEnum::NAMESPACE_DECLARATION; po = po->poNext)
    {
        const char* pszName = po->pszName;
        if (pszPrefix == nullptr
                ? std::strcmp(pszName, "xmlns") == 0
                : (*po->pszValue != 0 && std::strncmp(pszName, "xmlns:", 6) == 0 &&
                   std::strcmp(pszName + 6, reinterpret_cast<const char*>(pszPrefix)) == 0))
            return true;
    }
    return false;
}

class Builder;
thread_local Builder* t_poBuilder = nullptr;

// Builds the tree from the events of one parse. libxml2 parses the content
// of an entity at each reference in a context of its own that shares the
// handler block; the builder keeps those contexts as frames, because
// libxml2's tree builder sees only the nodes of the entity inside them: a
// CDATA section that starts an entity's content is not joined to one before
// the reference, and the prefixes used in an entity's content resolve only
// against the declarations made inside it.
class Builder final
{
public:
    explicit Builder(Store& oStore) : m_oStore(oStore)
    {
        m_vOpen.push_back({&oStore.GetDocument(), false, 0});
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    bool IsRefused() const noexcept { return m_fRefused || m_vOpen.size() != 1; }

    static void Prepare(xmlParserCtxtPtr pContext, void* pvData)
    {
        auto* const po = static_cast<Builder*>(pvData);
        po->m_pSax = pContext->sax;
        po->m_vFrames.push_back({pContext, 1, nullptr});
        po->m_oStore.KeepDictionary(pContext->dict);
        xmlSAXHandlerPtr pSax = pContext->sax;
        pSax->startElementNs = &OnStartElementNs;
        pSax->endElementNs = &OnEndElementNs;
        // The same handler for both, as libxml2's own: white space is then
        // never told apart as ignorable.
        pSax->characters = &OnCharacters;
        pSax->ignorableWhitespace = &OnCharacters;
        pSax->cdataBlock = &OnCdataBlock;
        pSax->comment = &OnComment;
        pSax->processingInstruction = &OnProcessingInstruction;
        pSax->getEntity = &OnGetEntity;
        pSax->reference = &OnReference;
    }

private:
    struct Open
    {
        Node* poNode;
        bool fPreserve;      ///< under xml:space="preserve"
        std::size_t cBlank;  ///< white-space texts among the children
    };
    struct Frame
    {
        void* pvContext;
        std::size_t cOpenAtStart;  ///< elements open when the frame began
        Node* poLastAtStart;       ///< the last child of the open element then
    };

    // Runs one handler's work; memory exhaustion stops the parse, since no
    // exception may pass through libxml2.
    template <typename Work>
    static void Run(void* pvContext, Work&& fnWork)
    {
        Builder* const po = Find(pvContext);
        if (po == nullptr || po->m_fOutOfMemory)
            return;
        try
        {
            fnWork(*po);
        }
        catch (const std::bad_alloc&)
        {
            po->m_fOutOfMemory = true;
            xmlStopParser(static_cast<xmlParserCtxtPtr>(po->m_vFrames.front().pvContext));
        }
    }

    static Builder* Find(void* pvContext)
    {
        Builder* const po = t_poBuilder;
        const auto* pContext = static_cast<const xmlParserCtxt*>(pvContext);
        if (po == nullptr || pContext == nullptr || pContext->sax != po->m_pSax)
            return nullptr;
        return po;
    }

    Node& Parent() { return *m_vOpen.back().poNode; }

    void PushFrame(void* pvContext)
    {
        m_vFrames.push_back({pvContext, m_vOpen.size(), Parent().poLastChild});
    }

    // Makes the frame of `pvContext` the current one: the frames above it
    // have ended; a context not seen yet begins one.
    void Enter(void* pvContext)
    {
        if (m_pvReferrer != nullptr)
        {
            void* const pvReferrer = std::exchange(m_pvReferrer, nullptr);
            std::size_t i = m_vFrames.size();
            while (i > 1 && m_vFrames[i - 1].pvContext != pvReferrer)
                --i;
            if (m_vFrames[i - 1].pvContext == pvReferrer)
                m_vFrames.resize(i);
            else
                PushFrame(pvReferrer);
            if (pvContext != pvReferrer)
                PushFrame(pvContext);
            return;
        }
        if (m_vFrames.back().pvContext == pvContext)
            return;
        for (std::size_t i = m_vFrames.size() - 1; i > 0; --i)
        {
            if (m_vFrames[i - 1].pvContext == pvContext)
            {
                m_vFrames.resize(i);
                return;
            }
        }
        PushFrame(pvContext);
    }

    bool InEntity() const { return m_vFrames.size() > 1; }

    // Whether the prefix is declared on the open elements of the current
    // frame or on `oElement`.
    bool DeclaredInFrame(const Node& oElement, const xmlChar* pszPrefix) const
    {
        if (Declares(oElement, pszPrefix))
            return true;
        for (std::size_t i = m_vOpen.size(); i > m_vFrames.back().cOpenAtStart; --i)
        {
            if (Declares(*m_vOpen[i - 1].poNode, pszPrefix))
                return true;
        }
        return false;
    }

    void Link(Node& oChild)
    {
        Node& oParent = Parent();
        oChild.poParent = &oParent;
        oChild.poPrevious = oParent.poLastChild;
        (oParent.poLastChild != nullptr ? oParent.poLastChild->poNext : oParent.poFirstChild) =
            &oChild;
        oParent.poLastChild = &oChild;
    }

    void Flush()
    {
        if (m_poPending == nullptr)
            return;
        m_poPending->pszValue = m_oStore.Keep(m_sPending);
        if (m_poPending->eKind == KindEnum::TEXT && IsBlank(m_sPending))
        {
            m_poPending->fBlank = true;
            ++m_vOpen.back().cBlank;
        }
        m_poPending = nullptr;
    }

    void AddText(KindEnum eKind, const xmlChar* pch, int cch)
    {
        if (m_vOpen.size() == 1 || cch < 0)
            return;  // libxml2 keeps no text outside the document element
        Node* const poLast = Parent().poLastChild;
        bool fJoin = poLast != nullptr && poLast == m_poPending && poLast->eKind == eKind;
        if (fJoin && eKind == KindEnum::CDATA_SECTION && InEntity() &&
            m_vOpen.size() == m_vFrames.back().cOpenAtStart &&
            poLast == m_vFrames.back().poLastAtStart)
            fJoin = false;
        if (!fJoin)
        {
            Flush();
            m_poPending = m_oStore.NewNode(eKind, nullptr, nullptr);
            Link(*m_poPending);
            m_sPending.clear();
        }
        m_sPending.append(reinterpret_cast<const char*>(pch), static_cast<std::size_t>(cch));
    }

    // A namespace name kept with the document; the last one is kept once
    // for the elements that follow in the same namespace.
    const char* KeepUri(const xmlChar* pszUri)
    {
        if (pszUri == nullptr)
            return nullptr;
        const auto* psz = reinterpret_cast<const char*>(pszUri);
        if (m_pszLastUri == nullptr || std::strcmp(m_pszLastUri, psz) != 0)
            m_pszLastUri = m_oStore.Keep(psz);
        return m_pszLastUri;
    }

    const char* QualifiedName(const xmlChar* pszPrefix, const xmlChar* pszLocal)
    {
        const xmlChar* psz = xmlDictQLookup(m_oStore.GetDictionary(), pszPrefix, pszLocal);
        if (psz == nullptr)
            throw std::bad_alloc();
        return reinterpret_cast<const char*>(psz);
    }

    void AddAttribute(Node& oElement, Node*& rpoLast, Node& oAttribute)
    {
        oAttribute.poParent = &oElement;
        (rpoLast != nullptr ? rpoLast->poNext : oElement.poFirstAttribute) = &oAttribute;
        rpoLast = &oAttribute;
    }

    void StartElement(void* pvContext, const xmlChar* pszLocal, const xmlChar* pszPrefix,
                      const xmlChar* pszUri, int nNamespaces, const xmlChar** ppszNamespaces,
                      int nAttributes, int nDefaulted, const xmlChar** ppszAttributes)
    {
        Enter(pvContext);
        Flush();
        if (!IsNcName(pszLocal) || (pszPrefix != nullptr && pszUri == nullptr))
            m_fRefused = true;  // a name libxml2 would keep with its colon
        Node* const poElement =
            m_oStore.NewNode(KindEnum::ELEMENT, reinterpret_cast<const char*>(pszLocal), nullptr);
        poElement->pszUri = KeepUri(pszUri);
        Node* poLastAttribute = nullptr;
        for (int i = 0; i < nNamespaces; ++i)
        {
            const xmlChar* pszNsPrefix = ppszNamespaces[2 * i];
            const xmlChar* pszNsUri = ppszNamespaces[2 * i + 1];
            if (IsXmlPrefix(pszNsPrefix))
                continue;  // the XML namespace is never declared in the tree
            Node* const poDeclaration = m_oStore.NewNode(
                KindEnum::NAMESPACE_DECLARATION,
                pszNsPrefix != nullptr ? QualifiedName(BAD_CAST "xmlns", pszNsPrefix) : "xmlns",
                m_oStore.Keep(pszNsUri != nullptr ? reinterpret_cast<const char*>(pszNsUri) : ""));
            AddAttribute(*poElement, poLastAttribute, *poDeclaration);
        }
        // In an entity's content a namespace declared outside it is not in
        // reach of libxml2's tree builder, which declares the prefix on the
        // element with no namespace name, and leaves the element (and its
        // attributes of that prefix) out of any namespace.
        if (pszUri != nullptr && InEntity() && !IsXmlPrefix(pszPrefix) &&
            !DeclaredInFrame(*poElement, pszPrefix))
        {
            Node* const poDeclaration = m_oStore.NewNode(
                KindEnum::NAMESPACE_DECLARATION,
                pszPrefix != nullptr ? QualifiedName(BAD_CAST "xmlns", pszPrefix) : "xmlns", "");
            poDeclaration->fNoNamespaceName = true;
            AddAttribute(*poElement, poLastAttribute, *poDeclaration);
            poElement->pszUri = nullptr;
        }
        else if (pszPrefix != nullptr)
        {
            poElement->pszName = QualifiedName(pszPrefix, pszLocal);
        }
        poElement->fInNamespace = poElement->pszUri != nullptr;
        bool fPreserve = m_vOpen.back().fPreserve;
        bool fSpaceSeen = false;
        if (nDefaulted != 0 &&
            (static_cast<xmlParserCtxtPtr>(pvContext)->loadsubset & XML_COMPLETE_ATTRS) == 0)
            nAttributes -= nDefaulted;
        for (int i = 0; i < nAttributes; ++i)
        {
            const xmlChar** ppsz = ppszAttributes + 5 * i;
            const xmlChar* pszAttributeLocal = ppsz[0];
            const xmlChar* pszAttributePrefix = ppsz[1];
            const std::string_view sValue(reinterpret_cast<const char*>(ppsz[3]),
                                          static_cast<std::size_t>(ppsz[4] - ppsz[3]));
            if (!IsNcName(pszAttributeLocal) ||
                (pszAttributePrefix != nullptr && ppsz[2] == nullptr))
                m_fRefused = true;
            const char* pszAttributeName = reinterpret_cast<const char*>(pszAttributeLocal);
            bool fInNamespace = false;
            if (pszAttributePrefix != nullptr &&
                (!InEntity() || IsXmlPrefix(pszAttributePrefix) || ppsz[2] == nullptr ||
                 DeclaredInFrame(*poElement, pszAttributePrefix)))
            {
                pszAttributeName = QualifiedName(pszAttributePrefix, pszAttributeLocal);
                fInNamespace = ppsz[2] != nullptr;
            }
            Node* const poAttribute =
                m_oStore.NewNode(KindEnum::ATTRIBUTE, pszAttributeName, m_oStore.Keep(sValue));
            poAttribute->fInNamespace = fInNamespace;
            if (fInNamespace)
                poAttribute->pszUri = KeepUri(ppsz[2]);
            AddAttribute(*poElement, poLastAttribute, *poAttribute);
            if (!fSpaceSeen && IsXmlPrefix(pszAttributePrefix) &&
                xmlStrEqual(pszAttributeLocal, BAD_CAST "space"))
            {
                fSpaceSeen = true;
                fPreserve = sValue == "preserve";
            }
        }
        Link(*poElement);
        m_vOpen.push_back({poElement, fPreserve, 0});
    }

    void EndElement(void* pvContext)
    {
        Enter(pvContext);
        Flush();
        if (m_vOpen.size() <= 1)
            return;
        const Open oOpen = m_vOpen.back();
        m_vOpen.pop_back();
        if (oOpen.cBlank == 0 || oOpen.fPreserve)
            return;
        Node& oElement = *oOpen.poNode;
        for (Node* po = oElement.poFirstChild; po != nullptr;)
        {
            Node* const poNext = po->poNext;
            if (po->fBlank)
            {
                (po->poPrevious != nullptr ? po->poPrevious->poNext : oElement.poFirstChild) =
                    poNext;
                (poNext != nullptr ? poNext->poPrevious : oElement.poLastChild) = po->poPrevious;
                po->poParent = po->poPrevious = po->poNext = nullptr;
            }
            po = poNext;
        }
    }

    static void OnStartElementNs(void* pvContext, const xmlChar* pszLocal, const xmlChar* pszPrefix,
                                 const xmlChar* pszUri, int nNamespaces,
                                 const xmlChar** ppszNamespaces, int nAttributes, int nDefaulted,
                                 const xmlChar** ppszAttributes)
    {
        Run(pvContext,
            [&](Builder& o)
            {
                o.StartElement(pvContext, pszLocal, pszPrefix, pszUri, nNamespaces, ppszNamespaces,
                               nAttributes, nDefaulted, ppszAttributes);
            });
    }
    static void OnEndElementNs(void* pvContext, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Run(pvContext, [&](Builder& o) { o.EndElement(pvContext); });
    }
    static void OnCharacters(void* pvContext, const xmlChar* pch, int cch)
    {
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                o.AddText(KindEnum::TEXT, pch, cch);
            });
    }
    static void OnCdataBlock(void* pvContext, const xmlChar* pch, int cch)
    {
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                o.AddText(KindEnum::CDATA_SECTION, pch, cch);
            });
    }
    static void OnComment(void* pvContext, const xmlChar* pszValue)
    {
        // Comments of the DTD belong to the DTD.
        if (static_cast<xmlParserCtxtPtr>(pvContext)->inSubset != 0)
            return;
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                o.Flush();
                o.Link(*o.m_oStore.NewNode(
                    KindEnum::COMMENT, nullptr,
                    o.m_oStore.Keep(pszValue != nullptr ? reinterpret_cast<const char*>(pszValue)
                                                        : "")));
            });
    }
    static void OnProcessingInstruction(void* pvContext, const xmlChar* pszTarget,
                                        const xmlChar* pszData)
    {
        if (static_cast<xmlParserCtxtPtr>(pvContext)->inSubset != 0)
            return;
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                o.Flush();
                // Read again, the target is a name without a colon.
                if (!IsNcName(pszTarget))
                    o.m_fRefused = true;
                o.Link(*o.m_oStore.NewNode(
                    KindEnum::PROCESSING_INSTRUCTION,
                    o.m_oStore.Keep(pszTarget != nullptr ? reinterpret_cast<const char*>(pszTarget)
                                                         : ""),
                    o.m_oStore.Keep(pszData != nullptr ? reinterpret_cast<const char*>(pszData)
                                                       : "")));
            });
    }
    // A reference to an entity that is not declared where the DTD was not
    // read stays in the tree as a reference, as libxml2's tree builder
    // keeps it.
    static void OnReference(void* pvContext, const xmlChar* pszName)
    {
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                o.Flush();
                if (o.m_vOpen.size() == 1)
                    return;
                o.Link(*o.m_oStore.NewNode(
                    KindEnum::ENTITY_REFERENCE,
                    o.m_oStore.Keep(pszName != nullptr ? reinterpret_cast<const char*>(pszName)
                                                       : ""),
                    nullptr));
            });
    }
    // A reference: the events that follow from another context are those of
    // a new entity's content.
    static xmlEntityPtr OnGetEntity(void* pvContext, const xmlChar* pszName)
    {
        Builder* const po = Find(pvContext);
        if (po != nullptr)
            po->m_pvReferrer = pvContext;
        xmlEntityPtr pEntity = xmlSAX2GetEntity(pvContext, pszName);
        if (po != nullptr && pEntity != nullptr &&
            pEntity->etype != XML_INTERNAL_PREDEFINED_ENTITY &&
            static_cast<xmlParserCtxtPtr>(pvContext)->inSubset == 0)
            po->m_fDeclaredEntityReferred = true;
        return pEntity;
    }

    Store& m_oStore;
    xmlSAXHandlerPtr m_pSax = nullptr;
    std::vector<Open> m_vOpen;  ///< the document node, then the open elements
    std::vector<Frame> m_vFrames;
    void* m_pvReferrer = nullptr;  ///< the context of the last reference, until its content starts
    Node* m_poPending = nullptr;   ///< the last text, while more of it may come
    std::string m_sPending;
    const char* m_pszLastUri = nullptr;
    bool m_fRefused = false;
    bool m_fOutOfMemory = false;             ///< a handler could not keep what it was given
    bool m_fDeclaredEntityReferred = false;  ///< the content referred to an entity of the DTD

    friend StoreRef blockdom::LoadStore(const unsigned char*, int);
};

}  // namespace

StoreRef LoadStore(const unsigned char* pbData, int cbData)
{
    StoreRef oStore(new Store());
    Builder oBuilder(*oStore.Get());
    Builder* const poPrevious = std::exchange(t_poBuilder, &oBuilder);
    bool fAccepted = false;
    try
    {
        fAccepted = xmlengine::ParseDocumentEvents(pbData, cbData, &Builder::Prepare, &oBuilder);
    }
    catch (...)
    {
        t_poBuilder = poPrevious;
        throw;
    }
    t_poBuilder = poPrevious;
    if (oBuilder.m_fOutOfMemory)
        throw std::bad_alloc();
    if (!fAccepted || oBuilder.IsRefused())
        return StoreRef();
    // libxml2's tree builder parses an entity's content at its first
    // reference and copies it at the later ones, where these events come
    // from a parse of the content at each: the references libxml2 counts for
    // its checks of entity expansion are not the same. Whether a document
    // with references to its own entities is refused is libxml2's tree
    // builder's answer.
    if (oBuilder.m_fDeclaredEntityReferred && !xmlengine::LoadsAsTree(pbData, cbData))
        return StoreRef();
    return oStore;
}

}  // namespace blockdom
