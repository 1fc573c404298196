// Out-of-line destructors of the DOM interfaces, so that their type
// information lives in this library, and the UTF-8 forms of the builders'
// operations for bindings that take the system's strings only.
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomtext.h"

XmlDomDocument::~XmlDomDocument() = default;
XmlDomElement::~XmlDomElement() = default;
XmlDomNamedNodeMap::~XmlDomNamedNodeMap() = default;
XmlDomText::~XmlDomText() = default;

std::unique_ptr<XmlDomElement> XmlDomDocument::createElementUtf8(const char* pszTagName)
{
    return createElement(CVString::FromUtf8(pszTagName));
}

std::unique_ptr<XmlDomText> XmlDomDocument::createTextNodeUtf8(const char* pszText)
{
    return createTextNode(CVString::FromUtf8(pszText));
}

void XmlDomElement::setAttributeUtf8(const char* pszName, const char* pszValue)
{
    setAttribute(CVString::FromUtf8(pszName), CVString::FromUtf8(pszValue));
}
