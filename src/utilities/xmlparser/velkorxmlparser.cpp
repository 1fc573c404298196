// The abstract XML parser.
#include "utilities/xmlparser/velkorxmlparser.h"

VelkorXmlParser::VelkorXmlParser(const CVString& sSystemId, bool bValidate)
    : m_sSystemId(sSystemId), m_bValidate(bValidate)
{
}

VelkorXmlParser::~VelkorXmlParser() = default;
