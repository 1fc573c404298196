/*
 * Drives the service through a whole data model: documents go in by ImportCBRs, and the list,
 * definitions, events, messages and report are checked afterwards. The fixture replaces the text
 * source, the host application and the clock, so expected texts can be written out as bracketed
 * string ids. The service reads the clock and the calling application at import, so a test sets
 * the clock first and then imports. Each successful import replaces the list, so references into
 * it are good until the next one.
 */
#include "datamodel/cbrs/cbrservices.h"

#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "datamodel/cbrs/cbrconstraintservices.h"
#include "datamodel/cbrs/cbrmessage_testsupport.h"
#include "datamodel/cbrs/cbrs_testsupport.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "environment/application.h"
#include "platform/testing/fixedclock.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>

namespace
{

using namespace DataModelIds;

constexpr auto kSides = FEAT_SIDES;
constexpr auto kTwoSidedLong = VAL_TWO_SIDED_LONG_EDGE;
constexpr auto kTwoSidedShort = VAL_TWO_SIDED_SHORT_EDGE;

TEST(CbrServicesTest, DeviceTimeDeltaSnapsToWholeHours)
{
    // Covers both sides of the strict 210-second bound, in both signs: 209 snaps to 0 and 210
    // stays, -3391 is 209 short of an hour and snaps, while 3390 is 210 short and stays. The
    // extreme values have a rest of 847 or 848 seconds, far from either hour, and must pass
    // through without overflowing.
    const struct
    {
        std::int32_t iIn;
        std::int32_t iOut;
    } aCases[] = {
        {3590, 3600},
        {3390, 3390},
        {-7205, -7200},
        {0, 0},
        {209, 0},
        {210, 210},
        {-3391, -3600},
        {7200, 7200},
        {INT32_MIN, INT32_MIN},
        {INT32_MAX, INT32_MAX},
        {-INT32_MAX, -INT32_MAX},
    };
    for (const auto& o : aCases)
        EXPECT_EQ(CbrServices::GetRoundedDeviceTimeDelta(o.iIn), o.iOut) << o.iIn;
}

// A data model whose job supports sides, with the restrictions imported
// before the engine starts, as the device-communication thread hands them.
class CbrModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Texts become their own ids, for example "[2959]", so the expectations depend neither on
        // a language nor on resource files. The source is set per thread and must be taken back in
        // TearDown.
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId) { return CVString::Format(u"[%I64u]", uiId); });
        Application::HostContext oHost;
        // The import compares the calling application with the documents' application lists;
        // applications.xml names qdhost, which is how its message comes to hold the application
        // line.
        oHost.sApplication = u"qdhost.exe";
        Application::SetHostContext(oHost);
        std::vector<DataSource*> vpo{&m_oSource};
        m_oModel.m_oModel.PopulateFromSourceData(vpo, true);
    }
    void TearDown() override
    {
        Application::ClearHostContext();
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }

    CbrServices& Services() { return m_oModel.m_oModel.GetCbrServices(); }
    // Goes through the model rather than calling the service directly, so the tests cover the
    // entry point that the model offers.
    void Import(const char* pszDocument)
    {
        m_oModel.m_oModel.ImportCBRs(cbrstest::ToBuffer(cbrstest::ReadDocument(pszDocument)));
    }

    // Declared ahead of the source and the model, so the fixed time is in place while they are
    // built and until they are destroyed.
    platform::FixedClock m_oClock{1798977600};  // 2027-01-03 12:00 UTC, a Sunday
    vcaptest::SmallPrinterSource m_oSource;
    vcaptest::Model m_oModel{true};
};

TEST_F(CbrModelTest, ImportReplacesListAndDefinitionsAndKeepsThemOnABrokenDocument)
{
    Import("user-only.xml");
    ASSERT_EQ(Services().GetCbrList().GetSize(), 1u);
    EXPECT_EQ(Services().GetAddedDefinitions().size(), 1u);
    // Kept as an address for comparison and not dereferenced once the list has been replaced.
    const CbrInstance* poFirst = Services().GetCbrList().GetCbrInstance(0).Get();

    // A second import withdraws the first one's definitions: the engine keeps
    // no request of the destroyed list.
    Import("applications.xml");
    ASSERT_EQ(Services().GetCbrList().GetSize(), 1u);
    // A reliable test of replacement: the new list is built while the old one still exists, so a
    // new instance cannot land on the old one's address.
    EXPECT_NE(Services().GetCbrList().GetCbrInstance(0).Get(), poFirst);
    EXPECT_EQ(Services().GetDataSource().GetWebLink(), u"http://printer.example/restrictions");
    EXPECT_TRUE(Services().GetDataSource().IsWebLinkSpecified());

    // A broken document changes nothing.
    const CbrInstance* poSecond = Services().GetCbrList().GetCbrInstance(0).Get();
    const std::size_t uDefinitions = Services().GetAddedDefinitions().size();
    Import("broken.xml");
    ASSERT_EQ(Services().GetCbrList().GetSize(), 1u);
    EXPECT_EQ(Services().GetCbrList().GetCbrInstance(0).Get(), poSecond);
    EXPECT_EQ(Services().GetAddedDefinitions().size(), uDefinitions);
    EXPECT_EQ(Services().GetDataSource().GetWebLink(), u"http://printer.example/restrictions");

    // An empty document empties the list and adds nothing.
    Import("user-only.xml");
    // The template parses but restricts nothing. Unlike the broken document it is a success, so it
    // does replace what was there and also clears the web link that applications.xml had set.
    m_oModel.m_oModel.ImportCBRs(cbrstest::ToBuffer(CbrTranslator::GetTemplateText()));
    EXPECT_TRUE(Services().GetCbrList().IsEmpty());
    EXPECT_TRUE(Services().GetAddedDefinitions().empty());
    EXPECT_FALSE(Services().GetDataSource().IsWebLinkSpecified());
}

TEST_F(CbrModelTest, UndatedDocumentMatchesWindowsOnTheLocalClock)
{
    // 2027-01-04 10:00 local (Monday): inside the 9:00-17:00 window on
    // Monday and Tuesday of applications.xml, whatever the service's age.
    setenv("TZ", "UTC", 1);
    tzset();
    // Reaches the service while the clock still shows Sunday. A time remembered from this moment
    // would miss the Monday window and fail the test, so passing shows that the clock is read at
    // import.
    Services();
    m_oClock.Set(1799056800);
    Import("applications.xml");
    ASSERT_EQ(Services().GetCbrList().GetSize(), 1u);
    const CbrContext& oContext = Services().GetCbrList().GetCbrInstance(0)->GetContext();
    EXPECT_TRUE(oContext.IsTimeRestricted());
    EXPECT_TRUE(oContext.IsTimeInForce());
    // One hour past the end of the window. The document is imported again because the local time
    // is handed to the list when it is built.
    m_oClock.Set(1799056800 + 8 * 3600);  // 18:00
    Import("applications.xml");
    EXPECT_FALSE(Services().GetCbrList().GetCbrInstance(0)->GetContext().IsTimeInForce());
    unsetenv("TZ");
    tzset();
}

TEST_F(CbrModelTest, GeneratorIsRegisteredOnceAndMessagesFollowTheInstances)
{
    CbrConstraintServices& oServices = Services().GetCbrConstraintServices();
    // The second call must return the object made by the first, since creating it is also what
    // registers the generator.
    EXPECT_EQ(&Services().GetCbrConstraintServices(), &oServices);
    Import("user-only.xml");
    const SharedPtr<CbrInstance>& po = Services().GetCbrList().GetCbrInstance(0);
    // Requests are handed over by their base type, as the engine does, so AsInstance has to find
    // the instance behind them.
    const std::vector<SharedPtr<IConstraintMsgRequest>> vpo{po.StaticCast<IConstraintMsgRequest>()};
    // Lead-in, a space, the value's name (string 1722 for two-sided-long-edge).
    const CVString sMessage = Services().GenerateMessage(vpo);
    // Seven characters: the six of the bracketed id and the space that parts the lead-in from the
    // values.
    EXPECT_EQ(sMessage.Left(7), CVString(u"[2959] "));
    std::vector<std::pair<CVString, CVString>> voReport;
    Services().GetCbrReportForUi(voReport);
    ASSERT_EQ(voReport.size(), 1u);
    // Message and report use one writer and differ just in which of times and applications they
    // show and in the separator between them. This document gives neither a chance to differ.
    EXPECT_EQ(voReport[0].second, sMessage);
}

TEST_F(CbrModelTest, RestrictedSidesValueShowsTheGeneratedMessage)
{
    Import("user-only.xml");
    // The option states below come from the populated model, so the deferred part has to be
    // finished first.
    m_oModel.m_oModel.FinishDeferredPopulation();
    // The restriction holds while sides keeps an allowed value.
    m_oModel.m_oModel.GetOptionFeature(FeatureIdWithContext(FeatureId(kSides)))
        ->SetValue(ValueId(VAL_SIDES_ONE_SIDED));
    const IStateInfoManager* poStates = m_oModel.m_oModel.GetStateInfoManagerPtr();
    ASSERT_NE(poStates, nullptr);
    std::vector<InterpretedState> voStates;
    CVString sInfo;
    CVString sCbr;
    // Follows the whole path: the engine evaluates the definition, finds its request and asks the
    // registered generator for the text that arrives in sCbr.
    poStates->GetOptionInterpretedStates(FeatureIdWithContext(FeatureId(kSides)),
                                         {ValueId(kTwoSidedLong), ValueId(kTwoSidedShort)},
                                         voStates, false, sInfo, sCbr);
    ASSERT_EQ(voStates.size(), 2u);
    // The states come in the order in which the values were asked for: long edge is restricted,
    // short edge is not.
    EXPECT_TRUE(voStates[0].IsDisabled());
    EXPECT_FALSE(voStates[1].IsDisabled());
    const SharedPtr<CbrInstance>& po = Services().GetCbrList().GetCbrInstance(0);
    EXPECT_EQ(sCbr, Services().GenerateMessage({po.StaticCast<IConstraintMsgRequest>()}));
    EXPECT_FALSE(sCbr.IsEmpty());
}

// The message of any set of fired instances holds what the first form of the
// message found, in the same order: instances of generated documents (users,
// domains, applications and time windows from small pools, so that contexts
// and restrictions repeat) asked for alone, in groups, twice, and across
// features.
TEST_F(CbrModelTest, MessagesOfGeneratedDocumentsAreThoseOfTheScanOverTheList)
{
    // Names come from the same string loader that the service uses, so the reference scan and the
    // index compare identical names.
    const auto Name = [this](const FeatureId& o)
    { return m_oModel.m_oStrings.GetStringForFeature(o.GetFeatureEnum()); };
    // Four sizes with three seeds give twelve documents, each asked twelve times. The seed also
    // drives the choice of requests, so a failure repeats with the trace printed.
    for (const int iCount : {1, 7, 40, 150})
        for (const std::uint32_t uSeed : {1U, 2U, 3U})
        {
            SCOPED_TRACE(std::to_string(iCount) + " items, seed " + std::to_string(uSeed));
            m_oModel.m_oModel.ImportCBRs(
                cbrstest::ToBuffer(cbrstest::GeneratedRestrictions(iCount, uSeed)));
            const CbrList& oCurrent = Services().GetCbrList();
            // Also guards the modulo below, which would divide by zero on an empty list.
            ASSERT_FALSE(oCurrent.IsEmpty());
            std::mt19937 oRandom(uSeed);
            for (int iAsk = 0; iAsk < 12; ++iAsk)
            {
                std::vector<SharedPtr<IConstraintMsgRequest>> vpo;
                CbrList oExpected;
                // One to four requests, drawn independently, so the same instance can occur twice
                // in one call.
                const std::uint32_t uRequests = 1 + oRandom() % 4;
                for (std::uint32_t u = 0; u < uRequests; ++u)
                {
                    const SharedPtr<CbrInstance>& po = oCurrent.GetCbrInstance(
                        static_cast<std::uint32_t>(oRandom() % oCurrent.GetSize()));
                    vpo.push_back(po.StaticCast<IConstraintMsgRequest>());
                    oExpected.Add(*po);
                }
                const FeatureId oFirst = oExpected.GetCbrInstance(0)->GetFirstRestrictedFeature();
                // The reference result: a plain scan over the list that the index must match in
                // content and in order.
                cbrstest::AddInstancesRestrictingAlikeByScan(oCurrent, oExpected, Name);
                EXPECT_EQ(Services().GenerateMessage(vpo),
                          Services().GetCbrDescriptionForSingleFeature(oFirst, oExpected, true));
                // The instances themselves, in order.
                CbrList oFound;
                // Starts again from the requests alone, so the index is checked by the instances
                // it adds and not just by the text, in which duplicates and order are lost.
                for (const auto& po : vpo)
                    oFound.Add(dynamic_cast<const CbrInstance&>(*po));
                // Each feature's name is loaded once, however often it is asked.
                std::set<std::int32_t> oFeatures;
                for (std::uint32_t u = 0; u < oCurrent.GetSize(); ++u)
                    oFeatures.insert(
                        oCurrent.GetCbrInstance(u)->GetFirstRestrictedFeature().GetFeatureEnum());
                std::size_t uLoads = 0;
                // A new index for each question, over its own copy of the list, so the load count
                // starts from zero and covers this index alone.
                CbrMessageIndex oIndex(std::make_shared<CbrList>(oCurrent),
                                       [&](const FeatureId& o)
                                       {
                                           ++uLoads;
                                           return Name(o);
                                       });
                // Copied before the first call, because that call extends oFound; both calls thus
                // start from the same instances.
                CbrList oAgain = oFound;
                oIndex.AddInstancesRestrictingAlike(oFound);
                oIndex.AddInstancesRestrictingAlike(oAgain);
                // After two questions the count still equals the number of distinct features, so
                // the second one was answered from names already loaded.
                EXPECT_EQ(uLoads, oFeatures.size());
                // Stops here on different sizes, since the loop indexes both lists by the same
                // position.
                ASSERT_EQ(oFound.GetSize(), oExpected.GetSize());
                for (std::uint32_t u = 0; u < oFound.GetSize(); ++u)
                {
                    EXPECT_TRUE(oFound.GetCbrInstance(u)->HasSameRestrictions(
                        *oExpected.GetCbrInstance(u)));
                    EXPECT_TRUE(oFound.GetCbrInstance(u)->GetContext() ==
                                oExpected.GetCbrInstance(u)->GetContext());
                }
            }
        }
}

// Counts the events it is registered for.
class EventCounter final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override { ++m_uCount; }
    std::size_t m_uCount = 0;
};

TEST_F(CbrModelTest, DefinitionsPerPassAndEvents)
{
    EventCounter oColour;
    EventCounter oSides;
    m_oModel.m_oModel.RegisterObserver(oColour, EventId(EVENT_COLOR_RESTRICTED),
                                       OBSERVER_PRIORITY_FEATURE_DEFAULT);
    m_oModel.m_oModel.RegisterObserver(oSides, EventId(EVENT_SIDES_RESTRICTED),
                                       OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // The number of definitions for the tray document depends on whether this build knows the
    // private tray feature, so the expectation asks for it at run time.
    const std::size_t uTrayPasses = FeatureId::DoesFeatureIdExist(FEAT_VDRV_PRIV_UI_TRAY) ? 6 : 2;
    // For each document, the definitions it adds and the restriction events it raises for colour
    // and sides. Zero is an expectation too: restricted-all-but.xml imports and yet adds no
    // definition.
    const struct
    {
        const char* pszDocument;
        std::size_t uDefinitions;
        std::size_t uColourEvents;
        std::size_t uSidesEvents;
    } aCases[] = {
        {"user-only.xml", 1, 0, 1},
        {"all-but.xml", 2, 1, 0},  // colour: effects, then the adjustment set
        {"input-tray.xml", uTrayPasses, 0, 0},
        {"job-features.xml", 1, 0, 0},
        {"save-context.xml", 2, 0, 0},
        {"restricted-all-but.xml", 0, 0, 0},
    };
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(o.pszDocument);
        // The cases share one model and one pair of counters, so the counts start again before
        // each import.
        oColour.m_uCount = 0;
        oSides.m_uCount = 0;
        Import(o.pszDocument);
        // Not cumulative: each import withdraws the definitions of the one before. That holds as
        // long as the engine is not initialised, since the import would otherwise keep the old
        // ones.
        EXPECT_EQ(Services().GetAddedDefinitions().size(), o.uDefinitions);
        EXPECT_EQ(oColour.m_uCount, o.uColourEvents);
        EXPECT_EQ(oSides.m_uCount, o.uSidesEvents);
        for (const auto& po : Services().GetAddedDefinitions())
        {
            // The instance's request in a default restriction that keeps
            // the capabilities, as the join of the three single options.
            const ConstraintMkIIOptions& oOptions = po->GetConstraintOptions();
            EXPECT_NE(oOptions.GetConstraintMsgRequest().Get(), nullptr);
            EXPECT_TRUE(
                oOptions ==
                (ConstraintMkIIOptions(oOptions.GetConstraintMsgRequest()) |
                 ConstraintMkIIOptions(
                     ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION) |
                 ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL)));
        }
    }
}

// The conditions of one batch of definitions share their context sets (the
// job alone, and any job or special page) and their two plain options. The
// batch ends with its definitions taken; the next one makes its own.
TEST_F(CbrModelTest, ABatchsConditionsShareTheirContextSetsUntilItsDefinitionsAreTaken)
{
    CbrConstraintServices& oServices = Services().GetCbrConstraintServices();
    // Held as shared pointers on purpose: the old sets stay alive past the end of the batch, so
    // the address comparisons further down cannot meet a reused address.
    const SharedPtr<ContextSet> poJob = oServices.GetJobContexts();
    const SharedPtr<ContextSet> poAny = oServices.GetJobOrSpecialPageContexts();
    EXPECT_EQ(oServices.GetJobContexts().Get(), poJob.Get());
    EXPECT_EQ(oServices.GetJobOrSpecialPageContexts().Get(), poAny.Get());
    ASSERT_EQ(poJob->GetSize(), 1u);
    EXPECT_TRUE(poJob->Contains(FeatureIdWithContext()));
    EXPECT_TRUE(*poAny == ContextSet::AnyJobOrSpecialPage());
    const ConditionOptions& oNone = oServices.GetNoConditionOptions();
    const ConditionOptions& oUnspecified = oServices.GetUnspecifiedInSpecialPagesOptions();
    // Compared by address, because equal contents would not show that the object is shared.
    EXPECT_EQ(&oServices.GetNoConditionOptions(), &oNone);
    EXPECT_TRUE(oNone == ConditionOptions());
    EXPECT_TRUE(oUnspecified == ConditionOptions(ConditionOptions::USE_UNSPECIFIED));

    // Taking the definitions ends the batch, even when there are none. The sets asked for
    // afterwards must be new objects with the same contents.
    oServices.TakeAddedDefinitions();
    EXPECT_NE(oServices.GetJobContexts().Get(), poJob.Get());
    EXPECT_NE(oServices.GetJobOrSpecialPageContexts().Get(), poAny.Get());
    EXPECT_TRUE(*oServices.GetJobContexts() == *poJob);
    EXPECT_TRUE(*oServices.GetJobOrSpecialPageContexts() == *poAny);
    oServices.TakeAddedDefinitions();
}

TEST_F(CbrModelTest, MessagesAndReportWithTheirSeparators)
{
    setenv("LC_ALL", "C", 1);
    m_oModel.m_oStrings.SetStringForValue(kTwoSidedLong, u"Long");
    m_oModel.m_oStrings.SetStringForValue(kTwoSidedShort, u"Short");
    // A decoy: the expected text further down holds "[4173]" instead, so this name would show up
    // if the value's own name were used.
    m_oModel.m_oStrings.SetStringForValue(VAL_SAVE_CONTEXT_PUBLIC, u"PublicName");
    // Two values with one name, to check that the description writes a repeated name once.
    m_oModel.m_oStrings.SetStringForValue(VAL_PERSONAL_SAVED_PRINT, u"Same");
    m_oModel.m_oStrings.SetStringForValue(VAL_SAVED_PRINT, u"Same");

    std::vector<std::pair<CVString, CVString>> voReport;
    // Before any import the service holds its initial empty list, and the report must come back
    // empty rather than fail.
    Services().GetCbrReportForUi(voReport);
    EXPECT_TRUE(voReport.empty());

    setenv("TZ", "UTC", 1);
    tzset();
    m_oClock.Set(1799056800);  // Monday 10:00
    Import("applications.xml");
    // Refers into the list of this import and is used just until the next import replaces it.
    const SharedPtr<CbrInstance>& po = Services().GetCbrList().GetCbrInstance(0);
    const CVString sValues = u"[2959] Long, Short";
    const CVString sTimes = u"[3878] [2291]-[4142]/9AM-5PM";
    // Applications are written in the order of their run-time values.
    const FeatureId oApplications(FEAT_APPLICATIONS);
    // Application values get their ids at run time, and the description follows the order of those
    // ids, so the expected order is worked out here instead of being fixed.
    const bool fWordFirst = ValueId::GetValueIdForStringValue(oApplications, u"WINWORD") <
                            ValueId::GetValueIdForStringValue(oApplications, u"qdhost");
    const CVString sApplications =
        fWordFirst ? u"[2842] WINWORD, qdhost" : u"[2842] qdhost, WINWORD";
    // A message breaks its lines with "\r\n" throughout; the report below has "\r\r\n" between
    // times and applications.
    EXPECT_EQ(Services().GenerateMessage({po.StaticCast<IConstraintMsgRequest>()}),
              sValues + u"\r\n" + sTimes + u"\r\n" + sApplications);
    Services().GetCbrReportForUi(voReport);
    ASSERT_EQ(voReport.size(), 1u);
    EXPECT_EQ(voReport[0].second, sValues + u"\r\n" + sTimes + u"\r\r\n" + sApplications);

    // Outside the window the message leaves the times out.
    m_oClock.Set(1799056800 + 8 * 3600);
    Import("applications.xml");
    const SharedPtr<CbrInstance>& poLate = Services().GetCbrList().GetCbrInstance(0);
    // The application line goes as well, although the host has not changed: outside its window the
    // instance is not in force, so neither of its parts counts.
    EXPECT_EQ(Services().GenerateMessage({poLate.StaticCast<IConstraintMsgRequest>()}), sValues);
    unsetenv("TZ");
    tzset();

    // "public" is text 4173, never its name; equal names are written once.
    Import("save-context.xml");
    Services().GetCbrReportForUi(voReport);
    ASSERT_EQ(voReport.size(), 1u);
    EXPECT_EQ(voReport[0].second, u"[2959] Same, [4173]");

    // An all-but list keeps the applications that the others do not name.
    Import("all-but.xml");
    Services().GetCbrReportForUi(voReport);
    ASSERT_EQ(voReport.size(), 1u);
    // Sixteen characters: two for the line break, six for the id, one space and seven for WINWORD.
    // The plain line break shows that no times line stands before the applications.
    EXPECT_EQ(voReport[0].second.Right(16), CVString(u"\r\n[1721] WINWORD"));
    unsetenv("LC_ALL");
}

}  // namespace
