/*
 * Turns a change of the toner saver in the current settings into three matching writes to the core
 * driver settings of the job. The model first hands over its interfaces through
 * IntegrateSourceData and UpdateCurrentSettings; ProcessNotification ignores a bundle that arrives
 * before both calls. For a change it accepts, it reads the page description language and the toner
 * saver from the job and then picks one of two columns in a small table of values.
 */
#include "datamodel/handlers/tonersaverhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/productdata.h"

#include <memory>

namespace
{

using namespace DataModelIds;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

FeatureIdWithContext P(FeatureKeyword oKeyword)
{
    FeatureIdWithContext o;
    o.PushSetting(F(oKeyword));
    return o;
}

}  // namespace

void TonerSaverHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    if (m_poProductData != nullptr && m_poProductData->DoesDriverSupportPCL5CustomHalftoning())
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, P(u"toner-saver"),
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void TonerSaverHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void TonerSaverHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void TonerSaverHandler::ProcessNotification(const INotification& oNotification,
                                            std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle() || m_poSourceDataIntegratorInterfaces == nullptr ||
        m_poFeatureServices == nullptr || m_poProductData == nullptr)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        // Only the settings instance and the kind of change are tested, not the feature: the
        // registration names the toner saver, and its value is read from the job below, not from
        // the change.
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT ||
            poChange->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED)
            continue;
        const std::unique_ptr<ListOfFeaturesRef> poJob = m_poFeatureServices->GetFeatures();
        // An unspecified language is not final. If the job gives none at the first change and
        // `pdl-pcl5` at the second, the first is skipped and the second is acted on.
        if (m_eDriverPdl.GetValueEnum() == VAL_UNSPECIFIED)
            m_eDriverPdl = poJob->GetOptionFeature(P(u"vdrv-driver-pdl")).GetValue();
        if (m_eDriverPdl != ValueId(F(u"vdrv-driver-pdl"), CVString(u"pdl-pcl5")) ||
            !m_poProductData->DoesDriverSupportPCL5CustomHalftoning())
            continue;
        // Off covers every value but `standard`, an unspecified one included.
        const bool fOn = poJob->GetOptionFeature(P(u"toner-saver")).GetValue().GetValueEnum() ==
                         VAL_TONER_SAVER_STANDARD;
        struct Row
        {
            FeatureKeyword oFeature;
            const char16_t* pszOn;
            const char16_t* pszOff;
        };
        // With `standard`, fOn is true and the first row writes `ms-raster` to
        // `vdrv-ms-uni-graphics-mode`; with another value it writes `ms-vector`. A further setting
        // that follows the toner saver needs just one more row.
        for (const Row& o : {Row{u"vdrv-ms-uni-graphics-mode", u"ms-raster", u"ms-vector"},
                             Row{u"vdrv-ms-uni-true-type-dl-option", u"ms-none", u"ms-true-type"},
                             Row{u"vdrv-ms-uni-print-opt", u"ms-off", u"ms-on"}})
            poJob->GetOptionFeature(P(o.oFeature))
                .SetValue(ValueId(F(o.oFeature), CVString(fOn ? o.pszOn : o.pszOff)), true, false);
    }
}
