// The DOM binding's builders: the UTF-8 forms against the forms of the
// system's strings, the check of names, and the copy of a parsed document.
#include "utilities/xmlparser/microsoftdomdocument.h"

#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmlnames.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The tests drive the DOM binding from end to end: the fixture parses text, takes wrappers from
// the parser's document, changes the tree through them and reads the attributes back as one string
// to compare. The fixture's parser is shared state within a test, because each of its parses
// replaces the tree that its earlier wrappers show. A test that needs two trees side by side
// therefore uses a second parser or a copy.
class MicrosoftDomDocumentTest : public testing::Test
{
protected:
    // Takes the text by value because the parser wants a writable byte pointer.
    std::unique_ptr<XmlDomDocument> Parse(std::string sXml)
    {
        m_oParser.parse(reinterpret_cast<unsigned char*>(sXml.data()),
                        static_cast<ULONG>(sXml.size()));
        return m_oParser.getDocument();
    }

    /// The names and values of an element's attributes, "name=value;" each.
    static std::string AttributesOf(const XmlDomElement& oElement)
    {
        // The node wrapper is a temporary that ends with this statement; the map holds its own
        // reference to the element.
        const std::unique_ptr<XmlDomNamedNodeMap> poMap = oElement.getAsNode()->getAttributes();
        std::string s;
        for (LONG i = 0; i < poMap->getLength(); ++i)
        {
            CVString sName;
            CVString sValue;
            poMap->getNameAndValueAt(static_cast<unsigned>(i), sName, sValue);
            s += sName.ToUtf8() + "=" + sValue.ToUtf8() + ";";
        }
        return s;
    }

    // With validation off, the parser resolves no folder from the system id and loads without a
    // base URL.
    MicrosoftXmlParser m_oParser{CVString(), false};
};

TEST_F(MicrosoftDomDocumentTest, Utf8FormsBuildWhatTheStringFormsBuild)
{
    // The cases build on one another, since each sets an attribute on the same two roots.
    // "xmlns:p" has to come before "p:local" so that its prefix is declared by then, while
    // "unknown:local" uses a prefix that nothing declares. The last value mixes three-byte and
    // four-byte UTF-8 characters with markup characters.
    const struct
    {
        const char* pszName;
        const char* pszValue;
    } aCases[] = {
        {"syntax", "keyword"},  {"xml:space", "preserve"},
        {"xml:lang", "de-DE"},  // replaces the template's
        {"version", "2.0"},     // replaces the template's, in its place
        {"xmlns:p", "urn:p"},   {"p:local", "v"},
        {"unknown:local", "v"}, {"\xC3\xA9t\xC3\xA9", "\xE4\xB8\xAD \xF0\x9F\x98\x80 <&>\"'"},
    };
    const std::string sTemplate = "<R version=\"1.0\" xml:lang=\"en-US\"/>";
    const std::unique_ptr<XmlDomDocument> poWide = Parse(sTemplate);
    const std::unique_ptr<XmlDomElement> poWideRoot = poWide->getDocumentElement();
    // Two documents from one parser would share one engine document, and both forms would then
    // write to the same tree.
    MicrosoftXmlParser oOther{CVString(), false};
    std::string sBytes = sTemplate;
    oOther.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                 static_cast<ULONG>(sBytes.size()));
    const std::unique_ptr<XmlDomDocument> poNarrow = oOther.getDocument();
    const std::unique_ptr<XmlDomElement> poNarrowRoot = poNarrow->getDocumentElement();
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        poWideRoot->setAttribute(CVString::FromUtf8(oCase.pszName),
                                 CVString::FromUtf8(oCase.pszValue));
        poNarrowRoot->setAttributeUtf8(oCase.pszName, oCase.pszValue);
        // Comparing after each case ties a difference to the name in the trace.
        EXPECT_EQ(AttributesOf(*poNarrowRoot), AttributesOf(*poWideRoot));
    }
    // Replaced attributes keep the template's places: "version" and "xml:lang" stay ahead of
    // "syntax", although the cases set them after it.
    EXPECT_TRUE(
        AttributesOf(*poNarrowRoot).starts_with("version=2.0;xml:lang=de-DE;syntax=keyword;"))
        << AttributesOf(*poNarrowRoot);

    const std::unique_ptr<XmlDomElement> poElement = poNarrow->createElementUtf8("value");
    const std::unique_ptr<XmlDomText> poText = poNarrow->createTextNodeUtf8("\xC3\xA9 & <");
    poElement->appendText(*poText);
    poNarrowRoot->appendElement(*poElement);
    // The template's root has no children, so the first child is the element just appended.
    const std::unique_ptr<XmlDomNode> poChild = poNarrowRoot->getAsNode()->getFirstChild();
    EXPECT_EQ(poChild->getNodeName(), u"value");
    EXPECT_EQ(poChild->GetTextValue(), u"\u00e9 & <");
}

TEST_F(MicrosoftDomDocumentTest, NamesAreCheckedAsTheEngineChecksThem)
{
    // A name may have one colon at most, with a valid name on each side: "a:1b" fails because the
    // part after the colon starts with a digit.
    const struct
    {
        const char* pszName;
        bool fValid;
    } aCases[] = {
        {"a", true},     {"_a-b.c9", true}, {"p:local", true}, {"\xC3\xA9t\xC3\xA9", true},
        {"", false},     {"1a", false},     {"-a", false},     {"a b", false},
        {"a:", false},   {":a", false},     {"a::b", false},   {"a:b:c", false},
        {"a:1b", false}, {"a<b", false},
    };
    const std::unique_ptr<XmlDomDocument> poDocument = Parse("<R/>");
    const std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(IsXmlQualifiedName(oCase.pszName), oCase.fValid);
        // Gives true only for a ComError, whose code must be E_FAIL; another exception type leaves
        // the lambda and fails the test.
        const auto Refused = [](auto&& fnMake)
        {
            try
            {
                fnMake();
                return false;
            }
            catch (const ComError& oError)
            {
                EXPECT_EQ(oError.Error(), E_FAIL);
                return true;
            }
        };
        EXPECT_EQ(Refused([&] { poDocument->createElementUtf8(oCase.pszName); }), !oCase.fValid);
        EXPECT_EQ(Refused([&] { poDocument->createElement(CVString::FromUtf8(oCase.pszName)); }),
                  !oCase.fValid);
        EXPECT_EQ(Refused([&] { poRoot->setAttributeUtf8(oCase.pszName, "v"); }), !oCase.fValid);
    }
}

TEST_F(MicrosoftDomDocumentTest, CopyIsApartFromItsSourceAndOutlivesIt)
{
    // Declared outside the block so that the copy is still there when the source wrapper is gone.
    std::unique_ptr<MicrosoftDomDocument> poCopy;
    {
        const std::unique_ptr<XmlDomDocument> poSource =
            Parse("<?xml version=\"1.0\"?><!DOCTYPE R SYSTEM \"r.dtd\"><R a=\"1\"><c>t</c></R>");
        // CopyDocument belongs to the concrete class, which is what the parser's getDocument
        // creates.
        poCopy = static_cast<MicrosoftDomDocument&>(*poSource).CopyDocument();
        poCopy->getDocumentElement()->setAttributeUtf8("a", "2");
        EXPECT_EQ(AttributesOf(*poSource->getDocumentElement()), "a=1;");
        // The parser reads another document; the copy keeps its own.
        Parse("<Other/>");
    }
    const std::unique_ptr<XmlDomElement> poRoot = poCopy->getDocumentElement();
    // Creating a node now also shows that the dictionary of names shared with the source is still
    // usable after the source's tree was replaced.
    const std::unique_ptr<XmlDomElement> poAdded = poCopy->createElementUtf8("added");
    poRoot->appendElement(*poAdded);
    EXPECT_EQ(poRoot->getAsNode()->getNodeName(), u"R");
    EXPECT_EQ(AttributesOf(*poRoot), "a=2;");
    // The two children are the copied "c" and the appended "added".
    EXPECT_EQ(poRoot->getAsNode()->getNumberOfChildNodes(), 2);
    EXPECT_EQ(poRoot->getAsNode()->getFirstChild()->getNextSibling()->getNodeName(), u"added");
}

}  // namespace
