// StateInfoManagerMkII: the interpreted states of features, their
// unspecified choice and their values.
#include "constraintengine/stateinfomanagermkii.h"

#include "constraintengine/iconstraintenginemkiihost.h"
#include "constraintengine/optionbasefeatureinfo.h"

SharedPtr<FeatureInfo> StateInfoManagerMkII::Find(const SettingIdWithContext& oPath) const
{
    FeatureIdWithContext oZero;
    FeatureIdWithContext(oPath).GetCopyWithZeroedListOfValueItemIds(oZero);
    if (!oZero.IsFeatJob())
    {
        const auto it = m_oAliases.find(oZero.GetSetting().GetFeatureEnum());
        if (it != m_oAliases.end())
        {
            FeatureIdWithContext oAliased(*oZero.GetContext(), FeatureId(it->second));
            oZero = oAliased;
        }
    }
    SharedPtr<FeatureInfo> poState;
    m_poHost->GetFeatureInfo(poState, oZero, false);
    return poState;
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetFeatureInterpretedState(
    const SettingIdWithContext& oPath) const
{
    const SharedPtr<FeatureInfo> poState = Find(oPath);
    if (!poState.Get())
        return SharedPtr<InterpretedState>(new InterpretedState(false, CVString(), CVString()));
    return poState->GetFeatureInterpretedState();
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetUnspecifiedFeatureInterpretedState(
    const SettingIdWithContext& oPath) const
{
    const SharedPtr<FeatureInfo> poState = Find(oPath);
    if (!poState.Get())
        return SharedPtr<InterpretedState>(new InterpretedState(false, CVString(), CVString()));
    return poState->GetUnspecifiedInterpretedState();
}

void StateInfoManagerMkII::GetOptionInterpretedStates(const SettingIdWithContext& oPath,
                                                      const std::vector<ValueId>& voValues,
                                                      std::vector<InterpretedState>& voStates,
                                                      bool /*fPlaceholder*/, CVString& sInfo,
                                                      CVString& sCbr) const
{
    const SharedPtr<FeatureInfo> poState = Find(oPath);
    if (poState.Get() && poState->GetFeatureInfoKindEnum() == FeatureInfo::FIK_OPTION)
    {
        static_cast<OptionBaseFeatureInfo&>(*poState).GetValueInterpretedStates(voValues, voStates,
                                                                                true, sInfo, sCbr);
        return;
    }
    for (std::size_t u = 0; u < voValues.size(); ++u)
        voStates.emplace_back(false, CVString(), CVString());
}

void StateInfoManagerMkII::AddOptionConstrAlias(DataModelIds::tagFeatureEnum eAlias,
                                                DataModelIds::tagFeatureEnum eFeature)
{
    m_oAliases[eAlias] = eFeature;
}
