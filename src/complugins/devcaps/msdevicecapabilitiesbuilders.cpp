// The group builders of MSDeviceCapabilities and its data-source and
// observer operations: what it computes from a populated data model.
#include "complugins/devcaps/msdevicecapabilities.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/handlers/mediahandler.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/cforms.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace devcaps;
using namespace DataModelIds;

namespace
{

// Features of the vocabulary the builders read.
constexpr int kFeatCopies = FEAT_COPIES;
constexpr int kFeatSheetCollate = FEAT_SHEET_COLLATE;
constexpr int kFeatSides = FEAT_SIDES;
constexpr int kFeatJobType = FEAT_VDRV_JOB_TYPE;
constexpr int kFeatPrinterResolution = FEAT_PRINTER_RESOLUTION;
constexpr int kFeatMediaSize = FEAT_MEDIA_SIZE;
constexpr int kFeatMediaSizeOption = FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr int kFeatXDimension = FEAT_X_DIMENSION;
constexpr int kFeatYDimension = FEAT_Y_DIMENSION;
constexpr int kFeatMediaType = FEAT_MEDIA_TYPE;
constexpr int kFeatPaperSourceNumber = FEAT_PAPER_SOURCE_NUMBER;
constexpr int kFeatInputTraysCol = FEAT_INPUT_TRAYS_COL;
constexpr int kFeatInputTray = FEAT_INPUT_TRAY;
constexpr int kFeatPaperSourceCol = FEAT_PCL_PAPER_SOURCE_COL;
constexpr int kFeatMediaCol = FEAT_MEDIA_COL;
constexpr int kFeatDriverPdl = FEAT_VDRV_DRIVER_PDL;
constexpr int kFeatColorSupported = FEAT_COLOR_SUPPORTED;
constexpr int kFeatPrinterMemory = FEAT_VDRV_DEVICE_PRINTERMEM;
constexpr int kFeatPrintRate = FEAT_VDRV_DEVICE_PRINTRATE;
constexpr int kFeatPrintRatePpm = FEAT_VDRV_DEVICE_PRINTRATEPPM;
constexpr int kFeatPrintRateUnit = FEAT_VDRV_DEVICE_PRINTRATEUNIT;
constexpr int kFeatDeviceStaple = FEAT_VDRV_DEVICE_STAPLE;
constexpr int kFeatJobStorageActual = FEAT_INSTALLABLE_JOB_STORAGE_ACTUAL;
constexpr int kFeatDeviceConnection = FEAT_VDRV_DEVICE_CONNECTION;
constexpr int kFeatEffectiveCol = FEAT_VDRV_EFFECTIVE_COL;
constexpr int kFeatTrayName = FEAT_TRAY_NAME;
constexpr int kFeatTrayFuserPosition = FEAT_TRAY_FUSER_POSITION;
constexpr int kFeatInstallableOptionsActualCol = FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;

// Values.
constexpr std::int32_t kUnspecified = 5001;
constexpr std::int32_t kCollated = 5410;
constexpr std::int32_t kTwoSidedLong = 5421;
constexpr std::int32_t kTwoSidedShort = 5422;
constexpr std::int32_t kLetter = 6430;
constexpr std::int32_t kA4 = 6436;
constexpr std::int32_t kMixedSizes = 6732;
constexpr std::int32_t kStaplingCapable = 7720;
constexpr std::int32_t kNormalPrint = 7890;
constexpr std::int32_t kPdlPclXl = 7360;
constexpr std::int32_t kPdlPcl5 = 7361;
constexpr std::int32_t kPdlPs = 7363;
constexpr std::int32_t kSecureDigitalCard = 8313;
constexpr std::int32_t kConnectionNone = 8200;
constexpr std::int32_t kConnectionDisconnected = 8203;
constexpr std::int32_t kAutomatic = 7165;  // "automatic" of "input-tray"
constexpr std::int32_t kPostFuser = 9849;
constexpr std::int32_t kPendrix = 8432;

// This number identifies the custom paper: BuildPaperCaps gives it to the entry it adds as both
// paper number and form number, and adds none when an entry already has it.
constexpr DWORD kUserDefinedPaper = 256;
// BuildBinCaps sorts records with this bin number ahead of the rest, although lower numbers exist.
constexpr WORD kAutomaticBin = 15;

// Text resources; the English texts stand in when the language library
// lacks them.
struct TextResource
{
    unsigned int uiId;
    const char16_t* pszFallback;
};
constexpr TextResource kTextAutomaticBin{1514, u"Automatically Select"};
constexpr TextResource kTextUnspecifiedType{1860, u"Unspecified"};
constexpr TextResource kTextUserDefinedPaper{2704, u"Custom"};
constexpr TextResource kTextResolutionDpi{3715, u"%d x %d dots per inch"};
constexpr TextResource kTextResolutionOther{1027, u"%d x %d"};

// The fallback is used only when the loaded string is empty. The resolution texts are format
// strings, so a translation must keep two integer placeholders, just as the English fallback does.
CVString Text(const TextResource& o)
{
    CVString s = TextResourceLoader::LoadStringW(o.uiId);
    return s.IsEmpty() ? CVString(o.pszFallback) : s;
}

// The order of the list is the order of the path, outermost collection first and the setting
// itself last. For example, {kFeatMediaCol, kFeatInputTray} is the input tray inside the media
// collection. A path that goes through a numbered list item cannot be made here;
// RegisterForCurrentSettingsChanges builds one by hand.
FeatureIdWithContext Path(std::initializer_list<int> aiFeatures)
{
    FeatureIdWithContext oPath;
    for (int i : aiFeatures)
        oPath.PushSetting(FeatureId(static_cast<tagFeatureEnum>(i)));
    return oPath;
}

ValueId Value(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

// Adding slightly less than a half before the floor sends exact halves down: 2159.5 becomes 2159,
// while 2159.6 becomes 2160.
LONG TenthsRounded(const Dimension& o)
{
    return static_cast<LONG>(
        std::floor(o.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS) + 0.499999));
}

// Copies the raw bytes of the record, padding included, so T must be trivially copyable and its
// memory layout is the layout of the group. Changing a record type therefore changes the stored
// format that MapCachedPapersToPageSizes reads back.
template <typename T>
void AppendRecord(ByteBuffer& o, const T& oRecord)
{
    const auto* pb = reinterpret_cast<const BYTE*>(&oRecord);
    o.insert(o.end(), pb, pb + sizeof(T));
}

// Starts a list group with its header alone. The count is written before the records, so it must
// be final here, with any cutting already done, and the caller must append exactly that many
// records.
std::unique_ptr<ByteBuffer> GroupListValue(DWORD dwCount)
{
    auto po = std::make_unique<ByteBuffer>();
    AppendRecord(*po, DevCapsListHeader{0, dwCount});
    return po;
}

}  // namespace

// ---- data source ---------------------------------------------------------------------

void MSDeviceCapabilities::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // IntegrateSourceData remembers whether these two features are supported, and
    // ProcessNotification compares a reported change with that memory before it rebuilds anything.
    for (const int iFeature : {kFeatSheetCollate, kFeatPaperSourceCol})
        oInterfaces.RegisterObserver(
            *this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({iFeature}),
            FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_READ_ONLY);
}

// Keeps the integrator, brings the page sizes in line with the Windows forms or the cached papers,
// and then records which of the two watched features are supported. The pointer has to be stored
// first, because the feature queries and both mapping methods give up without it. Only the address
// is kept, so the object must outlive its use by the builders.
void MSDeviceCapabilities::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    // Without current settings, CurrentOption and CurrentInteger return 0 and BuildMediaReadyCaps
    // leaves its group alone, so nothing is read from the services of an earlier run.
    m_poFeatureServices = nullptr;
    // Papers that cannot be read (E_NOTIMPL: the caches cannot be opened, as
    // while the driver's installation is incomplete) leave the page sizes as
    // they are.
    const bool fPapersReadable = ComputeCapsFlags(true, false, true) != E_NOTIMPL;
    if (m_poCache)
    {
        // A set-up record that says the forms are done keeps them as they are.
        m_dwFormsDatabaseValue =
            static_cast<DWORD>(m_poCache->GetCachedLongValue(u"VFormsDatabase", 0, nullptr));
        // The bit is carried over into m_dwSetup, where the test below sees it and skips
        // UpdateFormsDatabase. That method sets the same bit when it has run.
        if (m_dwFormsDatabaseValue & 0x200)
            m_dwSetup |= 0x200;
    }
    // Becomes true when at least one form was added. The condition below tests it ahead of
    // MapCachedPapersToPageSizes, which changes page sizes as it goes and so must run only when
    // the cached papers may really be used.
    bool fPublished = false;
    if (IsSpooler() && (m_dwSetup & 0x200) == 0)
        fPublished = UpdateFormsDatabase();
    else
        m_dwSetup |= 0x200;
    // The cached papers serve only when nothing changed and they are there.
    if (fPapersReadable &&
        (fPublished || m_fPaperGroupStale || m_dwMode != 1 || !MapCachedPapersToPageSizes()))
        MapFormsToPageSizes();
    // These are the starting values for ProcessNotification. They are taken after m_poIntegrator
    // is set, since IsFeatureSupportedPath answers false without it.
    m_fSheetCollateSupported = IsFeatureSupportedPath({kFeatSheetCollate});
    m_fPaperSourceColSupported = IsFeatureSupportedPath({kFeatPaperSourceCol});
}

void MSDeviceCapabilities::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // If UpdateCurrentSettings has not run since IntegrateSourceData, there are no feature
    // services yet. Values that come from current settings are then left out and are filled in by
    // the rebuild in UpdateCurrentSettings.
    RebuildCapabilityGroups(m_dwRebuildMask);
    // ProcessNotification picks the group to rebuild from the last feature of each path. Sheet
    // collation, color and sides have no case of their own there and lead to the device values.
    const SettingsInstanceId oCaps(SETTINGS_CAPABILITIES);
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    for (const FeatureIdWithContext& oPath :
         {Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaSizeOption}),
          Path({kFeatMediaCol, kFeatInputTray}),
          Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaType}), Path({kFeatSheetCollate}),
          Path({kFeatColorSupported}), Path({kFeatSides}), Path({kFeatPrinterResolution}),
          Path({kFeatDeviceStaple})})
        oInterfaces.RegisterObserver(*this, oCaps, oPath, oChanged,
                                     OBSERVER_PRIORITY_FEATURE_READ_ONLY);
    // Stapling is watched in the current settings as well as in the capabilities, because
    // BuildStapleCaps needs the feature to be supported and also reads its current value.
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                                 Path({kFeatDeviceStaple}), oChanged,
                                 OBSERVER_PRIORITY_FEATURE_READ_ONLY);
    // Path to the fuser position inside item 0 of the tray list; the item index requires
    // PushFeature, which Path does not use. A change rebuilds the bins, because CollectInputBins
    // leaves out trays whose position is post-fuser.
    FeatureIdWithContext oFuser;
    oFuser.PushFeature(FeatureId(static_cast<tagFeatureEnum>(kFeatInputTraysCol)),
                       ListOfValuesItemId(0));
    oFuser.PushSetting(FeatureId(static_cast<tagFeatureEnum>(kFeatTrayFuserPosition)));
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), oFuser, oChanged,
                                 OBSERVER_PRIORITY_FEATURE_READ_ONLY);
}

// The services are stored before the rebuild because the builders read current values through that
// pointer. Only the address is kept, so the services must stay alive while builders or
// notifications can still use them.
void MSDeviceCapabilities::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
    // A staple value that cannot be loaded is built, whether the device
    // reports stapling or not, so that the staple question has an answer.
    DWORD dwMask = 0x97FF;
    // The stored staple value is tried first and stands when it loads with S_OK; any other result
    // adds the staple group to the rebuild.
    if (LoadCapabilityGroup(DC_STAPLE, false, false) != S_OK)
        dwMask |= DCB_STAPLE;
    RebuildCapabilityGroups(dwMask);
    // ProcessNotification handles the first two events by name, and both user interface events, OK
    // as well as Cancel, fall into its last branch.
    for (const EventEnum eEvent :
         {EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE, EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED,
          EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_CANCEL})
        oServices.RegisterObserver(*this, EventId(eEvent), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

// Takes two kinds of notification and ignores others. An event can invalidate the caches as a
// whole. A bundle of feature changes is reduced to one mask, so a group named by several changes
// is still rebuilt only once, and some groups are written right after the rebuild.
void MSDeviceCapabilities::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    if (const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification))
    {
        // While the current user's registry hive may not be written, events have no effect at all,
        // not even on m_fInvalidatedOnce.
        if (!OperatingSystem::IsOkToWriteToHkcu())
            return;
        const EventEnum eEvent = poEvent->GetEventId().GetEventEnum();
        if (eEvent == EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE)
        {
            // Clearing the flag lets the following fully-initialized event invalidate again,
            // provided that the flag is still clear by then and the device has no connection.
            m_fInvalidatedOnce = false;
            InvalidateCaches();
            if (m_poFeatureServices != nullptr)
                m_poFeatureServices->RegisterObserver(
                    *this, EventId(EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED),
                    OBSERVER_PRIORITY_EVENT_DEFAULT);
        }
        else if (eEvent == EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED)
        {
            // 0 means that the connection is not known, because there are no services or the
            // feature is not supported. It equals neither of the two values tested below, so an
            // unknown connection does not invalidate the caches.
            std::int32_t iConnection = 0;
            if (m_poFeatureServices != nullptr &&
                m_poFeatureServices->IsFeatureSupported(Path({kFeatDeviceConnection}), true))
                iConnection = m_poFeatureServices->GetOptionFeature(Path({kFeatDeviceConnection}))
                                  ->GetValue()
                                  .GetValueEnum();
            if (!m_fInvalidatedOnce &&
                (iConnection == kConnectionNone || iConnection == kConnectionDisconnected))
                InvalidateCaches();
        }
        else
        {
            // OK and Cancel in the driver's user interface end here and invalidate without any
            // condition.
            InvalidateCaches();
        }
        return;
    }
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr)
        return;
    DWORD dwGroups = 0;
    for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (poChange == nullptr)
            continue;
        // Only the last feature of the path counts. A media type is treated alike whatever
        // collection the change reports it in.
        const int iFeature =
            static_cast<int>(poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
        const FeatureChangeEnum eChange = poChange->GetFeatureChangeId().GetFeatureChangeEnum();
        // This class registers for two settings instances, so whatever is not the current settings
        // is handled as a change of capabilities.
        const bool fCurrent =
            poChange->GetSettingsInstanceId() == SettingsInstanceId(SETTINGS_CURRENT);
        if (fCurrent && eChange == FEAT_CHANGE_VALUE_CHANGED)
        {
            if (iFeature == kFeatDeviceStaple)
                dwGroups |= DCB_STAPLE;
            else if (iFeature == kFeatTrayFuserPosition)
                dwGroups |= DCB_BINS;
        }
        else if (!fCurrent && eChange == FEAT_CHANGE_SUPPORTED_CHANGED)
        {
            if (iFeature == kFeatSheetCollate)
            {
                // Support is asked afresh and compared with the remembered state, so a
                // notification that changes nothing costs no rebuild. The new state is stored
                // after the comparison, ready for the next one.
                const bool f = IsFeatureSupportedPath({kFeatSheetCollate});
                if (f != m_fSheetCollateSupported)
                    dwGroups |= DCB_DEVICE_VALUES;
                m_fSheetCollateSupported = f;
            }
            else if (iFeature == kFeatPaperSourceCol)
            {
                const bool f = IsFeatureSupportedPath({kFeatPaperSourceCol});
                if (f != m_fPaperSourceColSupported)
                    dwGroups |= DCB_BINS;
                m_fPaperSourceColSupported = f;
                // This mask does not affect the rebuild at the end of this method, which uses
                // dwGroups. It is what RegisterForCurrentSettingsChanges passes on when it next
                // runs, and it is set even if support turned out to be the same.
                m_dwRebuildMask = 0x2800;
            }
        }
        else if (!fCurrent && eChange == FEAT_CHANGE_VALUE_CHANGED)
        {
            switch (iFeature)
            {
                case kFeatPrinterResolution:
                    dwGroups |= DCB_RESOLUTIONS;
                    break;
                case kFeatMediaSizeOption:
                    dwGroups |= DCB_PAPERS;
                    break;
                case kFeatMediaType:
                    dwGroups |= DCB_MEDIA_TYPES;
                    break;
                case kFeatInputTray:
                    dwGroups |= DCB_BINS;
                    break;
                case kFeatDeviceStaple:
                    dwGroups |= DCB_STAPLE;
                    break;
                // Sheet collation, color and sides arrive here; all of them are fields of the
                // single record that BuildDevCaps makes.
                default:
                    dwGroups |= DCB_DEVICE_VALUES;
                    break;
            }
        }
    }
    if (dwGroups == 0)
        return;
    RebuildCapabilityGroups(dwGroups);
    // Only these groups are written at once; the others wait for the next
    // write pass.
    const DWORD dwKeep = m_dwChangedGroups;
    // The member is narrowed only while WriteChangedCaches runs. If papers and bins are both
    // marked as changed, the bins are written now and the papers bit comes back from dwKeep
    // afterwards.
    m_dwChangedGroups &= (DCB_DEVICE_VALUES | DCB_STAPLE | DCB_BINS);
    if (m_dwChangedGroups != 0)
        WriteChangedCaches();
    // The held-back bits are added rather than assigned, so bits that are still set after the
    // write are not lost.
    m_dwChangedGroups |= dwKeep & ~(DCB_DEVICE_VALUES | DCB_STAPLE | DCB_BINS);
}

// ---- feature queries -------------------------------------------------------------------------

bool MSDeviceCapabilities::IsFeatureSupportedPath(std::initializer_list<int> aiPath)
{
    // A missing integrator and an exception both read as "not supported", so the builders can
    // branch on the answer without handlers of their own. The question always goes to the
    // capabilities, whereas IsFeatureSupported prefers the current settings.
    if (m_poIntegrator == nullptr)
        return false;
    try
    {
        return m_poIntegrator->GetCapabilitiesIntegrator().IsFeatureSupported(Path(aiPath), true,
                                                                              false);
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

namespace
{

// An exception empties the list, so a partly filled one never reaches a builder. The caller cannot
// tell a failed query from a feature without options and must check support separately where that
// matters.
std::vector<ValueId> OptionsOf(SourceDataIntegratorInterfaces& oIntegrator,
                               const FeatureIdWithContext& oPath)
{
    std::vector<ValueId> vo;
    try
    {
        oIntegrator.GetCapabilitiesIntegrator().GetOptions(oPath, vo);
    }
    catch (const VelkorException&)
    {
        vo.clear();
    }
    return vo;
}

bool HasOption(const std::vector<ValueId>& vo, std::int32_t iValue)
{
    return std::any_of(vo.begin(), vo.end(),
                       [iValue](const ValueId& o) { return o.GetValueEnum() == iValue; });
}

// 0 stands for no services, an unsupported feature or a failed read. The constants the builders
// compare with are all nonzero, so a missing answer matches none of them.
std::int32_t CurrentOption(FeatureServices* po, const FeatureIdWithContext& oPath)
{
    if (po == nullptr || !po->IsFeatureSupported(oPath, true))
        return 0;
    try
    {
        return po->GetOptionFeature(oPath)->GetValue().GetValueEnum();
    }
    catch (const VelkorException&)
    {
        return 0;
    }
}

// A real 0 and a missing value look the same here. BuildDevCaps therefore asks for support
// separately and records it in a valid bit beside the number.
int CurrentInteger(FeatureServices* po, const FeatureIdWithContext& oPath)
{
    int i = 0;
    if (po == nullptr || !po->IsFeatureSupported(oPath, true))
        return 0;
    try
    {
        po->GetIntegerFeature(oPath)->GetValue(i, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    }
    catch (const VelkorException&)
    {
        i = 0;
    }
    return i;
}

// The product's own text for the value comes first; the general display string is used when the
// product has none.
CVString ValueName(ProductData& oProduct, const ValueId& oValue)
{
    const CVString s = ProductStringLoader(oProduct).GetStringForValue(oValue.GetValueEnum());
    return s.IsEmpty() ? oValue.GetDisplayString() : s;
}

}  // namespace

// ---- feature queries of the data model ----

namespace
{

// The range test relies on the order of the enumeration: a feature placed between FEAT_MEDIA_COLOR
// and FEAT_MEDIA_RECYCLED counts as a member of the media collection without any change here.
// Members outside that range must be in the list.
bool IsMediaMember(int iFeature)
{
    static const int s_ai[] = {FEAT_MEDIA_KEY,
                               FEAT_MEDIA_SIZE,
                               FEAT_VDRV_MEDIA_SIDES_COATED,
                               FEAT_VDRV_MEDIA_COATING,
                               FEAT_VDRV_MEDIA_WEIGHT_OPTION,
                               FEAT_MEDIA_INFO,
                               FEAT_TRAY_FEED,
                               FEAT_MEDIA_SIZE_NAME};
    return (iFeature >= FEAT_MEDIA_COLOR && iFeature <= FEAT_MEDIA_RECYCLED) ||
           std::find(std::begin(s_ai), std::end(s_ai), iFeature) != std::end(s_ai);
}

// Lets a caller name a feature by its number alone: FEAT_MEDIA_SIZE becomes the media collection
// followed by the size, and a feature that is no media member stays a path of one step. Deeper
// settings, such as a width inside the media size, need Path.
FeatureIdWithContext FeaturePath(int iFeature)
{
    return IsMediaMember(iFeature) ? Path({kFeatMediaCol, iFeature}) : Path({iFeature});
}

}  // namespace

// Current settings answer once they are there, and the capabilities answer before that. The result
// for one feature can thus change when UpdateCurrentSettings has run.
bool MSDeviceCapabilities::IsFeatureSupported(int iFeature)
{
    try
    {
        if (m_poFeatureServices != nullptr)
            return m_poFeatureServices->IsFeatureSupported(FeaturePath(iFeature), true);
        return m_poIntegrator != nullptr &&
               m_poIntegrator->GetCapabilitiesIntegrator().IsFeatureSupported(FeaturePath(iFeature),
                                                                              true, false);
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

// Searches the options that the device offers, not the value now selected; without an integrator
// nothing is offered.
bool MSDeviceCapabilities::HasOptionValue(int iFeature, std::int32_t iValue)
{
    return m_poIntegrator != nullptr &&
           HasOption(OptionsOf(*m_poIntegrator, FeaturePath(iFeature)), iValue);
}

int MSDeviceCapabilities::GetIntegerFeatureValue(int iFeature)
{
    return CurrentInteger(m_poFeatureServices, FeaturePath(iFeature));
}

// The 0 that CurrentOption gives for a missing answer is turned into the value "unspecified", so
// the caller receives a value number in either case.
std::int32_t MSDeviceCapabilities::GetPrintRateUnit()
{
    const std::int32_t i = CurrentOption(m_poFeatureServices, Path({kFeatPrintRateUnit}));
    return i == 0 ? kUnspecified : i;
}

// Both results are cleared first and are set only when the integrator reports a range, so two
// zeros mean that no range is known. The values stay unrounded; BuildDevCaps does its own
// rounding.
void MSDeviceCapabilities::GetDimensionRange(std::initializer_list<int> aiPath, double& dMinTenths,
                                             double& dMaxTenths)
{
    dMinTenths = 0;
    dMaxTenths = 0;
    if (m_poIntegrator == nullptr)
        return;
    Dimension oMin;
    Dimension oMax;
    try
    {
        if (m_poIntegrator->GetCapabilitiesIntegrator().GetDimensionRange(Path(aiPath), oMin, oMax))
        {
            dMinTenths = oMin.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS);
            dMaxTenths = oMax.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS);
        }
    }
    catch (const VelkorException&)
    {
    }
}

// ---- builders ----

void MSDeviceCapabilities::RebuildCapabilityGroups(DWORD dwMask)
{
    // Builders such as BuildPaperCaps use m_poIntegrator without testing it, so they should be
    // called through this method. They run in the fixed order below, whatever the mask, and give
    // their results to RememberBuilt, with null for a group that has nothing to report.
    if (m_poIntegrator == nullptr)
        return;
    if (dwMask & DCB_PAPERS)
        BuildPaperCaps();
    if (dwMask & DCB_BINS)
        BuildBinCaps();
    if (dwMask & DCB_MEDIA_TYPES)
        BuildMediaTypeCaps();
    if (dwMask & DCB_MEDIA_READY)
        BuildMediaReadyCaps();
    if (dwMask & DCB_DEPENDENT_FILES)
        BuildDependentFilesCaps();
    if (dwMask & DCB_DEVICE_VALUES)
        BuildDevCaps();
    if (dwMask & DCB_RESOLUTIONS)
        BuildResolutionCaps();
    if (dwMask & DCB_STAPLE)
        BuildStapleCaps();
}

// Builds a header followed by paper entries. A size offered by the device yields one entry under
// its main name and possibly a second under its Windows form name; a custom paper is added and the
// whole list is sorted. When the device has no effective settings or no page sizes, the page size
// data is cleared and the group is remembered as null.
void MSDeviceCapabilities::BuildPaperCaps()
{
    MediaHandler& oMedia = m_poIntegrator->GetMediaHandler();
    if (!IsFeatureSupportedPath({kFeatEffectiveCol}) || !oMedia.CanGetPageSizes())
    {
        oMedia.ClearPageSizeData();
        RememberBuilt(DCG_PAPERS, nullptr);
        return;
    }
    std::vector<ValueId> voSizes =
        OptionsOf(*m_poIntegrator, Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaSizeOption}));
    // Room for 256 values; the capacity counts two entries for each.
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(voSizes.size(), 256));
    // The one extra place is for the custom paper: 10 sizes give room for 21 entries. When twice
    // the number of sizes reaches kMaxPapers, that limit holds instead, and second names or the
    // custom paper may find no room.
    const DWORD dwCapacity = 2 * n < kMaxPapers ? 2 * n + 1 : kMaxPapers;
    // The checksums of the forms go into the group together with the papers. The count stays open
    // until the entries are complete.
    DevCapsPaperHeader oHeader{GetFormsCRC(), 0, GetCustomFormsCRC(), 0};
    m_fPaperGroupStale = false;
    // The forms are read on first need and then kept between builds. UpdateFormsDatabase drops the
    // object, so the build after it works with a fresh one.
    if (!m_poForms)
        m_poForms = std::make_unique<CForms>(m_hPrinter, true);
    std::vector<DevCapsPaperEntry> voEntries;
    // Returns 0 both when no form has this name and when there is no usable printer handle; the
    // entry is still listed in either case.
    auto FormNumber = [this](const CVString& sName) -> WORD
    {
        const CFormRecord* po = IsInvalidPrinter() ? nullptr : m_poForms->GetFormW(sName);
        return po != nullptr ? po->wFormNumber : 0;
    };
    for (DWORD i = 0; i < n && voEntries.size() < dwCapacity; ++i)
    {
        if (voSizes[i].GetValueEnum() == kMixedSizes)
            continue;
        PageSize oSize;
        try
        {
            oSize = oMedia.GetPageSize(voSizes[i]);
        }
        catch (const VelkorException&)
        {
            continue;
        }
        if (oSize.GetEntryPtr() == nullptr)
            continue;
        const DWORD dwType = static_cast<DWORD>(oSize.GetType());
        // 25008 is also the type of the custom entry made further down, so a size of that type is
        // not taken from the device's list.
        if (dwType == 25006 || dwType == 25007 || dwType == 25008)
            continue;
        const LONG lWidth = TenthsRounded(oSize.GetWidth());
        const LONG lLength = TenthsRounded(oSize.GetLength());
        // Only sizes at least as long as they are wide are listed. The comparison uses the rounded
        // values, so two sides that round to the same tenth pass.
        if (lWidth > lLength)
            continue;
        const CVString sForm = oSize.GetMsFormName();
        // Type 25005 goes by its form name when it has one, other types by their display name. The
        // same name is used to look up the form number.
        const CVString sName =
            (dwType == 25005 && !sForm.IsEmpty()) ? sForm : oSize.GetDisplayString();
        DevCapsPaperEntry e{};
        e.wPaperNumber = static_cast<WORD>(oSize.GetMsId());
        e.wFormNumber = FormNumber(sName);
        e.lWidth = lWidth;
        e.lLength = lLength;
        e.dwSizeValue = static_cast<DWORD>(oSize.GetValueId().GetValueEnum());
        e.dwUnits = static_cast<DWORD>(oSize.GetDisplayUnits().GetValueEnum());
        e.dwType = dwType;
        CopyName(e.szName, 64, sName);
        voEntries.push_back(e);
        // A size whose form name differs from its display name is listed a second time, so it
        // appears under both names. The copy takes its paper number as form number, and its type
        // 25004 is one that MapCachedPapersToPageSizes accepts when it reads the group back.
        if (dwType != 25005 && !sForm.IsEmpty() && sForm != oSize.GetDisplayString() &&
            voEntries.size() < dwCapacity)
        {
            DevCapsPaperEntry oSecond = e;
            oSecond.dwType = 25004;
            CopyName(oSecond.szName, 64, sForm);
            oSecond.wFormNumber = oSecond.wPaperNumber;
            voEntries.push_back(oSecond);
        }
    }
    const bool fEnglish = m_oOperatingSystem.UseEnglishPaperSizes();
    const bool fHasUserDefined =
        std::any_of(voEntries.begin(), voEntries.end(),
                    [](const DevCapsPaperEntry& e) { return e.wPaperNumber == kUserDefinedPaper; });
    if (!fHasUserDefined && voEntries.size() < dwCapacity)
    {
        try
        {
            // The custom paper has no dimensions of its own and borrows size, units and size value
            // from Letter or A4. With Letter, 8.5 by 11 inches, that is 2159 by 2794 tenths of a
            // millimeter.
            const PageSize oDefault = oMedia.GetPageSize(Value(fEnglish ? kLetter : kA4));
            DevCapsPaperEntry e{};
            e.wPaperNumber = kUserDefinedPaper;
            e.wFormNumber = kUserDefinedPaper;
            e.lWidth = TenthsRounded(oDefault.GetWidth());
            e.lLength = TenthsRounded(oDefault.GetLength());
            e.dwSizeValue = static_cast<DWORD>(oDefault.GetValueId().GetValueEnum());
            e.dwUnits = static_cast<DWORD>(oDefault.GetDisplayUnits().GetValueEnum());
            e.dwType = 25008;
            CopyName(e.szName, 64, Text(kTextUserDefinedPaper));
            voEntries.push_back(e);
        }
        catch (const VelkorException&)
        {
            // No Letter or A4 in the dictionary: no user-defined entry.
        }
    }
    // Sorting comes after the custom paper is added, so that entry is placed by the same rules as
    // the others.
    SortPaperEntries(voEntries, fEnglish);
    oHeader.dwCount = static_cast<DWORD>(voEntries.size());
    auto po = std::make_unique<ByteBuffer>();
    po->reserve(sizeof(oHeader) + voEntries.size() * sizeof(DevCapsPaperEntry));
    AppendRecord(*po, oHeader);
    for (const DevCapsPaperEntry& e : voEntries)
        AppendRecord(*po, e);
    RememberBuilt(DCG_PAPERS, std::move(po));
}

// Windows functions report a failed open either as null or as INVALID_HANDLE_VALUE, which has all
// bits set, so both count as no printer.
bool MSDeviceCapabilities::IsInvalidPrinter() const
{
    return m_hPrinter == nullptr ||
           m_hPrinter == reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0));
}

// Appends a record for the trays to voBins and also writes each tray's bin number and name back to
// the media handler. BuildBinCaps calls it with fAddAll set to list the trays, and, after merging
// mapped trays, once more without it, to append only trays that had to be given a new number.
void MSDeviceCapabilities::CollectInputBins(std::vector<_tag_InputBinRec>& voBins, bool fAddAll)
{
    MediaHandler& oMedia = m_poIntegrator->GetMediaHandler();
    std::vector<ValueId> voTrays;
    std::vector<std::pair<std::int32_t, std::int32_t>> vFuser;  // tray value, fuser position
    // Any one of these bits makes the trays come from the media collection, even if the device
    // supports the paper source collection.
    const bool fPdlWithoutPaperSources = (m_ullDriverCapabilities & (0x200 | 0x400 | 0x80000)) != 0;
    if (!fPdlWithoutPaperSources && IsFeatureSupportedPath({kFeatPaperSourceCol}))
    {
        voTrays = OptionsOf(*m_poIntegrator, Path({kFeatPaperSourceCol, kFeatPaperSourceNumber}));
    }
    else if (IsFeatureSupportedPath({kFeatMediaCol, kFeatInputTray}))
    {
        voTrays = OptionsOf(*m_poIntegrator, Path({kFeatMediaCol, kFeatInputTray}));
        if (m_poFeatureServices != nullptr &&
            m_poFeatureServices->IsFeatureSupported(Path({kFeatInputTraysCol}), true))
        {
            try
            {
                const auto poList =
                    m_poFeatureServices->GetListOfValues(Path({kFeatInputTraysCol}));
                for (unsigned int i = 0; i < poList->GetNumItems() && i < kMaxBins; ++i)
                {
                    const ListOfFeaturesRef oItem = poList->GetListOfFeatures(i);
                    const std::int32_t iTray =
                        oItem
                            .GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(kFeatTrayName)))
                            .GetValue()
                            .GetValueEnum();
                    const std::int32_t iFuser =
                        oItem
                            .GetOptionFeature(
                                FeatureId(static_cast<tagFeatureEnum>(kFeatTrayFuserPosition)))
                            .GetValue()
                            .GetValueEnum();
                    vFuser.emplace_back(iTray, iFuser);
                }
            }
            catch (const VelkorException&)
            {
                // With an incomplete list some post-fuser trays would be recognized and others
                // not, so after a failure none is treated as post-fuser.
                vFuser.clear();
            }
        }
    }
    // The device's list may lack automatic selection; a record for it is then made by hand, named
    // from the text resources. If the device does list it, the loop below deals with it like any
    // other tray.
    if (!HasOption(voTrays, kAutomatic) && voBins.size() < kMaxBins)
    {
        _tag_InputBinRec r{kAutomaticBin, 0, static_cast<DWORD>(kAutomatic), {}};
        CopyName(r.szName, 24, Text(kTextAutomaticBin));
        voBins.push_back(r);
    }
    // Used only for trays that have no number in the media handler. Each value must occur once,
    // because the search below does not stop at a match and a later duplicate would win.
    static const struct
    {
        std::int32_t iValue;
        WORD wBin;
    } s_aFixedBins[] = {// "unspecified", "automatic", "3", "4", "5", "6", "top", "auto",
                        // "middle", "bypass-tray", "large-format", "small-format"
                        {kUnspecified, 15}, {kAutomatic, 15}, {7122, 6},  {7123, 2},
                        {7124, 11},         {7125, 5},        {7147, 1},  {7148, 7},
                        {7149, 3},          {7151, 4},        {7163, 10}, {7164, 9}};
    // Remembers where the search for a free number goes on, counted from 256, so numbers already
    // tried are not tried again. After 258 is given out it is 3, and the next search begins at
    // 259.
    DWORD dwOffset = 0;
    // The trays are taken from last to first, so the last tray that needs a new number gets the
    // lowest free one. The order of the finished list does not depend on this, as BuildBinCaps
    // sorts by bin number.
    for (auto it = voTrays.rbegin(); it != voTrays.rend() && voBins.size() < kMaxBins; ++it)
    {
        const std::int32_t iTray = it->GetValueEnum();
        const bool fPostFuser = std::any_of(vFuser.begin(), vFuser.end(),
                                            [iTray](const auto& o)
                                            { return o.first == iTray && o.second == kPostFuser; });
        // A post-fuser tray gets no record and no bin number is written back for it.
        if (fPostFuser)
            continue;
        bool fNew = false;
        // The number is sought in steps: the one the media handler holds, then the fixed table,
        // then the tray's own value for a media type, and last a free number. A 0 means that the
        // step found nothing.
        int iBin = oMedia.GetMsTrayId(*it, true);
        if (iBin == 0)
        {
            for (const auto& o : s_aFixedBins)
                if (o.iValue == iTray)
                    iBin = o.wBin;
        }
        if (iBin == 0)
        {
            // A tray that stands for a media type uses its value as bin number. It does not count
            // as new, so the pass without fAddAll adds no record for it.
            if (oMedia.IsTrayMediaType(*it))
            {
                iBin = iTray;
            }
            else
            {
                // The first free number from 256 on; bounded by the 64 bins.
                for (DWORD k = 0; k < 0x10000; ++k)
                {
                    const DWORD dwCandidate = 256 + dwOffset + k;
                    if (dwCandidate > 0xFFFF)
                        break;
                    // A number is free when the media handler answers "unspecified" for it, that
                    // is, when no tray has it.
                    if (oMedia.GetTrayEnum(dwCandidate) == kUnspecified)
                    {
                        iBin = static_cast<int>(dwCandidate);
                        dwOffset = dwCandidate - 256 + 1;
                        break;
                    }
                }
                fNew = true;
            }
        }
        const CVString sName = oMedia.GetTrayName(*it, true);
        // This is done whether or not a record is added, so that the media handler holds the same
        // number for the tray as the group reports.
        oMedia.SetMsTrayId(*it, static_cast<unsigned int>(iBin), sName);
        if (fAddAll || fNew)
        {
            _tag_InputBinRec r{static_cast<WORD>(iBin), 0, static_cast<DWORD>(iTray), {}};
            CopyName(r.szName, 24, sName);
            voBins.push_back(r);
        }
    }
}

// Collects the device's trays, merges the mapped ones if there are any, makes the names unique and
// then sorts and cuts the list. Names are treated after the merge so that merged trays are covered
// too, and the count is written only after the cut. Without any bin the group is remembered as
// null.
void MSDeviceCapabilities::BuildBinCaps()
{
    std::vector<_tag_InputBinRec> voBins;
    CollectInputBins(voBins, true);
    // The mapped trays come from the tray handler through its source; without
    // one no trays are merged.
    std::vector<_tag_InputBinRec> voMapped;
    const bool fMapped = m_fnMappedTrays && m_fnMappedTrays(voMapped);
    if (fMapped && (m_poFeatureServices == nullptr ||
                    m_poFeatureServices->GetDataModelMode() == static_cast<DataModelModeEnum>(1)))
    {
        MergeMappedTrays(voBins, voMapped);
        // The trays were all listed by the first pass, so this one adds only those that still need
        // a new number after the merge.
        CollectInputBins(voBins, false);
    }
    MakeBinNamesUnique(voBins);
    if (voBins.empty())
    {
        RememberBuilt(DCG_BINS, nullptr);
        return;
    }
    // Bins 4, 15 and 1 come out as 15, 1, 4. When both records have bin 15, neither sorts before
    // the other, as a strict ordering requires, and the stable sort keeps records with equal
    // numbers in the order they were collected.
    std::stable_sort(voBins.begin(), voBins.end(),
                     [](const _tag_InputBinRec& a, const _tag_InputBinRec& b)
                     {
                         if ((a.wBin == kAutomaticBin) != (b.wBin == kAutomaticBin))
                             return a.wBin == kAutomaticBin;
                         return a.wBin < b.wBin;
                     });
    // Cutting after the sort keeps automatic selection and the lowest bin numbers; the highest
    // ones are dropped.
    if (voBins.size() > kMaxBins)
        voBins.resize(kMaxBins);
    auto po = GroupListValue(static_cast<DWORD>(voBins.size()));
    for (const _tag_InputBinRec& r : voBins)
        AppendRecord(*po, r);
    RememberBuilt(DCG_BINS, std::move(po));
}

// Each entry pairs a value number with its name. The group is null only when the media type is
// supported in neither collection; a supported feature without options still gives a list,
// possibly with a count of 0.
void MSDeviceCapabilities::BuildMediaTypeCaps()
{
    if (!IsFeatureSupportedPath({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaType}) &&
        !IsFeatureSupportedPath({kFeatMediaCol, kFeatMediaType}))
    {
        RememberBuilt(DCG_MEDIA_TYPES, nullptr);
        return;
    }
    const FeatureIdWithContext oPath = Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaType});
    std::vector<ValueId> voTypes = OptionsOf(*m_poIntegrator, oPath);
    if (voTypes.size() > 64)
        voTypes.resize(64);
    std::vector<DevCapsMediaTypeEntry> vo;
    // If the integrator cannot say whether the type is required, it counts as required and no
    // "unspecified" entry is offered.
    bool fRequired = true;
    try
    {
        fRequired = m_poIntegrator->GetCapabilitiesIntegrator().IsRequired(oPath);
    }
    catch (const VelkorException&)
    {
    }
    // A media type that is not required may be left open, so "unspecified" goes in first. It comes
    // on top of the 64 types allowed above, which makes 65 entries at most.
    if (m_poFeatureServices != nullptr && !fRequired)
    {
        DevCapsMediaTypeEntry e{static_cast<DWORD>(kUnspecified), {}};
        CopyName(e.szName, 64, Text(kTextUnspecifiedType));
        vo.push_back(e);
    }
    for (const ValueId& o : voTypes)
    {
        DevCapsMediaTypeEntry e{static_cast<DWORD>(o.GetValueEnum()), {}};
        CopyName(e.szName, 64, ValueName(m_oProductData, o));
        vo.push_back(e);
    }
    auto po = GroupListValue(static_cast<DWORD>(vo.size()));
    for (const DevCapsMediaTypeEntry& e : vo)
        AppendRecord(*po, e);
    RememberBuilt(DCG_MEDIA_TYPES, std::move(po));
}

// Lists the paper and media type of each tray from the current settings. Without feature services
// it returns before RememberBuilt, so a group built earlier stays as it is. With services the list
// is never empty, because a default paper stands in when no tray gives one.
void MSDeviceCapabilities::BuildMediaReadyCaps()
{
    if (m_poFeatureServices == nullptr)
        return;
    std::vector<DevCapsMediaReadyEntry> vo;
    // Two trays with the same paper and type give one entry. The comparison ignores case, but both
    // names must agree, so the same paper in two types is listed twice.
    auto Add = [&vo](const CVString& sPaper, const CVString& sType)
    {
        for (const DevCapsMediaReadyEntry& e : vo)
            if (NameOf(e.szPaper, 64).CompareNoCase(sPaper) == 0 &&
                NameOf(e.szMediaType, 64).CompareNoCase(sType) == 0)
                return;
        DevCapsMediaReadyEntry e{};
        CopyName(e.szPaper, 64, sPaper);
        CopyName(e.szMediaType, 64, sType);
        vo.push_back(e);
    };
    MediaHandler& oMedia = m_poIntegrator->GetMediaHandler();
    try
    {
        if (m_poFeatureServices->IsFeatureSupported(Path({kFeatInputTraysCol}), true))
        {
            const auto poList = m_poFeatureServices->GetListOfValues(Path({kFeatInputTraysCol}));
            for (unsigned int i = 0; i < poList->GetNumItems() && i < kMaxBins; ++i)
            {
                const ListOfFeaturesRef oItem = poList->GetListOfFeatures(i);
                ValueId oSize = oItem
                                    .GetOptionFeature(Path(
                                        {kFeatEffectiveCol, kFeatMediaCol, kFeatMediaSizeOption}))
                                    .GetValue();
                ValueId oType =
                    oItem.GetOptionFeature(Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaType}))
                        .GetValue();
                // If the effective collection leaves the size open, size and type are both read
                // again from the plain media collection, so the pair always comes from one place.
                if (oSize.GetValueEnum() == kUnspecified)
                {
                    oSize = oItem.GetOptionFeature(Path({kFeatMediaCol, kFeatMediaSizeOption}))
                                .GetValue();
                    oType =
                        oItem.GetOptionFeature(Path({kFeatMediaCol, kFeatMediaType})).GetValue();
                }
                // A tray without a size in either collection says nothing about loaded paper and
                // is passed over.
                if (oSize.GetValueEnum() == kUnspecified)
                    continue;
                const CVString sType = oType.GetValueEnum() == kUnspecified
                                           ? CVString()
                                           : ValueName(m_oProductData, oType);
                if (oMedia.Exists(oSize))
                {
                    Add(oMedia.GetPageSize(oSize).GetDisplayString(), sType);
                    continue;
                }
                // A size the dictionary does not know: by the tray's dimensions.
                Dimension oWidth;
                Dimension oLength;
                oItem.GetDimensionFeature(Path({kFeatMediaCol, kFeatMediaSize, kFeatXDimension}))
                    .GetValue(oWidth, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                oItem.GetDimensionFeature(Path({kFeatMediaCol, kFeatMediaSize, kFeatYDimension}))
                    .GetValue(oLength, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                if (oMedia.AnyExist(oWidth, oLength))
                {
                    // Several page sizes can share the same dimensions, and each of them is listed
                    // with the tray's type.
                    for (const PageSize& o : oMedia.GetPageSizes(oWidth, oLength))
                        Add(o.GetDisplayString(), sType);
                }
                else
                {
                    // No page size has these dimensions, so the tray is listed under a text made
                    // from its width and length in millimeters.
                    Add(FormatSizeText(oWidth.GetDoubleValue(Dimension::UNITS_MILLIMETERS),
                                       oLength.GetDoubleValue(Dimension::UNITS_MILLIMETERS), 0,
                                       m_oOperatingSystem.UseEnglishPaperSizes()),
                        sType);
                }
            }
        }
    }
    catch (const VelkorException&)
    {
        // A tray list the model cannot give counts as no tray information.
    }
    // Entries collected before an exception are kept, so the default paper comes in only when not
    // a single tray gave one.
    if (vo.empty())
    {
        // The plain name is set first and is replaced by the display name if the dictionary knows
        // the size; an exception leaves "Letter" or "A4" standing.
        CVString sPaper = CVString(m_oOperatingSystem.UseEnglishPaperSizes() ? u"Letter" : u"A4");
        try
        {
            sPaper =
                oMedia.GetPageSize(Value(m_oOperatingSystem.UseEnglishPaperSizes() ? kLetter : kA4))
                    .GetDisplayString();
        }
        catch (const VelkorException&)
        {
        }
        Add(sPaper, CVString());
    }
    auto po = GroupListValue(static_cast<DWORD>(vo.size()));
    for (const DevCapsMediaReadyEntry& e : vo)
        AppendRecord(*po, e);
    RememberBuilt(DCG_MEDIA_READY, std::move(po));
}

// No usable printer handle, a failing driver query and an empty file list all end the same way,
// with a null group rather than a list with a count of 0.
void MSDeviceCapabilities::BuildDependentFilesCaps()
{
    std::vector<CVString> vsFiles;
    if (!IsInvalidPrinter())
    {
        try
        {
            PrintDriver oDriver;
            vsFiles = oDriver.GetDriverDependentFiles(m_hPrinter);
        }
        catch (const ExceptionPrintDriverFailure&)
        {
            vsFiles.clear();
        }
    }
    if (vsFiles.empty())
    {
        RememberBuilt(DCG_DEPENDENT_FILES, nullptr);
        return;
    }
    auto po = GroupListValue(static_cast<DWORD>(vsFiles.size()));
    for (const CVString& s : vsFiles)
    {
        DevCapsDependentFileEntry e{};
        CopyName(e.szName, 64, s);
        AppendRecord(*po, e);
    }
    RememberBuilt(DCG_DEPENDENT_FILES, std::move(po));
}

// Fills one record of fixed size. A bit in dwValid says that the device has the feature; a field
// whose bit is clear still holds 0 from the start, so a reader must look at the bit before the
// value. A set bit with a value of 0 is a real answer, for instance collation that the device
// knows but does not offer.
void MSDeviceCapabilities::BuildDevCaps()
{
    DevCapsDeviceValues d{};
    ICapabilitiesIntegrator& oCaps = m_poIntegrator->GetCapabilitiesIntegrator();
    if (m_poIntegrator->GetMediaHandler().IsTrayMappingEnabled())
        d.dwValid |= DEVCAPS_VALID_TRAY_MAPPING;
    if (IsFeatureSupportedPath({kFeatSheetCollate}))
    {
        d.dwValid |= DEVCAPS_VALID_COLLATE;
        d.dwCollate = HasOption(OptionsOf(*m_poIntegrator, Path({kFeatSheetCollate})), kCollated);
        // Collation is taken back when the model leaves it to the driver, the job storage is not a
        // secure digital card, the job is a normal print and the driver uses one of the three page
        // languages below. A job storage that cannot be read also counts as no card. The valid bit
        // stays set, so the answer is "no" and not "unknown".
        if (d.dwCollate != 0 && m_poFeatureServices != nullptr &&
            m_oProductData.IsModelRequireDriverCollation() &&
            CurrentOption(m_poFeatureServices,
                          Path({kFeatInstallableOptionsActualCol, kFeatJobStorageActual})) !=
                kSecureDigitalCard &&
            CurrentOption(m_poFeatureServices, Path({kFeatJobType})) == kNormalPrint)
        {
            const std::int32_t iPdl = CurrentOption(m_poFeatureServices, Path({kFeatDriverPdl}));
            if (iPdl == kPdlPclXl || iPdl == kPdlPcl5 || iPdl == kPdlPs)
                d.dwCollate = 0;
        }
    }
    // Whether color is supported is read as a current value, hence the need for the services. A
    // failed read gives 0 with the valid bit set.
    if (m_poFeatureServices != nullptr && IsFeatureSupportedPath({kFeatColorSupported}))
    {
        d.dwValid |= DEVCAPS_VALID_COLOR;
        bool f = false;
        try
        {
            m_poFeatureServices->GetBooleanFeature(Path({kFeatColorSupported}))
                ->GetValue(f, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        }
        catch (const VelkorException&)
        {
            f = false;
        }
        d.dwColor = f ? 1 : 0;
    }
    if (IsFeatureSupportedPath({kFeatCopies}))
    {
        int iMin = 0;
        int iMax = 0;
        d.dwValid |= DEVCAPS_VALID_COPIES;
        // The upper end of the range is reported, held between 0 and 9999: a maximum of 12000
        // becomes 9999. Without a range the field stays 0 under a set bit.
        if (oCaps.GetIntegerRange(Path({kFeatCopies}), iMin, iMax))
            d.dwCopies = static_cast<DWORD>(std::clamp(iMax, 0, 9999));
    }
    if (IsFeatureSupportedPath({kFeatSides}))
    {
        d.dwValid |= DEVCAPS_VALID_DUPLEX;
        const std::vector<ValueId> vo = OptionsOf(*m_poIntegrator, Path({kFeatSides}));
        // Either binding edge is enough to report duplex.
        d.dwDuplex = HasOption(vo, kTwoSidedLong) || HasOption(vo, kTwoSidedShort) ? 1 : 0;
    }
    if (m_poFeatureServices != nullptr)
    {
        // Each row ties a feature to its valid bit and to the field of d that receives the number.
        // The pointers lead into the local record, so the table must not outlive it.
        const struct
        {
            int iFeature;
            DWORD dwBit;
            DWORD* pdw;
        } s_aIntegers[] = {
            {kFeatPrinterMemory, DEVCAPS_VALID_PRINTER_MEMORY, &d.dwPrinterMemory},
            {kFeatPrintRate, DEVCAPS_VALID_PRINT_RATE, &d.dwPrintRate},
            {kFeatPrintRatePpm, DEVCAPS_VALID_PAGES_PER_MINUTE, &d.dwPagesPerMinute}};
        for (const auto& o : s_aIntegers)
            if (IsFeatureSupportedPath({o.iFeature}))
            {
                // The capabilities decide whether the bit is set, while the number comes from the
                // current settings; a number that cannot be read is stored as 0.
                d.dwValid |= o.dwBit;
                *o.pdw =
                    static_cast<DWORD>(CurrentInteger(m_poFeatureServices, Path({o.iFeature})));
            }
        if (IsFeatureSupportedPath({kFeatPrintRateUnit}))
        {
            d.dwValid |= DEVCAPS_VALID_PRINT_RATE_UNIT;
            // A missing unit is stored here as the plain 0 of CurrentOption, whereas
            // GetPrintRateUnit would turn it into "unspecified".
            d.dwPrintRateUnit =
                static_cast<DWORD>(CurrentOption(m_poFeatureServices, Path({kFeatPrintRateUnit})));
        }
    }
    if (IsFeatureSupportedPath({kFeatEffectiveCol}))
    {
        Dimension oMinX;
        Dimension oMaxX;
        Dimension oMinY;
        Dimension oMaxY;
        const bool fX = oCaps.GetDimensionRange(
            Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaSize, kFeatXDimension}), oMinX,
            oMaxX);
        const bool fY = oCaps.GetDimensionRange(
            Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaSize, kFeatYDimension}), oMinY,
            oMaxY);
        // Width and length are reported together or not at all; with only one range known, all
        // four extents stay 0 and the bit stays clear.
        if (fX && fY)
        {
            d.dwValid |= DEVCAPS_VALID_EXTENTS;
            // Maximums are rounded up, so the reported extent is not smaller than the real one:
            // 2159.2 becomes 2160. The clamp keeps the result within a WORD.
            auto Up = [](const Dimension& o)
            {
                return static_cast<WORD>(
                    std::clamp(std::ceil(o.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS)),
                               0.0, 65535.0));
            };
            // Minimums are rounded down, so the smallest paper is not shut out: 761.5 becomes 761.
            // A value such as 761.9995, just short of a whole number, becomes 762.
            auto Down = [](double dTenths)
            {
                const double dWhole = std::floor(dTenths);
                // A fraction above 0.999 counts as the next whole tenth.
                return static_cast<WORD>(
                    std::clamp(dTenths - dWhole > 0.999 ? dWhole + 1 : dWhole, 0.0, 65535.0));
            };
            d.wMaxWidth = Up(oMaxX);
            d.wMaxLength = Up(oMaxY);
            double dMinX = oMinX.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS);
            double dMinY = oMinY.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS);
            // For this controller family a fixed minimum replaces the reported one on both axes.
            // It works out at about 251.88 tenths of a millimeter, which Down turns into 251.
            if (m_oProductData.GetControllerFamily(true) == kPendrix)
            {
                dMinX = 0.9916666666666667 * 254.0;
                dMinY = dMinX;
            }
            d.wMinWidth = Down(dMinX);
            d.wMinLength = Down(dMinY);
        }
    }
    auto po = std::make_unique<ByteBuffer>();
    AppendRecord(*po, d);
    RememberBuilt(DCG_DEVICE_VALUES, std::move(po));
}

// The answer is 1 only if the feature is supported and its current value says that the device can
// staple. In other cases a record with 0 is remembered instead of null, so the group still holds
// an answer.
void MSDeviceCapabilities::BuildStapleCaps()
{
    DevCapsStapleValue s{0, 0};
    if (m_poFeatureServices != nullptr && IsFeatureSupportedPath({kFeatDeviceStaple}) &&
        CurrentOption(m_poFeatureServices, Path({kFeatDeviceStaple})) == kStaplingCapable)
        s.dwStaple = 1;
    auto po = std::make_unique<ByteBuffer>();
    AppendRecord(*po, s);
    RememberBuilt(DCG_STAPLE, std::move(po));
}

// Builds a header and the resolutions, sorted by kind. Exactly one entry of a list that is not
// empty is marked as default: the model's default if it is listed, otherwise 600 by 600, otherwise
// the first entry. An unsupported feature still gives a header with a count of 0.
void MSDeviceCapabilities::BuildResolutionCaps()
{
    Resolution oDefault(600, 600, Resolution::UNITS_DPI);
    std::vector<Resolution> vo;
    if (IsFeatureSupportedPath({kFeatPrinterResolution}))
    {
        try
        {
            m_poIntegrator->GetCapabilitiesIntegrator().GetResolutions(
                Path({kFeatPrinterResolution}), vo);
            // The list is fetched before the default is read, so a failure here costs only the
            // default and not the resolutions.
            const auto poDefaults = m_poIntegrator->GetDefaultSettings();
            if (poDefaults)
                poDefaults
                    ->GetResolutionFeature(
                        FeatureId(static_cast<tagFeatureEnum>(kFeatPrinterResolution)))
                    .GetValue(oDefault, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        }
        catch (const VelkorException&)
        {
        }
    }
    // The cut keeps the integrator's order and comes before the search for the default. A default
    // that lies beyond the limit is therefore not found, and the replacement rule below applies.
    if (vo.size() > kMaxResolutions)
        vo.resize(kMaxResolutions);
    DevCapsResolutionHeader oHeader{};
    oHeader.dwCount = static_cast<DWORD>(vo.size());
    std::vector<DevCapsResolutionEntry> voEntries;
    bool fDefaultFound = false;
    for (const Resolution& r : vo)
    {
        DevCapsResolutionEntry e{};
        e.dwXdpi = static_cast<DWORD>(r.GetCrossFeedValue());
        e.dwYdpi = static_cast<DWORD>(r.GetFeedValue());
        e.dwKind = DEVCAPS_RESOLUTION_OTHER;
        // This resolution gets a kind of its own and is also flagged in the header. If it happens
        // to be the default as well, the next test replaces the kind, but the flag in the header
        // stays.
        if (e.dwXdpi == 200 && e.dwYdpi == 200)
        {
            e.dwKind = DEVCAPS_RESOLUTION_200;
            oHeader.byHidden = 1;
        }
        // Only the first match is marked, so a resolution listed twice does not give two defaults.
        if (r.GetCrossFeedValue() == oDefault.GetCrossFeedValue() &&
            r.GetFeedValue() == oDefault.GetFeedValue() && !fDefaultFound)
        {
            e.dwKind = DEVCAPS_RESOLUTION_DEFAULT;
            fDefaultFound = true;
        }
        // The text serves as a format string for the cross-feed and the feed value, in that order.
        // With the English text, 600 by 600 in dots per inch reads "600 x 600 dots per inch".
        const TextResource& oText =
            r.GetUnits() == Resolution::UNITS_DPI ? kTextResolutionDpi : kTextResolutionOther;
        CopyName(
            e.szName, 32,
            CVString::Format(Text(oText).GetString(), r.GetCrossFeedValue(), r.GetFeedValue()));
        voEntries.push_back(e);
    }
    if (!fDefaultFound && !voEntries.empty())
    {
        // The default has to be settled before the sort, because the kind is the first thing the
        // entries are ordered by.
        auto it = std::find_if(voEntries.begin(), voEntries.end(),
                               [](const auto& e) { return e.dwXdpi == 600 && e.dwYdpi == 600; });
        (it != voEntries.end() ? *it : voEntries.front()).dwKind = DEVCAPS_RESOLUTION_DEFAULT;
    }
    // Within one kind, the cross-feed value decides and then the feed value: 300 by 300 comes
    // before 600 by 300, and that before 600 by 600.
    std::stable_sort(voEntries.begin(), voEntries.end(),
                     [](const auto& a, const auto& b)
                     {
                         if (a.dwKind != b.dwKind)
                             return a.dwKind < b.dwKind;
                         if (a.dwXdpi != b.dwXdpi)
                             return a.dwXdpi < b.dwXdpi;
                         return a.dwYdpi < b.dwYdpi;
                     });
    auto po = std::make_unique<ByteBuffer>();
    AppendRecord(*po, oHeader);
    for (const DevCapsResolutionEntry& e : voEntries)
        AppendRecord(*po, e);
    // The checksum must be read before RememberBuilt, as afterwards it can no longer be compared
    // with the earlier state.
    const DWORD dwBefore = m_aoGroups[DCG_RESOLUTIONS].dwBuiltCrc;
    RememberBuilt(DCG_RESOLUTIONS, std::move(po));
    // A mapping made for another list of resolutions is dropped; when the list is the same, the
    // mapping is kept.
    if (m_aoGroups[DCG_RESOLUTIONS].dwBuiltCrc != dwBefore)
        m_poIntegrator->GetMediaHandler().ClearResolutionMapping();
}

// ---- forms and publishing ----

namespace
{

// The driver's manufacturer: its driver information, else the device value
// "vManufacturer" without its double quotes. Empty when neither is known.
CVString DriverManufacturer(HANDLE hPrinter)
{
    CVString sManufacturer;
    try
    {
        PrintDriver oDriver;
        // The level 6 in the request and the structure in the cast belong together and must be
        // changed together.
        if (const auto* po = reinterpret_cast<const platform::DRIVER_INFO_6W*>(
                oDriver.GetDriverInfo(hPrinter, 6));
            po != nullptr && po->pszMfgName != nullptr)
            sManufacturer = CVString(po->pszMfgName);
        if (sManufacturer.IsEmpty())
        {
            sManufacturer =
                PrintDriver::GetDeviceFeatureValueString(hPrinter, CVString(u"vManufacturer"));
            sManufacturer.Remove(u'"');
        }
    }
    catch (const VelkorException&)
    {
        // No driver information: page sizes are matched by size alone.
    }
    return sManufacturer;
}

// The number of the first form from 118 on, other than `dwSelf`, whose name
// is the page size's option name and the manufacturer; 0 when none.
DWORD FormOfOptionName(CForms& oForms, DWORD dwSelf, const PageSize& oSize,
                       const CVString& sManufacturer)
{
    const CVString& sOption = oSize.GetMsPageMediaSizeOptionName();
    if (sOption.IsEmpty() || sManufacturer.IsEmpty())
        return 0;
    // The two parts are joined by a colon, and the form name must equal the result exactly.
    const CVString sName = sOption + u":" + sManufacturer;
    const DWORD dwForms = oForms.GetNumberOfForms();
    // Form numbers start at 1, so the count is itself the last number and the loop has to include
    // it.
    for (DWORD j = 118; j <= dwForms; ++j)
        if (const CFormRecord* po = oForms.GetFormW(j);
            j != dwSelf && po != nullptr && po->sName == sName)
            return j;
    return 0;
}

}  // namespace

// Adds a Windows form for each page size of type 25010 whose name is not yet a form. The result is
// true if at least one form was added, and IntegrateSourceData then maps from the forms instead of
// the cached papers, which do not know the new forms.
bool MSDeviceCapabilities::UpdateFormsDatabase()
{
    bool fAdded = false;
    if (!IsInvalidPrinter() && m_poIntegrator != nullptr)
    {
        try
        {
            CForms oForms(m_hPrinter, true);
            MediaHandler& oMedia = m_poIntegrator->GetMediaHandler();
            for (const PageSize& oSize : oMedia.GetPageSizes(static_cast<PageSizeTypeEnum>(25010)))
            {
                const CVString sName = oSize.GetDisplayString();
                // The name alone decides; a form that has this name is left as it is, whatever its
                // dimensions.
                if (oForms.GetFormW(sName) != nullptr)
                    continue;
                // Form sizes are given to Windows in thousandths of a millimeter, so a width of
                // 215.9 millimeters becomes 215900. The cast truncates, which makes the added
                // fraction a rounding to the nearest unit.
                const auto lWidth = static_cast<LONG>(
                    oSize.GetWidth().GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS) +
                    0.499999);
                const auto lLength = static_cast<LONG>(
                    oSize.GetLength().GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS) +
                    0.499999);
                // The form structure wants a writable name, so the text is copied, and the copy
                // has to live until AddFormW returns.
                std::u16string sForm(sName.GetString(),
                                     static_cast<std::size_t>(sName.GetLength()));
                // The flags must not be 0, because MapFormsToPageSizes takes a form with flags of
                // 0 for one made by a user. The printable area is set to the whole sheet.
                CForms::FORM_INFO_1W oForm{
                    2, sForm.data(), {lWidth, lLength}, {0, 0, lWidth, lLength}};
                // AddFormW stands on the left of the "or" so that it is called for each form; with
                // fAdded first, nothing more would be added after the first success.
                fAdded = oForms.AddFormW(m_hPrinter, &oForm) || fAdded;
            }
        }
        catch (const ExceptionUserFailure&)
        {
        }
    }
    // The bit is set even if nothing was added or a failure ended the loop, so the next pass does
    // not try again.
    m_dwSetup |= 0x200;
    // The kept forms were read before the additions and would miss them; BuildPaperCaps makes a
    // new object when it needs one.
    m_poForms.reset();
    return fAdded;
}

// Goes through the forms by number. User forms, and forms up to 118 whose dimensions no page size
// has, become new page sizes; other forms give their number and name to page sizes of the same
// dimensions. The result is false when there is no printer, no integrator or no page sizes, or
// when a user failure stops the work.
bool MSDeviceCapabilities::MapFormsToPageSizes()
{
    if (IsInvalidPrinter() || m_poIntegrator == nullptr)
        return false;
    MediaHandler& oMedia = m_poIntegrator->GetMediaHandler();
    if (!oMedia.CanGetPageSizes())
        return false;
    // The local words for envelopes, then the English ones.
    std::vector<CVString> vsEnvelopeWords;
    for (const unsigned int uiId : {2189u, 1930u})
        if (CVString s = TextResourceLoader::LoadStringW(uiId); !s.IsEmpty())
            vsEnvelopeWords.push_back(s);
    vsEnvelopeWords.emplace_back(u"Envelope");
    vsEnvelopeWords.emplace_back(u"Env.");
    std::vector<ValueId> voNew;
    const CVString sManufacturer = DriverManufacturer(m_hPrinter);
    const bool fByOptionName = OperatingSystem::IsOsVersionVistaOrLater();
    try
    {
        CForms oForms(m_hPrinter, true);
        const DWORD dwForms = oForms.GetNumberOfForms();
        for (DWORD i = 1; i <= dwForms; ++i)
        {
            const CFormRecord* po = oForms.GetFormW(i);
            // Landscape forms never become page sizes.
            if (po == nullptr || i == 3 || i == 48 || i == 49 || i == 52 ||
                po->Size.cy < po->Size.cx)
                continue;
            try
            {
                const Dimension oWidth(po->Size.cx, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
                const Dimension oLength(po->Size.cy, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
                CVString sName = po->sName;
                const bool fUser = po->dwFlags == 0;
                // A user form becomes a page size of its own even if its dimensions are already
                // known. A form above 118 that is not a user form never creates one; it can only
                // lend its name and number.
                if (fUser || (i <= 118 && !oMedia.AnyExist(oWidth, oLength)))
                {
                    voNew.push_back(oMedia
                                        .AddNewMsForm(oWidth, oLength,
                                                      Value(VAL_DRV_UNITS_SYSTEM_DEFAULT), fUser,
                                                      static_cast<int>(i), sName)
                                        .GetValueId());
                    continue;
                }
                std::vector<PageSize> voSizes;
                // Above 118 only page sizes that still lack a number are candidates. Up to 118 the
                // type decides, and sizes that already have a number are included so that a
                // missing form name can be filled in.
                for (const PageSize& o : oMedia.GetPageSizes(oWidth, oLength))
                    if (i > 118 ? o.GetMsId() == 0 : (o.GetType() == 25001 || o.GetType() == 25002))
                        voSizes.push_back(o);
                // Envelopes and sheets can have equal dimensions, so the form's name settles the
                // matter: with "Envelope" or another of the words in it, only type 25002 stays,
                // otherwise only 25001. A single candidate is kept whatever the name says.
                if (voSizes.size() > 1 && i <= 118)
                {
                    const bool fEnvelope =
                        std::any_of(vsEnvelopeWords.begin(), vsEnvelopeWords.end(),
                                    [&sName](const CVString& s) { return sName.Find(s) >= 0; });
                    std::erase_if(voSizes, [fEnvelope](const PageSize& o)
                                  { return o.GetType() != (fEnvelope ? 25002 : 25001); });
                }
                for (PageSize& o : voSizes)
                {
                    // A number once set is not replaced. As the forms are visited in rising order,
                    // the lowest form that fits normally gives a page size its number, and later
                    // ones can only supply a name that is still missing.
                    if (o.GetMsId() == 0)
                    {
                        // A form the driver named after the page size's
                        // option name and its manufacturer is that page
                        // size's own form.
                        const DWORD dwOwn = i > 118 && fByOptionName
                                                ? FormOfOptionName(oForms, i, o, sManufacturer)
                                                : 0;
                        const CFormRecord* poOwn = dwOwn != 0 ? oForms.GetFormW(dwOwn) : nullptr;
                        o.SetMsFormName(poOwn != nullptr ? poOwn->sName : sName);
                        o.SetMsId(static_cast<int>(poOwn != nullptr ? dwOwn : i));
                    }
                    else if (o.GetMsFormName().IsEmpty())
                    {
                        o.SetMsFormName(sName);
                    }
                }
            }
            catch (const ExceptionUserFailure&)
            {
                // This handler stands before the general one so that a user failure is not treated
                // as one bad form: it leaves the loop and makes the method return false.
                throw;
            }
            catch (const VelkorException&)
            {
                // A form the dictionary cannot take is left out; the others go on.
            }
        }
    }
    catch (const ExceptionUserFailure&)
    {
        return false;
    }
    if (!voNew.empty())
        AddNewPageSizeValues(voNew);
    return true;
}

// A page size that exists in the media handler can be chosen only if the size option also lists
// it, so both callers pass the new values here, in one call after their loops.
void MSDeviceCapabilities::AddNewPageSizeValues(const std::vector<ValueId>& voNew)
{
    try
    {
        m_poIntegrator->GetCapabilitiesIntegrator().AddOptionsCapability(
            Path({kFeatMediaCol, kFeatMediaSizeOption}), voNew, true);
    }
    catch (const VelkorException&)
    {
        // The page sizes exist; only the option list misses them.
    }
}

// Applies the stored paper group to the page sizes, so the forms need not be read again. It
// returns false when there is no group, an empty one or no integrator, and IntegrateSourceData
// then falls back on the forms.
bool MSDeviceCapabilities::MapCachedPapersToPageSizes()
{
    if (GetGroupBuffer(DCG_PAPERS) == nullptr)
        LoadCapabilityGroup(DC_PAPERS, false, false);
    // The buffer is asked for again because the load above may have brought it in only now.
    const ByteBuffer* po = GetGroupBuffer(DCG_PAPERS);
    if (po == nullptr || GetStoredGroupCount(DCG_PAPERS, *po) == 0 || m_poIntegrator == nullptr)
        return false;
    MediaHandler& oMedia = m_poIntegrator->GetMediaHandler();
    const DWORD dwCount = GetStoredGroupCount(DCG_PAPERS, *po);
    std::vector<ValueId> voNew;
    for (DWORD i = 0; i < dwCount; ++i)
    {
        DevCapsPaperEntry e;
        // Entries follow the 16 bytes that the header takes up, so this offset must match the size
        // of DevCapsPaperHeader; entry 2 starts at 16 plus twice the entry size. Copying avoids
        // any demand on the alignment of the buffer.
        std::memcpy(&e, po->data() + 16 + i * sizeof(e), sizeof(e));
        try
        {
            // Entries of this type are made anew as user forms, with the stored paper number as
            // form number. Their dimensions are in tenths of a millimeter, as BuildPaperCaps wrote
            // them, not in the thousandths that the forms use.
            if (e.dwType == 25005)
            {
                CVString sName = NameOf(e.szName, 64);
                voNew.push_back(
                    oMedia
                        .AddNewMsForm(Dimension(e.lWidth, Dimension::UNITS_TENTHS_OF_MILLIMETERS),
                                      Dimension(e.lLength, Dimension::UNITS_TENTHS_OF_MILLIMETERS),
                                      Value(VAL_DRV_UNITS_SYSTEM_DEFAULT), true, e.wPaperNumber,
                                      sName)
                        .GetValueId());
            }
            else if (e.dwSizeValue < 11167 && e.wPaperNumber != 3 &&
                     (e.dwType == 25001 || e.dwType == 25002 || e.dwType == 25004))
            {
                // A size listed under two names has two entries with the same size value, and the
                // one later in the group leaves its name and number.
                PageSize oSize =
                    oMedia.GetPageSize(Value(static_cast<std::int32_t>(e.dwSizeValue)));
                oSize.SetMsFormName(NameOf(e.szName, 64));
                oSize.SetMsId(e.wPaperNumber);
            }
        }
        catch (const VelkorException&)
        {
            // A size the dictionary does not know keeps its own mapping.
        }
    }
    if (!voNew.empty())
        AddNewPageSizeValues(voNew);
    // Single entries that failed do not change the result; the cached papers count as used.
    return true;
}

// Writes up to three printer values under "DsDriver": the papers that are ready, the bin names and
// the staple support. Each is written on its own, so an answer that cannot be had does not hold
// back the next. A standard exception ends the work and is passed to DisplayExceptionMessage, not
// to the caller.
void MSDeviceCapabilities::PublishCapabilities()
{
    try
    {
        if (IsInvalidPrinter())
            return;
        Printer oPrinter(m_hPrinter);
        // For a remote connection the work goes on only if the port is known and is an Internet
        // port; otherwise nothing is written.
        if (oPrinter.IsRemotePrinterConnection(m_hPrinter))
        {
            CVString sAddress;
            CVString sKind;
            if (!oPrinter.GetPrinterIPOrHostFromPort(m_hPrinter, sAddress, sKind) ||
                sKind != CVString(u"Internet Port"))
                return;
        }
        // Media ready only for a printer whose information can be read: a
        // printer shared and published in the directory gives the papers
        // loaded in its trays, any other the papers of the locale's default
        // size; when that fails, those papers without the DEVMODE.
        if (const auto* poInfo = reinterpret_cast<const platform::PRINTER_INFO_5W*>(
                oPrinter.GetPrinterInfo(m_hPrinter, 5)))
        {
            constexpr DWORD kSharedAndPublished =
                platform::PRINTER_ATTRIBUTE_SHARED | platform::PRINTER_ATTRIBUTE_PUBLISHED;
            // Both attributes are required, so the comparison is with the full mask; a printer
            // that is shared but not published fails the test.
            const bool fPublished =
                (poInfo->Attributes & kSharedAndPublished) == kSharedAndPublished;
            ByteBuffer oReady;
            HRESULT hrReady =
                fPublished ? GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer(
                                 m_hPrinter, m_poDevmode, oReady)
                           : GetDefaultMediaReadyMultiSZByteBuffer(m_hPrinter, m_poDevmode, oReady);
            if (hrReady != kPrivateSuccess)
                hrReady = GetDefaultMediaReadyMultiSZByteBuffer(m_hPrinter, nullptr, oReady);
            if (hrReady == kPrivateSuccess)
                Printer::SetPrinterDataExMandatoryWrapper(
                    m_hPrinter, u"DsDriver", u"printMediaReady", REG_MULTI_SZ, oReady.data(),
                    static_cast<DWORD>(oReady.size()));
        }
        ByteBuffer oBins;
        // Two bytes are a single UTF-16 terminator, which means a list without names, and such a
        // list is not written.
        if (GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(m_hPrinter, m_poDevmode,
                                                                      oBins) == kPrivateSuccess &&
            oBins.size() > 2)
            Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, u"DsDriver", u"printBinNames",
                                                      REG_MULTI_SZ, oBins.data(),
                                                      static_cast<DWORD>(oBins.size()));
        // The staple answer comes back through the output value, and either of two success codes
        // makes it valid.
        DWORD dwStaple = 0;
        const HRESULT hr =
            DeviceCapabilitiesHandler(nullptr, m_hPrinter, m_sPrinterName.GetString(), DC_STAPLE,
                                      nullptr, nullptr, nullptr, 0, &dwStaple);
        if (hr == S_OK || hr == kPrivateSuccess)
        {
            // The value is stored as a single byte, so the 0 or 1 is narrowed before it is
            // written.
            const BYTE by = static_cast<BYTE>(dwStaple);
            Printer::SetPrinterDataExMandatoryWrapper(
                m_hPrinter, u"DsDriver", u"printStaplingSupported", REG_BINARY, &by, 1);
        }
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"" __FILE__), __LINE__,
            CVString(u"MSDeviceCapabilities::PublishCapabilities"), nullptr, nullptr, CVString(),
            CVString());
    }
}
