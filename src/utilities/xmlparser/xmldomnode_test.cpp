// The answers of the DOM that readers of XML rely on: searches, values,
// names, attribute maps, empty wrappers and changes of the tree.
#include "utilities/xmlparser/xmldomnode.h"

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/blockxmlparser.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/microsoftdomnode.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace
{

// A parser holding `sXml`, and its root element as a node.
struct ParsedDocument
{
    // `sXml` is copied because `parse` takes a pointer to bytes it may write, while a view may
    // stand on a string literal. Once parsed, the document and its root are fetched, so a test can
    // use `poRoot` at once.
    explicit ParsedDocument(std::string_view sXml) : oParser(CVString(u"test.xml"), false)
    {
        // The copy is gone when the constructor returns. The tests read the tree after that, so
        // they count on the parser holding no pointer into these bytes.
        std::string sBytes(sXml);
        oParser.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                      static_cast<ULONG>(sBytes.size()));
        poDocument = oParser.getDocument();
        // The document and element wrappers made on the way may go at the end of this line: the
        // node returned is a wrapper of its own, owned by `poRoot`.
        poRoot = poDocument->getDocumentElement()->getAsNode();
    }

    // Writes out the parser's document as bytes through the callback and returns them as a string.
    // The tests compare the whole result, so the XML declaration and the line break after it
    // belong to the expected text.
    std::string Serialize()
    {
        ByteBuffer oBytes;
        XmlOutputByteBufferCallback oCallback(oBytes);
        oParser.convertToXmlStream(oCallback);
        return std::string(oBytes.begin(), oBytes.end());
    }

    // Members are destroyed in reverse order, so the root and the document wrapper go before the
    // parser they came from. The constructor body relies on the parser being built first as well.
    MicrosoftXmlParser oParser;
    std::unique_ptr<XmlDomDocument> poDocument;
    std::unique_ptr<XmlDomNode> poRoot;
};

// The HRESULT that `fnCall` raises, S_OK when it raises nothing.
HRESULT RaisedHresult(const std::function<void()>& fnCall)
{
    // Only `ComError` is turned into a value. An exception of any other type leaves this function
    // and fails the test by itself, so it cannot be mistaken for an HRESULT.
    try
    {
        fnCall();
    }
    catch (const ComError& oError)
    {
        return oError.Error();
    }
    // A call that was expected to raise but did not shows up as S_OK against the expected code.
    return S_OK;
}

// Answers are compared as UTF-8, so that the expected texts can be plain narrow literals and a
// failure prints readably.
std::string Text(const CVString& s)
{
    return s.ToUtf8();
}

// Lets a yes-or-no answer be joined with other answers into one expected string, such as
// "false,1".
std::string Bool(bool b)
{
    return b ? "true" : "false";
}

// The names of a node's children, joined by '|'.
std::string ChildNames(const XmlDomNode& oNode)
{
    // For `<r>t<a/></r>` the result is "#text|a"; a node without children gives an empty string,
    // since the separator is put before a name only when another precedes it.
    std::string sNames;
    // The walk ends on the empty node and not on a null pointer. The test of `isValid` has to come
    // first: asking the empty node for its name or next sibling raises E_POINTER.
    for (auto poChild = oNode.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (!sNames.empty())
            sNames += '|';
        sNames += Text(poChild->getNodeName());
    }
    return sNames;
}

// The value of an attribute as text, or "<absent>". Along the way it checks that the lookup by
// ASCII name agrees with the general one, so tests that read attributes through it test both. On a
// node that is no element the lookup raises E_POINTER.
std::string AttributeOf(const XmlDomNode& oNode, const char16_t* pszName)
{
    // The preset text survives when the attribute is absent, because `GetAttribute` leaves
    // `sValue` alone then. This tells an absent attribute from one with an empty value.
    CVString sValue(u"<absent>");
    const bool fFound = oNode.GetAttribute(pszName, sValue);
    // A name in ASCII is answered alike when it is asked for in ASCII.
    const std::u16string_view sName(pszName);
    if (std::all_of(sName.begin(), sName.end(), [](char16_t ch) { return ch < 0x80; }))
    {
        // A second preset, so that the ASCII lookup must also leave its output untouched when the
        // attribute is absent.
        CVString sAscii(u"<absent>");
        EXPECT_EQ(oNode.GetAsciiNamedAttribute(CVString(pszName).ToUtf8(), sAscii), fFound)
            << Text(CVString(pszName));
        EXPECT_EQ(Text(sAscii), Text(sValue));
    }
    return Text(sValue);
}

// A binding of its own that forwards every operation to the libxml2 binding,
// so that the helpers of XmlDomNode run over the virtual operations alone.
class ForwardingNode final : public XmlDomNode
{
public:
    // Takes over the node it forwards to, which must not be null. None of the protected UTF-8
    // hooks is overridden here; their defaults decline, and that sends the helpers of the base
    // class down the general path.
    explicit ForwardingNode(std::unique_ptr<XmlDomNode> poInner) : m_poInner(std::move(poInner)) {}

    LONG getNumberOfChildNodes() const override { return m_poInner->getNumberOfChildNodes(); }
    CVString getNodeName() const override { return m_poInner->getNodeName(); }
    CVString getNodeValue() const override { return m_poInner->getNodeValue(); }
    void setNodeValue(const CVString& s) override { m_poInner->setNodeValue(s); }
    std::unique_ptr<XmlDomNode> getFirstChild() const override
    {
        // Nodes reached from here are wrapped again. Without that, the first step down would hand
        // back a node of the engine's binding, and the rest of a recursive search would run over
        // its hooks.
        return Wrap(m_poInner->getFirstChild());
    }
    // The node after the last sibling is wrapped too. The wrapper forwards `isValid`, so it
    // answers false and ends a walk as the inner empty node would.
    std::unique_ptr<XmlDomNode> getNextSibling() const override
    {
        return Wrap(m_poInner->getNextSibling());
    }
    // The map is passed on as it is, so nodes taken from it belong to the inner binding and not to
    // this one.
    std::unique_ptr<XmlDomNamedNodeMap> getAttributes() const override
    {
        return m_poInner->getAttributes();
    }
    bool isElement() const override { return m_poInner->isElement(); }
    bool isValid() const override { return m_poInner->isValid(); }
    CVString getAuxiliaryText() const override { return m_poInner->getAuxiliaryText(); }
    bool isText() const override { return m_poInner->isText(); }
    // Both changes of the tree answer with an empty node and do nothing. The tests use this
    // binding for reading, so `insertNodeBetweenThisAndItsChildren` has no effect on such a node.
    std::unique_ptr<XmlDomNode> appendChild(XmlDomNode&) override { return createEmptyNode(); }
    std::unique_ptr<XmlDomNode> removeChild(XmlDomNode&) override { return createEmptyNode(); }
    std::unique_ptr<XmlDomNode> cloneNode(bool bDeep) const override
    {
        return Wrap(m_poInner->cloneNode(bDeep));
    }
    std::unique_ptr<XmlDomNode> createEmptyNode() const override
    {
        return Wrap(m_poInner->createEmptyNode());
    }

    // Gives the tests access to the engine's node behind the wrapper. The reference lasts no
    // longer than this object, which owns the node.
    const XmlDomNode& Inner() const { return *m_poInner; }

private:
    // `po` must not be null. The operations forwarded here return an empty node where there is
    // nothing, so the wrapper has something to forward to in that case as well.
    static std::unique_ptr<XmlDomNode> Wrap(std::unique_ptr<XmlDomNode> po)
    {
        return std::make_unique<ForwardingNode>(std::move(po));
    }

    // Set once in the constructor and dereferenced without a check by all the methods above.
    std::unique_ptr<XmlDomNode> m_poInner;
};

}  // namespace

// Each case parses a document and asks one question of its root element.
TEST(XmlDomNodeTest, AnswersOfTheBehaviourTable)
{
    static const struct
    {
        const char* pszCase;
        const char* pszXml;
        // A plain function pointer is enough because the lambdas below capture nothing. The root
        // is passed as non-const since some questions change the tree before they read it.
        std::string (*pfnAsk)(XmlDomNode& oRoot);
        // UTF-8 text. Several answers to one question are joined by commas, and brackets mark
        // where an empty value stands.
        const char* pszExpected;
    } s_aCases[] = {
        {"child search on a node without children gives an empty node, not null", "<r/>",
         [](XmlDomNode& r) { return Bool(r.FindNamedChildElementNode(u"a")->isValid()); }, "false"},
        {"child search finds the first direct child element of that name",
         "<r><b/><!--a--><a k='1'/><a k='2'/></r>",
         [](XmlDomNode& r) { return AttributeOf(*r.FindNamedChildElementNode(u"a"), u"k"); }, "1"},
        {"child search does not look below the children", "<r><b><a/></b></r>",
         [](XmlDomNode& r) { return Bool(r.FindNamedChildElementNode(u"a")->isValid()); }, "false"},
        {"names compare case-sensitively", "<r><A/></r>",
         [](XmlDomNode& r) { return Bool(r.FindNamedChildElementNode(u"a")->isValid()); }, "false"},
        {"recursive search, occurrence 1, skips the subtree of the first match",
         "<r><a k='1'><a k='nested'/></a><a k='2'/></r>",
         [](XmlDomNode& r)
         { return AttributeOf(*r.FindNamedChildElementNodeRecursive(u"a", 1), u"k"); },
         "2"},
        {"recursive search, occurrence 2, runs out",
         "<r><a k='1'><a k='nested'/></a><a k='2'/></r>",
         [](XmlDomNode& r)
         { return Bool(r.FindNamedChildElementNodeRecursive(u"a", 2)->isValid()); },
         "false"},
        {"recursive search numbers matches across levels in document order",
         "<r><x><a k='deep'/></x><a k='top'/></r>",
         [](XmlDomNode& r)
         {
             // The search finishes the subtree of `x` before it reaches the second child of the
             // root, so the deeper element is number 0 and the one at the top is number 1.
             return AttributeOf(*r.FindNamedChildElementNodeRecursive(u"a", 0), u"k") + "," +
                    AttributeOf(*r.FindNamedChildElementNodeRecursive(u"a", 1), u"k");
         },
         "deep,top"},
        {"recursive search with a negative occurrence finds nothing", "<r><a/></r>",
         [](XmlDomNode& r)
         { return Bool(r.FindNamedChildElementNodeRecursive(u"a", -1)->isValid()); },
         "false"},
        {"qualified names are searched with their prefix", "<r xmlns:p='urn:p'><p:a k='1'/></r>",
         [](XmlDomNode& r)
         {
             // The prefix is part of the name that is compared: "a" does not find `p:a`, while
             // "p:a" does.
             return Bool(r.FindNamedChildElementNode(u"a")->isValid()) + "," +
                    AttributeOf(*r.FindNamedChildElementNodeRecursive(u"p:a", 0), u"k");
         },
         "false,1"},
        {"text value: a comment and then the text 12", "<r><!--c-->12</r>",
         [](XmlDomNode& r) { return Text(r.GetTextValue()); }, "12"},
        {"text value of an element holding only an element", "<r><a>x</a></r>",
         [](XmlDomNode& r) { return Text(r.GetTextValue()); }, ""},
        {"text value of an element holding only CDATA", "<r><![CDATA[12]]></r>",
         [](XmlDomNode& r) { return Text(r.GetTextValue()); }, ""},
        {"setting the text of an element without content", "<r/>",
         [](XmlDomNode& r)
         {
             // The change is made in a statement of its own. The operands of a chain of `+` may be
             // evaluated in any order, so the child count could otherwise be read before the
             // change was tried.
             const bool bSet = r.SetTextValue(u"x");
             return Bool(bSet) + "," + std::to_string(r.getNumberOfChildNodes());
         },
         "false,0"},
        {"setting the text replaces the first text child only", "<r>a<b/>c</r>",
         [](XmlDomNode& r)
         {
             // The children are the text "a", the element `b` and the text "c". After the change
             // the first text reads "z", and the third child is read to show that the later text
             // was left alone.
             const bool bSet = r.SetTextValue(u"z");
             return Bool(bSet) + "," + Text(r.GetTextValue()) + "," +
                    Text(r.getFirstChild()->getNextSibling()->getNextSibling()->getNodeValue());
         },
         "true,z,c"},
        {"long value of 12abc", "<r>12abc</r>",
         [](XmlDomNode& r) { return std::to_string(r.GetLongValue()); }, "12"},
        {"long value of abc", "<r>abc</r>",
         [](XmlDomNode& r) { return std::to_string(r.GetLongValue()); }, "0"},
        {"long value with white space and a sign", "<r>\t -42 7</r>",
         [](XmlDomNode& r) { return std::to_string(r.GetLongValue()); }, "-42"},
        {"long value beyond 32 bits is held to the range", "<r>99999999999</r>",
         [](XmlDomNode& r) { return std::to_string(r.GetLongValue()); }, "2147483647"},
        {"long value written in decimal", "<r>1</r>",
         [](XmlDomNode& r)
         {
             // Written as a subtraction because 2147483648 does not fit a 32-bit LONG, so a minus
             // sign before it would be applied to another type. A variable is needed since
             // `SetLongValue` takes a reference.
             LONG lValue = -2147483647 - 1;
             r.SetLongValue(lValue);
             return Text(r.GetTextValue());
         },
         "-2147483648"},
        {"element count with a null name: a text and two elements", "<r>t<a/><b/></r>",
         [](XmlDomNode& r) { return std::to_string(r.GetNumberOfElementNodes(nullptr)); }, "2"},
        {"element count by name", "<r><a/><b/><a/></r>",
         [](XmlDomNode& r) { return std::to_string(r.GetNumberOfElementNodes(u"a")); }, "2"},
        {"recursive element count: a in a, a in b", "<r><a><a/></a><b><a/></b></r>",
         [](XmlDomNode& r) { return std::to_string(r.GetNumberOfElementNodesRecursive(u"a")); },
         "3"},
        {"recursive element count of all elements below", "<r><a><a/></a><b><a/></b></r>",
         [](XmlDomNode& r) { return std::to_string(r.GetNumberOfElementNodesRecursive(nullptr)); },
         "4"},
        {"getNameAt with the index getLength", "<r a='1' b='2'/>",
         [](XmlDomNode& r)
         {
             // With two attributes the valid indexes are 0 and 1, so the index 2 asked for here is
             // the first one past the end. It gives an empty name and does not raise.
             auto poMap = r.getAttributes();
             return "[" + Text(poMap->getNameAt(static_cast<unsigned>(poMap->getLength()))) + "]";
         },
         "[]"},
        {"getValueOf a blank name", "<r a='1'/>",
         [](XmlDomNode& r) { return "[" + Text(r.getAttributes()->getValueOf(u"  ")) + "]"; },
         "[]"},
        {"namespace declarations are among the attributes, first",
         "<r b='2' xmlns='urn:d' xmlns:p='urn:p' p:a='1'/>",
         [](XmlDomNode& r)
         {
             // The source has the order `b`, `xmlns`, `xmlns:p`, `p:a`. The map puts the two
             // declarations first and keeps the source order within each group, with a length of
             // 4.
             auto poMap = r.getAttributes();
             std::string s = std::to_string(poMap->getLength());
             // The length is signed and the index unsigned, hence the cast.
             for (unsigned i = 0; i < static_cast<unsigned>(poMap->getLength()); ++i)
             {
                 CVString sName, sValue;
                 poMap->getNameAndValueAt(i, sName, sValue);
                 s += " " + Text(sName) + "=" + Text(sValue);
             }
             return s;
         },
         "4 xmlns=urn:d xmlns:p=urn:p b=2 p:a=1"},
        {"a namespace declaration is found by name", "<r xmlns:p='urn:p'/>",
         [](XmlDomNode& r)
         {
             // The map is a temporary that is gone after this line; the item is a wrapper of its
             // own and can still be read.
             auto poItem = r.getAttributes()->getNamedItem(u"xmlns:p");
             return Text(poItem->getNodeName()) + "=" + Text(poItem->getNodeValue());
         },
         "xmlns:p=urn:p"},
        {"an absent attribute", "<r a='1'/>",
         [](XmlDomNode& r) {
             // A missing item is an empty node and not null, so it can be asked `isValid`
             // directly.
             return Bool(r.getAttributes()->getNamedItem(u"b")->isValid()) + "," +
                    AttributeOf(r, u"b");
         },
         "false,<absent>"},
        {"an attribute asked by name: declarations, qualified and empty ones",
         "<r xmlns='urn:d' xmlns:p='urn:p' p:a='1' e=''/>",
         [](XmlDomNode& r)
         {
             // Asking for "a" must not find `p:a`, because the prefix counts. The brackets around
             // `e` show that it was found with an empty value, unlike "<absent>" for `xmlns:q`,
             // which is not declared.
             return AttributeOf(r, u"xmlns") + "," + AttributeOf(r, u"xmlns:p") + "," +
                    AttributeOf(r, u"p:a") + ",[" + AttributeOf(r, u"e") + "]," +
                    AttributeOf(r, u"a") + "," + AttributeOf(r, u"xmlns:q");
         },
         "urn:d,urn:p,1,[],<absent>,<absent>"},
        {"attribute values keep their text", "<r a='x &amp; &lt;y&gt; &quot;z&quot;'/>",
         [](XmlDomNode& r) { return AttributeOf(r, u"a"); }, "x & <y> \"z\""},
        {"names of the kinds of node",
         "<r xmlns:p='urn:p'>t<!--c--><![CDATA[d]]><?pi data?><p:e/></r>",
         [](XmlDomNode& r) { return ChildNames(r); }, "#text|#comment|#cdata-section|pi|p:e"},
        {"values of the kinds of node", "<r>t<!--c--><![CDATA[d]]><?pi data?><e>x</e></r>",
         [](XmlDomNode& r)
         {
             // The value of the processing instruction is "data" without its target "pi". The
             // element gives empty brackets although it has a text child, since an element has no
             // value of its own.
             std::string s;
             for (auto po = r.getFirstChild(); po->isValid(); po = po->getNextSibling())
                 s += "[" + Text(po->getNodeValue()) + "]";
             return s;
         },
         "[t][c][d][data][]"},
        {"a CDATA section is not text", "<r><![CDATA[d]]></r>",
         [](XmlDomNode& r)
         {
             // CDATA falls between the two questions: it is neither a text node nor an element.
             // This is why `GetTextValue` passes over it.
             auto po = r.getFirstChild();
             return Bool(po->isText()) + "," + Bool(po->isElement());
         },
         "false,false"},
        {"white space between elements is dropped", "<r>\n  <a/>\r\n\t<b> </b>\n</r>",
         [](XmlDomNode& r)
         {
             // The second child is `b` only because the white space around `a` made no nodes. The
             // single blank inside `b` is dropped as well, which leaves it with 0 children.
             return ChildNames(r) + "," +
                    std::to_string(r.getFirstChild()->getNextSibling()->getNumberOfChildNodes());
         },
         "a|b,0"},
        {"white space inside text is kept", "<r> x\n</r>",
         [](XmlDomNode& r) { return "[" + Text(r.GetTextValue()) + "]"; }, "[ x\n]"},
        {"white space is kept under xml:space preserve",
         "<r xml:space='preserve'> <a> </a><b xml:space='default'> </b></r>",
         [](XmlDomNode& r)
         {
             // The setting on the root keeps the blank before `a` and is inherited by `a`, so its
             // blank counts as 1 child. The setting on `b` overrides it and gives 0.
             return ChildNames(r) + "," +
                    std::to_string(r.FindNamedChildElementNode(u"a")->getNumberOfChildNodes()) +
                    "," +
                    std::to_string(r.FindNamedChildElementNode(u"b")->getNumberOfChildNodes());
         },
         "#text|a|b,1,0"},
        {"entities are expanded into text", "<!DOCTYPE r [<!ENTITY e 'twelve'>]><r>&e; &#x41;</r>",
         [](XmlDomNode& r) { return Text(r.GetTextValue()); }, "twelve A"},
        {"default attributes of the DTD are added", "<!DOCTYPE r [<!ATTLIST r d CDATA 'dv'>]><r/>",
         [](XmlDomNode& r) { return AttributeOf(r, u"d"); }, "dv"},
        {"names outside ASCII",
         "<r><gr\xC3\xB6\xC3\x9F"
         "e w\xE2\x82\xAC='\xF0\x9F\x98\x80'/></r>",
         [](XmlDomNode& r)
         {
             // In UTF-8 the two letters outside ASCII are the byte pairs C3 B6 and C3 9F, in
             // UTF-16 one unit each. The name passes through that conversion on the way in and,
             // for `getNodeName`, on the way out.
             auto po = r.FindNamedChildElementNode(u"gr\u00F6\u00DFe");
             CVString sValue;
             po->GetAttribute(u"w\u20AC", sValue);
             // U+1F600 lies above the 16-bit range: four bytes in the document, a surrogate pair
             // in the `CVString`. The comparison fails if the pair is split or replaced.
             return Bool(sValue == u"\U0001F600") + "," + Text(po->getNodeName());
         },
         "true,gr\xC3\xB6\xC3\x9F"
         "e"},
        {"an unpaired surrogate matches no name", "<r><\xEF\xBF\xBD/></r>",
         [](XmlDomNode& r)
         {
             // Converters often put U+FFFD in place of a lone surrogate, and here an element
             // really bears that name. If the search did so, 0xD800 would find it. The unit is
             // given as a number because a literal cannot hold an escape for a surrogate.
             const char16_t szLone[] = {0xD800, 0};
             return Bool(r.FindNamedChildElementNode(u"\uFFFD")->isValid()) + "," +
                    Bool(r.FindNamedChildElementNode(szLone)->isValid());
         },
         "true,false"},
        {"the auxiliary text is empty", "<r>x</r>",
         [](XmlDomNode& r) { return "[" + Text(r.getAuxiliaryText()) + "]"; }, "[]"},
        {"an attribute has no next sibling", "<r a='1' b='2'/>",
         [](XmlDomNode& r)
         { return Bool(r.getAttributes()->getNamedItem(u"a")->getNextSibling()->isValid()); },
         "false"},
    };
    // A document is parsed anew for each row, so a case that changes the tree has no effect on the
    // next.
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ParsedDocument oDocument(oCase.pszXml);
        // On an empty root most questions would raise E_POINTER and hide the real cause. A failure
        // here ends the whole test, including the rows that follow.
        ASSERT_TRUE(oDocument.poRoot->isValid());
        EXPECT_EQ(oCase.pfnAsk(*oDocument.poRoot), oCase.pszExpected);
    }
}

// Calls on an empty node must report E_POINTER instead of returning some default, including calls
// where the empty node is the argument. The second half lists what must still answer.
TEST(XmlDomNodeTest, EmptyWrappersRaiseInvalidPointer)
{
    ParsedDocument oDocument("<r>t<a/></r>");
    // The empty node comes from the same binding as the text. With an empty node of another
    // binding, `appendChild` would refuse it quietly and return, and E_POINTER would not be seen.
    const std::unique_ptr<XmlDomNode> poEmpty = oDocument.poRoot->createEmptyNode();
    // A valid node that is no element. It serves as the other party of the append and remove
    // calls, and as the node that has no attributes.
    const std::unique_ptr<XmlDomNode> poText = oDocument.poRoot->getFirstChild();
    static const struct
    {
        const char* pszCall;
        // All entries share this signature so that they fit one table; those that need one node
        // leave the other parameter unnamed.
        void (*pfnCall)(XmlDomNode& oEmpty, XmlDomNode& oText);
    } s_aRaising[] = {
        {"getNumberOfChildNodes", [](XmlDomNode& e, XmlDomNode&) { e.getNumberOfChildNodes(); }},
        {"getNodeName", [](XmlDomNode& e, XmlDomNode&) { e.getNodeName(); }},
        {"getNodeValue", [](XmlDomNode& e, XmlDomNode&) { e.getNodeValue(); }},
        {"setNodeValue", [](XmlDomNode& e, XmlDomNode&) { e.setNodeValue(u"x"); }},
        {"getFirstChild", [](XmlDomNode& e, XmlDomNode&) { e.getFirstChild(); }},
        {"getNextSibling", [](XmlDomNode& e, XmlDomNode&) { e.getNextSibling(); }},
        {"getAttributes", [](XmlDomNode& e, XmlDomNode&) { e.getAttributes(); }},
        {"isElement", [](XmlDomNode& e, XmlDomNode&) { e.isElement(); }},
        {"isText", [](XmlDomNode& e, XmlDomNode&) { e.isText(); }},
        {"cloneNode", [](XmlDomNode& e, XmlDomNode&) { e.cloneNode(true); }},
        {"appendChild onto the empty node", [](XmlDomNode& e, XmlDomNode& t) { e.appendChild(t); }},
        {"appendChild of the empty node", [](XmlDomNode& e, XmlDomNode& t) { t.appendChild(e); }},
        {"removeChild", [](XmlDomNode& e, XmlDomNode& t) { e.removeChild(t); }},
        {"FindNamedChildElementNode",
         [](XmlDomNode& e, XmlDomNode&) { e.FindNamedChildElementNode(u"a"); }},
        {"FindNamedChildElementNodeRecursive",
         [](XmlDomNode& e, XmlDomNode&) { e.FindNamedChildElementNodeRecursive(u"a", 0); }},
        {"GetNumberOfElementNodes",
         [](XmlDomNode& e, XmlDomNode&) { e.GetNumberOfElementNodes(nullptr); }},
        {"GetNumberOfElementNodesRecursive",
         [](XmlDomNode& e, XmlDomNode&) { e.GetNumberOfElementNodesRecursive(nullptr); }},
        {"GetTextValue", [](XmlDomNode& e, XmlDomNode&) { e.GetTextValue(); }},
        {"GetAttribute on a text node, which has no attribute map",
         [](XmlDomNode&, XmlDomNode& t)
         {
             // Here the node itself is valid. The error arises because a text has no attributes to
             // search, which is kept apart from an element that merely lacks the name, where the
             // answer is false.
             CVString s;
             t.GetAttribute(u"a", s);
         }},
        {"getNamedItem of an empty map",
         [](XmlDomNode&, XmlDomNode& t) { t.getAttributes()->getNamedItem(u"a"); }},
    };
    for (const auto& oCall : s_aRaising)
    {
        SCOPED_TRACE(oCall.pszCall);
        // An entry that does not raise gives S_OK and fails under the name set by the trace.
        EXPECT_EQ(RaisedHresult([&] { oCall.pfnCall(*poEmpty, *poText); }), E_POINTER);
    }

    // What answers without raising.
    EXPECT_FALSE(poEmpty->isValid());
    // This and `createEmptyNode` work without a node behind the wrapper, so code that holds an
    // empty node can still call them.
    EXPECT_TRUE(poEmpty->getAuxiliaryText().IsEmpty());
    EXPECT_FALSE(poEmpty->createEmptyNode()->isValid());
    // A text node yields a map object and not null. Reads by index or by name give empty answers
    // on it, in contrast to `getNamedItem` above, which raises.
    const std::unique_ptr<XmlDomNamedNodeMap> poEmptyMap = poText->getAttributes();
    EXPECT_EQ(poEmptyMap->getLength(), 0);
    EXPECT_FALSE(poEmptyMap->hasItems());
    EXPECT_TRUE(poEmptyMap->getNameAt(0).IsEmpty());
    EXPECT_TRUE(poEmptyMap->getValueOf(u"a").IsEmpty());
    EXPECT_TRUE(poEmptyMap->getValueAt(0).IsEmpty());
    CVString sName(u"n"), sValue(u"v");
    EXPECT_FALSE(poEmptyMap->getNameAndValueAt(0, sName, sValue));

    // The parser has parsed nothing, so there is no root, yet the answer is an empty element and
    // not null. The parser and the document are temporaries that are gone after this statement,
    // and the element must still answer.
    const std::unique_ptr<XmlDomElement> poEmptyElement =
        MicrosoftXmlParser(CVString(), false).getDocument()->getDocumentElement();
    EXPECT_FALSE(poEmptyElement->isValid());
    EXPECT_FALSE(poEmptyElement->getAsNode()->isValid());
    // A change asked of an empty element is reported and not silently lost.
    EXPECT_EQ(RaisedHresult([&] { poEmptyElement->setAttribute(u"a", u"1"); }), E_POINTER);
}

// A node of another binding is turned away by returning an empty node, or by doing nothing where
// the call returns nothing. No exception is raised, unlike for changes the tree cannot take within
// one binding.
TEST(XmlDomNodeTest, ForeignBindingsAreRefusedWithoutChange)
{
    ParsedDocument oDocument("<r><a/></r>");
    // The wrapper stands for the real child `a`. It is still refused by `removeChild`, which shows
    // that the class of the object decides and not the node behind it.
    ForwardingNode oForeign(oDocument.poRoot->getFirstChild());
    EXPECT_FALSE(oDocument.poRoot->appendChild(oForeign)->isValid());
    EXPECT_FALSE(oDocument.poRoot->removeChild(oForeign)->isValid());
    // After both refusals `a` is still in its place; a removal that went through would leave an
    // empty list.
    EXPECT_EQ(ChildNames(*oDocument.poRoot), "a");

    // A text object and an element of another binding.
    class ForeignText final : public XmlDomText
    {
    };
    class ForeignElement final : public XmlDomElement
    {
    public:
        // Answers true so that the refusal below cannot be put down to an empty element.
        bool isValid() const override { return true; }
        // A null result breaks the rule that such calls return a wrapper. The object exists to be
        // refused by its type, so its results are not meant to be read.
        std::unique_ptr<XmlDomNode> getAsNode() const override { return nullptr; }
        void setAttribute(const CVString&, const CVString&) override {}
        void appendText(XmlDomText&) override {}
        std::unique_ptr<XmlDomElement> appendElement(XmlDomElement&) override { return nullptr; }
    };
    ForeignText oText;
    ForeignElement oElement;
    const std::unique_ptr<XmlDomElement> poRoot = oDocument.poDocument->getDocumentElement();
    // This call returns nothing, so a refusal can be seen only in the unchanged children and in
    // the written document below.
    poRoot->appendText(oText);
    EXPECT_FALSE(poRoot->appendElement(oElement)->isValid());
    EXPECT_EQ(ChildNames(*oDocument.poRoot), "a");
    EXPECT_EQ(oDocument.Serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a/></r>");
}

// The searches and counts of XmlDomNode give the same answers over the
// virtual operations alone as over the engine's tree.
TEST(XmlDomNodeTest, SearchesOverTheVirtualOperationsAgreeWithTheEngineWalk)
{
    // The documents nest matches inside matches, put them at several depths, mix in prefixed
    // names, and hold a comment, a processing instruction and a CDATA section that contain "a"
    // without being elements of that name.
    static const char* const s_apszDocuments[] = {
        "<r/>",
        "<r><a/></r>",
        "<r><a><a/><b><a/></b></a><c>t<a>x</a><!--a--></c><a/></r>",
        "<r xmlns:p='urn:p'><p:a/><a><p:a><a/></p:a></a><b><b><b><a/></b></b></b></r>",
        "<r>text<x/><?a?><![CDATA[a]]><y><z><a/></z><a/></y></r>",
    };
    static const char16_t* const s_apszNames[] = {u"a", u"b", u"p:a", u"missing", u""};
    // Searches return a new wrapper each time, so two results are compared by the engine's node
    // behind them. A forwarding wrapper is opened first. The cast to a reference throws if the
    // node is not of the libxml2 binding, so a wrong kind of node cannot pass unnoticed.
    const auto EngineNodeOf = [](const XmlDomNode& oNode)
    {
        const auto* poForwarding = dynamic_cast<const ForwardingNode*>(&oNode);
        const XmlDomNode& oInner = poForwarding != nullptr ? poForwarding->Inner() : oNode;
        return dynamic_cast<const MicrosoftDomNode&>(oInner).GetEngineReference().GetNode();
    };
    for (const char* pszXml : s_apszDocuments)
    {
        ParsedDocument oDocument(pszXml);
        // A second wrapper on the same root, since the forwarding node must own what it wraps.
        // Both walks have to run over one tree, or the node pointers compared below could not be
        // equal.
        const ForwardingNode oVirtual(oDocument.poDocument->getDocumentElement()->getAsNode());
        for (const char16_t* pszName : s_apszNames)
        {
            SCOPED_TRACE(std::string(pszXml) + " / " + CVString(pszName).ToUtf8());
            EXPECT_EQ(EngineNodeOf(*oVirtual.FindNamedChildElementNode(pszName)),
                      EngineNodeOf(*oDocument.poRoot->FindNamedChildElementNode(pszName)));
            // In the third document three elements named `a` count as matches, because those
            // inside the first one are not searched. Occurrences 0 to 2 are found there, while 3,
            // 4 and -1 must give the empty node on both paths.
            for (int iOccurrence = -1; iOccurrence <= 4; ++iOccurrence)
            {
                EXPECT_EQ(EngineNodeOf(
                              *oVirtual.FindNamedChildElementNodeRecursive(pszName, iOccurrence)),
                          EngineNodeOf(*oDocument.poRoot->FindNamedChildElementNodeRecursive(
                              pszName, iOccurrence)))
                    << "occurrence " << iOccurrence;
            }
            // In the third document `a` is counted twice among the children of the root.
            EXPECT_EQ(oVirtual.GetNumberOfElementNodes(pszName),
                      oDocument.poRoot->GetNumberOfElementNodes(pszName));
            // Unlike the search, the count also goes into matching elements: the third document
            // gives 5 for `a`, though the search finds 3 there.
            EXPECT_EQ(oVirtual.GetNumberOfElementNodesRecursive(pszName),
                      oDocument.poRoot->GetNumberOfElementNodesRecursive(pszName));
        }
        // A null name counts elements of any name. In the third document that is 3 children of the
        // root, and 7 elements in the recursive count below.
        EXPECT_EQ(oVirtual.GetNumberOfElementNodes(nullptr),
                  oDocument.poRoot->GetNumberOfElementNodes(nullptr));
        EXPECT_EQ(oVirtual.GetNumberOfElementNodesRecursive(nullptr),
                  oDocument.poRoot->GetNumberOfElementNodesRecursive(nullptr));
    }
}

// The new element takes over the children before it is appended itself. In the other order it
// would be among the children to be moved, and a node cannot be put into itself.
TEST(XmlDomNodeTest, InsertNodeBetweenMovesAllChildrenInOrder)
{
    ParsedDocument oDocument("<r>t<a k='1'/><!--c--></r>");
    // Taken before the move, to check afterwards that a wrapper held by a caller still refers to
    // its node in the new place.
    const std::unique_ptr<XmlDomNode> poFirstBefore = oDocument.poRoot->getFirstChild();
    // The element belongs to the document but stands in no tree yet, so the root's children are
    // still the original three when the move begins.
    const std::unique_ptr<XmlDomNode> poWrapper =
        oDocument.poDocument->createElement(u"value")->getAsNode();
    oDocument.poRoot->insertNodeBetweenThisAndItsChildren(*poWrapper);
    EXPECT_EQ(ChildNames(*oDocument.poRoot), "value");
    // Text and comment have to move along with the element and keep their places; only the kinds
    // and their order are checked here, the contents below.
    EXPECT_EQ(ChildNames(*oDocument.poRoot->getFirstChild()), "#text|a|#comment");
    EXPECT_EQ(Text(poFirstBefore->getNodeValue()), "t");  // the wrapper follows its node
    EXPECT_EQ(oDocument.Serialize(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<r><value>t<a k=\"1\"/><!--c--></value></r>");
}

// The wrappers are taken once and kept through a series of changes. The later steps depend on the
// earlier ones, so their order matters.
TEST(XmlDomNodeTest, AppendAndRemoveChangeTheOneTreeAllWrappersSee)
{
    ParsedDocument oDocument("<r><a/><b><c/></b></r>");
    XmlDomNode& oRoot = *oDocument.poRoot;
    // These wrappers are not fetched again after the changes, so the checks that use them also
    // show that they keep pointing to the same nodes.
    std::unique_ptr<XmlDomNode> poA = oRoot.FindNamedChildElementNode(u"a");
    std::unique_ptr<XmlDomNode> poB = oRoot.FindNamedChildElementNode(u"b");
    std::unique_ptr<XmlDomNode> poC = poB->getFirstChild();

    // Appending a node that is already in the tree moves it.
    EXPECT_EQ(Text(oRoot.appendChild(*poA)->getNodeName()), "a");
    // `a` stood before `b` and is now behind it. It appears once, so it was taken out of its old
    // place and not copied.
    EXPECT_EQ(ChildNames(oRoot), "b|a");

    // A node into itself or into its own descendant; an attribute as a child.
    EXPECT_EQ(RaisedHresult([&] { poB->appendChild(*poB); }), E_FAIL);
    // `c` is a child of `b`. Accepting this would close a loop and cut both off from the root.
    EXPECT_EQ(RaisedHresult([&] { poC->appendChild(*poB); }), E_FAIL);
    // Another wrapper on the root, an ancestor two levels above `c`. The refusal has to compare
    // nodes, since this object is not the one in `oRoot`.
    std::unique_ptr<XmlDomNode> poRootAgain =
        oDocument.poDocument->getDocumentElement()->getAsNode();
    EXPECT_EQ(RaisedHresult([&] { poC->appendChild(*poRootAgain); }), E_FAIL);
    // Set through yet another wrapper and read back through `oRoot`, which must see it. The
    // attribute stays and turns up in the written document at the end.
    oDocument.poDocument->getDocumentElement()->setAttribute(u"k", u"v");
    std::unique_ptr<XmlDomNode> poAttribute = oRoot.getAttributes()->getNamedItem(u"k");
    EXPECT_EQ(RaisedHresult([&] { poB->appendChild(*poAttribute); }), E_FAIL);
    // After the four refused calls both lists are as before, so a refused node was not taken out
    // of its old place first.
    EXPECT_EQ(ChildNames(oRoot), "b|a");
    EXPECT_EQ(ChildNames(*poB), "c");

    // Removing: only a child of this node.
    EXPECT_EQ(RaisedHresult([&] { oRoot.removeChild(*poC); }), E_INVALIDARG);
    std::unique_ptr<XmlDomNode> poRemoved = poB->removeChild(*poC);
    EXPECT_EQ(Text(poRemoved->getNodeName()), "c");
    EXPECT_EQ(poB->getNumberOfChildNodes(), 0);
    // `poC` still refers to the removed node, which is no longer a child of `b`, so a second
    // removal is an error and not a repeat without effect.
    EXPECT_EQ(RaisedHresult([&] { poB->removeChild(*poC); }), E_INVALIDARG);

    // The removed node lives on and can go back into the tree.
    poA->appendChild(*poRemoved);
    // `poRemoved` and `poC` are wrappers on one node, now below `a`. `b` has lost its only child
    // and is written as an empty tag.
    EXPECT_EQ(oDocument.Serialize(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r k=\"v\"><b/><a><c/></a></r>");
}

// libxml2's own way of adding a text joins it to a text beside it and frees the added node. A
// wrapper on that node would then point to freed memory, so the binding must keep neighbouring
// texts apart.
TEST(XmlDomNodeTest, AdjacentTextNodesStayApartAndValid)
{
    ParsedDocument oDocument("<r>a</r>");
    std::unique_ptr<XmlDomElement> poRoot = oDocument.poDocument->getDocumentElement();
    std::unique_ptr<XmlDomText> poB = oDocument.poDocument->createTextNode(u"b");
    std::unique_ptr<XmlDomText> poC = oDocument.poDocument->createTextNode(u"c");
    poRoot->appendText(*poB);
    poRoot->appendText(*poC);
    // Three nodes, although the written document shows them as one run of text.
    EXPECT_EQ(ChildNames(*oDocument.poRoot), "#text|#text|#text");
    // The middle text is changed by itself; "aBc" below shows that neither neighbour was touched.
    oDocument.poRoot->getFirstChild()->getNextSibling()->setNodeValue(u"B");
    EXPECT_EQ(oDocument.Serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>aBc</r>");
}

// The parser keeps a short text inside its node rather than in a string of
// its own; every change of a parsed text, short or long, into a short, long
// or empty one, in place, in a copy and after a move, must read and write
// back what was set (and free nothing that was never allocated).
TEST(XmlDomNodeTest, ParsedTextsOfEveryLengthTakeEveryChange)
{
    // The lengths go from what fits inside a node to what does not. With its closing zero a text
    // of 15 characters takes 16 bytes and one of 16 characters takes 17, so the two stand on
    // either side of that size.
    const std::string asLengths[] = {"a", std::string(15, 'b'), std::string(16, 'c'),
                                     std::string(40, 'd')};
    for (const std::string& sBefore : asLengths)
    {
        for (const std::string& sAfter :
             {std::string(), std::string("x"), std::string(15, 'y'), std::string(40, 'z')})
        {
            SCOPED_TRACE(sBefore + " -> " + sAfter);
            const CVString sNew = CVString::FromUtf8(sAfter);
            // The same text is put into an attribute and an element, as the two are changed by
            // different calls below.
            ParsedDocument oDocument("<r k='" + sBefore + "'><a>" + sBefore + "</a><b/></r>");
            std::unique_ptr<XmlDomNode> poA = oDocument.poRoot->getFirstChild();
            std::unique_ptr<XmlDomNode> poB = poA->getNextSibling();
            // Copied before any change, so the copy must hold the old text in storage of its own.
            // If it shared the original's, the check of `poCopy` below would see `sAfter`.
            std::unique_ptr<XmlDomNode> poCopy = poA->cloneNode(true);

            // The text node is changed directly and not through the element. An empty new value
            // leaves the node in place with no characters.
            poA->getFirstChild()->setNodeValue(sNew);
            oDocument.poRoot->getAttributes()->getNamedItem(u"k")->setNodeValue(sNew);
            EXPECT_EQ(Text(poA->GetTextValue()), sAfter);
            EXPECT_EQ(AttributeOf(*oDocument.poRoot, u"k"), sAfter);
            EXPECT_EQ(Text(poCopy->GetTextValue()), sBefore);

            // The copy's text moves beside a text of its own length: the
            // two stay apart and are written one after the other.
            std::unique_ptr<XmlDomNode> poText = poCopy->getFirstChild();
            // The text leaves the copy and becomes the child of `b`. `poText` stays on it, so the
            // change two steps on is made to a text that was copied and then moved.
            poB->appendChild(*poText);
            std::unique_ptr<XmlDomText> poMore =
                oDocument.poDocument->createTextNode(CVString::FromUtf8(sBefore));
            oDocument.poDocument->getDocumentElement()->appendText(*poMore);
            // Set after the move, so the text must have taken its storage with it correctly.
            // `poMore` has the old text and must keep it.
            poText->setNodeValue(sNew);
            // The attribute, `a` and `b` show the new text, and the text at the end the old one.
            // With an empty `sAfter` the elements are written as `<a></a>` and not `<a/>`, since
            // they still hold a text node without characters.
            EXPECT_EQ(oDocument.Serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r k=\"" +
                                                 sAfter + "\"><a>" + sAfter + "</a><b>" + sAfter +
                                                 "</b>" + sBefore + "</r>");
        }
    }
}

TEST(XmlDomNodeTest, ClonesAreOutsideTheTree)
{
    ParsedDocument oDocument("<r xmlns:p='urn:p'><p:a k='1'><b/>t</p:a></r>");
    std::unique_ptr<XmlDomNode> poA = oDocument.poRoot->getFirstChild();
    // The shallow copy has the name with its prefix and the attribute but none of the two
    // children; the declaration of the prefix stands on the root, outside what is copied.
    std::unique_ptr<XmlDomNode> poShallow = poA->cloneNode(false);
    std::unique_ptr<XmlDomNode> poDeep = poA->cloneNode(true);
    EXPECT_EQ(Text(poShallow->getNodeName()), "p:a");
    EXPECT_EQ(AttributeOf(*poShallow, u"k"), "1");
    EXPECT_EQ(poShallow->getNumberOfChildNodes(), 0);
    EXPECT_EQ(ChildNames(*poDeep), "b|#text");
    // Making the copies has added nothing to the root.
    EXPECT_EQ(ChildNames(*oDocument.poRoot), "p:a");

    // A deep copy put elsewhere in the tree is an independent subtree.
    oDocument.poRoot->appendChild(*poDeep);
    // Appending does not copy: `poDeep` is now the subtree in the document, and its second child
    // is the text "t". The first `p:a` must keep its own "t".
    poDeep->getFirstChild()->getNextSibling()->setNodeValue(u"u");
    EXPECT_EQ(Text(poA->GetTextValue()), "t");
    EXPECT_EQ(Text(poDeep->GetTextValue()), "u");
}

TEST(XmlDomNodeTest, ACopiedDeclarationHoldsItsTextAsItStands)
{
    static const struct
    {
        const char* pszXml;
        // The value once the parser has resolved the references in the source, which the copy must
        // repeat exactly.
        const char* pszValue;
    } s_aCases[] = {
        {"<r xmlns:q='urn:a&amp;b'/>", "urn:a&b"},
        {"<r xmlns:q='urn:a&amp;b;c'/>", "urn:a&b;c"},
        {"<r xmlns:q='urn:&amp;amp;&amp;#65;'/>", "urn:&amp;&#65;"},
        {"<r xmlns:q='urn:plain'/>", "urn:plain"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszXml);
        ParsedDocument oDocument(oCase.pszXml);
        const std::unique_ptr<XmlDomNode> poDeclaration =
            oDocument.poRoot->getAttributes()->getNamedItem(u"xmlns:q");
        // Both depths give the same result: even the shallow copy of a declaration keeps its text
        // child, since the value is part of the attribute.
        for (const bool fDeep : {true, false})
        {
            // The value is plain text and must not be read again as markup. In the third row it is
            // `urn:&amp;&#65;`; a second reading would turn that into "urn:&A", and in the second
            // row "&b;" would look like a reference to an entity.
            const std::unique_ptr<XmlDomNode> poCopy = poDeclaration->cloneNode(fDeep);
            EXPECT_EQ(Text(poCopy->getNodeName()), "xmlns:q");
            EXPECT_EQ(Text(poCopy->getNodeValue()), oCase.pszValue);
            EXPECT_EQ(ChildNames(*poCopy), "#text");
            EXPECT_EQ(Text(poCopy->getFirstChild()->getNodeValue()), oCase.pszValue);
        }
        EXPECT_EQ(Text(poDeclaration->getNodeValue()), oCase.pszValue);
    }
}

// Text is given to the DOM unescaped; escaping is the work of the writer. Reading the result back
// must return the same characters.
TEST(XmlDomNodeTest, BuildingADocumentWritesEscapedText)
{
    ParsedDocument oDocument("<root/>");
    std::unique_ptr<XmlDomElement> poRoot = oDocument.poDocument->getDocumentElement();
    std::unique_ptr<XmlDomElement> poItem = oDocument.poDocument->createElement(u"item");
    // Holds the characters that matter in markup. The apostrophe is written as it stands, because
    // the value is enclosed in double quotes.
    poItem->setAttribute(u"n", u"<&\"'>");
    poItem->setAttribute(u"m", u"1");
    poItem->setAttribute(u"m", u"2");  // replaces
    std::unique_ptr<XmlDomText> poText = oDocument.poDocument->createTextNode(u"x & y < z");
    poItem->appendText(*poText);
    // The item is filled while outside the tree and then appended whole. The returned wrapper is
    // valid, in contrast to the empty one given for an element of another binding.
    std::unique_ptr<XmlDomElement> poAppended = poRoot->appendElement(*poItem);
    EXPECT_TRUE(poAppended->isValid());
    EXPECT_EQ(oDocument.Serialize(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<root><item n=\"&lt;&amp;&quot;'&gt;\" m=\"2\">"
              "x &amp; y &lt; z</item></root>");

    // The temporary string lasts until the constructor ends, and the constructor copies it, so the
    // second document does not depend on it.
    ParsedDocument oReread(oDocument.Serialize());
    std::unique_ptr<XmlDomNode> poReadItem = oReread.poRoot->getFirstChild();
    EXPECT_EQ(AttributeOf(*poReadItem, u"n"), "<&\"'>");
    EXPECT_EQ(Text(poReadItem->GetTextValue()), "x & y < z");

    // Names that XML does not allow, and values of nodes that have none.
    EXPECT_EQ(RaisedHresult([&] { oDocument.poDocument->createElement(u"a b"); }), E_FAIL);
    // Both this name and the one with a blank are refused when the element is created, and "1x"
    // when the attribute is set, so they do not get as far as the written document.
    EXPECT_EQ(RaisedHresult([&] { oDocument.poDocument->createElement(u""); }), E_FAIL);
    EXPECT_EQ(RaisedHresult([&] { poRoot->setAttribute(u"1x", u"v"); }), E_FAIL);
    EXPECT_EQ(RaisedHresult([&] { oDocument.poRoot->setNodeValue(u"v"); }), E_FAIL);
}

TEST(XmlDomNodeTest, AttributeAndDeclarationValuesChange)
{
    ParsedDocument oDocument("<r xmlns:p='urn:p' a='1'><p:x/></r>");
    std::unique_ptr<XmlDomNode> poA = oDocument.poRoot->getAttributes()->getNamedItem(u"a");
    // An attribute keeps its value in a text child. This wrapper is taken before the change; if
    // the change replaced the child, it would be left on a node no longer in the tree.
    std::unique_ptr<XmlDomNode> poAText = poA->getFirstChild();
    poA->setNodeValue(u"2");
    EXPECT_EQ(Text(poAText->getNodeValue()), "2");  // the attribute's text node is kept
    // A declaration can be set like an attribute, by its full name. It is changed where it stands:
    // the output has one `xmlns:p`, still before `a`, and `p:x` keeps its prefix.
    oDocument.poDocument->getDocumentElement()->setAttribute(u"xmlns:p", u"urn:q");
    EXPECT_EQ(oDocument.Serialize(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<r xmlns:p=\"urn:q\" a=\"2\"><p:x/></r>");
}

// The prefix of the moved element is declared on `x`, which it leaves and which is then removed.
// Without a declaration carried along, the written document would use an unknown prefix.
TEST(XmlDomNodeTest, MovedElementsKeepTheirNamespacesDeclared)
{
    ParsedDocument oDocument("<r><x xmlns:p='urn:p'><p:b/></x><y/></r>");
    std::unique_ptr<XmlDomNode> poX = oDocument.poRoot->FindNamedChildElementNode(u"x");
    std::unique_ptr<XmlDomNode> poY = oDocument.poRoot->FindNamedChildElementNode(u"y");
    std::unique_ptr<XmlDomNode> poB = poX->getFirstChild();
    poY->appendChild(*poB);
    oDocument.poRoot->removeChild(*poX);
    // Kept in a variable so that a failure can print it. The exact text is not checked, which
    // leaves open on which element the declaration is written.
    const std::string sXml = oDocument.Serialize();
    ParsedDocument oReread(sXml);  // namespace-well-formed, or it would not load
    ASSERT_TRUE(oReread.poRoot->isValid()) << sXml;
    // Found by its full name, so the prefix itself must survive the move and not be replaced by
    // another.
    EXPECT_TRUE(oReread.poRoot->FindNamedChildElementNodeRecursive(u"p:b", 0)->isValid());
}

// Parsing again gives the parser a new tree, while wrappers on the former one must keep it alive
// and readable.
TEST(XmlDomNodeTest, NodesOutliveALaterParseAndStayInTheirDocument)
{
    ParsedDocument oDocument("<r><a>old</a></r>");
    std::unique_ptr<XmlDomNode> poOldA = oDocument.poRoot->getFirstChild();
    // Belongs to the former document without being in its tree; it is used at the end to cross
    // into the new one.
    std::unique_ptr<XmlDomElement> poCreated = oDocument.poDocument->createElement(u"new");
    std::string sXml = "<s/>";
    oDocument.oParser.parse(reinterpret_cast<unsigned char*>(sXml.data()),
                            static_cast<ULONG>(sXml.size()));

    // Every document wrapper sees the new tree; old nodes still answer.
    EXPECT_EQ(Text(oDocument.poDocument->getDocumentElement()->getAsNode()->getNodeName()), "s");
    // The former tree is no longer the parser's, so the wrapper must have a hold on it of its own.
    EXPECT_EQ(Text(poOldA->GetTextValue()), "old");
    std::unique_ptr<XmlDomElement> poNewRoot = oDocument.poDocument->getDocumentElement();
    // A node of the former document does not go into the new one.
    EXPECT_EQ(RaisedHresult([&] { poNewRoot->appendElement(*poCreated); }), E_FAIL);
}

TEST(XmlDomNodeTest, Utf8ReadsAgreeWithTheConvertedAnswers)
{
    // Every node of each document is read both ways, on the engine's node and
    // on a node of another binding (which converts through the scratch text).
    static const char* const s_apszDocuments[] = {
        "<r syntax=' keyword ' xml:space='preserve'>text</r>",
        "<!DOCTYPE r [<!ENTITY e 'ent'>]><r a='x&e;y' syntax='&e;'><b>&e;</b></r>",
        "<r xmlns:p='urn:p' xmlns='urn:d'><p:a p:syntax='no' syntax='1setOf'/></r>",
        "<r>t<x/><?pi data?><![CDATA[c]]><!--note--><y a=''/></r>",
        "<\xC3\xA9l\xC3\xA9ment syntax='\xE2\x82\xAC'>\xF0\x9F\x98\x80</\xC3\xA9l\xC3\xA9ment>",
    };
    // The list has plain and prefixed names, declarations, a name with a blank or empty value in
    // some documents, and one that is absent from all of them. They are ASCII, as the calls below
    // require.
    static const char* const s_apszAttributes[] = {"syntax",  "xml:space", "a",
                                                   "xmlns:p", "xmlns",     "missing"};
    const auto Check = [](const XmlDomNode& oNode)
    {
        std::string sScratch;
        // The view may point into `sScratch`, which the next read overwrites, so it is copied to a
        // string within the same statement.
        EXPECT_EQ(std::string(oNode.GetNodeNameUtf8(sScratch)), oNode.getNodeName().ToUtf8());
        EXPECT_EQ(std::string(oNode.GetNodeValueUtf8(sScratch)), oNode.getNodeValue().ToUtf8());
        // Asking for attributes raises E_POINTER on other kinds of node, so those are checked for
        // name and value alone.
        if (!oNode.isElement())
            return;
        for (const char* pszName : s_apszAttributes)
        {
            SCOPED_TRACE(pszName);
            CVString sWide;
            const bool fFound = oNode.GetAsciiNamedAttribute(pszName, sWide);
            // Preset to show that an absent attribute leaves the view as it was.
            std::string_view sValue = "unchanged";
            ASSERT_EQ(oNode.GetAsciiNamedAttributeUtf8(pszName, sValue, sScratch), fFound);
            EXPECT_EQ(std::string(sValue), fFound ? sWide.ToUtf8() : "unchanged");
        }
    };
    for (const char* pszXml : s_apszDocuments)
    {
        SCOPED_TRACE(pszXml);
        ParsedDocument oDocument(pszXml);
        // A `std::function` because the walk calls itself by name, which a lambda held in an
        // `auto` variable could not do.
        const std::function<void(const XmlDomNode&)> Walk = [&](const XmlDomNode& oNode)
        {
            Check(oNode);
            // The forwarding node must own what it wraps, and the walk only lends its node, so a
            // copy is wrapped. A shallow copy will do: it has the name, value and attributes, and
            // children are not read here.
            Check(ForwardingNode(oNode.cloneNode(false)));
            for (std::unique_ptr<XmlDomNode> po = oNode.getFirstChild(); po->isValid();
                 po = po->getNextSibling())
                Walk(*po);
        };
        Walk(*oDocument.poRoot);
    }
}

// The text of an element is its text and CDATA pieces joined, whatever
// stands between them; libxml2's tree, the block tree and the general path
// over the virtual operations answer alike.
TEST(XmlDomNodeTest, AnElementsTextIsItsTextAndCdataPiecesJoined)
{
    static const struct
    {
        const char* pszCase;
        const char* pszXml;
        // Kept apart from the text because both outcomes can have an empty one: an empty CDATA
        // section is found, an element without children is not.
        bool fFound;
        const char* pszText;
    } s_aCases[] = {
        {"one text", "<r>7</r>", true, "7"},
        {"a comment first", "<r><!--c-->7</r>", true, "7"},
        {"a processing instruction first", "<r><?pi x?>one-sided</r>", true, "one-sided"},
        {"split by CDATA", "<r>ab<![CDATA[cd]]>ef</r>", true, "abcdef"},
        {"CDATA alone", "<r><![CDATA[<x>]]></r>", true, "<x>"},
        {"an empty CDATA section", "<r><![CDATA[]]></r>", true, ""},
        {"pieces around comments and instructions", "<r>1<!--c-->2<?p?>3<![CDATA[4]]><!--e--></r>",
         true, "1234"},
        {"white space kept under preserve", "<r xml:space='preserve'> a <!--c--> b </r>", true,
         " a  b "},
        {"child elements passed over", "<r>a<e>inner</e>b</r>", true, "ab"},
        {"references", "<!DOCTYPE r [<!ENTITY e 'E'>]><r>a&amp;&e;<![CDATA[&e;]]></r>", true,
         "a&E&e;"},
        {"an undeclared entity adds nothing", "<!DOCTYPE r SYSTEM 'rules.dtd'><r>a&x;b</r>", true,
         "ab"},
        {"no children", "<r/>", false, ""},
        {"a comment alone", "<r><!--7--></r>", false, ""},
        {"an element alone", "<r><e>7</e></r>", false, ""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ParsedDocument oDocument(oCase.pszXml);
        // A second parser builds its own tree from the same text, in a buffer that stays alive
        // until the checks of this case are done.
        BlockXmlParser oBlocks(CVString(u"test.xml"));
        std::string sBytes(oCase.pszXml);
        oBlocks.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                      static_cast<ULONG>(sBytes.size()));
        const std::unique_ptr<XmlDomNode> poBlockRoot =
            oBlocks.getDocument()->getDocumentElement()->getAsNode();
        const ForwardingNode oVirtual(oDocument.poDocument->getDocumentElement()->getAsNode());
        // Three ways to one answer: the libxml2 tree, the block tree, and the general path behind
        // the forwarding node. The pointers only borrow nodes that are owned above.
        const XmlDomNode* const apoRoots[] = {oDocument.poRoot.get(), poBlockRoot.get(), &oVirtual};
        for (const XmlDomNode* poRoot : apoRoots)
        {
            // Old contents must not leak into a joined text: "ab", "cd" and "ef" have to give
            // "abcdef" with nothing before it.
            std::string sScratch = "left over";
            std::string_view sText = "unchanged";
            EXPECT_EQ(poRoot->GetElementTextUtf8(sText, sScratch), oCase.fFound);
            // Where nothing is found the expected text is empty, so this also checks that the
            // preset was cleared. The attribute reads differ: they leave the view unchanged.
            EXPECT_EQ(std::string(sText), oCase.pszText);
        }
    }
    // Nodes that are no element hold no text of their own.
    ParsedDocument oDocument("<r a='1'>t</r>");
    std::string sScratch;
    std::string_view sText = "unchanged";
    EXPECT_FALSE(oDocument.poRoot->getFirstChild()->GetElementTextUtf8(sText, sScratch));
    EXPECT_TRUE(sText.empty());
    // An attribute has a text child too, but it is no element, so the answer is still false.
    EXPECT_FALSE(oDocument.poRoot->getAttributes()
                     ->getNamedItem(CVString(u"a"))
                     ->GetElementTextUtf8(sText, sScratch));
    // The empty node is the exception among nodes that are no element: it raises instead of
    // answering false.
    EXPECT_EQ(
        RaisedHresult(
            [&] { oDocument.poRoot->createEmptyNode()->GetElementTextUtf8(sText, sScratch); }),
        E_POINTER);
}

// The text of one piece is the tree's own: no copy is made of it.
TEST(XmlDomNodeTest, TheTextOfOnePieceIsHandedOutAsTheTreeHoldsIt)
{
    // A comment and an instruction stand around the text, so the element has three children but
    // one piece. At 35 characters the text is too long to be kept in a small string's own storage.
    const std::string sXml = "<r><!--c-->a text long enough to need the heap<?p?></r>";
    ParsedDocument oDocument(sXml);
    BlockXmlParser oBlocks(CVString(u"test.xml"));
    std::string sBytes(sXml);
    oBlocks.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                  static_cast<ULONG>(sBytes.size()));
    const std::unique_ptr<XmlDomNode> poBlockRoot =
        oBlocks.getDocument()->getDocumentElement()->getAsNode();
    // The forwarding node is left out: it has no UTF-8 text to lend and converts into the scratch
    // string.
    const XmlDomNode* const apoRoots[] = {oDocument.poRoot.get(), poBlockRoot.get()};
    for (const XmlDomNode* poRoot : apoRoots)
    {
        std::string sScratch;
        std::string_view sText;
        ASSERT_TRUE(poRoot->GetElementTextUtf8(sText, sScratch));
        EXPECT_EQ(sText, "a text long enough to need the heap");
        // An empty scratch string shows that nothing was built there. The comparison of addresses
        // below goes further and shows that the view lies in the tree's own storage.
        EXPECT_TRUE(sScratch.empty());
        std::string sValueScratch;
        // The first child is the comment, so its next sibling is the text.
        const std::unique_ptr<XmlDomNode> poText = poRoot->getFirstChild()->getNextSibling();
        // Addresses are compared, not contents: both calls must return the same bytes in memory.
        EXPECT_EQ(sText.data(), poText->GetNodeValueUtf8(sValueScratch).data());
    }
}

TEST(XmlDomNodeTest, TheRecursiveSearchFindsElementsMadeOrCopiedAfterTheParse)
{
    // The search passes over a document whose dictionary lacks the name; an
    // element the DOM makes or copies later brings its name in.
    ParsedDocument oDocument("<r><a><b/></a></r>");
    // Asked before the name exists anywhere in the document. The answer must not be remembered,
    // since the same question is asked again below.
    EXPECT_FALSE(oDocument.poRoot->FindNamedChildElementNodeRecursive(u"fresh", 0)->isValid());
    const std::unique_ptr<XmlDomNode> poA = oDocument.poRoot->FindNamedChildElementNode(u"a");
    const std::unique_ptr<XmlDomNode> poFresh =
        oDocument.poDocument->createElement(u"fresh")->getAsNode();
    // Placed below `b`, three levels under the root, so the search has to go through two elements
    // that do not match.
    poA->getFirstChild()->appendChild(*poFresh);
    const std::unique_ptr<XmlDomNode> poFound =
        oDocument.poRoot->FindNamedChildElementNodeRecursive(u"fresh", 0);
    ASSERT_TRUE(poFound->isValid());
    EXPECT_EQ(poFound->getNodeName(), u"fresh");
    const std::unique_ptr<XmlDomNode> poCopy = poFound->cloneNode(true);
    oDocument.poRoot->appendChild(*poCopy);
    // The copy is the last child of the root, so in document order the made element is number 0
    // and the copy number 1; number 2 runs out.
    EXPECT_TRUE(oDocument.poRoot->FindNamedChildElementNodeRecursive(u"fresh", 1)->isValid());
    EXPECT_FALSE(oDocument.poRoot->FindNamedChildElementNodeRecursive(u"fresh", 2)->isValid());
    // A name that no element has brought in is still not found after the changes.
    EXPECT_FALSE(oDocument.poRoot->FindNamedChildElementNodeRecursive(u"missing", 0)->isValid());
}
