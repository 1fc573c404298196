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
    if (pNode == nullptr)
        microsoftdom::Raise(E_OUTOFMEMORY);
    try
    {
        poLifetime->KeepDetached(pNode);
    }
    catch (const std::bad_alloc&)
    {
        xmlFreeNode(pNode);
        microsoftdom::Raise(E_OUTOFMEMORY);
    }
    return XmlNodeHandle(poLifetime, pNode);
}

}  // namespace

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
    return std::make_unique<MicrosoftDomElement>(XmlNodeHandle(
        m_poDocument->GetLifetime(), xmlDocGetRootElement(m_poDocument->GetDocument())));
}

std::unique_ptr<XmlDomElement> MicrosoftDomDocument::createElement(const CVString& sTagName)
{
    if (m_poDocument == nullptr)
        microsoftdom::Raise(E_POINTER);
    const std::string sName = microsoftdom::ToEngine(sTagName);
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
    xmlNodePtr pText = xmlNewDocText(m_poDocument->GetDocument(), BAD_CAST sValue.c_str());
    return std::make_unique<MicrosoftDomText>(KeepNew(m_poDocument->GetLifetime(), pText));
}
