// Job-ticket export and import against libxml2 doing the same document work:
// building the same tree with xmlNewChild and xmlNewProp and dumping it with
// xmlDocDumpMemory, and reading it with xmlReadMemory and walking every node.
#include "common/xmlparseoptions.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/featurepolicies_testsupport.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/vpiftranslator.h"
#include "utilities/utilitiesdll/utctime.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

using namespace DataModelIds;

namespace
{

using Policies = DictionaryFeaturePolicies;

// The store that is exported and every store that an import fills come from here, so all of them
// start out with the same context and no values set by this code.
Settings MakeStore()
{
    return Settings(SettingsContext(SETTINGS_CURRENT, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, true, IOECONTEXT_EXCLUSIVE,
                                    DEFAULT_SETTINGS_ACTIVE));
}

// Each call makes a new filter because a translator takes its filter over as a unique_ptr.
// FillFullTicket asks for the same filter, so the values it sets are ones the export lets through.
std::unique_ptr<AttributeFilter> FileFilter(const Policies& oPolicies)
{
    return CreateChannelAttributeFilter(oPolicies, DM_MODE_DOC_AND_DEVICE, FPE_VPIF_FILE_FEATURES,
                                        IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
}

/// A value for every top-level feature of the ticket-file channel that has a
/// group and a value kind of one item.
void FillFullTicket(const Policies& oPolicies, Settings& o)
{
    const std::unique_ptr<AttributeFilter> poFilter = FileFilter(oPolicies);
    const BYTE abBytes[] = {0x01, 0x02, 0xFE};
    for (std::int32_t i = 3; i < 4000; ++i)
    {
        const auto e = static_cast<tagFeatureEnum>(i);
        // Existence is tested on the bare number, before a FeatureId is built from it; gaps in the
        // range and deprecated features are passed over.
        if (!FeatureId::DoesFeatureIdExist(e) || FeatureId::IsDeprecatedFeature(e))
            continue;
        const FeatureId oFeature(e);
        const FeatureIdWithContext oPath(oFeature);
        // A feature whose name has no category has no group to be written under. That test comes
        // first, so the filter is asked only about features that have one.
        if (VpifTranslator::GetVPIFCategory(oFeature.GetUniqueName()) == VPIF_CATEGORY_NONE ||
            !poFilter->DoesSettingParticipateInExport(oPath, false))
            continue;
        switch (oFeature.GetSyntax())
        {
            case AVTE_OPTION:
                // An existing word is reused, and a new one is made only where the feature allows
                // generated values. An option feature that offers neither stays unset and is
                // missing from the ticket.
                if (ValueId::DoesValueIdExist(oFeature, u"bench-value"))
                    o.SetOptionValue(oPath, ValueId(oFeature, u"bench-value"));
                else if (oFeature.AreDynamicallyGeneratedValuesAllowed())
                    o.SetOptionValue(
                        oPath, ValueId::CreateNewValue(oFeature, u"bench-value", VAL_UNSPECIFIED));
                break;
            case AVTE_INTEGER:
                o.SetIntegerValue(oPath, 7);
                break;
            case AVTE_DIMENSION:
                // 1234 hundredths of a millimetre, that is 12.34 mm.
                o.SetDimensionValue(oPath,
                                    Dimension(1234.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
                break;
            case AVTE_STRING:
                o.SetStringValue(oPath, u"A job ticket value");
                break;
            case AVTE_BOOLEAN:
                o.SetBooleanValue(oPath, true);
                break;
            case AVTE_RESOLUTION:
                o.SetResolutionValue(oPath, 600, 600, 3);
                break;
            case AVTE_RANGEOFINTEGER:
                o.SetRangeValue(oPath, 1, 5);
                break;
            case AVTE_BYTES:
                o.SetValue(oPath,
                           std::make_unique<BytesValue>(ByteBuffer(abBytes, sizeof(abBytes))));
                break;
            case AVTE_DATETIME:
                o.SetDateTimeValue(oPath, UtcTime(CVString(u"2026-12-31T17:30:00Z")));
                break;
            // Features of any other syntax get no value here, so the ticket does not carry them.
            default:
                break;
        }
    }
}

// The one source document of these benchmarks: the policies, a filled store and its raw export.
// The imports and the libxml2 runs start from the same sRaw, which keeps their work comparable.
struct Ticket
{
    Policies oPolicies;
    Settings oStore = MakeStore();
    std::string sRaw;  ///< the plain raw export
    Ticket()
    {
        // The store has to be filled before the export below, since sRaw is taken from it once and
        // not refreshed later.
        FillFullTicket(oPolicies, oStore);
        VpifTranslator oTranslator(nullptr, nullptr, oPolicies, nullptr, nullptr, u"C:\\Data",
                                   FileFilter(oPolicies), oStore);
        ByteBuffer oOut;
        oTranslator.ExportToBuffer(oOut, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
        sRaw.assign(oOut.begin(), oOut.end());
    }
};

// Built on the first call and then shared by all benchmarks of the run. Callers fetch it before
// their timed loop, so building it is not measured, and benchmarks that import do so into a store
// of their own, leaving this one unchanged.
Ticket& TheTicket()
{
    static Ticket s_oTicket;
    return s_oTicket;
}

void BM_VpifExportToPjl(benchmark::State& oState)
{
    Ticket& o = TheTicket();
    // One translator serves all passes; the loop times the export and the growth of a fresh output
    // buffer, not the set-up.
    VpifTranslator oTranslator(nullptr, nullptr, o.oPolicies, nullptr, nullptr, u"C:\\Data",
                               FileFilter(o.oPolicies), o.oStore);
    for (auto _ : oState)
    {
        ByteBuffer oOut;
        oTranslator.ExportToBuffer(
            oOut, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT, false);
        benchmark::DoNotOptimize(oOut.data());
    }
    // This is the length of the raw ticket, not of the PJL comment lines written in the loop.
    oState.counters["bytes"] = static_cast<double>(o.sRaw.size());
}
BENCHMARK(BM_VpifExportToPjl);

/// The full ticket with its finishings written as a set of N equal values.
std::string TicketWithEqualSetValues(const std::string& sRaw, std::int64_t iCount)
{
    std::string sSet = "<finishings syntax=\"1setOf\">";
    // Each value adds 30 characters, so 100,000 of them make about 3 MB of input.
    for (std::int64_t i = 0; i < iCount; ++i)
        sSet += "<value syntax=\"enum\">4</value>";
    sSet += "</finishings>";
    const std::string kGroup = "<job-template-attributes>";
    // The space after the name keeps longer element names that merely begin with "finishings" from
    // matching.
    const std::size_t iStart = sRaw.find("<finishings ");
    if (iStart != std::string::npos)
    {
        const std::size_t iEnd = sRaw.find("</finishings>", iStart);
        // The old element is cut out whole: 13 is the length of "</finishings>", so the tail
        // starts right behind the closing tag.
        return sRaw.substr(0, iStart) + sSet + sRaw.substr(iEnd + 13);
    }
    // A ticket without finishings gets the set as the first child of the group. With the group's
    // tag at offset 100 and 25 characters long, the set goes in at 125. Without the group the
    // ticket comes back unchanged and the count has no effect.
    const std::size_t iGroup = sRaw.find(kGroup);
    if (iGroup == std::string::npos)
        return sRaw;
    return sRaw.substr(0, iGroup + kGroup.size()) + sSet + sRaw.substr(iGroup + kGroup.size());
}

/// The import of the full ticket whose finishings repeat one value N times.
void BM_VpifImportOfEqualSetValues(benchmark::State& oState)
{
    Ticket& o = TheTicket();
    const std::string sIn = TicketWithEqualSetValues(o.sRaw, oState.range(0));
    const ByteBuffer oIn(reinterpret_cast<const BYTE*>(sIn.data()), static_cast<DWORD>(sIn.size()));
    for (auto _ : oState)
    {
        // A new store for each pass makes every import start from empty settings instead of
        // replacing the values of the pass before. Making the store, filter and translator is
        // therefore part of the measured time.
        Settings oStore = MakeStore();
        VpifTranslator oTranslator(nullptr, nullptr, o.oPolicies, nullptr, nullptr, u"C:\\Data",
                                   FileFilter(o.oPolicies), oStore);
        oTranslator.ImportFromBuffer(oIn, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    }
    oState.counters["bytes"] = static_cast<double>(sIn.size());
}
BENCHMARK(BM_VpifImportOfEqualSetValues)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

/// The PJL export of the settings read from that ticket.
void BM_VpifExportToPjlOfEqualSetValues(benchmark::State& oState)
{
    Ticket& o = TheTicket();
    const std::string sIn = TicketWithEqualSetValues(o.sRaw, oState.range(0));
    const ByteBuffer oIn(reinterpret_cast<const BYTE*>(sIn.data()), static_cast<DWORD>(sIn.size()));
    Settings oStore = MakeStore();
    VpifTranslator oTranslator(nullptr, nullptr, o.oPolicies, nullptr, nullptr, u"C:\\Data",
                               FileFilter(o.oPolicies), oStore);
    // Done once and outside the loop. The translator works on oStore for both directions, so the
    // exports below write what this import has read.
    oTranslator.ImportFromBuffer(oIn, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    std::size_t cbOut = 0;
    for (auto _ : oState)
    {
        ByteBuffer oOut;
        oTranslator.ExportToBuffer(
            oOut, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT, false);
        cbOut = oOut.size();
        benchmark::DoNotOptimize(oOut.data());
    }
    oState.counters["bytes out"] = static_cast<double>(cbOut);
}
BENCHMARK(BM_VpifExportToPjlOfEqualSetValues)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

/// One element of the ticket's tree, in document order.
struct Node
{
    int iParent;  ///< index of the parent, -1 for the root
    std::string sName;
    std::vector<std::pair<std::string, std::string>> vAttributes;
    std::string sText;
};

// Flattens the tree depth first: the loop follows siblings, the recursion goes down to children.
// For a root a with children b and d, and c inside b, the order is a, b, c, d with parents -1, 0,
// 1, 0. A parent thus always has a lower index than its children, which the rebuilding loop
// depends on.
void Collect(xmlNodePtr p, int iParent, std::vector<Node>& vNodes)
{
    for (; p != nullptr; p = p->next)
    {
        if (p->type != XML_ELEMENT_NODE)
            continue;
        Node oNode{iParent, reinterpret_cast<const char*>(p->name), {}, {}};
        for (xmlAttrPtr a = p->properties; a != nullptr; a = a->next)
        {
            // libxml2 returns an allocated copy here, which must be released with xmlFree once the
            // string has been taken.
            xmlChar* pszValue = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            // A prefix is folded into the name, as in "xml:lang", because the rebuild creates
            // attributes by plain name without a namespace.
            const std::string sName =
                a->ns != nullptr && a->ns->prefix != nullptr
                    ? std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" +
                          reinterpret_cast<const char*>(a->name)
                    : reinterpret_cast<const char*>(a->name);
            oNode.vAttributes.emplace_back(sName, reinterpret_cast<const char*>(pszValue));
            xmlFree(pszValue);
        }
        // Text is kept only when it is the sole child; the white space between child elements is
        // therefore not taken for text.
        if (p->children != nullptr && p->children->type == XML_TEXT_NODE &&
            p->children->next == nullptr)
            oNode.sText = reinterpret_cast<const char*>(p->children->content);
        // The node must be stored before its children are visited, as its index, the size less
        // one, is handed to them as their parent.
        vNodes.push_back(oNode);
        Collect(p->children, static_cast<int>(vNodes.size() - 1), vNodes);
    }
}

void BM_Libxml2BuildAndDump(benchmark::State& oState)
{
    Ticket& o = TheTicket();
    std::vector<Node> vNodes;
    {
        // Parsing and flattening stay outside the timing. The nodes own copies of their strings,
        // so this document can be freed before the loop starts.
        xmlDocPtr pDoc = xmlReadMemory(o.sRaw.data(), static_cast<int>(o.sRaw.size()), nullptr,
                                       nullptr, xmlbench::kDocumentParseOptions);
        Collect(xmlDocGetRootElement(pDoc), -1, vNodes);
        xmlFreeDoc(pDoc);
    }
    // Holds the libxml2 node made for each entry, under the same index. Every pass overwrites the
    // pointers in order, so a parent's slot is already renewed when a child reads it.
    std::vector<xmlNodePtr> vpMade(vNodes.size());
    for (auto _ : oState)
    {
        xmlDocPtr pDoc = xmlNewDoc(BAD_CAST "1.0");
        for (std::size_t u = 0; u < vNodes.size(); ++u)
        {
            const Node& oNode = vNodes[u];
            // A null content makes xmlNewChild create the element without a text child.
            const xmlChar* pszText = oNode.sText.empty() ? nullptr : BAD_CAST oNode.sText.c_str();
            if (oNode.iParent < 0)
            {
                vpMade[u] = xmlNewDocNode(pDoc, nullptr, BAD_CAST oNode.sName.c_str(), nullptr);
                xmlDocSetRootElement(pDoc, vpMade[u]);
            }
            else
            {
                vpMade[u] = xmlNewChild(vpMade[oNode.iParent], nullptr,
                                        BAD_CAST oNode.sName.c_str(), pszText);
            }
            for (const auto& [sName, sValue] : oNode.vAttributes)
                xmlNewProp(vpMade[u], BAD_CAST sName.c_str(), BAD_CAST sValue.c_str());
        }
        xmlChar* pbOut = nullptr;
        int cbOut = 0;
        xmlDocDumpMemory(pDoc, &pbOut, &cbOut);
        benchmark::DoNotOptimize(pbOut);
        // The dump buffer belongs to the caller and is separate from the tree. xmlFreeDoc then
        // releases all nodes and attributes, since they hang below the root set on the document.
        xmlFree(pbOut);
        xmlFreeDoc(pDoc);
    }
}
BENCHMARK(BM_Libxml2BuildAndDump);

void BM_VpifImport(benchmark::State& oState)
{
    Ticket& o = TheTicket();
    const ByteBuffer oIn(reinterpret_cast<const BYTE*>(o.sRaw.data()),
                         static_cast<DWORD>(o.sRaw.size()));
    // Store and translator are reused here, so every pass after the first replaces values that are
    // already present, and the set-up is not timed.
    Settings oStore = MakeStore();
    VpifTranslator oTranslator(nullptr, nullptr, o.oPolicies, nullptr, nullptr, u"C:\\Data",
                               FileFilter(o.oPolicies), oStore);
    for (auto _ : oState)
        oTranslator.ImportFromBuffer(oIn, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
}
BENCHMARK(BM_VpifImport);

// Counts nodes of every type plus the attributes of elements, through siblings by loop and
// children by recursion. For <a x="1"><b>t</b></a> the result is 4: a, x, b and the text.
std::size_t Walk(xmlNodePtr p)
{
    std::size_t n = 0;
    for (; p != nullptr; p = p->next)
    {
        ++n;
        for (xmlAttrPtr a = p->properties; p->type == XML_ELEMENT_NODE && a != nullptr; a = a->next)
            ++n;
        n += Walk(p->children);
    }
    return n;
}

void BM_Libxml2ReadAndWalk(benchmark::State& oState)
{
    Ticket& o = TheTicket();
    for (auto _ : oState)
    {
        // Parsing, walking and freeing are all timed. XML_PARSE_NOBLANKS drops ignorable
        // white-space nodes, so they are neither built into the tree nor counted.
        xmlDocPtr pDoc =
            xmlReadMemory(o.sRaw.data(), static_cast<int>(o.sRaw.size()), nullptr, nullptr,
                          xmlbench::kDocumentParseOptions | XML_PARSE_NOBLANKS);
        benchmark::DoNotOptimize(Walk(xmlDocGetRootElement(pDoc)));
        xmlFreeDoc(pDoc);
    }
}
BENCHMARK(BM_Libxml2ReadAndWalk);

}  // namespace
