// The block tree against libxml2's: the same documents give the same tree,
// the same refusals and, after the same changes, the same tree again.
#include "utilities/xmlparser/blockxmlparser.h"

#include "support/hostilexml.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomdump.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// What a parse gave: the exception code (0: loaded) and the dump.
struct Outcome
{
    int iCode = 0;
    std::string sDump;
};

// Gives a refusal as its code with an empty dump, so two refusals are told apart by the code
// alone. Only VpifParseException is caught here; another exception leaves through the caller and
// fails the test. The parser belongs to the caller, so its tree can still be read and changed
// after the return, as the tests with steps of their own do.
Outcome Parse(VelkorXmlParser& oParser, std::string_view sXml)
{
    Outcome o;
    // The parser takes a pointer to writable bytes, while sXml may view a string literal, so it is
    // given a copy.
    std::string sCopy(sXml);
    try
    {
        oParser.parse(reinterpret_cast<unsigned char*>(sCopy.data()),
                      static_cast<ULONG>(sCopy.size()));
        // Reached only when parse has returned, so a dump is always paired with code 0.
        o.sDump = DumpXmlDomDocument(*oParser.getDocument());
    }
    catch (const VpifParseException& e)
    {
        o.iCode = static_cast<int>(e.GetCode());
    }
    return o;
}

// Makes both parsers anew on each call, so nothing of an earlier document can reach the
// comparison. The expectations do not stop the test: a loop over many documents reports each one
// that differs, and a code that differs is shown together with the dumps.
void ExpectAgreement(std::string_view sXml)
{
    MicrosoftXmlParser oTree(CVString(u"doc"), false);
    BlockXmlParser oBlocks(CVString(u"doc"));
    const Outcome oExpected = Parse(oTree, sXml);
    const Outcome oActual = Parse(oBlocks, sXml);
    EXPECT_EQ(oActual.iCode, oExpected.iCode);
    EXPECT_EQ(oActual.sDump, oExpected.sDump);
}

std::string ReadFile(const std::filesystem::path& oPath)
{
    // Binary mode keeps the bytes as they are on disk, line ends and UTF-16 included. A file that
    // can't be opened gives an empty string, not an error.
    std::ifstream oIn(oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

// A log of what a sequence of reads and changes answered, for either binding.
class ChangeLog
{
public:
    // The text form ends its entry with a line feed, while the node form below adds the dump just
    // as it comes.
    void Note(const std::string& s) { m_sLog += s + '\n'; }
    void Note(const XmlDomNode& oNode) { m_sLog += DumpXmlDomNode(oNode); }
    // Records a ComError with its number, so the two bindings must agree on which steps fail and
    // also on the error they fail with. What a step notes before it throws stays in the log. Other
    // exception types are not caught and end the test.
    void Try(const char* pszStep, const std::function<void()>& fnStep)
    {
        try
        {
            fnStep();
            Note(std::string(pszStep) + ": done");
        }
        catch (const ComError& e)
        {
            Note(std::string(pszStep) + ": error " + std::to_string(e.Error()));
        }
    }
    const std::string& Get() const { return m_sLog; }

private:
    std::string m_sLog;
};

// The reads of the helpers, which the block tree answers through hooks of
// its own.
void NoteHelperReads(ChangeLog& oLog, const XmlDomNode& oElement)
{
    // One buffer serves the UTF-8 reads below. The views they return may point into it, so each is
    // copied into a std::string for the log before a later read reuses the buffer.
    std::string sScratch;
    std::string_view sValue;
    CVString sText;
    oLog.Note("name " + std::string(oElement.GetNodeNameUtf8(sScratch)));
    oLog.Note("a " + std::to_string(oElement.GetAsciiNamedAttributeUtf8("a", sValue, sScratch)) +
              std::string(sValue));
    oLog.Note("xmlns:p " + std::to_string(oElement.GetAsciiNamedAttribute("xmlns:p", sText)) +
              sText.ToUtf8());
    oLog.Note("p:b " + std::to_string(oElement.GetAttribute(CVString(u"p:b"), sText)) +
              sText.ToUtf8());
    oLog.Note("absent " + std::to_string(oElement.GetAttribute(CVString(u"zz"), sText)));
    // In the document of ApplyChanges one f lies inside p:e and another directly below the root,
    // so the recursive counts have something to find that the flat one does not reach.
    oLog.Note("elements " + std::to_string(oElement.GetNumberOfElementNodes(nullptr)) + " " +
              std::to_string(oElement.GetNumberOfElementNodesRecursive(nullptr)) + " " +
              std::to_string(oElement.GetNumberOfElementNodesRecursive(u"f")));
    oLog.Note("found " + DumpXmlDomNode(*oElement.FindNamedChildElementNode(CVString(u"p:e"))) +
              DumpXmlDomNode(*oElement.FindNamedChildElementNodeRecursive(CVString(u"f"), 1)));
    // The end of the children is a wrapper that is not valid, not a null pointer.
    // StepToNextSibling works on the pointer it is given; the loop near the end of ApplyChanges
    // uses getNextSibling instead, so both ways to walk are compared.
    for (std::unique_ptr<XmlDomNode> poChild = oElement.getFirstChild(); poChild->isValid();
         XmlDomNode::StepToNextSibling(poChild))
    {
        oLog.Note("child " + std::string(poChild->GetNodeNameUtf8(sScratch)) + " " +
                  std::string(poChild->GetNodeValueUtf8(sScratch)) + " " +
                  poChild->GetTextValue().ToUtf8() + " " + std::to_string(poChild->GetLongValue()));
        std::string_view sElementText;
        // The flag is logged beside the text, so a child without element text and one whose text
        // is empty give different lines.
        const bool fText = poChild->GetElementTextUtf8(sElementText, sScratch);
        oLog.Note("text " + std::to_string(fText) + " " + std::string(sElementText));
    }
}

// Runs one fixed sequence of reads and changes and returns its log. No expected values are written
// here: the log from libxml2's tree is the expectation for the block tree. The steps depend on
// their order, since later ones use wrappers and tree states that earlier ones left, so a step
// added in the middle changes what the rest meets.
std::string ApplyChanges(VelkorXmlParser& oParser)
{
    // Brings together what the steps below need: a prefixed and a default namespace, an xml:
    // attribute, and below p:e an element, a comment, a processing instruction and a CDATA
    // section.
    std::string sXml =
        "<r xmlns:p='urn:p' xmlns='urn:d' a='1' p:b='2' xml:lang='en'>"
        "<p:e c='3' p:d='4'><f>text</f><!--c--><?pi d?><![CDATA[cd]]></p:e><g/> <h>x<i/>-12</h>"
        "<f>second</f></r>";
    // Called directly and not through Parse, so a refusal of this document ends the test instead
    // of being dropped.
    oParser.parse(reinterpret_cast<unsigned char*>(sXml.data()), static_cast<ULONG>(sXml.size()));
    const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
    const std::unique_ptr<XmlDomElement> poRootElement = poDocument->getDocumentElement();
    const std::unique_ptr<XmlDomNode> poRoot = poRootElement->getAsNode();
    ChangeLog oLog;
    // The same reads are repeated at the end, so they are compared on the tree as loaded and on
    // the tree as changed.
    NoteHelperReads(oLog, *poRoot);

    // The element has no parent until appendElement below. Its first attributes are therefore set
    // where the root's declaration of p is not in scope, and p:q is set again once it is.
    const std::unique_ptr<XmlDomElement> poNew = poDocument->createElement(CVString(u"n"));
    oLog.Try("set k", [&] { poNew->setAttribute(CVString(u"k"), CVString(u"v")); });
    // Sets k a second time, from v to w; the dump of the root further down shows what became of
    // the first value.
    oLog.Try("set k again", [&] { poNew->setAttribute(CVString(u"k"), CVString(u"w")); });
    oLog.Try("set xmlns:z", [&] { poNew->setAttribute(CVString(u"xmlns:z"), CVString(u"u")); });
    oLog.Try("set p:q", [&] { poNew->setAttributeUtf8("p:q", "1"); });
    oLog.Try("set xml:lang", [&] { poNew->setAttributeUtf8("xml:lang", "fr"); });
    // A name can't contain a space, nor begin with a digit as 1x does in the next step. Both run
    // under Try, so whatever libxml2's tree answers becomes the expectation.
    oLog.Try("set a bad name", [&] { poNew->setAttribute(CVString(u"a b"), CVString(u"x")); });
    oLog.Try("make a bad name", [&] { poDocument->createElement(CVString(u"1x")); });
    const std::unique_ptr<XmlDomText> poText = poDocument->createTextNode(CVString(u"hello"));
    poNew->appendText(*poText);
    poRootElement->appendElement(*poNew);
    // The element now lies below the root, where xmlns:p is in scope. p:q exists already and p:s
    // is new, so both a change and an addition are made with the prefix declared.
    oLog.Try("set p:q in place", [&] { poNew->setAttributeUtf8("p:q", "2"); });
    oLog.Try("set p:s in place", [&] { poNew->setAttribute(CVString(u"p:s"), CVString(u"3")); });
    oLog.Note(*poRoot);

    // Found while p:e is still the root's child. This wrapper serves for the copies and later for
    // the removal.
    const std::unique_ptr<XmlDomNode> poE = poRoot->FindNamedChildElementNode(CVString(u"p:e"));
    const std::unique_ptr<XmlDomNode> poDeep = poE->cloneNode(true);
    oLog.Note(*poDeep);
    oLog.Note(*poE->cloneNode(false));
    const std::unique_ptr<XmlDomNode> poNewNode = poNew->getAsNode();
    // The deep copy goes below n, so the tree now holds p:e twice: the original under the root and
    // the copy under its new sibling.
    poNewNode->appendChild(*poDeep);
    oLog.Note(*poNewNode);
    // Taking p:e out and appending it again moves it to the end. The root's child elements go from
    // p:e, g, h, f, n to g, h, f, n, p:e. The dump between the two steps shows the subtree while
    // it is detached from the declarations of the root.
    const std::unique_ptr<XmlDomNode> poRemoved = poRoot->removeChild(*poE);
    oLog.Note(*poRemoved);
    poRoot->appendChild(*poRemoved);
    const std::unique_ptr<XmlDomNode> poH = poRoot->FindNamedChildElementNode(CVString(u"h"));
    const std::unique_ptr<XmlDomElement> poW = poDocument->createElementUtf8("w");
    const std::unique_ptr<XmlDomNode> poWNode = poW->getAsNode();
    // The element h has mixed content, the text x, the element i and the text -12, so the step has
    // to deal with more than one child and more than one kind.
    poH->insertNodeBetweenThisAndItsChildren(*poWNode);
    oLog.Note(*poRoot);

    // The map and the nodes taken from it stay in use through the changes below, so a value set
    // through one wrapper has to show through the others.
    const std::unique_ptr<XmlDomNamedNodeMap> poAttributes = poRoot->getAttributes();
    const std::unique_ptr<XmlDomNode> poA = poAttributes->getNamedItem(CVString(u"a"));
    poA->setNodeValue(CVString(u"9"));
    // An attribute keeps its value in a text child. The steps change the value from both ends: 9
    // through the attribute, then 10 through that child.
    const std::unique_ptr<XmlDomNode> poAText = poA->getFirstChild();
    oLog.Try("set the attribute's text", [&] { poAText->setNodeValue(CVString(u"10")); });
    // Reads the value once through the attribute's node and once through the map, after the change
    // made to the text child.
    oLog.Note(poA->getNodeValue().ToUtf8() + poAttributes->getValueOf(CVString(u"a")).ToUtf8());
    oLog.Try("remove the attribute's text", [&] { poA->removeChild(*poAText); });
    oLog.Note(*poRoot);
    // The attribute has just lost its text child, so this sets a value where there is no text to
    // overwrite.
    oLog.Try("set the attribute", [&] { poA->setNodeValue(CVString(u"11")); });
    // Offers the text removed above to the attribute again, after the attribute has got a new
    // value.
    oLog.Try("append to an attribute", [&] { poA->appendChild(*poAText); });
    // A namespace declaration is listed among the attributes here, while libxml2 keeps
    // declarations apart from the attributes in its own tree. Setting, copying and reading one
    // therefore needs a comparison of its own.
    const std::unique_ptr<XmlDomNode> poNs = poAttributes->getNamedItem(CVString(u"xmlns:p"));
    // A copy holds the declaration's text as it stands, with its markup
    // characters.
    for (const char16_t* pszValue : {u"urn:a&b", u"urn:&amp;&#65;", u"", u"urn:p2"})
    {
        // The four values are a bare ampersand, text that looks like references, an empty name and
        // a plain one. The last stays in place, so the dumps after the loop show p declared as
        // urn:p2.
        poNs->setNodeValue(CVString(pszValue));
        oLog.Note(*poNs->cloneNode(true));
        // Asks the shallow copy for its child too; the temporary wrappers live until the end of
        // the statement, so the node is still held while it is dumped.
        oLog.Note(*poNs->cloneNode(false)->getFirstChild());
        oLog.Note(poNs->cloneNode(true)->getNodeValue().ToUtf8());
    }
    oLog.Note(*poAttributes->getNamedItem(CVString(u"p:b"))->cloneNode(true));
    oLog.Note(*poAttributes->getNamedItem(CVString(u"xml:lang"))->cloneNode(false));
    oLog.Try("empty name", [&] { poAttributes->getNamedItem(CVString(u"")); });
    // The root was written with five entries: a, p:b, xml:lang and the declarations of p and of
    // the default namespace. Index 99 lies far beyond them.
    oLog.Note(std::to_string(poAttributes->getLength()) + poAttributes->getNameAt(99).ToUtf8());

    // p:e is a child of the root again since the move above, so this would close a cycle in the
    // tree.
    oLog.Try("into itself", [&] { poRemoved->appendChild(*poRoot); });
    oLog.Try("an attribute as a child", [&] { poRoot->appendChild(*poA); });
    oLog.Try("a declaration as a child", [&] { poRoot->appendChild(*poNs); });
    oLog.Try("into a text", [&] { poAText->appendChild(*poWNode); });
    // The element w was put below h, so p:e, which is asked to remove it, is not its parent.
    oLog.Try("not a child", [&] { poRemoved->removeChild(*poWNode); });
    oLog.Try("the value of an element", [&] { poRoot->setNodeValue(CVString(u"x")); });
    // The empty wrapper stands for no node, so even reading its name is a step that may fail.
    oLog.Try("the empty node", [&] { poRoot->createEmptyNode()->getNodeName(); });
    oLog.Try("an attribute's sibling", [&] { oLog.Note(*poA->getNextSibling()); });
    // Walks the children of p:e, which are an element, a comment, a processing instruction and a
    // CDATA section, and tries the same change on each kind. The letter in the value lies outside
    // ASCII, so it takes two bytes in UTF-8.
    for (std::unique_ptr<XmlDomNode> poChild = poRemoved->getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        oLog.Try("set a child's value", [&] { poChild->setNodeValue(CVString(u"v\u00E9")); });
        oLog.Try("copy a child", [&] { oLog.Note(*poChild->cloneNode(true)); });
    }
    oLog.Note(*poRoot);
    NoteHelperReads(oLog, *poRoot);
    return oLog.Get();
}

// Runs the same steps over libxml2's tree and over the block tree, which
// must log the same; gives the log.
std::string SameOnBothTrees(std::string (*pfnSteps)(VelkorXmlParser&))
{
    MicrosoftXmlParser oTree(CVString(u"doc"), false);
    BlockXmlParser oBlocks(CVString(u"doc"));
    const std::string sExpected = pfnSteps(oTree);
    // A difference is reported without stopping, and what is returned is the log of libxml2's
    // tree. Checks that a caller makes on it therefore show that the steps reached the situation
    // they were written for; the block tree is judged by this comparison alone.
    EXPECT_EQ(pfnSteps(oBlocks), sExpected);
    return sExpected;
}

TEST(BlockXmlParserTest, ChangesGiveTheSameTrees)
{
    const std::string sExpected = SameOnBothTrees(ApplyChanges);
    // Makes sure that the steps really contain refusals. Without any, equal logs would only show
    // that the two trees agree on what succeeds.
    EXPECT_NE(sExpected.find("error"), std::string::npos);
}

// A move can leave an element bound to a declaration that a nearer one of
// its prefix hides; libxml2 copies it into the namespace of the nearer one,
// which the namespaces reconciled after a later move show.
std::string CopyAnElementBoundPastItsPrefix(VelkorXmlParser& oParser)
{
    // Here p:x and h are both in the namespace urn:d, p:x through the prefix p of the root and h
    // through its own default declaration. But h also declares p anew, for the namespace name p,
    // and so hides the prefix of the root from whatever lies in it.
    Parse(oParser, "<r xmlns:p='urn:d'><p:x><h xmlns='urn:d' xmlns:p='p'/></p:x></r>");
    const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
    const std::unique_ptr<XmlDomNode> poRoot = poDocument->getDocumentElement()->getAsNode();
    const std::unique_ptr<XmlDomNode> poX = poRoot->getFirstChild();
    poRoot->removeChild(*poX);
    // Logged while p:x is detached, because the root's declaration of p is then no longer above
    // it.
    std::string sLog = DumpXmlDomNode(*poX);
    poRoot->appendChild(*poX);
    // The copy is complete before the append begins, so it does not contain itself: the root then
    // has two children, p:x and a copy of the root as it was.
    poRoot->appendChild(*poRoot->cloneNode(true));
    // This last step moves the children of the root once more, after the copy was made, which
    // brings out how the copied elements were bound.
    poRoot->insertNodeBetweenThisAndItsChildren(
        *poDocument->createElementUtf8("between")->getAsNode());
    return sLog + DumpXmlDomNode(*poRoot);
}

TEST(BlockXmlParserTest, ACopyTakesTheNamespaceItsPrefixNamesInTheCopy)
{
    const std::string sExpected = SameOnBothTrees(CopyAnElementBoundPastItsPrefix);
    // The source declares no prefix p1, so finding one bound to the namespace name p shows that
    // libxml2 had to make up a new declaration. If it is absent, the steps no longer reach the
    // case this test is about.
    EXPECT_NE(sExpected.find("xmlns:p1=\"p\""), std::string::npos) << sExpected;
}

// In an entity's content the default namespace declared outside it is out
// of libxml2's tree builder's reach: each element of the content that would
// be in it gets a declaration "xmlns" of its own with no namespace name, one
// below another too, since such a declaration binds nothing. The copies keep
// them, and the copy of the document element moves them nowhere.
std::string LoadAndCopyBelowAnEmptyDefaultNamespace(VelkorXmlParser& oParser)
{
    Parse(oParser,
          "<!DOCTYPE r [<!ENTITY e '<s><a/>t<b><c/></b></s>'>]>"
          "<r xmlns='urn:d' xmlns:p='urn:p'>&e;<p:f/></r>");
    const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
    const std::unique_ptr<XmlDomNode> poRoot = poDocument->getDocumentElement()->getAsNode();
    // The reference stands first in the root, so the first child is the s from the entity's
    // content; p:f comes from outside it.
    const std::unique_ptr<XmlDomNode> poS = poRoot->getFirstChild();
    std::string sLog;
    // Of these, a and b lie directly below s, while c lies inside b. So c shows whether an element
    // whose parent already has such a declaration gets another.
    for (const char16_t* pszName : {u"a", u"b", u"c"})
    {
        const std::unique_ptr<XmlDomNode> poElement =
            poS->FindNamedChildElementNodeRecursive(CVString(pszName), 0);
        // The map gives a wrapper that is not valid when there is no such item, so the check needs
        // no exception handling.
        const std::unique_ptr<XmlDomNode> poDeclaration =
            poElement->getAttributes()->getNamedItem(CVString(u"xmlns"));
        sLog += poElement->getNodeName().ToUtf8() + (poDeclaration->isValid() ? " declares" : "") +
                "\n";
    }
    // Copies s on its own first and then, below, the whole root into itself, so the declarations
    // are seen both with and without the root's own above them.
    sLog += DumpXmlDomNode(*poS->cloneNode(true));
    poRoot->appendChild(*poRoot->cloneNode(true));
    return sLog + DumpXmlDomNode(*poRoot);
}

TEST(BlockXmlParserTest, EntityElementsBelowAnEmptyDefaultNamespaceEachDeclareOneAndCopiesKeepThem)
{
    const std::string sExpected = SameOnBothTrees(LoadAndCopyBelowAnEmptyDefaultNamespace);
    // Searching backwards from position 0 can match only at the start, so this tests that the log
    // begins with the three lines. All three elements must declare the namespace, c inside b
    // included.
    EXPECT_EQ(sExpected.rfind("a declares\nb declares\nc declares\n", 0), 0u) << sExpected;
}

// Covers two kinds of foreign node with different answers. One from the other binding gives back
// an invalid node and no exception, in both directions; one from another document of the same
// binding raises ComError with E_FAIL.
TEST(BlockXmlParserTest, NodesOfAnotherBindingChangeNothing)
{
    MicrosoftXmlParser oTree(CVString(u"doc"), false);
    BlockXmlParser oBlocks(CVString(u"doc"));
    Parse(oTree, "<a><b/></a>");
    Parse(oBlocks, "<a><b/></a>");
    // The document and element wrappers are temporaries that end with this statement. The node
    // wrapper is used long after it, so it must hold on to its tree by itself.
    const std::unique_ptr<XmlDomNode> poTreeRoot =
        oTree.getDocument()->getDocumentElement()->getAsNode();
    const std::unique_ptr<XmlDomNode> poBlockRoot =
        oBlocks.getDocument()->getDocumentElement()->getAsNode();
    EXPECT_FALSE(poBlockRoot->appendChild(*poTreeRoot)->isValid());
    EXPECT_FALSE(poBlockRoot->removeChild(*poTreeRoot->getFirstChild())->isValid());
    EXPECT_FALSE(poTreeRoot->appendChild(*poBlockRoot)->isValid());
    // Both sources were the same document, so equal dumps after the three calls show that neither
    // tree took in or lost a node.
    EXPECT_EQ(DumpXmlDomNode(*poBlockRoot), DumpXmlDomNode(*poTreeRoot));
    // Two parsers of the block tree hold two documents.
    BlockXmlParser oOther(CVString(u"doc"));
    Parse(oOther, "<c/>");
    const std::unique_ptr<XmlDomNode> poOtherRoot =
        oOther.getDocument()->getDocumentElement()->getAsNode();
    try
    {
        poBlockRoot->appendChild(*poOtherRoot);
        // Reached only if the append returns. The try block is written out, not left to a macro,
        // because the error number is checked as well as the type.
        ADD_FAILURE() << "a node of another document was appended";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), E_FAIL);
    }
}

// Follows one document wrapper through four states of its parser: nothing parsed yet, a first
// document, a second one, and a refused one. The wrapper is obtained once, before the first parse,
// and is not renewed.
TEST(BlockXmlParserTest, ALaterParseReplacesWhatEveryDocumentSees)
{
    BlockXmlParser oParser(CVString(u"doc"));
    const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
    // Before any parse the document itself can be asked; it is the element it gives that is not
    // valid.
    EXPECT_FALSE(poDocument->getDocumentElement()->isValid());
    Parse(oParser, "<first/>");
    // Taken between the two parses, so it belongs to the first tree, while poDocument moves on to
    // the second.
    const std::unique_ptr<XmlDomNode> poFirst = poDocument->getDocumentElement()->getAsNode();
    EXPECT_EQ(Parse(oParser, "<second/>").iCode, 0);
    EXPECT_EQ(poDocument->getDocumentElement()->getAsNode()->getNodeName(), u"second");
    EXPECT_EQ(poFirst->getNodeName(), u"first");  // a wrapper keeps its tree
    EXPECT_EQ(Parse(oParser, "<broken>").iCode, VpifParseException::ERROR_REPORTED_DURING_PARSE);
    // The refused parse does not leave the second document in place: the wrapper sees an empty
    // one.
    EXPECT_FALSE(poDocument->getDocumentElement()->isValid());
    // This must return without an exception, since a null pointer or a length of 0 is ignored.
    oParser.parse(nullptr, 0);
    EXPECT_THROW(
        {
            ByteBuffer oOut;
            XmlOutputByteBufferCallback oCallback(oOut);
            oParser.convertToXmlStream(oCallback);
        },
        VpifParseException);
}

TEST(BlockXmlParserTest, CorporaOfTheXmlReadersGiveTheSameTrees)
{
    // The folders are relative to QD_SOURCE_ROOT, so the test needs the source tree at run time.
    // The iterator throws for a folder that does not exist, which fails the test.
    static const char* const s_apszFolders[] = {
        "fuzz/xml/corpus",
        "fuzz/ticket/corpus",
        "fuzz/capabilities/corpus",
        "fuzz/savedsettings/corpus",
        "src/datamodel/cbrs/testdata/cbr",
    };
    std::size_t cFiles = 0;
    for (const char* pszFolder : s_apszFolders)
    {
        const std::filesystem::path oFolder = std::filesystem::path(QD_SOURCE_ROOT) / pszFolder;
        std::vector<std::filesystem::path> vFiles;
        for (const auto& oEntry : std::filesystem::directory_iterator(oFolder))
            vFiles.push_back(oEntry.path());
        // A directory is listed in no particular order; sorting makes each run visit the files in
        // the same one.
        std::sort(vFiles.begin(), vFiles.end());
        for (const auto& oFile : vFiles)
        {
            // Adds the path to each failure below, since the expectations in ExpectAgreement do
            // not know which file they compare.
            SCOPED_TRACE(oFile.string());
            ExpectAgreement(ReadFile(oFile));
            ++cFiles;
        }
    }
    // Counts over all the folders together. It catches a run that compared nothing, but not a
    // single folder that is empty.
    EXPECT_GT(cFiles, 0u);
}

TEST(BlockXmlParserTest, HandMadeDocumentsGiveTheSameTrees)
{
    static const struct
    {
        const char* pszCase;
        // Null marks the one document that is built in the loop below. It has to be tested before
        // use, because a string_view can't be made from a null pointer.
        const char* pszXml;
    } s_aCases[] = {
        {"kinds",
         "<?xml version='1.0'?><!--before--><r a='1' b=\"2\"><!--c--><?pi data?>text"
         "<![CDATA[<cdata>]]><e/></r><!--after--><?end?>"},
        {"adjacent CDATA sections", "<r><![CDATA[a]]><![CDATA[b]]>t<![CDATA[c]]></r>"},
        {"CDATA around white space", "<r><![CDATA[a]]>  <![CDATA[b]]></r>"},
        {"text and references", "<r>a&amp;b&#x41;&lt;c&gt;</r>"},
        {"internal entities",
         "<!DOCTYPE r [<!ENTITY t 'x'><!ENTITY m '<b>in</b>tail'><!ENTITY n 'a&t;b'>]>"
         "<r>1&t;2&m;3&n;&t;<e v='&n;'/>&m;</r>"},
        {"an entity of CDATA",
         "<!DOCTYPE r [<!ENTITY c '<![CDATA[y]]>'><!ENTITY d '&c;<![CDATA[z]]>'>]>"
         "<r><![CDATA[x]]>&c;&c;<![CDATA[w]]>&d;</r>"},
        {"an entity of white space", "<!DOCTYPE r [<!ENTITY s '  '>]><r>&s;<e/>&s;x&s;</r>"},
        {"an entity with a comment and a PI",
         "<!DOCTYPE r [<!ENTITY k '<!--k--><?p d?>'>]><r>&k;a&k;</r>"},
        {"external entities refused",
         "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r>a&x;b</r>"},
        {"an undeclared entity", "<r>&nope;</r>"},
        {"undeclared entities beside an unread DTD",
         "<!DOCTYPE r SYSTEM 'rules.dtd'><r>a&x;&x;b<e>&y;</e>&x;</r>"},
        {"DTD default attributes",
         "<!DOCTYPE r [<!ATTLIST r d CDATA 'dv' x:y CDATA 'n'><!ATTLIST e f CDATA #FIXED 'ff'"
         " xml:space (default|preserve) 'preserve'>]><r a='1' xmlns:x='urn:x'> <e> </e> </r>"},
        {"xml:space",
         "<r xml:space='preserve'> <a> </a><b xml:space='default'> <c> </c></b>"
         "<d xml:space='other'> </d>\n</r>"},
        {"white space", "<r>\n  <a>  </a>\t<b> x </b>\r\n<c>\n</c></r>"},
        // The white space the block tree drops at once leaves its node to
        // the nodes that follow.
        {"white space between many kinds of siblings",
         "<r>\n <a x='1'>v</a>\n <b/> <!--c--> <?p d?>\n <c> <d> </d> <e/> </c>\n t <f/>\n</r>"},
        {"white space in an entity and around its references",
         "<!DOCTYPE r [<!ENTITY e '<a/> <b> </b> '>]><r> &e; <c/> &e; </r>"},
        {"namespaces and prefixes",
         "<r xmlns='urn:d' xmlns:p='urn:p' p:a='1'><p:e xmlns:q='urn:q' q:b='2' c='3'>"
         "<q:f/><g xmlns=''/></p:e><x:y xmlns:x='urn:x'/></r>"},
        {"the default namespace in an entity",
         "<!DOCTYPE r [<!ENTITY e '<s><a/><b xmlns=\"\"><c/></b><d xmlns=\"urn:x\"><e/></d>"
         "<p:f><g/></p:f></s>'>]><r xmlns='urn:d' xmlns:p='urn:p'>&e;<h/></r>"},
        {"the xml prefix",
         "<r xml:lang='en' xmlns:xml='http://www.w3.org/XML/1998/namespace'>"
         "<xml:e/></r>"},
        {"prefixes in an entity",
         "<!DOCTYPE r [<!ENTITY e '<p:a p:b=\"1\" xmlns:q=\"urn:q\" q:c=\"2\"><q:d/><i/></p:a>'>]>"
         "<r xmlns:p='urn:p' xmlns='urn:d'>&e;</r>"},
        {"non-ASCII text",
         "<r a='\xC3\xA9t\xC3\xA9'>\xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5"
         "<\xC3\xA9l\xC3\xA9ment/></r>"},
        {"a declared encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9</r>"},
        {"not well-formed", "<r><a></r>"},
        {"no document element", "<?xml version='1.0'?>"},
        {"an undeclared prefix", "<r><p:e/></r>"},
        {"an undeclared attribute prefix", "<r p:a='1'/>"},
        {"a colon in a PI target", "<r><?a:b c?></r>"},
        {"a colon in a name from the DTD", "<!DOCTYPE r [<!ATTLIST r a:b:c CDATA 'v'>]><r/>"},
        {"a colon in a name from an entity",
         "<!DOCTYPE r [<!ENTITY e '<a:b:c/>'>]><r xmlns:a='urn:a'>&e;</r>"},
        {"a colon in a PI target from an entity",
         "<!DOCTYPE r [<!ENTITY e '<?a:b c?>'>]><r>&e;</r>"},
        {"a bad namespace name in an entity",
         "<!DOCTYPE r [<!ENTITY e '<p:a xmlns=\":\"></p:a>'>]><r xmlns:p='u'>&e;</r>"},
        // libxml2's tree builder parses an entity's content once and copies
        // it at later references; the references it counts for the copies
        // make it take these for a loop.
        {"entities that nest, five references deep",
         "<!DOCTYPE l [<!ENTITY a 'a'><!ENTITY b '&a;&a;&a;&a;&a;'><!ENTITY c '&b;'>]>"
         "<l>&c;</l>"},
        {"entities that nest, four references deep",
         "<!DOCTYPE l [<!ENTITY a 'a'><!ENTITY b '&a;&a;&a;&a;'><!ENTITY c '&b;'>]>"
         "<l>&c;&b;&a;</l>"},
        {"a parameter entity", "<!DOCTYPE r [<!ENTITY % p 'x'>]><r/>"},
        {"text after the document element", "<r/>text"},
        {"long text", nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        if (oCase.pszXml != nullptr)
        {
            ExpectAgreement(oCase.pszXml);
            continue;
        }
        // Text longer than one of libxml2's chunks, split by references.
        std::string sXml = "<!DOCTYPE r [<!ENTITY e 'E'>]><r>";
        // Each round adds 16 characters, an entity reference and a predefined one, which come to
        // 18 characters of text, so the element holds 200 x 18 = 3,600 characters broken at 400
        // references.
        for (int i = 0; i < 200; ++i)
            sXml += "0123456789abcdef&e;&amp;";
        ExpectAgreement(sXml + "</r>");
    }
    SCOPED_TRACE("UTF-16");
    // The bytes contain zeros, so the length is passed along: reading them as a C string would
    // stop after three bytes. One is taken off sizeof for the terminator the compiler adds.
    static constexpr char s_achUtf16[] = "\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0";
    ExpectAgreement(std::string_view(s_achUtf16, sizeof(s_achUtf16) - 1));
}

// libxml2 reads a document a piece of some kilobytes at a time: names,
// values and texts that straddle the pieces come back whole, in both trees.
TEST(BlockXmlParserTest, ADocumentReadInPiecesComesBackWhole)
{
    std::string sXml = "<?xml version='1.0' encoding='UTF-8'?>\n<r>";
    // The length grows by 37 with each element, up to 119 x 37 = 4,403 letters, and the number of
    // the element follows them. A value that is cut short loses its number, and one given to the
    // wrong element shows the wrong one.
    const auto Value = [](int i)
    { return std::string(static_cast<std::size_t>(i * 37 % 5000), 'v') + std::to_string(i); };
    // Grows by 53, up to 119 x 53 = 6,307 letters, with the number in front this time. The steps
    // differ from those of the values, so the boundaries between pieces fall at ever different
    // places in names, values and texts.
    const auto Text = [](int i)
    { return std::to_string(i) + std::string(static_cast<std::size_t>(i * 53 % 7000), 't'); };
    constexpr int kElements = 120;
    for (int i = 0; i < kElements; ++i)
        sXml += "\n  <element" + std::to_string(i) + " a='" + Value(i) + "'>" + Text(i) +
                "</element" + std::to_string(i) + ">";
    sXml += "\n</r>";
    // Guards the premise of the test: a change to the two helpers that shrinks the document must
    // not let it fit into a few pieces.
    ASSERT_GT(sXml.size(), 100000u);
    MicrosoftXmlParser oTree(CVString(u"doc"), false);
    BlockXmlParser oBlocks(CVString(u"doc"));
    // The list needs one element type, hence the casts to the common base.
    for (VelkorXmlParser* poParser :
         {static_cast<VelkorXmlParser*>(&oTree), static_cast<VelkorXmlParser*>(&oBlocks)})
    {
        SCOPED_TRACE(poParser == &oTree ? "libxml2's tree" : "the block tree");
        // Made inside the loop, so each parser gets the bytes unchanged whatever the other did
        // with its buffer.
        std::string sCopy(sXml);
        poParser->parse(reinterpret_cast<unsigned char*>(sCopy.data()),
                        static_cast<ULONG>(sCopy.size()));
        const std::unique_ptr<XmlDomDocument> poDocument = poParser->getDocument();
        const std::unique_ptr<XmlDomNode> poRoot = poDocument->getDocumentElement()->getAsNode();
        int i = 0;
        std::string sScratch;
        for (std::unique_ptr<XmlDomNode> po = poRoot->getFirstChild(); po->isValid();
             XmlDomNode::StepToNextSibling(po))
        {
            // White space between the elements may come back as text nodes; skipping them keeps i
            // in step with the numbers in the names.
            if (!po->isElement())
                continue;
            SCOPED_TRACE(i);
            EXPECT_EQ(po->GetNodeNameUtf8(sScratch), "element" + std::to_string(i));
            std::string_view sValue;
            // Stops the test when the attribute is missing, since sValue would then have nothing
            // to compare.
            ASSERT_TRUE(po->GetAsciiNamedAttributeUtf8("a", sValue, sScratch));
            EXPECT_EQ(sValue, Value(i));
            std::string_view sText;
            ASSERT_TRUE(po->GetElementTextUtf8(sText, sScratch));
            EXPECT_EQ(sText, Text(i));
            ++i;
        }
        // The checks in the loop cover the elements that came back; this one notices if some at
        // the end are missing.
        EXPECT_EQ(i, kElements);
    }
    // Compares the whole dumps as well, which takes in what the loop above skips.
    ExpectAgreement(sXml);
}

TEST(BlockXmlParserTest, RefusalsAndLimitsAreThoseOfTheLibxml2Load)
{
    for (const hostilexml::Case& oCase : hostilexml::Cases("r"))
    {
        SCOPED_TRACE(oCase.sName);
        ExpectAgreement(oCase.sXml);
    }
    // Wraps the string in one more pair of tags each time, so sDeep ends up with exactly
    // kXmlMaxElementDepth nested elements. The second document below puts r around it and is one
    // level deeper.
    std::string sDeep;
    for (int i = 0; i < kXmlMaxElementDepth; ++i)
        sDeep = "<d>" + sDeep + "</d>";
    ExpectAgreement(sDeep);
    ExpectAgreement("<r>" + sDeep + "</r>");
    // Entities whose content refers to other entities, ten times at each
    // level, one level more each time: the first stays under the limits,
    // the last passes them.
    std::string sSubset = "<!ENTITY a 'x'>";
    // Keeps the codes of libxml2's load, so that the ends of the series can be checked below.
    std::vector<int> vCodes;
    for (const char chName : {'b', 'c', 'd', 'e'})
    {
        std::string sRefs;
        // The name before chName is the entity one level down: b is made of ten references to a, c
        // of ten to b, and so on.
        for (int i = 0; i < 10; ++i)
            sRefs += std::string("&") + static_cast<char>(chName - 1) + ';';
        sSubset += std::string("<!ENTITY ") + chName + " '" + sRefs + "'>";
        // The body repeats the references of the new entity instead of naming it. For b that is 10
        // references to a; for e it is 10 to d, which expand to 100 of c, 1,000 of b and 10,000 of
        // a, together 11,110.
        const std::string sXml = "<!DOCTYPE r [" + sSubset + "]><r>" + sRefs + "</r>";
        SCOPED_TRACE(sXml);
        ExpectAgreement(sXml);
        MicrosoftXmlParser oTree(CVString(u"doc"), false);
        vCodes.push_back(Parse(oTree, sXml).iCode);
    }
    // Only the two ends are fixed. For the levels between them it is enough that both trees agree.
    EXPECT_EQ(vCodes.front(), 0);
    EXPECT_EQ(vCodes.back(), VpifParseException::ERROR_REPORTED_DURING_PARSE);
}

// What a parse gave: "refused" and the code, or "loaded", the dump and the
// text of the document element as its value is read.
std::string LoadAndRead(VelkorXmlParser& oParser, const std::string& sXml)
{
    // The first word tells a refusal from a load, and the caller tests for it. Reading the
    // element's text as well compares how pieces of text around references are joined when a value
    // is asked for, which the dump alone may not show.
    const Outcome o = Parse(oParser, sXml);
    if (o.iCode != 0)
        return "refused " + std::to_string(o.iCode);
    const std::unique_ptr<XmlDomNode> poRoot =
        oParser.getDocument()->getDocumentElement()->getAsNode();
    std::string sScratch;
    std::string_view sText;
    const bool fFound = poRoot->GetElementTextUtf8(sText, sScratch);
    return "loaded\n" + o.sDump + (fFound ? "text " : "none ") + std::string(sText);
}

std::string References(const std::string& sName, int cReferences)
{
    // References("c", 3) gives &c;&c;&c; and a count of 0 gives an empty string.
    std::string s;
    for (int i = 0; i < cReferences; ++i)
        s += "&" + sName + ';';
    return s;
}

std::string Subset(const std::string& sDeclarations, const std::string& sBody)
{
    // The root is r in both the declaration and the body, so the helpers can be combined freely; a
    // case that needs attributes on the root writes its document out.
    return "<!DOCTYPE r [" + sDeclarations + "]><r>" + sBody + "</r>";
}

// Entity `cName` of `cReferences` references to `cInner` after `cchPad`
// letters.
std::string Entity(char chName, std::size_t cchPad, char chInner, int cReferences)
{
    // Entity('b', 10, 'a', 5) declares b as ten letters p followed by &a;&a;&a;&a;&a;. The letters
    // are there to set how densely the references lie in the content.
    return std::string("<!ENTITY ") + chName + " '" + std::string(cchPad, 'p') +
           References(std::string(1, chInner), cReferences) + "'>";
}

// A chain of `cLinks` entities, each referring to the one before it.
std::string Chain(int cLinks)
{
    std::string s = "<!ENTITY e0 'x'>";
    // Chain(2) declares e0 as x, e1 as ten letters and &e0;, e2 as ten letters and &e1;. The body
    // then refers to e2 twice, once for the parse of the content and once for the copy.
    for (int i = 1; i <= cLinks; ++i)
        s += "<!ENTITY e" + std::to_string(i) + " 'pppppppppp&e" + std::to_string(i - 1) + ";'>";
    const std::string sLast = "e" + std::to_string(cLinks);
    return Subset(s, References(sLast, 2));
}

// libxml2's tree parses an entity's content at its first reference, copies
// it at the later ones, and refuses as a loop an entity whose references
// nest too densely for the input read so far (in the document, or in the
// content of the entity that refers), a chain deeper than it follows, and
// copies far larger than the input. The guard adds its limits on references
// (10,000) and on bytes expanded and copied (10,000,000). The cases sit on
// both sides of each limit; the block tree must answer each as libxml2's tree.
TEST(BlockXmlParserTest, EntitiesExpandAndAreRefusedAsInLibxml2sTree)
{
    // The entity at the bottom of most cases. The pair with b alone meets the limit on references
    // through it: the one &b; in the body and 9,999 of &a; make 10,000 and load, while one more is
    // refused.
    const std::string sA = "<!ENTITY a 'x'>";
    // The content of each entity counts once, however often it is referenced. With 9,993
    // references to c in the body, 2 to b in c and 5 to a in b, the sum is 10,000; with 9,994 it
    // is 10,001.
    const std::string sNested = sA + Entity('b', 10, 'a', 5) + Entity('c', 10, 'b', 2);
    // Together with an entity c of 40 references to b this yields 40 x 40 = 1,600 letters x. The
    // cases vary only the letters before the references, once in the document and once in c, and
    // change sides with a single letter.
    const std::string sSquare = sA + Entity('b', 20, 'a', 40);
    // Uses the prefix p without declaring it, so whether it loads depends on where it is
    // referenced. Two cases differ in just that: one declares p on the root and loads, the other
    // does not and is refused.
    const std::string sMarkup =
        "<!ENTITY m '<p:a q=\"1\" p:v=\"&amp;\">t <b> </b><![CDATA[c]]><!--k--><?pi d?>"
        "&#x41;</p:a>'><!ENTITY n '&m;<p:z/>&m;'>";
    // 50 references give 5,000,000 letters and load, 51 give 5,100,000 and are refused.
    const std::string sLarge = "<!ENTITY k '" + std::string(100000, 'k') + "'>";
    // 300 references would give 15,000,000 bytes from a document of little more than 50,000,
    // beyond the guard's limit on bytes.
    const std::string sQuadratic = "<!ENTITY q '" + std::string(50000, 'q') + "'>";
    // The file lies in the first folder of the corpus test, which compares the two trees on it as
    // well; here it is also fixed that libxml2's tree refuses it.
    static const auto s_sRepro = ReadFile(std::filesystem::path(QD_SOURCE_ROOT) /
                                          "fuzz/xml/corpus/nested-entities-trees-differ.xml");
    const struct
    {
        const char* pszCase;
        std::string sXml;
        bool fLoads;  ///< libxml2's tree loads it
    } aCases[] = {
        {"nested entities referenced 100 times", Subset(sNested, References("c", 100)), true},
        {"nested entities, 10,000 references in all", Subset(sNested, References("c", 9993)), true},
        {"nested entities, 10,001 references in all", Subset(sNested, References("c", 9994)),
         false},
        {"nested entities referenced densely",
         Subset(sA + Entity('b', 0, 'a', 5) + Entity('c', 0, 'b', 2), References("c", 3)), false},
        {"the nested entities that made the trees differ", s_sRepro, false},
        {"a chain of 19 entities", Chain(19), true},
        {"a chain of 20 entities", Chain(20), false},
        {"one entity of 9,999 references", Subset(sA + Entity('b', 0, 'a', 9999), "&b;"), true},
        {"one entity of 10,000 references", Subset(sA + Entity('b', 0, 'a', 10000), "&b;"), false},
        {"40 by 40 references after 249 letters",
         Subset(sSquare + Entity('c', 400, 'b', 40), std::string(249, 't') + "&c;"), true},
        {"40 by 40 references after 248 letters",
         Subset(sSquare + Entity('c', 400, 'b', 40), std::string(248, 't') + "&c;"), false},
        {"40 references to 40 after 22 letters in the entity",
         Subset(sSquare + Entity('c', 22, 'b', 40), std::string(2000, 't') + "&c;"), true},
        {"40 references to 40 after 21 letters in the entity",
         Subset(sSquare + Entity('c', 21, 'b', 40), std::string(2000, 't') + "&c;"), false},
        {"50 copies of 100,000 bytes", Subset(sLarge, References("k", 50)), true},
        {"51 copies of 100,000 bytes", Subset(sLarge, References("k", 51)), false},
        {"a loop", Subset("<!ENTITY a '&b;'><!ENTITY b '&a;'>", "&a;"), false},
        {"an entity referring to itself", Subset("<!ENTITY a 'x&a;'>", "&a;"), false},
        {"empty entities referenced often",
         Subset("<!ENTITY e ''><!ENTITY f '&e;&e;'>", "a" + References("f", 50) + "b"), true},
        {"entities with markup", Subset(sMarkup, "&n;<i xml:space='preserve'>&m;&n;</i>&m;"),
         false},
        {"entities with markup in the namespace's scope",
         "<!DOCTYPE r [" + sMarkup +
             "]><r xmlns:p='urn:p'>&n;<i xml:space='preserve'>&m;&n;</i>&m;</r>",
         true},
        {"a prefix declared around the first reference only",
         Subset("<!ENTITY e '<p:a/>'>", "<x xmlns:p='u'>&e;</x>&e;"), true},
        {"a later reference right after attributes",
         Subset("<!ENTITY e '<p:a/>'>", "<x xmlns:p='u'>&e;</x><y a='&#65;'>&e;</y>"), true},
        {"a prefix declared around a later reference only",
         Subset("<!ENTITY e '<p:a/>'>", "&e;<x xmlns:p='u'>&e;</x>"), false},
        {"white space of an entity kept where it is preserved",
         Subset("<!ENTITY e '<a> </a> '>", "<x xml:space='preserve'>&e;</x>&e;"), true},
        {"text joined around references",
         Subset("<!ENTITY t 'T'><!ENTITY u '&t;&t;'>", "a&t;b&u;&u;c<![CDATA[d]]>&u;"), true},
        {"a billion laughs", hostilexml::Document("r", "", hostilexml::Laughs("l"), "&l9;"), false},
        {"a quadratic blow-up", Subset(sQuadratic, References("q", 300)), false},
        // Loaded without the file or the DTD: neither is read.
        {"an external entity",
         Subset("<!ENTITY x SYSTEM 'file:///etc/passwd'><!ENTITY y 'y&x;'>", "&y;&y;"), true},
        {"a DTD over the network", "<!DOCTYPE r SYSTEM 'http://127.0.0.1:9/r.dtd'><r>&x;</r>",
         true},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        MicrosoftXmlParser oTree(CVString(u"doc"), false);
        BlockXmlParser oBlocks(CVString(u"doc"));
        const std::string sExpected = LoadAndRead(oTree, oCase.sXml);
        // Compared whole, not printed: some are megabytes.
        EXPECT_TRUE(LoadAndRead(oBlocks, oCase.sXml) == sExpected);
        // Tests the answer of libxml2's tree against the table, so a case that has moved to the
        // other side of its limit is noticed even while the two trees agree. The message is cut to
        // 200 characters because some logs are very long.
        EXPECT_EQ(sExpected.rfind("loaded", 0) == 0, oCase.fLoads) << sExpected.substr(0, 200);
        // A passwd file normally has an entry that starts with "root:", so its absence shows that
        // the external entity in the cases was not filled from disk.
        EXPECT_EQ(sExpected.find("root:"), std::string::npos);
    }
}

}  // namespace
