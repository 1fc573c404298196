// Page rotation rules of the filters and their N-up and orientation values.
#include "filterpipeline/filterutilities/mediautilities.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"

#include <gtest/gtest.h>

using namespace printschematest;

namespace
{

// A filter ticket over one job ticket carrying the driver settings.
struct TicketWithSettings
{
    // The settings reach the filter ticket only through the XML: they are packed into a DEVMODE,
    // stored as a snapshot in the DOM, and Initialize is then given that same DOM. The snapshot
    // therefore has to be added before Initialize is called.
    explicit TicketWithSettings(std::initializer_list<ByteBuffer> aSettings)
    {
        const ByteBuffer oDevmode = DevmodeWith(aSettings);
        auto poDom = Load(Ticket("", "vk"));
        PrintTicketXmlDocument oDocument(poDom);
        // EXPECT rather than ASSERT, because the fatal form returns from the function, which a
        // constructor does not allow. A failure here is reported and the construction goes on.
        EXPECT_EQ(oDocument.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                      reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
                  S_OK);
        oTicket.Initialize(kPTJobScope, nullptr, poDom, nullptr, nullptr, nullptr, CVString(),
                           INVALID_HANDLE_VALUE);
    }
    XpsFilterPrintTicket oTicket;
};

// Stands in for the printer queries. It gives the same paper list for whatever printer name is
// asked and counts the requests, so a test can tell whether constructing a MediaUtilities fetched
// the list at all.
class FakeQueries final : public IXpsFilterDeviceQueries
{
public:
    std::vector<XpsFilterPaperInfo> GetPaperInfoForAnXpsFilter(const CVString&) override
    {
        ++m_iPaperCalls;
        return m_vPapers;
    }
    DWORD DeviceCapabilities(const CVString&, WORD) override { return 0; }
    std::vector<XpsFilterPaperInfo> m_vPapers;
    int m_iPaperCalls = 0;
};

constexpr std::int32_t kPortrait = 5010;
constexpr std::int32_t kLandscape = 5011;
constexpr std::int32_t kOneSided = 5420;
constexpr std::int32_t kLongEdge = 5421;
constexpr std::int32_t kShortEdge = 5422;
constexpr std::int32_t kLef = 5440;
constexpr std::int32_t kSef = 5441;

}  // namespace

TEST(MediaUtilitiesTest, NUpAndOrientationValues)
{
    EXPECT_EQ(MediaUtilities::GetValueEnumFromNUpCount(3), 7240);
    EXPECT_EQ(MediaUtilities::GetValueEnumFromNUpCount(16), 7245);
    // Names match by exact case. Lower-case "portrait" gives 5010 through the fallback, which this
    // line alone could not show; "landscape" on the next line falls back to 5010 as well and
    // proves it.
    EXPECT_EQ(MediaUtilities::GetValueEnumFromPageOrientation(u"portrait"), kPortrait);
    EXPECT_EQ(MediaUtilities::GetValueEnumFromPageOrientation(u"landscape"), kPortrait);
    EXPECT_EQ(MediaUtilities::GetValueEnumFromPageOrientation(u"Landscape"), kLandscape);
    EXPECT_EQ(MediaUtilities::GetValueEnumFromPageOrientation(nullptr), kPortrait);
    // For 7243 the sheet's proportion decides: 2000 x 3000 is exactly 2:3 and stays, while one
    // tenth of a millimetre more width turns it. The other rows use extreme shapes to show that
    // 7241 turns even a very narrow sheet and that 7242 and 7240 leave even a very wide one.
    static const struct
    {
        std::int32_t iNUp;
        int iWidth;
        int iHeight;
        bool bTurn;
    } s_aCases[] = {
        {7243, 2000, 3000, false}, {7243, 2001, 3000, true}, {7241, 1, 1000, true},
        {7242, 5000, 10, false},   {7240, 5000, 10, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iWidth);
        EXPECT_EQ(
            MediaUtilities::DoesNupNeedInternalRotate90(oCase.iNUp, oCase.iWidth, oCase.iHeight),
            oCase.bTurn);
    }
    // 7241 asks for a turn, so portrait becomes landscape.
    EXPECT_EQ(MediaUtilities::GetEffectiveOrientation(kPortrait, 7241, 0, 1, 1), kLandscape);
    // 7240 does not turn, yet the layout value 5111 swaps the orientation too.
    EXPECT_EQ(MediaUtilities::GetEffectiveOrientation(kLandscape, 7240, 5111, 1, 1), kPortrait);
    // 4711 is neither orientation. When turned it comes out as portrait, just as landscape would.
    EXPECT_EQ(MediaUtilities::GetEffectiveOrientation(4711, 7241, 0, 1, 1), kPortrait);
    EXPECT_EQ(MediaUtilities::GetEffectiveOrientation(kLandscape, 7240, 0, 1, 1), kLandscape);
}

// The function under test is static and takes the binding edge and second-side flag as arguments,
// so each row stands alone and the row order carries no state.
TEST(MediaUtilitiesTest, Is180RotationNeeded)
{
    static const struct
    {
        std::int32_t iBinding;
        std::int32_t iSides;
        std::int32_t iReferenceOrientation;
        std::int32_t iPageOrientation;
        std::int32_t iReferenceFeed;
        std::int32_t iPageFeed;
        bool bSecond;
        bool bExpected;
    } s_aCases[] = {
        // Same feed edge.
        {9842, kShortEdge, kPortrait, kPortrait, kLef, kLef, false, false},
        {9842, kShortEdge, kPortrait, kLandscape, kLef, kLef, false, true},
        {9843, kOneSided, kPortrait, kLandscape, kLef, kLef, false, true},
        {9842, kOneSided, kPortrait, kLandscape, kLef, kLef, false, false},
        {9843, kLongEdge, kPortrait, kLandscape, kLef, kLef, false, false},
        // Feed edges differ.
        {9843, kShortEdge, kPortrait, kPortrait, kSef, kLef, true, true},
        {9843, kShortEdge, kPortrait, kPortrait, kSef, kLef, false, false},
        {9843, kShortEdge, kPortrait, kPortrait, kLef, kSef, false, true},
        {9843, kOneSided, kPortrait, kPortrait, kSef, kLef, false, false},
        {9842, kLongEdge, kPortrait, kPortrait, kSef, kLef, false, true},
        {9842, kLongEdge, kPortrait, kLandscape, kSef, kLef, false, false},
        {9842, kLongEdge, kPortrait, kPortrait, kLef, kSef, true, true},
        {9842, kLongEdge, kPortrait, kLandscape, kLef, kSef, true, false},
    };
    for (std::size_t i = 0; i < std::size(s_aCases); ++i)
    {
        // The index counts from 0 through both groups: 0 to 4 are the rows with equal feed edges,
        // and 5 is the first row where they differ.
        SCOPED_TRACE(i);
        const auto& c = s_aCases[i];
        EXPECT_EQ(MediaUtilities::Is180RotationNeeded(c.iBinding, c.iSides, c.iReferenceOrientation,
                                                      c.iPageOrientation, c.iReferenceFeed,
                                                      c.iPageFeed, c.bSecond),
                  c.bExpected);
    }
}

TEST(MediaUtilitiesTest, SefOnlyPaperSizeLimits)
{
    // Each side is held against the limits of the other direction. In the second row the length
    // 3001 passes the maximum width 3000 although the maximum length is 4000; in the fourth the
    // width 1300 is under the minimum length 1400 although the minimum width is 1000. The limits
    // are inclusive, as 1400 x 3000 in the last row shows.
    static const struct
    {
        SIZE oSize;
        int aiLimits[4];  // min width, max width, min length, max length
        bool bSef;
    } s_aCases[] = {
        {{2100, 2970}, {1000, 3000, 1400, 4000}, false},  // length longer: width limits
        {{2100, 3001}, {1000, 3000, 1400, 4000}, true},
        {{999, 2970}, {1000, 3000, 1400, 4000}, true},
        {{1300, 2970}, {1000, 3000, 1400, 3000}, true},  // else: length limits
        {{1400, 3000}, {1000, 3000, 1400, 3000}, false},
    };
    for (std::size_t i = 0; i < std::size(s_aCases); ++i)
    {
        SCOPED_TRACE(i);
        const auto& c = s_aCases[i];
        EXPECT_EQ(MediaUtilities::IsSefOnlyPaperSizeHelper(c.oSize, c.aiLimits[0], c.aiLimits[1],
                                                           c.aiLimits[2], c.aiLimits[3]),
                  c.bSef);
    }
}

TEST(MediaUtilitiesTest, EnvelopesOfEnvelopeFamiliesAreNeverSefOnly)
{
    FakeQueries oQueries;
    oQueries.m_vPapers = {
        {1100, 2200, 6000, 0}, {1100, 2200, 6001, 25002}, {1200, 2400, 6002, 25002}};
    // The fake is a local object installed for the whole process, so it must be taken out again
    // before this test returns.
    IXpsFilterDeviceQueries::Set(&oQueries);
    {
        TicketWithSettings oKestane({Option(285, 8434), Option(947, 6521)});
        MediaUtilities oMedia(&oKestane.oTicket);
        // The list is fetched once, during construction; the size questions below are answered
        // from the copy kept in the object.
        EXPECT_EQ(oQueries.m_iPaperCalls, 1);
        // The first paper of that size is no envelope: the size counts as SEF.
        EXPECT_TRUE(oMedia.IsSefOnlyPaperSize(SIZE{1100, 2200}, nullptr));
        EXPECT_FALSE(oMedia.IsSefOnlyPaperSize(SIZE{1200, 2400}, nullptr));
        EXPECT_TRUE(oMedia.IsEnvelopeSize(SIZE{1200, 2400}));
    }
    {
        // Only the value of option 285 differs from the block above. The same 1200 x 2400
        // envelope, exempt there, now counts as SEF only.
        TicketWithSettings oOther({Option(285, 8000), Option(947, 6521)});
        MediaUtilities oMedia(&oOther.oTicket);
        EXPECT_TRUE(oMedia.IsSefOnlyPaperSize(SIZE{1200, 2400}, nullptr));
    }
    {
        // Only SEF papers to rotate: the list is not fetched.
        TicketWithSettings oSefOnly({Option(947, 6520)});
        MediaUtilities oMedia(&oSefOnly.oTicket);
        // Still 2, one fetch for each of the two objects before. This object has no papers, so the
        // envelope lookup below finds nothing.
        EXPECT_EQ(oQueries.m_iPaperCalls, 2);
        EXPECT_FALSE(oMedia.IsEnvelopeSize(SIZE{1200, 2400}));
    }
    // The checks above are non-fatal, so this line is reached even when one fails and no pointer
    // to the dead fake stays behind.
    IXpsFilterDeviceQueries::Set(nullptr);
}

TEST(MediaUtilitiesTest, SecondSideFlagTogglesOnSameSizedDuplexPages)
{
    TicketWithSettings oTicket({Option(949, 10238)});
    MediaUtilities oMedia(&oTicket.oTicket);
    const PrintSchema::PageMediaSize::PageMediaSizeData oLetter;
    const PrintSchema::PageMediaSize::PageMediaSizeData oA4{210000, 297000};
    // The return value is ignored because only the effect on the flag matters here. Page 1 leaves
    // the flag clear and gives the toggling its starting point.
    oMedia.IsInternalRotate180Needed(1, nullptr, kLongEdge, kPortrait, kPortrait, kLef, kLef,
                                     oLetter, oLetter);
    EXPECT_FALSE(oMedia.GetProcessing2ndSideFlag());
    // Entries for pages 2, 3 and 4, hence the index uPage - 2. Page 2 is the back of the first
    // sheet, page 3 the front of the second and page 4 its back.
    static const bool s_abExpected[] = {true, false, true};
    for (unsigned uPage = 2; uPage <= 4; ++uPage)
    {
        SCOPED_TRACE(uPage);
        oMedia.IsInternalRotate180Needed(uPage, nullptr, kLongEdge, kPortrait, kPortrait, kLef,
                                         kLef, oLetter, oLetter);
        EXPECT_EQ(oMedia.GetProcessing2ndSideFlag(), s_abExpected[uPage - 2]);
    }
    // A page of another size clears it.
    oMedia.IsInternalRotate180Needed(5, nullptr, kLongEdge, kPortrait, kPortrait, kLef, kLef, oA4,
                                     oLetter);
    EXPECT_FALSE(oMedia.GetProcessing2ndSideFlag());
    // The automatic binding edge was replaced for long-edge feeding.
    EXPECT_EQ(oMedia.GetBindingEdge(), 9842);
}

TEST(MediaUtilitiesTest, SecondSideFlagIsClearedWhenTheMediaIsNamed)
{
    // The entry in list 210 names the media. Without it, page 2 of a duplex job with equal sizes
    // would set the flag, as the test above shows.
    TicketWithSettings oTicket({Option(949, 10238), List(210, {Option(175, 6800)})});
    MediaUtilities oMedia(&oTicket.oTicket);
    const PrintSchema::PageMediaSize::PageMediaSizeData oLetter;
    for (unsigned uPage = 1; uPage <= 3; ++uPage)
    {
        oMedia.IsInternalRotate180Needed(uPage, nullptr, kShortEdge, kPortrait, kPortrait, kLef,
                                         kLef, oLetter, oLetter);
        EXPECT_FALSE(oMedia.GetProcessing2ndSideFlag());
    }
    // The edge starts as 9841. Short-edge duplex leaves 9843 here, where the long-edge job above
    // ended with 9842.
    EXPECT_EQ(oMedia.GetBindingEdge(), 9843);
}

TEST(MediaUtilitiesTest, NormalJobRotatesPagesOfTheOtherOrientationFedShortEdge)
{
    // Letter is no SEF-only size with the default extents; feeding short edge
    // first makes the intelligent rotation apply.
    TicketWithSettings oTicket({Option(949, 10238), Option(48, 5441)});
    MediaUtilities oMedia(&oTicket.oTicket);
    EXPECT_FALSE(oMedia.IsInternalRotate180NeededForNormalJob(1, nullptr));
    // The same orientation as page 1 on page 2: nothing to turn.
    EXPECT_FALSE(oMedia.IsInternalRotate180NeededForNormalJob(2, nullptr));
    // Changes the remembered first-page orientation in mid-job. The ticket's pages stay portrait,
    // so page 3 now differs from the reference and is turned.
    oMedia.Set1stpageOrientation(PrintSchema::PageOrientation::Landscape);
    EXPECT_TRUE(oMedia.IsInternalRotate180NeededForNormalJob(3, nullptr));

    // The same feed setting and the same orientation mismatch as above, with only option 949
    // changed to 10239. That alone stops the turn.
    TicketWithSettings oOff({Option(949, 10239), Option(48, 5441)});
    MediaUtilities oNoRotation(&oOff.oTicket);
    oNoRotation.Set1stpageOrientation(PrintSchema::PageOrientation::Landscape);
    EXPECT_FALSE(oNoRotation.IsInternalRotate180NeededForNormalJob(2, nullptr));

    // Subsequent rotation of all paper sizes, for both orientations.
    TicketWithSettings oAll({Option(950, 10240), Option(947, 6521)});
    MediaUtilities oSubsequent(&oAll.oTicket);
    // Turned on page 1 already, so this rule needs no difference from an earlier page.
    EXPECT_TRUE(oSubsequent.IsInternalRotate180NeededForNormalJob(1, nullptr));
}
