// The DOM binding's element over libxml2.
#include "utilities/xmlparser/microsoftdomelement.h"

#include "utilities/xmlparser/microsoftdombinding_internal.h"
#include "utilities/xmlparser/microsoftdomnode.h"
#include "utilities/xmlparser/microsoftdomtext.h"

#include <typeinfo>

// Builds up a tree through one libxml2 element by setting attributes and appending nodes. The
// changing methods check the handles with RequireNode before they pass them to the microsoftdom
// helpers, which do the work on the engine's tree.
MicrosoftDomElement::~MicrosoftDomElement() = default;

bool MicrosoftDomElement::isValid() const
{
    return !m_oElement.IsEmpty();
}

std::unique_ptr<XmlDomNode> MicrosoftDomElement::getAsNode() const
{
    return std::make_unique<MicrosoftDomNode>(m_oElement);
}

void MicrosoftDomElement::setAttribute(const CVString& sName, const CVString& sValue)
{
    microsoftdom::RequireNode(m_oElement);
    microsoftdom::SetElementAttribute(m_oElement, microsoftdom::ToEngine(sName),
                                      microsoftdom::ToEngine(sValue));
}

void MicrosoftDomElement::setAttributeUtf8(const char* pszName, const char* pszValue)
{
    // The strings go on as they are, without the conversion that setAttribute needs.
    microsoftdom::RequireNode(m_oElement);
    microsoftdom::SetElementAttribute(m_oElement, pszName, pszValue);
}

void MicrosoftDomElement::appendText(XmlDomText& oText)
{
    // The cast below relies on this exact type; text of another class is ignored without an error,
    // even on an empty element.
    if (typeid(oText) != typeid(MicrosoftDomText))
        return;
    const XmlNodeHandle& oTextNode = static_cast<MicrosoftDomText&>(oText).GetEngineReference();
    microsoftdom::RequireNode(m_oElement);
    microsoftdom::RequireNode(oTextNode);
    microsoftdom::AppendAsLastChild(m_oElement, oTextNode);
}

std::unique_ptr<XmlDomElement> MicrosoftDomElement::appendElement(XmlDomElement& oChild)
{
    if (typeid(oChild) != typeid(MicrosoftDomElement))
        return std::make_unique<MicrosoftDomElement>();
    const XmlNodeHandle& oChildElement = static_cast<MicrosoftDomElement&>(oChild).m_oElement;
    microsoftdom::RequireNode(m_oElement);
    microsoftdom::RequireNode(oChildElement);
    microsoftdom::AppendAsLastChild(m_oElement, oChildElement);
    // A second wrapper on the same node as oChild, not a copy of it.
    return std::make_unique<MicrosoftDomElement>(oChildElement);
}
