// The lifetime of one libxml2 document and of the nodes taken out of it, shared
// by every DOM wrapper that refers to a node of that document.
#pragma once

#include <libxml/tree.h>

#include <utility>
#include <vector>

/// Owns one libxml2 document together with the nodes that belong to it but
/// hang in no tree: nodes created and not yet appended, removed children and
/// clones. libxml2 nodes carry no counts of their own, so a wrapper holds a
/// reference to the lifetime of the document its node belongs to; the
/// document and every detached node are freed when the last reference goes.
/// A detached node that is later appended somewhere is freed with that tree.
///
/// The counts are plain integers: a lifetime, its nodes and the wrappers on
/// them belong to one thread. Never throws except `std::bad_alloc` from
/// `KeepDetached`.
class XmlDocumentLifetime final
{
public:
    /// Takes ownership of `pDoc` (not null) with a count of 0.
    explicit XmlDocumentLifetime(xmlDocPtr pDoc) noexcept : m_pDoc(pDoc) {}
    XmlDocumentLifetime(const XmlDocumentLifetime&) = delete;
    XmlDocumentLifetime& operator=(const XmlDocumentLifetime&) = delete;

    void AddRef() noexcept { ++m_iReferences; }
    /// Deletes the lifetime, its document and its detached nodes when the count
    /// reaches 0.
    void Release() noexcept;

    xmlDocPtr GetDocument() const noexcept { return m_pDoc; }

    /// Records that `pNode` (a node of this document) now hangs in no tree and
    /// is owned here until the lifetime ends. Recording a node twice is
    /// harmless.
    void KeepDetached(xmlNodePtr pNode);

private:
    ~XmlDocumentLifetime();

    int m_iReferences = 0;
    xmlDocPtr m_pDoc;
    std::vector<xmlNodePtr> m_vpDetached;  ///< may hold nodes since appended elsewhere
};

/// A counted reference to an `XmlDocumentLifetime`, or none.
class XmlLifetimeRef final
{
public:
    XmlLifetimeRef() noexcept = default;
    explicit XmlLifetimeRef(XmlDocumentLifetime* poLifetime) noexcept : m_poLifetime(poLifetime)
    {
        if (m_poLifetime != nullptr)
            m_poLifetime->AddRef();
    }
    XmlLifetimeRef(const XmlLifetimeRef& oOther) noexcept : XmlLifetimeRef(oOther.m_poLifetime) {}
    XmlLifetimeRef(XmlLifetimeRef&& oOther) noexcept
        : m_poLifetime(std::exchange(oOther.m_poLifetime, nullptr))
    {
    }
    XmlLifetimeRef& operator=(XmlLifetimeRef oOther) noexcept
    {
        std::swap(m_poLifetime, oOther.m_poLifetime);
        return *this;
    }
    ~XmlLifetimeRef()
    {
        if (m_poLifetime != nullptr)
            m_poLifetime->Release();
    }

    XmlDocumentLifetime* Get() const noexcept { return m_poLifetime; }
    XmlDocumentLifetime* operator->() const noexcept { return m_poLifetime; }
    explicit operator bool() const noexcept { return m_poLifetime != nullptr; }

private:
    XmlDocumentLifetime* m_poLifetime = nullptr;
};
