// The abstract XML parser.
#include "utilities/xmlparser/velkorxmlparser.h"

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/simplefile.h"

// Holds the settings common to the parsers and turns the parsing of a file into the parsing of its
// bytes.
VelkorXmlParser::VelkorXmlParser(const CVString& sSystemId, bool bValidate)
    : m_sSystemId(sSystemId), m_bValidate(bValidate)
{
}

VelkorXmlParser::~VelkorXmlParser() = default;

bool VelkorXmlParser::ParseWholeFile(const CVString& sFileName)
{
    SimpleFile oFile(sFileName, kCharacterEncodingAsStored);
    if (!oFile.FileExists())
        return false;
    ByteBuffer oBytes;
    oFile.ReadTheFile(oBytes, 0);
    parse(oBytes.data(), static_cast<ULONG>(oBytes.size()));
    // Says that the file existed, not that its content was well-formed: the parse of bytes returns
    // nothing.
    return true;
}
