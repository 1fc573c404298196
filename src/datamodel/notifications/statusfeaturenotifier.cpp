// StatusFeatureNotifier: status features by parent collection.
#include "datamodel/notifications/statusfeaturenotifier.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/attributes/sharedfeatureidsetmap.h"

// Files changed status features in a map keyed by parent collection, and tells whether a set of
// paths holds any. A single predicate decides what counts as a status feature path; the visitor
// and the set query both go through it, so they agree.
bool StatusFeatureNotifier::IsStatusFeaturePath(const SettingIdWithContext& oPath)
{
    if (oPath.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return false;
    // The existence test comes first, so an unknown feature number answers false before its status
    // flag is read.
    const DataModelIds::tagFeatureEnum eFeature = oPath.GetSetting().GetFeatureEnum();
    return FeatureId::DoesFeatureIdExist(eFeature) &&
           FeatureId(eFeature).GetStatusFlagEnum() == DataModelIds::E_IS_STATUS;
}

namespace
{

/// Notes whether a status feature path was visited.
class StatusFeatureFinder final : public SettingIdWithContextOperator
{
public:
    void VisitPath(const SharedSettingIdWithContextPtr& poPath) const override
    {
        // Once true the flag stays true, and later paths skip the test.
        m_fFound = m_fFound || StatusFeatureNotifier::IsStatusFeaturePath(*poPath);
    }
    bool Found() const { return m_fFound; }

private:
    // Mutable because `VisitPath` is const; nothing resets it, so each query needs a fresh finder.
    mutable bool m_fFound = false;
};

}  // namespace

bool StatusFeatureNotifier::HoldsStatusFeaturePath(const SetOfSettingIds& oPaths)
{
    const StatusFeatureFinder oFinder;
    oPaths.ForEach(oFinder);
    return oFinder.Found();
}

void StatusFeatureNotifier::VisitPath(const SharedSettingIdWithContextPtr& poPath) const
{
    if (!IsStatusFeaturePath(*poPath))
        return;
    const FeatureId oFeature(poPath->GetSetting().GetFeatureEnum());
    const FeatureIdWithContext oPath(*poPath);
    const FeatureIdWithContext oContext(*oPath.GetContext());
    FeatureIdWithContext oParent;
    // Dropping item ids gives items 0 and 3 of one list the same key, hence one shared set.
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
