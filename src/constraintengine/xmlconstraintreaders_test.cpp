// Tests of the two constraint-file readers: the common corpus read alike,
// the documented differences, the refusals (broken and hostile documents, a
// document type declaration), the relationships skipped with a log line, the
// registry switch, and removal definitions at the engine's initialisation.
#include "constraintengine/xmlconstraint_testsupport.h"
#include "datamodel/datamodeldll/constraintengine_testsupport.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "support/hostilexml.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace
{
using namespace xmlconstrainttest;

// Root of the test documents, set by the build through a macro. Two folders below it are read
// here: "common", whose documents both readers must turn into the same lines, and "divergence",
// where each reader has its own expected lines.
const std::filesystem::path kCorpus = QD_CONSTRAINTS_TESTDATA;

std::string Document(const std::string& sBody)
{
    return "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">\n" + sBody +
           "</inter-attribute-relationships>\n";
}

/// A relationship "if sides is one-sided then output-bin is not stacker",
/// with `sExtra` among its children.
std::string Restriction(const std::string& sId, const std::string& sExtra = "",
                        const std::string& sType = "restriction")
{
    // `sExtra` goes in after the sound `if` and `then`, as it stands and without escaping. Passing
    // another `<if>` or `<then>` therefore gives the relationship a second one beside the sound
    // pair instead of replacing it. Both `if` and `then` stay well formed, so whatever a case
    // shows comes from `sExtra` or `sType`.
    return "<inter-attribute-relationship relationship-type=\"" + sType + "\" id=\"" + sId +
           "\"><if><attribute attribute-name=\"sides\"/><operation test-value=\"equal-to\">"
           "<value syntax=\"keyword\">one-sided</value></operation></if>"
           "<then><attribute attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\">"
           "<value syntax=\"keyword\">stacker</value></operation></then>" +
           sExtra + "</inter-attribute-relationship>\n";
}

/// A restriction "if FEATURE tests VALUE then output-bin is not stacker";
/// `sContext` stands inside the `attribute` element.
std::string OnFeature(const std::string& sId, const std::string& sFeature,
                      const std::string& sValue, const std::string& sContext = "")
{
    // `sValue` is a whole `value` element, such as kKeyword or kInteger, not the bare text of one.
    // With no `sContext` the `attribute` element is written open and closed with nothing inside,
    // unlike the self-closed form that Restriction uses.
    return "<inter-attribute-relationship relationship-type=\"restriction\" id=\"" + sId +
           "\"><if><attribute attribute-name=\"" + sFeature + "\">" + sContext +
           "</attribute><operation test-value=\"equal-to\">" + sValue +
           "</operation></if><then><attribute attribute-name=\"output-bin\"/><operation "
           "test-value=\"not-equal-to\"><value syntax=\"keyword\">stacker</value>"
           "</operation></then></inter-attribute-relationship>\n";
}

/// A "ui-state-restriction" triggered by sides one-sided, with `sThen`.
std::string UiStateRestriction(const std::string& sId, const std::string& sThen)
{
    // `sThen` is the complete `then` element, so a case can leave out the attribute name or pass
    // an empty `<then/>`.
    return "<inter-attribute-relationship relationship-type=\"ui-state-restriction\" id=\"" + sId +
           "\"><if><attribute attribute-name=\"sides\"/><operation test-value=\"equal-to\">"
           "<value syntax=\"keyword\">one-sided</value></operation></if>" +
           sThen + "</inter-attribute-relationship>\n";
}

/// The feature that a name the dictionary does not know is read as.
constexpr const char* kUnknownFeature = "vdrv-personal-saved-and-print";
// Ready-made `value` elements for OnFeature. The pair covers both kinds of feature: a keyword fits
// sides but has no meaning for copies, which takes numbers, and one of the mended cases depends on
// that mismatch.
const std::string kKeyword = "<value syntax=\"keyword\">one-sided</value>";
const std::string kInteger = "<value syntax=\"integer\">3</value>";

/// Captures what is written to std::clog while it lives.
class LogCapture
{
public:
    // Swaps the stream's buffer and remembers the old one. The members are initialised in the
    // order they are declared, so m_oText must stay ahead of m_poOld: its buffer has to exist
    // before std::clog is pointed at it.
    LogCapture() : m_poOld(std::clog.rdbuf(m_oText.rdbuf())) {}
    // Runs before m_oText is destroyed, so std::clog is back on its old buffer before the captured
    // one goes away. Captures that overlap must end in reverse order, or an older one would leave
    // the stream on a buffer that is gone.
    ~LogCapture() { std::clog.rdbuf(m_poOld); }
    std::string Text() const { return m_oText.str(); }

private:
    // Owns the buffer that std::clog writes to during the capture.
    std::ostringstream m_oText;
    // The buffer found at construction, borrowed and put back by the destructor.
    std::streambuf* m_poOld;
};

class XmlConstraintReadersTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so nothing a reader leaves behind here
    // reaches the next test.
    ReaderPair m_oReaders;
};

TEST_F(XmlConstraintReadersTest, BothReadersMakeTheTabledLinesOfEveryCommonDocument)
{
    const std::vector<std::filesystem::path> voDocuments = Documents(kCorpus / "common");
    // A wrong path or an emptied folder would leave the loop below with nothing to check and the
    // test would pass. Requiring at least 51 documents makes that a failure.
    ASSERT_GT(voDocuments.size(), 50U);
    for (const std::filesystem::path& oPath : voDocuments)
    {
        SCOPED_TRACE(oPath.filename().string());
        const std::string sDocument = ReadWholeFile(oPath);
        // The expected lines lie beside the document, for instance NAME.lines for NAME.xml.
        // replace_extension changes the path it is called on, so it works on a temporary copy of
        // the constant `oPath`.
        const std::vector<std::string> vsExpected =
            ReadLines(std::filesystem::path(oPath).replace_extension(".lines"));
        // An empty table would agree with a reader that made nothing, so the test stops here
        // instead of comparing against it.
        ASSERT_FALSE(vsExpected.empty());
        const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sDocument);
        const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sDocument);
        EXPECT_TRUE(oDom.fResult);
        EXPECT_TRUE(oStreaming.fResult);
        // Both results are held against the stored table, not just against each other. A change
        // that alters both readers in the same way is still caught.
        EXPECT_EQ(oDom.vsLines, vsExpected);
        EXPECT_EQ(oStreaming.vsLines, vsExpected);
    }
}

TEST_F(XmlConstraintReadersTest, EachReaderMakesItsOwnLinesOfTheDivergenceDocuments)
{
    // Beside each document NAME.xml: NAME.dom and NAME.streaming, the lines
    // of each reader, or the one line FAILED.
    const std::vector<std::filesystem::path> voDocuments = Documents(kCorpus / "divergence");
    // Without a document the loop would check nothing and the test would pass.
    ASSERT_FALSE(voDocuments.empty());
    for (const std::filesystem::path& oPath : voDocuments)
    {
        SCOPED_TRACE(oPath.filename().string());
        const std::string sDocument = ReadWholeFile(oPath);
        // Checks one reader's result against its own table. An ASSERT inside the lambda returns
        // from the lambda alone, so a missing table for one reader still lets the other be
        // compared. The lambda has to return void for that macro to compile.
        const auto Expect = [&](const ReadResult& oResult, const char* pszExtension)
        {
            const std::vector<std::string> vsExpected =
                ReadLines(std::filesystem::path(oPath).replace_extension(pszExtension));
            ASSERT_FALSE(vsExpected.empty()) << pszExtension;
            // The table must hold exactly this one line to mean a refusal. A refused read must
            // report false and also leave no definitions behind; when the table holds anything
            // else, the lines themselves are compared, in order.
            if (vsExpected == std::vector<std::string>{"FAILED"})
            {
                EXPECT_FALSE(oResult.fResult) << pszExtension;
                EXPECT_TRUE(oResult.vsLines.empty()) << pszExtension;
                return;
            }
            EXPECT_EQ(oResult.vsLines, vsExpected) << pszExtension;
        };
        Expect(m_oReaders.ReadWithDocumentReader(sDocument), ".dom");
        Expect(m_oReaders.ReadWithStreamingReader(sDocument), ".streaming");
    }
}

TEST_F(XmlConstraintReadersTest, AReadThatBreaksKeepsWhatCameBeforeAndLogsWhere)
{
    // The first relationship is sound; the second breaks the format. The
    // import keeps the first and counts as read; the log says where the
    // file broke and what was kept.
    const std::string sBroken =
        Document(Restriction("good") +
                 "<inter-attribute-relationship relationship-type=\"restriction\">"
                 "<unknown/></inter-attribute-relationship>\n");
    // The sound relationship read alone gives the reference line for both readers. The broken
    // document must produce the same line and nothing more.
    const std::vector<std::string> vsGood =
        m_oReaders.ReadWithDocumentReader(Document(Restriction("good"))).vsLines;
    ASSERT_EQ(vsGood.size(), 1U);
    {
        // The block ends this capture before the next one starts, so the second half of the test
        // searches a log that holds none of these messages.
        LogCapture oLog;
        const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sBroken);
        const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sBroken);
        EXPECT_TRUE(oDom.fResult);
        EXPECT_EQ(oDom.vsLines, vsGood);
        EXPECT_TRUE(oStreaming.fResult);
        EXPECT_EQ(oStreaming.vsLines, vsGood);
        // The two readers name the place differently. The document reader counts relationships
        // from 1, so the broken one is number 2 and the input is called "buffer".
        EXPECT_NE(oLog.Text().find("constraint file buffer: reading stops: relationship 2 breaks "
                                   "the format; the definition before it is kept"),
                  std::string::npos)
            << oLog.Text();
        // The streaming reader gives the line in the text: declaration on 1, root on 2, the sound
        // relationship on 3, the broken one on 4. The search starts at the comma because the file
        // name before it is not part of what is tested.
        EXPECT_NE(oLog.Text().find(", line 4: reading stops: an unknown element in a "
                                   "relationship; the definition before it is kept"),
                  std::string::npos)
            << oLog.Text();
    }
    // Broken before anything was made: not read.
    const std::string sFirstBroken = Document(
        "<inter-attribute-relationship relationship-type=\"restriction\">"
        "<unknown/></inter-attribute-relationship>\n" +
        Restriction("good"));
    // The sound relationship now follows the broken one and must still not appear. A format error
    // ends the read; it does not skip ahead to the next relationship.
    LogCapture oLog;
    const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sFirstBroken);
    const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sFirstBroken);
    EXPECT_FALSE(oDom.fResult);
    EXPECT_TRUE(oDom.vsLines.empty());
    EXPECT_FALSE(oStreaming.fResult);
    EXPECT_TRUE(oStreaming.vsLines.empty());
    // The searched text ends with the line break, which pins down that nothing follows the reason.
    // With no definition made, the message says "not read" and has no clause about what was kept.
    EXPECT_NE(
        oLog.Text().find("constraint file buffer: not read: relationship 1 breaks the format\n"),
        std::string::npos)
        << oLog.Text();
    EXPECT_NE(oLog.Text().find(": not read: an unknown element in a relationship\n"),
              std::string::npos)
        << oLog.Text();
}

TEST_F(XmlConstraintReadersTest, TheStreamingReaderKeepsEveryRelationshipWhoseEndTagWasRead)
{
    // libxml2 stops handing out nodes at the first fault it parses: the
    // relationships that ended before it are kept however close the fault
    // follows, also after many relationships.
    const std::string sGood = Restriction("good");
    // The reference line comes from the document reader on a sound document. at(0) throws when no
    // line was made, so a broken reference fails the test here instead of giving false matches
    // below.
    const std::string sLine = m_oReaders.ReadWithDocumentReader(Document(sGood)).vsLines.at(0);
    std::string sMany;
    for (int i = 0; i < 40; ++i)
        sMany += sGood;
    // Each fault stands after complete relationships: content after the root, a mismatched tag in
    // the next relationship, or an extra end tag for the root. In the last case Document appends
    // its own end tag too, which then lies outside the root. uKept counts the relationships whose
    // end tag comes before the fault.
    const struct
    {
        const char* pszName;
        std::string sDocument;
        std::size_t uKept;
    } aoCases[] = {
        {"a second root", Document(sGood + sGood) + "<trailing/>", 2},
        {"a second root at once", Document(sGood + sGood) + "<t/>", 2},
        {"text after the root", Document(sGood + sGood) + "text", 2},
        {"a second root after many", Document(sMany) + "<trailing/>", 40},
        {"a mismatched end tag in the next relationship",
         Document(sGood + sGood +
                  "<inter-attribute-relationship relationship-type=\"restriction\">"
                  "<if></then></inter-attribute-relationship>"),
         2},
        {"an end tag that closes the root early",
         Document(sGood + sGood + "</inter-attribute-relationships>"), 2},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        LogCapture oLog;
        const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(oCase.sDocument);
        // The round brackets choose the constructor that repeats a value, so the expectation is
        // uKept copies of the same line, 2 or 40 of them. Order cannot matter here, but a lost or
        // doubled relationship does.
        EXPECT_EQ(oStreaming.vsLines, std::vector<std::string>(oCase.uKept, sLine));
        // The message uses the plural, which fits because no case keeps fewer than two. A read
        // that keeps a single definition is worded "the definition before it is kept", as the test
        // above expects.
        EXPECT_NE(oLog.Text().find("reading stops: the document does not load; the " +
                                   std::to_string(oCase.uKept) + " definitions before it are kept"),
                  std::string::npos)
            << oLog.Text();
    }
}

TEST_F(XmlConstraintReadersTest, TheStreamingReaderSeesAnEndTagHoweverItsBytesLie)
{
    // An end tag with white space before its '>', or one that the reader's
    // 64 KiB read blocks cut in two, ends a relationship as any other does:
    // with content after the root, both relationships are kept.
    constexpr std::size_t kBlock = 64 * 1024;
    const std::string sGood = Restriction("good");
    const std::string sLine = m_oReaders.ReadWithDocumentReader(Document(sGood)).vsLines.at(0);
    const std::string kEndTag = "</inter-attribute-relationship>";
    std::string sSpaced = sGood;
    // kEndTag includes the '>', so the search cannot match the root's end tag, which has an "s"
    // before it. The new tag has a space and a line break before its '>', which XML allows in an
    // end tag.
    sSpaced.replace(sSpaced.rfind(kEndTag), kEndTag.size(), "</inter-attribute-relationship \n>");
    // The second relationship's end tag moved by white space before it to
    // stand across the first block's end, `uInto` bytes of it in the first.
    const auto Straddling = [&](std::size_t uInto)
    {
        const std::string sBare = Document(sGood + sGood);
        // The last match is the end tag of the second relationship, counted from the start of the
        // unpadded document.
        const std::size_t uAt = sBare.rfind(kEndTag);
        // The search starts sGood.size() bytes in, which is past the first relationship's start
        // tag but before the second one's, so it finds the second. The space at the end of the
        // searched text keeps the root element from matching.
        const std::size_t uSecond = sBare.find("<inter-attribute-relationship ", sGood.size());
        std::string s = sBare;
        // The padding goes in ahead of the end tag and moves it from uAt to kBlock - uInto. With
        // uInto 1 the tag starts at offset 65535, the last byte of the first block, and the rest
        // falls into the second. The sizes are unsigned, so uAt + uInto must stay within kBlock;
        // the sound relationships are far shorter than that.
        s.insert(uSecond, std::string(kBlock - uInto - uAt, ' '));
        return s + "<trailing/>";
    };
    // The tag is 31 bytes long. A cut after 12 bytes leaves "</inter-attr" in the first block, and
    // a cut after 30 leaves everything but the '>'. Content after the root is present in every
    // case, so the reader meets a fault soon after the tag and has to have noticed its end by
    // then.
    const struct
    {
        const char* pszName;
        std::string sDocument;
    } aoCases[] = {
        {"white space before the '>'", Document(sSpaced + sSpaced) + "<trailing/>"},
        {"an end tag cut after its '<'", Straddling(1)},
        {"an end tag cut inside its name", Straddling(12)},
        {"an end tag cut before its '>'", Straddling(kEndTag.size() - 1)},
        {"white space cut from the '>'",
         [&]
         {
             // First places the tag so that its '>' would be the first byte of the second block,
             // offset 65536. The two spaces then go in right there and push the '>' to 65538.
             // Inserting them afterwards matters: the start of the tag keeps its place.
             std::string s = Straddling(kEndTag.size() - 1);
             s.insert(s.rfind(kEndTag) + kEndTag.size() - 1, "  ");
             return s;
         }()},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        LogCapture oLog;
        const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(oCase.sDocument);
        EXPECT_EQ(oStreaming.vsLines, std::vector<std::string>(2, sLine));
        EXPECT_NE(oLog.Text().find("the 2 definitions before it are kept"), std::string::npos)
            << oLog.Text();
    }
}

TEST_F(XmlConstraintReadersTest, MendedCasesReadAlikeInBothReaders)
{
    const std::string sGood = Restriction("good");
    const ReadResult oGood = m_oReaders.ReadWithDocumentReader(Document(sGood));
    // The table below indexes vsLines[0] many times, so the test must stop here if the sound
    // relationship did not make exactly one line.
    ASSERT_EQ(oGood.vsLines.size(), 1U);
    const std::string kThen =
        "<then><attribute attribute-name=\"output-bin\"/><operation "
        "test-value=\"not-equal-to\"><value syntax=\"keyword\">stacker"
        "</value></operation></then>";
    // The line for a relationship triggered by `always`. The empty-`if` case must produce this
    // same line, meaning the empty `if` adds no condition of its own.
    const std::string sAlways =
        m_oReaders
            .ReadWithDocumentReader(Document(
                "<inter-attribute-relationship relationship-type=\"restriction\"><always/>" +
                kThen + "</inter-attribute-relationship>"))
            .vsLines.at(0);
    // Without the mend the streaming reader reads the `then` as the content
    // of the empty `if`.
    const std::string kEmptyIf =
        "<inter-attribute-relationship relationship-type=\"restriction\"><if/><always/>" + kThen +
        "</inter-attribute-relationship>";
    // Two complete relationships, cut short at the end of the test.
    const std::string sTruncated = Document(sGood + sGood);
    // A relationship with the one `if` of this content and the `then` above.
    const auto WithIf = [&kThen](const std::string& sIf)
    {
        // Unlike Restriction, this makes a relationship with no other `if`, so the line shows the
        // given content alone.
        return "<inter-attribute-relationship relationship-type=\"restriction\"><if>" + sIf +
               "</if>" + kThen + "</inter-attribute-relationship>";
    };
    // The one line the document reader makes of a relationship.
    const auto LineOf = [this](const std::string& sRelationship)
    {
        // Gives the expected line of a relationship written in its plain form, so a case can say
        // "reads the same as this". If that form does not make exactly one line the word "none" is
        // returned, and the case then fails under its own name. These reads happen while the table
        // is built, before any capture, so their log lines cannot satisfy a case.
        const ReadResult oResult = m_oReaders.ReadWithDocumentReader(Document(sRelationship));
        return oResult.vsLines.size() == 1 ? oResult.vsLines[0] : std::string("none");
    };
    // The place of the sound relationship tells what a case expects. Where one relationship is
    // skipped, a sound one after it must still be read. Where the format breaks, a sound one
    // before it is kept and the read counts as true, while a break in the first relationship gives
    // false and no lines, even with a sound one behind it, as with the relationship type made of
    // spaces.
    const struct
    {
        const char* pszName;
        std::string sDocument;
        // Expected result of both readers: true as soon as one definition was made, even if others
        // were skipped or the read broke off.
        bool fRead;
        // Expected lines of both readers, in document order. The lines do not carry the
        // relationship's id: a relationship "x" with an unknown type is expected to equal the line
        // of "good".
        std::vector<std::string> vsLines;
        const char* pszLog;  ///< in the log, or null
    } aoCases[] = {
        {"an empty if closes at once", Document(kEmptyIf), true, {sAlways}, nullptr},
        {"an empty relationship between two",
         Document(sGood +
                  "<inter-attribute-relationship relationship-type=\"restriction\" "
                  "id=\"empty\"/>\n" +
                  sGood),
         true,
         {oGood.vsLines[0], oGood.vsLines[0]},
         "relationship \"empty\" skipped: no trigger"},
        {"an unknown attribute-name without an operation",
         Document(sGood +
                  Restriction("x", "<if><attribute attribute-name=\"no-such-feature\"/></if>") +
                  sGood),
         true,
         {oGood.vsLines[0], oGood.vsLines[0], oGood.vsLines[0]},
         "relationship \"x\": unknown attribute-name \"no-such-feature\" read as "
         "vdrv-personal-saved-and-print"},
        {"an unknown attribute-name tested for a keyword, then a sound relationship",
         Document(OnFeature("bad", "no-such-feature", kKeyword) + sGood),
         true,
         {LineOf(OnFeature("bad", kUnknownFeature, kKeyword)), oGood.vsLines[0]},
         "relationship \"bad\": unknown attribute-name \"no-such-feature\""},
        {"an unknown attribute-name tested for a number",
         Document(OnFeature("bad", "no-such-feature", kInteger) + sGood),
         true,
         {LineOf(OnFeature("bad", kUnknownFeature, kInteger)), oGood.vsLines[0]},
         nullptr},
        {"an unknown attribute-name with a context",
         Document(OnFeature("bad", "no-such-feature", kKeyword,
                            "<context>vdrv-page-overrides-col/1</context>") +
                  sGood),
         true,
         {LineOf(OnFeature("bad", kUnknownFeature, kKeyword)), oGood.vsLines[0]},
         nullptr},
        {"an unknown attribute-name in the target",
         Document(Restriction("x",
                              "<then><attribute attribute-name=\"no-such-feature\"/>"
                              "<operation test-value=\"not-equal-to\"><value "
                              "syntax=\"keyword\">stacker</value></operation></then>") +
                  sGood),
         true,
         {LineOf(Restriction("x", "<then><attribute attribute-name=\"" +
                                      std::string(kUnknownFeature) +
                                      "\"/><operation test-value=\"not-equal-to\"><value "
                                      "syntax=\"keyword\">stacker</value></operation></then>")),
          oGood.vsLines[0]},
         nullptr},
        {"a keyword value of a number feature",
         Document(OnFeature("x", "copies", kKeyword) + sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"x\" skipped: no value \"one-sided\" of copies"},
        {"a condition without attribute-name",
         Document(Restriction("x",
                              "<if><operation test-value=\"equal-to\"><value "
                              "syntax=\"keyword\">one-sided</value></operation></if>") +
                  sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"x\" skipped: a condition without attribute-name"},
        {"a ui-state target without attribute-name",
         Document(UiStateRestriction("u",
                                     "<then><operation test-ui-state=\"restricted\">"
                                     "<ui-state>disable-controls</ui-state></operation>"
                                     "</then>") +
                  UiStateRestriction("e", "<then/>") + sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"e\" skipped: a ui-state target without attribute-name"},
        {"an unknown test-value compares for equality",
         Document(Restriction("x",
                              "<if><attribute attribute-name=\"copies\"/>"
                              "<operation test-value=\"roughly\"><value syntax=\"integer\">3"
                              "</value></operation></if>") +
                  sGood),
         true,
         {LineOf(Restriction("x",
                             "<if><attribute attribute-name=\"copies\"/>"
                             "<operation test-value=\"equal-to\"><value syntax=\"integer\">3"
                             "</value></operation></if>")),
          oGood.vsLines[0]},
         nullptr},
        {"an unknown relationship-type makes a restriction",
         Document(Restriction("x", "", "restricshun") + sGood),
         true,
         {oGood.vsLines[0], oGood.vsLines[0]},
         nullptr},
        {"a blank relationship-type",
         Document(sGood + Restriction("x", "", "")),
         true,
         {oGood.vsLines[0]},
         "reading stops"},
        {"a blank relationship-type of spaces",
         Document(Restriction("x", "", "  ") + sGood),
         false,
         {},
         nullptr},
        {"text inside an if",
         Document(sGood + Restriction("x", "<if>stray<attribute attribute-name=\"sides\"/></if>")),
         true,
         {oGood.vsLines[0]},
         "reading stops"},
        {"text inside a then",
         Document(sGood + "<inter-attribute-relationship relationship-type=\"restriction\">"
                          "<always/><then><attribute attribute-name=\"output-bin\"/>stray"
                          "<operation test-value=\"present\"/></then>"
                          "</inter-attribute-relationship>"),
         true,
         {oGood.vsLines[0]},
         "reading stops"},
        {"text inside an operation",
         Document(sGood + Restriction("x",
                                      "<if><attribute attribute-name=\"sides\"/>"
                                      "<operation test-value=\"equal-to\">stray<value "
                                      "syntax=\"keyword\">one-sided</value></operation>"
                                      "</if>")),
         true,
         {oGood.vsLines[0]},
         "reading stops"},
        {"text inside a ui-state operation",
         Document(sGood + UiStateRestriction("u",
                                             "<then><attribute attribute-name=\"sides\"/>"
                                             "<operation test-ui-state=\"not-restricted\">"
                                             "stray</operation></then>")),
         true,
         {oGood.vsLines[0]},
         "reading stops"},
        {"a misspelt root version",
         "<?xml version=\"1.0\"?>\n<inter-attribute-relationships versoin=\"1.0\">" + sGood +
             "</inter-attribute-relationships>\n",
         false,
         {},
         nullptr},
        {"a document type with an internal entity",
         "<?xml version=\"1.0\"?><!DOCTYPE inter-attribute-relationships [<!ENTITY v "
         "\"one-sided\">]>\n<inter-attribute-relationships version=\"1\">" +
             Restriction("e") + "</inter-attribute-relationships>",
         false,
         {},
         nullptr},
        {"a value before its attribute",
         Document(Restriction("x",
                              "<if><operation test-value=\"equal-to\"><value "
                              "syntax=\"keyword\">one-sided</value></operation><attribute "
                              "attribute-name=\"sides\"/></if>") +
                  Restriction("y",
                              "<if><operation test-value=\"equal-to\"><value "
                              "syntax=\"integer\">3</value></operation><attribute "
                              "attribute-name=\"copies\"/></if>") +
                  sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"x\" skipped: a value before the attribute it tests"},
        {"an empty context after a sound relationship",
         Document(sGood + OnFeature("x", "sides", kKeyword, "<context/>")),
         true,
         {oGood.vsLines[0]},
         "reading stops: "},
        {"an empty context, written open and closed",
         Document(OnFeature("x", "sides", kKeyword, "<context></context>")),
         false,
         {},
         "not read: "},
        {"a processing instruction inside an if",
         Document(WithIf("<?editor fold?><attribute attribute-name=\"copies\"/><?editor "
                         "fold?><operation test-value=\"equal-to\">" +
                         kInteger + "</operation>")),
         true,
         {LineOf(WithIf("<attribute attribute-name=\"copies\"/><operation "
                        "test-value=\"equal-to\">" +
                        kInteger + "</operation>"))},
         nullptr},
        {"an empty text value, written open and closed",
         Document(OnFeature("x", "job-name", "<value syntax=\"text\"></value>")),
         true,
         {LineOf(OnFeature("x", "job-name", "<value syntax=\"text\"/>"))},
         nullptr},
        {"an integer past the 32-bit range",
         Document(
             OnFeature("huge", "copies", "<value syntax=\"integer\">99999999999999999999</value>") +
             sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"huge\" skipped: the number \"99999999999999999999\" lies outside the "
         "32-bit range"},
        {"a half that rounds past the 32-bit range",
         Document(OnFeature("half", "copies", "<value syntax=\"integer\"> 2147483647.5 </value>") +
                  sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"half\" skipped: the number \"2147483647.5\" lies outside"},
        {"a range bound below the 32-bit range",
         Document(OnFeature("below", "copies",
                            "<value syntax=\"rangeOfInteger\"><lower-bound>-5</lower-bound>"
                            "<upper-bound>-2147483649</upper-bound></value>") +
                  sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"below\" skipped: the number \"-2147483649\" lies outside"},
        {"a media bound past the 32-bit range",
         Document(OnFeature("media", "vdrv-media-size-option",
                            "<value syntax=\"media-size-range\"><x-dimension><lower-bound>1"
                            "</lower-bound><upper-bound>3000000000</upper-bound></x-dimension>"
                            "<y-dimension><lower-bound>1</lower-bound><upper-bound>2</upper-bound>"
                            "</y-dimension></value>") +
                  sGood),
         true,
         {oGood.vsLines[0]},
         "relationship \"media\" skipped: the number \"3000000000\" lies outside"},
        {"the ends of the 32-bit range and long fractions",
         Document(OnFeature("ends", "copies",
                            "<value syntax=\"rangeOfInteger\"><lower-bound>-2147483648"
                            "</lower-bound><upper-bound>2147483646.5000000000001</upper-bound>"
                            "</value>")),
         true,
         {LineOf(OnFeature("ends", "copies",
                           "<value syntax=\"rangeOfInteger\"><lower-bound>-2147483648"
                           "</lower-bound><upper-bound>2147483647</upper-bound></value>"))},
         nullptr},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        LogCapture oLog;
        const ReadResult oDom = m_oReaders.ReadWithDocumentReader(oCase.sDocument);
        const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(oCase.sDocument);
        EXPECT_EQ(oDom.fResult, oCase.fRead);
        EXPECT_EQ(oStreaming.fResult, oCase.fRead);
        EXPECT_EQ(oDom.vsLines, oCase.vsLines);
        EXPECT_EQ(oStreaming.vsLines, oCase.vsLines);
        // Both readers write to the same capture, so the text may come from either. A null pszLog
        // leaves the log unchecked; it does not demand silence.
        if (oCase.pszLog != nullptr)
        {
            EXPECT_NE(oLog.Text().find(oCase.pszLog), std::string::npos) << oLog.Text();
        }
    }
    // A truncated file: the document does not load for the DOM reader; the
    // streaming reader keeps the relationship it read before the break.
    const std::string sCut = sTruncated.substr(0, sTruncated.size() - 200);
    // The last 200 bytes hold the root's end tag, the second relationship's end tag and part of
    // its `then`. The first relationship is complete, so the streaming reader can keep it, whereas
    // the document reader needs the whole text to load before it looks at any relationship.
    const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sCut);
    const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sCut);
    EXPECT_FALSE(oDom.fResult);
    EXPECT_TRUE(oDom.vsLines.empty());
    EXPECT_TRUE(oStreaming.fResult);
    EXPECT_EQ(oStreaming.vsLines, oGood.vsLines);
}

TEST_F(XmlConstraintReadersTest, AHexadecimalIntegerIsReadAsTheNumberItSays)
{
    // A hexadecimal integer past the 32-bit range is past it, as a decimal
    // one is: its relationship is skipped with a line, never read as the
    // number it wraps to.
    const std::string sGood = Restriction("good");
    const std::string sGoodLine = m_oReaders.ReadWithDocumentReader(Document(sGood)).vsLines.at(0);
    const auto Integer = [](const std::string& sText)
    { return "<value syntax=\"integer\">" + sText + "</value>"; };
    // Puts the tested number in the first relationship and a sound one after it, so a skipped
    // number shows as the sound line alone.
    const auto Read = [&](const std::string& sText)
    { return Document(OnFeature("hex", "copies", Integer(sText)) + sGood); };
    // The cases stand on both sides of the range ends. 0x7fffffff is 2147483647 and fits;
    // 0x80000000 is one more and does not. 0xffffffff would wrap to -1 in 32 bits, and
    // 0x10000000000000000 would wrap to 0 in 64. The long run of leading zeros shows that the
    // value decides, not the count of digits.
    const struct
    {
        const char* pszText;
        const char* pszSameAs;  ///< the decimal read alike; null: skipped
    } aoCases[] = {
        {"0x10", "16"},
        {" 0x7fffffff ", "2147483647"},
        {"-0x80000000", "-2147483648"},
        {"0x0000000000000000000010", "16"},
        {"0x80000000", nullptr},
        {"0xffffffff", nullptr},
        {"0x7fffffff1", nullptr},
        {"-0x80000001", nullptr},
        {"0x10000000000000000", nullptr},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszText);
        LogCapture oLog;
        const std::string sDocument = Read(oCase.pszText);
        const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sDocument);
        const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sDocument);
        // Compared first, so the checks on the document reader's lines below hold for the
        // streaming reader as well.
        EXPECT_EQ(oStreaming.vsLines, oDom.vsLines);
        if (oCase.pszSameAs == nullptr)
        {
            // The sound relationship must survive alone: the hexadecimal one is left out, and
            // reading goes on after it.
            EXPECT_EQ(oDom.vsLines, std::vector<std::string>{sGoodLine});
            EXPECT_NE(oLog.Text().find("relationship \"hex\" skipped: the number"),
                      std::string::npos)
                << oLog.Text();
            continue;
        }
        // The same document with the decimal text gives the expected lines, so the test does not
        // need to know how a line writes a number.
        EXPECT_EQ(oDom.vsLines, m_oReaders.ReadWithDocumentReader(Read(oCase.pszSameAs)).vsLines);
    }
}

TEST_F(XmlConstraintReadersTest, AnInfoMessageIdIsAnUnsignedNumber)
{
    // The id is an unsigned 32-bit number: a negative number, one past the
    // range and a text that is no number break the format in both readers,
    // which stop at that relationship.
    const struct
    {
        const char* pszValue;
        const char* pszOptions;  ///< of both readers' line; null: refused
    } aoCases[] = {
        {"7", "options='InfoBtnMsgResId: 7, '"},
        {"2.5", "options='InfoBtnMsgResId: 3, '"},
        {"0", "options='InfoBtnMsgResId: 0, '"},
        {"2147483647", "options='InfoBtnMsgResId: 2147483647, '"},
        {"4000000000", "options='InfoBtnMsgResId: 4000000000, '"},
        {"4294967295", "options='InfoBtnMsgResId: 4294967295, '"},
        {" 12 ", "options='InfoBtnMsgResId: 12, '"},
        {"4294967295.5", nullptr},
        {"4294967296", nullptr},
        {"-1", nullptr},
        {"-0.6", nullptr},
        {"abc", nullptr},
        {"", nullptr},
        {"7x", nullptr},
        // A decimal number, rounded, with white space around it passed over;
        // a hexadecimal text or one with more after its digits is no id.
        {"1.5", "options='InfoBtnMsgResId: 2, '"},
        {" 5", "options='InfoBtnMsgResId: 5, '"},
        {"0x10", nullptr},
        {"0X10", nullptr},
        {"12abc", nullptr},
        {"1e3", nullptr},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszValue);
        // The options element is added after a sound `if` and `then`, so a refusal can come from
        // nothing but the id.
        const std::string sDocument = Document(Restriction(
            "m", std::string("<relationship-options info-msg=\"") + oCase.pszValue + "\"/>"));
        const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sDocument);
        const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sDocument);
        if (oCase.pszOptions == nullptr)
        {
            // The broken relationship is the first and only one, so no definition was made before
            // it and both reads report false.
            EXPECT_FALSE(oDom.fResult);
            EXPECT_FALSE(oStreaming.fResult);
            EXPECT_TRUE(oStreaming.vsLines.empty());
            continue;
        }
        // Both sizes are checked before the lines are indexed. The option text is then looked for
        // in one reader's line, and the equality after it carries the result over to the other.
        ASSERT_EQ(oStreaming.vsLines.size(), 1U);
        ASSERT_EQ(oDom.vsLines.size(), 1U);
        EXPECT_NE(oDom.vsLines[0].find(oCase.pszOptions), std::string::npos) << oDom.vsLines[0];
        EXPECT_EQ(oStreaming.vsLines, oDom.vsLines);
    }
}

TEST_F(XmlConstraintReadersTest, HostileDocumentsAreRefusedQuicklyByBothReaders)
{
    // The shared cases are built around this format's root element and version, so a refusal is
    // not merely due to a wrong root.
    for (const hostilexml::Case& oCase :
         hostilexml::Cases("inter-attribute-relationships", " version=\"1\""))
    {
        SCOPED_TRACE(oCase.sName);
        // A steady clock is not moved by changes to the system time. One limit of five seconds
        // covers both readers together, and it is checked after they return.
        const auto oStart = std::chrono::steady_clock::now();
        EXPECT_FALSE(m_oReaders.ReadWithDocumentReader(oCase.sXml).fResult);
        EXPECT_FALSE(m_oReaders.ReadWithStreamingReader(oCase.sXml).fResult);
        EXPECT_LT(std::chrono::steady_clock::now() - oStart, std::chrono::seconds(5));
    }
}

TEST_F(XmlConstraintReadersTest, EntryPointsRefuseWhatTheyCannotRead)
{
    // One recorder serves all three calls, so the check at the end shows that none of them handed
    // over a definition on its way to false.
    XmlConstraintRecorder oRecorder;
    const XmlConstraintServices oServices = m_oReaders.Services(oRecorder);
    // Three ways of having nothing to read: an empty buffer, a path of white space and a path to a
    // file that does not exist. Each must come back as false, not as an exception.
    EXPECT_FALSE(ImportXmlConstraintsFromBuffer(oServices, ByteBuffer()));
    EXPECT_FALSE(ImportXmlConstraintsFromFile(oServices, CVString(u"  ")));
    EXPECT_FALSE(ImportXmlConstraintsFromFile(oServices, CVString(u"C:\\no\\such\\file.xml")));
    EXPECT_TRUE(oRecorder.GetLines().empty());
}

/// A context that names no feature path, in a document of one relationship.
const std::string kBadContext =
    Document(Restriction("c",
                         "<if><attribute attribute-name=\"sides\"><context>no-such-feature"
                         "</context></attribute><operation test-value=\"equal-to\"><value "
                         "syntax=\"keyword\">one-sided</value></operation></if>"));

TEST_F(XmlConstraintReadersTest, TheRegistrySwitchIsReadWithoutCreatingItsKey)
{
    // The store is declared before the scope that installs it, so the scope ends first and the
    // store outlives its use.
    platform::MemoryRegistryStore oStore;
    platform::ScopedRegistryStore oScope(oStore);
    // No key: contexts that do not convert fail the import.
    EXPECT_TRUE(xmlconstraintformat::ReadThrowParseExceptionsSwitch());
    // The switch is absent, so the context that does not convert breaks the format. It stands in
    // the one relationship of the document, which leaves nothing to keep.
    EXPECT_FALSE(m_oReaders.ReadWithDocumentReader(kBadContext).fResult);
    RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
    std::unique_ptr<RegistryKey> poKey;
    int iError = 0;
    // Opening the key must still fail after two reads of the switch. If reading had created the
    // key, this would succeed.
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(poKey, oRoot, u"Software\\Velkor", platform::KEY_READ,
                                              iError));

    // A read-only store reads as before.
    oStore.SetHiveReadOnly(u"HKEY_LOCAL_MACHINE", true);
    // Reading must not depend on write access: a hive that refuses changes gives the same default,
    // true.
    EXPECT_TRUE(xmlconstraintformat::ReadThrowParseExceptionsSwitch());
    oStore.SetHiveReadOnly(u"HKEY_LOCAL_MACHINE", false);

    // The switch set: the document reader drops the context, the streaming
    // reader still refuses the document.
    RegistryKey oKey =
        RegistryKey::CreateRegistryKey(oRoot, u"Software\\Velkor", platform::KEY_ALL_ACCESS, false);
    // The name is negative, so a value of 1 makes ReadThrowParseExceptionsSwitch return false. The
    // readers were built before the value was set, and the next import is still expected to follow
    // it.
    oKey.SetLongValue(u"XmlConstraintDontThrowParseException", 1);
    EXPECT_FALSE(xmlconstraintformat::ReadThrowParseExceptionsSwitch());
    const ReadResult oDom = m_oReaders.ReadWithDocumentReader(kBadContext);
    EXPECT_TRUE(oDom.fResult);
    ASSERT_EQ(oDom.vsLines.size(), 1U);
    // "contexts=[]" shows that just the context was dropped. The condition on sides stays and now
    // applies without a context.
    EXPECT_NE(oDom.vsLines[0].find("feature=sides contexts=[] include cmp=27001 values=one-sided"),
              std::string::npos);
    EXPECT_FALSE(m_oReaders.ReadWithStreamingReader(kBadContext).fResult);
    // A value of 0 counts as not set, so the existence of the value alone does not turn the
    // exceptions off.
    oKey.SetLongValue(u"XmlConstraintDontThrowParseException", 0);
    EXPECT_TRUE(xmlconstraintformat::ReadThrowParseExceptionsSwitch());
}

/// The engine of the constraint tests, importing documents.
class XmlConstraintEngineTest : public constraintenginetest::ConstraintEngineTest
{
protected:
    // The engine takes the integrator's place, so an import feeds definitions straight into the
    // engine under test. One inert object fills the three handler roles. Import before calling
    // Start, since the removals take effect there.
    XmlConstraintServices Services()
    {
        return XmlConstraintServices{&m_oEngine, &m_oHandlers, &m_oHandlers, &m_oHandlers};
    }
    // The services hold this object's address three times, so it is a member and lives as long as
    // the fixture.
    InertConditionHandlers m_oHandlers;
};

TEST_F(XmlConstraintEngineTest, ARemovalTakesOutTheEqualFileDefinitionOnly)
{
    using namespace constraintenginetest;
    // The same restriction written in code, and read from a file with its
    // removal: the removal takes out the file's definition at Initialize,
    // never the one written in code.
    Add(Condition(ConstrainableFeature(FEAT_SIDES), EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(ConstrainableFeature(FEAT_OUTPUT_BIN), NOT_EQUAL_TO, VAL_STACKER,
                  ConditionOptions()));
    // The two relationships have different ids and the same conditions, so the removal must find
    // its match by content and not by id.
    const std::string sDocument =
        Document(Restriction("file") + Restriction("removal", "", "remove-constraint"));
    ASSERT_TRUE(
        ImportXmlConstraintsFromBuffer(Services(), ByteBuffer(sDocument.begin(), sDocument.end())));
    // Two definitions: the one written in code and the one from the file. The removal has been
    // read but is not counted among them, and it has not acted yet.
    EXPECT_EQ(m_oEngine.GetDefinitions().size(), 2U);
    Start();
    // One definition must be left, and the test stops otherwise, because the next line
    // dereferences the first entry. That entry must be the one from code, although its conditions
    // equal the removal's just as well.
    ASSERT_EQ(m_oEngine.GetDefinitions().size(), 1U);
    EXPECT_FALSE(m_oEngine.GetDefinitions().begin()->second->GetIsXmlConstraint());
}

TEST_F(XmlConstraintEngineTest, ADefinitionTheModelCannotHoldIsDroppedAlone)
{
    using namespace constraintenginetest;
    // A disable target on the wildcard feature, as code could still hand it
    // over, and a sound restriction after it.
    Add(Condition(ConstrainableFeature(FEAT_SIDES), EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(static_cast<const IConditionMkII&>(
            DisableCondition(ConstrainableFeature(FeatureId()), SET_INCLUDE, ValSet()))));
    Add(Condition(ConstrainableFeature(FEAT_SIDES), EQUAL_TO, VAL_TWO_SIDED_LONG,
                  ConditionOptions()),
        Condition(ConstrainableFeature(FEAT_OUTPUT_BIN), NOT_EQUAL_TO, VAL_STACKER,
                  ConditionOptions()));
    // The capture has to begin before Start, which is where the drop is logged.
    LogCapture oLog;
    ASSERT_NO_THROW(Start());
    // Just the definition with the wildcard target is gone; the sound one added after it remains.
    EXPECT_EQ(m_oEngine.GetDefinitions().size(), 1U);
    EXPECT_NE(oLog.Text().find("dropped: its features cannot be constrained"), std::string::npos)
        << oLog.Text();
    // The forbidden value is set first, while the trigger does not hold, and then the trigger. A
    // working restriction has to move output-bin off stacker; if the sound definition had been
    // lost too, stacker would stay.
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER), true);
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG), true);
    EXPECT_NE(Current(FEAT_OUTPUT_BIN), ValueId(VAL_STACKER));
}

TEST_F(XmlConstraintEngineTest, AFileRestrictionConstrainsTheSettings)
{
    using namespace constraintenginetest;
    // The trigger keyword differs from the one in Restriction, so the document is written out
    // here. The keyword two-sided-long-edge must be read as VAL_TWO_SIDED_LONG for the settings
    // below to fire it.
    const std::string sDocument = Document(
        "<inter-attribute-relationship relationship-type=\"restriction\"><if><attribute "
        "attribute-name=\"sides\"/><operation test-value=\"equal-to\"><value "
        "syntax=\"keyword\">two-sided-long-edge</value></operation></if><then><attribute "
        "attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value "
        "syntax=\"keyword\">stacker</value></operation></then></inter-attribute-relationship>");
    ASSERT_TRUE(
        ImportXmlConstraintsFromBuffer(Services(), ByteBuffer(sDocument.begin(), sDocument.end())));
    Start();
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER), true);
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG), true);
    // The value that was just set must stand, and output-bin must give way. Checking both rules
    // out a restriction that resolves the conflict by undoing the trigger.
    EXPECT_EQ(Current(FEAT_SIDES), ValueId(VAL_TWO_SIDED_LONG));
    EXPECT_NE(Current(FEAT_OUTPUT_BIN), ValueId(VAL_STACKER));
}

}  // namespace
