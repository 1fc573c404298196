// StatusFeatureNotifier: status features by parent collection.
#include "datamodel/notifications/statusfeaturenotifier.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/attributes/sharedfeatureidsetmap.h"

void StatusFeatureNotifier::VisitPath(const SharedSettingIdWithContextPtr& poPath) const
{
    if (poPath->GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return;
    const FeatureId oFeature(poPath->GetSetting().GetFeatureEnum());
    if (!FeatureId::DoesFeatureIdExist(oFeature.GetFeatureEnum()) ||
        oFeature.GetStatusFlagEnum() != DataModelIds::E_IS_STATUS)
        return;
    const FeatureIdWithContext oPath(*poPath);
    const FeatureIdWithContext oContext(*oPath.GetContext());
    FeatureIdWithContext oParent;
    oContext.GetCopyWithoutListOfValueItemIds(oParent);
    SharedFeatureIdSet oSet =
        m_poMap->GetFeatureIdSetBuiltFromList(oParent, [] { return SharedFeatureIdSet(); });
    oSet.InsertFeatureId(oFeature);
}

bool StatusFeatureNotifier::OperateOnPath(SharedSettingIdWithContextPtr& poPath)
{
    VisitPath(poPath);
    return false;
}
