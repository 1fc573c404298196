// Importing a constraint file of many relationships, each reader against its
// peer: the document reader (`ImportXmlConstraintsFromBuffer`) against
// libxml2's own xmlReadMemory and a walk of every node of the tree it builds;
// the streaming reader (`ImportXmlConstraintsFromFile`) against a loop of
// xmlTextReaderRead over the same file that asks each node's name and value.
// The integrator counts the definitions and keeps none. A file of a
// relationship whose context repeats "media-col" N times, then a sound one,
// is read whole and the first relationship refused (a collection does not
// hold itself) by both readers, against libxml2's xmlReadMemory and walk of
// that file.
#include "common/benchroot.h"
#include "common/xmlparseoptions.h"
#include "constraintengine/iconditionvalsethandlers.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/xmlconstraintparser.h"
#include "constraintengine/xmlliteconstraintparser.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace
{

// Additions and removals share one counter, so the count is the number of definitions a reader
// hands over, whichever kind they are. The shared pointers are not stored, so no definitions pile
// up here from one iteration to the next.
class CountingIntegrator final : public IConstraintsIntegratorMkII
{
public:
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>&) override
    {
        ++m_iCount;
    }
    void AddConstraintRemovalDefinition(const SharedPtr<ConstraintMkIIDefinition>&) override
    {
        ++m_iCount;
    }
    void RegisterConstraintMsgGenerator(const SharedPtr<IConstraintMsgGenerator>&) override {}
    int m_iCount = 0;
};

// One object implements the three handler interfaces, so the benchmarks below pass the same
// address for three of the services. The empty bodies keep no reference to the condition they are
// given, and registration adds next to nothing to the measured time.
class InertConditionHandlers final : public IMediaSizeRangeConditionHandler,
                                     public IMediaSizeTypeConditionHandler,
                                     public ITrayMediaTypeHandler
{
public:
    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition&) override {}
    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition&) override {}
    void RegisterTrayTypeCondition(TrayTypeCondition&) override {}
};

/// A file as product data brings it: indented, relationships of the usual
/// kinds (keyword, integer, range and media conditions, options, comments).
std::string MakeDocument(int iRelationships)
{
    // An entry is only the inside of a relationship element; the loop below writes the opening and
    // closing tags. The number of entries must agree with the `i % 3` that picks one: a fourth
    // body would stay unused until that divisor is changed too.
    static const char* const s_apszBodies[] = {
        "    <if>\n      <attribute attribute-name=\"sides\"/>\n"
        "      <operation test-value=\"equal-to\"><value syntax=\"keyword\">one-sided</value>"
        "</operation>\n    </if>\n    <then>\n      <attribute attribute-name=\"output-bin\"/>\n"
        "      <operation test-value=\"not-equal-to\"><value syntax=\"keyword\">stacker</value>"
        "</operation>\n    </then>\n",
        "    <!-- copies against a range -->\n    <if>\n      <attribute "
        "attribute-name=\"copies\"/>\n"
        "      <operation test-value=\"equal-to\"><value syntax=\"rangeOfInteger\"><lower-bound>2"
        "</lower-bound><upper-bound>10</upper-bound></value></operation>\n"
        "      <condition-options condition-evaluation-for-unsupported-attribute="
        "\"evaluate-as-false\"/>\n    </if>\n    <then>\n"
        "      <attribute attribute-name=\"sides\"/>\n"
        "      <operation test-value=\"absent-or-equal-to\"><value syntax=\"keyword\">"
        "two-sided-long-edge</value></operation>\n    </then>\n"
        "    <relationship-options priority=\"low\"/>\n",
        "    <if>\n      <attribute attribute-name=\"media-type\"><context>media-col</context>"
        "</attribute>\n      <operation test-value=\"present\"/>\n    </if>\n    <then>\n"
        "      <attribute attribute-name=\"vdrv-media-size-option\"/>\n"
        "      <operation test-value=\"not-equal-to\"><value syntax=\"page-size-type\">"
        "page-size-type-any-custom</value></operation>\n    </then>\n",
    };
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<inter-attribute-relationships version=\"1.0\">\n";
    // Body and type follow separate cycles of three and four, so the pattern repeats after twelve
    // relationships and preferences occur with all three bodies: i = 3 takes body 0, i = 7 body 1
    // and i = 11 body 2. A count of 1000 gives 250 preferences and 750 restrictions. The ids stay
    // distinct because they carry i.
    for (int i = 0; i < iRelationships; ++i)
        s += std::string("  <inter-attribute-relationship relationship-type=\"") +
             (i % 4 == 3 ? "preference" : "restriction") + "\" id=\"r" + std::to_string(i) +
             "\">\n" + s_apszBodies[i % 3] + "  </inter-attribute-relationship>\n";
    return s + "</inter-attribute-relationships>\n";
}

/// A relationship whose trigger's context is "media-col" `iLevels` times,
/// then a sound one.
std::string MakeDeepDocument(int iLevels)
{
    std::string sContext = "media-col";
    // Starts at 1 because the string already holds the first level: three levels give
    // "media-col/media-col/media-col". The length is 10 * iLevels - 1 characters, so 2,000 levels
    // make a context of 19,999.
    for (int i = 1; i < iLevels; ++i)
        sContext += "/media-col";
    // The deep relationship comes first on purpose: the sound one behind it can only be counted if
    // the reader carries on after refusing the first. The levels are one long text inside a single
    // context element, not nested elements, so the XML tree stays shallow however large iLevels
    // is.
    return "<?xml version=\"1.0\"?><inter-attribute-relationships version=\"1.0\">"
           "<inter-attribute-relationship relationship-type=\"restriction\" id=\"deep\"><if>"
           "<attribute attribute-name=\"sides\"><context>" +
           sContext +
           "</context></attribute><operation test-value=\"equal-to\"><value "
           "syntax=\"keyword\">two-sided-long-edge</value></operation></if><then><attribute "
           "attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value "
           "syntax=\"keyword\">stacker</value></operation></then>"
           "</inter-attribute-relationship>"
           "<inter-attribute-relationship relationship-type=\"restriction\" id=\"sound\"><if>"
           "<attribute attribute-name=\"sides\"/><operation test-value=\"equal-to\"><value "
           "syntax=\"keyword\">two-sided-long-edge</value></operation></if><then><attribute "
           "attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value "
           "syntax=\"keyword\">stacker</value></operation></then>"
           "</inter-attribute-relationship></inter-attribute-relationships>\n";
}

/// Documents of many relationships by their count; deep ones by the
/// negated count of their levels.
const std::string& Document(int iRelationships)
{
    // Callers hold references into this map while other documents may be added; std::map keeps its
    // elements in place on insertion, so those references stay valid. A container that moves its
    // elements would break them.
    static std::map<int, std::string> s_oDocuments;
    auto it = s_oDocuments.find(iRelationships);
    // The text is generated only on a miss, since the benchmark functions may be entered several
    // times with the same argument. The sign selects the generator: 1000 makes a thousand ordinary
    // relationships, -2000 one relationship of 2,000 levels and a sound one.
    if (it == s_oDocuments.end())
        it = s_oDocuments
                 .emplace(iRelationships, iRelationships < 0 ? MakeDeepDocument(-iRelationships)
                                                             : MakeDocument(iRelationships))
                 .first;
    return it->second;
}

/// The document as a file of a machine root of the process: its Windows form
/// and its real path.
std::pair<std::u16string, std::filesystem::path> DocumentFile(int iRelationships)
{
    // A static initialiser runs once per process, here before the first path is mapped. The order
    // matters because the mapping below has to see the machine root already chosen.
    static const bool s_fRoot = []
    {
        bench::UseOwnMachineRootUnlessSet();
        return true;
    }();
    (void)s_fRoot;
    // The signed key is part of the name, so the two kinds of document cannot share a file: 1000
    // gives constraints1000.xml and -2000 gives constraints-2000.xml.
    const std::u16string sPath =
        u"C:\\bench\\constraints" +
        std::u16string(CVString::FromUtf8(std::to_string(iRelationships)).GetString()) + u".xml";
    std::filesystem::path oReal;
    platform::MapWindowsPath(sPath, oReal);
    // Writes only when nothing exists at the path; a file already there is used as it stands.
    if (!std::filesystem::exists(oReal))
    {
        std::filesystem::create_directories(oReal.parent_path());
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file before a reader opens it.
        std::ofstream(oReal, std::ios::binary) << Document(iRelationships);
    }
    return {sPath, oReal};
}

// Loops over siblings and recurses into attributes and children; a null node gives 0, which ends
// the recursion. The sum serves to make the walk touch names and contents. For an element a with
// attribute b="c" and text "hi" it is 13: 1 for a, 1 for b, 5 for the attribute's text node
// (libxml2 names it "text", plus "c") and 6 for the child text node.
std::size_t WalkTree(const xmlNode* poNode)
{
    std::size_t cb = 0;
    for (; poNode != nullptr; poNode = poNode->next)
    {
        if (poNode->name != nullptr)
            cb += xmlStrlen(poNode->name);
        if (poNode->content != nullptr)
            cb += xmlStrlen(poNode->content);
        // Only an element has attributes: a short text kept inside its node
        // (XML_PARSE_COMPACT) lies where an element keeps them.
        for (const xmlAttr* poAttribute = poNode->type == XML_ELEMENT_NODE ? poNode->properties
                                                                           : nullptr;
             poAttribute != nullptr; poAttribute = poAttribute->next)
            cb += xmlStrlen(poAttribute->name) + WalkTree(poAttribute->children);
        cb += WalkTree(poNode->children);
    }
    return cb;
}

void BM_DocumentReaderImport(benchmark::State& oState)
{
    const std::string& sDocument = Document(static_cast<int>(oState.range(0)));
    // The copy into the reader's buffer type is made before the loop, so neither it nor the
    // generation of the document is timed.
    const ByteBuffer oBytes(sDocument.begin(), sDocument.end());
    InertConditionHandlers oHandlers;
    for (auto _ : oState)
    {
        // A new integrator per iteration starts the count at zero, so the value kept below belongs
        // to one import and not to a running total.
        CountingIntegrator oIntegrator;
        ImportXmlConstraintsFromBuffer({&oIntegrator, &oHandlers, &oHandlers, &oHandlers}, oBytes);
        benchmark::DoNotOptimize(oIntegrator.m_iCount);
    }
}

void BM_LibXml2ReadMemoryAndWalk(benchmark::State& oState)
{
    const std::string& sDocument = Document(static_cast<int>(oState.range(0)));
    for (auto _ : oState)
    {
        xmlDocPtr poDocument = xmlReadMemory(sDocument.data(), static_cast<int>(sDocument.size()),
                                             nullptr, nullptr, xmlbench::kDocumentParseOptions);
        benchmark::DoNotOptimize(WalkTree(xmlDocGetRootElement(poDocument)));
        // Freed inside the loop, so the time covers building, walking and releasing the tree. It
        // has to follow the walk, which reads strings the tree owns.
        xmlFreeDoc(poDocument);
    }
}

void BM_StreamingReaderImport(benchmark::State& oState)
{
    // The file is made before timing starts, but opening and reading it belong to the measured
    // import. This reader is given the Windows form of the path, the libxml2 loop the real one.
    const auto oFile = DocumentFile(static_cast<int>(oState.range(0)));
    InertConditionHandlers oHandlers;
    for (auto _ : oState)
    {
        CountingIntegrator oIntegrator;
        ImportXmlConstraintsFromFile({&oIntegrator, &oHandlers, &oHandlers, &oHandlers},
                                     CVString(oFile.first));
        benchmark::DoNotOptimize(oIntegrator.m_iCount);
    }
}

void BM_LibXml2TextReaderLoop(benchmark::State& oState)
{
    const auto oFile = DocumentFile(static_cast<int>(oState.range(0)));
    for (auto _ : oState)
    {
        xmlTextReaderPtr poReader =
            xmlReaderForFile(oFile.second.c_str(), nullptr, xmlbench::kStreamingReaderOptions);
        std::size_t cb = 0;
        // The call answers 1 for a node, 0 at the end and -1 on an error, so the loop stops on
        // either of the last two.
        while (xmlTextReaderRead(poReader) == 1)
        {
            const xmlChar* pszName = xmlTextReaderConstLocalName(poReader);
            const xmlChar* pszValue = xmlTextReaderConstValue(poReader);
            // Name and value may be null, an element having no value of its own. Both strings
            // belong to the reader, so their lengths are taken at once, before it moves on.
            cb += (pszName != nullptr ? xmlStrlen(pszName) : 0) +
                  (pszValue != nullptr ? xmlStrlen(pszValue) : 0);
            if (xmlTextReaderMoveToFirstAttribute(poReader) == 1)
            {
                // The reader already stands on the first attribute here, so its value is read
                // before the step to the next.
                do
                    cb += xmlStrlen(xmlTextReaderConstValue(poReader));
                while (xmlTextReaderMoveToNextAttribute(poReader) == 1);
                // Brings the reader back from the last attribute to the element that holds it
                // before the next read.
                xmlTextReaderMoveToElement(poReader);
            }
        }
        xmlFreeTextReader(poReader);
        benchmark::DoNotOptimize(cb);
    }
}

/// The deep document, by both readers: read whole, the deep relationship
/// refused and the sound one kept.
void DeepContext(benchmark::State& oState, bool fStreaming)
{
    // The benchmark's argument is a positive number of levels; negating it selects the deep
    // document, for the buffer and the file alike.
    const int iKey = -static_cast<int>(oState.range(0));
    const std::string& sDocument = Document(iKey);
    const ByteBuffer oBytes(sDocument.begin(), sDocument.end());
    const auto oFile = DocumentFile(iKey);
    InertConditionHandlers oHandlers;
    int iDefinitions = 0;
    bool fRead = true;
    for (auto _ : oState)
    {
        CountingIntegrator oIntegrator;
        // Built inside the loop because it points to this iteration's integrator.
        const XmlConstraintServices oServices{&oIntegrator, &oHandlers, &oHandlers, &oHandlers};
        fRead = fStreaming ? ImportXmlConstraintsFromFile(oServices, CVString(oFile.first))
                           : ImportXmlConstraintsFromBuffer(oServices, oBytes);
        iDefinitions = oIntegrator.m_iCount;
    }
    // Looks at the last iteration. A count of 0 would mean the sound relationship was lost, 2 that
    // the deep one was accepted as well; only 1 together with a successful read gives a valid
    // timing.
    if (!fRead || iDefinitions != 1)
        oState.SkipWithError("the document was not read whole with its deep relationship refused");
    // With a rate in bytes the sizes can be compared directly: a reader whose cost is linear in
    // the context's length keeps about the same rate at all three.
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations() * sDocument.size()));
}

void BM_DeepContextDocumentReader(benchmark::State& oState)
{
    DeepContext(oState, false);
}

void BM_DeepContextStreamingReader(benchmark::State& oState)
{
    DeepContext(oState, true);
}

void BM_DeepContextLibXml2ReadMemoryAndWalk(benchmark::State& oState)
{
    const std::string& sDocument = Document(-static_cast<int>(oState.range(0)));
    for (auto _ : oState)
    {
        xmlDocPtr poDocument = xmlReadMemory(sDocument.data(), static_cast<int>(sDocument.size()),
                                             nullptr, nullptr, xmlbench::kDocumentParseOptions);
        benchmark::DoNotOptimize(WalkTree(xmlDocGetRootElement(poDocument)));
        xmlFreeDoc(poDocument);
    }
}

/// Levels of the deep document: 2,000, 20,000 and 200,000.
void Levels(benchmark::internal::Benchmark* poBenchmark)
{
    // Tenfold steps show how cost grows: linear work takes about ten times as long at the next
    // size, quadratic work about a hundred times. Applying one function to the three deep
    // benchmarks keeps their sizes equal.
    poBenchmark->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_DeepContextDocumentReader)->Apply(Levels);
BENCHMARK(BM_DeepContextStreamingReader)->Apply(Levels);
BENCHMARK(BM_DeepContextLibXml2ReadMemoryAndWalk)->Apply(Levels);
// Positive arguments select the ordinary documents. Peers must keep the same arguments, or their
// times would be for different input.
BENCHMARK(BM_DocumentReaderImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2ReadMemoryAndWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamingReaderImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2TextReaderLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
