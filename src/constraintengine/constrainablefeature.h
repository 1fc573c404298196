// ConstrainableFeature: the feature a condition tests together with the
// contexts in which the test applies.
#pragma once

#include "constraintengine/contextset.h"
#include "constraintengine/iconditionmkii.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <vector>

class ConstraintEngineMkII;
class ContextSetIterator;
class FeatureIdWithContext;
class FeatureInfo;

/// Copies share the context set, so instances built from one set see its
/// later changes. The engine's host keeps one shared instance per distinct
/// feature. One thread at a time.
class QDENGINE_API ConstrainableFeature
{
public:
    /// The default feature, an empty set, include.
    ConstrainableFeature();
    /// In the job context.
    ConstrainableFeature(DataModelIds::tagFeatureEnum eFeature);  // NOLINT
    ConstrainableFeature(const FeatureId& oFeature);              // NOLINT
    /// The feature at the end of the path, in the path's context.
    explicit ConstrainableFeature(const FeatureIdWithContext& oPath);
    ConstrainableFeature(const FeatureId& oFeature, const FeatureIdWithContext& oContext);
    ConstrainableFeature(const FeatureId& oFeature, const ContextSet& oContexts,
                         DataModelIds::tagSetIncludeOrExcludeEnum eMode);
    ConstrainableFeature(const FeatureId& oFeature, const SharedPtr<ContextSet>& poContexts,
                         DataModelIds::tagSetIncludeOrExcludeEnum eMode);
    ConstrainableFeature(const ConstrainableFeature& oOther) = default;
    ConstrainableFeature& operator=(const ConstrainableFeature& oOther);
    ~ConstrainableFeature() = default;

    const FeatureId& GetFeatureId() const { return m_oFeature; }
    ContextSetIterator GetContextSetIterator() const;
    std::uint32_t GetNumberOfContexts() const;
    DataModelIds::tagSetIncludeOrExcludeEnum GetIncludeOrExcludeEnum() const { return m_eMode; }
    void Initialize(ConstraintEngineMkII* poEngine) { m_poEngine = poEngine; }
    ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_poEngine; }

    bool operator==(const ConstrainableFeature& oOther) const;
    /// By feature, then mode, then context set.
    bool operator<(const ConstrainableFeature& oOther) const;

    bool IsRepresented(const FeatureIdWithContext& oPath) const;
    bool IsContextInvolved(const FeatureIdWithContext& oContext) const;
    /// Appends, per context in set order, the feature's state there; for a
    /// context inside list items, the template item's state first and then
    /// those of every existing item. Requires: the engine is set.
    void GetAllRepresentedFeatures(std::vector<SharedPtr<FeatureInfo>>& vpoStates) const;
    void Dump(bool /*fVerbose*/, std::uint64_t /*uiIndent*/) const {}

private:
    FeatureId m_oFeature;
    SharedPtr<ContextSet> m_poContexts;
    DataModelIds::tagSetIncludeOrExcludeEnum m_eMode;
    ConstraintEngineMkII* m_poEngine = nullptr;  ///< not owned
};
