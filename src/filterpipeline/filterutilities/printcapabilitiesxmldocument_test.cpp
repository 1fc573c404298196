// Capability elements built and edited in a print capabilities document.
#include "filterpipeline/filterutilities/printcapabilitiesxmldocument.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace printschematest;

namespace
{

// Checks the capability builders by comparing exact XML text, and the edits by running them on a
// small document parsed from a string. The fixture holds an empty capabilities document; XmlOf
// attaches a built element to its root, serializes, cuts out the element's text and detaches it
// again, so one document serves several checks in a row. Because the text is compared whole, the
// order of properties and attributes is part of what is tested. The editing test loads its own
// document, and its steps depend on the changes made before them.
std::string Capabilities(const std::string& sBody)
{
    return "<psf:PrintCapabilities" + RootDeclarations() + ">" + sBody + "</psf:PrintCapabilities>";
}

class CapabilitiesTest : public testing::Test
{
protected:
    CapabilitiesTest() : m_oDocument(Load(Capabilities(""))) {}

    // Returns the serialized element without the root around it. The node must not be attached
    // elsewhere and is out of the tree again on return.
    std::string XmlOf(const PrintSchemaDomNode& oNode)
    {
        m_oDocument.AppendChildToRootNode(oNode);
        const std::string sXml = m_oDocument.GetDomDocPtr()->GetXmlUtf8();
        // Skips past the end of the root's start tag, whose namespace declarations would otherwise
        // be part of the result. The search for '>' begins at the root's name, so an XML
        // declaration before it does not matter.
        const std::size_t iStart = sXml.find('>', sXml.find("<psf:PrintCapabilities")) + 1;
        const std::size_t iEnd = sXml.rfind("</psf:PrintCapabilities>");
        // Without this removal the next call would return the earlier elements along with the new
        // one.
        m_oDocument.DeleteNode(oNode);
        return sXml.substr(iStart, iEnd - iStart);
    }

    // Suits non-empty values; an empty one is serialized as a self-closing Value, so the tests
    // spell that form out by hand.
    static std::string Property(const std::string& sName, const std::string& sType,
                                const std::string& sValue)
    {
        return "<psf:Property name=\"" + sName + "\"><psf:Value xsi:type=\"xsd:" + sType + "\">" +
               sValue + "</psf:Value></psf:Property>";
    }

    PrintCapabilitiesXmlDocument m_oDocument;
};

}  // namespace

TEST_F(CapabilitiesTest, FeaturesAndOptions)
{
    PrintSchemaDomNode oElement;
    m_oDocument.CreatePickOneFeature(u"JobDuplex", u"Two-sided", &oElement);
    EXPECT_EQ(XmlOf(oElement), "<psf:Feature name=\"psk:JobDuplex\">" +
                                   Property("psk:DisplayName", "string", "Two-sided") +
                                   Property("psf:SelectionType", "QName", "psk:PickOne") +
                                   "</psf:Feature>");
    // The same handle is reused from here on, as a builder replaces whatever node it held.
    m_oDocument.CreateFeature(u"Plain", CVString(), &oElement);
    EXPECT_EQ(XmlOf(oElement), "<psf:Feature name=\"psk:Plain\"/>");
    // Two prefixes in one element: the name keeps the caller's "vk:", while the constraint and the
    // DisplayName use "psk:".
    m_oDocument.CreateOption(u"Left", u"vk:", u"Left edge", u"DeviceSettings", &oElement);
    EXPECT_EQ(XmlOf(oElement), "<psf:Option name=\"vk:Left\" constrained=\"psk:DeviceSettings\">" +
                                   Property("psk:DisplayName", "string", "Left edge") +
                                   "</psf:Option>");
    // No name, display name or constraint leaves a bare element, but a prefix must still be
    // passed.
    m_oDocument.CreateOption(CVString(), u"psk:", CVString(), CVString(), &oElement);
    EXPECT_EQ(XmlOf(oElement), "<psf:Option/>");
    EXPECT_EQ(
        ThrownHresult(
            [&] { m_oDocument.CreateOption(u"A", CVString(), CVString(), CVString(), &oElement); }),
        E_INVALIDARG);
}

TEST_F(CapabilitiesTest, ParameterDefinitions)
{
    PrintSchemaDomNode oElement;
    // The part shared by both integer cases below, up to UnitType; the optional properties come
    // after it.
    const std::string sIntegerStart = "<psf:ParameterDef name=\"psk:JobCopies\">" +
                                      Property("psf:DataType", "QName", "xsd:integer") +
                                      Property("psf:DefaultValue", "integer", "1") +
                                      Property("psf:MaxValue", "integer", "999") +
                                      Property("psf:MinValue", "integer", "-1") +
                                      Property("psf:Mandatory", "QName", "psk:Unconditional") +
                                      Property("psf:UnitType", "string", "copies");
    // The numbers are default 1, minimum -1, maximum 999 and step 0. The step of 0 must leave no
    // Multiple property, and the negative minimum must keep its sign.
    m_oDocument.CreateIntegerParameterDef(u"psk:", u"JobCopies", u"Unconditional", CVString(), 1,
                                          -1, 999, 0, u"copies", &oElement);
    EXPECT_EQ(XmlOf(oElement), sIntegerStart + "</psf:ParameterDef>");
    // A step of 1 sits on the boundary and is written, followed by the display name.
    m_oDocument.CreateIntegerParameterDef(u"psk:", u"JobCopies", u"Unconditional", u"Copies", 1, -1,
                                          999, 1, u"copies", &oElement);
    EXPECT_EQ(XmlOf(oElement), sIntegerStart + Property("psf:Multiple", "integer", "1") +
                                   Property("psk:DisplayName", "string", "Copies") +
                                   "</psf:ParameterDef>");

    // Covers the two-digit formatting, with 2.5 read back as "2.50", and an empty unit, which
    // still produces its property.
    m_oDocument.CreateRealParameterDef(u"vk:", u"Gamma", u"Optional", CVString(), 2.5f, 0.0f, 10.0f,
                                       0.0f, u"", &oElement);
    EXPECT_EQ(XmlOf(oElement),
              "<psf:ParameterDef name=\"vk:Gamma\">" +
                  Property("psf:DataType", "QName", "xsd:decimal") +
                  Property("psf:DefaultValue", "string", "2.50") +
                  Property("psf:MaxValue", "decimal", "10.00") +
                  Property("psf:MinValue", "decimal", "0.00") +
                  Property("psf:Mandatory", "QName", "psk:Optional") +
                  "<psf:Property name=\"psf:UnitType\"><psf:Value xsi:type=\"xsd:string\"/>"
                  "</psf:Property></psf:ParameterDef>");

    m_oDocument.CreateStringParameterDef(u"vk:", u"Name", u"Optional", CVString(), CVString(), 0,
                                         64, u"characters", &oElement);
    // Saved once because two separate parts of the same text are checked below.
    const std::string sString = XmlOf(oElement);
    const std::string sEnd =
        "<psf:Property name=\"psf:DefaultValue\"><psf:Value "
        "xsi:type=\"xsd:string\"/></psf:Property></psf:ParameterDef>";
    // Has to stop the test on failure: the sizes are unsigned, so a shorter text would wrap the
    // subtraction below and make substr throw.
    ASSERT_GE(sString.size(), sEnd.size());
    // An empty default must still be present, and as the last child.
    EXPECT_EQ(sString.substr(sString.size() - sEnd.size()), sEnd) << sString;
    // Searching for both properties as one string also proves that MaxLength comes directly before
    // MinLength.
    EXPECT_NE(sString.find(Property("psf:MaxLength", "integer", "64") +
                           Property("psf:MinLength", "integer", "0")),
              std::string::npos);
}

TEST_F(CapabilitiesTest, EditingAnExistingDocument)
{
    // ISOA4 has a DisplayName and two scored properties, one numeric and one not, while Letter has
    // nothing. The feature itself has no DisplayName, which the last replacement relies on.
    PrintCapabilitiesXmlDocument oDocument(Load(Capabilities(
        "<psf:Feature name=\"psk:PageMediaSize\">"
        "<psf:Option name=\"psk:ISOA4\">" +
        Property("psk:DisplayName", "string", "A4") +
        "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value>210000</psf:Value>"
        "</psf:ScoredProperty><psf:ScoredProperty name=\"psk:Text\"><psf:Value>wide</psf:Value>"
        "</psf:ScoredProperty></psf:Option>"
        "<psf:Option name=\"psk:Letter\"/></psf:Feature>"
        "<psf:ParameterDef name=\"psk:JobCopies\"/>")));
    PrintSchemaDomNode oFeature;
    oDocument.GetFeatureNode(u"psk:", u"PageMediaSize", &oFeature);
    EXPECT_EQ(oDocument.GetChildOptionNodes(oFeature).size(), 2u);
    EXPECT_EQ(oDocument.ReplaceOptionDisplayNamePropertyValue(oFeature, u"psk:", u"ISOA4",
                                                              u"A4 "
                                                              u"sheet"),
              S_OK);
    EXPECT_EQ(oDocument.ReplaceOptionDisplayNamePropertyValue(oFeature, u"psk:", u"Missing", u"x"),
              S_FALSE);
    // Taken after the A4 text was changed, so the snapshot serves both to show that edit and to
    // detect any further change.
    const std::string sBefore = oDocument.GetDomDocPtr()->GetXmlUtf8();
    // Letter exists but has no DisplayName: the call reports S_OK, yet the document must stay
    // identical, so no property is added.
    EXPECT_EQ(oDocument.ReplaceOptionDisplayNamePropertyValue(oFeature, u"psk:", u"Letter", u"x"),
              S_OK);
    EXPECT_EQ(oDocument.GetDomDocPtr()->GetXmlUtf8(), sBefore);
    EXPECT_NE(sBefore.find(">A4 sheet<"), std::string::npos);

    PrintSchemaDomNode oOption;
    // The checks below read from this node, so the test cannot go on without it.
    ASSERT_EQ(oDocument.GetChildOptionNodeIfExists(oFeature, u"psk:", u"ISOA4", &oOption), S_OK);
    EXPECT_EQ(oDocument.GetChildScoredPropertyValueAsInteger(oOption, u"MediaSizeWidth"), 210000);
    // Text that is not a number gives 0 rather than an exception, unlike the missing property
    // further down.
    EXPECT_EQ(oDocument.GetChildScoredPropertyValueAsInteger(oOption, u"Text"), 0);
    EXPECT_EQ(oDocument.GetChildScoredPropertyValueAsString(oOption, u"Text"), CVString(u"wide"));
    EXPECT_EQ(
        ThrownHresult([&] { oDocument.GetChildScoredPropertyValueAsInteger(oOption, u"No"); }),
        E_FAIL);
    // The feature's ISOA4 option does have a DisplayName, so this also shows that the lookup does
    // not descend into options.
    EXPECT_EQ(oDocument.ReplaceDisplayNamePropertyValue(oFeature, u"x"),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

    EXPECT_EQ(oDocument.DeleteParameterDefNodeIfExists(u"psk:", u"JobCopies"), S_OK);
    // The first call removed the definition, so the second finds nothing and reports S_FALSE
    // instead of failing.
    EXPECT_EQ(oDocument.DeleteParameterDefNodeIfExists(u"psk:", u"JobCopies"), S_FALSE);
}
