// The parsed page of a printer's web server.
#include "deviceinterface/devicepage.h"

#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

// Parses a copy of the page once, in the constructor, and answers name searches from the tree.
// Without a valid document element the root stays null, and `Below` then finds nothing.
DevicePage::DevicePage(const ByteBuffer& oPage)
    : m_poParser(std::make_unique<MicrosoftXmlParser>(CVString(u"Don't know"), false))
{
    // The parser takes a writable buffer, and `oPage` is const.
    ByteBuffer oBytes = oPage;
    m_poParser->parse(oBytes.data(), static_cast<ULONG>(oBytes.size()));
    m_poDocument = m_poParser->getDocument();
    const std::unique_ptr<XmlDomElement> poRoot = m_poDocument->getDocumentElement();
    if (poRoot != nullptr && poRoot->isValid())
        m_poRoot = poRoot->getAsNode();
}

// Defined here because the header only forward-declares the classes its `unique_ptr` members must
// delete.
DevicePage::~DevicePage() = default;

bool DevicePage::Holds(const ByteBuffer& oPage, std::string_view sMarker)
{
    // Searches the raw bytes, without parsing, so a malformed page can be tested too.
    return std::string_view(reinterpret_cast<const char*>(oPage.data()), oPage.size())
               .find(sMarker) != std::string_view::npos;
}

std::unique_ptr<XmlDomNode> DevicePage::Below(const char16_t* pszName) const
{
    if (m_poRoot == nullptr)
        return nullptr;
    std::unique_ptr<XmlDomNode> po =
        m_poRoot->FindNamedChildElementNodeRecursive(CVString(pszName), 0);
    // A node that reports itself invalid also becomes null, so callers need one test only.
    return po != nullptr && po->isValid() ? std::move(po) : nullptr;
}

std::unique_ptr<XmlDomNode> DevicePage::Child(const XmlDomNode& oNode, const char16_t* pszName)
{
    std::unique_ptr<XmlDomNode> po = oNode.FindNamedChildElementNode(CVString(pszName));
    return po != nullptr && po->isValid() ? std::move(po) : nullptr;
}
