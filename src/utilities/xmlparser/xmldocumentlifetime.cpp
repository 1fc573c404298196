// The shared lifetime of a libxml2 document and its detached nodes.
#include "utilities/xmlparser/xmldocumentlifetime_internal.h"

#include <algorithm>

void XmlDocumentLifetime::Release() noexcept
{
    if (--m_iReferences <= 0)
        delete this;
}

void XmlDocumentLifetime::KeepDetached(xmlNodePtr pNode)
{
    m_vpDetached.push_back(pNode);
}

XmlDocumentLifetime::~XmlDocumentLifetime()
{
    // Only the nodes that still hang in no tree are roots of their own; the
    // others were appended somewhere since and go with that tree. All parents
    // are read before anything is freed, because freeing one root may free a
    // recorded node below it.
    std::sort(m_vpDetached.begin(), m_vpDetached.end());
    m_vpDetached.erase(std::unique(m_vpDetached.begin(), m_vpDetached.end()), m_vpDetached.end());
    std::erase_if(m_vpDetached, [](xmlNodePtr pNode) { return pNode->parent != nullptr; });
    // Detached nodes go first: their names may live in the document's dictionary.
    for (xmlNodePtr pNode : m_vpDetached)
        xmlFreeNode(pNode);
    xmlFreeDoc(m_pDoc);
}
