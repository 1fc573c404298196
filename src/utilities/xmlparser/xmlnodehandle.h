// The engine reference of the DOM binding's wrappers: one libxml2 node (or one
// namespace declaration of an element) and a count on the lifetime of the
// document the node belongs to.
#pragma once

#include <libxml/tree.h>

class XmlDocumentLifetime;

/// A counted reference to one node of a libxml2 document, or to nothing (the
/// empty reference). With a namespace set it stands for that namespace
/// declaration of the element `GetNode()`, seen as an attribute "xmlns" or
/// "xmlns:p". Copies count; the node stays valid while any reference on its
/// document's lifetime is held. Belongs to the thread of its parser.
class XmlNodeHandle final
{
public:
    XmlNodeHandle() noexcept = default;
    /// Counts `poLifetime` when it is not null.
    XmlNodeHandle(XmlDocumentLifetime* poLifetime, xmlNode* pNode,
                  xmlNs* pNamespace = nullptr) noexcept;
    XmlNodeHandle(const XmlNodeHandle& oOther) noexcept;
    XmlNodeHandle(XmlNodeHandle&& oOther) noexcept;
    XmlNodeHandle& operator=(XmlNodeHandle oOther) noexcept;
    ~XmlNodeHandle();

    bool IsEmpty() const noexcept { return m_pNode == nullptr; }
    xmlNode* GetNode() const noexcept { return m_pNode; }
    /// Not null when the handle stands for a namespace declaration.
    xmlNs* GetNamespace() const noexcept { return m_pNamespace; }
    XmlDocumentLifetime* GetLifetime() const noexcept { return m_poLifetime; }

private:
    XmlDocumentLifetime* m_poLifetime = nullptr;
    xmlNode* m_pNode = nullptr;
    xmlNs* m_pNamespace = nullptr;
};
