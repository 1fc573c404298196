// The capabilities transformer: every context of the capabilities store gets
// its own lists of features and copies of the capabilities it inherits.
#include "datamodel/translators/capabilitiestransformer.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/nestedattributeid.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/sharedfeatureidsetmap.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributefilters.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <algorithm>

using namespace DataModelIds;

namespace
{

/// Whether `eFeature` is already one of the contexts of the path: a store
/// whose supported lists name an enclosing context again would otherwise be
/// walked without end.
bool IsOnPath(const SettingIdWithContext& oPath, tagFeatureEnum eFeature)
{
    // Only the feature elements of the path are compared; list items between them are passed over.
    // For the path A, first item, B, both A and B count as being on the path.
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            static_cast<const FeatureId&>(*po).GetFeatureEnum() == eFeature)
            return true;
    return false;
}

}  // namespace

// Both arguments are kept as references, so the policies must outlive the run just as the store
// must.
CapabilitiesTransformer::CapabilitiesTransformer(const FeaturePolicies& oPolicies,
                                                 Settings& oCapabilities)
    : m_oPolicies(oPolicies), m_oCapabilities(oCapabilities)
{
}

// The walk starts at the root list with an empty path and no enclosing contexts, FEAT_JOB standing
// for the root itself. One import state goes through the whole recursion and gathers the changes,
// which are reported in a single step at the end.
void CapabilitiesTransformer::FullyPopulateCapabilities()
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_CAPABILITIES_TRANSFORMER,
                              u"CapabilitiesTransformer::FullyPopulateCapabilities");
    AllFeaturesAttributeFilter oFilter(m_oPolicies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE,
                                       SPECIFIED_AND_UNSPECIFIED_VALUES);
    // This has to come before the `Clone` below, because the import state works with the clone and
    // not with this filter.
    oFilter.SetPassAll(true);
    SingleSettingsImportState oState(oFilter.Clone(), nullptr, m_oCapabilities,
                                     m_oCapabilities.GetRootListOfAttributes());
    const SettingsContext& oContext = m_oCapabilities.GetSettingsContext();
    const bool fObservers = oContext.HasFeatureChangeObservers();
    const bool fDisabled = oContext.IsNotificationDisabled();
    // With no observers both flags are false and `Record` does nothing. With observers and
    // notification enabled both are true. With notification disabled this one is false and the
    // other follows `ReportsCollectionItemsWhileDisabled`. So whenever this flag is true,
    // `fRecordWhileDeferred` is true as well.
    const bool fRecordAlways = !fDisabled && fObservers;
    const bool fRecordWhileDeferred =
        fObservers && (!fDisabled || oContext.ReportsCollectionItemsWhileDisabled());
    FullyPopulateContext(oState, EnclosingContexts(), FeatureIdWithContext(),
                         m_oCapabilities.GetRootListOfAttributes(), FeatureId(FEAT_JOB),
                         fRecordAlways, fRecordWhileDeferred, nullptr);
    // The report has to wait for the whole walk, because lists copied early in a context are cut
    // down only after everything below it has been visited.
    ReportImportChanges(oState);
}

// When only `fRecordWhileDeferred` is set, just the paths that satisfy
// `IsListOfValuesOfListOfAttributes` are noted; `fRecordAlways` lifts that limit. A noted path
// goes into both change sets of the state.
void CapabilitiesTransformer::Record(SingleSettingsImportState& oState,
                                     const SettingIdWithContext& oPath, bool fRecordAlways,
                                     bool fRecordWhileDeferred)
{
    if (fRecordAlways || (fRecordWhileDeferred && oPath.IsListOfValuesOfListOfAttributes()))
    {
        oState.m_oValueChanged.InsertSetting(oPath);
        oState.m_oParentSpecified.InsertSetting(oPath);
    }
}

// The steps build on each other: find or make the context's entry, obtain its supported list,
// obtain the two lists that depend on it, visit the members, and only then cut those two lists
// down. `voChain` is taken by value, so what one context appends for its children is never seen by
// its siblings.
void CapabilitiesTransformer::FullyPopulateContext(
    SingleSettingsImportState& oState, EnclosingContexts voChain,
    const SettingIdWithContext& oParentPath, ListValue& oParentList, const FeatureId& oContext,
    bool fRecordAlways, bool fRecordWhileDeferred, std::set<tagFeatureEnum>* poCollect)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_CAPABILITIES_TRANSFORMER,
                              u"CapabilitiesTransformer::FullyPopulateContext");
    // The job is the root of the store, so it uses the path and list passed in; any other context
    // is looked up as a child of them.
    const bool fJob = oContext.GetFeatureEnum() == FEAT_JOB;
    const std::unique_ptr<SettingIdWithContext> poPath =
        fJob ? oParentPath.Clone()
             : m_oCapabilities.GetSettingIdWithContextForChild(oParentPath, oContext, false);
    // Leaving early here or further down adds nothing to `poCollect`. The context's own feature is
    // in that set all the same, because the caller inserts its whole supported list before it
    // descends.
    if (poPath == nullptr)
        return;

    ListValue* poList = &oParentList;
    if (!fJob)
    {
        // The context's entry, made when missing; a context whose entry nests
        // it in a list is its first item.
        SharedListOfValuesItemIdPtr poNoItem;
        std::vector<SharedAttributeIdPtr> vpoCreated;
        bool fCreated = false;
        bool fUnspecified = false;
        Attribute* poEntry = oContext.GetNestedAttributeId().ResolveNestedAttribute(
            oParentList, poNoItem, oContext.GetSyntax(), vpoCreated, fCreated, fUnspecified);
        // The wider of the two flags opens this block; `Record` then decides for each path whether
        // it may be noted.
        if (fCreated && fRecordWhileDeferred)
        {
            // Each entry the resolution made, its path built element by
            // element below the enclosing context, is a capability that
            // appeared.
            const std::unique_ptr<SettingIdWithContext> poMade = oParentPath.Clone();
            // The path grows with each id, so every level gets its own entry: created ids a and b
            // below the parent P are recorded as P/a and then P/a/b.
            for (const SharedAttributeIdPtr& poId : vpoCreated)
            {
                if (poId->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
                    poMade->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*poId));
                else
                    poMade->PushSharedSetting(poId);
                Record(oState, *poMade, fRecordAlways, fRecordWhileDeferred);
            }
            oState.m_oValueChanged.InsertSetting(*poPath);
        }
        AttributeValue* poValue = poEntry != nullptr ? poEntry->GetAttributeValuePtr() : nullptr;
        // An entry whose value is not a list of attributes has no members to fill, so the walk
        // ends here for this context.
        if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
            return;
        poList = &poValue->GetListValue();
    }
    ListValue& oList = *poList;

    const CapabilityId oSupportedId(oContext.GetFeatureEnum(), CAPTYPE_SUPPORTED_FEATURES);
    std::vector<FeatureId> voSupported;
    // A missing supported list is copied from the nearest enclosing context and read again. A list
    // that is present but not readable as features is left as it is, and the context is not
    // populated. At the root the chain is empty, so a missing list there ends the whole run.
    if (!ReadFeatureListCapability(oList, oSupportedId, voSupported))
    {
        if (oList.GetAttribute(oSupportedId) != nullptr ||
            !CopyCapabilityFromEnclosingContext(oState, voChain, *poPath, oList, oSupportedId,
                                                fRecordAlways, fRecordWhileDeferred) ||
            !ReadFeatureListCapability(oList, oSupportedId, voSupported))
            return;
    }
    // These two capabilities are keyed by FEAT_JOB in every context, while the supported list is
    // keyed by the context's own feature. A lookup with the context's feature would not find them.
    const CapabilityId oRequiredId(FEAT_JOB, CAPTYPE_REQUIRED_FEATURES);
    const CapabilityId oUserDefinableId(FEAT_JOB, CAPTYPE_USER_DEFINABLE);
    std::vector<FeatureId> avoLists[2];
    const CapabilityId* apoIds[2] = {&oRequiredId, &oUserDefinableId};
    for (int i = 0; i < 2; ++i)
    {
        // An empty list reads successfully and so counts as the context's own answer; nothing is
        // inherited over it.
        if (ReadFeatureListCapability(oList, *apoIds[i], avoLists[i]))
            continue;
        // Only an absent attribute is replaced by a copy. If the attribute exists but is not a
        // list of features, it stays and the matching entry of `avoLists` remains empty.
        if (oList.GetAttribute(*apoIds[i]) == nullptr &&
            CopyCapabilityFromEnclosingContext(oState, voChain, *poPath, oList, *apoIds[i],
                                               fRecordAlways, fRecordWhileDeferred))
            ReadFeatureListCapability(oList, *apoIds[i], avoLists[i]);
    }

    std::set<tagFeatureEnum> oAllSupported;
    // The members come before the restriction, which needs the features of all contexts below as
    // well. Example: the root supports A and context X, and X supports B. The set becomes A, X, B,
    // so a required list A, B, C at the root is cut to A, B.
    PopulateContextMembers(oState, std::move(voChain), *poPath, oList, voSupported, fRecordAlways,
                           fRecordWhileDeferred, oAllSupported);
    if (poCollect != nullptr)
        poCollect->insert(oAllSupported.begin(), oAllSupported.end());
    for (int i = 0; i < 2; ++i)
        RestrictFeatureListToSupportedFeatures(oState, *poPath, oAllSupported, avoLists[i],
                                               *apoIds[i], oList, fRecordAlways,
                                               fRecordWhileDeferred);
}

// Plain members are filled from the enclosing contexts first; nested contexts are entered
// afterwards. The pointers gathered here refer to elements of `voSupported`, which must therefore
// not change during the call.
void CapabilitiesTransformer::PopulateContextMembers(
    SingleSettingsImportState& oState, EnclosingContexts voChain, const SettingIdWithContext& oPath,
    ListValue& oList, const std::vector<FeatureId>& voSupported, bool fRecordAlways,
    bool fRecordWhileDeferred, std::set<tagFeatureEnum>& oAllSupported)
{
    std::vector<const FeatureId*> vpoPlain;
    std::vector<const FeatureId*> vpoContexts;
    for (const FeatureId& oFeature : voSupported)
    {
        switch (oFeature.GetParentTypeEnum())
        {
            case E_NOT_A_PARENT:
                vpoPlain.push_back(&oFeature);
                break;
            case E_UNMANAGED_CONTEXT_PARENT:
            case E_MANAGED_CONTEXT_PARENT:
                vpoContexts.push_back(&oFeature);
                break;
            // Members of other parent types are neither filled nor visited, yet they still count
            // as supported, since the set below takes the full list.
            default:
                break;
        }
    }
    for (const FeatureId* poFeature : vpoPlain)
        for (const CapabilityTypeEnum eType :
             CapabilityId::GetCapabilityTypes(poFeature->GetFeatureEnum()))
        {
            // The supported list of a context is handled by `FullyPopulateContext`, which puts it
            // into that context's own list.
            if (eType == CAPTYPE_SUPPORTED_FEATURES)
                continue;
            const CapabilityId oCapability(poFeature->GetFeatureEnum(), eType);
            // A capability the context already holds is never overwritten by an inherited one.
            if (oList.GetAttribute(oCapability) == nullptr)
                CopyCapabilityFromEnclosingContext(oState, voChain, oPath, oList, oCapability,
                                                   fRecordAlways, fRecordWhileDeferred);
        }
    for (const FeatureId& oFeature : voSupported)
        oAllSupported.insert(oFeature.GetFeatureEnum());
    // From here on this list is the nearest source for the contexts below. The chain holds a plain
    // pointer to it, so the list must stay in place during the recursion; the cloned path is
    // shared by all copies of the chain.
    voChain.push_back({&oList, std::shared_ptr<const SettingIdWithContext>(oPath.Clone())});
    for (const FeatureId* poFeature : vpoContexts)
    {
        // If A supports B and B supports A again, the walk reaches A/B and stops there. A is still
        // in the set of supported features, because the test comes after the insertion.
        if (IsOnPath(oPath, poFeature->GetFeatureEnum()))
            continue;
        FullyPopulateContext(oState, voChain, oPath, oList, *poFeature, fRecordAlways,
                             fRecordWhileDeferred, &oAllSupported);
    }
}

// The chain is searched from its end, so with holders at the root and in A, a context below A gets
// the value of A. The result is false when no enclosing context supplies the capability.
bool CapabilitiesTransformer::CopyCapabilityFromEnclosingContext(
    SingleSettingsImportState& oState, const EnclosingContexts& voChain,
    const SettingIdWithContext& oPath, ListValue& oList, const CapabilityId& oCapability,
    bool fRecordAlways, bool fRecordWhileDeferred)
{
    for (auto it = voChain.rbegin(); it != voChain.rend(); ++it)
    {
        const Attribute* poSource = it->poList->GetAttribute(oCapability);
        if (poSource == nullptr)
            continue;
        const std::unique_ptr<SettingIdWithContext> poCapabilityPath =
            m_oCapabilities.GetSettingIdWithContextForChild(oPath, oCapability, false);
        if (poCapabilityPath == nullptr)
            continue;
        const bool fListOfFeatures =
            m_oCapabilities.GetSettingsContext().GetListOfFeaturesNotifier() != nullptr &&
            Settings::IsListOfFeaturesCapabilityId(*poCapabilityPath);
        // The capability was missing from this context until now, so its previous feature list is
        // noted as empty; observers can then see all its features as new.
        if (fListOfFeatures)
            oState.m_oOriginalFeatureLists.emplace(poCapabilityPath->Clone(), SharedFeatureIdSet());
        const Attribute* poCopy = oList.AddAttribute(*poSource);
        const AttributeValue* poValue =
            poCopy != nullptr ? poCopy->GetAttributeValuePtr() : nullptr;
        // The cached feature set is replaced along with the stored value, and the state keeps the
        // result as the new list to set against the empty one noted above.
        if (fListOfFeatures && poValue != nullptr &&
            poValue->GetAttributeValueType() == AVTE_LISTOFVALUES)
            oState.m_oNewFeatureLists[poCapabilityPath->Clone()] =
                m_oCapabilities.GetFeatureListCaches().ReplaceFeatureIdSet(
                    *poCapabilityPath, static_cast<const ListOfValues&>(*poValue));
        Record(oState, *poCapabilityPath, fRecordAlways, fRecordWhileDeferred);
        return true;
    }
    return false;
}

// False means absent or not a list of features, and true covers an empty list too; callers rely on
// this to decide whether to inherit. The output is cleared first, so a failed read leaves it
// empty.
bool CapabilitiesTransformer::ReadFeatureListCapability(const ListValue& oList,
                                                        const CapabilityId& oCapability,
                                                        std::vector<FeatureId>& voFeatures)
{
    voFeatures.clear();
    const Attribute* poAttribute = oList.GetAttribute(oCapability);
    const AttributeValue* poValue =
        poAttribute != nullptr ? poAttribute->GetAttributeValuePtr() : nullptr;
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return false;
    const auto& oValues = static_cast<const ListOfValues&>(*poValue);
    if (oValues.GetElementKind() != AVTE_UNSPECIFIED && oValues.GetElementKind() != AVTE_OPTION)
        return false;
    for (std::uint32_t u = 0; u < oValues.GetNumberOfAttributes(); ++u)
    {
        const auto* poOption =
            dynamic_cast<const OptionValue*>(oValues.GetAttributeValueByIndex(u));
        // Elements that are not options naming a feature are skipped without failing the read. The
        // ids are copied, so the result stays usable after the attribute's value has been
        // replaced.
        if (poOption != nullptr &&
            poOption->GetValue().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            voFeatures.push_back(static_cast<const FeatureId&>(poOption->GetValue()));
    }
    return true;
}

// The list is rebuilt from `voFeatures`, the ids read earlier, and stored only if something had to
// go. The order is kept: A, C, B with A and B supported becomes A, B.
void CapabilitiesTransformer::RestrictFeatureListToSupportedFeatures(
    SingleSettingsImportState& oState, const SettingIdWithContext& oPath,
    const std::set<tagFeatureEnum>& oSupported, const std::vector<FeatureId>& voFeatures,
    const CapabilityId& oCapability, ListValue& oList, bool fRecordAlways,
    bool fRecordWhileDeferred)
{
    const std::unique_ptr<SettingIdWithContext> poCapabilityPath =
        m_oCapabilities.GetSettingIdWithContextForChild(oPath, oCapability, false);
    if (poCapabilityPath == nullptr)
        return;
    Attribute* poAttribute = oList.GetAttribute(oCapability);
    const AttributeValue* poOld =
        poAttribute != nullptr ? poAttribute->GetAttributeValuePtr() : nullptr;
    // This needs the old value and so must run before `SetAttributeValue` below; `poOld` is not to
    // be used after that call.
    const bool fListOfFeatures =
        poOld != nullptr && poOld->IsList() &&
        PrepareToImportListOfFeatures(oState, *poCapabilityPath, poOld->GetListValue());
    auto poKept = std::make_unique<ListOfValues>();
    bool fDropped = false;
    for (const FeatureId& oFeature : voFeatures)
    {
        if (oSupported.count(oFeature.GetFeatureEnum()) == 0)
        {
            fDropped = true;
            continue;
        }
        poKept->AddAttributeValue(std::make_unique<OptionValue>(oFeature));
        oState.m_oCurrentListFeatures.InsertFeatureId(oFeature);
    }
    // A list that loses nothing is neither stored anew nor reported. If every feature is dropped,
    // the attribute remains with an empty list.
    if (fDropped && poAttribute != nullptr)
    {
        Record(oState, *poCapabilityPath, fRecordAlways, fRecordWhileDeferred);
        poAttribute->SetAttributeValue(std::move(poKept));
    }
    if (fListOfFeatures)
    {
        // The value is fetched again because it may just have been replaced. `poAttribute` cannot
        // be null here: `fListOfFeatures` is true only if an old value was found. This step also
        // runs when nothing was dropped, to complete the preparation above.
        const AttributeValue* poNow = poAttribute->GetAttributeValuePtr();
        DoPostProcessingForImportOfListOfFeatures(oState, *poCapabilityPath, poNow->GetListValue());
    }
    else
    {
        // Without post-processing the features gathered in the loop are cleared here; otherwise
        // they would be carried into the next list handled with the same state.
        oState.m_oCurrentListFeatures = SharedFeatureIdSet();
    }
}
