// The print system's ticket services on a printer of the stand-in core
// driver, whose provider answers through the plug-in's class factory and the
// driver package's print-ticket provider; and the ticket manager's merge
// mode over them with nothing installed.
#include "platform/printsystem/printticketservices.h"

#include "filterpipeline/filterutilities/iprintticketprovider.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "platform/com/commemory.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/memoryxpspipeline.h"
#include "support/hostilexml.h"
#include "support/printsystemseed_testsupport.h"
#include "support/xmltree_testsupport.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace printschematest;

namespace
{

// Drives the ticket services from opening a provider to merging and converting tickets, on
// printers that the fixture seeds anew for each test. Most tests open the "Tickets" printer, turn
// its default DEVMODE into a base ticket, merge a delta over it and convert the result back, so
// that settings can be compared as DEVMODE fields. The provider handle lives in the fixture: Open
// fills it, the conversion helpers use it and TearDown closes it. Buffers and error strings that
// the services return are copied and then released by the caller. The last test goes through
// PrintTicketManager instead of calling the services itself.
constexpr HRESULT kInvalidHandle = HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);

// The names are inserted without escaping, so callers pass text that is already valid in an
// attribute. Tests also search tickets for this exact text, so its spelling must match what the
// driver writes.
std::string Feature(const std::string& sFeature, const std::string& sOption)
{
    return "<psf:Feature name=\"" + sFeature + "\"><psf:Option name=\"" + sOption +
           "\"/></psf:Feature>";
}

// The value is text and not a number, which lets a test state one that a DEVMODE cannot hold, such
// as "70000".
std::string Copies(const std::string& sValue)
{
    return "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value "
           "xsi:type=\"xsd:integer\">" +
           sValue + "</psf:Value></psf:ParameterInit>";
}

// The pointer is valid as long as the string lives and is not changed, so the string must outlast
// the call it is passed to.
const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

DWORD Count(const std::string& s)
{
    return static_cast<DWORD>(s.size());
}

// Seeds the printers, holds the provider handle and offers conversions between DEVMODE and ticket.
// ToTicket and ToDevmode use m_hProvider, so a test calls Open before them; DefaultDevmode works
// without it.
class PrintTicketServicesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Three printers, of which "Tickets" alone can open a provider. "Bare" has a driver whose
        // configuration file is missing.dll, and "Plain" has one that names qdui.dll directly as
        // its configuration file. A failed seed stops the set-up here.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Tickets"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[driver "No Module"]
"Driver"="qdrender.dll"
"Configuration File"="missing.dll"
[driver "No Provider"]
"Driver"="qdrender.dll"
"Configuration File"="qdui.dll"
[port "Local Port" "FILE:"]
[printer "Tickets"]
"Driver"="Tickets"
"Port"="FILE:"
[printer "Bare"]
"Driver"="No Module"
"Port"="FILE:"
[printer "Plain"]
"Driver"="No Provider"
"Port"="FILE:"
[printerdata "Tickets" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
)"));
        // Clears any ticket provider that was set in the process, so the manager test at the end
        // runs over the print system's own services.
        IPrintTicketProvider::Set(nullptr);
    }
    void TearDown() override
    {
        // Tests that never call Open, or whose Open failed, leave the handle null and have nothing
        // to close.
        if (m_hProvider != nullptr)
        {
            EXPECT_EQ(platform::PTCloseProvider(m_hProvider), S_OK);
        }
    }

    // To be called once per test: a second call would overwrite the handle, and TearDown closes
    // just the one it finds.
    void Open()
    {
        ASSERT_EQ(platform::PTOpenProvider(u"Tickets", 1, &m_hProvider), S_OK);
        ASSERT_NE(m_hProvider, nullptr);
    }

    /// The printer's default DEVMODE, as its driver builds it.
    static std::vector<BYTE> DefaultDevmode()
    {
        // With mode 0 and no buffers the call returns the size needed, which covers the driver's
        // private data as well as the public structure.
        const LONG lSize =
            platform::DocumentProperties(nullptr, u"Tickets", nullptr, 0, nullptr, 0, 0);
        // A failure gives an empty vector. Tests check for that before they look at the bytes as a
        // DEVMODE.
        if (lSize <= 0)
            return {};
        std::vector<BYTE> vb(static_cast<std::size_t>(lSize));
        if (platform::DocumentProperties(nullptr, u"Tickets",
                                         reinterpret_cast<DEVMODEW*>(vb.data()),
                                         static_cast<DWORD>(vb.size()), nullptr, 0,
                                         platform::DM_OUT_BUFFER) != platform::IDOK)
            return {};
        return vb;
    }

    // Converts at job scope and expects success, so a failure is reported here and not in each
    // test.
    std::string ToTicket(const std::vector<BYTE>& vb) const
    {
        BYTE* pb = nullptr;
        DWORD cb = 0;
        EXPECT_EQ(
            platform::PTConvertDevModeToPrintTicket(m_hProvider, static_cast<ULONG>(vb.size()),
                                                    reinterpret_cast<const DEVMODEW*>(vb.data()),
                                                    platform::kTicketScopeJob, &pb, &cb),
            S_OK);
        // The text is copied before its buffer is released; the buffer belongs to the caller after
        // the conversion.
        std::string s(reinterpret_cast<const char*>(pb), cb);
        platform::PTReleaseMemory(pb);
        return s;
    }

    // Leaves the result code to the caller, because S_OK and S_FALSE both come with a DEVMODE and
    // mean different things: S_FALSE is expected where the ticket's snapshot was absent or not
    // taken.
    std::vector<BYTE> ToDevmode(const std::string& sTicket, HRESULT* phr) const
    {
        ULONG cb = 0;
        DEVMODEW* po = nullptr;
        BSTR bstrError = nullptr;
        *phr = platform::PTConvertPrintTicketToDevMode(
            m_hProvider, Bytes(sTicket), Count(sTicket), platform::kUserDefaultDevmode,
            platform::kTicketScopeJob, &cb, &po, &bstrError);
        // Released whether or not the conversion set it; SysFreeString accepts null.
        platform::SysFreeString(bstrError);
        const auto* pb = reinterpret_cast<const BYTE*>(po);
        // On failure po is null and the length is taken as 0, which makes an empty vector whatever
        // cb holds.
        std::vector<BYTE> vb(pb, pb + (po != nullptr ? cb : 0));
        platform::PTReleaseMemory(po);
        return vb;
    }

    // Null means that no provider is open.
    platform::HPTPROVIDER m_hProvider = nullptr;
};

TEST_F(PrintTicketServicesTest, OpensOnlyPrintersWhoseDriverHasAProvider)
{
    // The rows fail at different points: an unknown printer, a driver module that cannot be found,
    // a module without the wanted class, and a version other than 1 on a printer that otherwise
    // works.
    static const struct
    {
        const char16_t* pszPrinter;
        DWORD dwVersion;
        HRESULT hr;
    } s_aCases[] = {
        {u"Nobody", 1,
         HRESULT_FROM_WIN32(static_cast<LSTATUS>(platform::ERROR_INVALID_PRINTER_NAME))},
        {u"Bare", 1, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {u"Plain", 1, CLASS_E_CLASSNOTAVAILABLE},
        {u"Tickets", 2, E_NOTIMPL},
        {u"Tickets", 1, S_OK},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(CVString(o.pszPrinter).ToUtf8() + " " + std::to_string(o.dwVersion));
        platform::HPTPROVIDER h = nullptr;
        EXPECT_EQ(platform::PTOpenProvider(o.pszPrinter, o.dwVersion, &h), o.hr);
        // The handle started as null, so this also shows that a failed open leaves none behind.
        EXPECT_EQ(h != nullptr, SUCCEEDED(o.hr));
        if (h != nullptr)
        {
            EXPECT_EQ(platform::PTCloseProvider(h), S_OK);
            // A closed handle, as any unknown one, is refused by every call.
            EXPECT_EQ(platform::PTCloseProvider(h), kInvalidHandle);
            BYTE* pb = nullptr;
            DWORD cb = 0;
            // A valid ticket, so that the refusal can only be blamed on the closed handle.
            const std::string sTicket = Ticket("");
            EXPECT_EQ(platform::PTMergeAndValidatePrintTicket(h, Bytes(sTicket), Count(sTicket),
                                                              nullptr, 0, 0, &pb, &cb, nullptr),
                      kInvalidHandle);
        }
    }
    EXPECT_EQ(platform::PTOpenProvider(u"Tickets", 1, nullptr), E_POINTER);
}

TEST_F(PrintTicketServicesTest, DevmodeToTicketAndBackIsByteEqual)
{
    Open();
    std::vector<BYTE> vbDevmode = DefaultDevmode();
    // Makes sure that the 200 bytes stated at the end of this test are fewer than the DEVMODE
    // really has.
    ASSERT_GT(vbDevmode.size(), 220u);
    auto* po = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
    // Orientation 2 must come out as psk:Landscape. Both values go into the DEVMODE before the
    // conversion, so the ticket has to carry them.
    po->dmOrientation = 2;
    po->dmCopies = 3;
    const std::string sTicket = ToTicket(vbDevmode);
    EXPECT_NE(sTicket.find("psk:Landscape"), std::string::npos);
    // Starts as a failure, so an S_OK seen later was stored by the call.
    HRESULT hr = E_FAIL;
    // Compares the whole block, private data included. This works because the ticket carries a
    // snapshot of the DEVMODE, which the S_OK below confirms.
    EXPECT_EQ(ToDevmode(sTicket, &hr), vbDevmode);
    EXPECT_EQ(hr, S_OK);

    // A ticket without a snapshot: the default DEVMODE with its settings.
    const std::vector<BYTE> vbPlain =
        ToDevmode(Ticket(Feature("psk:PageOrientation", "psk:Landscape")), &hr);
    // S_FALSE tells that the DEVMODE was made from settings and not from a snapshot. Copies must
    // be the printer's default and not the 3 set above, since this ticket says nothing about
    // copies.
    EXPECT_EQ(hr, S_FALSE);
    ASSERT_EQ(vbPlain.size(), vbDevmode.size());
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(vbPlain.data())->dmOrientation, 2);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(vbPlain.data())->dmCopies,
              reinterpret_cast<const DEVMODEW*>(DefaultDevmode().data())->dmCopies);

    // A DEVMODE that states more bytes than it has is refused.
    BYTE* pb = nullptr;
    DWORD cb = 0;
    EXPECT_EQ(platform::PTConvertDevModeToPrintTicket(m_hProvider, 200, po, 0, &pb, &cb),
              E_INVALIDARG);
    // A refused call hands out no buffer, so there is nothing to release.
    EXPECT_EQ(pb, nullptr);
}

TEST_F(PrintTicketServicesTest, DeltasMergedOverABase)
{
    Open();
    const std::vector<BYTE> vbDefault = DefaultDevmode();
    ASSERT_FALSE(vbDefault.empty());
    const DEVMODEW& oDefault = *reinterpret_cast<const DEVMODEW*>(vbDefault.data());
    const short iP = oDefault.dmPaperSize;
    const short iO = oDefault.dmOrientation;
    const short iC = oDefault.dmCopies;
    const short iD = oDefault.dmDuplex;
    // The cases below expect paper size 5 and orientation 2. Were these already the defaults,
    // those cases would pass without any merge.
    ASSERT_NE(iP, 5);
    ASSERT_NE(iO, 2);
    const std::string sBase = ToTicket(vbDefault);
    // One delta, the code its merge must return and the four DEVMODE fields expected afterwards. A
    // field the delta does not touch is expected at its default.
    struct Case
    {
        const char* pszName;
        std::string sDelta;
        HRESULT hr;
        short iPaperSize;
        short iOrientation;
        short iCopies;
        short iDuplex;
    };
    // Copies of 12 fit and are taken. 70000 is beyond the 32767 that the short dmCopies can hold,
    // so iC stays and the code is S_PT_CONFLICT_RESOLVED. In the "unknown orientation" row the
    // orientation falls back to iO while copies still become 4: one bad setting does not discard
    // the rest of the delta.
    const Case aoCases[] = {
        {"nothing", Ticket(""), S_PT_NO_CONFLICT, iP, iO, iC, iD},
        {"page size", Ticket(Feature("psk:PageMediaSize", "psk:NorthAmericaLegal")),
         S_PT_NO_CONFLICT, 5, iO, iC, iD},
        {"orientation", Ticket(Feature("psk:PageOrientation", "psk:Landscape")), S_PT_NO_CONFLICT,
         iP, 2, iC, iD},
        {"copies", Ticket(Copies("12")), S_PT_NO_CONFLICT, iP, iO, 12, iD},
        {"duplex", Ticket(Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge")),
         S_PT_NO_CONFLICT, iP, iO, iC, 2},
        {"unknown feature", Ticket(Feature("ns0001:StapleCorner", "ns0001:Top")), S_PT_NO_CONFLICT,
         iP, iO, iC, iD},
        // What the DEVMODE cannot hold gives way to the base, and says so.
        {"copies out of range", Ticket(Copies("70000")), S_PT_CONFLICT_RESOLVED, iP, iO, iC, iD},
        {"unknown orientation",
         Ticket(Feature("psk:PageOrientation", "psk:ReversePortrait") + Copies("4")),
         S_PT_CONFLICT_RESOLVED, iP, iO, 4, iD},
        {"malformed", "<psf:PrintTicket", E_PRINTTICKET_FORMAT, 0, 0, 0, 0},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        BYTE* pb = nullptr;
        DWORD cb = 0;
        BSTR bstrError = nullptr;
        const HRESULT hr = platform::PTMergeAndValidatePrintTicket(
            m_hProvider, Bytes(sBase), Count(sBase), Bytes(o.sDelta), Count(o.sDelta),
            platform::kTicketScopeJob, &pb, &cb, &bstrError);
        EXPECT_EQ(hr, o.hr);
        // An error text comes with the malformed ticket alone; a resolved conflict is told by its
        // code and not by a message.
        EXPECT_EQ(bstrError != nullptr, hr == E_PRINTTICKET_FORMAT);
        platform::SysFreeString(bstrError);
        // A null buffer gives an empty string, so failing rows need no separate path up to here.
        const std::string sMerged(reinterpret_cast<const char*>(pb), pb != nullptr ? cb : 0);
        platform::PTReleaseMemory(pb);
        // Both S_PT codes are success codes, so only the malformed row ends here; it has no merged
        // ticket to convert.
        if (FAILED(o.hr))
        {
            EXPECT_TRUE(sMerged.empty());
            continue;
        }
        HRESULT hrDevmode = E_FAIL;
        // Reads the merge back as a DEVMODE. S_OK is expected even after a conflict, because the
        // merged ticket has a new snapshot of the settled values.
        const std::vector<BYTE> vb = ToDevmode(sMerged, &hrDevmode);
        EXPECT_EQ(hrDevmode, S_OK) << "the merged ticket carries its DEVMODE";
        // Fatal, since the fields below are read straight from these bytes.
        ASSERT_EQ(vb.size(), vbDefault.size());
        const DEVMODEW& oOut = *reinterpret_cast<const DEVMODEW*>(vb.data());
        EXPECT_EQ(oOut.dmPaperSize, o.iPaperSize);
        EXPECT_EQ(oOut.dmOrientation, o.iOrientation);
        EXPECT_EQ(oOut.dmCopies, o.iCopies);
        EXPECT_EQ(oOut.dmDuplex, o.iDuplex);
    }

    BYTE* pb = nullptr;
    DWORD cb = 0;
    // The 3 stands in the scope argument and is refused although the base ticket is good. The next
    // call has a usable scope but no base ticket, which gives E_POINTER.
    EXPECT_EQ(platform::PTMergeAndValidatePrintTicket(m_hProvider, Bytes(sBase), Count(sBase),
                                                      nullptr, 0, 3, &pb, &cb, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(platform::PTMergeAndValidatePrintTicket(m_hProvider, nullptr, 0, nullptr, 0, 0, &pb,
                                                      &cb, nullptr),
              E_POINTER);
}

TEST_F(PrintTicketServicesTest, ADeltaWhoseSnapshotFailsTheAcceptanceTestLeavesTheBase)
{
    Open();
    const std::vector<BYTE> vbDefault = DefaultDevmode();
    ASSERT_FALSE(vbDefault.empty());
    // A DEVMODE whose private block says it holds an entry its CRC does not
    // cover: its ticket's snapshot must not stand for the job.
    std::vector<BYTE> vbDamaged = vbDefault;
    // A public setting that differs from the base, to tell apart what is taken from the delta and
    // what is not.
    reinterpret_cast<DEVMODEW*>(vbDamaged.data())->dmOrientation = 2;
    // Points into vbDamaged, so the vector must not be resized before the write below.
    BYTE* pbBlock = PrivateDevmodeBlock::FindInDevmode(vbDamaged.data(), vbDamaged.size());
    ASSERT_NE(pbBlock, nullptr);
    PrivateDevmodeBlock::WriteU16(pbBlock + PrivateDevmodeBlock::kEntryCountOffset, 1);
    // The conversion itself succeeds with the damaged block; the block is turned down later, when
    // the ticket is read.
    const std::string sDelta = ToTicket(vbDamaged);
    const std::string sBase = ToTicket(vbDefault);

    BYTE* pb = nullptr;
    DWORD cb = 0;
    // S_PT_CONFLICT_RESOLVED and not a failure: the merge goes on without the delta's private
    // data.
    ASSERT_EQ(platform::PTMergeAndValidatePrintTicket(m_hProvider, Bytes(sBase), Count(sBase),
                                                      Bytes(sDelta), Count(sDelta),
                                                      platform::kTicketScopeJob, &pb, &cb, nullptr),
              S_PT_CONFLICT_RESOLVED);
    const std::string sMerged(reinterpret_cast<const char*>(pb), cb);
    platform::PTReleaseMemory(pb);
    // The delta's public settings stand; its private block does not.
    HRESULT hr = E_FAIL;
    // Built from the undamaged default, so the byte comparison also proves that the private block
    // is the base's own.
    std::vector<BYTE> vbExpected = vbDefault;
    reinterpret_cast<DEVMODEW*>(vbExpected.data())->dmOrientation = 2;
    // A setting taken from a ticket is also marked as present in dmFields, and without this bit
    // the byte comparison could fail.
    reinterpret_cast<DEVMODEW*>(vbExpected.data())->dmFields |= DM_ORIENTATION;
    const std::vector<BYTE> vbMerged = ToDevmode(sMerged, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(vbMerged, vbExpected);

    // Converted alone, the delta gives the default DEVMODE with its settings
    // and says that its snapshot was not taken.
    EXPECT_EQ(ToDevmode(sDelta, &hr), vbExpected);
    // The same bytes as from the merge, but S_FALSE here: the merged ticket carries a usable
    // snapshot, and the delta does not.
    EXPECT_EQ(hr, S_FALSE);
}

TEST_F(PrintTicketServicesTest, TheBaseTicketsOwnTextSurvivesAMerge)
{
    Open();
    // A job name in UTF-8 beyond ASCII, in the base and as the ticket's bytes.
    const std::string sName = "Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x96\xa8";
    // The name has UTF-8 sequences of two, three and four bytes. The four-byte one needs a
    // surrogate pair in UTF-16, so a conversion that treats code units as characters would damage
    // it.
    const std::string sBase =
        Ticket("<psf:ParameterInit name=\"psk:JobName\"><psf:Value xsi:type=\"xsd:string\">" +
               sName + "</psf:Value></psf:ParameterInit>");
    const std::string sDelta = Ticket(Feature("psk:PageOrientation", "psk:Landscape"));
    BYTE* pb = nullptr;
    DWORD cb = 0;
    ASSERT_EQ(platform::PTMergeAndValidatePrintTicket(m_hProvider, Bytes(sBase), Count(sBase),
                                                      Bytes(sDelta), Count(sDelta),
                                                      platform::kTicketScopeJob, &pb, &cb, nullptr),
              S_PT_NO_CONFLICT);
    const std::string sMerged(reinterpret_cast<const char*>(pb), cb);
    platform::PTReleaseMemory(pb);
    // The enclosing > and < require the name to be the element's whole content, in the same bytes
    // and not as character references.
    EXPECT_NE(sMerged.find(">" + sName + "<"), std::string::npos) << sMerged;
    // Shows that the delta was really merged and the base was not just handed back.
    EXPECT_NE(sMerged.find("psk:Landscape"), std::string::npos);
}

/// The ticket text with `sFrom` replaced by `sTo`, which must be there.
std::string Replaced(std::string s, const std::string& sFrom, const std::string& sTo)
{
    // Finds the first occurrence only, so callers pass text that is unique or whose first place is
    // the one meant.
    const std::size_t i = s.find(sFrom);
    EXPECT_NE(i, std::string::npos) << sFrom << " in " << s;
    // The check above does not stop the test, and replace() throws for a position past the end, so
    // absent text returns the string unchanged.
    return i == std::string::npos ? s : s.replace(i, sFrom.size(), sTo);
}

/// The ticket without its DEVMODE snapshot, whose bytes a merge makes again.
std::string WithoutSnapshot(const std::string& sXml)
{
    const xmltree::DocPtr poDoc = xmltree::Parse(sXml);
    // Text that does not parse is returned as it came, which leaves it to the caller's comparison
    // to fail and show it.
    if (poDoc == nullptr)
        return sXml;
    xmlNode* pRoot = xmlDocGetRootElement(poDoc.get());
    for (xmlNode* p = pRoot->children; p != nullptr;)
    {
        // The next sibling is read first, because the current node may be freed in this round.
        xmlNode* pNext = p->next;
        if (p->type == XML_ELEMENT_NODE)
        {
            xmlChar* pName = xmlGetProp(p, reinterpret_cast<const xmlChar*>("name"));
            // Compares the end of the name, so the snapshot is found whatever namespace prefix the
            // ticket uses for it.
            if (xmltree::Text(pName).ends_with(":PageDevmodeSnapshot"))
            {
                // xmlFreeNode does not take a node out of its tree; without the unlink the
                // document would keep a dangling pointer and free the node again.
                xmlUnlinkNode(p);
                xmlFreeNode(p);
            }
            // xmlGetProp returns a copy that the caller owns, so it is still valid after its node
            // has gone and is freed on both paths.
            xmlFree(pName);
        }
        p = pNext;
    }
    xmlChar* pb = nullptr;
    int cb = 0;
    xmlDocDumpMemory(poDoc.get(), &pb, &cb);
    // Copied with its length before the buffer is released. The buffer comes from libxml2 and goes
    // back through xmlFree.
    std::string s(reinterpret_cast<const char*>(pb), static_cast<std::size_t>(cb));
    xmlFree(pb);
    return s;
}

TEST_F(PrintTicketServicesTest, TheMergeKeepsSettingsOfEveryOwnerAndNarrowsToItsScope)
{
    Open();
    const std::vector<BYTE> vbDefault = DefaultDevmode();
    ASSERT_FALSE(vbDefault.empty());
    const short iDefaultCopies = reinterpret_cast<const DEVMODEW*>(vbDefault.data())->dmCopies;
    // The delta asks for 4 copies. With a default of 4 the job merge and the page merge could not
    // be told apart by this field.
    ASSERT_NE(iDefaultCopies, 4);
    const std::string sBase = ToTicket(vbDefault);
    const std::string sPortrait = Feature("psk:PageOrientation", "psk:Portrait");
    const std::string sLandscape = Feature("psk:PageOrientation", "psk:Landscape");
    const std::string sStaple = Feature("psk:JobStapleAllDocuments", "psk:StapleTopLeft");
    const std::string sFolding = Feature("fin:Folding", "fin:SaddleFold");
    const std::string sFin = " xmlns:fin=\"http://finishing.example.org/keywords/2026\"";
    const std::string sEnd = "</psf:PrintTicket>";
    // The expected tickets are made by replacing text in the base, so the driver must have written
    // the orientation exactly as Feature() does.
    ASSERT_NE(sBase.find(sPortrait), std::string::npos) << sBase;
    // The base with the fin namespace declared.
    const std::string sBaseFin = Replaced(sBase, "<psf:PrintTicket", "<psf:PrintTicket" + sFin);
    // Written out by hand so that the root can declare the fin namespace, which the folding
    // feature needs. It mixes job settings (stapling, copies), a setting that also counts for a
    // page (orientation) and a feature from another namespace.
    const std::string sDelta = "<?xml version=\"1.0\"?><psf:PrintTicket version=\"1\"" +
                               RootDeclarations() + sFin + ">" + sStaple + sFolding + sLandscape +
                               Copies("4") + sEnd;
    struct Case
    {
        const char* pszName;
        DWORD dwScope;
        std::string sExpected;
        short iCopies;
    };
    // The job row swaps portrait for landscape, then the default copies for 4, and then puts
    // stapling and folding before the closing tag. The page row drops stapling and copies but
    // keeps orientation and folding.
    const Case aoCases[] = {
        {"a job merge takes the stapling, the other owner's folding and the orientation",
         platform::kTicketScopeJob,
         Replaced(Replaced(Replaced(sBaseFin, sPortrait, sLandscape),
                           Copies(std::to_string(iDefaultCopies)), Copies("4")),
                  sEnd, sStaple + sFolding + sEnd),
         4},
        {"a page merge leaves the job's settings alone", platform::kTicketScopePage,
         Replaced(Replaced(sBaseFin, sPortrait, sLandscape), sEnd, sFolding + sEnd),
         iDefaultCopies},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        BYTE* pb = nullptr;
        DWORD cb = 0;
        ASSERT_EQ(platform::PTMergeAndValidatePrintTicket(m_hProvider, Bytes(sBase), Count(sBase),
                                                          Bytes(sDelta), Count(sDelta), o.dwScope,
                                                          &pb, &cb, nullptr),
                  S_PT_NO_CONFLICT);
        const std::string sMerged(reinterpret_cast<const char*>(pb), cb);
        platform::PTReleaseMemory(pb);
        // The driver writes its own settings again, in its order, with the
        // snapshot of the merged settings.
        EXPECT_EQ(xmltree::Tree(WithoutSnapshot(sMerged), xmltree::Order::Any),
                  xmltree::Tree(WithoutSnapshot(o.sExpected), xmltree::Order::Any))
            << sMerged;
        // The snapshot alone, as the plug-in reads it at print time, holds
        // the merged settings.
        ByteBuffer oSnapshot;
        // Reads the snapshot without the provider. Had the merge changed the ticket's elements and
        // kept the base's old snapshot, the orientation below would still be the default.
        ASSERT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(CVString::FromUtf8(sMerged),
                                                                      oSnapshot),
                  S_OK);
        // The size is checked before the bytes are read as a DEVMODEW.
        ASSERT_GE(oSnapshot.size(), sizeof(DEVMODEW));
        const DEVMODEW& oDevmode = *reinterpret_cast<const DEVMODEW*>(oSnapshot.data());
        EXPECT_EQ(oDevmode.dmOrientation, 2);
        // 4 after the job merge, the printer's default after the page merge.
        EXPECT_EQ(oDevmode.dmCopies, o.iCopies);
    }
}

TEST_F(PrintTicketServicesTest, TicketsThatAreNoPrintTicketsAreRefusedWithAMessage)
{
    Open();
    // The valid partner for each bad ticket, so that exactly one side of a merge is at fault.
    const std::string sGood = Ticket(Feature("psk:PageOrientation", "psk:Landscape"));
    std::vector<hostilexml::Case> voCases =
        hostilexml::Cases("psf:PrintTicket", RootDeclarations());
    // Two plain cases join the hostile ones: text that is no XML at all, and well-formed XML whose
    // root is another element.
    voCases.push_back({"not XML", "PrintTicket"});
    voCases.push_back({"another root", "<psf:PrintCapabilities" + RootDeclarations() + "/>"});
    for (const hostilexml::Case& o : voCases)
    {
        SCOPED_TRACE(o.sName);
        // Each bad ticket is tried as base and as delta, because both inputs must be refused
        // alike.
        for (const bool fAsDelta : {false, true})
        {
            const std::string& sBase = fAsDelta ? sGood : o.sXml;
            const std::string& sDelta = fAsDelta ? o.sXml : sGood;
            BYTE* pb = nullptr;
            DWORD cb = 0;
            BSTR bstrError = nullptr;
            EXPECT_EQ(platform::PTMergeAndValidatePrintTicket(
                          m_hProvider, Bytes(sBase), Count(sBase), Bytes(sDelta), Count(sDelta),
                          platform::kTicketScopeJob, &pb, &cb, &bstrError),
                      E_PRINTTICKET_FORMAT);
            EXPECT_EQ(pb, nullptr);
            // Fatal, because the text is read next.
            ASSERT_NE(bstrError, nullptr);
            // The message must name the side at fault, which the shared code E_PRINTTICKET_FORMAT
            // cannot tell.
            EXPECT_EQ(CVString(bstrError).ToUtf8(), fAsDelta
                                                        ? "The delta ticket is not a print ticket."
                                                        : "The base ticket is not a print ticket.");
            platform::SysFreeString(bstrError);
        }
    }
}

// This printer's plug-in answers no paper list (it has no product files):
// the capabilities are the core driver's alone.
TEST_F(PrintTicketServicesTest, CapabilitiesComeFromTheDriver)
{
    Open();
    BYTE* pb = nullptr;
    DWORD cb = 0;
    BSTR bstrError = nullptr;
    // Asks without a ticket, by a null pointer and length 0, which is accepted.
    ASSERT_EQ(platform::PTGetPrintCapabilities(m_hProvider, nullptr, 0, &pb, &cb, &bstrError),
              S_OK);
    const std::string s(reinterpret_cast<const char*>(pb), cb);
    platform::PTReleaseMemory(pb);
    EXPECT_NE(s.find("PrintCapabilities"), std::string::npos);
    // Finding the root's name is not enough; the text must also load as a document.
    EXPECT_NE(Load(s), nullptr);
}

TEST_F(PrintTicketServicesTest, TheManagerMergesThroughThePrintSystemByDefault)
{
    Open();
    // The user's default ticket: the printer's default DEVMODE as a ticket.
    const std::string sDefault = ToTicket(DefaultDevmode());
    PrintTicketManager oManager;
    // Set before Initialise, which opens the printer's provider in this mode, as the failing case
    // at the end shows.
    oManager.m_bUsePrintTicketProvider = true;
    platform::MemoryReadStream oDefault(sDefault);
    ASSERT_EQ(oManager.Initialise(&oDefault, u"Tickets", INVALID_HANDLE_VALUE), S_OK);
    // An empty document ticket keeps the user's defaults as the base for the pages that follow.
    ASSERT_EQ(oManager.InitializeWithPrintTicket(kPTDocumentScope, Load(Ticket(""))), S_OK);
    ASSERT_EQ(oManager.InitializeWithPrintTicket(
                  kPTPageScope, Load(Ticket(Feature("psk:PageOrientation", "psk:Landscape")))),
              S_OK);
    XpsFilterPrintTicket* poPage = nullptr;
    ASSERT_EQ(oManager.GetTicket(kPTPageScope, &poPage), S_OK);
    EXPECT_EQ(poPage->GetOrientation(), PrintSchema::PageOrientation::Landscape);
    // The next page merges over the document's ticket, not over this page.
    ASSERT_EQ(oManager.InitializeWithPrintTicket(
                  kPTPageScope, Load(Ticket(Feature("psk:PageOrientation", "psk:Portrait")))),
              S_OK);
    // The ticket is fetched again after the new page, so the check does not rest on the pointer
    // from the page before.
    ASSERT_EQ(oManager.GetTicket(kPTPageScope, &poPage), S_OK);
    EXPECT_EQ(poPage->GetOrientation(), PrintSchema::PageOrientation::Portrait);
    // A delta the driver must correct still merges.
    ASSERT_EQ(oManager.InitializeWithPrintTicket(kPTPageScope, Load(Ticket(Copies("0")))), S_OK);
    // Copies of 0 may lead the driver to correct the ticket, and the manager must treat that as
    // success and still have a page ticket to give.
    EXPECT_EQ(oManager.GetTicket(kPTPageScope, &poPage), S_OK);

    // A printer without a provider: merge mode cannot start.
    PrintTicketManager oWithout;
    oWithout.m_bUsePrintTicketProvider = true;
    // A second stream over the same text, as the first one was handed to the other manager. The
    // ticket is therefore good, and the failure comes from the printer: the same code that opening
    // "Bare" directly returns.
    platform::MemoryReadStream oAgain(sDefault);
    EXPECT_EQ(oWithout.Initialise(&oAgain, u"Bare", INVALID_HANDLE_VALUE),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

}  // namespace
