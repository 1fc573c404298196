// CapabilitiesTransformer: fills every context of the capabilities store, so
// that each collection answers for its own members without looking outwards.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/translators/attributetranslator.h"
#include "platform/exports.h"

#include <memory>
#include <set>
#include <vector>

class CapabilityId;
class FeaturePolicies;
class ListValue;
class SettingIdWithContext;
class Settings;

/// Fully populates a capabilities store. The store holds the job-level
/// capabilities at its root and, for each context (a feature that is a
/// context parent, nested to any depth), a list of attributes with the
/// capabilities that apply inside it. After a run every context that the
/// supported-feature lists reach has
///
/// - its own supported-features list, required list ("attributes-required")
///   and user-definable list ("user-defined-values-supported"), the latter
///   two copied from the nearest enclosing context when missing and then cut
///   down to the features supported in the context or below it;
/// - a copy of every capability of its plain members that only an enclosing
///   context holds (the innermost holder wins).
///
/// Members whose parent type is `E_CPSS_XXX_CONTEXT_PARENT` get no copies and
/// are not visited. A context that names itself or an enclosing context
/// again is not entered a second time. Every change is reported as one
/// import (`ReportImportChanges`), so observers see the capabilities that
/// appear; exceptions of the data model pass through unreported.
///
/// Built on the stack for one run over a store that outlives it; one thread.
class QDENGINE_API CapabilitiesTransformer final : public AttributeTransformer
{
public:
    /// One enclosing context: its capability list and its setting path.
    struct EnclosingContext
    {
        ListValue* poList;
        std::shared_ptr<const SettingIdWithContext> poPath;
    };
    /// The enclosing contexts, innermost last.
    using EnclosingContexts = std::vector<EnclosingContext>;

    CapabilitiesTransformer(const FeaturePolicies& oPolicies, Settings& oCapabilities);

    /// The whole run.
    void FullyPopulateCapabilities();

    /// One context and everything below it. `poCollect`, when given,
    /// receives the supported features of the context and of every context
    /// below it.
    void FullyPopulateContext(SingleSettingsImportState& oState, EnclosingContexts voChain,
                              const SettingIdWithContext& oParentPath, ListValue& oParentList,
                              const FeatureId& oContext, bool fRecordAlways,
                              bool fRecordWhileDeferred,
                              std::set<DataModelIds::tagFeatureEnum>* poCollect);

private:
    void PopulateContextMembers(SingleSettingsImportState& oState, EnclosingContexts voChain,
                                const SettingIdWithContext& oPath, ListValue& oList,
                                const std::vector<FeatureId>& voSupported, bool fRecordAlways,
                                bool fRecordWhileDeferred,
                                std::set<DataModelIds::tagFeatureEnum>& oAllSupported);
    bool CopyCapabilityFromEnclosingContext(SingleSettingsImportState& oState,
                                            const EnclosingContexts& voChain,
                                            const SettingIdWithContext& oPath, ListValue& oList,
                                            const CapabilityId& oCapability, bool fRecordAlways,
                                            bool fRecordWhileDeferred);
    static bool ReadFeatureListCapability(const ListValue& oList, const CapabilityId& oCapability,
                                          std::vector<FeatureId>& voFeatures);
    void RestrictFeatureListToSupportedFeatures(
        SingleSettingsImportState& oState, const SettingIdWithContext& oPath,
        const std::set<DataModelIds::tagFeatureEnum>& oSupported,
        const std::vector<FeatureId>& voFeatures, const CapabilityId& oCapability, ListValue& oList,
        bool fRecordAlways, bool fRecordWhileDeferred);
    static void Record(SingleSettingsImportState& oState, const SettingIdWithContext& oPath,
                       bool fRecordAlways, bool fRecordWhileDeferred);

    const FeaturePolicies& m_oPolicies;
    Settings& m_oCapabilities;
};
