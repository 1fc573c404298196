// VpifDomDocument: the DOM document of a job-ticket export, indented with tabs.
#pragma once

#include "datamodel/translators/velkordomdocument.h"
#include "platform/exports.h"

/// A `VelkorDomDocument` whose indentation unit is one tab.
class QDENGINE_API VpifDomDocument final : public VelkorDomDocument
{
public:
    VpifDomDocument(std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint);
    VpifDomDocument(std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint,
                    const PreparedCategoryMap& oPrepared);
    ~VpifDomDocument() override;
};
