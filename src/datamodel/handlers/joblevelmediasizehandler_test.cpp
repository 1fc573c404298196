// The job-level media size handler served directly over a model without
// handlers: which of the application, effective and job sizes changed,
// under which scaling mode and with or without the client's default size,
// decides what follows; the delayed application-size change and the
// restoration after an import.
#include "datamodel/handlers/joblevelmediasizehandler.h"

#include "datamodel/handlers/sizechain_testsupport.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/observerpriority.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

// The paths are written out here and not taken from the handler, so a change to a path in the
// handler shows up as a failing test.
const FeatureIdWithContext kA =
    KwPath({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kJ = KwPath({u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kE =
    KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kFit = KwPath({u"vdrv-fit-force-to-page"});
const FeatureIdWithContext kHonor = KwPath({u"vdrv-honor-output-size"});
const FeatureIdWithContext kLast = KwPath({u"vdrv-last-ui-app-media-size-option"});

constexpr const char16_t* kTrue = u"honor-last-output-size-true";
constexpr const char16_t* kFalse = u"honor-last-output-size-false";

/// The handler alone, served by the test.
class JobLevelMediaSizeHandlerTest : public SizeChainTest
{
protected:
    explicit JobLevelMediaSizeHandlerTest(bool fClientDefault = false)
        : SizeChainTest(
              fClientDefault ? WithClientDefaultSize(SizeChainScript()) : SizeChainScript(), false)
    {
        Attach();
    }
    // Does the two handovers a model would otherwise do, integrator before settings. Neither
    // registration method is called, so the handler gets just the notifications the tests deliver.
    void Attach()
    {
        m_oHandler.IntegrateSourceData(*m_poModel);
        m_oHandler.UpdateCurrentSettings(*m_poModel);
    }

    JobLevelMediaSizeHandler m_oHandler;
};

// TEST_F constructs its fixture without arguments, so the variant with a client default size needs
// a class of its own to pass true.
class JobLevelMediaSizeHandlerClientDefaultTest : public JobLevelMediaSizeHandlerTest
{
protected:
    JobLevelMediaSizeHandlerClientDefaultTest() : JobLevelMediaSizeHandlerTest(true) {}
};

// One row of the decision table. voChanged is what the handler is told has changed, separate from
// the values in place, so a row can present the same values with a different trigger.
struct SyncCase
{
    const char* pszName;
    std::vector<FeatureIdWithContext> voChanged;
    // Before: application, effective, job, scaling mode, honour.
    const char16_t* pszA;
    const char16_t* pszE;
    const char16_t* pszJ;
    const char16_t* pszFit;
    const char16_t* pszHonor;
    // After ("-": not specified).
    const char* pszAfterA;
    const char* pszAfterE;
    const char* pszAfterJ;
    const char* pszAfterHonor;
};

// This path and the cover's end like the job's own size path and so match the handler's observer
// pattern, yet neither is one of the three job sizes. Their rows expect every value to stay as it
// was.
const FeatureIdWithContext kDatabaseOption =
    KwPath({u"media-col-database", u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kCoverOption =
    KwPath({u"cover-front", u"media-col", u"vdrv-media-size-option"});

// One table serves both fixtures. The client default changes the expected job size in two rows,
// equal sizes without scaling and mixed sizes, where the size is then written out instead of
// cleared.
std::vector<SyncCase> SyncCases(bool fClientDefault)
{
    const char* pszSameSizeJob = fClientDefault ? "iso-a4" : "-";
    // Two rows worth tracing: a job set to the keyword `unspecified` and a job made not specified
    // end alike, with effective iso-a4 and honouring off. Equal sizes under auto-scale keep
    // honouring on and turn the job's na-letter into iso-a4, where no-scale would clear it.
    return {
        {"job unspecified: the application size is taken, not honoured",
         {kJ},
         u"iso-a4",
         u"na-letter",
         u"unspecified",
         u"no-scale",
         kTrue,
         "iso-a4",
         "iso-a4",
         "-",
         "honor-last-output-size-false"},
        {"job made not specified over an old size: the application size is taken",
         {kJ},
         u"iso-a4",
         u"na-letter",
         u"-",
         u"no-scale",
         kTrue,
         "iso-a4",
         "iso-a4",
         "-",
         "honor-last-output-size-false"},
        {"job to another size: the effective size follows",
         {kJ},
         u"iso-a4",
         u"na-letter",
         u"iso-a3",
         u"no-scale",
         kTrue,
         "iso-a4",
         "iso-a3",
         "iso-a3",
         "honor-last-output-size-true"},
        {"application equal to the effective size, no scaling",
         {kA},
         u"iso-a4",
         u"iso-a4",
         u"na-letter",
         u"no-scale",
         kTrue,
         "iso-a4",
         "iso-a4",
         pszSameSizeJob,
         "honor-last-output-size-false"},
        {"application equal to the effective size, auto-scale",
         {kA},
         u"iso-a4",
         u"iso-a4",
         u"na-letter",
         u"auto-scale",
         kTrue,
         "iso-a4",
         "iso-a4",
         "iso-a4",
         "honor-last-output-size-true"},
        {"application differs from the effective size",
         {kA},
         u"iso-a4",
         u"na-letter",
         u"iso-a3",
         u"no-scale",
         kTrue,
         "iso-a4",
         "na-letter",
         "na-letter",
         "honor-last-output-size-true"},
        {"effective mixed sizes: the application size follows first",
         {kE},
         u"iso-a4",
         u"Mixed_Sizes",
         u"iso-a3",
         u"no-scale",
         kTrue,
         "Mixed_Sizes",
         "Mixed_Sizes",
         fClientDefault ? "Mixed_Sizes" : "-",
         "honor-last-output-size-false"},
        {"effective size changed under auto-scale",
         {kE},
         u"iso-a4",
         u"na-letter",
         u"iso-a3",
         u"auto-scale",
         kFalse,
         "iso-a4",
         "na-letter",
         "na-letter",
         "honor-last-output-size-false"},
        {"only the media database changed",
         {kDatabaseOption},
         u"iso-a4",
         u"na-letter",
         u"iso-a3",
         u"no-scale",
         kTrue,
         "iso-a4",
         "na-letter",
         "iso-a3",
         "honor-last-output-size-true"},
        {"only a cover's size changed",
         {kCoverOption},
         u"iso-a4",
         u"na-letter",
         u"iso-a3",
         u"no-scale",
         kTrue,
         "iso-a4",
         "na-letter",
         "iso-a3",
         "honor-last-output-size-true"},
    };
}

// The rows run on one model. Each first sets all five values the decision reads, so no row depends
// on what the previous one left behind.
TEST_F(JobLevelMediaSizeHandlerTest, TheDecisionTable)
{
    for (const SyncCase& o : SyncCases(false))
    {
        SCOPED_TRACE(o.pszName);
        SetOptions(
            {{kA, o.pszA}, {kE, o.pszE}, {kJ, o.pszJ}, {kFit, o.pszFit}, {kHonor, o.pszHonor}});
        // The synchronisation priority selects the reconciling branch; at delayed priority the
        // same paths would be taken for application size changes.
        Deliver(m_oHandler, o.voChanged, OBSERVER_PRIORITY_FEATURE_SYNC);
        EXPECT_EQ(State(kA), o.pszAfterA);
        EXPECT_EQ(State(kE), o.pszAfterE);
        EXPECT_EQ(State(kJ), o.pszAfterJ);
        EXPECT_EQ(State(kHonor), o.pszAfterHonor);
    }
}

// Same rows and steps with the client default size supported, so any difference from the test
// above comes from that one capability.
TEST_F(JobLevelMediaSizeHandlerClientDefaultTest, TheDecisionTableWithTheClientsDefaultSize)
{
    for (const SyncCase& o : SyncCases(true))
    {
        SCOPED_TRACE(o.pszName);
        SetOptions(
            {{kA, o.pszA}, {kE, o.pszE}, {kJ, o.pszJ}, {kFit, o.pszFit}, {kHonor, o.pszHonor}});
        Deliver(m_oHandler, o.voChanged, OBSERVER_PRIORITY_FEATURE_SYNC);
        EXPECT_EQ(State(kA), o.pszAfterA);
        EXPECT_EQ(State(kE), o.pszAfterE);
        EXPECT_EQ(State(kJ), o.pszAfterJ);
        EXPECT_EQ(State(kHonor), o.pszAfterHonor);
    }
}

// The effective size starts as iso-a3, unlike both the application's iso-a4 and the remembered
// sizes, so any write to it is visible. Only the first case writes: the second is stopped by the
// honour switch, the third because iso-a4 is already remembered.
TEST_F(JobLevelMediaSizeHandlerTest, TheDelayedApplicationSizeChange)
{
    const struct
    {
        const char* pszName;
        const char16_t* pszHonor;
        const char16_t* pszLast;
        const char* pszAfterE;
        const char* pszAfterLast;
    } aoCases[] = {
        {"not honoured: effective and remembered sizes follow", kFalse, u"na-letter", "iso-a4",
         "iso-a4"},
        {"honoured: nothing changes", kTrue, u"na-letter", "iso-a3", "na-letter"},
        {"already remembered: nothing changes", kFalse, u"iso-a4", "iso-a3", "iso-a4"},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Job size and scaling mode are left out because the delayed route reads neither.
        SetOptions({{kA, u"iso-a4"}, {kE, u"iso-a3"}, {kHonor, o.pszHonor}, {kLast, o.pszLast}});
        Deliver(m_oHandler, {kA}, OBSERVER_PRIORITY_DELAYED);
        EXPECT_EQ(State(kE), o.pszAfterE);
        EXPECT_EQ(State(kLast), o.pszAfterLast);
    }
}

// The steps build on one another: values not set again carry over from the step before, such as
// the application's iso-a4 throughout.
TEST_F(JobLevelMediaSizeHandlerTest, TheImportRestoresTheEffectiveSizeWhenNotHonoured)
{
    const FeatureIdWithContext oAppSize = KwPath({u"vdrv-application-col", u"media-col"});
    const FeatureIdWithContext oEffSize = KwPath({u"vdrv-effective-col", u"media-col"});
    const EventNotification oImport{EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)};

    // Honoured: nothing.
    SetOptions({{kA, u"iso-a4"}, {kE, u"iso-a3"}, {kHonor, kTrue}});
    m_oHandler.ProcessNotification(oImport, OBSERVER_PRIORITY_EVENT_DEFAULT);
    EXPECT_EQ(State(kE), "iso-a3");

    // Not honoured, no dimensions of the application's own: only the option.
    SetOptions({{kHonor, kFalse}});
    // Only the switch differs from the step before; the effective size is still iso-a3, so its
    // change to iso-a4 is due to the switch alone.
    m_oHandler.ProcessNotification(oImport, OBSERVER_PRIORITY_EVENT_DEFAULT);
    EXPECT_EQ(State(kE), "iso-a4");
    // DimsOf gives -1 for a side without a value: the option was restored, but no dimensions were
    // invented for it.
    EXPECT_EQ(DimsOf(oEffSize), std::make_pair(-1, -1));

    // With the application's dimensions they are copied as well.
    SetOptions({{kE, u"iso-a3"}});
    SetDims(oAppSize, 210, 297);
    m_oHandler.ProcessNotification(oImport, OBSERVER_PRIORITY_EVENT_DEFAULT);
    EXPECT_EQ(State(kE), "iso-a4");
    // SetDims took millimetres and DimsOf answers in tenths of them, so 210 by 297 is read back as
    // 2100 by 2970.
    EXPECT_EQ(DimsOf(oEffSize), std::make_pair(2100, 2970));

    // Another event is passed over.
    SetOptions({{kE, u"iso-a3"}});
    // Honouring is still off and the sizes differ, so the import event would restore iso-a4 here;
    // iso-a3 staying shows that the event's id decides.
    m_oHandler.ProcessNotification(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)),
                                   OBSERVER_PRIORITY_EVENT_DEFAULT);
    EXPECT_EQ(State(kE), "iso-a3");
}

// Only the first handover is done for oFresh. The values are chosen so that a served handler would
// act: an unspecified job size would turn the effective na-letter into iso-a4.
TEST_F(JobLevelMediaSizeHandlerTest, NothingIsServedBeforeTheCurrentSettingsArrive)
{
    JobLevelMediaSizeHandler oFresh;
    oFresh.IntegrateSourceData(*m_poModel);
    SetOptions({{kA, u"iso-a4"}, {kE, u"na-letter"}, {kJ, u"unspecified"}});
    Deliver(oFresh, {kJ}, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_EQ(State(kE), "na-letter");
}

}  // namespace
}  // namespace handlerstest
