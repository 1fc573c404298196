// DevicePage: one XML page of a printer's embedded web server, parsed whole
// (no network, no outside entities, no DTD), and the searches that the
// device-page readers make in it.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>
#include <string_view>

class MicrosoftXmlParser;
class XmlDomDocument;
class XmlDomNode;

class QDENGINE_API DevicePage final
{
public:
    /// Parses `oPage`; throws the XML parser's exception for a malformed page.
    explicit DevicePage(const ByteBuffer& oPage);
    ~DevicePage();
    DevicePage(const DevicePage&) = delete;
    DevicePage& operator=(const DevicePage&) = delete;

    /// Whether the page's bytes hold `sMarker`.
    static bool Holds(const ByteBuffer& oPage, std::string_view sMarker);

    /// The document element; null without one.
    const XmlDomNode* Root() const { return m_poRoot.get(); }
    /// The first element `pszName` at any depth below the root; null when
    /// there is none.
    std::unique_ptr<XmlDomNode> Below(const char16_t* pszName) const;
    /// The first child element `pszName` of `oNode`; null when there is none.
    static std::unique_ptr<XmlDomNode> Child(const XmlDomNode& oNode, const char16_t* pszName);

private:
    std::unique_ptr<MicrosoftXmlParser> m_poParser;
    std::unique_ptr<XmlDomDocument> m_poDocument;
    std::unique_ptr<XmlDomNode> m_poRoot;
};
