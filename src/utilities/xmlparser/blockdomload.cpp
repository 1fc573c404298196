// The parse of the DOM binding that keeps its tree in blocks: libxml2's
// tokenizer and SAX2 events, under the load's own rules, fill the tree that
// libxml2's tree builder would have built, with the white-space rule and the
// refusal of unwritable names of `xmlengine::LoadDocument` applied as it goes.
#include "utilities/xmlparser/blockdom_internal.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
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
// namespace). A declaration with no namespace name (which only the builder's
// own declarations for an entity's content have) binds nothing, the default
// namespace's as well: libxml2's search of a prefix passes over it, and
// every element below that uses the prefix gets a declaration of its own.
bool Declares(const Node& oElement, const xmlChar* pszPrefix)
{
    for (const Node* po = oElement.poFirstAttribute;
         po != nullptr && po->eKind == KindEnum::NAMESPACE_DECLARATION; po = po->poNext)
    {
        if (po->fNoNamespaceName)
            continue;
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
// of an entity in a context of its own that shares the handler block; the
// builder keeps those contexts as frames, because libxml2's tree builder sees
// only the nodes of the entity inside them: a CDATA section that starts an
// entity's content is not joined to one before the reference, and the
// prefixes used in an entity's content resolve only against the declarations
// made inside it.
//
// libxml2's tree builder parses an entity's content at its first reference
// and copies what it built at the later ones; without a tree of libxml2's
// own, libxml2 would parse the content again at each reference, with other
// counts for its checks of entity expansion (and the guard's), and with the
// namespaces in scope at each reference. The builder keeps the events of an
// entity's first parse and plays them again at the later references, which
// it hides from libxml2 behind a stand-in entity, and it counts each copy as
// libxml2's tree builder does (`nbentities`, `sizeentcopy` and the check of
// copied bytes against the input), so that both trees accept and refuse the
// same documents.
class Builder final
{
public:
    explicit Builder(Store& oStore) : m_oStore(oStore)
    {
        m_vOpen.push_back({&oStore.GetDocument(), false, 0});
        // What libxml2 reads of the stand-in: an internal entity without a
        // name or content, which it takes for a predefined one of no text.
        m_oStandIn.type = XML_ENTITY_DECL;
        m_oStandIn.etype = XML_INTERNAL_GENERAL_ENTITY;
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    bool IsRefused() const noexcept { return m_fRefused || m_vOpen.size() != 1; }

    static void Prepare(xmlParserCtxtPtr pContext, void* pvData)
    {
        auto* const po = static_cast<Builder*>(pvData);
        po->m_pSax = pContext->sax;
        po->m_pMainContext = pContext;
        po->m_vFrames.push_back({pContext, 1, nullptr, nullptr, nullptr});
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

    enum class EventEnum : unsigned char
    {
        START,
        END,
        TEXT,
        CDATA,
        COMMENT,
        PI,
        REFERENCE,
        ENTITY,  ///< a reference to another entity inside the content
    };
    // One event of an entity's content. Names are the parse's dictionary
    // strings, which live as long as the document; texts are kept in
    // `m_sKept`.
    struct Event
    {
        EventEnum eEvent;
        int nNamespaces = 0;
        int nAttributes = 0;
        const xmlChar* pszLocal = nullptr;
        const xmlChar* pszPrefix = nullptr;
        const xmlChar* pszUri = nullptr;
        xmlEntityPtr pEntity = nullptr;
        std::size_t iText = 0;  ///< the text, comment, reference's name or PI's target
        std::size_t cchText = 0;
        std::size_t iExtra = 0;  ///< the PI's data
        std::size_t cchExtra = 0;
        std::size_t iNames = 0;   ///< START: first of its names in `m_vpKeptNames`
        std::size_t iValues = 0;  ///< START: first of its values in `m_vKeptValues`
    };
    // The content of an entity as its first parse gave it.
    struct Record
    {
        std::vector<Event> vEvents;
        bool fComplete = false;  ///< its first parse ended
        bool fProduced = false;  ///< it gave a node: libxml2's tree keeps them and copies
        bool fPlaying = false;   ///< being played (a content that refers to itself is not)
    };
    struct Frame
    {
        void* pvContext;
        std::size_t cOpenAtStart;  ///< elements open when the frame began
        Node* poLastAtStart;       ///< the last child of the open element then
        xmlEntityPtr pEntity;      ///< the entity whose content the frame holds
        Record* poRecord;          ///< where its events are kept: its first parse
    };
    // A copy counted against a context until libxml2 reads the count again.
    struct PendingCopy
    {
        xmlParserCtxtPtr pContext = nullptr;
        unsigned long cbCopied = 0;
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
            xmlStopParser(po->m_pMainContext);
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

    void PushFrame(void* pvContext, xmlEntityPtr pEntity)
    {
        Record* poRecord = nullptr;
        if (pEntity != nullptr)
        {
            // A content that refers to itself is a loop, which libxml2
            // refuses; it is kept where its parse began.
            Record& rRecord = m_mRecords[pEntity];
            if (!rRecord.fComplete && !IsRecording(pEntity))
                poRecord = &rRecord;
        }
        m_vFrames.push_back({pvContext, m_vOpen.size(), Parent().poLastChild, pEntity, poRecord});
    }

    bool Produced(const Record& oRecord) const
    {
        for (const Event& o : oRecord.vEvents)
        {
            if (o.eEvent != EventEnum::ENTITY || IsCopied(o.pEntity))
                return true;
        }
        return false;
    }

    // Whether libxml2's tree builder copies the content of `pEntity` at a
    // reference: it parsed it once, and the parse gave nodes.
    bool IsCopied(xmlEntityPtr pEntity) const
    {
        const auto it = m_mRecords.find(pEntity);
        return it != m_mRecords.end() && it->second.fComplete && it->second.fProduced;
    }

    // The frames from `cKept` on have ended: their contexts were freed. The
    // first parse of an entity that gave nodes is then counted as libxml2's
    // tree builder counts the first copy, in the context that referred,
    // which is alive only for the lowest of the frames.
    void EndFramesFrom(std::size_t cKept)
    {
        while (m_vFrames.size() > cKept)
        {
            const Frame oFrame = m_vFrames.back();
            m_vFrames.pop_back();
            if (oFrame.poRecord == nullptr)
                continue;
            oFrame.poRecord->fComplete = true;
            oFrame.poRecord->fProduced = Produced(*oFrame.poRecord);
            if (oFrame.poRecord->fProduced && m_vFrames.size() == cKept)
                CountCopy(static_cast<xmlParserCtxtPtr>(m_vFrames.back().pvContext),
                          oFrame.pEntity);
        }
    }

    // Makes the frame of `pvContext` the current one: the frames above it
    // have ended; a context not seen yet begins one.
    void Enter(void* pvContext)
    {
        // A copy counts once the context that made it goes on; a context
        // that ended reads its counts no more.
        if (m_oPendingCopy.pContext != nullptr)
        {
            const PendingCopy oCopy = std::exchange(m_oPendingCopy, PendingCopy());
            if (oCopy.pContext == pvContext)
                oCopy.pContext->sizeentcopy += oCopy.cbCopied;
        }
        if (m_pvReferrer != nullptr)
        {
            // After a reference that libxml2 parses: a context not among the
            // frames holds the entity's content.
            void* const pvReferrer = std::exchange(m_pvReferrer, nullptr);
            const xmlEntityPtr pEntity = std::exchange(m_pReferred, nullptr);
            std::size_t i = m_vFrames.size();
            while (i > 1 && m_vFrames[i - 1].pvContext != pvReferrer)
                --i;
            EndFramesFrom(i);
            if (!IsFrame(pvContext))
            {
                PushFrame(pvContext, pEntity);
                return;
            }
            // The content gave no event at all.
            Record& rRecord = m_mRecords[pEntity];
            if (!rRecord.fComplete && rRecord.vEvents.empty() && !IsRecording(pEntity))
                rRecord.fComplete = true;
        }
        if (m_vFrames.back().pvContext == pvContext)
            return;
        for (std::size_t i = m_vFrames.size() - 1; i > 0; --i)
        {
            if (m_vFrames[i - 1].pvContext == pvContext)
            {
                EndFramesFrom(i);
                return;
            }
        }
        PushFrame(pvContext, nullptr);
    }

    bool IsFrame(void* pvContext) const
    {
        for (const Frame& o : m_vFrames)
        {
            if (o.pvContext == pvContext)
                return true;
        }
        return false;
    }

    bool IsRecording(xmlEntityPtr pEntity) const
    {
        for (const Frame& o : m_vFrames)
        {
            if (o.pEntity == pEntity && o.poRecord != nullptr)
                return true;
        }
        return false;
    }

    bool InEntity() const { return m_vFrames.size() > 1; }

    // Where the current event is kept: the first parse of an entity, not a
    // play of one.
    Record* Recording() const { return m_cPlaying == 0 ? m_vFrames.back().poRecord : nullptr; }

    std::size_t KeepText(const xmlChar* pch, std::size_t cch)
    {
        const std::size_t i = m_sKept.size();
        if (pch != nullptr)
            m_sKept.append(reinterpret_cast<const char*>(pch), cch);
        return i;
    }

    void RecordText(EventEnum eEvent, const xmlChar* pch, std::size_t cch)
    {
        Record* const poRecord = Recording();
        if (poRecord == nullptr)
            return;
        Event o{eEvent};
        o.iText = KeepText(pch, cch);
        o.cchText = cch;
        poRecord->vEvents.push_back(o);
    }

    const xmlChar* Kept(std::size_t i) const
    {
        return reinterpret_cast<const xmlChar*>(m_sKept.data() + i);
    }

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
        Node& oText = *std::exchange(m_poPending, nullptr);
        if (oText.eKind != KindEnum::TEXT || !IsBlank(m_sPending))
        {
            oText.pszValue = m_oStore.Keep(m_sPending);
            return;
        }
        Open& oOpen = m_vOpen.back();
        if (!oOpen.fPreserve && !InEntity() && oOpen.poNode->poLastChild == &oText)
        {
            // The end of the element would drop this white space: it goes
            // now, the last child of its element, and the next node takes
            // its memory. Inside an entity a frame may still name it.
            Node& oParent = *oOpen.poNode;
            oParent.poLastChild = oText.poPrevious;
            (oText.poPrevious != nullptr ? oText.poPrevious->poNext : oParent.poFirstChild) =
                nullptr;
            m_oStore.RecycleNode(oText);
            return;
        }
        oText.pszValue = m_oStore.Keep(m_sPending);
        oText.fBlank = true;
        ++oOpen.cBlank;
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

    void StartElement(const xmlChar* pszLocal, const xmlChar* pszPrefix, const xmlChar* pszUri,
                      int nNamespaces, const xmlChar** ppszNamespaces, int nAttributes,
                      const xmlChar** ppszAttributes)
    {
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

    void EndElement()
    {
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

    void AddComment(std::string_view sValue)
    {
        Flush();
        Link(*m_oStore.NewNode(KindEnum::COMMENT, nullptr, m_oStore.Keep(sValue)));
    }

    void AddProcessingInstruction(std::string_view sTarget, std::string_view sData)
    {
        Flush();
        // Read again, the target is a name without a colon.
        if (sTarget.empty() || sTarget.find(':') != std::string_view::npos)
            m_fRefused = true;
        Link(*m_oStore.NewNode(KindEnum::PROCESSING_INSTRUCTION, m_oStore.Keep(sTarget),
                               m_oStore.Keep(sData)));
    }

    void AddReference(std::string_view sName)
    {
        Flush();
        if (m_vOpen.size() == 1)
            return;
        Link(*m_oStore.NewNode(KindEnum::ENTITY_REFERENCE, m_oStore.Keep(sName), nullptr));
    }

    void RecordStart(const xmlChar* pszLocal, const xmlChar* pszPrefix, const xmlChar* pszUri,
                     int nNamespaces, const xmlChar** ppszNamespaces, int nAttributes,
                     const xmlChar** ppszAttributes)
    {
        Record* const poRecord = Recording();
        if (poRecord == nullptr)
            return;
        Event o{EventEnum::START};
        o.pszLocal = pszLocal;
        o.pszPrefix = pszPrefix;
        o.pszUri = pszUri;
        o.nNamespaces = nNamespaces;
        o.nAttributes = nAttributes;
        o.iNames = m_vpKeptNames.size();
        o.iValues = m_vKeptValues.size();
        m_vpKeptNames.insert(m_vpKeptNames.end(), ppszNamespaces, ppszNamespaces + 2 * nNamespaces);
        for (int i = 0; i < nAttributes; ++i)
        {
            const xmlChar** ppsz = ppszAttributes + 5 * i;
            m_vpKeptNames.insert(m_vpKeptNames.end(), ppsz, ppsz + 3);
            const auto cch = static_cast<std::size_t>(ppsz[4] - ppsz[3]);
            m_vKeptValues.emplace_back(KeepText(ppsz[3], cch), cch);
        }
        poRecord->vEvents.push_back(o);
    }

    void PlayStart(const Event& o)
    {
        std::vector<const xmlChar*> vpszNamespaces(
            m_vpKeptNames.begin() + static_cast<std::ptrdiff_t>(o.iNames),
            m_vpKeptNames.begin() + static_cast<std::ptrdiff_t>(o.iNames + 2 * o.nNamespaces));
        std::vector<const xmlChar*> vpszAttributes;
        vpszAttributes.reserve(5 * static_cast<std::size_t>(o.nAttributes));
        for (int i = 0; i < o.nAttributes; ++i)
        {
            const std::size_t iName = o.iNames + 2 * o.nNamespaces + 3 * i;
            const auto& [iValue, cchValue] = m_vKeptValues[o.iValues + i];
            vpszAttributes.insert(vpszAttributes.end(),
                                  m_vpKeptNames.begin() + static_cast<std::ptrdiff_t>(iName),
                                  m_vpKeptNames.begin() + static_cast<std::ptrdiff_t>(iName + 3));
            vpszAttributes.push_back(Kept(iValue));
            vpszAttributes.push_back(Kept(iValue) + cchValue);
        }
        StartElement(o.pszLocal, o.pszPrefix, o.pszUri, o.nNamespaces, vpszNamespaces.data(),
                     o.nAttributes, vpszAttributes.data());
    }

    // The content of `pEntity` again, from the events of its first parse,
    // in a frame of its own as libxml2's copy of the nodes it built there.
    void Play(xmlEntityPtr pEntity)
    {
        Record& rRecord = m_mRecords.find(pEntity)->second;
        if (rRecord.fPlaying)
            return;
        rRecord.fPlaying = true;
        ++m_cPlaying;
        PushFrame(&m_oStandIn, nullptr);
        for (const Event& o : rRecord.vEvents)
        {
            const std::string_view sText(reinterpret_cast<const char*>(Kept(o.iText)), o.cchText);
            switch (o.eEvent)
            {
                case EventEnum::START:
                    PlayStart(o);
                    break;
                case EventEnum::END:
                    EndElement();
                    break;
                case EventEnum::TEXT:
                    AddText(KindEnum::TEXT, Kept(o.iText), static_cast<int>(o.cchText));
                    break;
                case EventEnum::CDATA:
                    AddText(KindEnum::CDATA_SECTION, Kept(o.iText), static_cast<int>(o.cchText));
                    break;
                case EventEnum::COMMENT:
                    AddComment(sText);
                    break;
                case EventEnum::PI:
                    AddProcessingInstruction(
                        sText, std::string_view(reinterpret_cast<const char*>(Kept(o.iExtra)),
                                                o.cchExtra));
                    break;
                case EventEnum::REFERENCE:
                    AddReference(sText);
                    break;
                case EventEnum::ENTITY:
                    if (IsCopied(o.pEntity))
                        Play(o.pEntity);
                    break;
            }
        }
        m_vFrames.pop_back();
        --m_cPlaying;
        rRecord.fPlaying = false;
    }

    // libxml2's check of the bytes its tree builder has copied in a context
    // (xmlParserEntityCheck with a replacement size): past
    // XML_MAX_TEXT_LENGTH, at ten times the input read, it is a loop.
    static bool CopiesTooMuch(const xmlParserCtxt& oContext, unsigned long cbCopied)
    {
        static constexpr unsigned long s_nNonLinear = 10;  // libxml2's XML_PARSER_NON_LINEAR
        if (oContext.lastError.code == XML_ERR_ENTITY_LOOP)
            return true;
        if (cbCopied < XML_MAX_TEXT_LENGTH)
            return false;
        unsigned long cbRead = oContext.sizeentities;
        if (oContext.input != nullptr)
            cbRead += oContext.input->consumed +
                      static_cast<unsigned long>(oContext.input->cur - oContext.input->base);
        return cbCopied >= s_nNonLinear * cbRead;
    }

    // Counts a copy of the content of `pEntity` in `pContext` as libxml2's
    // tree builder counts it, now or (`fLater`) once the context goes on,
    // after the guard has read the count for this reference.
    void CountCopy(xmlParserCtxtPtr pContext, xmlEntityPtr pEntity, bool fLater = false)
    {
        const unsigned long cbCopy = static_cast<unsigned long>(pEntity->length) + 5;
        if (CopiesTooMuch(*pContext, pContext->sizeentcopy + cbCopy))
        {
            m_fRefused = true;
            xmlStopParser(m_pMainContext);
        }
        if (fLater)
            m_oPendingCopy = {pContext, cbCopy};
        else
            pContext->sizeentcopy += cbCopy;
    }

    // A reference in content to an entity whose content libxml2's tree
    // builder would copy is played from its first parse, and libxml2 is
    // given the stand-in, whose content it takes for none; any other
    // reference goes to libxml2, which parses the content in a new context.
    xmlEntityPtr GetEntity(xmlParserCtxtPtr pContext, xmlEntityPtr pEntity)
    {
        if (pEntity == nullptr || pContext->inSubset != 0 ||
            pContext->instate != XML_PARSER_CONTENT ||
            (pEntity->etype != XML_INTERNAL_GENERAL_ENTITY &&
             pEntity->etype != XML_EXTERNAL_GENERAL_PARSED_ENTITY))
            return pEntity;
        Enter(pContext);
        if (Record* const poRecord = Recording())
        {
            Event o{EventEnum::ENTITY};
            o.pEntity = pEntity;
            poRecord->vEvents.push_back(o);
        }
        if (!IsCopied(pEntity))
        {
            m_pvReferrer = pContext;
            m_pReferred = pEntity;
            return pEntity;
        }
        if (pEntity->checked != 1)
            pContext->nbentities += static_cast<unsigned long>(pEntity->checked / 2);
        CountCopy(pContext, pEntity, true);
        Play(pEntity);
        m_oStandIn.length = pEntity->length;
        m_oStandIn.checked = pEntity->checked;
        return &m_oStandIn;
    }

    static void OnStartElementNs(void* pvContext, const xmlChar* pszLocal, const xmlChar* pszPrefix,
                                 const xmlChar* pszUri, int nNamespaces,
                                 const xmlChar** ppszNamespaces, int nAttributes, int nDefaulted,
                                 const xmlChar** ppszAttributes)
    {
        if (nDefaulted != 0 &&
            (static_cast<xmlParserCtxtPtr>(pvContext)->loadsubset & XML_COMPLETE_ATTRS) == 0)
            nAttributes -= nDefaulted;
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                o.RecordStart(pszLocal, pszPrefix, pszUri, nNamespaces, ppszNamespaces, nAttributes,
                              ppszAttributes);
                o.StartElement(pszLocal, pszPrefix, pszUri, nNamespaces, ppszNamespaces,
                               nAttributes, ppszAttributes);
            });
    }
    static void OnEndElementNs(void* pvContext, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                o.RecordText(EventEnum::END, nullptr, 0);
                o.EndElement();
            });
    }
    static void OnCharacters(void* pvContext, const xmlChar* pch, int cch)
    {
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                if (cch >= 0)
                    o.RecordText(EventEnum::TEXT, pch, static_cast<std::size_t>(cch));
                o.AddText(KindEnum::TEXT, pch, cch);
            });
    }
    static void OnCdataBlock(void* pvContext, const xmlChar* pch, int cch)
    {
        Run(pvContext,
            [&](Builder& o)
            {
                o.Enter(pvContext);
                if (cch >= 0)
                    o.RecordText(EventEnum::CDATA, pch, static_cast<std::size_t>(cch));
                o.AddText(KindEnum::CDATA_SECTION, pch, cch);
            });
    }
    static std::string_view View(const xmlChar* psz)
    {
        return psz != nullptr ? std::string_view(reinterpret_cast<const char*>(psz))
                              : std::string_view();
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
                const std::string_view sValue = View(pszValue);
                o.RecordText(EventEnum::COMMENT, BAD_CAST sValue.data(), sValue.size());
                o.AddComment(sValue);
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
                const std::string_view sTarget = View(pszTarget);
                const std::string_view sData = View(pszData);
                if (Record* const poRecord = o.Recording())
                {
                    Event oEvent{EventEnum::PI};
                    oEvent.iText = o.KeepText(BAD_CAST sTarget.data(), sTarget.size());
                    oEvent.cchText = sTarget.size();
                    oEvent.iExtra = o.KeepText(BAD_CAST sData.data(), sData.size());
                    oEvent.cchExtra = sData.size();
                    poRecord->vEvents.push_back(oEvent);
                }
                o.AddProcessingInstruction(sTarget, sData);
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
                const std::string_view sName = View(pszName);
                o.RecordText(EventEnum::REFERENCE, BAD_CAST sName.data(), sName.size());
                o.AddReference(sName);
            });
    }
    static xmlEntityPtr OnGetEntity(void* pvContext, const xmlChar* pszName)
    {
        xmlEntityPtr pEntity = xmlSAX2GetEntity(pvContext, pszName);
        Builder* const po = Find(pvContext);
        if (po == nullptr || po->m_fOutOfMemory)
            return pEntity;
        try
        {
            return po->GetEntity(static_cast<xmlParserCtxtPtr>(pvContext), pEntity);
        }
        catch (const std::bad_alloc&)
        {
            po->m_fOutOfMemory = true;
            xmlStopParser(po->m_pMainContext);
            return pEntity;
        }
    }

    Store& m_oStore;
    xmlSAXHandlerPtr m_pSax = nullptr;
    xmlParserCtxtPtr m_pMainContext = nullptr;  ///< the document's context
    std::vector<Open> m_vOpen;                  ///< the document node, then the open elements
    std::vector<Frame> m_vFrames;
    void* m_pvReferrer = nullptr;  ///< the context of the last reference, until its content starts
    xmlEntityPtr m_pReferred = nullptr;  ///< the entity of that reference
    Node* m_poPending = nullptr;         ///< the last text, while more of it may come
    std::string m_sPending;
    const char* m_pszLastUri = nullptr;
    bool m_fRefused = false;
    bool m_fOutOfMemory = false;  ///< a handler could not keep what it was given
    // The entities' first parses, and what their events hold.
    std::unordered_map<xmlEntityPtr, Record> m_mRecords;
    std::string m_sKept;
    std::vector<const xmlChar*> m_vpKeptNames;
    std::vector<std::pair<std::size_t, std::size_t>> m_vKeptValues;  ///< in `m_sKept`
    int m_cPlaying = 0;  ///< plays of an entity's content under way
    xmlEntity m_oStandIn{};
    PendingCopy m_oPendingCopy;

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
    return oStore;
}

}  // namespace blockdom
