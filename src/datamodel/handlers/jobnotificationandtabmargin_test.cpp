// The job notification handler (preferences through the user's registry:
// missing values read as enabled, changes stored only while the switch is
// on, a round trip into the next data model) and the bypass tab margin
// handler (its features and the margin choice by units).
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/handlers/bypassmediatypeimageshifthandler.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/handlers/jobnotificationhandler.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "environment/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// Builds a path of a single setting, which places the feature directly under the job, where the
// features in these tests are offered.
FeatureIdWithContext P(const char16_t* psz)
{
    FeatureIdWithContext o;
    o.PushSetting(Kw(psz));
    return o;
}

ValueId V(const char16_t* pszFeature, const char16_t* pszKeyword)
{
    return ValueId(Kw(pszFeature), CVString(pszKeyword));
}

/// A printer that supports the given job-level features.
class JobFeaturesSource final : public DataSource
{
public:
    // Only the pointers are kept, so the names have to outlive the source; the tests pass string
    // literals.
    explicit JobFeaturesSource(std::vector<const char16_t*> vpsz) : m_vpsz(std::move(vpsz)) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        FeatureIdList o;
        for (const char16_t* psz : m_vpsz)
            o.AddFeature(Kw(psz));
        oInterfaces.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), o, true);
    }
    // Left empty so that the source contributes capabilities only. Values the tests read come from
    // the handlers, the registry or the tests' own changes.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    std::vector<const char16_t*> m_vpsz;
};

class JobNotificationTest : public HandlersTest
{
protected:
    // Offers either the notification feature or just `copies`, an unrelated feature, so the second
    // model is populated normally and lacks only the notification. The source is kept in the
    // fixture because the model is given a raw pointer to it.
    std::unique_ptr<DataModelManager> Populate(bool fNotification)
    {
        m_poSource = std::make_unique<JobFeaturesSource>(
            fNotification ? std::vector<const char16_t*>{u"vdrv-job-notification"}
                          : std::vector<const char16_t*>{u"copies"});
        std::unique_ptr<DataModelManager> po = NewModel();
        std::vector<DataSource*> vpo{m_poSource.get()};
        po->PopulateFromSourceData(vpo, true);
        return po;
    }
    // Gives "-" for a setting that is not specified, so a comparison can tell a missing value from
    // a wrong one.
    static std::string Read(DataModelManager& o, const char16_t* psz)
    {
        ValueId v;
        if (o.GetCurrentSettingsRef().GetOptionValue(P(psz), v) != SETTING_SPECIFIED)
            return "-";
        return v.GetAsCpssString().ToUtf8();
    }
    // Asks first whether the value exists. A boolean read alone could not tell a value that was
    // never stored from one stored as true, and the tests depend on that difference.
    static std::string Stored(const char16_t* pszName)
    {
        const User oUser(CVString(u"PrinterDriver"));
        if (!oUser.DoesUserDataExistInRegistry(CVString(u"JobTracker"), CVString(pszName), true,
                                               false))
            return "missing";
        return oUser.GetUserDataBooleanFromRegistry(CVString(u"JobTracker"), CVString(pszName),
                                                    true, true)
                   ? "true"
                   : "false";
    }
    // Notifies after every single change, so the handler has dealt with one setting, the switch
    // for instance, before the next one is changed.
    static void Set(DataModelManager& o, const char16_t* pszFeature, const char16_t* pszValue)
    {
        o.GetOptionFeature(P(pszFeature))->SetValue(V(pszFeature, pszValue), true, false);
        o.NotifyObservers();
    }

    std::unique_ptr<JobFeaturesSource> m_poSource;
};

// Needs a registry without these values at the start: the first four reads expect the enabled
// default and the later checks expect "missing".
TEST_F(JobNotificationTest, MissingValuesReadAsEnabledAndChangesAreStoredWhileTheSwitchIsOn)
{
    std::unique_ptr<DataModelManager> po = Populate(true);
    EXPECT_EQ(Read(*po, u"vdrv-notify-for-completed-jobs"), "notify-for-completed-jobs-enable");
    EXPECT_EQ(Read(*po, u"vdrv-notify-for-other-jobs"), "notify-for-other-jobs-enable");
    EXPECT_EQ(Read(*po, u"vdrv-notification-alert-tone"), "notification-alert-tone-enable");
    EXPECT_EQ(Read(*po, u"vdrv-display-link-to-online-help"), "display-link-to-online-help-enable");

    // Switch off: a change stays in the settings only.
    Set(*po, u"vdrv-job-notification", u"vdrv-notification-off");
    Set(*po, u"vdrv-notify-for-other-jobs", u"notify-for-other-jobs-disable");
    EXPECT_EQ(Stored(u"NotifyOnOtherJobs"), "missing");

    // Switch on: the next changes are stored.
    Set(*po, u"vdrv-job-notification", u"vdrv-notification-on");
    Set(*po, u"vdrv-notification-alert-tone", u"notification-alert-tone-disable");
    // Enabled first on purpose. The setting was already disabled while the switch was off, so
    // disabling it again would be no change; the detour makes the next line a real one that gets
    // stored.
    Set(*po, u"vdrv-notify-for-other-jobs", u"notify-for-other-jobs-enable");
    Set(*po, u"vdrv-notify-for-other-jobs", u"notify-for-other-jobs-disable");
    EXPECT_EQ(Stored(u"PlaySound"), "false");
    EXPECT_EQ(Stored(u"NotifyOnOtherJobs"), "false");
    // Never changed in this test, so nothing may be stored for it: turning the switch on does not
    // write out the preferences that were left alone.
    EXPECT_EQ(Stored(u"NotifyOnCompletedJobs"), "missing");

    // The next data model reads them back.
    std::unique_ptr<DataModelManager> poNext = Populate(true);
    // This model has received no changes of its own, so the two disabled values can only have come
    // through the registry, while the third, never stored, reads as enabled again.
    EXPECT_EQ(Read(*poNext, u"vdrv-notification-alert-tone"), "notification-alert-tone-disable");
    EXPECT_EQ(Read(*poNext, u"vdrv-notify-for-other-jobs"), "notify-for-other-jobs-disable");
    EXPECT_EQ(Read(*poNext, u"vdrv-notify-for-completed-jobs"), "notify-for-completed-jobs-enable");
}

TEST_F(JobNotificationTest, WithoutJobNotificationNoPreferenceIsOfferedOrStored)
{
    std::unique_ptr<DataModelManager> po = Populate(false);
    EXPECT_FALSE(po->GetCapabilitiesManagerRef().IsFeatureSupported(
        P(u"vdrv-notify-for-other-jobs"), false, true));
    // The value is set although the feature is not offered, which shows that the registry stays
    // untouched even when a change does happen.
    Set(*po, u"vdrv-notify-for-other-jobs", u"notify-for-other-jobs-disable");
    EXPECT_EQ(Stored(u"NotifyOnOtherJobs"), "missing");
}

TEST_F(JobNotificationTest, TheTabMarginFeaturesAndTheMarginChoice)
{
    // Without a bypass tray media type nothing is added.
    EXPECT_FALSE(Populate(false)->GetCapabilitiesManagerRef().IsFeatureSupported(
        P(u"vdrv-tab-image-margin-shift"), false, true));

    // Set up by hand because Populate offers only its two fixed features, and the tab margin
    // features depend on the bypass tray media type.
    m_poSource = std::make_unique<JobFeaturesSource>(
        std::vector<const char16_t*>{u"vdrv-bypass-tray-media-type"});
    std::unique_ptr<DataModelManager> po = NewModel();
    std::vector<DataSource*> vpo{m_poSource.get()};
    po->PopulateFromSourceData(vpo, true);
    CapabilitiesManager& oCaps = po->GetCapabilitiesManagerRef();
    EXPECT_TRUE(oCaps.IsFeatureSupported(P(u"vdrv-tab-image-margin-shift"), false, true));
    Dimension oMin;
    Dimension oMax;
    ASSERT_TRUE(oCaps.GetDimensionRange(P(u"vdrv-tab-image-margin-shift"), oMin, oMax));
    EXPECT_DOUBLE_EQ(oMax.GetDoubleValue(Dimension::UNITS_MILLIMETERS), 15.0);
    // Starts at 0, so the expected 3 has to come from the default settings and cannot be left over
    // from the variable itself.
    std::uint32_t iCount = 0;
    po->GetDefaultSettingsRef()
        .GetSettings(DEFAULT_SETTINGS_STANDARD)
        .GetIntegerValue(P(u"vdrv-tab-media-order-count"), iCount);
    EXPECT_EQ(iCount, 3u);

    // The choice depends on the margin and the units shown. A margin of 0 is "none" in either
    // unit; half an inch, 0.5 in or 12.7 mm, is the preset of its unit; 0.6 in and 12.8 mm match
    // no preset and become "custom".
    const struct
    {
        double dValue;
        Dimension::UnitsEnum eUnit;
        tagValueEnum eShown;
        const char* pszChoice;
    } s_aCases[] = {
        {0, Dimension::UNITS_MILLIMETERS, PageSizeDictionaryEntry::s_eUnitsInches, "none"},
        {0, Dimension::UNITS_MILLIMETERS, PageSizeDictionaryEntry::s_eUnitsMillimeters, "none"},
        {0.5, Dimension::UNITS_INCHES, PageSizeDictionaryEntry::s_eUnitsInches, "inches"},
        {0.6, Dimension::UNITS_INCHES, PageSizeDictionaryEntry::s_eUnitsInches, "custom"},
        {12.7, Dimension::UNITS_MILLIMETERS, PageSizeDictionaryEntry::s_eUnitsMillimeters, "mm"},
        {12.8, Dimension::UNITS_MILLIMETERS, PageSizeDictionaryEntry::s_eUnitsMillimeters,
         "custom"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(std::to_string(c.dValue));
        // The units are set before the margin so that they are in place when the margin change is
        // handled.
        po->GetOptionFeature(P(u"vdrv-tab-image-shift-units"))
            ->SetValue(ValueId(c.eShown), true, false);
        // Moves the margin away first so that the value under test arrives as a change. The second
        // case needs this: the margin is already 0 from the first, so it goes to 1 mm and back to
        // 0.
        po->GetDimensionFeature(P(u"vdrv-tab-image-margin-shift"))
            ->SetValue(Dimension(c.dValue + 1, c.eUnit));
        // Delivers the detour on its own; with a single notification at the end the two writes
        // could not be seen as separate changes.
        po->NotifyObservers();
        po->GetDimensionFeature(P(u"vdrv-tab-image-margin-shift"))
            ->SetValue(Dimension(c.dValue, c.eUnit));
        po->NotifyObservers();
        EXPECT_EQ(Read(*po, u"vdrv-priv-ui-bypass-tab-margin"),
                  std::string("vdrv-priv-ui-bypass-tab-margin-") + c.pszChoice);
    }
}

}  // namespace
}  // namespace handlerstest
