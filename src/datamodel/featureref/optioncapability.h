// OptionCapability: the capability view of an option feature: its supported
// values in order, each with the state the user interface shows it in.
#pragma once

#include "datamodel/featureref/capabilitiesnode.h"
#include "datamodel/featureref/optionwithstate.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// Whether the feature accepts user-defined values, its supported values
/// with their states (all enabled without a state-info manager), and the
/// combined info and restriction button texts; copied when built.
class QDENGINE_API OptionCapability final : public CapabilitiesNode
{
public:
    OptionCapability(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                     const CapabilitiesManager& oCapabilities,
                     const IStateInfoManager* poStateInfo);
    CapabilityEnum GetCapabilityType() const override { return CAPABILITY_OPTION; }

    int GetNumberOfValues() const { return static_cast<int>(m_voOptions.size()); }
    /// `ExceptionIndexOutOfBounds` for an index not below the number of values.
    const OptionWithState& GetOptionWithState(unsigned int uIndex) const;
    bool SupportsUserDefinedValues() const { return m_fUserDefinedValues; }
    /// An option carries a value of the same number (searched from the first).
    bool ValueIsSupported(const ValueId& oValue) const;
    const CVString& GetCombinedOptionInfoButtonMsg() const { return m_sCombinedInfoBtnMsg; }
    const CVString& GetCombinedOptionCbrButtonMsg() const { return m_sCombinedCbrBtnMsg; }

private:
    bool m_fUserDefinedValues = false;
    std::vector<OptionWithState> m_voOptions;
    CVString m_sCombinedInfoBtnMsg;
    CVString m_sCombinedCbrBtnMsg;
};
