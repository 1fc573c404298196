/*
 * Narrows a destination list in place by walking it beside a source list and clearing the
 * specified flag of what does not match. IntersectSettings builds one import state, which carries
 * the filter and the set of changed paths through the recursion, and reports the changes once the
 * walk is done. IntersectAttributeList and IntersectAttributeInstance call each other for nested
 * lists, and ShouldUnspecify decides whether a mismatch may be cleared. A mismatch that stays is
 * returned as true, so the enclosing list counts as differing too.
 */
#include "datamodel/translators/settingsintersecter.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/settings/settings.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <vector>

namespace
{

/// Every attribute of a list, in list order.
std::vector<Attribute*> AttributesOf(ListValue& oList)
{
    std::vector<Attribute*> vpo;
    const std::unique_ptr<ListValueIterator> poIt = oList.GetIterator();
    for (; oList.IsValid(*poIt); oList.Increment(*poIt))
        vpo.push_back(oList.GetAttribute(*poIt));
    return vpo;
}

}  // namespace

// The root path is cloned, so the caller's may be a temporary; the policies, store and list are
// held by reference or pointer and may not.
SettingsIntersecter::SettingsIntersecter(std::unique_ptr<AttributeFilter> poFilter,
                                         const FeaturePolicies& oPolicies, Settings& oDestination,
                                         const SettingIdWithContext& oRootPath, bool fStateFlag,
                                         ListValue& oDestinationList)
    : AttributeTranslator(std::move(poFilter)),
      m_oPolicies(oPolicies),
      m_oDestination(oDestination),
      m_poRootPath(oRootPath.Clone()),
      m_fStateFlag(fStateFlag),
      m_poDestinationList(&oDestinationList)
{
}

// Defined here because the header only forward-declares SettingIdWithContext, which the unique_ptr
// member needs complete to delete it.
SettingsIntersecter::~SettingsIntersecter() = default;

std::unique_ptr<ImportState> SettingsIntersecter::CreateImportState(
    std::unique_ptr<AttributeFilter> poFilter)
{
    return std::make_unique<SingleSettingsImportState>(
        std::move(poFilter), this, m_oDestination, m_oDestination.GetRootListOfAttributes(),
        *m_poRootPath, m_fStateFlag, *m_poDestinationList);
}

std::unique_ptr<SettingIdWithContext> SettingsIntersecter::GetUpdatedContextForAttribute(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool /*f2*/)
{
    return m_oDestination.GetSettingIdWithContextForChild(oParent, oChild, f1);
}

void SettingsIntersecter::IntersectSettings(ListValue& oSource)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SETTINGS_INTERSECTOR);
    // The state takes a clone, so this object keeps its own filter and can run again.
    std::unique_ptr<ImportState> poState = CreateImportState(m_poFilter->Clone());
    auto* poSingle = dynamic_cast<SingleSettingsImportState*>(poState.get());
    if (poSingle == nullptr)
        return;
    IntersectAttributeList(E_ACTION_MERGE, *poSingle, *m_poRootPath, oSource, *m_poDestinationList);
    ReportImportChanges(*poSingle);
}

bool SettingsIntersecter::IntersectAttributeList(ImportListOfValuesActionEnum eAction,
                                                 SingleSettingsImportState& oState,
                                                 const SettingIdWithContext& oParentPath,
                                                 ListValue& oSource, ListValue& oDestination)
{
    bool fAny = false;
    const std::uint32_t uElements = oDestination.GetNumberOfAttributes();
    // No early exit on the first true: the call itself clears values, so the remaining attributes
    // must still be visited.
    for (Attribute* po : AttributesOf(oDestination))
        if (po != nullptr &&
            IntersectAttributeInstance(eAction, oState, oParentPath, oSource, uElements, *po))
            fAny = true;
    return fAny;
}

bool SettingsIntersecter::IntersectAttributeInstance(ImportListOfValuesActionEnum eAction,
                                                     SingleSettingsImportState& oState,
                                                     const SettingIdWithContext& oParentPath,
                                                     ListValue& oSource,
                                                     std::uint32_t uDestinationElements,
                                                     Attribute& oDestination)
{
    AttributeValue* poValue = oDestination.GetAttributeValuePtr();
    // An unspecified scalar has nothing to clear. An unspecified list still goes on, because its
    // members carry flags of their own.
    if (poValue == nullptr || (!poValue->IsList() && !poValue->IsSpecified()))
        return false;
    // The true maps a context feature to its place under its parent feature, so the filter, the
    // policies and the change set see that path.
    const std::unique_ptr<SettingIdWithContext> poPath =
        GetUpdatedContextForAttribute(oParentPath, oDestination.GetAttributeId(), true, false);
    if (poPath == nullptr)
        return false;
    AttributeFilter& oFilter = oState.GetFilter();
    // A list rejected here is skipped with everything below it.
    if (!oFilter.IsPassAll() && !oFilter.DoesSettingParticipateInImport(*poPath, poValue->IsList()))
        return false;

    if (poValue->IsList())
    {
        ListValue& oList = poValue->GetListValue();
        bool fFound = false;
        std::unique_ptr<ListValue> poUnused;
        // A list of values is matched item for item only when both sides
        // hold one item (the merge rule of the framework).
        ListValue* poSourceChild = GetOrCreateChildAttributeList(
            oSource, oSource.GetNumberOfAttributes(), oDestination.GetAttributeId(),
            oList.GetAttributeValueType(), eAction, uDestinationElements == 1, fFound, poUnused,
            false);
        const bool fListOfFeatures = PrepareToImportListOfFeatures(oState, *poPath, oList);
        bool fKeep = false;
        if (poSourceChild != nullptr)
        {
            const bool fDiffers =
                IntersectAttributeList(eAction, oState, *poPath, *poSourceChild, oList);
            // Equal members are not enough: an unspecified source list against a specified
            // destination list is a mismatch. A member that was cleared returned false, so it does
            // not make this list differ.
            fKeep = !fDiffers && !(!poSourceChild->IsSpecified() && oList.IsSpecified());
        }
        // Runs before the return below, so that a kept list gets its post-processing too.
        if (fListOfFeatures)
            DoPostProcessingForImportOfListOfFeatures(oState, *poPath, oList);
        if (fKeep)
            return false;
    }
    else
    {
        const Attribute* poSource = oSource.GetAttribute(oDestination.GetAttributeId());
        if (poSource != nullptr && poSource->GetAttributeValuePtr() != nullptr &&
            poSource->GetAttributeValuePtr()->IsEqual(*poValue))
            return false;
    }

    // For example, a required value that differs inside a nested collection stays specified and
    // returns true, which sets fDiffers for that collection.
    if (!ShouldUnspecify(oParentPath, *poPath, poValue->IsList()))
        return true;
    poValue->SetIsSpecified(false);
    if (ContextRecords(m_oDestination, *poPath))
        oState.m_oValueChanged.InsertSetting(*poPath);
    return false;
}

bool SettingsIntersecter::ShouldUnspecify(const SettingIdWithContext& oParentPath,
                                          const SettingIdWithContext& oPath, bool fIsList) const
{
    // List items are never cleared themselves; only their members are narrowed.
    if (oPath.IsFeatJob() ||
        oPath.GetLeafAttributeId().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        return false;
    const bool fFeature = AttributeFilter::IsFeaturePath(oPath);
    // Of the lists, only features whose parent type is the managed context may be cleared as a
    // whole.
    if (fIsList &&
        (!fFeature || FeatureId(oPath.GetSetting().GetFeatureEnum()).GetParentTypeEnum() !=
                          DataModelIds::E_MANAGED_CONTEXT_PARENT))
        return false;
    // A required feature is cleared only when its parent is the job path; deeper down it keeps its
    // value.
    if (fFeature && m_oPolicies.IsRequired(oPath, true))
        return oParentPath.IsFeatJob();
    return true;
}
