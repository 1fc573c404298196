// Binding Print Schema documents: root, prefixes, the private prefix fix-up,
// the document-wide operations, and the element builders and node queries.
#include "filterpipeline/filterutilities/printschemaxmldocument.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <string>

using namespace printschematest;
using PrintSchema::MS_PT_NAMESPACE_FRAMEWORK;
using PrintSchema::MS_PT_NAMESPACE_KEYWORDS;
using PrintSchema::MS_PT_NAMESPACE_USER_KEYWORDS;

namespace
{

// The queries return this code for a missing node, although it is a failure code; other failures
// leave the document as exceptions. Tests therefore compare it as a return value and do not wrap
// the call in ThrownHresult.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// Opens the protected builders and DOM operations to the tests.
class TestDocument : public PrintSchemaXmlDocument
{
public:
    // The default root name suits tickets. The base constructor runs the whole binding, so by the
    // time a test body sees the document, private names already read "vk:" even where the XML text
    // was written with "ns0001:".
    TestDocument(const std::string& sXml, const char16_t* pszRoot = u"PrintTicket")
        : PrintSchemaXmlDocument(pszRoot, Load(sXml))
    {
    }
    using PrintSchemaXmlDocument::AppendXMLAttribute;
    using PrintSchemaXmlDocument::CreateIntegerScoredProperty;
    using PrintSchemaXmlDocument::CreateProperty;
    using PrintSchemaXmlDocument::CreateRealScoredProperty;
    using PrintSchemaXmlDocument::CreateScoredProperty;
    using PrintSchemaXmlDocument::CreateStringScoredProperty;
    using PrintSchemaXmlDocument::CreateXMLElement;
    using PrintSchemaXmlDocument::GetAttributeValue;
    using PrintSchemaXmlDocument::GetNode;
    using PrintSchemaXmlDocument::GetNodes;
    using PrintSchemaXmlDocument::GetNodeValue;
    using PrintSchemaXmlDocument::SetNodeValue;

    // Dereferences the DOM pointer, so it needs a document that has a DOM. The test of the empty
    // object uses the base class directly.
    std::string Xml() const { return GetDomDocPtr()->GetXmlUtf8(); }
    CVString Attribute(const PrintSchemaDomNode& oNode, const char16_t* pszName)
    {
        // The result code is dropped on purpose: a look-up that finds nothing leaves sValue
        // untouched, so a missing attribute comes back as an empty string and cannot be told from
        // an empty one.
        CVString sValue;
        GetAttributeValue(oNode, pszName, &sValue);
        return sValue;
    }
    // Counts through the DOM itself with an empty context node, which makes the query run over the
    // whole document. This checks the effect of an operation without relying on the look-ups under
    // test.
    int Count(const CVString& sQuery)
    {
        PrintSchemaDomNodeList vNodes;
        // Any success code passes, S_FALSE included, because selecting nothing is a valid result.
        // The expectation is not fatal: after a failure the test goes on with whatever vNodes
        // holds.
        EXPECT_GE(GetDomDocPtr()->SelectNodes(sQuery, PrintSchemaDomNode(), vNodes), 0);
        return static_cast<int>(vNodes.size());
    }
};

std::string Utf8(const xmlChar* psz)
{
    // Building a std::string from a null pointer is undefined, so null becomes "". The cast is
    // needed because libxml2's xmlChar is an unsigned char.
    return psz != nullptr ? reinterpret_cast<const char*>(psz) : "";
}

}  // namespace

// Construction: root, prefixes, selection.

TEST(PrintSchemaXmlDocumentTest, LearnsPrefixesAndFixesThePrivatePrefix)
{
    // Uses the old private prefix on a Feature and on an Option nested in it, beside a public
    // "psk:" name, so the rewrite has to reach every depth and yet leave other prefixes alone.
    TestDocument oDocument(
        Ticket("<psf:Feature name=\"ns0001:JobStaple\">"
               "<psf:Option name=\"ns0001:Left\"/></psf:Feature>"
               "<psf:Feature name=\"psk:JobDuplex\"/>"));
    EXPECT_EQ(oDocument.GetFrameworkNsPrefix(), CVString(u"psf:"));
    EXPECT_EQ(oDocument.GetKeywordsNsPrefix(), CVString(u"psk:"));
    EXPECT_EQ(oDocument.GetXsiNsPrefix(), CVString(u"xsi:"));
    EXPECT_EQ(oDocument.GetXsdNsPrefix(), CVString(u"xsd:"));
    EXPECT_EQ(oDocument.GetUserKeywordsNsPrefix(), CVString(u"vk:"));
    // XPath can resolve "psf:" here because the constructor bound the prefix that the root
    // declares. The query needs both levels renamed: "ns0001:JobStaple" to "vk:JobStaple" and
    // "ns0001:Left" to "vk:Left".
    EXPECT_EQ(oDocument.Count(u"//psf:Feature[@name = \"vk:JobStaple\"]/psf:Option[@name = "
                              "\"vk:Left\"]"),
              1);
    EXPECT_EQ(oDocument.Count(u"//*[starts-with(@name, 'ns0001:')]"), 0);
    const PrintSchemaDomNode& oRoot = oDocument.GetRootNode();
    CVString sUri;
    // Renaming the values is not enough: "vk" must also be declared on the root for the private
    // namespace, or the new names would carry a prefix without a meaning.
    EXPECT_EQ(oDocument.GetDomDocPtr()->GetAttribute(oRoot, u"xmlns:vk", sUri), S_OK);
    EXPECT_EQ(sUri, CVString(PrintSchema::PrivateKeywordsNamespaceUri));
    // The old declaration is gone because no element or attribute name in this ticket uses it; the
    // next test covers the case where one does.
    EXPECT_EQ(oDocument.GetDomDocPtr()->GetAttribute(oRoot, u"xmlns:ns0001", sUri), S_FALSE);
    EXPECT_EQ(oDocument.Attribute(oRoot, u"version"), CVString(u"1"));
}

TEST(PrintSchemaXmlDocumentTest, FixUpLeavesElementNamesWithTheOldPrefixDeclared)
{
    // Three uses of the old prefix in one element: its tag, the name of its flag attribute and the
    // text of its name attribute. Only the last is plain text that the fix-up rewrites, from
    // "ns0001:X" to "vk:X".
    TestDocument oDocument(Ticket("<ns0001:Extra ns0001:flag=\"1\" name=\"ns0001:X\"/>"));
    // The element and its attribute keep their prefix and namespace; the
    // serialised document still declares it for them.
    const std::string sXml = oDocument.Xml();
    EXPECT_NE(sXml.find("<ns0001:Extra"), std::string::npos) << sXml;
    EXPECT_NE(sXml.find("name=\"vk:X\""), std::string::npos) << sXml;
    // Parsing the output again shows that the kept tag prefix still resolves to the private URI.
    // The node pointers below belong to this second DOM, so poReloaded has to outlive them.
    auto poReloaded = Load(sXml);
    ASSERT_NE(poReloaded, nullptr);
    xmlNodePtr pExtra = xmlDocGetRootElement(poReloaded->GetDocument())->children;
    ASSERT_NE(pExtra, nullptr);
    EXPECT_EQ(Utf8(pExtra->ns->href), PrivateUri());
}

// The two cases in which the fix-up has nothing to rename: the root already binds the private
// namespace to "vk", or it does not declare that namespace at all.
TEST(PrintSchemaXmlDocumentTest, AlreadyNormalisedOrUndeclaredPrivateNamespaceIsLeftAlone)
{
    const std::string sVk = Ticket("<psf:Feature name=\"vk:A\"/>", "vk");
    TestDocument oVk(sVk);
    EXPECT_EQ(oVk.GetUserKeywordsNsPrefix(), CVString(u"vk:"));
    EXPECT_EQ(oVk.Count(u"//psf:Feature[@name = \"vk:A\"]"), 1);

    const std::string sNone = Ticket("<psf:Feature name=\"ns0001:A\"/>", "");
    TestDocument oNone(sNone);
    // For an undeclared private namespace the getter gives "ns0000:", not an empty string, so
    // callers cannot use emptiness to detect this case.
    EXPECT_EQ(oNone.GetUserKeywordsNsPrefix(), CVString(u"ns0000:"));
    // The text "ns0001:" alone does not make a name private. Without a root declaration that ties
    // the prefix to the private namespace, the name stays as written.
    EXPECT_EQ(oNone.Count(u"//psf:Feature[@name = \"ns0001:A\"]"), 1);
}

TEST(PrintSchemaXmlDocumentTest, QueriesUseTheDocumentsOwnFrameworkPrefix)
{
    // Declares the framework under a prefix other than the customary "psf", and leaves out the XML
    // Schema namespaces, which are not needed for binding.
    const std::string sXml = "<ns0003:PrintTicket xmlns:ns0003=\"" + FrameworkUri() +
                             "\" xmlns:psk=\"" + KeywordsUri() +
                             "\"><ns0003:Feature name=\"psk:JobDuplex\"/></ns0003:PrintTicket>";
    TestDocument oDocument(sXml);
    EXPECT_EQ(oDocument.GetFrameworkNsPrefix(), CVString(u"ns0003:"));
    PrintSchemaDomNode oFeature;
    EXPECT_EQ(oDocument.GetFeatureNodeIfExists(u"psk:", u"JobDuplex", &oFeature), S_OK);
    EXPECT_FALSE(oFeature.IsNull());
    // In this document "psf" is bound to nothing, so the XPath cannot be evaluated. That is a
    // thrown E_FAIL, as opposed to the not-found code that a valid query without a match returns.
    EXPECT_EQ(ThrownHresult([&] { oDocument.QueryNode(u"//psf:Feature"); }), E_FAIL);
}

TEST(PrintSchemaXmlDocumentTest, ConstructionFailures)
{
    // A constructor has no return value, so hr stands for the code carried by the exception, and
    // S_OK marks the row in which nothing may be thrown. The first row expects S_FALSE: a success
    // code that arrives as an exception, so a handler testing it with FAILED() would miss it.
    static const struct
    {
        const char* pszCase;
        std::string sXml;
        HRESULT hr;
    } s_aCases[] = {
        {"other root", "<psf:PrintCapabilities" + RootDeclarations() + "/>", S_FALSE},
        {"framework as default namespace",
         "<PrintTicket xmlns=\"" + FrameworkUri() + "\" xmlns:psk=\"" + KeywordsUri() + "\"/>",
         E_FAIL},
        {"keywords as default namespace",
         "<psf:PrintTicket xmlns:psf=\"" + FrameworkUri() + "\" xmlns=\"" + KeywordsUri() + "\"/>",
         E_FAIL},
        {"framework URI as an ordinary attribute",
         "<psf:PrintTicket note=\"" + FrameworkUri() + "\" xmlns:psf=\"" + FrameworkUri() + "\"/>",
         S_OK},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        auto poDom = Load(oCase.sXml);
        if (oCase.hr == S_OK)
        {
            // Declarations are read before ordinary attributes: the prefixed
            // declaration is found first.
            EXPECT_NO_THROW(PrintSchemaXmlDocument(u"PrintTicket", poDom));
            continue;
        }
        // The exact code is compared because it separates the causes: S_FALSE for a root element
        // that is not there, E_FAIL for a namespace of the library that is declared as the default
        // one.
        EXPECT_EQ(ThrownHresult([&] { PrintSchemaXmlDocument(u"PrintTicket", poDom); }), oCase.hr);
    }
}

TEST(PrintSchemaXmlDocumentTest, EmptyObject)
{
    // A null DOM is a valid argument and the constructor does not throw. The object then answers
    // in three ways, all checked below: get_xml returns E_FAIL, a query throws E_PENDING, and the
    // encoding call returns S_FALSE.
    PrintSchemaXmlDocument oDocument(u"PrintTicket", nullptr);
    EXPECT_FALSE(oDocument.HasDomDocument());
    // Starts with a known text so that the comparison after the failed call proves the
    // out-parameter was not written, not even cleared.
    CVString sXml(u"unchanged");
    EXPECT_EQ(oDocument.get_xml(&sXml), E_FAIL);
    EXPECT_EQ(sXml, CVString(u"unchanged"));
    EXPECT_EQ(ThrownHresult([&] { oDocument.QueryNode(u"//x"); }), E_PENDING);
    EXPECT_EQ(oDocument.SetProcessingInstructionsEncodingUtf8(), S_FALSE);
}

TEST(PrintSchemaXmlDocumentTest, GetNsPrefixOutsideTheEnumThrows)
{
    TestDocument oDocument(Ticket(""));
    EXPECT_EQ(oDocument.GetNsPrefix(MS_PT_NAMESPACE_USER_KEYWORDS), CVString(u"vk:"));
    // The valid values are 0 to 2, so 3 is the first one past the end. The call must throw and not
    // hand back an empty prefix, which would read as "not declared".
    EXPECT_EQ(
        ThrownHresult([&] { oDocument.GetNsPrefix(PrintSchema::MsPrintTicketNamespacesEnum(3)); }),
        E_INVALIDARG);
}

TEST(PrintSchemaXmlDocumentTest, ProcessingInstructionEncoding)
{
    // Covers a declaration without an encoding, one with another encoding that must be replaced, a
    // comment as first node, and no declaration. In the last two rows the call returns E_FAIL and
    // the document keeps its start, so no declaration is inserted.
    static const struct
    {
        const char* pszStart;
        HRESULT hr;
        const char* pszExpectedStart;
    } s_aCases[] = {
        {"<?xml version=\"1.0\"?>", S_OK, "<?xml version='1.0' encoding='UTF-8'?>\n<psf:"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", S_OK,
         "<?xml version='1.0' encoding='UTF-8'?>\n<psf:"},
        {"<!--first-->", E_FAIL, "<!--first-->\n<psf:"},
        {"", E_FAIL, "<psf:"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszStart);
        TestDocument oDocument(std::string(oCase.pszStart) + "<psf:PrintTicket" +
                               RootDeclarations() + "/>");
        EXPECT_EQ(oDocument.SetProcessingInstructionsEncodingUtf8(), oCase.hr);
        // rfind with position 0 can match only at the very beginning, so this is a starts-with
        // test. The document is part of the failure message because the expected text alone would
        // not show what was written.
        EXPECT_EQ(oDocument.Xml().rfind(oCase.pszExpectedStart, 0), 0u) << oDocument.Xml();
    }
}

TEST(PrintSchemaXmlDocumentTest, DeletePrivateFeatures)
{
    // Five Features: two private ones nested in each other, a private one inside a public one, and
    // one without a name attribute. Sub leaves the tree together with its parent A, so the removal
    // has to cope with a node whose ancestor is already gone.
    const std::string sXml = Ticket(
        "<psf:Feature name=\"ns0001:A\"><psf:Feature name=\"ns0001:Sub\"/></psf:Feature>"
        "<psf:Feature name=\"psk:JobDuplex\"><psf:Feature name=\"ns0001:Inner\"/></psf:Feature>"
        "<psf:Feature/>");
    TestDocument oDocument(sXml);
    // An undeclared URI has no prefix to search for, so nothing is removed. The code is the same
    // S_FALSE as for the successful removal below, which is why the count after each call carries
    // the real check.
    EXPECT_EQ(oDocument.DeletePrivateFeatures(u"http://undeclared.example/ns"), S_FALSE);
    EXPECT_EQ(oDocument.Count(u"//psf:Feature"), 5);
    EXPECT_EQ(oDocument.DeletePrivateFeatures(PrintSchema::PrivateKeywordsNamespaceUri), S_FALSE);
    // Of the five Features, A, Sub and Inner go and two stay: JobDuplex and the nameless one. By
    // now the private names start with "vk:", since the constructor renamed them, and the removal
    // looks for the prefix that the root declares at the time of the call.
    EXPECT_EQ(oDocument.Count(u"//psf:Feature"), 2);
    EXPECT_EQ(oDocument.Count(u"//psf:Feature[@name = \"psk:JobDuplex\"]"), 1);
    EXPECT_EQ(ThrownHresult([&] { oDocument.DeletePrivateFeatures(CVString()); }), E_INVALIDARG);
}

// Copying does not clone the tree. Code that needs an independent document has to load a second
// DOM, because a removal through the copy is visible in the source at once.
TEST(PrintSchemaXmlDocumentTest, CopiesShareTheDom)
{
    TestDocument oDocument(Ticket("<psf:Feature name=\"psk:JobDuplex\"/>"));
    PrintSchemaXmlDocument oCopy(oDocument);
    EXPECT_EQ(oCopy.DeleteFeatureNodeIfExists(u"psk:", u"JobDuplex"), S_OK);
    EXPECT_EQ(oDocument.Count(u"//psf:Feature"), 0);
    // Assigning over an empty object has to replace the prefixes as well as the DOM pointer; with
    // the pointer alone, later queries and builders would work with the wrong names.
    PrintSchemaXmlDocument oAssigned(u"PrintTicket", nullptr);
    oAssigned = oDocument;
    EXPECT_EQ(oAssigned.GetDomDocPtr(), oDocument.GetDomDocPtr());
    EXPECT_EQ(oAssigned.GetUserKeywordsNsPrefix(), CVString(u"vk:"));
}

TEST(PrintSchemaXmlDocumentTest, DeleteNodeOfADetachedNode)
{
    TestDocument oDocument(Ticket("<psf:Feature name=\"psk:JobDuplex\"/>"));
    PrintSchemaDomNode oFeature;
    oDocument.GetFeatureNode(u"psk:", u"JobDuplex", &oFeature);
    EXPECT_EQ(oDocument.DeleteNode(oFeature), S_OK);
    // The handle still refers to the node after the first call took it out of the tree. The second
    // call finds no parent and reports S_FALSE, so repeating a removal does no harm; only a handle
    // without a node throws.
    EXPECT_EQ(oDocument.DeleteNode(oFeature), S_FALSE);
    EXPECT_EQ(ThrownHresult([&] { oDocument.DeleteNode(PrintSchemaDomNode()); }), E_POINTER);
}

TEST(PrintSchemaXmlDocumentTest, DomOperationArgumentChecks)
{
    TestDocument oDocument(Ticket(""));
    PrintSchemaDomNode oNode;
    PrintSchemaDomNodeList vNodes;
    CVString sValue;
    // Row i describes call i of afnCalls below, so a new case needs an entry at the same position
    // in both. The codes are not uniform: an empty name gives E_FAIL in GetNodes but E_INVALIDARG
    // in GetAttributeValue, and a null node gives E_POINTER when reading an attribute but
    // E_INVALIDARG when setting one.
    static const struct
    {
        const char* pszCase;
        HRESULT hr;
    } s_aExpected[] = {
        {"GetNode null out", E_POINTER},         {"GetNode empty query", E_INVALIDARG},
        {"GetNodes empty name", E_FAIL},         {"attribute null node", E_POINTER},
        {"attribute empty name", E_INVALIDARG},  {"element no URI", E_INVALIDARG},
        {"attribute null element", E_INVALIDARG}};
    const std::function<void()> afnCalls[] = {
        [&] { oDocument.GetNode(u"//x", nullptr); },
        [&] { oDocument.GetNode(CVString(), &oNode); },
        [&] { oDocument.GetNodes(CVString(), &vNodes); },
        [&] { oDocument.GetAttributeValue(PrintSchemaDomNode(), u"name", &sValue); },
        [&] { oDocument.GetAttributeValue(oDocument.GetRootNode(), CVString(), &sValue); },
        [&] { oDocument.CreateXMLElement(u"psf:Feature", CVString(), &oNode); },
        [&] { oDocument.AppendXMLAttribute(PrintSchemaDomNode(), u"name", CVString(), u"v"); },
    };
    for (std::size_t i = 0; i < std::size(afnCalls); ++i)
    {
        SCOPED_TRACE(s_aExpected[i].pszCase);
        EXPECT_EQ(ThrownHresult(afnCalls[i]), s_aExpected[i].hr);
    }
    // An absent attribute is no error: the call returns S_FALSE and leaves the caller's text
    // alone, so a default can be set before the call.
    sValue = u"kept";
    EXPECT_EQ(oDocument.GetAttributeValue(oDocument.GetRootNode(), u"absent", &sValue), S_FALSE);
    EXPECT_EQ(sValue, CVString(u"kept"));
}

// Builders.

TEST(PrintSchemaXmlDocumentTest, BuildersWriteNamesTypesAndTexts)
{
    TestDocument oDocument(Ticket(""));
    PrintSchemaDomNode oElement;
    const PrintSchemaDomNode& oRoot = oDocument.GetRootNode();

    // CreateProperty only makes the element; it is in no tree until it is appended. One handle
    // serves several elements in turn, since an appended element stays in the tree when the handle
    // is pointed at the next one.
    oDocument.CreateProperty(MS_PT_NAMESPACE_USER_KEYWORDS, u"PageDevmodeSnapshot", &oElement);
    oDocument.AppendChildToRootNode(oElement);
    oDocument.AppendChildIntegerProperty(oRoot, MS_PT_NAMESPACE_KEYWORDS, u"Copies", -5);
    // The text holds "<" and "&" so that the output has to show them escaped, as "a&lt;b&amp;c".
    // Callers pass raw text and must not escape it themselves.
    oDocument.AppendChildStringProperty(oRoot, MS_PT_NAMESPACE_FRAMEWORK, u"Label", u"a<b&c");
    // Reals are written with two decimals: 8.5 becomes "8.50". The value 1.005f below is stored as
    // slightly less than 1.005, so it rounds to "1.00" and not to "1.01".
    oDocument.CreateRealScoredProperty(u"Width", 8.5f, &oElement);
    oDocument.AppendChildToRootNode(oElement);
    oDocument.CreateRealScoredProperty(u"Height", 1.005f, &oElement);
    oDocument.AppendChildToRootNode(oElement);
    // This builder takes bare names and puts the keywords prefix on both, the property name and
    // the QName value, giving "psk:MediaSizeName" and "psk:Letter". The ParameterRef builder
    // further down expects each prefix from its caller.
    oDocument.AppendChildQNameScoredProperty(oRoot, u"MediaSizeName", u"Letter");
    oDocument.AppendChildIntegerScoredProperty(oRoot, u"Scale", 100);
    oDocument.AppendChildParameterRefScoredProperty(oRoot, u"psk:", u"Offset", u"vk:", u"Param");

    const std::string sXml = oDocument.Xml();
    // Fragments of the output, several of them cut off inside the value. Each is searched for in
    // the whole text, so the list fixes names, types and attribute order within an element but not
    // the order of the elements.
    static const char* const s_apszExpected[] = {
        "<psf:Property name=\"vk:PageDevmodeSnapshot\"/>",
        "<psf:Property name=\"psk:Copies\"><psf:Value xsi:type=\"xsd:integer\">-5</psf:Value>",
        "<psf:Property name=\"psf:Label\"><psf:Value xsi:type=\"xsd:string\">a&lt;b&amp;c",
        "<psf:ScoredProperty name=\"psk:Width\"><psf:Value xsi:type=\"xsd:decimal\">8.50<",
        "<psf:ScoredProperty name=\"psk:Height\"><psf:Value xsi:type=\"xsd:decimal\">1.00<",
        ("<psf:ScoredProperty name=\"psk:MediaSizeName\"><psf:Value "
         "xsi:type=\"xsd:QName\">psk:Letter<"),
        "<psf:ScoredProperty name=\"psk:Scale\"><psf:Value xsi:type=\"xsd:integer\">100<",
        "<psf:ScoredProperty name=\"psk:Offset\"><psf:ParameterRef name=\"vk:Param\"/>",
    };
    for (const char* pszExpected : s_apszExpected)
        EXPECT_NE(sXml.find(pszExpected), std::string::npos) << pszExpected << "\n" << sXml;
    // Elements made in namespaces the root declares add no declarations.
    EXPECT_EQ(sXml.find("xmlns", sXml.find("<psf:Property")), std::string::npos) << sXml;
}

TEST(PrintSchemaXmlDocumentTest, TypedValueWithoutXmlSchemaDeclarations)
{
    // The root declares neither the xsi nor the xsd namespace, so both prefixes are empty when the
    // typed value is built. The type attribute must still land in the instance namespace, while
    // its value goes without a prefix: "integer" in place of "xsd:integer".
    const std::string sXml = "<psf:PrintTicket xmlns:psf=\"" + FrameworkUri() + "\" xmlns:psk=\"" +
                             KeywordsUri() + "\"/>";
    TestDocument oDocument(sXml);
    oDocument.AppendChildIntegerScoredProperty(oDocument.GetRootNode(), u"Copies", 2);
    // Walks the libxml2 tree instead of comparing text: what matters is the namespace of the type
    // attribute, whatever prefix it is written with. The property is the root's only child and the
    // Value is the property's first.
    xmlNodePtr pProperty = xmlDocGetRootElement(oDocument.GetDomDocPtr()->GetDocument())->children;
    ASSERT_NE(pProperty, nullptr);
    xmlNodePtr pValue = pProperty->children;
    ASSERT_NE(pValue, nullptr);
    xmlAttrPtr pType = pValue->properties;
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(Utf8(pType->name), "type");
    ASSERT_NE(pType->ns, nullptr);
    EXPECT_EQ(Utf8(pType->ns->href), "http://www.w3.org/2001/XMLSchema-instance");
    // xmlNodeGetContent returns a newly allocated string that the caller must release with
    // xmlFree. The fatal assertions all come before it, so none of them can leave the test while
    // the string is held.
    xmlChar* pszType = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(pType));
    EXPECT_EQ(Utf8(pszType), "integer");
    xmlFree(pszType);
    // The written document is namespace-well-formed.
    EXPECT_NE(Load(oDocument.Xml()), nullptr) << oDocument.Xml();
}

TEST(PrintSchemaXmlDocumentTest, BuilderArgumentChecksLeaveTheDomUnchanged)
{
    TestDocument oDocument(Ticket(""));
    // Taken after construction, so that the changes made by the prefix fix-up are already in it
    // and a difference at the end can come only from the builder calls.
    const std::string sBefore = oDocument.Xml();
    PrintSchemaDomNode oElement;
    // Paired by index with afnCalls, as in the test of the DOM operations. A missing out-pointer
    // or child gives E_POINTER; empty strings, an unknown namespace and the missing parent of the
    // ParameterRef property give E_INVALIDARG.
    static const struct
    {
        const char* pszCase;
        HRESULT hr;
    } s_aExpected[] = {
        {"ParameterRef scored property, null parent", E_INVALIDARG},
        {"ParameterRef, empty prefix", E_INVALIDARG},
        {"Property, null out", E_POINTER},
        {"Property, empty name", E_INVALIDARG},
        {"Property, bad namespace", E_INVALIDARG},
        {"typed Property, empty type", E_INVALIDARG},
        {"scored property, empty value", E_INVALIDARG},
        {"scored property with child, null child", E_POINTER},
        {"string scored property, empty value", E_INVALIDARG},
        {"append, null child", E_POINTER},
    };
    const std::function<void()> afnCalls[] = {
        [&]
        {
            oDocument.AppendChildParameterRefScoredProperty(PrintSchemaDomNode(), u"psk:", u"A",
                                                            u"vk:", u"B");
        },
        [&] { oDocument.CreateParameterRef(CVString(), u"B", &oElement); },
        [&] { oDocument.CreateProperty(MS_PT_NAMESPACE_KEYWORDS, u"A", nullptr); },
        [&] { oDocument.CreateProperty(MS_PT_NAMESPACE_KEYWORDS, CVString(), &oElement); },
        [&]
        { oDocument.CreateProperty(PrintSchema::MsPrintTicketNamespacesEnum(7), u"A", &oElement); },
        [&]
        { oDocument.CreateProperty(MS_PT_NAMESPACE_KEYWORDS, u"A", CVString(), u"1", &oElement); },
        [&] { oDocument.CreateScoredProperty(u"A", u"string", CVString(), &oElement); },
        [&] { oDocument.CreateScoredProperty(u"A", PrintSchemaDomNode(), &oElement); },
        [&] { oDocument.CreateStringScoredProperty(u"A", CVString(), &oElement); },
        [&] { oDocument.AppendChildToRootNode(PrintSchemaDomNode()); },
    };
    for (std::size_t i = 0; i < std::size(afnCalls); ++i)
    {
        SCOPED_TRACE(s_aExpected[i].pszCase);
        EXPECT_EQ(ThrownHresult(afnCalls[i]), s_aExpected[i].hr);
    }
    // One comparison after the whole loop is enough: a rejected call that had already attached
    // something to the root would show up here.
    EXPECT_EQ(oDocument.Xml(), sBefore);
}

// Look-ups, removals and values.

TEST(PrintSchemaXmlDocumentTest, FeatureLookUpsAndRemovals)
{
    // The three Features named "psk:A" differ only in the n attribute of their Option, which lets
    // the test tell which one was removed. The two Properties named "psk:P" sit at different
    // depths.
    TestDocument oDocument(
        Ticket("<psf:Feature name=\"psk:A\"><psf:Option n=\"1\"/></psf:Feature>"
               "<psf:Feature name=\"psk:A\"><psf:Option n=\"2\"/></psf:Feature>"
               "<psf:Feature name=\"psk:A\"><psf:Option n=\"3\"/></psf:Feature>"
               "<psf:Feature name=\"psk:B\"/>"
               "<psf:Property name=\"psk:P\"/><psf:Feature name=\"psk:C\">"
               "<psf:Property name=\"psk:P\"/></psf:Feature>"));
    PrintSchemaDomNode oNode;
    EXPECT_EQ(oDocument.DeleteFeatureNodeIfExists(u"psk:", u"Missing"), S_FALSE);
    EXPECT_EQ(ThrownHresult([&] { oDocument.GetFeatureNode(u"psk:", u"Missing", &oNode); }),
              E_FAIL);
    // One call removes one node, the first in document order: three become two and the Option with
    // n = 1 is gone. Getting down to a single Feature takes repeated calls.
    EXPECT_EQ(oDocument.DeleteFeatureNodeIfADuplicateExists(u"psk:", u"A"), S_OK);
    EXPECT_EQ(oDocument.Count(u"//psf:Feature[@name = \"psk:A\"]"), 2);
    EXPECT_EQ(oDocument.Count(u"//psf:Option[@n = \"1\"]"), 0);
    // S_OK does not mean that something was removed. "psk:B" exists once, the call succeeds and
    // the Feature stays, so a loop that runs until the code changes would not end.
    EXPECT_EQ(oDocument.DeleteFeatureNodeIfADuplicateExists(u"psk:", u"B"), S_OK);
    EXPECT_EQ(oDocument.Count(u"//psf:Feature[@name = \"psk:B\"]"), 1);
    EXPECT_EQ(oDocument.DeletePropertyNodesIfExist(u"psk:", u"P"), S_OK);
    EXPECT_EQ(oDocument.Count(u"//psf:Property"), 0);
    // Nothing is left to delete, yet the result is S_OK again. DeleteFeatureNodeIfExists differs
    // here and reports a missing node with S_FALSE.
    EXPECT_EQ(oDocument.DeletePropertyNodesIfExist(u"psk:", u"P"), S_OK);
    EXPECT_EQ(ThrownHresult([&] { oDocument.DeletePropertyNodesIfExist(u"psk:", CVString()); }),
              E_FAIL);
}

TEST(PrintSchemaXmlDocumentTest, ReadingValues)
{
    // One property for each way a value can be present or absent: directly, through a
    // ParameterRef, through a reference that names no ParameterInit, with no child at all, with an
    // empty Value, and as a real number with a leading blank.
    TestDocument oDocument(Ticket(
        "<psf:Feature name=\"psk:A\">"
        "<psf:ScoredProperty name=\"psk:Direct\"><psf:Value>12abc</psf:Value></psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Ref\"><psf:ParameterRef name=\"psk:Param\"/>"
        "</psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Dangling\"><psf:ParameterRef name=\"psk:None\"/>"
        "</psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Bare\"/>"
        "<psf:ScoredProperty name=\"psk:Empty\"><psf:Value/></psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Real\"><psf:Value> 2.75</psf:Value></psf:ScoredProperty>"
        "</psf:Feature>"
        "<psf:ParameterInit name=\"psk:Param\"><psf:Value>42</psf:Value></psf:ParameterInit>"));
    // "Empty" and "Bare" mark the boundary: an empty Value counts as found and reads as "" and 0,
    // while a property without a Value is not found. "12abc" reads as 12, because parsing stops at
    // the first character that is no digit.
    static const struct
    {
        const char16_t* pszName;
        HRESULT hr;
        const char16_t* pszText;
        int iValue;
    } s_aCases[] = {
        {u"Direct", S_OK, u"12abc", 12},   {u"Ref", S_OK, u"42", 42},
        {u"Dangling", kNotFound, u"", -1}, {u"Bare", kNotFound, u"", -1},
        {u"Empty", S_OK, u"", 0},          {u"Missing", kNotFound, u"", -1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8());
        const CVString sQuery =
            CVString(u"//psf:ScoredProperty[@name = \"psk:") + oCase.pszName + u"\"]";
        // The old text must be gone even when nothing is found: the string overload clears its
        // result. The integer overload leaves its own alone, which the start value -1 shows, since
        // 0 is what an empty Value yields.
        CVString sText(u"old");
        EXPECT_EQ(oDocument.QueryNodeValue(sQuery, &sText), oCase.hr);
        EXPECT_EQ(sText, CVString(oCase.pszText));
        int iValue = -1;
        EXPECT_EQ(oDocument.QueryNodeValue(sQuery, &iValue), oCase.hr);
        EXPECT_EQ(iValue, oCase.iValue);
    }
    float fValue = 0;
    EXPECT_EQ(oDocument.QueryNodeValue(u"//psf:ScoredProperty[@name = \"psk:Real\"]", &fValue),
              S_OK);
    EXPECT_FLOAT_EQ(fValue, 2.75f);
    CVString sText;
    // The protected GetNodeValue reports a missing value with S_FALSE, where the public
    // QueryNodeValue gives the not-found code for the same property.
    EXPECT_EQ(oDocument.GetNodeValue(u"//psf:ScoredProperty[@name = \"psk:Bare\"]", &sText),
              S_FALSE);
    EXPECT_EQ(oDocument.QueryNode(u"//psf:Nothing"), kNotFound);
    EXPECT_EQ(oDocument.QueryNode(u"//psf:Feature"), S_OK);
}

TEST(PrintSchemaXmlDocumentTest, WritingValues)
{
    TestDocument oDocument(Ticket(
        "<psf:ScoredProperty name=\"psk:Direct\"><psf:Value>1</psf:Value></psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Ref\"><psf:ParameterRef name=\"psk:Param\"/>"
        "</psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Dangling\"><psf:ParameterRef name=\"psk:None\"/>"
        "</psf:ScoredProperty>"
        "<psf:ParameterInit name=\"psk:Param\"><psf:Value xsi:type=\"xsd:integer\">42</psf:Value>"
        "</psf:ParameterInit>"));
    EXPECT_EQ(oDocument.SetNodeValue(u"//psf:ScoredProperty[@name = \"psk:Direct\"]", u"7"), S_OK);
    // Writing follows the reference as reading does: the 8 goes into the Value of the
    // ParameterInit "psk:Param", and the property keeps its ParameterRef. Any other property that
    // refers to the same parameter would change with it.
    EXPECT_EQ(oDocument.SetNodeValue(u"//psf:ScoredProperty[@name = \"psk:Ref\"]", u"8"), S_OK);
    // Serves two checks: the baseline for the two writes below that must change nothing, and the
    // text in which the results of the two successful writes are looked up.
    const std::string sBefore = oDocument.Xml();
    // A reference without its ParameterInit has nowhere to put the value. The call returns S_FALSE
    // and creates neither a ParameterInit nor a Value.
    EXPECT_EQ(oDocument.SetNodeValue(u"//psf:ScoredProperty[@name = \"psk:Dangling\"]", u"9"),
              S_FALSE);
    EXPECT_EQ(oDocument.SetNodeValue(u"//psf:Nothing", u"9"), S_FALSE);
    EXPECT_EQ(oDocument.Xml(), sBefore);
    EXPECT_NE(sBefore.find("<psf:Value>7</psf:Value>"), std::string::npos) << sBefore;
    // The ParameterInit keeps its typed Value; only the text changes.
    EXPECT_NE(sBefore.find("<psf:ParameterInit name=\"psk:Param\"><psf:Value "
                           "xsi:type=\"xsd:integer\">8</psf:Value>"),
              std::string::npos)
        << sBefore;
}

// Names become part of an XPath string literal, and XPath 1.0 has no escape character inside one.
// A name with one kind of quotation mark can be enclosed in the other kind; a name with both fits
// in no single literal.
TEST(PrintSchemaXmlDocumentTest, NamesWithQuotationMarksSelectOnlyThatName)
{
    TestDocument oDocument(
        Ticket("<psf:Feature name=\"psk:A\"/><psf:Feature name='psk:x\"y'/>"
               "<psf:Feature name=\"psk:it&apos;s &quot;q&quot;\"/>"));
    // Pasted between double quotes as it stands, the third name would close the literal and the
    // predicate and add a union with other elements, so the query would find a node. Treated as a
    // plain name it matches nothing, hence S_FALSE.
    static const char16_t* const s_apszNames[] = {u"x\"y", u"it's \"q\"", u"\"] | //*[\""};
    static const HRESULT s_ahrExpected[] = {S_OK, S_OK, S_FALSE};
    for (std::size_t i = 0; i < std::size(s_apszNames); ++i)
    {
        SCOPED_TRACE(i);
        PrintSchemaDomNode oNode;
        EXPECT_EQ(oDocument.GetFeatureNodeIfExists(u"psk:", s_apszNames[i], &oNode),
                  s_ahrExpected[i]);
        // S_OK alone would also come from a query that selected a wrong Feature, so the name of
        // the node found is compared with the name asked for.
        if (s_ahrExpected[i] == S_OK)
        {
            EXPECT_EQ(oDocument.Attribute(oNode, u"name"),
                      CVString(u"psk:") + CVString(s_apszNames[i]));
        }
    }
    // The same for a removal, where a query that changed its meaning would cost a Feature: all
    // three must still be there afterwards.
    EXPECT_EQ(oDocument.DeleteFeatureNodeIfExists(u"psk:", u"\"] | //psf:Feature[@name = \""),
              S_FALSE);
    EXPECT_EQ(oDocument.Count(u"//psf:Feature"), 3);
}
