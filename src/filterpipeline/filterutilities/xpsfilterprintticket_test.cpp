// The filter ticket: look-ups through the scopes, the typed getters over the
// driver's settings in the DEVMODE snapshot, and their caching.
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <initializer_list>
#include <string>

using namespace printschematest;
using Scope = XpsFilterPrintTicketBase;

namespace
{

// A4 in micrometres, 210 by 297 mm. It differs from the Letter default in both lengths, so a test
// can tell which of the two was used.
const std::string kA4 =
    "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\">"
    "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value>210000"
    "</psf:Value></psf:ScoredProperty><psf:ScoredProperty "
    "name=\"psk:MediaSizeHeight\"><psf:Value>297000</psf:Value>"
    "</psf:ScoredProperty></psf:Option></psf:Feature>";

// The caller passes bare names, and the psk prefix is added to both. Several results can be joined
// to form the body of one ticket.
std::string Feature(const std::string& sName, const std::string& sOption)
{
    return "<psf:Feature name=\"psk:" + sName + "\"><psf:Option name=\"psk:" + sOption +
           "\"/></psf:Feature>";
}

// Without a DEVMODE the ticket has no driver settings, which is how the tests reach the getters'
// default paths.
std::shared_ptr<PrintSchemaDom> TicketWith(const std::string& sBody,
                                           const ByteBuffer* poDevmode = nullptr)
{
    auto poDom = Load(Ticket(sBody, "vk"));
    if (poDevmode != nullptr)
    {
        // The wrapper edits the DOM it is given, so the snapshot ends up in the poDom that is
        // returned. EXPECT is used because the ASSERT macros cannot be used in a function that
        // returns a value.
        PrintTicketXmlDocument oTicket(poDom);
        EXPECT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                      reinterpret_cast<const DEVMODEW*>(poDevmode->data())),
                  S_OK);
    }
    return poDom;
}

// The ticket always goes into the job position; eScope changes only the scope argument. The other
// ticket positions stay null.
void InitializeJob(XpsFilterPrintTicket& oTicket, const std::shared_ptr<PrintSchemaDom>& poJob,
                   EPrintTicketScope eScope = kPTJobScope)
{
    oTicket.Initialize(eScope, nullptr, poJob, nullptr, nullptr, nullptr, u"Printer",
                       INVALID_HANDLE_VALUE);
}

}  // namespace

TEST(XpsFilterPrintTicketTest, FeatureScopeFromName)
{
    // The beginning of the name decides. "XDocumentPage" contains both Document and Page but
    // starts with neither, so it gets the job scope.
    static const struct
    {
        const char16_t* pszName;
        Scope::EFilterPtScope eScope;
    } s_aCases[] = {
        {u"PageMediaSize", Scope::kFilterPtPage},
        {u"DocumentCollate", Scope::kFilterPtDocument},
        {u"JobDuplexAllDocumentsContiguously", Scope::kFilterPtJob},
        {u"JobPageOrder", Scope::kFilterPtJob},
        {u"XDocumentPage", Scope::kFilterPtJob},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8());
        EXPECT_EQ(Scope::GetFeatureScopeFromName(oCase.pszName), oCase.eScope);
    }
    EXPECT_EQ(Scope::MsEPrintTicketScopeToEFilterPtScope(kPTPageScope), Scope::kFilterPtPage);
    // A number that is none of the ticket scopes maps to the default scope.
    EXPECT_EQ(Scope::MsEPrintTicketScopeToEFilterPtScope(EPrintTicketScope(7)),
              Scope::kFilterPtDefault);
}

TEST(XpsFilterPrintTicketTest, LookUpsWalkFromTheFeaturesScopeDown)
{
    XpsFilterPrintTicket oTicket;
    auto poDefault = TicketWith(Feature("PageOrientation", "Landscape"));
    // This answer differs from the OneSided default on purpose, so the test would fail if the
    // document ticket were consulted for a job feature.
    auto poDocument = TicketWith(Feature("JobDuplexAllDocumentsContiguously", "TwoSidedShortEdge"));
    auto poPage = TicketWith(Feature("PageOrientation", "ReversePortrait"));
    oTicket.Initialize(kPTPageScope, poDefault, nullptr, poDocument, poPage, nullptr, u"P",
                       INVALID_HANDLE_VALUE);
    // PageOrientation is of page scope: the page ticket answers first.
    EXPECT_EQ(oTicket.GetOrientation(), PrintSchema::PageOrientation::ReversePortrait);
    // A job feature is looked for from the job ticket (absent) down to the
    // default: the document ticket's answer is not seen.
    bool bFound = true;
    // Both outputs start with values other than the expected ones, so a getter that left them
    // untouched would fail the test.
    HRESULT hrStatus = E_FAIL;
    EXPECT_EQ(oTicket.GetDuplex(&bFound, &hrStatus),
              PrintSchema::JobDuplexAllDocumentsContiguously::OneSided);
    EXPECT_FALSE(bFound);
    EXPECT_EQ(hrStatus, S_FALSE);
}

TEST(XpsFilterPrintTicketTest, UnknownOptionNamesGiveTheDefaults)
{
    XpsFilterPrintTicket oTicket;
    InitializeJob(oTicket, TicketWith(Feature("JobDuplexAllDocumentsContiguously", "Sideways") +
                                      Feature("PageOrientation", "Upside")));
    bool bFound = false;
    // The found flag says that the ticket has the feature, not that the option's name was
    // recognised, hence true next to a default.
    EXPECT_EQ(oTicket.GetDuplex(&bFound), PrintSchema::JobDuplexAllDocumentsContiguously::OneSided);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(oTicket.GetOrientation(&bFound), PrintSchema::PageOrientation::Portrait);
    EXPECT_TRUE(bFound);
}

TEST(XpsFilterPrintTicketTest, AnUnreadableOptionIsAStatusOrAnException)
{
    XpsFilterPrintTicket oTicket;
    // The option name lacks a prefix, so the look-up throws and LookUpOption turns the exception
    // into a status.
    InitializeJob(oTicket, Load(Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option "
                                       "name=\"NoPrefix\"/></psf:Feature>")));
    HRESULT hrStatus = S_OK;
    bool bFound = true;
    EXPECT_EQ(oTicket.GetOrientation(&bFound, &hrStatus), PrintSchema::PageOrientation::Portrait);
    EXPECT_EQ(hrStatus, E_FAIL);
    EXPECT_FALSE(bFound);
    // The failure was not cached, so the second call reads again, and with no status pointer the
    // same code arrives as an exception.
    EXPECT_EQ(ThrownHresult([&] { oTicket.GetOrientation(); }), E_FAIL);
}

TEST(XpsFilterPrintTicketTest, WithoutDriverSettingsTheDefaultsAreReported)
{
    XpsFilterPrintTicket oTicket;
    InitializeJob(oTicket, TicketWith(kA4), kPTPageScope);
    bool bFound = false;
    HRESULT hrStatus = E_FAIL;
    const auto& oMedia = oTicket.GetPageMediaSize(&bFound, &hrStatus);
    EXPECT_EQ(oMedia.iWidth, 215900);  // Letter although the ticket names A4
    EXPECT_EQ(oMedia.iHeight, 279400);
    EXPECT_EQ(hrStatus, S_FALSE);
    // Found is true here although the status is S_FALSE. For a getter over the driver's settings
    // the default counts as an answer, whereas a missing duplex feature reports found as false.
    EXPECT_TRUE(bFound);
    hrStatus = E_FAIL;
    const auto& oScaling = oTicket.GetPageScaling(&bFound, &hrStatus);
    EXPECT_EQ(hrStatus, S_FALSE);
    EXPECT_EQ(oScaling.iScaleWidth, 100);
    // The default setting 7467 passes through the same anchor table as a real one, so this also
    // checks the table's centre entry.
    EXPECT_EQ(oScaling.iAnchor, PrintSchema::PageScaling::kAnchorCenter);
    EXPECT_FALSE(oScaling.bFitForced);
    hrStatus = E_FAIL;
    EXPECT_EQ(oTicket.GetOutputPaperSize(&bFound, &hrStatus).iWidth, 215900);
    EXPECT_EQ(hrStatus, S_FALSE);
    hrStatus = E_FAIL;
    EXPECT_EQ(oTicket.GetPrintPreview(&bFound, &hrStatus),
              PrintSchema::PrintPreview::PrintPreviewOn);
    EXPECT_EQ(hrStatus, S_FALSE);
    EXPECT_NO_THROW(oTicket.GetPageMediaSize());
}

TEST(XpsFilterPrintTicketTest, GettersReadTheDriverSettings)
{
    const ByteBuffer oDevmode = DevmodeWith({
        Option(215, 7245),    // vdrv-page-layout 16-up
        Option(161, 7300),    // vdrv-anchor-point outside the anchors
        Integer(160, 80),     // vdrv-scaling-fit-to
        Option(219, 7261),    // vdrv-fit-force-to-page no-scale
        Option(963, 10253),   // vdrv-printpreview on
        Boolean(216, true),   // vdrv-booklet
        Option(51, 5461),     // right-hand-fold
        Integer(312, 25400),  // gutter: one inch
        Integer(313, 2540),   // creep: a tenth of an inch
    });
    XpsFilterPrintTicket oTicket;
    InitializeJob(oTicket, TicketWith(kA4, &oDevmode), kPTPageScope);
    EXPECT_EQ(oTicket.GetNUp().iPagesPerSheet, 16);
    const auto& oScaling = oTicket.GetPageScaling();
    // 7300 lies below the first anchor setting, so the result is the top-left fallback, whose
    // number is 7.
    EXPECT_EQ(oScaling.iAnchor, 7);
    EXPECT_EQ(oScaling.iScaleWidth, 80);
    EXPECT_EQ(oScaling.iScalingKind, 5);
    EXPECT_FALSE(oScaling.bFitForced);
    EXPECT_EQ(oTicket.GetPrintPreview(), PrintSchema::PrintPreview::PrintPreviewOn);
    const auto& oBinding = oTicket.GetBookletBinding();
    EXPECT_EQ(oBinding.iBindingKind, 3);
    // The two lengths are both 96 but in different units, the gutter in whole device-independent
    // units and the creep in tenths, so swapping the units would break both checks.
    EXPECT_EQ(oBinding.iGutter, 96);
    EXPECT_EQ(oBinding.iCreep, 96);
    const auto& oMedia = oTicket.GetPageMediaSize();
    EXPECT_EQ(oMedia.iWidth, 210000);
    EXPECT_EQ(oMedia.iHeight, 297000);
    // The honour flag is not among these settings, so the output paper size falls back to the page
    // media size, here A4.
    const auto& oOutput = oTicket.GetOutputPaperSize();
    EXPECT_EQ(oOutput.iWidth, 210000);
    EXPECT_FALSE(oOutput.bFromOutputSizeSetting);
}

TEST(XpsFilterPrintTicketTest, MixedOutputSizesClearFitForced)
{
    // The nesting mirrors the path the getter follows: 477 holds 210, which holds option 168.
    // Fit-force is left out, which alone would give true, so the false below can only come from
    // the mixed size.
    const ByteBuffer oMixed = DevmodeWith({
        Option(751, 9685),  // vdrv-honor-output-size on
        List(477, {List(210, {Option(168, 6732)})}),
    });
    XpsFilterPrintTicket oTicket;
    InitializeJob(oTicket, TicketWith("", &oMixed));
    EXPECT_FALSE(oTicket.GetPageScaling().bFitForced);

    // 5020 is neither mixed (6732) nor unspecified (5001), so it leaves bFitForced alone. The
    // empty size list is enough to select the output size branch; the test does not check the
    // lengths.
    const ByteBuffer oSized = DevmodeWith({
        Option(751, 9685),
        List(477, {List(210, {Option(168, 5020), List(164, {})})}),
    });
    // The same object is initialised again, so the answers from the mixed settings must expire
    // first.
    InitializeJob(oTicket, TicketWith("", &oSized));
    EXPECT_TRUE(oTicket.GetPageScaling().bFitForced);  // fit-force absent: not "no-scale"
    EXPECT_TRUE(oTicket.GetOutputPaperSize().bFromOutputSizeSetting);
    EXPECT_EQ(oTicket.GetOutputPaperSize().iMediaSizeValueId, 5020);
}

TEST(XpsFilterPrintTicketTest, EachGetterCachesPerGeneration)
{
    auto poDom = TicketWith(Feature("PageOrientation", "Landscape"));
    XpsFilterPrintTicket oTicket;
    InitializeJob(oTicket, poDom);
    // Marks only the scaling answer as read. If the getters shared one stamp, the orientation
    // would now look cached without ever having been read.
    oTicket.GetPageScaling();
    // Changed after another getter ran: the orientation is still read anew.
    PrintTicketXmlDocument oEdit(poDom);
    PrintSchemaDomNode oOption;
    poDom->SelectSingleNode(u"//psf:Option", PrintSchemaDomNode(), oOption);
    // The filter ticket works on this same DOM, so the edit is visible to a getter that has not
    // read yet.
    poDom->SetAttribute(oOption, u"name", CVString(), u"psk:ReverseLandscape");
    EXPECT_EQ(oTicket.GetOrientation(), PrintSchema::PageOrientation::ReverseLandscape);
    // Changed after the orientation was read; the cached answer must hide this until the next
    // Initialize.
    poDom->SetAttribute(oOption, u"name", CVString(), u"psk:Portrait");
    HRESULT hrStatus = E_FAIL;
    EXPECT_EQ(oTicket.GetOrientation(nullptr, &hrStatus),
              PrintSchema::PageOrientation::ReverseLandscape);
    EXPECT_EQ(hrStatus, S_OK);
    // The DOM is the same object as before, so it is the new generation, not a new document, that
    // makes the getter read again.
    InitializeJob(oTicket, poDom);
    EXPECT_EQ(oTicket.GetOrientation(), PrintSchema::PageOrientation::Portrait);
}

TEST(XpsFilterPrintTicketTest, ANewGenerationNeverKeepsTheOldDevmode)
{
    // 7242 is the second entry after 1-up, hence four pages per sheet.
    const ByteBuffer oDevmode = DevmodeWith({Option(215, 7242)});
    XpsFilterPrintTicket oTicket;
    InitializeJob(oTicket, TicketWith("", &oDevmode));
    EXPECT_EQ(oTicket.GetNUp().iPagesPerSheet, 4);
    // This ticket carries no snapshot. If the previous settings survived, N-up would still answer
    // 4 instead of its 1-up default.
    InitializeJob(oTicket, TicketWith(""));
    EXPECT_EQ(oTicket.GetNUp().iPagesPerSheet, 1);
    EXPECT_TRUE(oTicket.GetAttributeBytesIndexedListRef().IsEmpty());
}

TEST(XpsFilterPrintTicketTest, WithoutTicketsEveryLookUpIsNotFound)
{
    XpsFilterPrintTicket oTicket;
    // Every ticket position is null, the default one included, so there is nothing left to fall
    // back on.
    oTicket.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr, CVString(),
                       INVALID_HANDLE_VALUE);
    CVString sOption;
    // The untyped look-ups return the not-found code itself, while the typed getter below turns it
    // into a false flag and a default without throwing.
    EXPECT_EQ(
        oTicket.XpsFilterGetFeatureOption(u"JobDuplexAllDocumentsContiguously", &sOption, nullptr),
        HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    int iValue = 0;
    EXPECT_EQ(oTicket.XpsFilterGetScoredPropertyValue(u"PageMediaSize", u"MediaSizeWidth", &iValue),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    bool bFound = true;
    EXPECT_NO_THROW(oTicket.GetDuplex(&bFound));
    EXPECT_FALSE(bFound);
    EXPECT_EQ(oTicket.GetCopyOfOriginalPrintTicketXmlDocumentPtr(Scope::kFilterPtJob), nullptr);
}
