// The DOM binding's text node: an `XmlDomText` on one libxml2 text node.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmlnodehandle.h"

#include <utility>

/// Holds a counted reference to one text node, or none. Belongs to the thread
/// of its parser.
class QDSUPPORT_API MicrosoftDomText final : public XmlDomText
{
public:
    MicrosoftDomText() noexcept = default;
    explicit MicrosoftDomText(XmlNodeHandle oText) noexcept : m_oText(std::move(oText)) {}
    ~MicrosoftDomText() override;

    /// The engine reference; empty for the empty text.
    const XmlNodeHandle& GetEngineReference() const noexcept { return m_oText; }

private:
    XmlNodeHandle m_oText;
};
