// The device interface: identification, the start of the device-data
// objects, the data-source phases and the integration of the printer's
// capabilities document, product identity and driver defaults.
#include "deviceinterface/deviceinterface.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/translators/vcaptranslator.h"
#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/devicelink.h"
#include "deviceinterface/devicestatussnmp.h"
#include "deviceinterface/devicestatusvbds.h"
#include "environment/colorprinting.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/process/process.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/driverversion.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>

using namespace DataModelIds;

namespace
{

/// The driver PDL bits read from the driver.
constexpr std::uint64_t kPdlMask = 0x807C0;
constexpr std::uint64_t kPdlPclXl = 0x40;
constexpr std::uint64_t kPdlHpgl2 = 0x80;
constexpr std::uint64_t kPdlPostScript = 0x200;
constexpr std::uint64_t kPdlXps = 0x400;
/// An installation state below this one is not complete.
constexpr WORD kInstallationComplete = 32;

FeatureId F(const char16_t* pszName)
{
    return FeatureId(CVString(pszName));
}

/// A setting path from the root, one feature a level.
FeatureIdWithContext P(std::initializer_list<const char16_t*> ilNames)
{
    FeatureIdWithContext oPath;
    bool bFirst = true;
    for (const char16_t* psz : ilNames)
    {
        if (bFirst)
            oPath = FeatureIdWithContext(F(psz));
        else
            oPath.PushFeature(F(psz));
        bFirst = false;
    }
    return oPath;
}

ValueId V(const char16_t* pszFeature, const char16_t* pszValue)
{
    return ValueId(F(pszFeature), CVString(pszValue));
}

std::vector<ValueId> Values(const char16_t* pszFeature, std::initializer_list<const char16_t*> il)
{
    std::vector<ValueId> vo;
    for (const char16_t* psz : il)
        vo.push_back(V(pszFeature, psz));
    return vo;
}

std::string Narrow(const CVString& s)
{
    std::string sNarrow;
    for (char16_t ch : s.GetView())
        sNarrow.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return sNarrow;
}

/// Whether the device is one of the maker's; false when the network library
/// cannot be loaded.
bool IsVelkorDevice(const CVString& sSysObjectID)
{
    try
    {
        return DeviceLink::IsVelkorDevice(sSysObjectID);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool IsOneOf(const CVString& sCode, const std::vector<CVString>& vsCodes)
{
    return !sCode.IsEmpty() && std::find(vsCodes.begin(), vsCodes.end(), sCode) != vsCodes.end();
}

DWORD TickCount()
{
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
}

std::mutex& CodesLock()
{
    static std::mutex s_oLock;
    return s_oLock;
}

DeviceInterface::ProductCodes& Codes()
{
    static DeviceInterface::ProductCodes s_oCodes;
    return s_oCodes;
}

/// The common part of the driver's library names: their common prefix,
/// then their common suffix ("qd" and ".dll").
CVString UniqueFileNameCharacters()
{
    static constexpr const char16_t* s_apszNames[] = {
        u"qdsupport.dll", u"qdengine.dll", u"qdticket.dll", u"qdrender.dll", u"qdui.dll"};
    std::u16string sPrefix = s_apszNames[0];
    std::u16string sSuffix = s_apszNames[0];
    for (const char16_t* psz : s_apszNames)
    {
        const std::u16string s = psz;
        std::size_t u = 0;
        while (u < sPrefix.size() && u < s.size() && sPrefix[u] == s[u])
            ++u;
        sPrefix.resize(u);
        std::size_t v = 0;
        while (v < sSuffix.size() && v < s.size() &&
               sSuffix[sSuffix.size() - 1 - v] == s[s.size() - 1 - v])
            ++v;
        sSuffix = sSuffix.substr(sSuffix.size() - v);
    }
    return CVString((sPrefix + sSuffix).c_str());
}

/// The product texts' language for the device status service's answers.
CVString ProductTextLanguage(HANDLE hPrinter)
{
    if (Printer::IsValidHandle(hPrinter))
        TextResourceLoader::Initialize(hPrinter, false);
    else
        TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
    return TextResourceLoader::GetCurrentLanguage();
}

std::atomic<DWORD>& StockToolTimeout()
{
    static std::atomic<DWORD> s_dw{DeviceInterface::s_dwStockToolTimeout};
    return s_dw;
}

/// The host path of a Windows path; empty when it has none.
std::u16string HostPath(const CVString& sWindowsPath)
{
    std::filesystem::path oPath;
    if (platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath) != ERROR_SUCCESS)
        return std::u16string();
    return oPath.u16string();
}

/// The installable-option features watched for upgrades, in their order.
constexpr const char16_t* kInstallableOptions[] = {
    u"installable-ascii-job-ticket-actual",
    u"installable-booklet-module-actual",
    u"installable-coil-punch-unit-actual",
    u"installable-duplex-unit-actual",
    u"installable-enhanced-image-quality-actual",
    u"installable-envelope-tray-actual",
    u"installable-finisher-qfa-actual",
    u"installable-hard-drive-actual",
    u"installable-high-capacity-feeder-actual",
    u"installable-hole-punch-unit-actual",
    u"installable-input-paper-trays-actual",
    u"installable-inserter-unit-actual",
    u"vdrv-dev-job-accounting-fdi-option-selection",
    u"vdrv-dev-job-accounting-system-selection",
    u"installable-job-storage-actual",
    u"installable-document-encryption-actual",
    u"installable-fax-out-actual",
    u"installable-fax-email-notification-actual",
    u"vdrv-device-optional-memory",
    u"installable-output-bin-side-actual",
    u"installable-output-delivery-unit-actual",
    u"installable-corvel-module-actual",
    u"installable-product-family-actual",
    u"installable-print-engine-actual",
    u"installable-productivity-pack-actual",
    u"installable-square-fold-trimmer-actual",
    u"installable-tri-fold-actual",
    u"installable-mailbox-unit-actual",
    u"installable-high-capacity-stacker-actual",
    u"installable-hold-for-authentication-actual",
    u"installable-heavy-duty-media-kit-actual",
    u"installable-perfect-binder-actual",
    u"vdrv-ui-installable-fax-passcode",
};

/// A path under a wildcard parent: it matches the feature in any context.
FeatureIdWithContext Wildcarded(const char16_t* pszFeature)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_ANY)};
    oPath.PushFeature(F(pszFeature));
    return oPath;
}

bool IsFeature(const SettingIdWithContext& oPath, const char16_t* pszFeature)
{
    return oPath.GetSetting().GetFeatureEnum() == F(pszFeature).GetFeatureEnum();
}

}  // namespace

const DeviceInterface::ProductCodes& DeviceInterface::GetProductCodes()
{
    std::lock_guard<std::mutex> oGuard(CodesLock());
    return Codes();
}

void DeviceInterface::SetProductCodes(const ProductCodes& oCodes)
{
    std::lock_guard<std::mutex> oGuard(CodesLock());
    Codes() = oCodes;
}

DeviceInterface::ProductCodes DeviceInterface::GetProductCodes(ProductData* poProductData)
{
    ProductCodes oCodes;
    {
        std::lock_guard<std::mutex> oGuard(CodesLock());
        oCodes = Codes();
    }
    if (poProductData == nullptr)
        return oCodes;
    std::vector<CVString>* const apvsLists[] = {
        &oCodes.vsUniversal,        &oCodes.vsFallback,
        &oCodes.vsTrueGray,         &oCodes.vsBannerSheetException,
        &oCodes.vsQualityA,         &oCodes.vsQualityB,
        &oCodes.vsSavedSettings,    &oCodes.vsWithoutDeviceStatus,
        &oCodes.vsMainTrayDelivery, &oCodes.vsWithoutColorAlignment,
    };
    static_assert(std::size(apvsLists) == std::size(s_apszProductCodeKeys));
    for (std::size_t i = 0; i < std::size(apvsLists); ++i)
        for (CVString sCode :
             poProductData->GetInfo(CVString(s_apszProductCodeKeys[i])).Tokenize(u','))
        {
            sCode.TrimLeft();
            sCode.TrimRight();
            if (!sCode.IsEmpty())
                apvsLists[i]->push_back(sCode);
        }
    return oCodes;
}

DeviceInterface::DeviceInterface(const CVString& sPrinterName, const CVString& sPortName,
                                 HANDLE hPrinter, _BidiFlag eBidiFlag,
                                 std::uint64_t ullStatusOptions, ProductData* poProductData,
                                 ByteBuffer*, CVString sCommunityName, CVString sSecondCommunity,
                                 bool)
    : m_sPortName(sPortName),
      m_sCommunityName(std::move(sCommunityName)),
      m_eBidiFlag(eBidiFlag),
      m_ullStatusOptions(ullStatusOptions),
      m_hPrinter(hPrinter),
      m_oAutoConfig(m_sCommunityName),
      m_oAutoConfigVBDS(ProductTextLanguage(hPrinter)),
      m_oDeviceCapabilitiesVBDS(ProductTextLanguage(hPrinter)),
      m_oJobStatus(m_sCommunityName, std::move(sSecondCommunity)),
      m_oDetection(m_sCommunityName),
      m_poProductData(poProductData),
      m_dwConstructionTime(TickCount()),
      m_oLock(s_pszLockName)
{
    m_oR27ColorPin.SetRefreshRate(s_lColorPinRefreshRate);
    QD_OPEN_EXECUTION_CONTEXT(ECIE_DEVICE_INTERFACE_CTOR, u"DeviceInterface::DeviceInterface");
    m_sPrinterName = sPrinterName;
    bool bInstallationIncomplete = false;
    if (Printer::IsValidHandle(m_hPrinter))
    {
        try
        {
            m_ullDriverPdl = PrintDriver().GetDriverCapability(m_hPrinter, kPdlMask);
        }
        catch (const VelkorException&)
        {
            m_ullDriverPdl = 0;
        }
        bInstallationIncomplete =
            PrintDriver::GetInstallationStateFromHandle(m_hPrinter) < kInstallationComplete;
    }

    if (m_eBidiFlag != BIDI_NONE && !m_sPortName.IsEmpty())
    {
        m_oDetection.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, m_sPortName, m_poProductData,
                                false);
        if (m_oDetection.IsIdentified())
        {
            m_sModelName = m_oDetection.GetModelName();
            ProductData oDetected;
            m_iDetectionState = oDetected.Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                                     ProductData::SysObjectIdOnly, CVString())
                                    ? s_iIdentified
                                    : s_iIdentifiedWithoutProductData;
            if (m_iDetectionState == s_iIdentifiedWithoutProductData)
            {
                // A printer of the universal driver may lack the product data
                // of a device of the maker: a compatibility pack may bring it.
                ProductData oInstalled;
                oInstalled.Initialize(m_hPrinter, CVString(), ProductData::PrinterModelId,
                                      CVString());
                if (IsOneOf(oInstalled.GetPrinterProductUniqueId(),
                            GetProductCodes(&oInstalled).vsUniversal) &&
                    IsVelkorDevice(m_oDetection.GetSysObjectID()) &&
                    DCPUpdateHandler(m_oDetection.GetSysObjectID(), oDetected, nullptr)
                        .CheckForAndInstallDCPUpdates(false, nullptr))
                {
                    if (oDetected.Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                             ProductData::SysObjectIdOnly, CVString()))
                        m_iDetectionState = s_iIdentified;
                    oDetected.Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                         ProductData::SysObjectId, CVString());
                }
            }
            if (m_iDetectionState == s_iIdentified)
            {
                if (m_poProductData != nullptr)
                    DCPUpdateHandler(m_oDetection.GetSysObjectID(), *m_poProductData, nullptr)
                        .CheckForAndInstallDCPUpdates(false, nullptr);
                const CVString sCode = ProductCode();
                if (!IsOneOf(sCode, GetProductCodes(m_poProductData).vsWithoutDeviceStatus))
                {
                    const bool bService =
                        m_poProductData != nullptr &&
                        !m_poProductData->GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank();
                    if (bService)
                        m_poDeviceStatus = std::make_unique<DeviceStatusVBDS>(
                            m_hPrinter, m_ullStatusOptions, bInstallationIncomplete);
                    else
                        m_poDeviceStatus = std::make_unique<DeviceStatusSNMP>(
                            m_hPrinter, m_oDetection.GetSysObjectID(), m_sCommunityName,
                            m_ullStatusOptions);
                    m_poDeviceStatus->SetRefreshRate(m_lRefreshInterval);
                }
                if (m_poProductData != nullptr)
                    m_poProductData->Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                                ProductData::SysObjectId, CVString());
                StartObjects(bInstallationIncomplete);
            }
        }
    }
    if (m_iDetectionState != s_iIdentified)
    {
        if (m_poProductData != nullptr)
            DCPUpdateHandler(CVString(), *m_poProductData, nullptr)
                .CheckForAndInstallDCPUpdates(false, nullptr);
        m_oDevCap.Initialize(TERMINATION_MODE_ONCE_WHEN_STALE, CVString(), m_poProductData, false);
        const bool bModelM = m_poProductData != nullptr &&
                             m_poProductData->GetModelName() == CVString(u"vdrv-upd-family_m");
        m_oAutoConfig.Initialize(TERMINATION_MODE_ONCE_WHEN_STALE,
                                 bModelM ? m_sPortName : CVString(), m_poProductData, false);
    }
}

DeviceInterface::~DeviceInterface()
{
    // The device-status object goes first; every member then stops its own
    // threads as it goes.
    m_poDeviceStatus.reset();
}

void DeviceInterface::StartObjects(bool bInstallationIncomplete)
{
    const bool bFull = m_eBidiFlag == BIDI_FULL;
    m_oDevCap.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, m_sPortName, m_poProductData, false);
    if (!bFull && m_eBidiFlag != BIDI_REDUCED)
        return;
    const _TerminationMode eOnce =
        bFull ? TERMINATION_MODE_BACKGROUND_CACHE : TERMINATION_MODE_ONCE_WHEN_STALE;
    const bool bIncomplete = bFull && bInstallationIncomplete;
    m_oAutoConfigVBDS.Initialize(eOnce, m_sPortName, m_poProductData, bIncomplete);
    m_oDeviceCapabilitiesVBDS.Initialize(eOnce, m_sPortName, m_poProductData, bIncomplete);
    m_oAutoConfig.Initialize(eOnce, m_sPortName, m_poProductData, false);
    m_oRestrictions.Initialize(bFull ? TERMINATION_MODE_ONCE : TERMINATION_MODE_CACHE_ONLY,
                               m_sPortName, m_poProductData, false);
    m_oR27CustomType.Initialize(bFull ? TERMINATION_MODE_ONCE : TERMINATION_MODE_ONCE_WHEN_STALE,
                                m_sPortName, m_poProductData, false);
    m_oR27ColorPin.Initialize(bFull ? TERMINATION_MODE_PERIODIC : TERMINATION_MODE_ONCE_WHEN_STALE,
                              m_sPortName, m_poProductData, false);
    if (!bFull)
        return;
    if (m_poDeviceStatus)
        m_poDeviceStatus->Initialize(TERMINATION_MODE_PERIODIC, m_sPortName, m_poProductData,
                                     false);
    if (m_ullStatusOptions & 1)
        m_oJobStatus.Initialize(TERMINATION_MODE_PERIODIC, m_sPortName, m_poProductData, false);
}

CVString DeviceInterface::ProductCode()
{
    return m_poProductData != nullptr ? m_poProductData->GetPrinterProductUniqueId() : CVString();
}

// --- queries ---------------------------------------------------------------------

const CVString& DeviceInterface::GetPort()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_sPortName;
}

const CVString& DeviceInterface::GetName()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_sPrinterName;
}

const CVString& DeviceInterface::GetModelName()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_sModelName;
}

bool DeviceInterface::IsValid()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_iDetectionState == s_iIdentified;
}

LONG DeviceInterface::SetRefreshInterval(LONG lStatusInterval, LONG lJobInterval)
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    const LONG lPrevious = m_lRefreshInterval;
    m_lRefreshInterval = lStatusInterval;
    if (m_poDeviceStatus)
        m_poDeviceStatus->SetRefreshRate(lStatusInterval);
    m_oJobStatus.SetRefreshRate(lJobInterval);
    return lPrevious;
}

void DeviceInterface::ForcedRefreshDeviceStatus()
{
    if (!m_poDeviceStatus)
        return;
    m_poDeviceStatus->UpdateImmediately();
    if (m_poDeviceStatus->IsAnswered())
        m_oJobStatus.UpdateImmediately();
}

bool DeviceInterface::DoesPrinterTrackJobs()
{
    return m_iDetectionState == s_iIdentified && m_oJobStatus.DoesPrinterTrackJobs();
}

LONG DeviceInterface::DeleteActivePrintJob(LONG lJob)
{
    if (m_iDetectionState != s_iIdentified)
        return -1;
    const LONG lResult = m_oJobStatus.TerminateJob(lJob);
    m_oJobStatus.UpdateImmediately();
    return lResult;
}

bool DeviceInterface::FindCompletedQuorinJob(JobStatus::_CompletedJob& oJob)
{
    return m_iDetectionState == s_iIdentified && m_oJobStatus.FindQuorinCompletedJob(oJob);
}

void DeviceInterface::UpdateDataModelWithAutoConfigInfo()
{
    m_oAutoConfig.UpdateDataModel(m_poObservers, m_poFeatureServices, m_poCapabilities);
}

bool DeviceInterface::IsColorDevice(SourceDataIntegratorInterfaces& oInterfaces)
{
    bool bColor = false;
    oInterfaces.GetDefaultSettings()
        ->GetBooleanFeature(F(u"color-supported"))
        .GetDefaultValue(bColor, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    return bColor;
}

// --- data-source phases ------------------------------------------------------------

void DeviceInterface::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpoDataSources)
{
    vpoDataSources.push_back(&m_oJobStatus);
    vpoDataSources.push_back(&m_oAutoConfigVBDS);
    vpoDataSources.push_back(&m_oDeviceCapabilitiesVBDS);
    if (m_poDeviceStatus)
        vpoDataSources.push_back(m_poDeviceStatus.get());
}

void DeviceInterface::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poObservers = &oInterfaces;
    const SettingsInstanceId oDefault(SETTINGS_DEFAULT);
    oInterfaces.RegisterObserver(*this, oDefault, P({u"vdrv-cbr-user-restricted"}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_DELAYED);
    m_bRestrictedUserRegistered = true;
    for (const char16_t* psz : kInstallableOptions)
        oInterfaces.RegisterUpgradeObserver(*this, oDefault, P({psz}),
                                            OBSERVER_PRIORITY_FEATURE_SYNC);
    oInterfaces.RegisterObserver(
        *this, SettingsInstanceId(SETTINGS_CAPABILITIES), P({u"vdrv-send-velkor-job-ticket"}),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void DeviceInterface::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poObservers = &oInterfaces;
    const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    // A wildcard parent matches the feature inside any collection; the
    // top-level feature is registered besides, which a wildcard level does
    // not match.
    for (const char16_t* psz : {u"vdrv-ad-color-access-control", u"vdrv-device-bidi-refresh-rate"})
    {
        oInterfaces.RegisterObserver(*this, oCurrent, Wildcarded(psz), oChanged,
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
        oInterfaces.RegisterObserver(*this, oCurrent, P({psz}), oChanged,
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    m_bRefreshRateRegistered = true;
    oInterfaces.RegisterObserver(
        *this, EventId(EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT),
        OBSERVER_PRIORITY_EVENT_DEFAULT);
    m_bStatusEventRegistered = true;
    oInterfaces.RegisterObserver(*this, oCurrent, P({u"vdrv-ms-color-mode"}), oChanged,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
    if (m_iDetectionState == s_iIdentified)
    {
        m_oR27ColorPin.RegisterForCurrentSettingsChanges(&oInterfaces);
        m_oAutoConfig.RegisterForCurrentSettingsChanges(&oInterfaces);
        m_oR27CustomType.RegisterForCurrentSettingsChanges(&oInterfaces);
        m_oQuorinVCDs.RegisterForCurrentSettingsChanges(&oInterfaces);
    }
    for (const char16_t* psz : kInstallableOptions)
    {
        oInterfaces.RegisterUpgradeObserver(*this, oCurrent, P({psz}),
                                            OBSERVER_PRIORITY_FEATURE_SYNC);
        if (std::u16string_view(psz) == u"installable-hold-for-authentication-actual")
            oInterfaces.RegisterUpgradeObserver(*this, oCurrent,
                                                P({u"installable-options-actual-col"}),
                                                OBSERVER_PRIORITY_FEATURE_SYNC);
    }
}

void DeviceInterface::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.UnregisterObserver(
        *this, SettingsInstanceId(SETTINGS_CURRENT), P({u"vdrv-ms-color-mode"}),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void DeviceInterface::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
    for (const EventEnum e :
         {EVENT_UPDATE_DATA_MODEL_WITH_STATUS, EVENT_OBTAIN_LANFAX_REGISTRY_VALUES,
          EVENT_LOAD_NAMED_PAPER_FROM_DEVICE})
        oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    m_oRestrictions.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oAutoConfig.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oR27CustomType.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oQuorinVCDs.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oR27ColorPin.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    WriteWebLinks(oServices);
    if (m_iDetectionState != s_iIdentified)
        oServices.ProcessEvent(EventNotification(EventId(EVENT_BIDI_ATTEMPTS_FAILED),
                                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(
                                                     EVENT_UPDATE_DATA_MODEL_WITH_STATUS))));

    // The connection state.
    const FeatureIdWithContext oConnection = P({u"vdrv-device-connection"});
    if (oServices.IsFeatureSupported(oConnection, true))
    {
        const ValueId oWithData =
            V(u"vdrv-device-connection", u"device-connection-connected-with-data");
        const ValueId oNow = oServices.GetOptionFeature(oConnection)->GetValue();
        if (m_iDetectionState == s_iIdentified && !(oNow == oWithData))
            oServices.GetOptionFeature(oConnection)
                ->SetValue(V(u"vdrv-device-connection", u"device-connection-connected"), true,
                           false);
        else if (m_iDetectionState != s_iIdentified && oNow == oWithData)
            oServices.GetOptionFeature(oConnection)
                ->SetValue(V(u"vdrv-device-connection", u"device-connection-disconnected"), true,
                           false);
    }
    WritePrinterFacts(oServices);
}

void DeviceInterface::WriteWebLinks(FeatureServices& oServices)
{
    auto fnSupported = [&oServices](const char16_t* psz)
    { return oServices.IsFeatureSupported(P({psz}), true); };
    auto fnGet = [&oServices](const char16_t* psz)
    {
        CVString sValue;
        oServices.GetStringFeature(P({psz}))->GetValue(sValue,
                                                       FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return sValue;
    };
    auto fnSet = [&oServices](const char16_t* psz, const CVString& sValue)
    { oServices.GetStringFeature(P({psz}))->SetValue(sValue); };
    auto fnUrl = [](const char16_t* pszFormat, const CVString& sAddress)
    { return CVString::Format(pszFormat, DeviceLink::WrapIPv6URLIfNeeded(sAddress)); };

    // The system link: the port, or the address behind it.
    if ((m_iDetectionState != s_iIdentifiedWithoutProductData || m_eBidiFlag == BIDI_NONE) &&
        fnSupported(u"web-link-system"))
    {
        CVString sAddress;
        if (m_eBidiFlag == BIDI_FULL)
        {
            sAddress = m_sPortName;
            fnSet(u"web-link-system", fnUrl(u"http://%s", sAddress));
        }
        if (m_eBidiFlag == BIDI_NONE && sAddress.IsEmpty() && Printer::IsValidHandle(m_hPrinter))
        {
            CVString sKind;
            try
            {
                Printer().GetPrinterIPOrHostFromPort(m_hPrinter, sAddress, sKind);
            }
            catch (const VelkorException&)
            {
                sAddress.Empty();
            }
        }
        const CVString sWrapped = DeviceLink::WrapIPv6URLIfNeeded(sAddress);
        if (!sWrapped.IsEmpty() && DeviceLink::ValidateIPFormat(sWrapped, 2, false))
            fnSet(u"web-link-system", CVString::Format(u"http://%s", sWrapped));
    }

    const CVString sLanguage = TextResourceLoader::GetHyperlinkLanguageCodes();
    const bool bPlainSnmp = m_iDetectionState == s_iIdentified &&
                            (m_poProductData == nullptr ||
                             m_poProductData->GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank());
    auto fnSuffix = [&](const char16_t* psz)
    {
        if (!fnSupported(psz))
            return;
        const CVString sLink = fnGet(psz);
        if (!sLink.IsEmpty())
            fnSet(psz, CVString::Format(u"%s%s", sLink, sLanguage));
    };
    if (bPlainSnmp)
    {
        if (fnSupported(u"web-link-system"))
            fnSet(u"web-link-system", fnUrl(u"http://%s", m_sPortName));
        if (fnSupported(u"web-link-support"))
        {
            const ValueId oBranding =
                oServices.GetOptionFeature(P({u"web-link-support-branding"}))->GetValue();
            if (oBranding == V(u"web-link-support-branding", u"corvel-smart"))
                fnSet(u"web-link-support", fnUrl(u"http://%s/velkor_upr_tech_post", m_sPortName));
            else if (oBranding == V(u"web-link-support-branding", u"smart-faldrin"))
                fnSet(u"web-link-support", fnUrl(u"http://%s/support/ma", m_sPortName));
            else
                fnSet(u"web-link-support", CVString());
        }
        if (fnSupported(u"web-link-saved-jobs"))
            fnSet(u"web-link-saved-jobs", fnUrl(u"http://%s/sharedsavedjobs.html", m_sPortName));
    }
    else
    {
        fnSuffix(u"web-link-support");
    }
    for (const char16_t* psz : {u"web-link-registration", u"web-link-supplies",
                                u"web-link-documentation", u"web-link-homepage"})
        fnSuffix(psz);
}

void DeviceInterface::WritePrinterFacts(FeatureServices& oServices)
{
    std::unique_ptr<ListOfFeaturesRef> poCurrent = oServices.GetFeatures();
    auto fnSupported = [&oServices](const char16_t* psz)
    { return oServices.IsFeatureSupported(P({psz}), true); };
    if (m_poProductData != nullptr)
    {
        const int iRate = m_poProductData->GetRatedSpeed();
        if (fnSupported(u"vdrv-device-printrate"))
            poCurrent->GetIntegerFeature(F(u"vdrv-device-printrate")).SetValue(iRate);
        if (fnSupported(u"vdrv-device-printrateppm"))
            poCurrent->GetIntegerFeature(F(u"vdrv-device-printrateppm")).SetValue(iRate);
        if (fnSupported(u"vdrv-device-printrateunit"))
            poCurrent->GetOptionFeature(F(u"vdrv-device-printrateunit"))
                .SetValue(V(u"vdrv-device-printrateunit", u"pages-per-min"), true, false);
    }
    bool bSeparator = false;
    if (Printer::IsValidHandle(m_hPrinter))
    {
        try
        {
            Printer oPrinter(m_hPrinter);
            if (const BYTE* pb = oPrinter.GetPrinterInfo(2))
            {
                const auto* poInfo = reinterpret_cast<const platform::PRINTER_INFO_2W*>(pb);
                bSeparator = poInfo->pSepFile != nullptr && poInfo->pSepFile[0] != 0;
            }
        }
        catch (const VelkorException&)
        {
            bSeparator = false;
        }
    }
    if (fnSupported(u"vdrv-ms-separator"))
        poCurrent->GetBooleanFeature(F(u"vdrv-ms-separator")).SetValue(bSeparator);
    if (m_poProductData != nullptr && fnSupported(u"vdrv-unidrv-changecolormodeondoc"))
        poCurrent->GetBooleanFeature(F(u"vdrv-unidrv-changecolormodeondoc"))
            .SetValue(m_poProductData->AllowColorChangeOnDoc());
    if (!m_oDetection.GetSysObjectID().IsBlank() && fnSupported(u"sys-obj-id"))
        poCurrent->GetStringFeature(F(u"sys-obj-id")).SetValue(m_oDetection.GetSysObjectID());
}

void DeviceInterface::UpdateLANFaxRegistryInfo()
{
    // Only an answering device replaces what the user's values hold.
    if (!m_poDeviceStatus || !m_poDeviceStatus->GetLDAPServerData())
        return;
    const _LDAPServerData o = m_poDeviceStatus->GetRecord().oLDAPServerData;
    Printer oPrinter(m_hPrinter);
    CVString sName;
    CVString sPort;
    oPrinter.GetPrinterName(m_hPrinter, sName);
    oPrinter.GetPrinterPort(m_hPrinter, sPort);
    const CVString sKey =
        VelkorUtilities::CombinePrinterNameAndPortIntoRegistryKey(sName, sPort, m_hPrinter);
    const User oUser(CVString(u"PrinterDriver"));
    const std::pair<const char16_t*, DWORD> aoNumbers[] = {
        {u"VLANFaxMem", o.dwFaxMemory},       {u"VLDAPPriPort", o.dwPrimaryPort},
        {u"VLDAPBackPort", o.dwBackupPort},   {u"VLDAPServerFlag", o.dwServerFlag},
        {u"VLDAPServerType", o.dwServerType},
    };
    for (const auto& [psz, dw] : aoNumbers)
        oUser.StoreUserDataLongInRegistry(sKey, CVString(psz), false, static_cast<LONG>(dw), true);
    const std::pair<const char16_t*, const CVString*> aoTexts[] = {
        {u"VLDAPAttribLoginName", &o.sLoginNameAttribute},
        {u"VLDAPAttribName", &o.sNameAttribute},
        {u"VLDAPAttribEmail", &o.sEmailAttribute},
        {u"VLDAPAttribPhone", &o.sPhoneAttribute},
        {u"VLDAPAttribAddress", &o.sAddressAttribute},
        {u"VLDAPAttribOffice", &o.sOfficeAttribute},
        {u"VLDAPAttribCity", &o.sCityAttribute},
        {u"VLDAPAttribState", &o.sStateAttribute},
        {u"VLDAPAttribZip", &o.sZipAttribute},
        {u"VLDAPAttribCountry", &o.sCountryAttribute},
        {u"VLDAPAttribFax", &o.sFaxAttribute},
        {u"VLDAPPriHostName", &o.sPrimaryHostName},
        {u"VLDAPBackHostName", &o.sBackupHostName},
        {u"VLDAPPriIP", &o.sPrimaryAddress},
        {u"VLDAPBackIP", &o.sBackupAddress},
        {u"VLDAPDirRoot", &o.sSearchRoot},
    };
    for (const auto& [psz, ps] : aoTexts)
        oUser.StoreUserDataStringInRegistry(sKey, CVString(psz), false, *ps, true);
}

void DeviceInterface::ProcessInstallableOptionsUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings, const FeatureId& oFeature)
{
    ValueId oValue;
    const bool bRead = oSettings.GetOptionFeature(oFeature).GetValue(
        oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    FeatureIdWithContext oTarget = P({u"installable-options-actual-col"});
    if (oFeature.GetFeatureEnum() == F(u"vdrv-device-optional-memory").GetFeatureEnum())
    {
        oTarget.PushFeature(F(u"installable-memory-actual"));
        oSettings.GetOptionFeature(oTarget).SetValue(oValue, bRead, false);
        return;
    }
    oTarget.PushFeature(oFeature);
    if (oFeature.GetFeatureEnum() ==
            F(u"installable-output-delivery-unit-actual").GetFeatureEnum() &&
        IsOneOf(ProductCode(), GetProductCodes(m_poProductData).vsMainTrayDelivery) &&
        oValue == V(u"installable-output-delivery-unit-actual", u"standard-finisher-main"))
    {
        oSettings.GetOptionFeature(oTarget).SetValue(
            V(u"installable-output-delivery-unit-actual", u"main-tray"), true, false);
        return;
    }
    oSettings.GetOptionFeature(oTarget).SetValue(oValue, bRead, false);
}

void DeviceInterface::InitializeDriverColorFeatures()
{
    if (m_poProductData == nullptr || m_poFeatureServices == nullptr || m_poIntegrator == nullptr)
        return;
    if (ValueId(static_cast<tagValueEnum>(m_poProductData->GetControllerFamily(true))) ==
            V(u"vdrv-printer-controller-family", u"vdrv-pendrix") ||
        IsOneOf(ProductCode(), GetProductCodes(m_poProductData).vsWithoutColorAlignment))
        return;
    FeatureServices& o = *m_poFeatureServices;
    const FeatureIdWithContext oSync = P({u"vdrv-sync-app-and-driver-black-and-white"});
    const bool bSync = o.IsFeatureSupported(oSync, true) &&
                       o.GetOptionFeature(oSync)->GetValue() ==
                           V(u"vdrv-sync-app-and-driver-black-and-white", u"sync-bw-on");
    const double dVcpt =
        std::strtod(Narrow(m_poProductData->GetInfo(CVString(u"VCPT_SUPPORT"))).c_str(), nullptr);
    if (!(dVcpt < 1.0 || bSync))
        return;
    const FeatureIdWithContext oEffects = P({u"color-effects-type"});
    if (!IsColorDevice(*m_poIntegrator) || !o.IsFeatureSupported(oEffects, true))
        return;
    const ValueId oMono = V(u"color-effects-type", u"monochrome-grayscale");
    const bool bModeMono = o.GetOptionFeature(P({u"vdrv-ms-color-mode"}))->GetValue() ==
                           V(u"vdrv-ms-color-mode", u"monochrome-grayscale");
    const FeatureIdWithContext oAdjustment = P({u"color-adjustment-set"});
    if (!o.IsFeatureSupported(oAdjustment, true))
    {
        const bool bEffectsMono = o.GetOptionFeature(oEffects)->GetValue() == oMono;
        if (bModeMono && !bEffectsMono)
            o.GetOptionFeature(oEffects)->SetValue(oMono, true, false);
        else if (!bModeMono && bEffectsMono)
            o.GetOptionFeature(oEffects)->SetValue(V(u"color-effects-type", u"color"), true, false);
        return;
    }
    const ValueId oAdjustMono = V(u"color-adjustment-set", u"monochrome-grayscale");
    const bool bAdjustMono = o.GetOptionFeature(oAdjustment)->GetValue() == oAdjustMono;
    if (bModeMono && !bAdjustMono)
        o.GetOptionFeature(oAdjustment)->SetValue(oAdjustMono, true, false);
    else if (!bModeMono && bAdjustMono)
        o.GetOptionFeature(oAdjustment)
            ->SetValue(V(u"color-adjustment-set", u"automatic"), true, false);
}

bool DeviceInterface::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&)
{
    return false;
}

// --- notifications -------------------------------------------------------------------

void DeviceInterface::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
        {
            const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
            if (poChange == nullptr)
                continue;
            const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
            if (eSettings == SETTINGS_DEFAULT)
                OnDefaultSettingChange(poChange->GetSettingIdWithContext());
            else if (eSettings == SETTINGS_CURRENT)
                OnCurrentSettingChange(poChange->GetSettingIdWithContext());
        }
        return;
    }
    const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
    if (poEvent == nullptr)
        return;
    if (poEvent->GetEventId().GetEventEnum() ==
        EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT)
    {
        if (m_poObservers != nullptr && m_bStatusEventRegistered)
        {
            m_bStatusEventRegistered = false;
            m_poObservers->UnregisterObserver(
                *this, EventId(EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT),
                OBSERVER_PRIORITY_EVENT_DEFAULT);
        }
        if (m_poDeviceStatus)
            m_poDeviceStatus->UpdateDataModel(m_poObservers, m_poFeatureServices, m_poCapabilities);
    }
    else if (poEvent->GetEventId().GetEventEnum() == EVENT_OBTAIN_LANFAX_REGISTRY_VALUES)
        UpdateLANFaxRegistryInfo();
    else if (poEvent->GetEventId().GetEventEnum() == EVENT_LOAD_NAMED_PAPER_FROM_DEVICE &&
             poEvent->GetParam() != nullptr)
        GetStockLibraryDataFromDevice(*static_cast<const CVString*>(poEvent->GetParam()));
}

bool DeviceInterface::IsInstallableOption(const SettingIdWithContext& oPath)
{
    return std::any_of(std::begin(kInstallableOptions), std::end(kInstallableOptions),
                       [&oPath](const char16_t* psz) { return IsFeature(oPath, psz); });
}

void DeviceInterface::OnDefaultSettingChange(const SettingIdWithContext& oPath)
{
    if (IsFeature(oPath, u"vdrv-cbr-user-restricted") && oPath.GetNumberOfElements() <= 1)
        ProcessRestrictedUserChange();
    else if (IsInstallableOption(oPath) && oPath.GetNumberOfElements() <= 1 &&
             m_poIntegrator != nullptr)
    {
        std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poIntegrator->GetDefaultSettings();
        ProcessInstallableOptionsUpgradeInParticularSettings(
            *poDefaults, FeatureId(oPath.GetSetting().GetFeatureEnum()));
    }
}

void DeviceInterface::ProcessRestrictedUserChange()
{
    if (m_poObservers != nullptr && m_bRestrictedUserRegistered)
    {
        m_bRestrictedUserRegistered = false;
        m_poObservers->UnregisterObserver(
            *this, SettingsInstanceId(SETTINGS_DEFAULT), P({u"vdrv-cbr-user-restricted"}),
            FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
    }
    if (m_bRestrictionsStarted)
        return;
    m_bRestrictionsStarted = true;
    m_oRestrictions.Initialize(TERMINATION_MODE_CACHE_ONLY, m_sPortName, m_poProductData, false);
    ByteBuffer oDocument;
    if (m_poIntegrator != nullptr && m_oRestrictions.GetRestrictions(oDocument))
        m_poIntegrator->ImportCBRs(oDocument);
}

void DeviceInterface::OnCurrentSettingChange(const SettingIdWithContext& oPath)
{
    if (IsFeature(oPath, u"vdrv-ms-color-mode"))
        InitializeDriverColorFeatures();
    else if (IsFeature(oPath, u"vdrv-device-bidi-refresh-rate"))
        ApplyRefreshRate();
    else if (IsFeature(oPath, u"vdrv-ad-color-access-control"))
        ApplyColorAccess();
    else if (IsFeature(oPath, u"installable-options-actual-col") && m_poCapabilities != nullptr &&
             m_poFeatureServices != nullptr)
    {
        const FeatureIdWithContext oHold =
            P({u"installable-options-actual-col", u"installable-hold-for-authentication-actual"});
        if (m_poCapabilities->IsFeatureSupported(oHold, true, true) &&
            !m_poFeatureServices->GetCurrentSettingsRef().IsSettingSpecified(oHold))
            m_poFeatureServices->GetOptionFeature(oHold)->SetValue(
                V(u"installable-hold-for-authentication-actual", u"pin"), true, false);
    }
    else if (IsInstallableOption(oPath) && oPath.GetNumberOfElements() <= 1 &&
             m_poFeatureServices != nullptr)
    {
        std::unique_ptr<ListOfFeaturesRef> poCurrent = m_poFeatureServices->GetFeatures();
        ProcessInstallableOptionsUpgradeInParticularSettings(
            *poCurrent, FeatureId(oPath.GetSetting().GetFeatureEnum()));
    }
}

void DeviceInterface::ApplyRefreshRate()
{
    if (!m_bRefreshRateRegistered)
        return;
    if (m_poFeatureServices != nullptr)
    {
        int iRate = 0;
        if (m_poFeatureServices->GetIntegerFeature(P({u"vdrv-device-bidi-refresh-rate"}))
                ->GetValue(iRate, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            SetRefreshInterval(iRate * s_lRefreshRateUnit, iRate * s_lRefreshRateUnit);
    }
    m_bRefreshRateRegistered = false;
    if (m_poObservers != nullptr)
        for (const FeatureIdWithContext& oPath :
             {Wildcarded(u"vdrv-device-bidi-refresh-rate"), P({u"vdrv-device-bidi-refresh-rate"})})
            m_poObservers->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), oPath,
                                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                              OBSERVER_PRIORITY_FEATURE_SYNC);
}

void DeviceInterface::ApplyColorAccess()
{
    if (m_poFeatureServices == nullptr)
        return;
    bool bAllowed = true;
    ValueId oAccess;
    if (m_poFeatureServices->GetOptionFeature(P({u"vdrv-ad-color-access-control"}))
            ->GetValue(oAccess, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT) &&
        oAccess == V(u"vdrv-ad-color-access-control", u"Enabled"))
    {
        CVString sGroups;
        m_poFeatureServices->GetStringFeature(P({u"vdrv-ad-color-group-list"}))
            ->GetValue(sGroups, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        bAllowed =
            sGroups.IsEmpty() || IsLoggedInUserAuthorizedToPrintColor(sGroups) != VCA_COLOR_DENIED;
    }
    m_poFeatureServices->GetOptionFeature(P({u"vdrv-privileged-color-print"}))
        ->SetValue(V(u"vdrv-privileged-color-print", bAllowed ? u"Yes" : u"No"), true, false);
}

// --- integration ---------------------------------------------------------------------

void DeviceInterface::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    if (Printer::IsValidHandle(m_hPrinter))
        TextResourceLoader::Initialize(m_hPrinter, false);
    m_poIntegrator = &oInterfaces;
    m_vsConstraintSets.clear();
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    m_poCapabilities = &oCaps;

    // The capabilities document of the device.
    m_oDevCapDocument = m_oDevCap.GetFileContent();
    if (!m_oDevCapDocument.empty())
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_VCAP, u"DeviceInterface::IntegrateSourceData");
        oInterfaces.GetVcapTranslator(EVCAP_DRIVER)
            ->ImportFromBuffer(m_oDevCapDocument, E_INTERNAL_DATA_CURRENT_VERSION,
                               E_ACTION_REPLACE);
    }

    // The downloaded colour modes.
    if (m_iDetectionState != s_iIdentified)
        m_oQuorinVCDs.InitializeWithDefaultNames(m_poProductData, &oCaps);
    else if (m_eBidiFlag == BIDI_FULL || m_eBidiFlag == BIDI_REDUCED)
        m_oQuorinVCDs.InitializeWithCapabilities(
            m_eBidiFlag == BIDI_FULL ? TERMINATION_MODE_ONCE : TERMINATION_MODE_ONCE_WHEN_STALE,
            m_sPortName, m_poProductData, &oCaps);

    // The product's constraint file.
    CVString sConstraints;
    if (m_poProductData != nullptr &&
        m_poProductData->GetPath(ProductData::InfoXmlConstraintPath, sConstraints) &&
        !sConstraints.IsBlank())
        oInterfaces.ImportXmlConstraints(sConstraints);

    // The identity.
    const int iFamily = m_poProductData != nullptr ? m_poProductData->GetControllerFamily(true)
                                                   : static_cast<int>(VAL_UNSPECIFIED);
    const CVString sModel =
        m_poProductData != nullptr ? m_poProductData->GetModelName() : CVString();
    const CVString sCode = ProductCode();
    const int iCompany = m_poProductData != nullptr ? m_poProductData->GetCompanyName()
                                                    : static_cast<int>(VAL_UNSPECIFIED);
    DWORD dwModelVersion = 0;
    bool bRoamline = false;
    Printer oPrinter(m_hPrinter);
    if (Printer::IsValidHandle(m_hPrinter))
    {
        try
        {
            dwModelVersion = oPrinter.GetPrinterModelVersion();
            bRoamline = oPrinter.IsVelkorRoamlineDriver();
        }
        catch (const VelkorException&)
        {
            dwModelVersion = 0;
        }
    }
    const ProductCodes oCodes = GetProductCodes(m_poProductData);
    const bool bTrueGray = IsOneOf(sCode, oCodes.vsTrueGray);
    const ValueId oFamily(static_cast<tagValueEnum>(iFamily));

    // Job features, supported and required.
    const FeatureIdWithContext oRoot;
    FeatureIdList oJob;
    oJob.AddFeature(F(u"vdrv-ms-separator"));
    if ((m_poProductData != nullptr && JobStatus::DoesPrinterTrackJobs(*m_poProductData)) ||
        bRoamline)
        oJob.AddFeature(F(u"vdrv-job-notification"));
    for (const char16_t* psz :
         {u"vdrv-printpreview", u"vdrv-printer-model-id", u"vdrv-printer-product-uid",
          u"vdrv-printer-model-version", u"vdrv-driver-version-high", u"vdrv-driver-version-low",
          u"vdrv-driver-unique-filename-chars", u"vdrv-printer-controller-family",
          u"vdrv-printer-company-name"})
        oJob.AddFeature(F(psz));
    const bool bBindingEdge =
        (m_poProductData != nullptr && m_poProductData->IsVCPTSupported()) ||
        oFamily == ValueId(V(u"vdrv-printer-controller-family", u"vdrv-tullis"));
    if (bBindingEdge)
        oJob.AddFeature(F(u"vdrv-finishing-binding-edge"));
    if (bTrueGray)
        oJob.AddFeature(F(u"vdrv-true-gray-graphics"));
    oCaps.AddListOfFeaturesSupportedCapability(oRoot, oJob, true);
    oCaps.AddListOfFeaturesRequiredCapability(oRoot, oJob, true);

    FeatureIdList oFurther;
    for (const char16_t* psz :
         {u"vdrv-device-printrate", u"vdrv-device-printrateppm", u"vdrv-device-printrateunit",
          u"vdrv-driver-collate-req", u"vdrv-xps-mirrored-image"})
        oFurther.AddFeature(F(psz));
    oCaps.AddListOfFeaturesSupportedCapability(oRoot, oFurther, true);
    oCaps.AddOptionsCapability(P({u"vdrv-xps-mirrored-image"}),
                               Values(u"vdrv-xps-mirrored-image", {u"ms-off", u"ms-on"}), true);
    oCaps.AddOptionsCapability(P({u"vdrv-device-printrateunit"}),
                               Values(u"vdrv-device-printrateunit", {u"pages-per-min"}), true);
    oCaps.AddOptionsCapability(P({u"vdrv-driver-collate-req"}),
                               Values(u"vdrv-driver-collate-req", {u"Enabled", u"Disabled"}), true);

    std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    auto fnSupported = [&oCaps](const FeatureIdWithContext& oPath)
    { return oCaps.IsFeatureSupported(oPath, true, true); };
    auto fnSetOption = [&poDefaults](const FeatureIdWithContext& oPath, const ValueId& oValue)
    { poDefaults->GetOptionFeature(oPath).SetValue(oValue, true, false); };

    // Installable options.
    const FeatureIdWithContext oOptionsCol = P({u"installable-options-actual-col"});
    if (fnSupported(
            P({u"installable-options-actual-col", u"installable-job-accounting-system-actual"})))
    {
        oCaps.AddListOfFeaturesSupportedCapability(
            oOptionsCol, F(u"vdrv-dev-job-accounting-system-selection"), true);
        fnSetOption(
            P({u"installable-options-actual-col", u"vdrv-dev-job-accounting-system-selection"}),
            V(u"vdrv-dev-job-accounting-system-selection", u"none"));
    }
    if (fnSupported(P(
            {u"installable-options-actual-col", u"installable-job-accounting-fdi-option-actual"})))
    {
        oCaps.AddListOfFeaturesSupportedCapability(
            oOptionsCol, F(u"vdrv-dev-job-accounting-fdi-option-selection"), true);
        fnSetOption(
            P({u"installable-options-actual-col", u"vdrv-dev-job-accounting-fdi-option-selection"}),
            V(u"vdrv-dev-job-accounting-fdi-option-selection", u"not-installed"));
    }
    if (fnSupported(
            P({u"installable-options-actual-col", u"installable-document-encryption-actual"})))
    {
        oCaps.AddListOfFeaturesSupportedCapability(oRoot, F(u"vdrv-pdl-encryption-enabled"), true);
        poDefaults->GetBooleanFeature(F(u"vdrv-pdl-encryption-enabled")).SetValue(false);
        fnSetOption(P({u"document-encryption-col", u"encryption-algorithm"}),
                    V(u"encryption-algorithm", u"none"));
        poDefaults->GetIntegerFeature(P({u"document-encryption-col", u"key-generation-iteration"}))
            .SetValue(1);
        fnSetOption(P({u"document-encryption-col", u"hash-algorithm"}),
                    V(u"hash-algorithm", u"sha-256"));
    }

    // Supported values.
    const bool bNotification = fnSupported(P({u"vdrv-job-notification"}));
    if (bNotification)
        oCaps.AddOptionsCapability(
            P({u"vdrv-job-notification"}),
            Values(u"vdrv-job-notification", {u"vdrv-notification-off", u"vdrv-notification-on"}),
            true);
    oCaps.AddOptionsCapability(
        P({u"vdrv-printpreview"}),
        Values(u"vdrv-printpreview", {u"vdrv-printpreview-on", u"vdrv-printpreview-off"}), true);
    if (fnSupported(P({u"vdrv-finishing-binding-edge"})))
        oCaps.AddOptionsCapability(
            P({u"vdrv-finishing-binding-edge"}),
            Values(u"vdrv-finishing-binding-edge",
                   {u"bind-automatic", u"bind-on-long-edge", u"bind-on-short-edge"}),
            true);
    if (bTrueGray)
        oCaps.AddOptionsCapability(P({u"vdrv-true-gray-graphics"}),
                                   Values(u"vdrv-true-gray-graphics", {u"Disabled", u"Enabled"}),
                                   true);

    // Job identification.
    bool bJobSheets = fnSupported(P({u"job-sheets"}));
    oCaps.AddListOfFeaturesSupportedCapability(oRoot, F(u"vdrv-job-identification"), true);
    if (IsOneOf(sCode, oCodes.vsBannerSheetException) && (m_ullDriverPdl & kPdlPostScript))
    {
        oCaps.RemoveFeatureCapability(P({u"job-sheets"}));
        bJobSheets = false;
    }
    std::vector<ValueId> voIdentification;
    if (bJobSheets)
        voIdentification.push_back(V(u"vdrv-job-identification", u"print-id-banner-sheet"));
    voIdentification.push_back(V(u"vdrv-job-identification", u"print-id-first-page"));
    voIdentification.push_back(V(u"vdrv-job-identification", u"print-id-all-pages"));
    if (fnSupported(P({u"job-sheets-col", u"job-sheet-count"})))
        voIdentification.push_back(V(u"vdrv-job-identification", u"custom-banner-sheet"));
    oCaps.AddOptionsCapability(P({u"vdrv-job-identification"}), voIdentification, true);

    // Defaults.
    if (bJobSheets)
        fnSetOption(P({u"vdrv-job-identification"}),
                    V(u"vdrv-job-identification", u"print-id-banner-sheet"));
    if (fnSupported(P({u"vdrv-finishing-binding-edge"})))
        fnSetOption(P({u"vdrv-finishing-binding-edge"}),
                    V(u"vdrv-finishing-binding-edge", u"bind-automatic"));
    if (fnSupported(P({u"vdrv-xps-mirrored-image"})))
        fnSetOption(P({u"vdrv-xps-mirrored-image"}), V(u"vdrv-xps-mirrored-image", u"ms-off"));
    if (bTrueGray)
        fnSetOption(P({u"vdrv-true-gray-graphics"}), V(u"vdrv-true-gray-graphics", u"Enabled"));
    const bool bQuorin = oFamily == ValueId(V(u"vdrv-printer-controller-family", u"vdrv-quorin"));
    if ((bQuorin && (m_ullDriverPdl & kPdlHpgl2) && IsOneOf(sCode, oCodes.vsQualityA)) ||
        ((m_ullDriverPdl & (kPdlHpgl2 | kPdlPclXl | kPdlXps)) && IsOneOf(sCode, oCodes.vsQualityB)))
        fnSetOption(P({u"print-quality-level"}), V(u"print-quality-level", u"standard"));
    const ValueId oCompany(static_cast<tagValueEnum>(iCompany));
    ValueId oCompanyValue = V(u"vdrv-printer-company-name", u"vdrv-printer-company-name-velkor");
    for (const char16_t* psz :
         {u"vdrv-printer-company-name-tamsor", u"vdrv-printer-company-name-brenlo",
          u"vdrv-printer-company-name-quillet"})
        if (oCompany == V(u"vdrv-printer-company-name", psz))
            oCompanyValue = oCompany;
    oCaps.AddOptionsCapability(P({u"vdrv-printer-company-name"}), {oCompanyValue}, true);
    fnSetOption(P({u"vdrv-printer-company-name"}), oCompanyValue);

    // Booklet trimming.
    if (fnSupported(P({u"finishings-col", u"booklet-making", u"booklet-trim-width"})))
    {
        oCaps.AddListOfFeaturesSupportedCapability(oRoot, F(u"vdrv-enable-booklet-trim"), true);
        oCaps.AddOptionsCapability(P({u"vdrv-enable-booklet-trim"}),
                                   Values(u"vdrv-enable-booklet-trim", {u"vdrv-trim"}), true);
    }

    // Identity defaults.
    poDefaults->GetStringFeature(F(u"vdrv-printer-model-id")).SetValue(sModel);
    poDefaults->GetStringFeature(F(u"vdrv-printer-product-uid")).SetValue(sCode);
    poDefaults->GetIntegerFeature(F(u"vdrv-printer-model-version"))
        .SetValue(static_cast<int>(dwModelVersion));
    LONG lHigh = 0;
    LONG lLow = 0;
    gkoCurrentBuildDriverVersion.GetLongComponents(lHigh, lLow);
    poDefaults->GetIntegerFeature(F(u"vdrv-driver-version-high")).SetValue(lHigh);
    poDefaults->GetIntegerFeature(F(u"vdrv-driver-version-low")).SetValue(lLow);
    poDefaults->GetStringFeature(F(u"vdrv-driver-unique-filename-chars"))
        .SetValue(UniqueFileNameCharacters());
    poDefaults->GetBooleanFeature(F(u"vdrv-ms-separator")).SetValue(false);
    fnSetOption(P({u"vdrv-device-connection"}),
                V(u"vdrv-device-connection", u"device-connection-none"));
    if (bNotification)
        fnSetOption(P({u"vdrv-job-notification"}),
                    V(u"vdrv-job-notification", u"vdrv-notification-on"));
    fnSetOption(P({u"vdrv-printpreview"}), V(u"vdrv-printpreview", u"vdrv-printpreview-on"));

    // The effective media paths.
    m_oEffectiveMediaTypePath = P({u"vdrv-effective-col", u"media-col", u"media-type"});
    m_oEffectiveMediaSizePath = P({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});

    AddCommonConstraints(oInterfaces.GetConstraintsIntegrator());
    IntegrateSourceDataCommon(oInterfaces);

    // The controller family.
    oCaps.AddOptionsCapability(P({u"vdrv-printer-controller-family"}), {oFamily}, true);
    fnSetOption(P({u"vdrv-printer-controller-family"}), oFamily);
    auto fnIsFamily = [&oFamily](const char16_t* psz)
    { return oFamily == V(u"vdrv-printer-controller-family", psz); };
    if (fnIsFamily(u"vdrv-quorin"))
        IntegrateSourceDataCorvel(oInterfaces);
    else if (fnIsFamily(u"vdrv-morvane"))
        IntegrateSourceDataMorvane(oInterfaces);
    else if (fnIsFamily(u"vdrv-kestane") || fnIsFamily(u"vdrv-solgrid"))
        IntegrateSourceDataKestane(oInterfaces);
    else if (fnIsFamily(u"vdrv-pendrix"))
        IntegrateSourceDataProduction(oInterfaces);
    else if (fnIsFamily(u"vdrv-tullis"))
        IntegrateSourceDataTullisController(oInterfaces);
    if (IsOneOf(sCode, oCodes.vsUniversal))
        IntegrateSourceDataUniversal(oInterfaces);

    // A printer installed as the universal driver keeps its configuration
    // file features unspecified whatever its product data name.
    CVString sIniCode;
    if (Printer::IsValidHandle(m_hPrinter))
    {
        try
        {
            sIniCode = oPrinter.GetPrinterProductUniqueIdFromIniFile();
        }
        catch (const VelkorException&)
        {
            sIniCode.Empty();
        }
    }
    if (IsOneOf(sIniCode, oCodes.vsUniversal))
        AddConfigurationFileConstraints(oInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& oInterfaces)
{
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    FeatureIdList oList;
    for (const char16_t* psz :
         {u"vdrv-device-admin-ovr-def", u"vdrv-device-admin-ovr-def-cfg-location",
          u"vdrv-unidrv-changecolormodeondoc"})
        oList.AddFeature(F(psz));
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
    oCaps.AddOptionsCapability(
        P({u"vdrv-device-admin-ovr-def"}),
        Values(u"vdrv-device-admin-ovr-def",
               {u"admin-ovr-defaults-disabled", u"admin-ovr-defaults-enabled"}),
        true);
    std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    poDefaults->GetOptionFeature(P({u"vdrv-device-admin-ovr-def"}))
        .SetValue(V(u"vdrv-device-admin-ovr-def", u"admin-ovr-defaults-disabled"), true, false);
    poDefaults->GetStringFeature(F(u"vdrv-device-admin-ovr-def-cfg-location")).SetValue(CVString());
    poDefaults->GetBooleanFeature(F(u"vdrv-unidrv-changecolormodeondoc")).SetValue(true);
    AddCommonGroupConstraints(oInterfaces);
}

void DeviceInterface::IntegrateSourceDataCorvel(SourceDataIntegratorInterfaces& oInterfaces)
{
    AddCorvelConstraints1(oInterfaces);
}

void DeviceInterface::IntegrateSourceDataMorvane(SourceDataIntegratorInterfaces& oInterfaces)
{
    AddCommonMorvaneConstraints(oInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataKestane(SourceDataIntegratorInterfaces&) {}
void DeviceInterface::IntegrateSourceDataTullisController(SourceDataIntegratorInterfaces&) {}
void DeviceInterface::IntegrateSourceDataProduction(SourceDataIntegratorInterfaces&) {}
void DeviceInterface::IntegrateSourceDataUniversal(SourceDataIntegratorInterfaces& oInterfaces)
{
    AddUniversalConstraints(oInterfaces.GetConstraintsIntegrator());
}

bool DeviceInterface::IsAcceptableDeviceAddress(const CVString& sAddress)
{
    if (sAddress.IsEmpty())
        return false;
    if (DeviceLink::ValidateIPFormat(sAddress, 2, false))
        return true;
    if (sAddress[0] == u'-' || sAddress.GetLength() > 253)
        return false;
    for (char16_t ch : sAddress.GetView())
        if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
              (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-'))
            return false;
    return true;
}

void DeviceInterface::SetStockToolTimeoutForTesting(DWORD dwMilliseconds)
{
    StockToolTimeout() = dwMilliseconds == 0 ? s_dwStockToolTimeout : dwMilliseconds;
}

bool DeviceInterface::GetStockLibraryDataFromDevice(const CVString& sTargetFile)
{
    platform::DeleteFile(std::u16string_view(sTargetFile));
    if (m_poFeatureServices == nullptr)
        return false;
    CVString sAddress;
    m_poFeatureServices->GetStringFeature(P({u"vdrv-device-bidi-ip-address"}))
        ->GetValue(sAddress, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    // The address reaches the tool's command line: nothing else than an
    // address may pass.
    if (!IsAcceptableDeviceAddress(sAddress))
        return false;

    const User oUser(CVString(u"PrinterDriver"));
    const CVString sOutput =
        CVString::Format(u"%s\\%s", oUser.GetUserApplicationDirectory(), s_pszStockLibraryFile);
    const std::u16string sHostOutput = HostPath(sOutput);
    const std::u16string sHostModules = HostPath(VelkorUtilities::getModulePath());
    if (sHostOutput.empty() || sHostModules.empty())
        return false;
    // A file left by an earlier run is never taken for this one's.
    platform::DeleteFile(std::u16string_view(sOutput));
    std::u16string sClassPath = u".";
    for (const char16_t* psz :
         {u"qdJStock.jar", u"qdJQuery.jar", u"qdJOper.jar", u"qdJRecords.jar", u"qdJTool.jar"})
        sClassPath += u":" + sHostModules + u"/" + psz;
    const std::vector<std::u16string> vsArguments = {
        u"-cp",
        sClassPath,
        u"com.velkor.stocklibrary.StockLibraryQuery",
        u"999",
        std::u16string(u"http://") + sAddress.GetString(),
        u"-l",
        u"0",
        u"-o",
        u"2",
        sHostOutput,
    };
    std::u16string sJava = u"java";
    if (const char* pszHome = std::getenv("JAVA_HOME"); pszHome != nullptr && *pszHome != 0)
    {
        const std::filesystem::path oJava = std::filesystem::path(pszHome) / "bin" / "java";
        std::error_code oError;
        if (std::filesystem::exists(oJava, oError))
            sJava = oJava.u16string();
    }
    platform::PROCESS_INFORMATION oProcess{};
    if (!platform::CreateHostProcess(sJava, vsArguments, oProcess))
    {
        if (m_poFeatureServices != nullptr)
            m_poFeatureServices->ProcessEvent(
                EventNotification(EventId(EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED)));
        return false;
    }
    bool bEnded = platform::WaitForProcess(oProcess.hProcess, StockToolTimeout()) == WAIT_OBJECT_0;
    if (!bEnded)
    {
        // A tool that overran may still be writing: it is stopped and its
        // file is not used.
        platform::TerminateProcess(oProcess.hProcess, 1);
        platform::WaitForProcess(oProcess.hProcess, INFINITE);
    }
    platform::CloseProcessHandle(oProcess.hThread);
    platform::CloseProcessHandle(oProcess.hProcess);
    std::error_code oError;
    const std::filesystem::path oOutput(sHostOutput);
    if (!bEnded || !std::filesystem::is_regular_file(oOutput, oError) ||
        std::filesystem::file_size(oOutput, oError) == 0)
    {
        platform::DeleteFile(std::u16string_view(sOutput));
        return false;
    }
    return platform::MoveFileReplacing(std::u16string_view(sOutput),
                                       std::u16string_view(sTargetFile)) == ERROR_SUCCESS;
}
