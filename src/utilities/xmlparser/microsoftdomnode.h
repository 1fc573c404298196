// The DOM binding's node: an `XmlDomNode` on one libxml2 node.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmlnodehandle.h"

#include <utility>

/// The node wrapper of the binding over libxml2. Holds one counted reference
/// to a node (or to a namespace declaration shown as an attribute), or none:
/// the empty node. See `XmlDomNode` for the answers; raises `ComError`.
/// Belongs to the thread of its parser.
class QDSUPPORT_API MicrosoftDomNode final : public XmlDomNode
{
public:
    /// The empty node.
    MicrosoftDomNode() noexcept = default;
    explicit MicrosoftDomNode(XmlNodeHandle oNode) noexcept : m_oNode(std::move(oNode)) {}
    ~MicrosoftDomNode() override;

    LONG getNumberOfChildNodes() const override;
    CVString getNodeName() const override;
    CVString getNodeValue() const override;
    void setNodeValue(const CVString& sValue) override;
    std::unique_ptr<XmlDomNode> getFirstChild() const override;
    std::unique_ptr<XmlDomNode> getNextSibling() const override;
    std::unique_ptr<XmlDomNamedNodeMap> getAttributes() const override;
    bool isElement() const override;
    bool isValid() const override;
    CVString getAuxiliaryText() const override;
    bool isText() const override;
    std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& oChild) override;
    std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& oChild) override;
    std::unique_ptr<XmlDomNode> cloneNode(bool bDeep) const override;
    std::unique_ptr<XmlDomNode> createEmptyNode() const override;

    /// Makes this wrapper the one `getNextSibling` would give, without a new
    /// wrapper: the walks that read each child once step along in place.
    void MoveToNextSibling();

    /// The engine reference; empty for the empty node.
    const XmlNodeHandle& GetEngineReference() const noexcept { return m_oNode; }

private:
    XmlNodeHandle m_oNode;
};
