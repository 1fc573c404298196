// The document object of the DOM engine that all document wrappers of one
// parser share; a new parse replaces the libxml2 document inside it.
#pragma once

#include "utilities/xmlparser/xmldocumentlifetime_internal.h"

#include <libxml/tree.h>

/// The engine document: a counted object holding the current libxml2 document
/// (always one; an empty one before the first parse and after a failed one).
/// Replacing the content leaves nodes of the former document valid for as
/// long as wrappers refer to them. Belongs to the thread of its parser.
class XmlEngineDocument final
{
public:
    /// A new object with a count of 0 around an empty document. Throws
    /// `ComError` E_OUTOFMEMORY.
    static XmlEngineDocument* Create();
    /// The same around `pDoc` (not null, taken over in every case).
    static XmlEngineDocument* Create(xmlDocPtr pDoc);

    XmlEngineDocument(const XmlEngineDocument&) = delete;
    XmlEngineDocument& operator=(const XmlEngineDocument&) = delete;

    void AddRef() noexcept { ++m_iReferences; }
    void Release() noexcept;

    XmlDocumentLifetime* GetLifetime() const noexcept { return m_oLifetime.Get(); }
    xmlDocPtr GetDocument() const noexcept { return m_oLifetime->GetDocument(); }

    /// Makes `pDoc` (not null, taken over in every case) the content.
    /// Throws `ComError` E_OUTOFMEMORY, leaving the content unchanged.
    void Replace(xmlDocPtr pDoc);
    /// Makes an empty document the content. Throws `ComError` E_OUTOFMEMORY.
    void Clear();

private:
    explicit XmlEngineDocument(XmlLifetimeRef oLifetime) noexcept
        : m_oLifetime(std::move(oLifetime))
    {
    }
    ~XmlEngineDocument() = default;

    static XmlLifetimeRef MakeLifetime(xmlDocPtr pDoc);
    static XmlLifetimeRef MakeEmptyLifetime();

    int m_iReferences = 0;
    XmlLifetimeRef m_oLifetime;
};
