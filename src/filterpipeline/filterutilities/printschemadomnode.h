// A counted reference to one node of a Print Schema DOM document: what the
// document classes hand out for elements, attributes and the nodes their
// queries select.
#pragma once

#include "platform/exports.h"

#include <memory>
#include <vector>

struct _xmlNode;
class PrintSchemaDom;

/// One node (element, attribute, text, processing instruction) of a
/// `PrintSchemaDom`, or none. The reference keeps the whole document alive, so
/// the node stays valid while any reference is held, also after it was
/// removed from the tree or before it was ever appended. Copies are cheap and
/// refer to the same node. Used on one thread at a time, like its document.
class QDTICKET_API PrintSchemaDomNode final
{
public:
    PrintSchemaDomNode() noexcept = default;
    PrintSchemaDomNode(std::shared_ptr<PrintSchemaDom> poDom, _xmlNode* pNode) noexcept
        : m_poDom(pNode != nullptr ? std::move(poDom) : nullptr), m_pNode(pNode)
    {
    }

    /// True when the reference holds a node.
    explicit operator bool() const noexcept { return m_pNode != nullptr; }
    bool IsNull() const noexcept { return m_pNode == nullptr; }
    _xmlNode* Get() const noexcept { return m_pNode; }
    PrintSchemaDom* GetDom() const noexcept { return m_poDom.get(); }
    const std::shared_ptr<PrintSchemaDom>& GetDomPtr() const noexcept { return m_poDom; }
    /// Drops the reference.
    void Release() noexcept
    {
        m_poDom.reset();
        m_pNode = nullptr;
    }

    friend bool operator==(const PrintSchemaDomNode& o1, const PrintSchemaDomNode& o2) noexcept
    {
        return o1.m_pNode == o2.m_pNode;
    }

private:
    std::shared_ptr<PrintSchemaDom> m_poDom;
    _xmlNode* m_pNode = nullptr;
};

/// The nodes a query selected, in document order; a snapshot that later
/// changes of the tree do not alter.
using PrintSchemaDomNodeList = std::vector<PrintSchemaDomNode>;
