// The DOM binding's attribute map: an `XmlDomNamedNodeMap` on the attributes
// of one libxml2 element.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmlnodehandle.h"

#include <utility>

/// The attributes of one element: first its namespace declarations ("xmlns",
/// "xmlns:p"), in the order they were declared, then its other attributes in
/// document order. Holds a counted reference to the element, or none (the
/// empty map). Belongs to the thread of its parser.
class QDSUPPORT_API MicrosoftDomNamedNodeMap final : public XmlDomNamedNodeMap
{
public:
    /// The empty map.
    MicrosoftDomNamedNodeMap() noexcept = default;
    explicit MicrosoftDomNamedNodeMap(XmlNodeHandle oElement) noexcept
        : m_oElement(std::move(oElement))
    {
    }
    ~MicrosoftDomNamedNodeMap() override;

    std::unique_ptr<XmlDomNode> getNamedItem(const CVString& sName) const override;
    LONG getLength() const override;
    CVString getNameAt(unsigned uiIndex) const override;
    CVString getValueOf(const CVString& sName) const override;
    CVString getValueAt(unsigned uiIndex) const override;
    bool getNameAndValueAt(unsigned uiIndex, CVString& sName, CVString& sValue) const override;
    bool hasItems() const override;

    /// The engine reference (the element); empty for the empty map.
    const XmlNodeHandle& GetEngineReference() const noexcept { return m_oElement; }

private:
    /// The attribute of that name as a node reference; empty when absent.
    XmlNodeHandle FindItem(const CVString& sName) const;

    XmlNodeHandle m_oElement;
};
