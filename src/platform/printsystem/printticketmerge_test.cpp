// The merge of a delta print ticket over a base: tables of base and delta
// with the merged ticket expected, compared as XML trees.
#include "platform/printsystem/printticketmerge.h"

#include "platform/printsystem/printoeminterfaces.h"
#include "support/hostilexml.h"
#include "support/xmltree_testsupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <span>
#include <string>

namespace
{

#include "platform/printsystem/printticketmerge_test_golden.inc"

using platform::PrintTicketMerge;

// Merge gives these numbers their meaning. They run from the narrowest scope to the widest, so a
// larger number lets more of the delta in, and 3 is the first value that is refused.
constexpr DWORD kPage = 0;
constexpr DWORD kDocument = 1;
constexpr DWORD kJob = 2;

// The strings from here to `kUncollated` are built at start-up from one another, in the order they
// stand in this file. `kDeclarations` reads the two namespaces above it, and the fragments further
// down read `kFinishing`. Moving one above a string that it uses would read that string before it
// is constructed.
const std::string kFramework =
    "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
const std::string kKeywords =
    "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
// A namespace that the common declarations leave out, so a ticket that uses it has to declare it
// through `kFin`. It stands for settings whose owner is neither the framework nor the keywords.
const std::string kFinishing = "http://finishing.example.org/keywords/2026";

// Starts with a space because it is written straight after an element name, here and in the
// refused tickets further down.
const std::string kDeclarations = " xmlns:psf=\"" + kFramework + "\" xmlns:psk=\"" + kKeywords +
                                  "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                                  " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// `sMore` lands inside the root's start tag, so it has to begin with a space, as `kFin` does.
// Neither argument is escaped: `sBody` is markup and is taken as it stands.
std::string Ticket(const std::string& sBody, const std::string& sMore = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\"" +
           kDeclarations + sMore + ">" + sBody + "</psf:PrintTicket>";
}

// The names go in with their prefix, and nothing here declares it. "psk:" is covered by every
// `Ticket`; "fin:" needs `kFin` beside it, and one case below omits that on purpose to get an
// undeclared name.
std::string Feature(const std::string& sName, const std::string& sOption)
{
    return "<psf:Feature name=\"" + sName + "\"><psf:Option name=\"" + sOption +
           "\"/></psf:Feature>";
}

// The type attribute holds a qualified name as its value, so a merge has to carry over the "xsd"
// prefix inside the text as well as the prefixes of the element and attribute names.
std::string Integer(const std::string& sName, const std::string& sValue)
{
    return "<psf:ParameterInit name=\"" + sName + "\"><psf:Value xsi:type=\"xsd:integer\">" +
           sValue + "</psf:Value></psf:ParameterInit>";
}

// The option has no name, so two resolutions differ only in the values two levels below it. A
// merge that replaced the feature but not its descendants would show up here and not with
// `Feature`.
std::string Resolution(const std::string& sX, const std::string& sY)
{
    return "<psf:Feature name=\"psk:PageResolution\"><psf:Option>"
           "<psf:ScoredProperty name=\"psk:ResolutionX\"><psf:Value xsi:type=\"xsd:integer\">" +
           sX +
           "</psf:Value></psf:ScoredProperty>"
           "<psf:ScoredProperty name=\"psk:ResolutionY\"><psf:Value xsi:type=\"xsd:integer\">" +
           sY + "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
}

// The span points into the string and owns nothing. A temporary such as
// `Bytes(Ticket(kLandscape))` lasts until the end of the full expression, which covers the call it
// is passed to, but such a span must not be kept in a variable. An empty string gives an empty
// span, which Merge takes as no delta.
std::span<const BYTE> Bytes(const std::string& s)
{
    return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

const std::string kFin = " xmlns:fin=\"" + kFinishing + "\"";
// Shares its setting name with `kLandscape`, so one replaces the other in a merge; `kCollated` and
// `kUncollated` form the same kind of pair at document scope.
const std::string kPortrait = Feature("psk:PageOrientation", "psk:Portrait");
const std::string kLandscape = Feature("psk:PageOrientation", "psk:Landscape");
const std::string kLetter = Feature("psk:PageMediaSize", "psk:NorthAmericaLetter");
const std::string kStaple = Feature("psk:JobStapleAllDocuments", "psk:StapleTopLeft");
// "Folding" starts with none of the scope words, so this counts as a page setting and takes part
// in a merge of any scope.
const std::string kFolding = Feature("fin:Folding", "fin:SaddleFold");
const std::string kCollated = Feature("psk:DocumentCollate", "psk:Collated");
const std::string kUncollated = Feature("psk:DocumentCollate", "psk:Uncollated");

// The rows cover place, scope and prefixes. A replaced setting keeps the base's position and a new
// one goes to the end, so the order of the fragments in an expected ticket is part of what is
// tested.
TEST(PrintTicketMergeTest, DeltaSettingsReplaceAndJoinTheBasesForTheirScope)
{
    struct Case
    {
        const char* pszName;
        DWORD dwScope;
        std::string sBase;
        std::string sDelta;
        std::string sExpected;
    };
    // In the job merge row the base holds copies 2, uncollated, portrait, and the delta holds
    // copies 5, staple, collated, landscape. Copies, collation and orientation are replaced where
    // they stand, and the staple, which the base lacks, comes last. With the same two tickets the
    // document merge keeps copies 2 and leaves out the staple, and the page merge changes the
    // orientation alone. Where the base has portrait, letter, portrait, the landscape takes the
    // first place and the second portrait goes.
    const Case aoCases[] = {
        {"a feature replaces the base's with its option, in its place", kJob,
         Ticket(kPortrait + kLetter), Ticket(kLandscape), Ticket(kLandscape + kLetter)},
        {"the option's scored properties go with it", kJob,
         Ticket(Resolution("300", "300") + kLetter), Ticket(Resolution("600", "1200")),
         Ticket(Resolution("600", "1200") + kLetter)},
        {"a parameter replaces the base's", kJob,
         Ticket(Integer("psk:JobCopiesAllDocuments", "1") + kLetter),
         Ticket(Integer("psk:JobCopiesAllDocuments", "3")),
         Ticket(Integer("psk:JobCopiesAllDocuments", "3") + kLetter)},
        {"settings only in the delta join, the driver's or not", kJob, Ticket(kLetter),
         Ticket(kStaple + kFolding + kLandscape, kFin),
         Ticket(kLetter + kStaple + kFolding + kLandscape, kFin)},
        {"settings of another owner in the base stay", kJob, Ticket(kFolding + kPortrait, kFin),
         Ticket(kLandscape), Ticket(kFolding + kLandscape, kFin)},
        {"a namespace the base lacks is declared for what joins", kJob, Ticket(kLetter),
         Ticket(kFolding, kFin), Ticket(kLetter + kFolding, kFin)},
        {"a prefix the base uses otherwise is not taken", kJob,
         Ticket(kLetter, " xmlns:fin=\"http://other.example.org/x\""), Ticket(kFolding, kFin),
         Ticket(kLetter + Feature("ns0000:Folding", "ns0000:SaddleFold"),
                " xmlns:fin=\"http://other.example.org/x\" xmlns:ns0000=\"" + kFinishing + "\"")},
        {"the delta's own prefixes are read by their URIs", kJob,
         Ticket(kPortrait + Integer("psk:JobCopiesAllDocuments", "1")),
         "<f:PrintTicket version=\"1\" xmlns:f=\"" + kFramework + "\" xmlns:k=\"" + kKeywords +
             "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:s=\"http://www.w3.org/2001/XMLSchema\"><f:Feature "
             "name=\"k:PageOrientation\"><f:Option name=\"k:Landscape\"/></f:Feature>"
             "<f:ParameterInit name=\"k:JobCopiesAllDocuments\"><f:Value "
             "i:type=\"s:integer\">2</f:Value></f:ParameterInit></f:PrintTicket>",
         Ticket(kLandscape + Integer("psk:JobCopiesAllDocuments", "2"))},
        {"a value typed as a qualified name is written with the base's prefix", kJob,
         Ticket(kPortrait),
         "<f:PrintTicket version=\"1\" xmlns:f=\"" + kFramework + "\" xmlns:k=\"" + kKeywords +
             "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:s=\"http://www.w3.org/2001/XMLSchema\"><f:ParameterInit "
             "name=\"k:JobOutputBin\"><f:Value i:type=\"s:QName\">k:Top</f:Value>"
             "</f:ParameterInit></f:PrintTicket>",
         Ticket(kPortrait + "<psf:ParameterInit name=\"psk:JobOutputBin\"><psf:Value "
                            "xsi:type=\"xsd:QName\">psk:Top</psf:Value></psf:ParameterInit>")},
        {"a page merge leaves job and document settings alone", kPage,
         Ticket(Integer("psk:JobCopiesAllDocuments", "2") + kUncollated + kPortrait),
         Ticket(Integer("psk:JobCopiesAllDocuments", "5") + kStaple + kCollated + kLandscape),
         Ticket(Integer("psk:JobCopiesAllDocuments", "2") + kUncollated + kLandscape)},
        {"a document merge takes document and page settings", kDocument,
         Ticket(Integer("psk:JobCopiesAllDocuments", "2") + kUncollated + kPortrait),
         Ticket(Integer("psk:JobCopiesAllDocuments", "5") + kStaple + kCollated + kLandscape),
         Ticket(Integer("psk:JobCopiesAllDocuments", "2") + kCollated + kLandscape)},
        {"a job merge takes them all", kJob,
         Ticket(Integer("psk:JobCopiesAllDocuments", "2") + kUncollated + kPortrait),
         Ticket(Integer("psk:JobCopiesAllDocuments", "5") + kStaple + kCollated + kLandscape),
         Ticket(Integer("psk:JobCopiesAllDocuments", "5") + kCollated + kLandscape + kStaple)},
        {"a name without a scope takes part in a page merge", kPage, Ticket(kPortrait),
         Ticket(kFolding, kFin), Ticket(kPortrait + kFolding, kFin)},
        {"a setting the base names twice is replaced whole", kJob,
         Ticket(kPortrait + kLetter + kPortrait), Ticket(kLandscape), Ticket(kLandscape + kLetter)},
        {"an empty delta leaves the base", kPage, Ticket(kPortrait + kFolding, kFin), Ticket(""),
         Ticket(kPortrait + kFolding, kFin)},
        {"a name whose prefix the delta does not declare is left out", kJob,
         Ticket(kPortrait, " xmlns:fin=\"http://other.example.org/x\""),
         Ticket(kFolding + kLandscape),
         Ticket(kLandscape, " xmlns:fin=\"http://other.example.org/x\"")},
        {"root children that name no setting are left out", kJob, Ticket(kPortrait),
         Ticket("<psf:Feature><psf:Option name=\"psk:A4\"/></psf:Feature><other/>"),
         Ticket(kPortrait)},
    };
    // Row i is compared with golden entry i, so a row that is added, removed or moved needs the
    // same change in the golden table. This catches a difference in length, not one in order.
    static_assert(std::size(kaMergedTickets) == std::size(aoCases));
    for (std::size_t i = 0; i < std::size(aoCases); ++i)
    {
        const Case& o = aoCases[i];
        SCOPED_TRACE(o.pszName);
        PrintTicketMerge oMerge;
        // A failure here leaves the whole test, so the rows after it are not run; the checks below
        // let the loop go on.
        ASSERT_EQ(oMerge.Merge(Bytes(o.sBase), Bytes(o.sDelta), o.dwScope), S_OK);
        const std::string sMerged = oMerge.GetMergedXml();
        EXPECT_EQ(xmltree::Tree(sMerged), xmltree::Tree(o.sExpected)) << sMerged;
        // The bytes too: prefixes, declarations and order as they always were.
        EXPECT_EQ(sMerged, kaMergedTickets[i]);
    }
}

// Both tickets use the prefix "fin", for different namespaces. The base's binding has to survive,
// since its own content may rely on it, so the delta's namespace comes in under a numbered prefix.
TEST(PrintTicketMergeTest, TheBasesDeclarationsStayAndNewOnesJoinTheRoot)
{
    PrintTicketMerge oMerge;
    const std::string sBase = Ticket(kLetter, " xmlns:fin=\"http://other.example.org/x\"");
    ASSERT_EQ(oMerge.Merge(Bytes(sBase), Bytes(Ticket(kFolding, kFin)), kJob), S_OK);
    const std::string sMerged = oMerge.GetMergedXml();
    EXPECT_EQ(xmltree::RootDeclarations(sMerged),
              xmltree::RootDeclarations(Ticket("",
                                               " xmlns:fin=\"http://other.example.org/x\" "
                                               "xmlns:ns0000=\"" +
                                                   kFinishing + "\"")));
    // The declaration alone is not enough: left as "fin:Folding", the copied name would now belong
    // to the base's other namespace.
    EXPECT_NE(sMerged.find("name=\"ns0000:Folding\""), std::string::npos) << sMerged;
}

TEST(PrintTicketMergeTest, ANewDeclarationTakesTheFirstNumberedPrefixThatNoValueUses)
{
    // The base binds the delta's prefixes to other namespaces, and one of its
    // values starts with "ns0000:", a prefix it does not declare: a new
    // declaration of "ns0000" would change what that value names.
    auto withValue = [](const std::string& sValue)
    {
        // The delta can bring this same feature with another value. That replaces the base's
        // feature, and with it the base's only use of "ns0000:".
        return "<psf:Feature name=\"psk:JobBinding\"><psf:Option name=\"psk:A\">"
               "<psf:ScoredProperty name=\"psk:B\"><psf:Value xsi:type=\"xsd:string\">" +
               sValue + "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
    };
    // With both of the delta's prefixes bound to something else here, "fin" and "gx" have to be
    // renamed, and the numbering is what decides.
    const std::string sOthers =
        " xmlns:fin=\"http://other.example.org/x\" xmlns:gx=\"http://other.example.org/y\"";
    const std::string sBase = Ticket(kLetter + withValue("ns0000:Old"), sOthers);
    const std::string sThing = Feature("gx:Thing", "gx:On");
    struct Case
    {
        const char* pszName;
        std::string sDelta;
        std::string sFinishingPrefix;
        // Empty when the delta has no "gx:Thing"; the checks for it are then skipped.
        std::string sThingPrefix;
    };
    // The delta's settings are merged in order, and the order decides the numbers. In the second
    // row the folding comes first, while "ns0000:Old" is still there, and gets ns0001; then the
    // binding is replaced by "psk:New", and the thing after it gets ns0000. In the third row the
    // old value stays, so the folding gets ns0001 and the thing ns0002.
    const Case aoCases[] = {
        {"a prefix a value uses is passed over", Ticket(kFolding, kFin), "ns0001", ""},
        {"a prefix whose only value was replaced is free again",
         Ticket(kFolding + withValue("psk:New") + sThing, kFin + " xmlns:gx=\"urn:gx\""), "ns0001",
         "ns0000"},
        {"numbers taken stay taken", Ticket(kFolding + sThing, kFin + " xmlns:gx=\"urn:gx\""),
         "ns0001", "ns0002"},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        PrintTicketMerge oMerge;
        ASSERT_EQ(oMerge.Merge(Bytes(sBase), Bytes(o.sDelta), kJob), S_OK);
        const std::string sMerged = oMerge.GetMergedXml();
        const std::string sDeclarations = xmltree::RootDeclarations(sMerged);
        // The closing line break makes the whole URI match, so a longer one that merely starts the
        // same does not pass.
        EXPECT_NE(sDeclarations.find(o.sFinishingPrefix + "=" + kFinishing + "\n"),
                  std::string::npos)
            << sDeclarations;
        // The name has to use the very prefix that was declared, or it would point at another
        // namespace or none.
        EXPECT_NE(sMerged.find("name=\"" + o.sFinishingPrefix + ":Folding\""), std::string::npos)
            << sMerged;
        if (!o.sThingPrefix.empty())
        {
            EXPECT_NE(sDeclarations.find(o.sThingPrefix + "=urn:gx\n"), std::string::npos)
                << sDeclarations;
            EXPECT_NE(sMerged.find("name=\"" + o.sThingPrefix + ":Thing\""), std::string::npos)
                << sMerged;
        }
    }
}

// XML binds "xml" by definition, so a name with this prefix is in a namespace although no root
// declares it. It must be neither left out as undeclared nor given a numbered prefix.
TEST(PrintTicketMergeTest, NamesOfTheXmlNamespaceKeepTheirPrefixUndeclared)
{
    // An element, an attribute and a name of the delta in the XML namespace,
    // whose prefix "xml" no document declares: the merged ticket reads again,
    // and the same delta merges over it to the same ticket.
    const std::string sDelta = Ticket(
        "<psf:Feature name=\"psk:JobStapleAllDocuments\" xml:lang=\"en\">"
        "<xml:Option name=\"psk:StapleTopLeft\"/></psf:Feature>"
        "<psf:Feature name=\"xml:DocumentBinding\"><psf:Option name=\"psk:None\"/>"
        "</psf:Feature>");
    PrintTicketMerge oMerge;
    ASSERT_EQ(oMerge.Merge(Bytes(Ticket(kPortrait)), Bytes(sDelta), kJob), S_OK);
    const std::string sMerged = oMerge.GetMergedXml();
    // Searches for the URI as an attribute value, so a declaration under any prefix would be
    // found.
    EXPECT_EQ(sMerged.find("=\"http://www.w3.org/XML/1998/namespace\""), std::string::npos)
        << sMerged;
    EXPECT_NE(sMerged.find("<xml:Option name=\"psk:StapleTopLeft\"/>"), std::string::npos)
        << sMerged;
    EXPECT_NE(sMerged.find("xml:lang=\"en\""), std::string::npos) << sMerged;
    EXPECT_NE(sMerged.find("name=\"xml:DocumentBinding\""), std::string::npos) << sMerged;
    // The second pass takes the first result as its base. Both settings have to be recognised
    // there as the delta's own and replaced in place; if the "xml:DocumentBinding" name did not
    // match itself, it would be appended again and the bytes would differ.
    PrintTicketMerge oAgain;
    ASSERT_EQ(oAgain.Merge(Bytes(sMerged), Bytes(sDelta), kJob), S_OK) << sMerged;
    EXPECT_EQ(oAgain.GetMergedXml(), sMerged);
}

TEST(PrintTicketMergeTest, ABaseInUtf16IsReadByItsByteOrderMark)
{
    const std::string sBase =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><psf:PrintTicket version=\"1\"" +
        kDeclarations + ">" + kPortrait + "</psf:PrintTicket>";
    // The little-endian byte order mark, which has to come before the first character.
    std::string sUtf16 = "\xff\xfe";
    // A zero after each character makes a UTF-16 unit only because the ticket is plain ASCII.
    // Other text would need a real conversion. The zeros are ordinary content of the string, and
    // `Bytes` goes by its size, so they do not cut it short.
    for (const char c : sBase)
    {
        sUtf16 += c;
        sUtf16 += '\0';
    }
    PrintTicketMerge oMerge;
    // The delta is UTF-8, so the two tickets of one merge need not share an encoding.
    ASSERT_EQ(oMerge.Merge(Bytes(sUtf16), Bytes(Ticket(kLandscape)), kPage), S_OK);
    EXPECT_EQ(xmltree::Tree(oMerge.GetMergedXml()), xmltree::Tree(Ticket(kLandscape)));
}

// Each bad ticket is tried in both roles against a good partner, so the error can come from it
// alone and `IsDeltaRefused` has to name the right side.
TEST(PrintTicketMergeTest, TicketsThatAreNoPrintTicketsAreRefused)
{
    std::vector<hostilexml::Case> voCases = hostilexml::Cases("psf:PrintTicket", kDeclarations);
    voCases.push_back({"not XML", "PrintTicket psk:PageOrientation"});
    voCases.push_back({"no bytes", ""});
    voCases.push_back({"another root", "<psf:PrintCapabilities" + kDeclarations + "/>"});
    // The local name is right and the namespace is missing, so a check of the local name alone
    // would let it through.
    voCases.push_back({"a root outside the framework", "<PrintTicket/>"});
    voCases.push_back(
        {"a prefix that is not declared", "<psf:PrintTicket><psf:Feature/></psf:PrintTicket>"});
    // The XML declaration is cut off because it may stand only at the very start of a document,
    // and here the DOCTYPE comes first. Otherwise the ticket would be refused as malformed and not
    // for its DTD.
    voCases.push_back({"an internal subset", "<!DOCTYPE psf:PrintTicket []>" +
                                                 Ticket("").substr(Ticket("").find("<psf:"))});
    // The option's name alone is 8 << 20 = 8388608 bytes, the full limit, and the markup around it
    // takes the ticket over. It is otherwise well formed, so size is the reason for the refusal.
    std::string sHuge =
        Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"" +
               std::string(PrintTicketMerge::kMostTicketBytes, 'x') + "\"/></psf:Feature>");
    voCases.push_back({"more bytes than are read", sHuge});
    const std::string sGood = Ticket(kPortrait);
    for (const hostilexml::Case& o : voCases)
    {
        SCOPED_TRACE(o.sName);
        PrintTicketMerge oAsBase;
        EXPECT_EQ(oAsBase.Merge(Bytes(o.sXml), Bytes(sGood), kJob), E_PRINTTICKET_FORMAT);
        EXPECT_FALSE(oAsBase.IsDeltaRefused());
        EXPECT_EQ(oAsBase.GetMergedXml(), "");
        // As a delta, no bytes mean that there is none and the base stands alone, so this case is
        // a refusal only in the base's role.
        if (o.sXml.empty())
            continue;  // no delta at all
        PrintTicketMerge oAsDelta;
        EXPECT_EQ(oAsDelta.Merge(Bytes(sGood), Bytes(o.sXml), kJob), E_PRINTTICKET_FORMAT);
        EXPECT_TRUE(oAsDelta.IsDeltaRefused());
        EXPECT_EQ(oAsDelta.GetMergedXml(), "");
    }
    // Both tickets are good, so the scope is the one thing left to refuse.
    PrintTicketMerge oMerge;
    EXPECT_EQ(oMerge.Merge(Bytes(sGood), Bytes(sGood), 3), E_INVALIDARG);
}

// After the merge the ticket holds copies 70000, landscape, folding and staple. Copies and
// orientation came over a setting of the base and can give way to it; the staple has nothing in
// the base to give way to.
TEST(PrintTicketMergeTest, SettingsTheDriverDroppedGiveWayToTheBases)
{
    const std::string sBase =
        Ticket(Integer("psk:JobCopiesAllDocuments", "2") + kPortrait + kFolding, kFin);
    const std::string sDelta =
        Ticket(Integer("psk:JobCopiesAllDocuments", "70000") + kLandscape + kStaple);
    // One merge serves all the rows: `PutBackGivenWay` is const, so a row cannot change what the
    // next one sees.
    PrintTicketMerge oMerge;
    ASSERT_EQ(oMerge.Merge(Bytes(sBase), Bytes(sDelta), kJob), S_OK);
    struct Case
    {
        const char* pszName;
        std::string sValidated;
        bool fPutBack;
        std::string sExpected;
    };
    // In the first row the copies are gone, and the base's 2 is added at the end, not in its old
    // place. In the second the driver turned 70000 into 9 and dropped the staple: a changed value
    // still counts as present, and the staple was never the base's, so nothing is put back.
    const Case aoCases[] = {
        {"the copies dropped: the base's come back", Ticket(kLandscape + kFolding + kStaple, kFin),
         true,
         Ticket(kLandscape + kFolding + kStaple + Integer("psk:JobCopiesAllDocuments", "2"), kFin)},
        {"a setting the base never had is not put back",
         Ticket(kLandscape + kFolding + Integer("psk:JobCopiesAllDocuments", "9"), kFin), false,
         ""},
        {"nothing dropped", oMerge.GetMergedXml(), false, ""},
        {"a validated ticket that is none", "<psf:PrintTicket", false, ""},
    };
    // These entries too are matched by position. For a row that puts nothing back the entry has to
    // be the text "untouched".
    static_assert(std::size(kaPutBackTickets) == std::size(aoCases));
    for (std::size_t i = 0; i < std::size(aoCases); ++i)
    {
        const Case& o = aoCases[i];
        SCOPED_TRACE(o.pszName);
        // A marker that no ticket can equal, so a write to the result in a row that returns false
        // is noticed.
        std::string sResult = "untouched";
        EXPECT_EQ(oMerge.PutBackGivenWay(Bytes(o.sValidated), sResult), o.fPutBack);
        EXPECT_EQ(sResult, kaPutBackTickets[i]);
        if (o.fPutBack)
            EXPECT_EQ(xmltree::Tree(sResult), xmltree::Tree(o.sExpected)) << sResult;
        else
            EXPECT_EQ(sResult, "untouched");
    }
}

}  // namespace
