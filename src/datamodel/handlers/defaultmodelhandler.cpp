#include "datamodel/handlers/defaultmodelhandler.h"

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
#include "environment/productdata.h"

#include <memory>

namespace
{

using namespace DataModelIds;
constexpr const char16_t* s_pszMaker = u"Velkor";
constexpr const char16_t* s_pszLine = u"Lumara R8";
constexpr const char16_t* s_pszQuillet = u"QUILLET Q4 series";

FeatureIdWithContext Option(const char16_t* psz)
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(CVString(u"installable-options-actual-col")));
    o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

FeatureIdWithContext Watched()
{
    return Option(u"installable-corvel-module-actual");
}

void Set(ListOfFeaturesRef& oDefaults, const char16_t* pszFeature, const char16_t* pszValue)
{
    oDefaults.GetOptionFeature(Option(pszFeature))
        .SetValue(ValueId(FeatureId(CVString(pszFeature)), CVString(pszValue)), true, false);
}

}  // namespace

bool LumaraR8DefaultCorvelModelHandler::IsLumaraR8Model(const CVString& sModelName)
{
    const int iAt = CVString(s_pszMaker).GetLength() + 1;
    const int iLength = CVString(s_pszLine).GetLength();
    if (sModelName.Compare(CVString(s_pszQuillet)) == 0)
        return true;
    return sModelName.GetLength() >= iAt + iLength &&
           sModelName.Mid(iAt, iLength).Compare(CVString(s_pszLine)) == 0;
}

void LumaraR8DefaultCorvelModelHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    if (m_poProductData == nullptr || !IsLumaraR8Model(m_poProductData->GetModelName()))
        return;
    oInterfaces.RegisterObserver(*this, SETTINGS_DEFAULT, Watched(),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
    m_fRegistered = true;
}

void LumaraR8DefaultCorvelModelHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void LumaraR8DefaultCorvelModelHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void LumaraR8DefaultCorvelModelHandler::ProcessNotification(const INotification& oNotification,
                                                            std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle() || m_poSourceDataIntegratorInterfaces == nullptr ||
        !m_fRegistered)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_DEFAULT)
            continue;
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        const auto* poLeaf =
            oPath.IsFeatJob() ? nullptr : dynamic_cast<const FeatureId*>(&oPath.GetSetting());
        if (poLeaf == nullptr ||
            poLeaf->GetFeatureEnum() !=
                FeatureId(CVString(u"installable-corvel-module-actual")).GetFeatureEnum())
            continue;
        const std::unique_ptr<ListOfFeaturesRef> poDefaults =
            m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
        SetDefaultCorvelModule(*poDefaults);
        m_poDataModelObserverInterfaces->UnregisterObserver(
            *this, SETTINGS_DEFAULT, Watched(), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
            OBSERVER_PRIORITY_FEATURE_DEFAULT);
        m_fRegistered = false;
        return;
    }
}

void LumaraR8DefaultCorvelModelHandler::SetDefaultCorvelModule(ListOfFeaturesRef& oDefaults)
{
    const CVString sModel = m_poProductData->GetModelName();
    if (sModel.Compare(CVString(u"Velkor Lumara R8X")) == 0)
        Set(oDefaults, u"installable-corvel-module-actual", u"x");
    if (sModel.Compare(CVString(u"Velkor Lumara R8XF")) == 0)
    {
        Set(oDefaults, u"installable-corvel-module-actual", u"xf");
        Set(oDefaults, u"installable-input-paper-trays-actual", u"5-trays-high-capacity");
    }
    if (sModel.Compare(CVString(s_pszQuillet)) == 0)
    {
        Set(oDefaults, u"installable-corvel-module-actual", u"Q4 Series");
        Set(oDefaults, u"installable-input-paper-trays-actual", u"5-trays-high-capacity");
    }
}
