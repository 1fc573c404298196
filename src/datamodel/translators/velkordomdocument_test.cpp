/*
 * Drives the DOM document wrapper directly, without a translator, and compares the serialised text
 * byte by byte. The tests that build a tree open a list on the root, ask for category elements,
 * append members and end the list, then write the tree out from the root. The fixture holds the
 * parser and the root element, since the wrapper takes the document over and the text is still
 * needed afterwards. One further test checks the rule that tells layout text from data.
 */
#include "datamodel/translators/velkordomdocument.h"

#include "datamodel/translators/attributexmlwriter.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

/// A document "R" wrapped for writing, and what it serialises to.
class VelkorDomDocumentTest : public testing::Test
{
protected:
    std::unique_ptr<VelkorDomDocument> Make(bool fPretty, const PreparedCategoryMap& oPrepared = {})
    {
        static const char s_szTemplate[] = "<R></R>";
        // The parser takes a mutable byte pointer, hence the const_cast. sizeof also counts the
        // terminating NUL, so one is subtracted and exactly the 7 characters of the template are
        // parsed.
        m_oParser.parse(reinterpret_cast<unsigned char*>(const_cast<char*>(s_szTemplate)),
                        sizeof(s_szTemplate) - 1);
        std::unique_ptr<XmlDomDocument> poDocument = m_oParser.getDocument();
        // The root has to be fetched now: the next statement moves the document into the wrapper
        // and leaves poDocument null.
        m_poRoot = poDocument->getDocumentElement();
        return std::make_unique<VelkorDomDocument>(std::move(poDocument), u"\t", fPretty,
                                                   oPrepared);
    }
    /// Appends an element `sName` below `oParent` as an attribute is appended.
    void Append(VelkorDomDocument& oDocument, XmlDomElement& oParent, const CVString& sName)
    {
        const std::unique_ptr<XmlDomElement> po = oDocument.GetDocument().createElement(sName);
        oDocument.MarkListNotEmpty();
        oDocument.AppendLineBreak(oParent, oDocument.GetIndentation());
        oParent.appendElement(*po);
    }
    std::string Written() const
    {
        return AttributeXmlWriter::Serialize("", *m_poRoot->getAsNode());
    }

    // Declared before m_poRoot, so it is destroyed after the root element.
    MicrosoftXmlParser m_oParser{CVString(), false};
    std::unique_ptr<XmlDomElement> m_poRoot;
};

TEST_F(VelkorDomDocumentTest, CategoriesAreMadeOnFirstUseAndIndented)
{
    for (const bool fPretty : {true, false})
    {
        SCOPED_TRACE(fPretty ? "pretty" : "plain");
        const std::unique_ptr<VelkorDomDocument> po = Make(fPretty);
        XmlDomElement& oRoot = *m_poRoot;
        po->BeginList(oRoot);
        // The second request for P has to return the element that the first one made; a second P
        // element would show in the expected text. Asking for Q then leaves P behind, and its end
        // tag gets a line of its own at one tab.
        Append(*po, po->GetCategoryElement(oRoot, u"P", 1), u"a");
        Append(*po, po->GetCategoryElement(oRoot, u"P", 1), u"b");
        Append(*po, po->GetCategoryElement(oRoot, u"Q", 1), u"c");
        po->EndList(oRoot, true);
        // The test never closes Q itself, so ending the root list has to unwind the open category
        // too for the depth to be 0 again.
        EXPECT_EQ(po->GetDepth(), 0u);
        if (fPretty)
            EXPECT_EQ(
                Written(),
                "<R>\r\n\t<P>\r\n\t\t<a/>\r\n\t\t<b/>\r\n\t</P>\r\n\t<Q>\r\n\t\t<c/>\r\n\t</Q>"
                "\r\n</R>");
        else
            EXPECT_EQ(Written(), "<R><P><a/><b/></P><Q><c/></Q></R>");
    }
}

TEST_F(VelkorDomDocumentTest, ACategoryInsideACategoryIndentsItsMembersOnceMore)
{
    const std::unique_ptr<VelkorDomDocument> po = Make(true);
    XmlDomElement& oRoot = *m_poRoot;
    po->BeginList(oRoot);
    XmlDomElement& oOuter = po->GetCategoryElement(oRoot, u"P", 1);
    // The outer category is the parent here and the level is 2, so Q sits at two tabs and its
    // members at three.
    XmlDomElement& oInner = po->GetCategoryElement(oOuter, u"Q", 2);
    Append(*po, oInner, u"c");
    // A value that starts with a line end and holds a tab is data, not layout.
    const std::unique_ptr<XmlDomElement> poValue = po->GetDocument().createElement(u"v");
    const std::unique_ptr<XmlDomText> poText = po->GetDocument().createTextNode(u"\n\tx");
    poValue->appendText(*poText);
    po->MarkListNotEmpty();
    po->AppendLineBreak(oInner, po->GetIndentation());
    oInner.appendElement(*poValue);
    // No category is requested between the members of Q and this one, so the indentation has to
    // follow the parent that is passed in: three tabs below Q, two below P.
    Append(*po, oOuter, u"a");
    po->EndList(oRoot, true);
    EXPECT_EQ(Written(),
              "<R>\r\n\t<P>\r\n\t\t<Q>\r\n\t\t\t<c/>\r\n\t\t\t<v>&#10;\tx</v>\r\n\t\t</"
              "Q>\r\n\t\t<a/>\r\n\t</P>\r\n</R>");
}

TEST_F(VelkorDomDocumentTest, AnEmptyListGetsNoLineBreak)
{
    const std::unique_ptr<VelkorDomDocument> po = Make(true);
    XmlDomElement& oRoot = *m_poRoot;
    po->BeginList(oRoot);
    const std::unique_ptr<XmlDomElement> poList = po->GetDocument().createElement(u"L");
    po->BeginList(*poList);
    // The inner list ends with nothing appended and before it is attached to the root, so it is
    // written as an empty element. The outer list must come through this unchanged: L still lands
    // at one tab.
    po->EndList(*poList, false);
    po->MarkListNotEmpty();
    po->AppendLineBreak(oRoot, po->GetIndentation());
    oRoot.appendElement(*poList);
    po->EndList(oRoot, true);
    EXPECT_EQ(Written(), "<R>\r\n\t<L/>\r\n</R>");
}

TEST_F(VelkorDomDocumentTest, APreparedCategoryKeepsItsAttributes)
{
    static const char s_szTemplate[] = "<R></R>";
    m_oParser.parse(reinterpret_cast<unsigned char*>(const_cast<char*>(s_szTemplate)),
                    sizeof(s_szTemplate) - 1);
    // Built by hand instead of with Make, because the prepared element must be created by the
    // document before the wrapper takes that document over.
    std::unique_ptr<XmlDomDocument> poDocument = m_oParser.getDocument();
    m_poRoot = poDocument->getDocumentElement();
    std::shared_ptr<XmlDomElement> poPrepared(poDocument->createElement(u"C"));
    poPrepared->setAttribute(u"syntax", u"collection");
    PreparedCategoryMap oPrepared;
    oPrepared.emplace(CVString(u"C"), poPrepared);
    VelkorDomDocument oDocument(std::move(poDocument), u"\t", false, oPrepared);
    XmlDomElement& oRoot = *m_poRoot;
    oDocument.BeginList(oRoot);
    XmlDomElement& oFirst = oDocument.GetCategoryElement(oRoot, u"C", 1);
    XmlDomElement& oAgain = oDocument.GetCategoryElement(oRoot, u"C", 1);
    // Equal addresses prove that the second request finds the prepared element again. D is not in
    // the map, so it is made on demand and carries no attributes.
    EXPECT_EQ(&oFirst, &oAgain);
    oDocument.GetCategoryElement(oRoot, u"D", 1);
    oDocument.EndList(oRoot, true);
    EXPECT_EQ(Written(), "<R><C syntax=\"collection\"/><D/></R>");
}

TEST_F(VelkorDomDocumentTest, TellsFormattingTextApart)
{
    // Formatting text is CR LF followed by nothing but tabs. A missing CR or any other character
    // after the line end makes it data.
    EXPECT_TRUE(VelkorDomDocument::IsFormattingText(u"\r\n"));
    EXPECT_TRUE(VelkorDomDocument::IsFormattingText(u"\r\n\t\t"));
    EXPECT_FALSE(VelkorDomDocument::IsFormattingText(u"\n\t"));
    EXPECT_FALSE(VelkorDomDocument::IsFormattingText(u"\r\n\tx"));
    EXPECT_FALSE(VelkorDomDocument::IsFormattingText(u""));
}

}  // namespace
