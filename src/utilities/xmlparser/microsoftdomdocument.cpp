// The DOM binding's document over libxml2.
#include "utilities/xmlparser/microsoftdomdocument.h"

#include "utilities/xmlparser/microsoftdombinding_internal.h"
#include "utilities/xmlparser/microsoftdomelement.h"
#include "utilities/xmlparser/microsoftdomtext.h"
#include "utilities/xmlparser/xmlenginedocument_internal.h"

#include <new>

namespace
{

// A new node in no tree, kept by the document's lifetime until appended.
XmlNodeHandle KeepNew(XmlDocumentLifetime* poLifetime, xmlNodePtr pNode)
{
    // Callers pass on the result of the libxml2 call untested; null means that it could not
    // allocate the node.
    if (pNode == nullptr)
        microsoftdom::Raise(E_OUTOFMEMORY);
    try
    {
        poLifetime->KeepDetached(pNode);
    }
    catch (const std::bad_alloc&)
    {
        // The node is taken over even on failure, so callers have nothing to free.
        xmlFreeNode(pNode);
        microsoftdom::Raise(E_OUTOFMEMORY);
    }
    return XmlNodeHandle(poLifetime, pNode);
}

}  // namespace

// Takes a share of the document. Null is allowed and gives an empty wrapper, whose operations on
// the document raise E_POINTER.
MicrosoftDomDocument::MicrosoftDomDocument(XmlEngineDocument* poDocument) noexcept
    : m_poDocument(poDocument)
{
    if (m_poDocument != nullptr)
        m_poDocument->AddRef();
}

MicrosoftDomDocument::~MicrosoftDomDocument()
{
    if (m_poDocument != nullptr)
        m_poDocument->Release();
}

void MicrosoftDomDocument::Reset(XmlEngineDocument* poDocument) noexcept
{
    // The new document is taken before the old one is let go, because both may be the same. With
    // one reference left the count goes 1, 2, 1; the other order would bring it to 0 and end the
    // document still in use.
    if (poDocument != nullptr)
        poDocument->AddRef();
    if (m_poDocument != nullptr)
        m_poDocument->Release();
    m_poDocument = poDocument;
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::getDocumentElement() const
{
    if (m_poDocument == nullptr)
        microsoftdom::Raise(E_POINTER);
    // A document without a root element gives a wrapper over a null node, not a null pointer.
    return std::make_unique<MicrosoftDomElement>(XmlNodeHandle(
        m_poDocument->GetLifetime(), xmlDocGetRootElement(m_poDocument->GetDocument())));
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::createElement(const CVString& sTagName)
{
    if (m_poDocument == nullptr)
        microsoftdom::Raise(E_POINTER);
    const std::string sName = microsoftdom::ToEngine(sTagName);
    // xmlNewDocNode takes any string as a name, so the check has to come first. No namespace is
    // passed either: the prefix of "p:item" stays part of the name.
    microsoftdom::RequireQualifiedName(sName);
    xmlNodePtr pElement =
        xmlNewDocNode(m_poDocument->GetDocument(), nullptr, BAD_CAST sName.c_str(), nullptr);
    return std::make_unique<MicrosoftDomElement>(KeepNew(m_poDocument->GetLifetime(), pElement));
}

std::unique_ptr<XmlDomText> MicrosoftDomDocument::createTextNode(const CVString& sText)
{
    if (m_poDocument == nullptr)
        microsoftdom::Raise(E_POINTER);
    const std::string sValue = microsoftdom::ToEngine(sText);
    // The text is stored as it stands; '<' and '&' in it are characters, not markup.
    xmlNodePtr pText = xmlNewDocText(m_poDocument->GetDocument(), BAD_CAST sValue.c_str());
    return std::make_unique<MicrosoftDomText>(KeepNew(m_poDocument->GetLifetime(), pText));
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::createElementUtf8(const char* pszTagName)
{
    if (m_poDocument == nullptr)
        microsoftdom::Raise(E_POINTER);
    // Takes UTF-8 as libxml2 does, so neither a conversion nor a string is needed, and a plain
    // ASCII name passes without the engine's check.
    microsoftdom::RequireQualifiedName(pszTagName);
    xmlNodePtr pElement =
        xmlNewDocNode(m_poDocument->GetDocument(), nullptr, BAD_CAST pszTagName, nullptr);
    return std::make_unique<MicrosoftDomElement>(KeepNew(m_poDocument->GetLifetime(), pElement));
}

std::unique_ptr<XmlDomText> MicrosoftDomDocument::createTextNodeUtf8(const char* pszText)
{
    if (m_poDocument == nullptr)
        microsoftdom::Raise(E_POINTER);
    xmlNodePtr pText = xmlNewDocText(m_poDocument->GetDocument(), BAD_CAST pszText);
    return std::make_unique<MicrosoftDomText>(KeepNew(m_poDocument->GetLifetime(), pText));
}

std::unique_ptr<MicrosoftDomDocument> MicrosoftDomDocument::CopyDocument() const
{
    if (m_poDocument == nullptr)
        microsoftdom::Raise(E_POINTER);
    xmlDocPtr pSource = m_poDocument->GetDocument();
    // The 1 asks for the whole tree with its attributes and namespaces. The copy shares no nodes
    // with the source, so changing one leaves the other alone.
    xmlDocPtr pCopy = xmlCopyDoc(pSource, 1);
    if (pCopy == nullptr)
        microsoftdom::Raise(E_OUTOFMEMORY);
    // The names of the elements and attributes made in the copy are kept in
    // the source's dictionary instead of one string each.
    if (pCopy->dict == nullptr && pSource->dict != nullptr)
    {
        pCopy->dict = pSource->dict;
        // Each document gives up one reference to its dictionary when it is freed. Without this
        // extra one, freeing either document could take away names the other still uses.
        xmlDictReference(pCopy->dict);
    }
    return std::make_unique<MicrosoftDomDocument>(XmlEngineDocument::Create(pCopy));
}
