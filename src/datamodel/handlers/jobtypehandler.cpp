/*
 * Works out which job types a product can offer, and keeps the hold times of print jobs and faxes
 * in step with the hour, minute and AM/PM settings. IntegrateSourceData derives the job types and
 * related features from the capabilities. The register methods subscribe to changes in the default
 * or current settings; ProcessNotification sorts a bundle into flags and runs UpdateHoldTime or
 * HoldTimeFromDelay on the matching settings. Those two take the hold-time observers off and put
 * them back around their writes. The pointers saved by the entry methods are shared state, and the
 * registering helpers need the observer pointer set beforehand.
 */
#include "datamodel/handlers/jobtypehandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/operatingsystem.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/utctime.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

using namespace DataModelIds;
constexpr auto kAssert = FeatureRef::UNSUPPORTED_FEATURE_ASSERT;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;
constexpr double s_dRounding = 0.499999;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

// The keywords run from the enclosing feature to the innermost one, as in fax-out-col followed by
// job-hold-until-time for the hold time inside the fax settings.
FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

ValueId V(FeatureKeyword oFeature, const char16_t* pszKeyword)
{
    return ValueId(F(oFeature), CVString(pszKeyword));
}

ValueId JobType(const char16_t* psz)
{
    return V(u"vdrv-job-type", psz);
}

// Ends in the same feature as FaxHold, so LeafIs cannot tell the two apart; compare the whole path
// where the difference matters.
FeatureIdWithContext JobHold()
{
    return P({u"job-hold-until-time"});
}
FeatureIdWithContext FaxHold()
{
    return P({u"fax-out-col", u"job-hold-until-time"});
}

/// The hour, minute and AM/PM of one hold time, the fax's send option.
struct DelayGroup
{
    FeatureIdWithContext oHour;
    FeatureIdWithContext oMinute;
    FeatureIdWithContext oAmPm;
};

DelayGroup PrintDelay()
{
    return {P({u"vdrv-delay-print-hour"}), P({u"vdrv-delay-print-minute"}),
            P({u"vdrv-delay-print-am-pm"})};
}
DelayGroup FaxDelay()
{
    return {P({u"fax-out-col", u"vdrv-lanfax-delay-hour"}),
            P({u"fax-out-col", u"vdrv-lanfax-delay-minute"}),
            P({u"fax-out-col", u"vdrv-lanfax-delay-am-pm"})};
}
FeatureIdWithContext FaxSend()
{
    return P({u"fax-out-col", u"vdrv-lanfax-send"});
}

// Ignores the enclosing features and looks at the path's own setting alone, which may match any
// keyword in the list. The job itself and settings that are not a FeatureId give false.
bool LeafIs(const SettingIdWithContext& oPath, std::initializer_list<FeatureKeyword> aoKeywords)
{
    if (oPath.IsFeatJob())
        return false;
    const auto* po = dynamic_cast<const FeatureId*>(&oPath.GetSetting());
    if (po == nullptr)
        return false;
    return std::any_of(aoKeywords.begin(), aoKeywords.end(),
                       [&](FeatureKeyword oKeyword)
                       { return po->GetFeatureEnum() == oKeyword.eFeature; });
}

/// A whole number from the text of an hour or minute.
long WholeNumber(const CVString& sText)
{
    return Number(sText, false).GetLongValue(s_dRounding);
}

/// Holds the delivery of notifications for a scope, whatever leaves it.
class MassSetHold
{
public:
    explicit MassSetHold(FeatureServices& oServices) : m_oServices(oServices)
    {
        m_oServices.BeginMassSet();
    }
    // A copy would call EndMassSet a second time for a single BeginMassSet.
    MassSetHold(const MassSetHold&) = delete;
    MassSetHold& operator=(const MassSetHold&) = delete;
    ~MassSetHold() { m_oServices.EndMassSet(); }

private:
    FeatureServices& m_oServices;
};

}  // namespace

// The pointer is stored first because both helpers dereference it without a test. Passing false
// selects the default settings.
void JobTypeHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    RegisterDelayTimeUpgradeObservers(false);
    RegisterHoldTimeObservers(false);
}

// Sets the same pointer as IntegrateSourceData but adds no capabilities, which is enough for
// ProcessNotification to reach the default settings.
void JobTypeHandler::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void JobTypeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Has to be set before the two helpers run, as they use it without a null test.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    AddJobTypes();
    AddJobFeatures();
}

void JobTypeHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    RegisterDelayTimeUpgradeObservers(true);
    RegisterHoldTimeObservers(true);
    // A second look at the job's hold time, kept while the others come and go.
    oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, JobHold(),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

// ProcessNotification reaches the current settings through this pointer and skips its work on them
// while it is null.
void JobTypeHandler::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

// Nothing is filled in here; the current hold times are adjusted from ProcessNotification.
void JobTypeHandler::UpdateCurrentSettings(FeatureServices& /*oServices*/) {}

// Covers the inputs of HoldTimeFromDelay. The list has to agree with the keywords
// ProcessNotification tests, since a feature registered here but not tested there would be
// ignored. Unlike the hold-time observers, these stay registered while a hold time is written.
void JobTypeHandler::RegisterDelayTimeUpgradeObservers(bool fCurrent)
{
    const SettingsEnum eSettings = fCurrent ? SETTINGS_CURRENT : SETTINGS_DEFAULT;
    const DelayGroup oPrint = PrintDelay();
    const DelayGroup oFax = FaxDelay();
    for (const FeatureIdWithContext& o : {oPrint.oHour, oPrint.oMinute, oPrint.oAmPm, FaxSend(),
                                          oFax.oHour, oFax.oMinute, oFax.oAmPm})
        m_poDataModelObserverInterfaces->RegisterUpgradeObserver(*this, eSettings, o,
                                                                 OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Registers the pair that UnregisterHoldTimeObservers removes, so keep the paths, change id and
// priority of the two methods alike.
void JobTypeHandler::RegisterHoldTimeObservers(bool fCurrent)
{
    const SettingsEnum eSettings = fCurrent ? SETTINGS_CURRENT : SETTINGS_DEFAULT;
    for (const FeatureIdWithContext& o : {JobHold(), FaxHold()})
        m_poDataModelObserverInterfaces->RegisterObserver(
            *this, eSettings, o, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
            OBSERVER_PRIORITY_FEATURE_SYNC);
}

void JobTypeHandler::UnregisterHoldTimeObservers(bool fCurrent)
{
    // Lets callers unregister without testing the pointer; they do have to test it before
    // registering again.
    if (m_poDataModelObserverInterfaces == nullptr)
        return;
    const SettingsEnum eSettings = fCurrent ? SETTINGS_CURRENT : SETTINGS_DEFAULT;
    for (const FeatureIdWithContext& o : {JobHold(), FaxHold()})
        m_poDataModelObserverInterfaces->UnregisterObserver(
            *this, eSettings, o, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
            OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Collects the types in vo and offers them as one list; normal-print and none are included
// whatever the product supports. For example, if the tests below find just job-password and
// job-save-disposition with a save-location but no mailbox number, the list is normal-print, none,
// secure-print and saved-print.
void JobTypeHandler::AddJobTypes()
{
    ICapabilitiesIntegrator& oCaps =
        m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator();
    const auto Supported = [&oCaps](std::initializer_list<FeatureKeyword> aoKeywords)
    { return oCaps.IsFeatureSupported(P(aoKeywords), true, true); };

    FeatureIdList oJobType;
    oJobType.AddFeature(F(u"vdrv-job-type"));
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJobType, true);

    std::vector<ValueId> vo{JobType(u"normal-print"), JobType(u"none")};
    if (Supported({u"job-password"}))
        vo.push_back(JobType(u"secure-print"));
    if (Supported({u"proof-print"}))
        vo.push_back(JobType(u"proof-print"));
    if (Supported({u"job-hold-until-time"}))
        vo.push_back(JobType(u"delayed-print"));
    if (Supported({u"fax-out-col"}))
        vo.push_back(JobType(u"fax"));
    // At most one saving type is offered, tried in this order: a mailbox number gives save,
    // otherwise a save location gives saved-print, otherwise personal-saved-print is added unless
    // the product is listed as an exception.
    if (Supported({u"job-save-disposition"}))
    {
        if (Supported({u"job-save-disposition", u"save-info", u"save-location-mailbox-number"}))
            vo.push_back(JobType(u"save"));
        else if (Supported({u"job-save-disposition", u"save-info", u"save-location"}))
            vo.push_back(JobType(u"saved-print"));
        else
        {
            CVString sProduct;
            // GetDefaultSettings hands over an owned list, and the temporary lives until the end
            // of this statement, so the chain must not be split without keeping the list in a
            // variable.
            m_poSourceDataIntegratorInterfaces->GetDefaultSettings()
                ->GetStringFeature(P({u"vdrv-printer-product-uid"}))
                .GetDefaultValue(sProduct, kAccept);
            // Without product data no product counts as listed, so personal-saved-print is
            // offered.
            const bool fListed = m_poProductData != nullptr &&
                                 m_poProductData->IsProductCodeListed(
                                     CVString(s_pszNoPersonalSavedPrintProductsKey), sProduct);
            if (!fListed)
                vo.push_back(JobType(u"personal-saved-print"));
        }
    }
    if (Supported({u"job-hold-until"}))
    {
        std::vector<ValueId> voHolds;
        oCaps.GetOptions(P({u"job-hold-until"}), voHolds);
        const auto Has = [&voHolds](const char16_t* psz) {
            return std::find(voHolds.begin(), voHolds.end(), V(u"job-hold-until", psz)) !=
                   voHolds.end();
        };
        // personal-release takes precedence: a product with both options gets personal-print and
        // not hold-job, and one with neither gets no type from this block.
        if (Has(u"personal-release"))
            vo.push_back(JobType(u"personal-print"));
        else if (Has(u"indefinite"))
            vo.push_back(JobType(u"hold-job"));
    }
    if (Supported({u"job-print-with-saved-jobs"}))
        vo.push_back(JobType(u"print-with"));
    if (Supported({u"form-save"}))
        vo.push_back(JobType(u"create-background-form"));
    oCaps.AddOptionsCapability(P({u"vdrv-job-type"}), vo, false);

    // normal-print is added to vo unconditionally, so the default is among the offered options.
    m_poSourceDataIntegratorInterfaces->GetDefaultSettings()
        ->GetOptionFeature(P({u"vdrv-job-type"}))
        .SetValue(JobType(u"normal-print"), true, false);
}

void JobTypeHandler::AddJobFeatures()
{
    ICapabilitiesIntegrator& oCaps =
        m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator();
    // The same answer decides below whether vdrv-secure-saved-job is listed and whether it gets
    // its default, so the default is set just where the feature is offered.
    const bool fMailbox = oCaps.IsFeatureSupported(
        P({u"job-save-disposition", u"save-info", u"save-location-mailbox-number"}), true, true);
    FeatureIdList oList;
    if (fMailbox)
        oList.AddFeature(F(u"vdrv-secure-saved-job"));
    if (oCaps.IsFeatureSupported(P({u"job-password"}), true, true))
    {
        oList.AddFeature(F(u"vdrv-job-password-override"));
        oList.AddFeature(F(u"vdrv-job-password-backup"));
    }
    // Without a mailbox number and without job-password the list is empty, and no capability is
    // added.
    if (oList.GetNumberOfFeatures() > 0)
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
    if (fMailbox)
        m_poSourceDataIntegratorInterfaces->GetDefaultSettings()
            ->GetBooleanFeature(P({u"vdrv-secure-saved-job"}))
            .SetValue(true);
}

// Works in two passes. The first marks what changed; the second runs one update per flag, however
// many changes set it. A bundle with a new hour, minute and AM/PM for the current print delay
// therefore leads to a single HoldTimeFromDelay(true, o, false), after all three values are in
// place, provided the job's hold time did not change too.
void JobTypeHandler::ProcessNotification(const INotification& oNotification,
                                         std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle())
        return;
    // [current, default] for each: the job's hold time, another hold time,
    // the print delay, the fax delay.
    bool afJob[2] = {};
    bool afOther[2] = {};
    bool afDelay[2] = {};
    bool afFax[2] = {};
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        // The full path type is needed because IsEqual further down separates the job's own hold
        // time from one inside another feature. Changes with another kind of path are skipped.
        const auto* poPath =
            dynamic_cast<const FeatureIdWithContext*>(&poChange->GetSettingIdWithContext());
        if (poPath == nullptr)
            continue;
        // Whatever does not come from the current settings is counted as a default change.
        const int i =
            poChange->GetSettingsInstanceId().GetSettingsEnum() == SETTINGS_CURRENT ? 0 : 1;
        if (LeafIs(*poPath, {u"vdrv-delay-print-hour", u"vdrv-delay-print-minute",
                             u"vdrv-delay-print-am-pm"}))
            afDelay[i] = true;
        else if (LeafIs(*poPath, {u"vdrv-lanfax-send", u"vdrv-lanfax-delay-hour",
                                  u"vdrv-lanfax-delay-minute", u"vdrv-lanfax-delay-am-pm"}))
            afFax[i] = true;
        else if (LeafIs(*poPath, {u"job-hold-until-time"}))
            (poPath->IsEqual(JobHold()) ? afJob : afOther)[i] = true;
    }

    const auto Current = [this](auto fnAction)
    {
        if (m_poFeatureServices == nullptr)
            return;
        // Declared before the list on purpose to be kept in this order: locals are destroyed in
        // reverse, so the list is released before EndMassSet runs.
        const MassSetHold oHold(*m_poFeatureServices);
        const std::unique_ptr<ListOfFeaturesRef> po = m_poFeatureServices->GetFeatures();
        fnAction(*po);
    };
    // Works on the default settings directly, with no mass set around the action.
    const auto Default = [this](auto fnAction)
    {
        if (m_poSourceDataIntegratorInterfaces == nullptr)
            return;
        const std::unique_ptr<ListOfFeaturesRef> po =
            m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
        fnAction(*po);
    };
    if (afJob[0])
        Current([this](ListOfFeaturesRef& o) { UpdateHoldTime(true, o, false); });
    if (afOther[0])
        Current([this](ListOfFeaturesRef& o) { UpdateHoldTime(true, o, true); });
    if (afJob[1])
        Default([this](ListOfFeaturesRef& o) { UpdateHoldTime(false, o, false); });
    if (afOther[1])
        Default([this](ListOfFeaturesRef& o) { UpdateHoldTime(false, o, true); });
    // A hold time changed in the same bundle wins over the delay settings and is not recomputed
    // from them. The test is made per settings instance, so a changed default hold time does not
    // hold back an update of the current one.
    if (afDelay[0] && !afJob[0])
        Current([this](ListOfFeaturesRef& o) { HoldTimeFromDelay(true, o, false); });
    if (afFax[0] && !afOther[0])
        Current([this](ListOfFeaturesRef& o) { HoldTimeFromDelay(true, o, true); });
    if (afDelay[1] && !afJob[1])
        Default([this](ListOfFeaturesRef& o) { HoldTimeFromDelay(false, o, false); });
    if (afFax[1] && !afOther[1])
        Default([this](ListOfFeaturesRef& o) { HoldTimeFromDelay(false, o, true); });
}

// Adjusts a hold time that was set directly, whereas HoldTimeFromDelay builds one from its parts.
// fCurrent must name the same settings that oSettings was taken from, or the wrong observers would
// be switched off.
void JobTypeHandler::UpdateHoldTime(bool fCurrent, ListOfFeaturesRef& oSettings, bool fFax)
{
    // Takes off the observers of both the job's and the fax's hold time, whichever is being
    // written. An early return added between here and the registration at the end would leave them
    // off.
    UnregisterHoldTimeObservers(fCurrent);
    DateTimeFeatureRef oHold = oSettings.GetDateTimeFeature(fFax ? FaxHold() : JobHold());
    UtcTime t;
    // The order of the two conditions matters: a time that could not be read is neither adjusted
    // nor written back.
    if (oHold.GetValue(t, kAssert) && t.EnsureTimeIsWithinOneDayAfterCurrentTime())
        oHold.SetValue(t);
    if (m_poDataModelObserverInterfaces != nullptr)
        RegisterHoldTimeObservers(fCurrent);
}

// Converts an hour from a twelve-hour clock: 3 PM gives 15, 12 PM stays 12 and 12 AM gives 0. On a
// twenty-four-hour clock the hour is returned as it is, and AM and PM are ignored.
long JobTypeHandler::DelayHourOnTwentyFourHourClock(long lHour, bool fPm, bool fAm,
                                                    bool fTwentyFourHourClock)
{
    if (fTwentyFourHourClock)
        return lHour;
    if (fPm && lHour < 12)
        lHour += 12;
    // 12 AM is the first hour of the day.
    else if (fAm && lHour == 12)
        lHour = 0;
    // The cast turns a negative number into a very large one, so a single comparison covers both
    // ends of the range: 25 becomes 0, and so does an hour that is still negative here.
    if (static_cast<unsigned long>(lHour) >= 24)
        lHour = 0;
    return lHour;
}

// Builds the hold time of the job or the fax from its separate settings. For example, 3, 30 and PM
// on a twelve-hour clock become tm_hour 15, tm_min 30 and tm_sec 0 in local time. The time is
// written first and then marked unspecified if the job or fax is not set to be delayed.
void JobTypeHandler::HoldTimeFromDelay(bool fCurrent, ListOfFeaturesRef& oSettings, bool fFax)
{
    const DelayGroup oGroup = fFax ? FaxDelay() : PrintDelay();
    DateTimeFeatureRef oHold = oSettings.GetDateTimeFeature(fFax ? FaxHold() : JobHold());
    UnregisterHoldTimeObservers(fCurrent);

    CVString sHour;
    CVString sMinute;
    ValueId oAmPm;
    oSettings.GetStringFeature(oGroup.oHour).GetValue(sHour, kAssert);
    oSettings.GetStringFeature(oGroup.oMinute).GetValue(sMinute, kAssert);
    oSettings.GetOptionFeature(oGroup.oAmPm).GetValue(oAmPm, kAssert);
    // A value id is made from its feature as well as its keyword, so the AM and PM to compare with
    // must be built from the feature of the same group that was read.
    const FeatureId oAmPmFeature =
        fFax ? F(u"vdrv-lanfax-delay-am-pm") : F(u"vdrv-delay-print-am-pm");
    // If the setting matches neither PM nor AM, both flags are false and an hour from 0 to 23
    // passes through unchanged.
    const long lHour = DelayHourOnTwentyFourHourClock(
        WholeNumber(sHour), oAmPm == ValueId(oAmPmFeature, CVString(u"PM")),
        oAmPm == ValueId(oAmPmFeature, CVString(u"AM")),
        OperatingSystem::UsesTwentyFourHourClock());
    UtcTime t;
    // The settings hold no date, so the date fields of t are kept and just the hour, minute and
    // second are replaced. EnsureTimeIsWithinOneDayAfterCurrentTime then gets to adjust the
    // result. Its return value is not used here: the time is written either way, unlike in
    // UpdateHoldTime.
    std::tm tmLocal = t.GetTimeInCurrentTimeZone();
    tmLocal.tm_hour = static_cast<int>(lHour);
    tmLocal.tm_min = static_cast<int>(WholeNumber(sMinute));
    tmLocal.tm_sec = 0;
    t.SetWithTmStructInCurrentTimeZone(tmLocal);
    t.EnsureTimeIsWithinOneDayAfterCurrentTime();
    oHold.SetValue(t);

    // Comes after SetValue, so that this step has the last word on whether the hold time is
    // specified.
    if (fFax)
    {
        ValueId oSend;
        const bool fRead = oSettings.GetOptionFeature(FaxSend()).GetValue(oSend, kAssert);
        // A send option that cannot be read is treated like one other than lanfax-send-at, and the
        // hold time is cleared.
        if ((!fRead || oSend != V(u"vdrv-lanfax-send", u"lanfax-send-at")) && oHold.IsSpecified())
            oHold.SetIsSpecified(false, false);
    }
    else
    {
        ValueId oType;
        // An unreadable job type works the other way round from the fax: the hold time stays as
        // written, and it is cleared just when the type was read and is not delayed-print.
        if (oSettings.GetOptionFeature(P({u"vdrv-job-type"})).GetValue(oType, kAssert) &&
            oType != JobType(u"delayed-print") && oHold.IsSpecified())
            oHold.SetIsSpecified(false, false);
    }
    // Registering dereferences the pointer, while the unregistering call above accepts null, so
    // the test is needed here.
    if (m_poDataModelObserverInterfaces != nullptr)
        RegisterHoldTimeObservers(fCurrent);
}
