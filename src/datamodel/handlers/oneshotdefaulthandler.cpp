// The handlers that correct one default once.
#include "datamodel/handlers/oneshotdefaulthandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"

#include <memory>
#include <utility>

using namespace DataModelIds;

// Stores its arguments and asks nothing yet: IsProductWatched is pure virtual and could not reach
// the derived handler from this constructor.
OneShotDefaultHandler::OneShotDefaultHandler(ProductData* poProductData,
                                             const FeatureIdWithContext& oWatched)
    : m_poProductData(poProductData), m_oWatched(oWatched)
{
}

OneShotDefaultHandler::~OneShotDefaultHandler() = default;

void OneShotDefaultHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Kept for the later unregistering in ProcessNotification.
    m_poDataModelObserverInterfaces = &oInterfaces;
    // The null test must come first, as the product data is dereferenced for the question.
    if (m_poProductData == nullptr || !IsProductWatched(*m_poProductData))
        return;
    // The unregistering call repeats these arguments; change both together, or the handler may go
    // on being notified.
    oInterfaces.RegisterObserver(*this, SETTINGS_DEFAULT, m_oWatched,
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
    m_fRegistered = true;
}

void OneShotDefaultHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void OneShotDefaultHandler::UpdateCurrentSettings(FeatureServices& /*oServices*/)
{
    // The correction is made on the defaults alone.
}

void OneShotDefaultHandler::ProcessNotification(const INotification& oNotification,
                                                std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    // Nothing can be corrected before IntegrateSourceData has run, and the flag stops any
    // notification that still arrives after the correction.
    if (!oFeatureChanges.IsBundle() || m_poSourceDataIntegratorInterfaces == nullptr ||
        !m_fRegistered)
        return;
    // The cast is unchecked, so the watched path must end in a feature, not in a list item.
    const auto& oWatchedLeaf = static_cast<const FeatureId&>(m_oWatched.GetSetting());
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_DEFAULT)
            continue;
        // Only the leaf is compared, so the same feature under another parent counts as well.
        const FeatureId* poLeaf = handlerpaths::LeafFeature(poChange->GetSettingIdWithContext());
        if (poLeaf == nullptr || poLeaf->GetFeatureEnum() != oWatchedLeaf.GetFeatureEnum())
            continue;
        const std::unique_ptr<ListOfFeaturesRef> poDefaults =
            m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
        SetDefaults(*poDefaults);
        m_poDataModelObserverInterfaces->UnregisterObserver(
            *this, SETTINGS_DEFAULT, m_oWatched, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
            OBSERVER_PRIORITY_FEATURE_DEFAULT);
        m_fRegistered = false;
        // Leaves the loop at once; a second matching change in the same bundle would otherwise
        // correct the defaults again.
        return;
    }
}
