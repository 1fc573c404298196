// Counted references to nodes of libxml2 documents.
#include "utilities/xmlparser/xmlnodehandle.h"

#include "utilities/xmlparser/xmldocumentlifetime_internal.h"

#include <utility>

// Keeps a node's document alive by pairing each stored lifetime pointer with one count:
// construction and copying add it, moving hands it on, destruction gives it back. Without a node
// the lifetime is dropped, so an empty handle counts nothing.
XmlNodeHandle::XmlNodeHandle(XmlDocumentLifetime* poLifetime, xmlNode* pNode,
                             xmlNs* pNamespace) noexcept
    : m_poLifetime(pNode != nullptr ? poLifetime : nullptr),
      m_pNode(pNode),
      m_pNamespace(pNamespace)
{
    if (m_poLifetime != nullptr)
        m_poLifetime->AddRef();
}

XmlNodeHandle::XmlNodeHandle(const XmlNodeHandle& oOther) noexcept
    : XmlNodeHandle(oOther.m_poLifetime, oOther.m_pNode, oOther.m_pNamespace)
{
}

XmlNodeHandle::XmlNodeHandle(XmlNodeHandle&& oOther) noexcept
    : m_poLifetime(std::exchange(oOther.m_poLifetime, nullptr)),
      m_pNode(std::exchange(oOther.m_pNode, nullptr)),
      m_pNamespace(std::exchange(oOther.m_pNamespace, nullptr))
{
}

XmlNodeHandle& XmlNodeHandle::operator=(XmlNodeHandle oOther) noexcept
{
    // The parameter is already a separate handle, so after the swaps its destructor gives back
    // this handle's former count, even on self-assignment.
    std::swap(m_poLifetime, oOther.m_poLifetime);
    std::swap(m_pNode, oOther.m_pNode);
    std::swap(m_pNamespace, oOther.m_pNamespace);
    return *this;
}

XmlNodeHandle::~XmlNodeHandle()
{
    if (m_poLifetime != nullptr)
        m_poLifetime->Release();
}
