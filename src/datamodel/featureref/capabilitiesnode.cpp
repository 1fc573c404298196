// CapabilitiesNode: the snapshot of the policy answers and interpreted states
// that every capability view starts from.
#include "datamodel/featureref/capabilitiesnode.h"

#include "constraintengine/istateinfomanager.h"
#include "datamodel/attributes/featurepolicies.h"

namespace
{
FeatureIdWithContext WithoutCpssContext(const FeatureIdWithContext& oPath)
{
    return FeatureIdWithContext(*oPath.GetFeatureWithoutCpssContextSettings());
}
}  // namespace

// The policies are asked about the stripped m_oPath, not oPath. This relies on m_oPath being
// declared before the flags in the class, since members are initialised in declaration order.
CapabilitiesNode::CapabilitiesNode(const FeatureIdWithContext& oPath,
                                   const FeaturePolicies& oPolicies,
                                   const CapabilitiesManager& /*oCapabilities*/,
                                   const IStateInfoManager* poStateInfo)
    : m_oPath(WithoutCpssContext(oPath)),
      m_fRequired(oPolicies.IsRequired(m_oPath, true)),
      m_fReadOnly(oPolicies.IsReadOnly(m_oPath, false)),
      m_fStateOnly(oPolicies.IsStateOnlyFeature(m_oPath)),
      m_oInterpretedState(false, CVString(), CVString()),
      m_oUnspecifiedInterpretedState(false, CVString(), CVString())
{
    // Without a manager, both states keep the initial values given above.
    if (poStateInfo == nullptr)
        return;
    // The state is copied out of the shared pointer, so the node keeps its own.
    const SharedPtr<InterpretedState> poState = poStateInfo->GetFeatureInterpretedState(m_oPath);
    if (poState.Get() != nullptr)
        m_oInterpretedState = *poState;
    // Asked for separately from the feature's state: either may be missing, and then only that one
    // keeps its initial value.
    const SharedPtr<InterpretedState> poUnspecified =
        poStateInfo->GetUnspecifiedInterpretedState(m_oPath);
    if (poUnspecified.Get() != nullptr)
        m_oUnspecifiedInterpretedState = *poUnspecified;
}
