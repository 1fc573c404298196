// The device status object: its download, its cache and the data-model update.
#include "deviceinterface/devicestatus.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/mediahandler.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributetranslator.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;

constexpr auto VAL_CONNECTED_WITH_DATA = VAL_DEVICE_CONNECTION_CONNECTED_WITH_DATA;
constexpr auto VAL_DISCONNECTED = VAL_DEVICE_CONNECTION_DISCONNECTED;
constexpr auto VAL_INSTALLED = VAL_INSTALLABLE_JOB_STORAGE_ACTUAL_INSTALLED;
constexpr auto VAL_CYAN = VAL_COLORANT_CYAN;
constexpr auto VAL_MAGENTA = VAL_COLORANT_MAGENTA;
constexpr auto VAL_YELLOW = VAL_COLORANT_YELLOW;
constexpr auto VAL_BLACK = VAL_COLORANT_BLACK;

FeatureId Feature(const char16_t* pszKeyword)
{
    return FeatureId(CVString(pszKeyword));
}

/// A path of keywords, from the job or relative to an item.
FeatureIdWithContext Path(std::initializer_list<const char16_t*> apszKeywords)
{
    FeatureIdWithContext oPath;
    for (const char16_t* psz : apszKeywords)
        oPath.PushSetting(Feature(psz));
    return oPath;
}

ValueId Value(DWORD dwValue)
{
    return ValueId(static_cast<tagValueEnum>(dwValue));
}

/// Ends the mass set and closes the transaction also when a setting fails,
/// so that the data model's notifications are not held back for ever.
class MassSetScope final
{
public:
    explicit MassSetScope(FeatureServices& oServices)
        : m_oServices(oServices), m_poTransaction(oServices.GetOpenTransactionRef())
    {
        m_oServices.BeginMassSet();
    }
    ~MassSetScope()
    {
        if (m_bEnded)
            return;
        try
        {
            m_oServices.EndMassSet();
            m_poTransaction->Close(true);
        }
        catch (...)
        {
            // The update's own exception is on its way out already.
        }
    }
    MassSetScope(const MassSetScope&) = delete;
    MassSetScope& operator=(const MassSetScope&) = delete;

    void End()
    {
        m_bEnded = true;
        m_oServices.EndMassSet();
        m_poTransaction->Close(true);
    }

private:
    FeatureServices& m_oServices;
    std::unique_ptr<TransactionRef> m_poTransaction;
    bool m_bEnded = false;
};

bool RecordsEqual(const DeviceStatusRecord& a, const DeviceStatusRecord& b)
{
    return a.voAlerts == b.voAlerts && a.dwReservedValue == b.dwReservedValue &&
           a.dwSavedJobDiskSpace == b.dwSavedJobDiskSpace &&
           a.dwStatusSeverityClass == b.dwStatusSeverityClass && a.lBlackLevel == b.lBlackLevel &&
           a.lYellowLevel == b.lYellowLevel && a.lCyanLevel == b.lCyanLevel &&
           a.lMagentaLevel == b.lMagentaLevel && a.voTrays == b.voTrays &&
           a.oLDAPServerData == b.oLDAPServerData && a.dwLDAPDataFlag == b.dwLDAPDataFlag &&
           a.dwControllerFamily == b.dwControllerFamily &&
           a.sPrinterLocation == b.sPrinterLocation && a.oRawStatusAnswer == b.oRawStatusAnswer &&
           a.lStatusInstance == b.lStatusInstance;
}

}  // namespace

DeviceStatus::DeviceStatus(std::uint64_t ullStatusOptions)
    : ThreadedBidi(EVENT_UPDATE_DATA_MODEL_WITH_STATUS, DATA_MODEL_MODE_ATTACHED,
                   CVString(s_pszCacheValueName), s_dwCommonCacheSeed, s_lMaximumCacheAge),
      m_ullStatusOptions(ullStatusOptions)
{
}

DeviceStatus::~DeviceStatus()
{
    ShutDownThreads();
}

void DeviceStatus::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
}

void DeviceStatus::UpdateCurrentSettings(FeatureServices&) {}

bool DeviceStatus::ProceedWithBidi()
{
    CVString sSupport = GetProductData().GetInfo(CVString(u"VBDS_SUPPORT"));
    sSupport.TrimRight();
    m_bUsesStatusService = !sSupport.IsEmpty();
    return true;
}

DeviceStatusRecord DeviceStatus::GetRecord()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_oRecord;
}

bool DeviceStatus::GetTrayById(DWORD dwTray, _TrayState& oTray)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    const _TrayState* po = m_oRecord.GetTrayById(dwTray);
    if (po == nullptr)
        return false;
    oTray = *po;
    return true;
}

void DeviceStatus::StoreRecord(const DeviceStatusRecord& oRecord)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    if (RecordsEqual(m_oRecord, oRecord))
        return;
    m_oRecord = oRecord;
    m_bChanged = true;
}

// --- ThreadedBidi ------------------------------------------------------------------

std::shared_ptr<BidiDownload> DeviceStatus::RunDownloadThread()
{
    return StartDownload(
        [this]
        {
            const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
                ECIE_THREAD_DEVICE_STATUS_UPDATE, CVString(__FILE__), CVString(u"RunUpdate"),
                __LINE__, false, CVString()));
            const bool bAnswered = Update();
            m_bAnswered = bAnswered;
            return bAnswered;
        });
}

bool DeviceStatus::UpdateDataModelWithBidiInfo()
{
    if (m_bAnswered)
        return UpdateDataModelInternal();
    FeatureServices* poServices = GetFeatureServices();
    if (poServices == nullptr)
        return false;
    // Only a change is written: a printer that stays silent poll after poll
    // does not wake the settings' observers every time.
    const std::unique_ptr<OptionFeatureRef> poConnection =
        poServices->GetOptionFeature(Path({u"vdrv-device-connection"}));
    ValueId oHeld(VAL_UNSPECIFIED);
    if (!poConnection->GetValue(oHeld, kAccept) || oHeld != ValueId(VAL_DISCONNECTED))
        poConnection->SetValue(ValueId(VAL_DISCONNECTED));
    m_bChanged = true;
    return true;
}

bool DeviceStatus::UpdateDataModelWithCachedBidiInfo()
{
    return UpdateDataModelInternal();
}

bool DeviceStatus::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_oRecord.ProvideCacheDataBytes(oPayload, GetBidiSuccessStatus(), m_bUsesStatusService);
}

bool DeviceStatus::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_oRecord.UnpackCachedDataBytes(oPayload, m_bUsesStatusService);
}

// --- the data-model update -----------------------------------------------------------

bool DeviceStatus::UpdateDataModelInternal()
{
    FeatureServices* poServices = GetFeatureServices();
    if (poServices == nullptr)
        return !m_bChanged;
    // The settings are written from a copy: the data model's observers run
    // inside the writes and must not find the object's lock held, which the
    // download thread takes to hand over its next record. The changed flag is
    // cleared together with taking the copy, so that a record handed over
    // while the copy is written marks itself changed again and is written by
    // the next update; a write that fails marks the copy's record changed.
    DeviceStatusRecord oRecord;
    {
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        if (!m_bChanged)
            return true;
        oRecord = m_oRecord;
        m_bChanged = false;
    }
    try
    {
        if (WriteRecord(*poServices, oRecord))
            return true;
    }
    catch (...)
    {
        SetChanged();
        throw;
    }
    SetChanged();
    return false;
}

bool DeviceStatus::WriteRecord(FeatureServices& oServices, const DeviceStatusRecord& oRecord)
{
    FeatureServices* const poServices = &oServices;
    const EventNotification oComplete{EventId(EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE)};

    if (m_bUsesStatusService)
    {
        if (oRecord.oRawStatusAnswer.empty())
            return false;
        poServices->GetOptionFeature(Path({u"vdrv-device-connection"}))
            ->SetValue(ValueId(VAL_CONNECTED_WITH_DATA));
        if (m_poIntegrator != nullptr)
            m_poIntegrator->ImportVsdfDocument(
                oRecord.oRawStatusAnswer, true, {}, ValueId(VAL_UNSPECIFIED),
                E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        poServices->ProcessEvent(oComplete);
        return true;
    }

    MassSetScope oScope(*poServices);
    poServices->GetOptionFeature(Path({u"vdrv-device-connection"}))
        ->SetValue(ValueId(VAL_CONNECTED_WITH_DATA));

    // Alerts: the list is rebuilt.
    {
        const std::unique_ptr<ListOfValuesRef> poAlerts =
            poServices->GetListOfValues(Path({u"alert-status-col"}));
        // One deletion of every item: deleting the first one again and again
        // renumbers the rest each time.
        if (poAlerts->GetNumItems() > 0)
            poAlerts->DeleteAllItems();
        for (const _AlertInfo& oAlert : oRecord.voAlerts)
        {
            const ListOfFeaturesRef oItem = poAlerts->CreateListOfFeatures();
            oItem.GetOptionFeature(Feature(u"alert-severity-level"))
                .SetValue(Value(oAlert.dwSeverity));
            oItem.GetStringFeature(Feature(u"alert-text-detailed")).SetValue(oAlert.sText);
            oItem.GetStringFeature(Feature(u"alert-uri")).SetValue(oAlert.sLocation);
        }
    }

    // Toners: written into an empty list only.
    {
        const std::unique_ptr<ListOfValuesRef> poToners =
            poServices->GetListOfValues(Path({u"colorant-housing-col"}));
        if (poToners->GetNumItems() == 0)
        {
            const std::pair<LONG, tagValueEnum> aToners[] = {
                {oRecord.lCyanLevel, VAL_CYAN},
                {oRecord.lMagentaLevel, VAL_MAGENTA},
                {oRecord.lYellowLevel, VAL_YELLOW},
                {oRecord.lBlackLevel, VAL_BLACK},
            };
            for (const auto& [lLevel, eColorant] : aToners)
            {
                if (lLevel == -1)
                    continue;
                const ListOfFeaturesRef oItem = poToners->CreateListOfFeatures();
                oItem.GetOptionFeature(Feature(u"colorant")).SetValue(ValueId(eColorant));
                oItem.GetIntegerFeature(Feature(u"colorant-level")).SetValue(lLevel);
            }
        }
    }

    WriteTrays(*poServices, oRecord);

    const FeatureIdWithContext oJobStorage =
        Path({u"installable-options-actual-col", u"installable-job-storage-actual"});
    if (poServices->IsFeatureSupported(oJobStorage, true) &&
        oRecord.dwSavedJobDiskSpace != DEVICE_STATUS_VALUE_UNSPECIFIED)
        poServices->GetOptionFeature(oJobStorage)->SetValue(ValueId(VAL_INSTALLED));
    const FeatureIdWithContext oDiskSpace = Path({u"vdrv-saved-job-disk-avail"});
    if (poServices->IsFeatureSupported(oDiskSpace, true))
        poServices->GetOptionFeature(oDiskSpace)->SetValue(Value(oRecord.dwSavedJobDiskSpace));
    poServices->GetStringFeature(Path({u"printer-location"}))->SetValue(oRecord.sPrinterLocation);

    oScope.End();
    poServices->ProcessEvent(oComplete);
    return true;
}

void DeviceStatus::WriteTrays(FeatureServices& oServices, const DeviceStatusRecord& oRecord)
{
    const std::unique_ptr<ListOfValuesRef> poTrays =
        oServices.GetListOfValues(Path({u"input-trays-col"}));
    const FeatureId oTrayName = Feature(u"tray-name");
    if (poTrays->GetNumItems() == 0)
    {
        for (const _TrayState& oTray : oRecord.voTrays)
            poTrays->CreateListOfFeatures().GetOptionFeature(oTrayName).SetValue(
                Value(oTray.dwTray));
    }
    else if (!oRecord.voTrays.empty() && poTrays->GetNumItems() != oRecord.voTrays.size())
    {
        std::vector<unsigned int> vuUnknown;
        for (unsigned int u = 0; u < poTrays->GetNumItems(); ++u)
        {
            const ValueId oTray =
                poTrays->GetListOfFeatures(u).GetOptionFeature(oTrayName).GetValue();
            if (oRecord.GetTrayById(static_cast<DWORD>(oTray.GetValueEnum())) == nullptr)
                vuUnknown.push_back(u);
        }
        if (!vuUnknown.empty())
            poTrays->DeleteSpecificItems(vuUnknown);
    }

    MediaHandler* poMedia =
        m_poIntegrator != nullptr ? &m_poIntegrator->GetMediaHandler() : nullptr;
    ICapabilitiesIntegrator* poCapabilities = GetCapabilitiesIntegrator();
    const FeatureIdWithContext oMediaType =
        Path({u"vdrv-effective-col", u"media-col", u"media-type"});
    const FeatureIdWithContext oMediaSize =
        Path({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
    for (unsigned int u = 0; u < poTrays->GetNumItems(); ++u)
    {
        const ListOfFeaturesRef oItem = poTrays->GetListOfFeatures(u);
        const ValueId oTrayId = oItem.GetOptionFeature(oTrayName).GetValue();
        const _TrayState* poTray = oRecord.GetTrayById(static_cast<DWORD>(oTrayId.GetValueEnum()));
        if (poTray == nullptr)
            continue;

        OptionFeatureRef oType = oItem.GetOptionFeature(oMediaType);
        // The supported values straight from the capabilities: a full option
        // view per tray would cost more than the whole rest of the update.
        FeatureIdWithContext oTypePath = Path({u"input-trays-col"});
        oTypePath.PushListOfValuesItemId(ListOfValuesItemId(u));
        for (const char16_t* psz : {u"vdrv-effective-col", u"media-col", u"media-type"})
            oTypePath.PushSetting(Feature(psz));
        std::vector<ValueId> voTypes;
        oServices.GetCapabilitiesManagerRef().GetOptions(oTypePath, voTypes);
        const bool bSupported =
            std::any_of(voTypes.begin(), voTypes.end(),
                        [poTray](const ValueId& o)
                        { return static_cast<DWORD>(o.GetValueEnum()) == poTray->dwMediaType; });
        if (poTray->dwMediaType != DEVICE_STATUS_VALUE_UNSPECIFIED && bSupported)
            // A supported number is taken first; an unsupported one only when
            // the tray names no media and the number is not unspecified.
            // NOLINTNEXTLINE(bugprone-branch-clone)
            oType.SetValue(Value(poTray->dwMediaType));
        else if (!poTray->sMediaName.IsEmpty())
            oType.SetValue(poCapabilities != nullptr
                               ? poCapabilities->GetValueIdForStringValue(Feature(u"media-type"),
                                                                          poTray->sMediaName)
                               : ValueId::GetValueIdForStringValue(Feature(u"media-type"),
                                                                   poTray->sMediaName));
        else if (poTray->dwMediaType == DEVICE_STATUS_VALUE_UNSPECIFIED)
        {
            if (!oServices.GetCapabilitiesManagerRef().IsRequired(oTypePath))
                oType.SetIsSpecified(false);
        }
        else
            oType.SetValue(Value(poTray->dwMediaType));

        oItem.GetIntegerFeature(Feature(u"tray-level")).SetValue(poTray->lLevel);

        OptionFeatureRef oSize = oItem.GetOptionFeature(oMediaSize);
        if (poTray->dwMediaSize == DEVICE_STATUS_VALUE_UNSPECIFIED)
            oSize.SetValue(ValueId(VAL_UNSPECIFIED));
        else if (poMedia != nullptr && poMedia->CanGetPageSizes())
        {
            const Dimension::UnitsEnum eUnits = poTray->dwUnit == 1
                                                    ? Dimension::UNITS_TEN_THOUSANDTHS_OF_INCHES
                                                    : Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS;
            const PageSize oPageSize = poMedia->GetBestMatchPageSize(
                Dimension(static_cast<double>(poTray->lWidth), eUnits),
                Dimension(static_cast<double>(poTray->lHeight), eUnits),
                Value(poTray->dwMediaType));
            oSize.SetValue(oPageSize.GetValueId());
        }

        oItem.GetOptionFeature(Feature(u"tray-status")).SetValue(Value(poTray->dwTrayStatus));
        if (poTray->dwMediaColor != 0)
            oItem.GetOptionFeature(Path({u"media-col", u"media-color"}))
                .SetValue(Value(poTray->dwMediaColor));
        if (poTray->dwMediaWeight != 0)
            oItem.GetIntegerFeature(Path({u"media-col", u"media-weight-metric"}))
                .SetValue(static_cast<int>(poTray->dwMediaWeight));
    }
}
