// The fax passcode default, asked of the printer once.
#include "datamodel/handlers/lanfaxpasscodehandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "deviceinterface/devicelink.h"
#include "environment/printer.h"
#include "environment/productdata.h"

#include <memory>

namespace
{

using namespace DataModelIds;
constexpr const char16_t* s_pszWatched = u"vdrv-ui-installable-fax-passcode";

FeatureIdWithContext Watched()
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(CVString(s_pszWatched)));
    return o;
}

}  // namespace

void LanFaxPasscodeHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    if (m_poProductData == nullptr ||
        !m_poProductData->IsProductCodeListed(CVString(s_pszProductsKey),
                                              m_poProductData->GetPrinterProductUniqueId()))
        return;
    oInterfaces.RegisterObserver(*this, SETTINGS_DEFAULT, Watched(),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
    m_fRegistered = true;
}

void LanFaxPasscodeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void LanFaxPasscodeHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void LanFaxPasscodeHandler::ProcessNotification(const INotification& oNotification,
                                                std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle() || m_poSourceDataIntegratorInterfaces == nullptr ||
        !m_fRegistered)
        return;
    const FeatureId oWatched{CVString(s_pszWatched)};
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_DEFAULT)
            continue;
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        const auto* poLeaf =
            oPath.IsFeatJob() ? nullptr : dynamic_cast<const FeatureId*>(&oPath.GetSetting());
        if (poLeaf == nullptr || poLeaf->GetFeatureEnum() != oWatched.GetFeatureEnum())
            continue;
        const std::unique_ptr<ListOfFeaturesRef> poDefaults =
            m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
        SetLanFaxPassCodeState(*poDefaults);
        m_poDataModelObserverInterfaces->UnregisterObserver(
            *this, SETTINGS_DEFAULT, Watched(), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
            OBSERVER_PRIORITY_FEATURE_DEFAULT);
        m_fRegistered = false;
        return;
    }
}

void LanFaxPasscodeHandler::SetLanFaxPassCodeState(ListOfFeaturesRef& oDefaults)
{
    const CVString sName = m_poProductData->GetPrinterName();
    bool fEnable = false;
    // Without a printer or an address there is nobody to ask.
    if (!sName.IsEmpty())
    {
        Printer oPrinter(sName.GetString(), false);
        CVString sHost;
        oPrinter.GetCurrentPrinterIPOrHost(oPrinter.GetPrinterHandle(), sHost, nullptr);
        if (!sHost.IsEmpty())
        {
            bool fReady = false;
            bool fPasswordRequired = false;
            DeviceLink::QueryFaxPasscode(sHost, true, s_dwQueryTimeout, fReady, fPasswordRequired);
            fEnable = fReady && fPasswordRequired;
        }
    }
    const FeatureId oFeature{CVString(s_pszWatched)};
    oDefaults.GetOptionFeature(Watched()).SetValue(
        ValueId(oFeature, CVString(fEnable ? u"vdrv-ui-fax-passcode-enable"
                                           : u"vdrv-ui-fax-passcode-disable")),
        true, false);
}
