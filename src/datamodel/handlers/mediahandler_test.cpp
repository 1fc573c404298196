// The media handler's page-size queries through the application services:
// the built-in sizes against the system's paper table (paperconf), the
// capabilities' page sizes of a page-size option, the reset of the
// application services before the handler is built, and a transient size
// made once for dimensions that match nothing.
#include "datamodel/handlers/mediahandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/operatingsystem.h"
#include "support/requiredtool.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace handlerstest
{
namespace
{

constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr auto VAL_NA_LETTER = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr auto VAL_ISO_A3 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A3;
constexpr auto VAL_ISO_A4 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;

// Fixture for the tests that build their own model. GoogleTest makes a new one for each test, so
// the reset counter, the dictionary entries and the transient sizes of one test don't reach the
// next.
class MediaHandlerTest : public HandlersTest
{
protected:
    // Takes the address of the base fixture's product, which exists by then because base classes
    // are built before derived members. A model made in a test body is a local and goes away
    // before these services do.
    TestApplicationFeatureServices m_oApp{&m_oProduct};
};

TEST_F(MediaHandlerTest, BuiltInSizesAgreeWithTheSystemPaperTable)
{
    std::unique_ptr<DataModelManager> poModel = NewModel(&m_oApp);
    MediaHandler& oMedia = poModel->GetMediaHandler();
    for (const auto& [pszName, eValue] :
         {std::pair{"a4", VAL_ISO_A4}, std::pair{"letter", VAL_NA_LETTER},
          std::pair{"a3", VAL_ISO_A3}})
    {
        double dWidth = 0;
        double dLength = 0;
        // The tool's answer is the reference here, fetched anew for each name and read as
        // millimetres by the comparisons below.
        if (!PaperConf(pszName, dWidth, dLength))
        {
            QD_TOOL_MISSING("paperconf is not available");
        }
        const PageSize oSize = oMedia.GetPageSize(ValueId(eValue));
        // The tolerance of 0.05 mm leaves room for rounding between units, yet still tells
        // Letter's 215.9 mm from a size rounded to 216.
        EXPECT_NEAR(oSize.GetWidth().GetDoubleValue(Dimension::UNITS_MILLIMETERS), dWidth, 0.05)
            << pszName;
        EXPECT_NEAR(oSize.GetLength().GetDoubleValue(Dimension::UNITS_MILLIMETERS), dLength, 0.05)
            << pszName;
    }
}

TEST_F(MediaHandlerTest, TheApplicationServicesAreResetOnceBeforeTheHandlerIsBuilt)
{
    std::unique_ptr<DataModelManager> poModel = NewModel(&m_oApp);
    // The second call has to hand back the handler that the first one built. Building it again
    // would reset the services again and bring the count to 2.
    poModel->GetMediaHandler();
    poModel->GetMediaHandler();
    EXPECT_EQ(m_oApp.m_nResets, 1);
}

// The application services know the data model as soon as its media handler
// exists, before the population hands them the current settings; the reset
// before the handler is built does not leave them detached.
TEST_F(MediaHandlerTest, TheApplicationServicesKnowTheModelOnceTheHandlerIsBuilt)
{
    std::unique_ptr<DataModelManager> poModel = NewModel(&m_oApp);
    poModel->GetMediaHandler();
    // The cast picks the base subobject the services hold a pointer to, so that like is compared
    // with like.
    EXPECT_EQ(m_oApp.m_poModel, static_cast<DataModelFeatureServices*>(poModel.get()));
    // Still null because this test never populates the model; a value here would mean that
    // building the handler had already passed on settings.
    EXPECT_EQ(m_oApp.m_poServices, nullptr);
    EXPECT_EQ(m_oApp.m_poIntegrator, nullptr);
}

TEST_F(MediaHandlerTest, ThePageSizesOfAnOptionComeThroughTheMediaHandler)
{
    // The script forms a chain: the job supports the media collection, the collection supports the
    // size option, and the option lists two sizes. The source is declared outside the loop, so
    // both rounds read the same capabilities and differ in the application services alone.
    ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
         {Path({FEAT_MEDIA_COL}), Capability::SupportedFeatures, {FEAT_MEDIA_SIZE_OPTION}},
         {Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}),
          Capability::Options,
          {VAL_NA_LETTER, VAL_ISO_A4}}});
    for (const bool fWithApp : {true, false})
    {
        // The second round passes null for the services, which the model has to accept at
        // construction and during population.
        std::unique_ptr<DataModelManager> poModel = NewModel(fWithApp ? &m_oApp : nullptr);
        std::vector<DataSource*> vpo{&oSource};
        poModel->PopulateFromSourceData(vpo, true);
        std::vector<PageSize> voSizes;
        poModel->GetCapabilitiesManagerRef().GetPageSizes(
            Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}), voSizes);
        if (!fWithApp)
        {
            // Without application services there is nothing to answer with.
            EXPECT_TRUE(voSizes.empty());
            // The two ways of asking differ without services: the list query above comes back
            // empty, while asking for a single size throws. Callers of the single query have to be
            // ready for that.
            EXPECT_THROW(poModel->GetMediaHandler().GetPageSize(ValueId(VAL_ISO_A4)),
                         ExceptionInvalidArgument);
            continue;
        }
        // The media handler adds mixed sizes to the job's sizes, which name
        // no page size of their own.
        std::vector<ValueId> voOptions;
        poModel->GetCapabilitiesManagerRef().GetOptions(
            Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}), voOptions);
        EXPECT_EQ(voOptions.size(), 3u);
        // Three options but two sizes: the list of sizes is shorter than the list of options, so
        // an index into one can't be used for the other. The assertion also guards the two element
        // accesses that follow.
        ASSERT_EQ(voSizes.size(), 2u);
        EXPECT_EQ(voSizes[0].GetValueId().GetValueEnum(), VAL_NA_LETTER);
        EXPECT_EQ(voSizes[1].GetValueId().GetValueEnum(), VAL_ISO_A4);
    }
}

TEST_F(MediaHandlerTest, DimensionsThatMatchNothingMakeOneTransientSize)
{
    const Dimension oWidth(123.0, Dimension::UNITS_MILLIMETERS);
    const Dimension oLength(234.0, Dimension::UNITS_MILLIMETERS);
    // The last argument decides whether a missing size may be made. With false the unmatched 123 x
    // 234 mm yields an empty list, which also proves that no earlier entry has these dimensions.
    EXPECT_TRUE(m_oApp.GetPageSizes(oWidth, oLength, true, false).empty());
    const std::vector<PageSize> voMade = m_oApp.GetPageSizes(oWidth, oLength, true, true);
    ASSERT_EQ(voMade.size(), 1u);
    EXPECT_EQ(voMade[0].GetType(), PST_TRANSIENT);
    // The made size has been entered in the services, so its value id can be looked up later and
    // isn't just part of the returned copy.
    EXPECT_TRUE(m_oApp.Exists(voMade[0].GetValueId()));
    const std::vector<PageSize> voAgain = m_oApp.GetPageSizes(oWidth, oLength, true, true);
    ASSERT_EQ(voAgain.size(), 1u);
    // The same id twice shows that the first transient size was found again. A new one per call
    // would let the ids for one sheet differ and the entries pile up.
    EXPECT_EQ(voAgain[0].GetValueId(), voMade[0].GetValueId());
    // A size that exists is found, not made.
    const std::vector<PageSize> voA4 =
        m_oApp.GetPageSizes(Dimension(210.0, Dimension::UNITS_MILLIMETERS),
                            Dimension(297.0, Dimension::UNITS_MILLIMETERS), true, true);
    // The count is left open, as more than one entry may measure 210 x 297 mm; what matters is
    // that A4 comes first although making a size was allowed.
    ASSERT_FALSE(voA4.empty());
    EXPECT_EQ(voA4[0].GetValueId().GetValueEnum(), VAL_ISO_A4);
}

// ---- custom sizes, the size range and the output size ----------------------

constexpr auto VAL_ISO_A5 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A5;
constexpr auto VAL_ISO_A6 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A6;
using DataModelIds::VAL_MIXED_SIZES;

double InMm(const Dimension& o)
{
    return o.GetDoubleValue(Dimension::UNITS_MILLIMETERS);
}

/// A printer that takes sheets 100 to 216 mm wide and 200 to 300 mm long and
/// offers Letter, A4 and A3 by name, with the custom-size features at the job
/// level and under the wrap cover.
class SizeRangeSource final : public DataSource
{
public:
    // Describes the printer from the top down: the job's features, the wrap cover, the three media
    // collections, and last the ranges and the values of the honor option. The tests below depend
    // on these exact numbers, so a changed range has to be matched in their tables.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        const auto List = [](std::initializer_list<const char16_t*> apsz)
        {
            FeatureIdList o;
            for (const char16_t* psz : apsz)
                o.AddFeature(Kw(psz));
            return o;
        };
        // The same three custom-size features also stand in the job's own list below, which is
        // what lets SetLengths work on the job as well as on the cover.
        const auto CustomSize =
            List({u"vdrv-media-size-custom-width", u"vdrv-media-size-custom-length",
                  u"vdrv-media-size-custom-units"});
        oCaps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            List({u"media-col", u"vdrv-application-col", u"vdrv-effective-col",
                  u"vdrv-honor-output-size", u"wrap-cover-col", u"vdrv-media-size-custom-width",
                  u"vdrv-media-size-custom-length", u"vdrv-media-size-custom-units"}),
            true);
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"wrap-cover-col"}), CustomSize, true);
        // This range belongs to the cover's width alone. The clamping test works with it, while
        // the wrap-cover test shows that the validity of a cover doesn't depend on it.
        oCaps.AddDimensionRangeCapability(
            KwPath({u"wrap-cover-col", u"vdrv-media-size-custom-width"}), Mm(120), Mm(180));
        // The job, the application side and the effective side each get a size option of their
        // own, so the output-size and scale tests can give the two sides different sizes.
        for (const FeatureIdWithContext& oCol :
             {KwPath({u"media-col"}), KwPath({u"vdrv-application-col", u"media-col"}),
              KwPath({u"vdrv-effective-col", u"media-col"})})
        {
            oCaps.AddListOfFeaturesSupportedCapability(
                oCol, List({u"vdrv-media-size-option", u"media-size"}), true);
            // A5 is in the list too, for the output-size test to set. A6 is not, so in the range
            // test A6 has nothing but its dimensions to speak for it.
            oCaps.AddOptionsCapability(
                Below(oCol, {u"vdrv-media-size-option"}),
                {ValueId(VAL_NA_LETTER), ValueId(VAL_ISO_A4), ValueId(VAL_ISO_A3),
                 ValueId(VAL_ISO_A5), ValueId(VAL_MIXED_SIZES)},
                false);
        }
        // The job's media collection is already named in the first list; the other two need this
        // entry under their parents to make the paths used above complete.
        for (const char16_t* psz : {u"vdrv-application-col", u"vdrv-effective-col"})
            oCaps.AddListOfFeaturesSupportedCapability(KwPath({psz}), List({u"media-col"}), true);
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"media-col", u"media-size"}),
                                                   List({u"x-dimension", u"y-dimension"}), true);
        // Width and length have separate ranges that overlap between 200 and 216 mm. A sheet may
        // therefore fail upright and still fit when its sides are swapped.
        oCaps.AddDimensionRangeCapability(KwPath({u"media-col", u"media-size", u"x-dimension"}),
                                          Mm(100), Mm(216));
        oCaps.AddDimensionRangeCapability(KwPath({u"media-col", u"media-size", u"y-dimension"}),
                                          Mm(200), Mm(300));
        // Both values are offered because the output-size test sets the true one and then expects
        // the handler to switch to the false one.
        oCaps.AddOptionsCapability(
            KwPath({u"vdrv-honor-output-size"}),
            {Value(u"vdrv-honor-output-size", u"honor-last-output-size-true"),
             Value(u"vdrv-honor-output-size", u"honor-last-output-size-false")},
            false);
    }
    // Supplies no current settings, so what the tests read comes from their own writes, from
    // defaults or from the handlers.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    // Extends a copy, which leaves the loop's collection path unchanged for its other uses.
    static FeatureIdWithContext Below(const FeatureIdWithContext& oContext,
                                      std::initializer_list<const char16_t*> apsz)
    {
        FeatureIdWithContext o(oContext);
        for (const char16_t* psz : apsz)
            o.PushSetting(Kw(psz));
        return o;
    }
    static ValueId Value(const char16_t* pszFeature, const char16_t* pszKeyword)
    {
        return ValueId::GetValueIdForStringValue(Kw(pszFeature), CVString(pszKeyword));
    }
};

// Fixture with a model already populated from the size-range printer, so a test body can start
// with settings and queries at once.
class MediaHandlerSizesTest : public MediaHandlerTest
{
protected:
    // The model is built with the services of the base fixture, which are complete before this
    // initialiser runs.
    MediaHandlerSizesTest() : m_poModel(NewModel(&m_oApp))
    {
        // The vector holds plain pointers and dies with the constructor; the source itself is a
        // member and stays.
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    MediaHandler& Media() { return m_poModel->GetMediaHandler(); }
    // Writes the width and then the length below the given path. An empty path means the job's own
    // custom size, the wrap cover's path its separate one.
    void SetLengths(const FeatureIdWithContext& oContext, double dWidth, double dLength)
    {
        FeatureIdWithContext oWidth(oContext);
        oWidth.PushSetting(Kw(u"vdrv-media-size-custom-width"));
        FeatureIdWithContext oLength(oContext);
        oLength.PushSetting(Kw(u"vdrv-media-size-custom-length"));
        m_poModel->GetDimensionFeature(oWidth)->SetValue(Mm(dWidth));
        m_poModel->GetDimensionFeature(oLength)->SetValue(Mm(dLength));
    }
    // Reads the value as it is stored now, in millimetres, so a test can see what a handler call
    // has written back.
    double Length(const FeatureIdWithContext& oPath)
    {
        Dimension o;
        m_poModel->GetDimensionFeature(oPath)->GetValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return InMm(o);
    }
    void SetOption(const FeatureIdWithContext& oPath, const ValueId& o)
    {
        m_poModel->GetOptionFeature(oPath)->SetValue(o, true, false);
    }
    ValueId Option(const FeatureIdWithContext& oPath)
    {
        ValueId o;
        m_poModel->GetOptionFeature(oPath)->GetValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return o;
    }

    SizeRangeSource m_oSource;
    // Declared after the source, so it is destroyed before it, and both go before the services in
    // the base class. Swapping the two members would also populate from a source not yet built.
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(MediaHandlerSizesTest, ASizeIsInRangeUprightTurnedOrOfferedByName)
{
    // 250 x 150 mm fits only turned: its width in the length range, its
    // length in the width range.
    const std::vector<PageSize> voTurned = m_oApp.GetPageSizes(Mm(250), Mm(150), true, true);
    // The lookup may make a transient size for 250 x 150 mm. The table below uses element 0, so
    // the test has to stop here if there is none.
    ASSERT_EQ(voTurned.size(), 1u);
    // A3 exceeds both ranges, at 297 x 420 mm, and passes by being offered. A6 measures 105 x 148
    // mm: upright its length is below 200, and turned the 105 mm that become the length are below
    // 200 as well. The two special values have no dimensions to compare.
    const struct
    {
        ValueId oSize;
        bool fInRange;
        const char* pszWhy;
    } aoCases[] = {
        {ValueId(VAL_UNSPECIFIED), true, "unspecified always fits"},
        {ValueId(VAL_MIXED_SIZES), true, "mixed sizes always fit"},
        {ValueId(VAL_ISO_A3), true, "offered by name, though 297 mm wide"},
        {ValueId(VAL_ISO_A5), true, "148 x 210 mm fits upright"},
        {ValueId(VAL_ISO_A6), false, "148 mm long fits neither way"},
        {voTurned[0].GetValueId(), true, "fits turned"},
    };
    for (const auto& o : aoCases)
        EXPECT_EQ(Media().IsMediaSizeInRange(o.oSize), o.fInRange) << o.pszWhy;
}

TEST_F(MediaHandlerSizesTest, ACustomSizeWithinAToleranceIsSnappedOntoTheRange)
{
    // A default path stands for the job, so the two lengths below are top-level features.
    const FeatureIdWithContext oJob;
    const FeatureIdWithContext oWidth = KwPath({u"vdrv-media-size-custom-width"});
    const FeatureIdWithContext oLength = KwPath({u"vdrv-media-size-custom-length"});
    // A tenth of an inch is 2.54 mm. A width of 99.9 is 0.1 short of 100 and moves to it, and
    // 300.1 comes down to 300; 95 is 5 mm short and is refused. In the last row 250 lies in the
    // length range, so 99.9 is held against the width minimum and becomes 100, although it is
    // stored as the length.
    const struct
    {
        double dWidth;
        double dLength;
        bool fValid;
        double dWidthAfter;
        double dLengthAfter;
        const char* pszWhy;
    } aoCases[] = {
        {150, 250, true, 150, 250, "inside, unchanged"},
        {99.9, 250, true, 100, 250, "a width below the minimum by less than a tenth of an inch"},
        {150, 300.1, true, 150, 300, "a length above the maximum within the tolerance"},
        {95, 250, false, 95, 250, "too narrow either way: nothing changes"},
        {250, 150, true, 250, 150, "turned"},
        {250, 99.9, true, 250, 100, "turned, snapped onto the width minimum"},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszWhy);
        SetLengths(oJob, o.dWidth, o.dLength);
        // This query also writes: it may replace the stored lengths by the snapped ones. The
        // lengths therefore have to be read after it, and the refused row checks that a refusal
        // leaves them alone.
        EXPECT_EQ(Media().IsCustomSizeValid(oJob), o.fValid);
        EXPECT_NEAR(Length(oWidth), o.dWidthAfter, 0.001);
        EXPECT_NEAR(Length(oLength), o.dLengthAfter, 0.001);
    }
}

TEST_F(MediaHandlerSizesTest, AWrapCoverHasItsOwnRangeWhateverThePrinterTakes)
{
    const FeatureIdWithContext oCover = KwPath({u"wrap-cover-col"});
    // A width of 300 lies far outside the 120 to 180 mm the source gives for the cover, and the
    // size is valid all the same: the check uses limits of its own, 257 by 364 mm.
    SetLengths(oCover, 300, 400);
    EXPECT_TRUE(Media().IsCustomSizeValid(oCover));
    SetLengths(oCover, 250, 400);  // below 257 upright, below 364 turned
    EXPECT_FALSE(Media().IsCustomSizeValid(oCover));
    // A size the printer takes is no wrap cover.
    SetLengths(oCover, 150, 250);
    // The same 150 x 250 mm is valid for the job in the snapping test, so the path decides which
    // limits apply.
    EXPECT_FALSE(Media().IsCustomSizeValid(oCover));
}

TEST_F(MediaHandlerSizesTest, ALengthIsBroughtIntoItsOwnRange)
{
    // The wrap cover's custom width, which no handler follows, takes 120 to
    // 180 mm.
    const FeatureIdWithContext oWidth =
        KwPath({u"wrap-cover-col", u"vdrv-media-size-custom-width"});
    // Unlike the custom-size check, this has no tolerance: 250 is 70 mm too wide and still ends at
    // 180, 50 rises to 120, and 150 stays as it is.
    for (const auto& [dIn, dOut] :
         {std::pair{250.0, 180.0}, std::pair{50.0, 120.0}, std::pair{150.0, 150.0}})
    {
        m_poModel->GetDimensionFeature(oWidth)->SetValue(Mm(dIn));
        Media().NormalizeDimensionFeatureIfOutOfRange(oWidth);
        // A tight tolerance will do, because the result has to be the bound itself or the
        // unchanged input.
        EXPECT_NEAR(Length(oWidth), dOut, 1e-9) << dIn;
    }
}

TEST_F(MediaHandlerSizesTest, NothingIsWrittenFromALengthThatIsNotThere)
{
    // The wrap cover's custom length has a range but no value.
    const FeatureIdWithContext oLength =
        KwPath({u"wrap-cover-col", u"vdrv-media-size-custom-length"});
    // Without a range there would be nothing to bring the length into, and the test would pass for
    // the wrong reason.
    m_poModel->GetCapabilitiesManagerRef().AddDimensionRangeCapability(oLength, Mm(100), Mm(200));
    Media().NormalizeDimensionFeatureIfOutOfRange(oLength);
    Dimension o;
    // A missing length taken as 0 would have been lifted to the minimum of 100 mm and stored, and
    // the setting would now be specified.
    EXPECT_NE(m_poModel->GetCurrentSettingsRef().GetDimensionValue(oLength, o), SETTING_SPECIFIED);
    // Nor is a custom size without its length valid.
    SetLengths(KwPath({u"wrap-cover-col"}), 300, 400);
    m_poModel->GetFeature(oLength)->SetIsSpecified(false, false);
    EXPECT_FALSE(Media().IsCustomSizeValid(KwPath({u"wrap-cover-col"})));
}

TEST_F(MediaHandlerSizesTest, TheOutputSizeGoesBackToTheApplicationSize)
{
    const FeatureIdWithContext oApplication =
        KwPath({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
    const FeatureIdWithContext oEffective =
        KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
    const FeatureIdWithContext oHonor = KwPath({u"vdrv-honor-output-size"});
    // The application size goes first because the effective size follows it; set the other way
    // round, both would be A5 before the reset and the test would prove nothing.
    SetOption(oApplication, ValueId(VAL_ISO_A5));
    SetOption(oEffective, ValueId(VAL_ISO_A4));
    SetOption(oHonor, ValueId::GetValueIdForStringValue(Kw(u"vdrv-honor-output-size"),
                                                        CVString(u"honor-last-output-size-true")));
    Media().ResetOutputSizeToMatchApplicationSize();
    // The application side is the source of the copy and has to keep its value. The honor option
    // drops to false along with it, so the old output size isn't kept.
    EXPECT_EQ(Option(oApplication), ValueId(VAL_ISO_A5));
    EXPECT_EQ(Option(oEffective), ValueId(VAL_ISO_A5));
    EXPECT_EQ(Option(oHonor).GetAsCpssString().ToUtf8(), "honor-last-output-size-false");
}

TEST_F(MediaHandlerSizesTest, TheAutoScaleIsTheSmallerRatioOfOutputToApplication)
{
    const FeatureIdWithContext oApplication =
        KwPath({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
    const FeatureIdWithContext oEffective =
        KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
    // A3 over A4 gives 297/210 and 420/297, both about 1.41. A4 over Letter gives 210/215.9, or 97
    // percent, and 297/279.4, or 106; at 106 the width would no longer fit the sheet, so 97 wins.
    // When either side has no definite size, the scale stays at 100.
    const struct
    {
        tagValueEnum eEffective;
        tagValueEnum eApplication;
        int iScale;
    } aoCases[] = {
        {VAL_ISO_A3, VAL_ISO_A4, 141},       // both ratios 141
        {VAL_ISO_A4, VAL_NA_LETTER, 97},     // 97 across, 106 down
        {VAL_MIXED_SIZES, VAL_ISO_A4, 100},  //
        {VAL_ISO_A4, VAL_MIXED_SIZES, 100},  //
        {VAL_UNSPECIFIED, VAL_ISO_A4, 100},  //
    };
    for (const auto& o : aoCases)
    {
        // The effective size follows a new application size: set it last.
        SetOption(oApplication, ValueId(o.eApplication));
        SetOption(oEffective, ValueId(o.eEffective));
        EXPECT_EQ(Media().CalculateAutoScale(), o.iScale)
            << o.eEffective << " over " << o.eApplication;
    }
}

TEST_F(MediaHandlerSizesTest, ACustomSizeNameIsTakenUntilItIsMarkedDeleted)
{
    EXPECT_FALSE(Media().DoesCustomSizeNameAlreadyExist(u"Banner"));
    // The entry goes into the dictionary of the application services, not into the model, and the
    // handler has to find it there without a new population.
    ASSERT_TRUE(m_oApp.GetPageSizeDictionary(true)->AddCustomSize(
        u"Banner", Mm(200), Mm(600), DataModelIds::VAL_DRV_UNITS_MILLIMETERS, 0));
    EXPECT_TRUE(Media().DoesCustomSizeNameAlreadyExist(u"Banner"));
    // A second name shows that the text is compared; a mere check for the presence of custom sizes
    // would answer true here.
    EXPECT_FALSE(Media().DoesCustomSizeNameAlreadyExist(u"Poster"));
}

TEST_F(MediaHandlerSizesTest, NewCustomSizeUnitsBringTheDefaultAndCurrentCustomSizeAlong)
{
    const ValueId oMillimetres(PageSizeDictionaryEntry::s_eUnitsMillimeters);
    // No custom width or length has been set before this call, so the values read below come from
    // the change of units.
    Media().DefaultCustomSizeUnitsChanged(oMillimetres);
    // Millimetres make the custom size an A4 sheet.
    EXPECT_NEAR(Length(KwPath({u"vdrv-media-size-custom-width"})), 210, 0.01);
    EXPECT_NEAR(Length(KwPath({u"vdrv-media-size-custom-length"})), 297, 0.01);
    EXPECT_EQ(Option(KwPath({u"vdrv-media-size-custom-units"})), oMillimetres);
    // The defaults are read from their own settings set, since the checks above see the current
    // settings and would pass even if the defaults had stayed behind.
    Settings& oDefaults =
        m_poModel->GetDefaultSettingsRef().GetSettings(m_poModel->GetDefaultSettingsSet());
    Dimension o;
    oDefaults.GetDimensionValue(KwPath({u"vdrv-media-size-custom-width"}), o);
    EXPECT_NEAR(InMm(o), 210, 0.01);
}

TEST_F(MediaHandlerTest, PopulationOffersThePageSizeChainWithTheCountrysDefaultSize)
{
    // The custom size has to be in the dictionary before the model is populated, because the
    // option list is checked straight after population.
    ASSERT_TRUE(m_oApp.GetPageSizeDictionary(true)->AddCustomSize(
        u"Banner", Mm(200), Mm(600), DataModelIds::VAL_DRV_UNITS_MILLIMETERS, 0));
    // The printer itself offers A4 alone and names no custom or anchor features, so whatever else
    // is found below was added during population.
    ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
         {Path({FEAT_MEDIA_COL}), Capability::SupportedFeatures, {FEAT_MEDIA_SIZE_OPTION}},
         {Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}), Capability::Options, {VAL_ISO_A4}}});
    std::unique_ptr<DataModelManager> poModel = NewModel(&m_oApp);
    std::vector<DataSource*> vpo{&oSource};
    poModel->PopulateFromSourceData(vpo, true);
    CapabilitiesManager& oCaps = poModel->GetCapabilitiesManagerRef();

    // The user's custom size and mixed sizes join the printer's sizes.
    std::vector<ValueId> vo;
    oCaps.GetOptions(KwPath({u"media-col", u"vdrv-media-size-option"}), vo);
    // At least three, since the test reads the first three by index; their order is part of what
    // is checked, with the printer's own size in front.
    ASSERT_GE(vo.size(), 3u);
    EXPECT_EQ(vo[0], ValueId(VAL_ISO_A4));
    EXPECT_EQ(vo[1].GetAsCpssString().ToUtf8(), "custom_size[Banner]");
    EXPECT_EQ(vo[2], ValueId(VAL_MIXED_SIZES));
    // Emptied so that the count of nine belongs to the anchor points alone, whether or not the
    // query appends.
    vo.clear();
    oCaps.GetOptions(KwPath({u"vdrv-anchor-point"}), vo);
    EXPECT_EQ(vo.size(), 9u);
    int iMin = 0;
    int iMax = 0;
    ASSERT_TRUE(oCaps.GetIntegerRange(KwPath({u"vdrv-media-size-custom-name"}), iMin, iMax));
    EXPECT_EQ(std::pair(iMin, iMax), std::pair(1, 31));
    Dimension oMin;
    Dimension oMax;
    ASSERT_TRUE(oCaps.GetDimensionRange(KwPath({u"vdrv-media-size-custom-length"}), oMin, oMax));
    // The upper bound is 1000 inches, or 25400 mm, far beyond the 600 mm of the Banner entry.
    EXPECT_NEAR(oMax.GetDoubleValue(Dimension::UNITS_INCHES), 1000.0, 1e-9);
    EXPECT_TRUE(oCaps.IsRequired(
        KwPath({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"})));

    // The application's end of the page-size chain starts at the country's
    // size (the effective end follows once a printer offers it).
    const bool fEnglish = OperatingSystem().UseEnglishPaperSizes();
    const tagValueEnum eDefault = fEnglish ? VAL_NA_LETTER : VAL_ISO_A4;
    const double dWidth = fEnglish ? 215.9 : 210.0;
    Settings& oDefaults =
        poModel->GetDefaultSettingsRef().GetSettings(poModel->GetDefaultSettingsSet());
    for (const char16_t* psz : {u"vdrv-application-col"})
    {
        SCOPED_TRACE(CVString(psz).ToUtf8());
        ValueId oSize;
        oDefaults.GetOptionValue(KwPath({psz, u"media-col", u"vdrv-media-size-option"}), oSize);
        EXPECT_EQ(oSize, ValueId(eDefault));
        Dimension oX;
        // The width is checked beside the option because both describe the same sheet: a default
        // that set just the option would leave the dimensions disagreeing with it.
        oDefaults.GetDimensionValue(KwPath({psz, u"media-col", u"media-size", u"x-dimension"}), oX);
        EXPECT_NEAR(InMm(oX), dWidth, 0.01);
    }
    ValueId oHonor;
    oDefaults.GetOptionValue(KwPath({u"vdrv-honor-output-size"}), oHonor);
    EXPECT_EQ(oHonor.GetAsCpssString().ToUtf8(), "honor-last-output-size-false");
}

TEST_F(MediaHandlerTest, WithoutApplicationServicesTheTrayQueriesAnswerNothing)
{
    // A null pointer for the services is a supported set-up: each query below has to fall back to
    // a neutral answer and not fail.
    std::unique_ptr<DataModelManager> poModel = NewModel(nullptr);
    MediaHandler& oMedia = poModel->GetMediaHandler();
    EXPECT_EQ(oMedia.GetTrayMediaType(ValueId(VAL_UNSPECIFIED)), VAL_UNSPECIFIED);
    EXPECT_EQ(oMedia.GetTrayEnum(7), VAL_UNSPECIFIED);
    EXPECT_FALSE(oMedia.IsTrayMediaType(ValueId(VAL_UNSPECIFIED)));
    EXPECT_FALSE(oMedia.IsTrayMappingEnabled());
    CVString sDisplay;
    // The return value tells the caller that nothing was stored.
    EXPECT_FALSE(oMedia.PersistMappedTrayInformation(sDisplay));
    EXPECT_TRUE(oMedia.GetMappingDriverEmulation().IsEmpty());
    EXPECT_EQ(oMedia.GetMappingEntriesDebug(1), CVString(u"No mapping debug entries"));
    // These four calls have no result to compare; the test asks that they return normally when
    // there are no services behind them.
    oMedia.ClearCaches();
    oMedia.ClearTrayMappings();
    oMedia.ClearPageSizeData();
    oMedia.ClearResolutionMapping();
    // Before the current settings were handed over, every attribute counts
    // as independent of the media type.
    EXPECT_TRUE(oMedia.IsWeightIndependentFromMediaType());
    EXPECT_TRUE(oMedia.IsDrilledIndependentFromMediaType());
    EXPECT_TRUE(oMedia.IsCoatingIndependentFromMediaType());
}

}  // namespace
}  // namespace handlerstest
