/*
 * Turns the items of the restriction settings into an ordered list of shared instances, then
 * reworks that list for the saved-job types. Build reads the items in store order, drops those
 * that give no instance and runs the saved-job rule once, over the finished list. Instances
 * appended later through Add or AddShared do not pass through that rule.
 */
#include "datamodel/cbrs/cbrlist.h"

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/cbrs/cbrsettingsnode.h"
#include "datamodel/settings/settings.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>

namespace
{

using namespace DataModelIds;

constexpr auto kFeatCbrs = FEAT_CONTEXT_BASED_RESTRICTIONS;
constexpr auto kFeatJobType = FEAT_VDRV_JOB_TYPE;
constexpr auto kFeatSaveContext = FEAT_SAVE_CONTEXT;
constexpr auto kValPublic = VAL_SAVE_CONTEXT_PUBLIC;
constexpr auto kValPrivate = VAL_SAVE_CONTEXT_PRIVATE;
constexpr auto kValSave = VAL_SAVE;
constexpr auto kValPersonalSavedPrint = VAL_PERSONAL_SAVED_PRINT;
constexpr auto kValSavedPrint = VAL_SAVED_PRINT;

}  // namespace

std::shared_ptr<CbrList> CbrList::Build(const Settings& oSettings,
                                        const FeatureIdWithContext& oRoot, std::int32_t iDelta,
                                        const ValueId& oApplication, const std::tm& tmLocal)
{
    auto poList = std::make_shared<CbrList>();
    // The list is found once; each item is read from the list, its members
    // from the item.
    const CbrSettingsNode oItems(oSettings, FeatureIdWithContext(oRoot, FeatureId(kFeatCbrs)));
    const std::uint32_t uCount = oItems.GetNumberOfListItems();
    // Room for the instances and for the two that the saved-job rule may add.
    poList->m_vpoInstances.reserve(uCount + 2);
    for (std::uint32_t i = 0; i < uCount; ++i)
    {
        SharedPtr<CbrInstance> poInstance =
            CbrInstance::Create(oItems.Item(i), iDelta, oApplication, tmLocal);
        // An item without an instance leaves no gap, so an index in the list can be lower than the
        // item's index in the settings.
        if (poInstance.Get() != nullptr)
            poList->m_vpoInstances.push_back(poInstance);
    }
    poList->ApplySaveJobRule();
    return poList;
}

void CbrList::ApplySaveJobRule()
{
    SharedPtr<CbrInstance> poSave;
    SharedPtr<CbrInstance> poPublic;
    SharedPtr<CbrInstance> poPrivate;
    // The last match wins for each role; earlier matches stay in the list as ordinary instances.
    for (const SharedPtr<CbrInstance>& po : m_vpoInstances)
    {
        if (po->FirstRestrictsValue(FeatureId(kFeatJobType), ValueId(kValSave)))
            poSave = po;
        if (po->FirstRestrictsValue(FeatureId(kFeatSaveContext), ValueId(kValPublic)))
            poPublic = po;
        if (po->FirstRestrictsValue(FeatureId(kFeatSaveContext), ValueId(kValPrivate)))
            poPrivate = po;
    }
    const bool fPublicAndPrivate = poPublic.Get() != nullptr && poPrivate.Get() != nullptr;
    SharedPtr<CbrInstance> poBase;
    if (fPublicAndPrivate || poSave.Get() != nullptr)
    {
        // Public is the base when public and private have equal contexts, or when they differ and
        // there is no save instance. In the other cases the save instance is the base.
        poBase = poPublic;
        if (!(fPublicAndPrivate && poPublic->GetContext() == poPrivate->GetContext()) &&
            poSave.Get() != nullptr)
            poBase = poSave;
    }
    if (poBase.Get() != nullptr)
    {
        for (tagValueEnum e : {kValPersonalSavedPrint, kValSavedPrint})
        {
            // Each copy is a new object, so the added job type does not reach the base, and the
            // base's own restrictions stay first.
            SharedPtr<CbrInstance> poCopy(new CbrInstance(*poBase));
            poCopy->AddRestriction(std::make_shared<const CbrRestriction>(
                FeatureId(kFeatJobType), std::vector<ValueId>{ValueId(e)}, nullptr, true));
            m_vpoInstances.push_back(poCopy);
        }
    }
    if (fPublicAndPrivate)
    {
        const CbrInstance* poPublicObject = poPublic.Get();
        const CbrInstance* poPrivateObject = poPrivate.Get();
        // Matching by address spares the two copies made above, even though they begin with the
        // same restriction. The local shares keep both objects alive during the erase.
        std::erase_if(m_vpoInstances, [&](const SharedPtr<CbrInstance>& po)
                      { return po.Get() == poPublicObject || po.Get() == poPrivateObject; });
    }
}

const SharedPtr<CbrInstance>& CbrList::GetCbrInstance(std::uint32_t uIndex) const
{
    if (uIndex >= m_vpoInstances.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    // The reference points into the vector, so a later append may invalidate it.
    return m_vpoInstances[uIndex];
}

void CbrList::Add(const CbrInstance& oInstance)
{
    m_vpoInstances.push_back(SharedPtr<CbrInstance>(new CbrInstance(oInstance)));
}

void CbrList::AddShared(const SharedPtr<CbrInstance>& poInstance)
{
    m_vpoInstances.push_back(poInstance);
}
