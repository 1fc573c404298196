// The job ticket's DOM document.
#include "datamodel/translators/vpifdomdocument.h"

#include "utilities/xmlparser/xmldomdocument.h"

// Takes poDocument over, so the caller's pointer is null afterwards; no group elements are
// prepared.
VpifDomDocument::VpifDomDocument(std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint)
    : VelkorDomDocument(std::move(poDocument), u"\t", fPrettyPrint)
{
}

// The groups named in oPrepared keep the attributes set on their ready-made elements.
VpifDomDocument::VpifDomDocument(std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint,
                                 const PreparedCategoryMap& oPrepared)
    : VelkorDomDocument(std::move(poDocument), u"\t", fPrettyPrint, oPrepared)
{
}

VpifDomDocument::~VpifDomDocument() = default;
