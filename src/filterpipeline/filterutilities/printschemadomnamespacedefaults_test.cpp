// A Print Schema document whose internal subset defaults namespace
// declarations is refused at that declaration; other attribute-list
// declarations are read as before.
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printschemadom.h"

#include <gtest/gtest.h>

#include <string>

using namespace printschematest;

namespace
{

// Puts the subset between the brackets of the document type. The root has two psf:Feature
// children, so a default declared for that element would apply more than once. Null means refused.
std::shared_ptr<PrintSchemaDom> LoadWithSubset(const std::string& sSubset)
{
    const std::string sXml = "<!DOCTYPE psf:PrintTicket [" + sSubset + "]><psf:PrintTicket" +
                             RootDeclarations() +
                             "><psf:Feature name=\"psk:A\"/><psf:Feature name=\"psk:B\"/>"
                             "</psf:PrintTicket>";
    return PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
}

}  // namespace

TEST(PrintSchemaDomNamespaceDefaults, AnInternalSubsetThatDefaultsANamespaceIsRefused)
{
    // Only the attribute names xmlns and xmlns:n lead to refusal, with or without #FIXED and also
    // when another attribute comes first in the list. The name xmlnsx has no colon after xmlns and
    // is an ordinary attribute.
    const struct
    {
        const char* pszCase;
        const char* pszSubset;
        bool fLoads;
    } aoCases[] = {
        {"a prefixed namespace", "<!ATTLIST psf:Feature xmlns:n CDATA #FIXED \"urn:n\">", false},
        {"the default namespace", "<!ATTLIST psf:Feature xmlns CDATA \"urn:n\">", false},
        {"among other attributes",
         "<!ATTLIST psf:Feature a CDATA #IMPLIED xmlns:n CDATA \"urn:n\">", false},
        {"another attribute", "<!ATTLIST psf:Feature a CDATA \"x\">", true},
        {"a name only starting with xmlns", "<!ATTLIST psf:Feature xmlnsx CDATA \"x\">", true},
        {"no attribute lists", "<!ELEMENT psf:Feature ANY>", true},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszCase);
        // One comparison covers both outcomes, and a failed case does not stop the ones after it.
        EXPECT_EQ(LoadWithSubset(o.pszSubset) != nullptr, o.fLoads);
    }
}
