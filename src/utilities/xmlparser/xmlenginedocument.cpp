// The engine document shared by a parser's document wrappers.
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/xmlenginedocument_internal.h"

#include <new>

// Manages the content of a counted holder for one libxml2 document: raw documents are wrapped in a
// counted lifetime first, and new content arrives as a new lifetime, so nodes counted on the
// former one stay valid.
XmlEngineDocument* XmlEngineDocument::Create()
{
    xmlDocPtr pDoc = xmlNewDoc(BAD_CAST "1.0");
    if (pDoc == nullptr)
        throw ComError(E_OUTOFMEMORY);
    return Create(pDoc);
}

XmlEngineDocument* XmlEngineDocument::Create(xmlDocPtr pDoc)
{
    XmlLifetimeRef oLifetime = MakeLifetime(pDoc);
    auto* poDocument = new (std::nothrow) XmlEngineDocument(std::move(oLifetime));
    if (poDocument == nullptr)
        throw ComError(E_OUTOFMEMORY);
    return poDocument;
}

void XmlEngineDocument::Release() noexcept
{
    // The count starts at 0, so a Release without an earlier AddRef takes it to -1 and deletes
    // too.
    if (--m_iReferences <= 0)
        delete this;
}

void XmlEngineDocument::Replace(xmlDocPtr pDoc)
{
    // MakeLifetime finishes or throws before the assignment, so a failure leaves the former
    // content in place.
    m_oLifetime = MakeLifetime(pDoc);
}

void XmlEngineDocument::Clear()
{
    m_oLifetime = MakeEmptyLifetime();
}

XmlLifetimeRef XmlEngineDocument::MakeLifetime(xmlDocPtr pDoc)
{
    auto* poLifetime = new (std::nothrow) XmlDocumentLifetime(pDoc);
    if (poLifetime == nullptr)
    {
        // No lifetime owns the document yet, so it must be freed here.
        xmlFreeDoc(pDoc);
        throw ComError(E_OUTOFMEMORY);
    }
    return XmlLifetimeRef(poLifetime);
}

XmlLifetimeRef XmlEngineDocument::MakeEmptyLifetime()
{
    xmlDocPtr pDoc = xmlNewDoc(BAD_CAST "1.0");
    if (pDoc == nullptr)
        throw ComError(E_OUTOFMEMORY);
    return MakeLifetime(pDoc);
}
