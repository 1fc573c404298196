// The export's own tree against a libxml2 document built the same way: the
// same bytes from the writer, the same refusals of names and tree changes.
#include "datamodel/translators/attributexmltree.h"

#include "datamodel/translators/attributexmlwriter.h"
#include "datamodel/translators/velkordomdocument.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

/// The same template on both kinds of document.
class AttributeXmlTreeTest : public testing::Test
{
protected:
    // The parser is a member of the fixture, so calls within one test parse the template again
    // with the same parser, and the returned document is the one of the latest parse.
    std::unique_ptr<XmlDomDocument> EngineDocument()
    {
        static const char s_szTemplate[] = "<R version=\"1.0\" xml:lang=\"en-US\"></R>";
        // The size leaves out the literal's final 0, so the parser is given markup only. The cast
        // is needed because `parse` takes a pointer to non-const bytes.
        m_oParser.parse(reinterpret_cast<unsigned char*>(const_cast<char*>(s_szTemplate)),
                        sizeof(s_szTemplate) - 1);
        return m_oParser.getDocument();
    }
    static std::unique_ptr<XmlDomDocument> TreeDocument()
    {
        // The pairs repeat the name and attributes of the engine's template in the same order. The
        // writer emits attributes in stored order, so swapping them here would make every byte
        // comparison fail.
        return std::make_unique<AttributeXmlTreeDocument>(
            "R", std::vector<std::pair<std::string_view, std::string_view>>{{"version", "1.0"},
                                                                            {"xml:lang", "en-US"}});
    }

    /// Builds what an export builds (categories two levels deep, elements
    /// with attributes and text, an empty element and an empty text) and
    /// writes it.
    static std::string Build(std::unique_ptr<XmlDomDocument> poDocument, bool fPretty,
                             const CVString& sText)
    {
        // The root has to be fetched before the next statement moves the document away, after
        // which `poDocument` is null. Declared first, this wrapper is also destroyed after
        // `oDocument`.
        std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
        VelkorDomDocument oDocument(std::move(poDocument), u"\t", fPretty);
        XmlDomDocument& oDom = oDocument.GetDocument();
        XmlDomElement& oRoot = *poRoot;
        oDocument.BeginList(oRoot);
        // Both categories exist before any value is added, so the inner one becomes the first
        // child of the outer one and is written ahead of the outer one's own value.
        XmlDomElement& oOuter = oDocument.GetCategoryElement(oRoot, u"outer", 1);
        XmlDomElement& oInner = oDocument.GetCategoryElement(oOuter, u"inner", 2);
        for (XmlDomElement* poParent : {&oOuter, &oInner})
        {
            const std::unique_ptr<XmlDomElement> poValue = oDom.createElement(u"value");
            poValue->setAttribute(u"syntax", u"text");
            // One attribute goes through the UTF-8 setter and its neighbours through the UTF-16
            // one, so both ways in are compared. The name also carries a prefix, which must come
            // out as part of the name.
            poValue->setAttributeUtf8("xml:space", "preserve");
            // The same string serves as attribute value and as text, so each case exercises both
            // sets of escapes: a tab, for instance, becomes &#9; here and stays a tab in the text.
            poValue->setAttribute(u"note", sText);
            const std::unique_ptr<XmlDomText> poText = oDom.createTextNode(sText);
            poValue->appendText(*poText);
            oDocument.MarkListNotEmpty();
            // The break is appended before the element so that it precedes it among the parent's
            // children; the other way round, the indentation would follow the element it belongs
            // to.
            oDocument.AppendLineBreak(*poParent, oDocument.GetIndentation());
            poParent->appendElement(*poValue);
        }
        const std::unique_ptr<XmlDomElement> poEmpty = oDom.createElementUtf8("empty");
        const std::unique_ptr<XmlDomText> poNothing = oDom.createTextNodeUtf8("");
        // A text of length zero does not count as content, so this element is expected as <empty/>
        // and not as a pair of tags.
        poEmpty->appendText(*poNothing);
        oDocument.MarkListNotEmpty();
        oDocument.AppendLineBreak(oOuter, oDocument.GetIndentation());
        oOuter.appendElement(*poEmpty);
        oDocument.EndList(oRoot, true);
        // The node returned by `getAsNode` is a temporary that lives until the whole expression is
        // done, which covers the call to `Serialize`.
        return AttributeXmlWriter::Serialize("<?xml version=\"1.0\"?>\r\n", *oRoot.getAsNode());
    }

    MicrosoftXmlParser m_oParser{CVString(), false};
};

TEST_F(AttributeXmlTreeTest, WritesWhatTheEngineDocumentWrites)
{
    // The case shaped like a line break is ordinary text and the only child of its element, so its
    // CR and LF must come out as references even in pretty mode. The case with a 0 unit passes its
    // length of 5, since the units behind the 0 have to be in the string for the cut to be tested.
    const struct
    {
        const char* pszLabel;
        CVString sText;
    } aCases[] = {
        {"plain", u"A job ticket value"},
        {"markup", u"<&>\"'"},
        {"non-ASCII and a pair of surrogates", u"\u00e9\u4e2d\U0001F600"},
        {"line ends and tabs", u"a\tb\rc\nd"},
        {"looks like a line break", u"\r\n\t\t"},
        {"controls", u"x\x01y\x1fz"},
        {"unpaired surrogate and a non-character", u"\xD800x\uFFFE\uFFFF"},
        {"empty", u""},
        {"a 0 unit ends the text", CVString(u"ab\0cd", 5)},
    };
    for (const auto& oCase : aCases)
    {
        for (const bool fPretty : {false, true})
        {
            SCOPED_TRACE(std::string(oCase.pszLabel) + (fPretty ? ", pretty" : ", plain"));
            // The engine's output serves as the expected text, so the table needs no written-out
            // results. Both documents are built anew for each case and mode, because `Build` takes
            // the document over.
            const std::string sEngine = Build(EngineDocument(), fPretty, oCase.sText);
            EXPECT_EQ(Build(TreeDocument(), fPretty, oCase.sText), sEngine);
        }
    }
    // The inner category was made before the outer one's first value.
    EXPECT_EQ(Build(TreeDocument(), false, u"<&>\"'\r\n"),
              "<?xml version=\"1.0\"?>\r\n<R version=\"1.0\" xml:lang=\"en-US\"><outer><inner>"
              "<value syntax=\"text\" xml:space=\"preserve\" note=\"&lt;&amp;>&quot;'&#13;&#10;\">"
              "&lt;&amp;&gt;\"'&#13;&#10;</value></inner><value syntax=\"text\" "
              "xml:space=\"preserve\" note=\"&lt;&amp;>&quot;'&#13;&#10;\">&lt;&amp;&gt;\"'"
              "&#13;&#10;</value><empty/></outer></R>");
}

TEST_F(AttributeXmlTreeTest, RefusesWhatTheEngineDocumentRefuses)
{
    using Change = std::function<void(XmlDomDocument&, XmlDomElement&)>;
    const struct
    {
        const char* pszLabel;
        Change fnChange;
        HRESULT hrExpected;  ///< 0: no error
    } aCases[] = {
        {"element name with a space",
         [](XmlDomDocument& o, XmlDomElement&) { o.createElement(u"a b"); }, E_FAIL},
        {"element name starting with a digit",
         [](XmlDomDocument& o, XmlDomElement&) { o.createElementUtf8("1a"); }, E_FAIL},
        {"empty element name", [](XmlDomDocument& o, XmlDomElement&) { o.createElement(u""); },
         E_FAIL},
        {"element name holding a 0 unit",
         [](XmlDomDocument& o, XmlDomElement&) { o.createElement(CVString(u"ab\0cd", 5)); },
         E_FAIL},
        {"attribute name holding a 0 unit",
         [](XmlDomDocument&, XmlDomElement& oRoot)
         { oRoot.setAttribute(CVString(u"ab\0cd", 5), u"v"); },
         E_FAIL},
        {"attribute value holding a 0 unit",
         [](XmlDomDocument&, XmlDomElement& oRoot)
         { oRoot.setAttribute(u"a", CVString(u"ab\0cd", 5)); },
         0},
        {"attribute name with two colons",
         [](XmlDomDocument&, XmlDomElement& oRoot) { oRoot.setAttributeUtf8("a::b", "v"); },
         E_FAIL},
        {"non-ASCII name", [](XmlDomDocument& o, XmlDomElement&) { o.createElement(u"\u00e9t"); },
         0},
        {"element into its own child",
         [](XmlDomDocument& o, XmlDomElement&)
         {
             // The first append is legal and makes c a child of p. The second would put p below
             // its own child and close a loop, which both bindings must refuse.
             const std::unique_ptr<XmlDomElement> poParent = o.createElement(u"p");
             const std::unique_ptr<XmlDomElement> poChild = o.createElement(u"c");
             poParent->appendElement(*poChild);
             poChild->appendElement(*poParent);
         },
         E_FAIL},
        {"element into itself",
         [](XmlDomDocument&, XmlDomElement& oRoot) { oRoot.appendElement(oRoot); }, E_FAIL},
    };
    for (const auto& oCase : aCases)
    {
        for (const bool fTree : {false, true})
        {
            SCOPED_TRACE(std::string(oCase.pszLabel) + (fTree ? ", tree" : ", engine"));
            // Each run gets a new document, so a change that was accepted, such as the attribute
            // set on the root, cannot influence the next case.
            std::unique_ptr<XmlDomDocument> poDocument = fTree ? TreeDocument() : EngineDocument();
            const std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
            // The value stays 0 when the change raises nothing, so a case expecting 0 checks that
            // the change is accepted. Only `ComError` is turned into a code; another exception
            // would leave the loop and fail the test.
            HRESULT hr = 0;
            try
            {
                oCase.fnChange(*poDocument, *poRoot);
            }
            catch (const ComError& oError)
            {
                hr = oError.Error();
            }
            EXPECT_EQ(hr, oCase.hrExpected);
        }
    }
}

TEST_F(AttributeXmlTreeTest, KeepsItsOwnNodesApart)
{
    const std::unique_ptr<XmlDomDocument> poFirst = TreeDocument();
    const std::unique_ptr<XmlDomDocument> poSecond = TreeDocument();
    const std::unique_ptr<XmlDomDocument> poEngine = EngineDocument();
    const std::unique_ptr<XmlDomElement> poRoot = poFirst->getDocumentElement();
    // This element is of the same class as those of the first document but lives in another store.
    // The throw expected below therefore depends on the owning document and not on the type.
    const std::unique_ptr<XmlDomElement> poOther = poSecond->createElement(u"other");
    const std::unique_ptr<XmlDomElement> poForeign = poEngine->createElement(u"foreign");
    const std::unique_ptr<XmlDomText> poOtherText = poSecond->createTextNode(u"t");

    EXPECT_THROW(poRoot->appendElement(*poOther), ComError);
    EXPECT_THROW(poRoot->appendText(*poOtherText), ComError);
    // An element of another binding is not taken.
    EXPECT_FALSE(poRoot->appendElement(*poForeign)->isValid());

    // A second value of an attribute replaces the first in its place; a
    // moved element leaves its former parent.
    poRoot->setAttribute(u"version", u"2.0");
    // Both elements first become children of the root, giving <a/><b/>. Appending a to b then has
    // to unlink it from the root, or it would be written twice.
    const std::unique_ptr<XmlDomElement> poA = poFirst->createElement(u"a");
    const std::unique_ptr<XmlDomElement> poB = poFirst->createElement(u"b");
    poRoot->appendElement(*poA);
    poRoot->appendElement(*poB);
    poB->appendElement(*poA);
    EXPECT_EQ(AttributeXmlWriter::Serialize("", *poRoot->getAsNode()),
              "<R version=\"2.0\" xml:lang=\"en-US\"><b><a/></b></R>");

    const std::unique_ptr<XmlDomNode> poNode = poRoot->getAsNode();
    // Only direct children count: b is one, and a now sits below it.
    EXPECT_EQ(poNode->getNumberOfChildNodes(), 1);
    EXPECT_EQ(poNode->getNodeName(), u"R");
    // Still two attributes, because setting `version` again changed the existing entry.
    EXPECT_EQ(poNode->getAttributes()->getLength(), 2);
    EXPECT_EQ(poNode->getAttributes()->getValueOf(u"xml:lang"), u"en-US");
    // The node is an element, and only a text node accepts a new value.
    EXPECT_THROW(poNode->setNodeValue(u"x"), ComError);
    EXPECT_THROW(poNode->cloneNode(true), ComError);
    EXPECT_THROW(poNode->removeChild(*poNode->getFirstChild()), ComError);
    // The end of the children is an empty node, not a null pointer, and loops over siblings rely
    // on being able to call `isValid` on it.
    EXPECT_FALSE(poNode->getFirstChild()->getNextSibling()->isValid());
}

}  // namespace
