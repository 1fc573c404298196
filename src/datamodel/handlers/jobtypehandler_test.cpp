// The job type handler over a real data model: the job types offered for
// what the printer supports, and the hold-until times under a fixed clock in
// Berlin's zone, checked against the instants `date -d` gives for the same
// wall-clock times (12- and 24-hour clocks, 12 AM and 12 PM, a time of
// yesterday, the night the clocks go forward).
#include "datamodel/handlers/jobtypehandler.h"

#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "environment/operatingsystem.h"
#include "platform/paths/windowspath.h"
#include "platform/testing/fixedclock.h"
#include "support/scopedtimezone.h"
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/utctime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// Pairs the value with its feature, so the tables and expectations can be written as plain
// keywords.
ValueId V(const char16_t* pszFeature, const char16_t* pszKeyword)
{
    return ValueId(Kw(pszFeature), CVString(pszKeyword));
}

/// Product data of one model with the given entries ("KEY: value" lines).
void UseProduct(ProductData& oProduct, const std::string& sEntries)
{
    const CVString sFolder(u"C:\\JobTypeProducts");
    std::filesystem::path oPath;
    ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sFolder + u"\\jobs.map"), oPath), 0);
    std::filesystem::create_directories(oPath.parent_path());
    // The temporary stream is closed at the end of this statement, so the entries are on disk
    // before UpdateRegistryMappings is given the folder.
    std::ofstream(oPath, std::ios::binary) << "Model: Velkor Jobs\n" << sEntries;
    ProductData::ResetStaticsForTesting();
    oProduct.Initialize(nullptr, CVString(), ProductData::Unspecified, CVString());
    oProduct.UpdateRegistryMappings(sFolder, false);
    ASSERT_TRUE(oProduct.ValidateModelInfo(CVString(u"Jobs"), true));
}

/// The instant of a Berlin wall-clock time, as `date` reads it.
std::int64_t BerlinEpoch(const std::string& sWallClock)
{
    // TZ is set for this one command, so the answer does not depend on the zone of the machine or
    // of the test process. It also covers a clock change: 2026-03-28 14:30 and 2026-03-29 14:30
    // come out 23 hours apart.
    const toolrunner::ToolResult o =
        toolrunner::RunTool("TZ=Europe/Berlin date -d '" + sWallClock + "' +%s");
    EXPECT_EQ(o.iExitCode, 0) << "date (coreutils) must be installed";
    return std::stoll(o.sOutput);
}

/// A printer whose job features are a list of paths (keywords), with the
/// hold-until values and the product code given.
class JobFeaturesSource final : public DataSource
{
public:
    JobFeaturesSource(std::vector<std::vector<const char16_t*>> vvPaths,
                      std::vector<const char16_t*> vpszHolds = {}, const char16_t* pszProduct = u"")
        : m_vvPaths(std::move(vvPaths)), m_vpszHolds(std::move(vpszHolds)), m_pszProduct(pszProduct)
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // Each path starts again at the root and is declared level by level, the keyword first and
        // the step into it afterwards: {job-save-disposition, save-info, save-location} declares
        // job-save-disposition at the root, save-info below it and save-location below both.
        for (const std::vector<const char16_t*>& vPath : m_vvPaths)
        {
            FeatureIdWithContext oParent;
            for (const char16_t* psz : vPath)
            {
                FeatureIdList oList;
                oList.AddFeature(Kw(psz));
                oCaps.AddListOfFeaturesSupportedCapability(oParent, oList, true);
                oParent.PushSetting(Kw(psz));
            }
        }
        std::vector<ValueId> vo;
        for (const char16_t* psz : m_vpszHolds)
            vo.push_back(V(u"job-hold-until", psz));
        if (!vo.empty())
            oCaps.AddOptionsCapability(KwPath({u"job-hold-until"}), vo, false);
        FeatureIdList oProduct;
        oProduct.AddFeature(Kw(u"vdrv-printer-product-uid"));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oProduct, true);
        oInterfaces.GetDefaultSettings()
            ->GetStringFeature(KwPath({u"vdrv-printer-product-uid"}))
            .SetValue(CVString(m_pszProduct));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    // Only pointers are held, so the keywords and the product code must outlive the source, as the
    // string literals of the tests do.
    std::vector<std::vector<const char16_t*>> m_vvPaths;
    std::vector<const char16_t*> m_vpszHolds;
    const char16_t* m_pszProduct;
};

class JobTypeHandlerTest : public HandlersTest
{
protected:
    // Returns the job types in the order the model offers them. The default is checked here too,
    // so it is verified for each case, with EXPECT because ASSERT cannot stand in a function that
    // returns a value.
    std::vector<std::string> OfferedJobTypes(JobFeaturesSource& oSource)
    {
        std::unique_ptr<DataModelManager> poModel = NewModel();
        std::vector<DataSource*> vpo{&oSource};
        poModel->PopulateFromSourceData(vpo, true);
        std::vector<ValueId> vo;
        poModel->GetCapabilitiesManagerRef().GetOptions(KwPath({u"vdrv-job-type"}), vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(o.GetAsCpssString().ToUtf8());
        ValueId oDefault;
        poModel->GetDefaultSettingsRef()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .GetOptionValue(KwPath({u"vdrv-job-type"}), oDefault);
        EXPECT_EQ(oDefault, V(u"vdrv-job-type", u"normal-print"));
        return vs;
    }
};

// The lists are compared as vectors, so the order of the offered types counts as well as their
// presence. The case with a mailbox number expects save, the one with a save location saved-print,
// and the one with nothing below job-save-disposition personal-saved-print, unless the product is
// listed. The value indefinite gives hold-job where no-hold is the only other value, but not in
// the case with every feature.
TEST_F(JobTypeHandlerTest, TheJobTypesFollowTheSupportedJobFeatures)
{
    using Paths = std::vector<std::vector<const char16_t*>>;
    const struct
    {
        const char* pszCase;
        Paths vvPaths;
        std::vector<const char16_t*> vpszHolds;
        const char16_t* pszProduct;
        std::vector<std::string> vsOffered;
    } s_aCases[] = {
        {"nothing", {}, {}, u"", {"normal-print", "none"}},
        {"every feature",
         {{u"job-password"},
          {u"proof-print"},
          {u"job-hold-until-time"},
          {u"fax-out-col"},
          {u"job-save-disposition", u"save-info", u"save-location-mailbox-number"},
          {u"job-hold-until"},
          {u"job-print-with-saved-jobs"},
          {u"form-save"}},
         {u"personal-release", u"indefinite"},
         u"",
         {"normal-print", "none", "secure-print", "proof-print", "delayed-print", "fax", "save",
          "personal-print", "print-with", "create-background-form"}},
        {"save location",
         {{u"job-save-disposition", u"save-info", u"save-location"}},
         {},
         u"",
         {"normal-print", "none", "saved-print"}},
        {"saving without a place",
         {{u"job-save-disposition"}},
         {},
         u"",
         {"normal-print", "none", "personal-saved-print"}},
        {"saving without a place on a product that needs one",
         {{u"job-save-disposition"}},
         {},
         u"vk5315",
         {"normal-print", "none"}},
        {"holding indefinitely",
         {{u"job-hold-until"}},
         {u"indefinite", u"no-hold"},
         u"",
         {"normal-print", "none", "hold-job"}},
    };
    // The products whose saving needs a place, as the product data lists them.
    UseProduct(m_oProduct, "NOPERSONALSAVEDPRINTPRODUCTS: VK5310, VK5315\n");
    // The code vk5315 is the second entry of that list and in lower case here, so its case also
    // shows that the lookup copes with the blank after the comma and ignores letter case.
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszCase);
        Paths vvPaths = c.vvPaths;
        // Hold values go with a supported job-hold-until, so the path is added when a case gives
        // values without it. The string_view compares text; equal literals need not share one
        // pointer.
        if (!c.vpszHolds.empty() &&
            std::none_of(vvPaths.begin(), vvPaths.end(),
                         [](const auto& v) {
                             return v.size() == 1 && v[0] == std::u16string_view(u"job-hold-until");
                         }))
            vvPaths.push_back({u"job-hold-until"});
        JobFeaturesSource oSource(vvPaths, c.vpszHolds, c.pszProduct);
        const std::vector<std::string> vs = OfferedJobTypes(oSource);
        EXPECT_EQ(vs, c.vsOffered);
        for (const char* psz : {"sample-set", "print-and-save"})
            EXPECT_EQ(std::find(vs.begin(), vs.end(), psz), vs.end());
    }
}

// The source declares none of the three features looked up below, so finding them supported shows
// that populating the model added them.
TEST_F(JobTypeHandlerTest, ThePasswordAndTheMailboxBringTheirPrivateFeatures)
{
    JobFeaturesSource oSource(
        {{u"job-password"},
         {u"job-save-disposition", u"save-info", u"save-location-mailbox-number"}});
    std::unique_ptr<DataModelManager> poModel = NewModel();
    std::vector<DataSource*> vpo{&oSource};
    poModel->PopulateFromSourceData(vpo, true);
    ICapabilitiesIntegrator& oCaps = poModel->GetCapabilitiesManagerRef();
    for (const char16_t* psz :
         {u"vdrv-secure-saved-job", u"vdrv-job-password-override", u"vdrv-job-password-backup"})
        EXPECT_TRUE(oCaps.IsFeatureSupported(KwPath({psz}), false, true)) << CVString(psz).ToUtf8();
    // Starts as false, so a read that leaves it untouched fails the check instead of passing it.
    bool f = false;
    poModel->GetDefaultSettingsRef()
        .GetSettings(DEFAULT_SETTINGS_STANDARD)
        .GetBooleanValue(KwPath({u"vdrv-secure-saved-job"}), f);
    EXPECT_TRUE(f);
}

// The function is static, so no model is needed. On the 12-hour clock 7 PM becomes 19, 12 AM
// becomes 0 and 12 PM stays 12. On the 24-hour clock the flags do not count: 19 with AM stays 19
// and 7 with PM stays 7. The hours 25 and -3 lie outside 0 to 23 and become 0.
TEST(JobTypeHandlerHourTest, TwelveAmIsMidnightAndTheTwentyFourHourClockIgnoresAmPm)
{
    const struct
    {
        long lHour;
        bool fPm;
        bool fAm;
        bool fTwentyFour;
        long lExpected;
    } s_aCases[] = {
        {7, true, false, false, 19},  {12, false, true, false, 0},  {12, true, false, false, 12},
        {11, false, true, false, 11}, {0, false, true, false, 0},   {19, false, true, true, 19},
        {7, true, false, true, 7},    {25, false, false, false, 0}, {-3, false, true, false, 0},
    };
    for (const auto& c : s_aCases)
        EXPECT_EQ(
            JobTypeHandler::DelayHourOnTwentyFourHourClock(c.lHour, c.fPm, c.fAm, c.fTwentyFour),
            c.lExpected)
            << c.lHour
            << (c.fPm   ? " PM"
                : c.fAm ? " AM"
                        : "")
            << (c.fTwentyFour ? " (24h)" : "");
}

/// A model of a printer with delayed print and LAN fax, in Berlin, at a fixed
/// instant.
class HoldTimeTest : public HandlersTest
{
protected:
    // Hour, minute and AM/PM are declared twice, at the root for delayed print and below
    // fax-out-col for the fax, next to a hold time for each.
    HoldTimeTest()
        : m_oSource({{u"job-hold-until-time"},
                     {u"vdrv-delay-print-hour"},
                     {u"vdrv-delay-print-minute"},
                     {u"vdrv-delay-print-am-pm"},
                     {u"fax-out-col", u"job-hold-until-time"},
                     {u"fax-out-col", u"vdrv-lanfax-send"},
                     {u"fax-out-col", u"vdrv-lanfax-delay-hour"},
                     {u"fax-out-col", u"vdrv-lanfax-delay-minute"},
                     {u"fax-out-col", u"vdrv-lanfax-delay-am-pm"}})
    {
    }
    // The override is set through a static call and would outlast the test, so -1 takes back the 0
    // or 1 that a case has set.
    ~HoldTimeTest() override { OperatingSystem::OverrideTwentyFourHourClock(-1); }

    // Builds a new model on each call, so a table row does not start with the hold time of the row
    // before.
    void Populate()
    {
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    /// Older settings bring in an hour, a minute and an AM/PM value.
    void ImportDelay(const char16_t* pszHour, const char16_t* pszMinute, const char16_t* pszAmPm,
                     const char16_t* pszJobType)
    {
        // All four values are in place before the upgrade notification, because the hold time is
        // computed from the first three together and the job type decides whether it is kept.
        m_poModel->GetStringFeature(KwPath({u"vdrv-delay-print-hour"}))
            ->SetValue(CVString(pszHour));
        m_poModel->GetStringFeature(KwPath({u"vdrv-delay-print-minute"}))
            ->SetValue(CVString(pszMinute));
        m_poModel->GetOptionFeature(KwPath({u"vdrv-delay-print-am-pm"}))
            ->SetValue(V(u"vdrv-delay-print-am-pm", pszAmPm), true, false);
        m_poModel->GetOptionFeature(KwPath({u"vdrv-job-type"}))
            ->SetValue(V(u"vdrv-job-type", pszJobType), true, false);
        m_poModel->NotifyObservers();
        // The cast to a reference throws std::bad_cast if the model has another kind of upgrade
        // services. Only the hour is announced as upgraded, yet the expected times depend on the
        // minute and AM/PM as well.
        auto& oUpgrade =
            dynamic_cast<TranslatorUpgradeServices&>(m_poModel->GetUpgradeServicesRef());
        oUpgrade.AddUpgradeNotification(SETTINGS_CURRENT, KwPath({u"vdrv-delay-print-hour"}));
        oUpgrade.NotifyUpgradeObservers();
    }
    /// The hold time's instant; -1 when it is not specified.
    std::int64_t Hold(const FeatureIdWithContext& oPath = KwPath({u"job-hold-until-time"}))
    {
        UtcTime o;
        if (!m_poModel->GetDateTimeFeature(oPath)->GetValue(o,
                                                            FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return -1;
        return o.GetAsTime64();
    }
    // Notifying at once lets the handler move the time before the caller reads it back with Hold.
    void SetHold(std::int64_t t,
                 const FeatureIdWithContext& oPath = KwPath({u"job-hold-until-time"}))
    {
        UtcTime o;
        o.SetWithTime64(t);
        m_poModel->GetDateTimeFeature(oPath)->SetValue(o);
        m_poModel->NotifyObservers();
    }

    // Members are built in this order and destroyed in reverse: the zone is in force before the
    // source and the model exist, and it is given up after both are gone. The model also goes
    // before the source that populated it.
    testzone::ScopedTimeZone m_oZone{"Europe/Berlin"};
    JobFeaturesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

// At 12:30 the time 19:05 is still ahead and stays on the same day, while midnight, noon (half an
// hour past) and 07:05 fall on the next. In the last row, adding 24 hours to 14:30 on 28 March
// would give 15:30, as an hour is skipped that night; the expected 14:30 needs a step on the
// calendar.
TEST_F(HoldTimeTest, DelayFeaturesOfOlderSettingsGiveTheNextSuchTime)
{
    const struct
    {
        const char* pszNow;
        int iTwentyFour;
        const char16_t* pszHour;
        const char16_t* pszMinute;
        const char16_t* pszAmPm;
        const char* pszExpected;
    } s_aCases[] = {
        {"2026-06-10 12:30", 0, u"7", u"5", u"PM", "2026-06-10 19:05"},
        {"2026-06-10 12:30", 0, u"12", u"0", u"AM", "2026-06-11 00:00"},
        {"2026-06-10 12:30", 0, u"12", u"0", u"PM", "2026-06-11 12:00"},
        {"2026-06-10 12:30", 1, u"19", u"5", u"AM", "2026-06-10 19:05"},
        {"2026-06-10 12:30", 1, u"7", u"5", u"PM", "2026-06-11 07:05"},
        // The night the clocks go forward: the wall-clock hour is kept.
        {"2026-03-28 15:00", 1, u"14", u"30", u"PM", "2026-03-29 14:30"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszExpected);
        platform::FixedClock oClock(BerlinEpoch(c.pszNow));
        OperatingSystem::OverrideTwentyFourHourClock(c.iTwentyFour);
        Populate();
        ImportDelay(c.pszHour, c.pszMinute, c.pszAmPm, u"delayed-print");
        EXPECT_EQ(Hold(), BerlinEpoch(c.pszExpected));
    }
}

// 19:05 is a valid time still ahead of 12:30, so it is the job type that leaves the hold time
// unspecified.
TEST_F(HoldTimeTest, DelayFeaturesOfANormalJobLeaveNoHoldTime)
{
    platform::FixedClock oClock(BerlinEpoch("2026-06-10 12:30"));
    OperatingSystem::OverrideTwentyFourHourClock(1);
    Populate();
    ImportDelay(u"19", u"5", u"AM", u"normal-print");
    EXPECT_EQ(Hold(), -1);
}

// The time of day is kept and the date moves. Yesterday's 14:30 becomes today's when it is 12:30,
// but tomorrow's when it is 15:00. Tomorrow's 09:00 is 18 hours ahead of 15:00 and stays. The last
// row moves by two calendar days, which are 47 hours because of the clock change.
TEST_F(HoldTimeTest, AHoldTimeOutsideTheNextDayMovesToItsNextOccurrence)
{
    const struct
    {
        const char* pszNow;
        const char* pszHold;
        const char* pszExpected;
    } s_aCases[] = {
        {"2026-06-10 12:30", "2026-06-09 14:30", "2026-06-10 14:30"},
        {"2026-06-10 15:00", "2026-06-09 14:30", "2026-06-11 14:30"},
        {"2026-06-10 15:00", "2026-06-11 09:00", "2026-06-11 09:00"},
        {"2026-03-28 15:00", "2026-03-27 14:30", "2026-03-29 14:30"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszHold);
        platform::FixedClock oClock(BerlinEpoch(c.pszNow));
        Populate();
        SetHold(BerlinEpoch(c.pszHold));
        EXPECT_EQ(Hold(), BerlinEpoch(c.pszExpected));
        // The fax keeps its hold time below fax-out-col; setting it in the same model checks that
        // the rule holds for both.
        SetHold(BerlinEpoch(c.pszHold), KwPath({u"fax-out-col", u"job-hold-until-time"}));
        EXPECT_EQ(Hold(KwPath({u"fax-out-col", u"job-hold-until-time"})),
                  BerlinEpoch(c.pszExpected));
    }
}

}  // namespace
}  // namespace handlerstest
