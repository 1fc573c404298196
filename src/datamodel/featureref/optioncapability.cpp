// OptionCapability: the supported values of an option feature with their
// interpreted states, copied when the view is built.
#include "datamodel/featureref/optioncapability.h"

#include "constraintengine/istateinfomanager.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>

OptionCapability::OptionCapability(const FeatureIdWithContext& oPath,
                                   const FeaturePolicies& oPolicies,
                                   const CapabilitiesManager& oCapabilities,
                                   const IStateInfoManager* poStateInfo)
    : CapabilitiesNode(oPath, oPolicies, oCapabilities, poStateInfo)
{
    const FeatureIdWithContext& oList = GetFeatureIdWithContextRef();
    m_fUserDefinedValues = oCapabilities.IsUserDefinable(oList, true);
    std::vector<ValueId> voValues;
    oCapabilities.GetOptions(oList, voValues);
    m_voOptions.reserve(voValues.size());
    if (poStateInfo != nullptr && oList.GetSetting().GetUniqueSyntax() == AVTE_OPTION)
    {
        std::vector<InterpretedState> voStates;
        poStateInfo->GetOptionInterpretedStates(oList, voValues, voStates, true,
                                                m_sCombinedInfoBtnMsg, m_sCombinedCbrBtnMsg);
        const std::size_t uCount = std::min(voValues.size(), voStates.size());
        for (std::size_t u = 0; u < uCount; ++u)
            m_voOptions.emplace_back(voValues[u], voStates[u]);
        return;
    }
    const InterpretedState oEnabled(false, CVString(), CVString());
    for (const ValueId& oValue : voValues)
        m_voOptions.emplace_back(oValue, oEnabled);
}

const OptionWithState& OptionCapability::GetOptionWithState(unsigned int uIndex) const
{
    if (uIndex >= m_voOptions.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    return m_voOptions[uIndex];
}

bool OptionCapability::ValueIsSupported(const ValueId& oValue) const
{
    for (const OptionWithState& oOption : m_voOptions)
        if (oOption.GetValueId().GetValueEnum() == oValue.GetValueEnum())
            return true;
    return false;
}
