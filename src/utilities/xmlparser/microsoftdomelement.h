// The DOM binding's element: an `XmlDomElement` on one libxml2 element.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmlnodehandle.h"

#include <utility>

/// Holds a counted reference to one element, or none (the empty element).
/// See `XmlDomElement` for the answers; raises `ComError`. Belongs to the
/// thread of its parser.
class QDSUPPORT_API MicrosoftDomElement final : public XmlDomElement
{
public:
    /// The empty element.
    MicrosoftDomElement() noexcept = default;
    explicit MicrosoftDomElement(XmlNodeHandle oElement) noexcept : m_oElement(std::move(oElement))
    {
    }
    ~MicrosoftDomElement() override;

    bool isValid() const override;
    std::unique_ptr<XmlDomNode> getAsNode() const override;
    void setAttribute(const CVString& sName, const CVString& sValue) override;
    void setAttributeUtf8(const char* pszName, const char* pszValue) override;
    void appendText(XmlDomText& oText) override;
    std::unique_ptr<XmlDomElement> appendElement(XmlDomElement& oChild) override;

    /// The engine reference; empty for the empty element.
    const XmlNodeHandle& GetEngineReference() const noexcept { return m_oElement; }

private:
    XmlNodeHandle m_oElement;
};
