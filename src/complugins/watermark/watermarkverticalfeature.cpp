// The watermark feature: the store listed as the options of vdrv-watermark,
// the selection kept consistent with the store, the watermark buttons.
#include "complugins/watermark/watermarkverticalfeature.h"

#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/presenter/ipresenter.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <array>
#include <exception>

using namespace DataModelIds;

namespace
{

// A plain cast for ids kept as numbers. It checks nothing, so the caller must pass a number that
// belongs to the enumeration.
template <typename E>
constexpr E As(int i)
{
    return static_cast<E>(i);
}

// The features are kept as int so that they fit the initializer lists below and compare directly
// with the number taken from a notification.
constexpr int kFeatWatermark = FEAT_VDRV_WATERMARK;
constexpr int kFeatDrawMode = FEAT_VDRV_WATERMARK_DRAWMODE;
constexpr int kFeatFirstPage = FEAT_VDRV_WATERMARK_FIRSTPAGE;
constexpr int kFeatType = FEAT_VDRV_WATERMARK_TYPE;
constexpr int kFeatButtonStatus = FEAT_VDRV_UI_DEFAULT_BUTTON_CLICK_STATUS;
constexpr int kFeatSavedWatermark = FEAT_VDRV_UI_SAVED_WATERMARK_SETTING;
constexpr int kFeatCopies = FEAT_VDRV_MS_COPIES;
constexpr int kFeatCollation = FEAT_VDRV_MS_COLLATION;
constexpr int kFeatDriverCollate = FEAT_VDRV_DRIVER_COLLATE_REQ;
constexpr int kFeatSelectEnabled = FEAT_VDRV_PRIV_UI_SELECT_WATERMARK_ENABLED;
constexpr int kFeatMediaSizeOption = FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr int kFeatControllerFamily = FEAT_VDRV_PRINTER_CONTROLLER_FAMILY;

// Ids of localized texts, resolved through Text when they are needed, so that the language in
// force at that time applies.
constexpr int kTextDraft = 58;
constexpr int kTextNone = 1044;
constexpr int kTextCustom = 1910;
constexpr int kTextDeleteQuestion = 3757;
constexpr int kTextDeleteCaption = 2143;
constexpr int kTextFailure1 = 2804;
constexpr int kTextFailure2 = 759;

// Message box flags of the Windows API: 0x34 is the yes/no buttons (0x4) plus the warning icon
// (0x30), 0x10 is the error icon, and 0x100000 asks for right-to-left reading. 6 is the answer
// Yes.
constexpr UINT kYesNoWarning = 0x34;
constexpr UINT kError = 0x10;
constexpr UINT kRightToLeft = 0x100000;
constexpr int kIdYes = 6;

using featurepath::Path;

/// root / effective-or-application collection / media-col / media size option.
FeatureIdWithContext MediaSizePath(int iCollection)
{
    // The order of the pushes is the path from the root to the leaf; another order would name a
    // different setting.
    FeatureIdWithContext oPath(FeatureId(As<tagFeatureEnum>(iCollection)));
    oPath.PushFeature(FeatureId(FEAT_MEDIA_COL));
    oPath.PushFeature(FeatureId(As<tagFeatureEnum>(kFeatMediaSizeOption)));
    return oPath;
}

FeatureIdList Features(std::initializer_list<int> aiFeatures)
{
    FeatureIdList oList;
    for (int i : aiFeatures)
        oList.AddFeature(As<tagFeatureEnum>(i));
    return oList;
}

std::vector<ValueId> Values(std::initializer_list<int> aiValues)
{
    std::vector<ValueId> vo;
    for (int i : aiValues)
        vo.emplace_back(As<tagValueEnum>(i));
    return vo;
}

CVString Text(int iId)
{
    return TextResourceLoader::LoadStringW(static_cast<std::uint64_t>(iId));
}

/// The name of store entry `iId` and the next id; an empty name when the
/// entry is absent.
CVString FindEntry(const CVString& sPath, int iId, int& iNext)
{
    // The name starts zeroed and iNext starts at -2, so with an empty path, where the store is not
    // asked, the caller gets an empty name and a next id that ends its walk. iNext can be useful
    // even when the name is empty, as for the start id 0.
    std::array<WCHAR, 1024> achName{};
    iNext = -2;
    if (sPath.IsEmpty() ||
        vWmFindWatermark(sPath.GetString(), iId, achName.data(), 1024, &iNext) == 0)
        return CVString();
    return CVString(achName.data());
}

/// The id a keyword names: its decimal digits, -1 for anything else or a
/// number beyond the store's ids.
int IdOfKeyword(const CVString& s)
{
    // At most six digits are accepted, so the largest result is 999999 and the arithmetic below
    // cannot overflow an int.
    if (s.IsEmpty() || s.GetLength() > 6)
        return -1;
    int iId = 0;
    for (char16_t c : s.GetView())
    {
        if (c < u'0' || c > u'9')
            return -1;
        // For "12" the value goes from 0 to 1 and then to 1 * 10 + 2 = 12.
        iId = iId * 10 + (c - u'0');
    }
    return iId;
}

// The events the feature subscribes to in UpdateCurrentSettings. An event reaches
// ProcessNotification through that subscription, so one that needs handling has to be listed here
// as well as in the handler.
const std::array<EventEnum, 7> kEvents = {
    EVENT_DRIVER_UI_ADD,
    EVENT_DRIVER_UI_MODIFY,
    EVENT_DRIVER_UI_WM_REMOVE,
    EVENT_DRIVER_UI_TAB_ACTIVATED,
    EVENT_UPDATE_WATERMARK_LIST_NEW,
    EVENT_UPDATE_WATERMARK_LIST_UPDATE,
    EVENT_DRIVER_DEFAULT_ALL,
};

}  // namespace

// These values hold until something else sets them. ReadWatermarkDefaults publishes the draw mode
// and the first-page choice as the standard defaults, and replaces the controller family with the
// one it finds there.
WatermarkVerticalFeature::WatermarkVerticalFeature()
    : m_eGraphicsMode(VAL_UNSPECIFIED),
      m_eDrawMode(VAL_BLENDED),
      m_eFirstPage(VAL_WM_FIRST_PAGE_ONLY_OFF),
      m_eControllerFamily(VAL_UNSPECIFIED),
      m_ePageLayout(VAL_1_UP),
      m_eOrientation(VAL_MS_LANDSCAPE)
{
}

WatermarkVerticalFeature::~WatermarkVerticalFeature() = default;

void WatermarkVerticalFeature::Initialize(HANDLE hPrinter, bool fConstraintsEnabled, bool,
                                          ProductData* poProduct)
{
    // The settings services of an earlier use are dropped first. Until UpdateCurrentSettings
    // supplies new ones, the helpers that check this pointer do nothing.
    m_poFeatureServices = nullptr;
    // Both forms of a bad handle are refused, null and INVALID_HANDLE_VALUE (-1), before any other
    // member changes.
    if (hPrinter == nullptr || hPrinter == reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
        QD_THROW(ExceptionInvalidPrinterHandle, u"");
    m_hPrinter = hPrinter;
    m_fConstraintsEnabled = fConstraintsEnabled;
    m_fDriverCollationKnown = false;
    if (poProduct != nullptr)
    {
        try
        {
            // A failed query counts as no driver collation, but still as an answer: the flag set
            // below keeps IntegrateSourceData from asking again.
            m_fDriverCollation = poProduct->IsModelRequireDriverCollation();
        }
        catch (const VelkorException&)
        {
            m_fDriverCollation = false;
        }
        m_fDriverCollationKnown = true;
    }
}

CVString WatermarkVerticalFeature::GetWatermarkIniPath()
{
    // A path that is already known is returned as it is, without a look at the disk. This is also
    // how a path set from outside takes precedence over the user's directory.
    if (!m_sIniPath.IsEmpty())
        return m_sIniPath;
    try
    {
        const CVString sPath =
            CVString::Format(u"%s\\Velkor\\VlkWmV5.ini",
                             User(u"PrinterDriver").GetUserApplicationDirectory().GetString());
        // The path is kept before the file is checked, so it is returned even if the folder or the
        // starter entries cannot be written.
        m_sIniPath = sPath;
        OperatingSystem oSystem;
        if (!oSystem.FileExists(sPath))
        {
            // Cutting at the last backslash leaves the Velkor folder, which must exist before a
            // store file can be written into it.
            const int iSlash = sPath.ReverseFind(u'\\');
            try
            {
                // The starter entries are written only when the file is missing and the folder
                // call succeeds; an existing store is left as the user has it.
                if (iSlash > 0 && oSystem.CreateDirectoryW(sPath.Left(iSlash)))
                    Add3PreExistingWm(sPath);
            }
            catch (const ExceptionOperatingSystemFailure&)
            {
            }
        }
    }
    catch (const ExceptionUserFailure&)
    {
        // Without a user directory the path stays empty. FindEntry then reports no entries, and
        // because nothing is cached the next call tries again.
        m_sIniPath.Empty();
    }
    return m_sIniPath;
}

void WatermarkVerticalFeature::CreateUserDriverDataFolder(HANDLE, int iEventCode)
{
    // For other event codes the function returns before it asks for the user's directory.
    if (iEventCode != 1 && iEventCode != 3 && iEventCode != 9 && iEventCode != 10500 &&
        iEventCode != 10501)
        return;
    try
    {
        // Only the folder is created here. The store file and its starter entries are left to
        // GetWatermarkIniPath. A user without a directory is no error.
        OperatingSystem().CreateDirectoryW(CVString::Format(
            u"%s\\Velkor", User(u"PrinterDriver").GetUserApplicationDirectory().GetString()));
    }
    catch (const ExceptionUserFailure&)
    {
    }
}

ICapabilitiesIntegrator* WatermarkVerticalFeature::Capabilities() const
{
    // Null before IntegrateSourceData has run and again after the dialog was closed or applied,
    // since OnUiButton clears the integrator. Callers have to test the result.
    return m_poIntegrator != nullptr ? &m_poIntegrator->GetCapabilitiesIntegrator() : nullptr;
}

// ---------------------------------------------------------------------------
// The data source

void WatermarkVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // This must come first: UpdateWatermarkList reaches the capabilities through the member, and
    // ReadWatermarkDefaults uses it without a check.
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    const FeatureIdWithContext oJob;
    oCaps.AddListOfFeaturesSupportedCapability(oJob, Features({kFeatButtonStatus}), true);
    oCaps.AddListOfFeaturesSupportedCapability(
        oJob, Features({kFeatWatermark, kFeatType, kFeatDrawMode, kFeatFirstPage}), true);
    oCaps.AddListOfFeaturesRequiredCapability(
        oJob, Features({kFeatWatermark, kFeatType, kFeatDrawMode, kFeatFirstPage}), true);
    // The options of the watermark feature are the user's own store entries, which no fixed list
    // of values can name, so user-defined values are allowed for it.
    oCaps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
        oJob, FeatureId(As<tagFeatureEnum>(kFeatWatermark)), true);
    // The watermark options start out empty and are supplied by UpdateWatermarkList below; the
    // other three features have fixed values.
    oCaps.AddOptionsCapability(Path(kFeatWatermark), {}, false);
    oCaps.AddOptionsCapability(Path(kFeatType), Values({7200, 7201, 7202}), false);
    oCaps.AddOptionsCapability(Path(kFeatDrawMode), Values({7170, 7171, 7172}), false);
    oCaps.AddOptionsCapability(Path(kFeatFirstPage), Values({7481, 7480}), false);

    // In the spooler the store is not walked, so the list holds just the none and custom values
    // and no type constraint is added. Elsewhere all entries are listed.
    if (DriverLoadedContext().IsSpoolerContext())
        UpdateWatermarkList(false, false, false);
    else
        UpdateWatermarkList(false, true, true);
    AddWatermarkConstraints();
    // This runs after the list was built, because it publishes the selected value and id that
    // UpdateWatermarkList has settled.
    ReadWatermarkDefaults();

    // Without product data handed to Initialize, the printer's own is bound
    // for this one answer.
    if (m_fDriverCollationKnown)
        return;
    try
    {
        WorkflowObject oWorkflow;
        // If the printer cannot be bound or has no product data, the collation flag keeps the
        // value it had; only an exception sets it to false.
        if (m_hPrinter != nullptr && oWorkflow.BindToPrinter(m_hPrinter))
            if (ProductData* poProduct = oWorkflow.GetProductDataObj())
                m_fDriverCollation = poProduct->IsModelRequireDriverCollation();
    }
    catch (const VelkorException&)
    {
        m_fDriverCollation = false;
    }
}

DataModelIds::tagValueEnum WatermarkVerticalFeature::TypeValueOfId(int iId)
{
    // This covers the id 0 of no watermark and the -1 that stands for a value that names no entry,
    // so neither is looked up in the store.
    if (iId < 1)
        return VAL_WM_TYPE_NONE;
    const CVString sPath = GetWatermarkIniPath();
    const int iType = sPath.IsEmpty() ? 0 : vWmGetType(sPath.GetString(), iId);
    // Store type 1 becomes 7201 and type 2 becomes 7202. Everything else, including the 0 used
    // when there is no store path, becomes 7200.
    return As<tagValueEnum>(iType == 1 ? 7201 : iType == 2 ? 7202 : 7200);
}

void WatermarkVerticalFeature::ReadWatermarkDefaults()
{
    Settings& oDefaults = m_poIntegrator->GetAdvancedDefaultSettingsInterface().GetSettings(
        DEFAULT_SETTINGS_STANDARD);
    oDefaults.SetOptionValue(Path(kFeatWatermark), m_oSelectedValue);
    oDefaults.SetOptionValue(Path(kFeatType), ValueId(TypeValueOfId(m_iWatermarkId)));
    // The controller family goes the other way from its neighbours: it is read from the defaults
    // into the member, not written to them.
    ValueId oFamily;
    oDefaults.GetOptionValue(Path(kFeatControllerFamily), oFamily);
    m_eControllerFamily = oFamily.GetValueEnum();
    oDefaults.SetOptionValue(Path(kFeatDrawMode), ValueId(m_eDrawMode));
    oDefaults.SetOptionValue(Path(kFeatFirstPage), ValueId(m_eFirstPage));
    oDefaults.SetBooleanValue(Path(kFeatButtonStatus), false);
}

// Works in two ways. With fAppend it reads the one entry m_iWatermarkId and adds it to the
// options; without it, it replaces the options by none, custom and, if fEnumerate is set, all
// named entries. Either way it then settles the selection, records the type of each listed value
// and refreshes the type conditions.
void WatermarkVerticalFeature::UpdateWatermarkList(bool fAppend, bool fEnumerate,
                                                   bool fAddTypeConstraint)
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return;
    const CVString sPath = GetWatermarkIniPath();
    int iNext = 0;
    // Remembers whether the store has an entry under the reserved custom id; if not, the custom
    // value gets a fixed type further down.
    const bool fReservedEmpty = FindEntry(sPath, s_iCustomId, iNext).IsEmpty();

    std::vector<ValueId> voList;
    int iCurrent = m_iWatermarkId;
    if (!fAppend)
    {
        // Both members are cleared first because GetWatermarkValueId returns them unchanged while
        // they are set, and the values would not be requested anew with the current texts.
        m_oNoneValue = ValueId();
        m_oCustomValue = ValueId();
        m_oNoneValue = GetWatermarkValueId(s_iNoneId, Text(kTextNone));
        m_oCustomValue = GetWatermarkValueId(s_iCustomId, Text(kTextCustom));
        voList.push_back(m_oNoneValue);
        voList.push_back(m_oCustomValue);
        // The walk starts at 0, which is not listed itself but whose lookup yields the first real
        // id.
        iCurrent = 0;
    }
    // None is assumed until the walk meets the entry with the selected id.
    m_oSelectedValue = m_oNoneValue;
    if (fEnumerate)
    {
        const CVString sDraft = Text(kTextDraft);
        while (true)
        {
            // With entries 1 and 4 the walk asks for 0, 1 and 4, adds the last two, and stops when
            // no positive next id comes back. In append mode it stops after the first lookup.
            const CVString sName = FindEntry(sPath, iCurrent, iNext);
            if (!sName.IsEmpty() && iCurrent > 0)
            {
                const ValueId oValue = GetWatermarkValueId(iCurrent, sName);
                // The draft entry is recognized by its localized name, not by an id.
                // ProcessNotification selects the value kept here when the saved setting asks for
                // draft.
                if (sName == sDraft)
                    m_oDraftValue = oValue;
                voList.push_back(oValue);
                if (iCurrent == m_iWatermarkId)
                    m_oSelectedValue = oValue;
            }
            if (fAppend || iNext <= 0)
                break;
            iCurrent = iNext;
        }
    }
    // The selected id was not met. That is normal for the custom id, which then gets its own
    // value; any other id no longer has a listed entry, so the selection becomes none.
    if (m_oSelectedValue.GetValueEnum() == m_oNoneValue.GetValueEnum())
    {
        if (m_iWatermarkId == s_iCustomId)
            m_oSelectedValue = m_oCustomValue;
        else
            m_iWatermarkId = 0;
    }
    poCaps->AddOptionsCapability(Path(kFeatWatermark), voList, fAppend);
    for (const ValueId& oValue : voList)
    {
        // An unspecified value names no entry and would only put a meaningless key into the type
        // table.
        if (oValue.GetValueEnum() == VAL_UNSPECIFIED)
            continue;
        int iType = 0;
        // A custom value without a store entry counts as type 2, since the store has no type to
        // give for it.
        if (fReservedEmpty && oValue.GetValueEnum() == m_oCustomValue.GetValueEnum())
            iType = 2;
        else if (!sPath.IsEmpty())
            iType = vWmGetType(sPath.GetString(), GetWatermarkIdFromValue(oValue));
        // The key is the number of the value, so listing an entry again overwrites its old type
        // instead of adding a second one.
        m_oTypeTable[static_cast<int>(oValue.GetValueEnum())] = iType;
    }
    // IntegrateSourceData asks for the constraint when it builds the list outside the spooler. The
    // updates from events pass false and only refresh the value sets of the conditions that exist.
    if (fAddTypeConstraint)
        AddTypeConstraint();
    RefreshTypeConditionValueSets();
}

ValueId WatermarkVerticalFeature::GetWatermarkValueId(int iId, const CVString& sName)
{
    // Once created, the two reserved values are handed out again as they are, whatever name is
    // passed. UpdateWatermarkList clears them when it wants new ones.
    if (iId == s_iNoneId && m_oNoneValue.GetValueEnum() != VAL_UNSPECIFIED)
        return m_oNoneValue;
    if (iId == s_iCustomId && m_oCustomValue.GetValueEnum() != VAL_UNSPECIFIED)
        return m_oCustomValue;
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return ValueId();
    // The keyword is the id; the name the user gave is only shown.
    return poCaps->GetValueIdForStringValue(FeatureId(As<tagFeatureEnum>(kFeatWatermark)),
                                            CVString::Format(u"%d", iId), sName);
}

int WatermarkVerticalFeature::GetWatermarkIdFromValue(const ValueId& oValue) const
{
    // This test has to come first: before the list is built the none and custom members are
    // unspecified too, and an unspecified value would be taken for none.
    if (oValue.GetValueEnum() == VAL_UNSPECIFIED)
        return -1;
    if (oValue.GetValueEnum() == m_oNoneValue.GetValueEnum())
        return s_iNoneId;
    if (oValue.GetValueEnum() == m_oCustomValue.GetValueEnum())
        return s_iCustomId;
    // The name of any other value is its store id in digits, so "12" gives 12 and a name that is
    // not a number gives -1.
    return IdOfKeyword(oValue.GetValueName());
}

ValueId WatermarkVerticalFeature::GetSelectedWatermarkValue() const
{
    // An unspecified value is returned while there are no settings services or the feature is not
    // supported; GetWatermarkIdFromValue turns it into -1.
    if (m_poFeatureServices == nullptr ||
        !m_poFeatureServices->IsFeatureSupported(Path(kFeatWatermark), true))
        return ValueId();
    return m_poFeatureServices->GetOptionFeature(Path(kFeatWatermark))->GetValue();
}

bool WatermarkVerticalFeature::IsSelectedWatermarkValid(int iId)
{
    // None and custom are choices of their own and stay valid even when the store has no entry for
    // them.
    if (iId == s_iNoneId || iId == s_iCustomId)
        return true;
    // Negative ids, such as the -1 of an unreadable value, are refused without a lookup.
    if (iId < 0)
        return false;
    int iNext = 0;
    return !FindEntry(GetWatermarkIniPath(), iId, iNext).IsEmpty();
}

void WatermarkVerticalFeature::SelectCurrentWatermark()
{
    if (m_poFeatureServices == nullptr ||
        !m_poFeatureServices->IsFeatureSupported(Path(kFeatWatermark), true))
        return;
    // Writes m_oSelectedValue, not m_iWatermarkId, so callers must bring the value up to date
    // first, in most cases through UpdateWatermarkList.
    m_poFeatureServices->GetOptionFeature(Path(kFeatWatermark))
        ->SetValue(m_oSelectedValue, true, false);
}

void WatermarkVerticalFeature::SetCurrentBoolean(int iFeature, bool fValue)
{
    // Without settings services, or on a model that lacks the feature, the call quietly does
    // nothing, so callers need no check of their own.
    if (m_poFeatureServices != nullptr &&
        m_poFeatureServices->IsFeatureSupported(Path(iFeature), true))
        m_poFeatureServices->GetBooleanFeature(Path(iFeature))->SetValue(fValue);
}

void WatermarkVerticalFeature::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
    const std::uint32_t u = OBSERVER_PRIORITY_FEATURE_DEFAULT;
    oInterfaces.RegisterObserver(*this, oCurrent, Path(kFeatWatermark), oChanged, u);
    // 477 is the effective media collection and 478 the one of the application. Both are observed
    // because ProcessNotification compares them, and a change on either side can alter the result.
    oInterfaces.RegisterObserver(*this, oCurrent, MediaSizePath(477), oChanged, u);
    oInterfaces.RegisterObserver(*this, oCurrent, MediaSizePath(478), oChanged, u);
    oInterfaces.RegisterObserver(*this, oCurrent, Path(kFeatSavedWatermark), oChanged, u);
}

void WatermarkVerticalFeature::UnregisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.UnregisterObserver(
        *this, SettingsInstanceId(SETTINGS_CURRENT), Path(kFeatSavedWatermark),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void WatermarkVerticalFeature::UpdateCurrentSettings(FeatureServices& oServices)
{
    // Only the address is kept, so the services must stay alive until OnUiButton or Initialize
    // clears the pointer.
    m_poFeatureServices = &oServices;
    for (EventEnum e : kEvents)
        oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

bool WatermarkVerticalFeature::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&)
{
    // Nothing is exported, and both arguments are left as they came.
    return false;
}

// ---------------------------------------------------------------------------
// The observer

void WatermarkVerticalFeature::CollateStep()
{
    // Only models whose driver has to collate need this feature set; for others it is left alone.
    if (!m_fDriverCollation || m_poFeatureServices == nullptr)
        return;
    // The starting values of one copy and not collated stand when the model does not support the
    // features, and lead to 11038.
    int iCopies = 1;
    if (m_poFeatureServices->IsFeatureSupported(Path(kFeatCopies), true))
        m_poFeatureServices->GetIntegerFeature(Path(kFeatCopies))
            ->GetValue(iCopies, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    bool fCollated = false;
    if (m_poFeatureServices->IsFeatureSupported(Path(kFeatCollation), true))
        fCollated = m_poFeatureServices->GetOptionFeature(Path(kFeatCollation))
                        ->GetValue()
                        .GetValueEnum() == VAL_COLLATED;
    if (m_poFeatureServices->IsFeatureSupported(Path(kFeatDriverCollate), true))
        m_poFeatureServices->GetOptionFeature(Path(kFeatDriverCollate))
            ->SetValue(ValueId(As<tagValueEnum>(iCopies >= 2 && fCollated ? 11037 : 11038)), true,
                       false);
}

void WatermarkVerticalFeature::OnSelectionChanged()
{
    // The id is taken from the settings before anything else, as the validity check and the type
    // below depend on it.
    m_iWatermarkId = GetWatermarkIdFromValue(GetSelectedWatermarkValue());
    CollateStep();
    if (!IsSelectedWatermarkValid(m_iWatermarkId))
    {
        // The entry vanished from the store: fall back to none without being
        // told of our own change.
        m_oSelectedValue = m_oNoneValue;
        m_iWatermarkId = s_iNoneId;
        const SettingsInstanceId oAny(SETTINGS_ANY);
        const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
        m_poFeatureServices->UnregisterObserver(*this, oAny, Path(kFeatWatermark), oChanged,
                                                OBSERVER_PRIORITY_FEATURE_DEFAULT);
        m_poFeatureServices->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                                                Path(kFeatWatermark), oChanged,
                                                OBSERVER_PRIORITY_FEATURE_DEFAULT);
        // This sits between unregistering and registering on purpose: the value set here would
        // otherwise come back as a change and run this function again.
        SelectCurrentWatermark();
        m_poFeatureServices->RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                                              Path(kFeatWatermark), oChanged,
                                              OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    else
        m_oSelectedValue = GetSelectedWatermarkValue();
    // The type follows the watermark, also when it fell back to none: a type
    // kept from the vanished entry would describe a watermark the job lacks.
    if (m_poFeatureServices->IsFeatureSupported(Path(kFeatType), true))
        m_poFeatureServices->GetOptionFeature(Path(kFeatType))
            ->SetValue(ValueId(TypeValueOfId(m_iWatermarkId)), true, false);
    // The event is sent once watermark and type agree, so a listener that reads the settings finds
    // a matching pair.
    m_poFeatureServices->ProcessEvent(EventNotification(EVENT_WATERMARK_CHANGED));
    SetCurrentBoolean(kFeatButtonStatus, false);
}

void WatermarkVerticalFeature::ProcessNotification(const INotification& oNotification,
                                                   std::uint32_t)
{
    // Feature changes arrive together in a bundle, while user interface events come singly, so the
    // two are told apart by their type and a bundle is finished here.
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        NotificationBundleIterator oIterator = poBundle->GetIterator();
        while (oIterator.MoreNotifications())
        {
            const auto* poChange =
                dynamic_cast<const FeatureChangeNotification*>(&oIterator.GetNext());
            // Skips entries that are no feature change and those of other settings instances. The
            // services are tested for each entry because everything below uses them.
            if (poChange == nullptr || m_poFeatureServices == nullptr ||
                poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
                continue;
            const int iFeature =
                static_cast<int>(poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
            // The effective and the application path end in the same feature, so one branch serves
            // a change on either side.
            if (iFeature == kFeatMediaSizeOption)
            {
                const auto oEffective = m_poFeatureServices->GetOptionFeature(MediaSizePath(477));
                const auto oApplication = m_poFeatureServices->GetOptionFeature(MediaSizePath(478));
                // Choosing a watermark is enabled only while both collections name the same media
                // size option.
                SetCurrentBoolean(kFeatSelectEnabled, oEffective->GetValue().GetValueEnum() ==
                                                          oApplication->GetValue().GetValueEnum());
            }
            else if (iFeature == kFeatSavedWatermark)
            {
                // Only the watermark is set here. Its type follows when that change is reported
                // and OnSelectionChanged runs.
                if (m_poFeatureServices->GetOptionFeature(Path(kFeatSavedWatermark))
                        ->GetValue()
                        .GetValueEnum() == VAL_DRAFT_ON)
                    m_poFeatureServices->GetOptionFeature(Path(kFeatWatermark))
                        ->SetValue(m_oDraftValue, true, false);
            }
            else if (iFeature == kFeatCopies || iFeature == kFeatCollation)
                CollateStep();
            else
                OnSelectionChanged();
        }
        return;
    }
    const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
    if (poEvent == nullptr)
        return;
    // An event with a feature is also an EventNotification, so it must be tested first. It ends
    // here even when it is not the remove request, and does not reach OnEvent.
    if (const auto* poFeature = dynamic_cast<const EventWithFeatureNotification*>(poEvent))
    {
        // The remove event can name other features as well; only the one for the watermark deletes
        // a store entry.
        if (poEvent->GetEventId().GetEventEnum() == EVENT_DRIVER_UI_WM_REMOVE &&
            static_cast<int>(poFeature->GetFeatureEnum()) == kFeatWatermark)
            OnUiButton(5);
        return;
    }
    OnEvent(*poEvent);
}

void WatermarkVerticalFeature::OnEvent(const EventNotification& oEvent)
{
    // The parameter means different things: for the two list events it is a store id, for an
    // activated tab it is a window handle, read separately below.
    const auto iParam = static_cast<int>(reinterpret_cast<std::intptr_t>(oEvent.GetParam()));
    switch (oEvent.GetEventId().GetEventEnum())
    {
        case EVENT_DRIVER_DEFAULT_ALL:
            SetCurrentBoolean(kFeatButtonStatus, true);
            break;
        case EVENT_DRIVER_UI_MAIN_OK:
            OnUiButton(0);
            break;
        case EVENT_DRIVER_UI_MAIN_CANCEL:
            OnUiButton(2);
            break;
        case EVENT_DRIVER_UI_MAIN_APPLY:
            OnUiButton(1);
            break;
        case EVENT_DRIVER_UI_TAB_ACTIVATED:
            // Remembered as the owner of the message boxes shown later.
            m_hOwner = static_cast<HWND>(oEvent.GetParam());
            break;
        case EVENT_UPDATE_WATERMARK_LIST_NEW:
            // A new entry is only appended, so a parameter of 7 makes entry 7 the selection and
            // reads that entry alone. Without a positive id the current one is kept.
            if (iParam > 0)
                m_iWatermarkId = iParam;
            UpdateWatermarkList(true, true, false);
            SelectCurrentWatermark();
            break;
        case EVENT_UPDATE_WATERMARK_LIST_UPDATE:
            m_iWatermarkId = iParam;
            if (iParam > 0)
            {
                // A changed entry may have a new name or type, so the whole list is rebuilt
                // instead of appended to.
                UpdateWatermarkList(false, true, false);
                SelectCurrentWatermark();
            }
            break;
        default:
            break;
    }
}

void WatermarkVerticalFeature::OnUiButton(int iButton)
{
    try
    {
        // 0 is OK, 1 is Apply and 2 is Cancel. After any of them the borrowed pointers are
        // dropped, and later calls find null until the feature is set up again. 5 asks for a
        // deletion.
        if (iButton == 0 || iButton == 1 || iButton == 2)
        {
            m_poIntegrator = nullptr;
            m_poFeatureServices = nullptr;
        }
        else if (iButton == 5)
            DeleteSelectedWatermark();
    }
    catch (const std::exception& o)
    {
        // The failure is shown to the user here, so that an exception does not travel out through
        // the notification call.
        VelkorException::DisplayExceptionMessage(false, false, &o, CVString(u"" __FILE__), __LINE__,
                                                 CVString(u"WatermarkVerticalFeature::OnUiButton"),
                                                 nullptr, m_hOwner, CVString(), CVString());
    }
}

int WatermarkVerticalFeature::DeleteStoreEntry(const CVString& sPath, int iId)
{
    // An empty path is passed on as a null pointer. The caller reads a result other than 0 as
    // success.
    return vWmDelete(sPath.IsEmpty() ? nullptr : sPath.GetString(), iId);
}

void WatermarkVerticalFeature::DeleteSelectedWatermark()
{
    // The reading direction follows the language of the texts and is added to both message boxes.
    const UINT uiRtl = TextResourceLoader::IsRightToLeftLanguage() ? kRightToLeft : 0;
    platform::IPresenter& oPresenter = platform::IPresenter::Default();
    // Nobody to answer (no person, or a box that cannot be shown) is a no:
    // the store keeps the entry.
    const std::u16string sQuestion(Text(kTextDeleteQuestion).GetView());
    const std::u16string sCaption(Text(kTextDeleteCaption).GetView());
    if (oPresenter.ShowMessageBox(m_hOwner, sQuestion, sCaption, kYesNoWarning | uiRtl) != kIdYes)
        return;
    // The selection is read from the settings after the question was answered, so the entry
    // deleted is the one selected at that moment.
    m_oSelectedValue = GetSelectedWatermarkValue();
    const int iId = GetWatermarkIdFromValue(m_oSelectedValue);
    // None and a value without a readable id have no store entry to delete.
    if (iId <= 0)
        return;
    const CVString sPath = GetWatermarkIniPath();
    if (DeleteStoreEntry(sPath, iId) != 0)
    {
        // The id is reset before the list is rebuilt, so that the rebuilt selection is none. The
        // list is built anew because appending cannot remove an option.
        m_iWatermarkId = 0;
        UpdateWatermarkList(false, true, false);
        SelectCurrentWatermark();
        return;
    }
    const CVString sFailure = CVString::Format(u"%s\n%s", Text(kTextFailure1).GetString(),
                                               Text(kTextFailure2).GetString());
    oPresenter.ShowMessageBox(m_hOwner, sQuestion, std::u16string(sFailure.GetView()),
                              kError | uiRtl);
}
