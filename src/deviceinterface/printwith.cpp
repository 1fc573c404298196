// The job type "print-with" and the printer's stored jobs.
#include "deviceinterface/printwith.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "deviceinterface/devicelink.h"
#include "deviceinterface/devicepage.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <exception>

namespace
{

using namespace DataModelIds;

constexpr auto VAL_HARD_DRIVE_INSTALLED = VAL_INSTALLABLE_HARD_DRIVE_ACTUAL_INSTALLED;
constexpr auto VAL_CONNECTED = VAL_DEVICE_CONNECTION_CONNECTED;
constexpr auto VAL_CONNECTED_WITH_DATA = VAL_DEVICE_CONNECTION_CONNECTED_WITH_DATA;
constexpr DWORD s_dwTimeout = 30000;

FeatureId Feature(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

FeatureIdWithContext Path(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(Feature(psz));
    return o;
}

void ReadJobs(const DevicePage& oPage, const char16_t* pszList,
              std::vector<PrintWith::StoredJob>& voJobs)
{
    const std::unique_ptr<XmlDomNode> poList = oPage.Below(pszList);
    if (poList == nullptr)
        return;
    for (std::unique_ptr<XmlDomNode> po = poList->getFirstChild(); po != nullptr && po->isValid();
         po = po->getNextSibling())
    {
        if (!po->isElement() || po->getNodeName() != CVString(u"job"))
            continue;
        PrintWith::StoredJob& o = voJobs.emplace_back();
        if (const std::unique_ptr<XmlDomNode> poName = DevicePage::Child(*po, u"name"))
            o.sName = poName->GetTextValue();
        if (const std::unique_ptr<XmlDomNode> poId = DevicePage::Child(*po, u"id"))
            o.sId = poId->GetTextValue();
    }
}

}  // namespace

void PrintWith::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poCapabilities = &oInterfaces.GetCapabilitiesIntegrator();
    if (!m_poCapabilities->IsFeatureSupported(Path({u"job-print-with-saved-jobs"}), true, true))
        return;
    FeatureIdList oLists;
    oLists.AddFeature(Feature(u"vdrv-personal-saved-jobs").GetFeatureEnum());
    oLists.AddFeature(Feature(u"vdrv-shared-saved-jobs").GetFeatureEnum());
    m_poCapabilities->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oLists, true);
    for (const char16_t* pszList : {u"vdrv-personal-saved-jobs", u"vdrv-shared-saved-jobs"})
    {
        FeatureIdList oKey;
        oKey.AddFeature(Feature(u"vdrv-saved-job-key").GetFeatureEnum());
        m_poCapabilities->AddListOfFeaturesSupportedCapability(Path({pszList}), oKey, true);
    }
}

void PrintWith::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    for (const FeatureIdWithContext& oPath :
         {Path({u"vdrv-device-connection"}),
          Path({u"installable-options-actual-col", u"installable-hard-drive-actual"})})
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, oPath,
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
}

void PrintWith::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poServices = &oServices;
    const std::unique_ptr<const OptionCapability> poCaps =
        oServices.GetOptionFeature(Path({u"vdrv-job-type"}))->GetOptionCapabilities();
    if (poCaps != nullptr)
        m_bPrintWithSupported = poCaps->ValueIsSupported(ValueId(VAL_PRINT_WITH));
    if (!m_bPrintWithSupported)
        return;
    if (auto* poObservers = dynamic_cast<DataModelObserverInterfaces*>(&oServices))
        poObservers->RegisterObserver(*this, EventId(EVENT_DRIVER_UI_UPDATE_PRINT_WITH_JOBS),
                                      OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void PrintWith::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        const FeatureId oConnection = Feature(u"vdrv-device-connection");
        const FeatureId oHardDrive = Feature(u"installable-hard-drive-actual");
        for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
        {
            const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
            if (poChange == nullptr ||
                poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
                continue;
            const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
            const auto* poFeature =
                oPath.IsFeatJob() ? nullptr : dynamic_cast<const FeatureId*>(&oPath.GetSetting());
            if (poFeature != nullptr && (*poFeature == oConnection || *poFeature == oHardDrive))
            {
                UpdateAvailability();
                return;
            }
        }
        return;
    }
    if (const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification))
        if (poEvent->GetEventId().GetEventEnum() == EVENT_DRIVER_UI_UPDATE_PRINT_WITH_JOBS)
            UpdateStoredJobs();
}

void PrintWith::UpdateAvailability()
{
    if (!m_bPrintWithSupported || m_poServices == nullptr || m_poCapabilities == nullptr)
        return;
    const FeatureIdWithContext oJobType = Path({u"vdrv-job-type"});
    std::vector<ValueId> voTypes;
    m_poCapabilities->GetOptions(oJobType, voTypes);
    const FeatureIdWithContext oHardDrive =
        Path({u"installable-options-actual-col", u"installable-hard-drive-actual"});
    bool bHardDrive = true;
    if (m_poServices->IsFeatureSupported(oHardDrive, true))
        bHardDrive = m_poServices->GetOptionFeature(oHardDrive)->GetValue() ==
                     ValueId(VAL_HARD_DRIVE_INSTALLED);
    const ValueId oConnection =
        m_poServices->GetOptionFeature(Path({u"vdrv-device-connection"}))->GetValue();
    const bool bConnected =
        oConnection == ValueId(VAL_CONNECTED) || oConnection == ValueId(VAL_CONNECTED_WITH_DATA);
    const auto it = std::find(voTypes.begin(), voTypes.end(), ValueId(VAL_PRINT_WITH));
    if (bConnected && bHardDrive)
    {
        if (it != voTypes.end())
            return;
        voTypes.push_back(ValueId(VAL_PRINT_WITH));
    }
    else
    {
        if (it == voTypes.end())
            return;
        voTypes.erase(it);
    }
    m_poCapabilities->AddOptionsCapability(oJobType, voTypes, false);
}

bool PrintWith::ReadPage(const ByteBuffer& oPage, std::vector<StoredJob>& voPersonal,
                         std::vector<StoredJob>& voShared)
{
    if (!DevicePage::Holds(oPage, "<storedJobs>"))
        return false;
    const DevicePage oDocument(oPage);
    const std::unique_ptr<XmlDomNode> poVersion = oDocument.Below(u"version");
    if (poVersion == nullptr || poVersion->GetTextValue() != CVString(u"0.1"))
        return true;
    std::vector<StoredJob> voNewPersonal;
    std::vector<StoredJob> voNewShared;
    ReadJobs(oDocument, u"personalJobs", voNewPersonal);
    ReadJobs(oDocument, u"sharedJobs", voNewShared);
    voPersonal.swap(voNewPersonal);
    voShared.swap(voNewShared);
    return true;
}

bool PrintWith::DownloadStoredJobs(const CVString& sAddress, const CVString& sUser,
                                   const CVString& sPassword)
{
    try
    {
        ByteBuffer oPage;
        const DWORD dwStatus = DeviceLink::DownloadHttpContent(
            nullptr, s_dwTimeout, sAddress, CVString(s_pszPage), sUser, sPassword, oPage);
        return dwStatus == 0 && ReadPage(oPage, m_voPersonal, m_voShared);
    }
    catch (const std::exception&)
    {
        return false;  // a page that cannot be read leaves the lists
    }
}

void PrintWith::UpdateStoredJobs()
{
    if (m_poServices == nullptr || m_poCapabilities == nullptr)
        return;
    ByteBuffer oPasscode;
    m_poServices->GetBytesFeature(Path({u"vdrv-priv-print-with-passcode"}))
        ->GetValue(oPasscode, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    const CVString sPassword =
        oPasscode.empty()
            ? m_sDefaultPassword
            : CVString(CodePageConversion::AnsiToUtf16(std::string_view(
                  reinterpret_cast<const char*>(oPasscode.data()), oPasscode.size())));
    CVString sUser;
    CVString sAddress;
    m_poServices->GetStringFeature(Path({u"vdrv-login-name"}))
        ->GetValue(sUser, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    m_poServices->GetStringFeature(Path({u"vdrv-device-bidi-ip-address"}))
        ->GetValue(sAddress, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    DownloadStoredJobs(sAddress, sUser, sPassword);

    const FeatureId oKey = Feature(u"vdrv-saved-job-key");
    m_poCapabilities->GetValueIdForStringValue(oKey, TextResourceLoader::LoadStringW(3467),
                                               TextResourceLoader::LoadStringW(1932));
    for (const auto& [pszList, pvoJobs] : {std::pair{u"vdrv-shared-saved-jobs", &m_voShared},
                                           std::pair{u"vdrv-personal-saved-jobs", &m_voPersonal}})
    {
        std::vector<ValueId> voValues;
        for (const StoredJob& o : *pvoJobs)
            voValues.push_back(m_poCapabilities->GetValueIdForStringValue(oKey, o.sId, o.sName));
        m_poCapabilities->AddOptionsCapability(Path({pszList, u"vdrv-saved-job-key"}), voValues,
                                               false);
    }
}
