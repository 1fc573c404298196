// Out-of-line destructors of the DOM interfaces, so that their type
// information lives in this library.
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomtext.h"

XmlDomDocument::~XmlDomDocument() = default;
XmlDomElement::~XmlDomElement() = default;
XmlDomNamedNodeMap::~XmlDomNamedNodeMap() = default;
XmlDomText::~XmlDomText() = default;
