// StateInfoManagerMkII: the interpreted states of features, their
// unspecified choice and their values.
#include "constraintengine/stateinfomanagermkii.h"

#include "constraintengine/iconstraintenginemkiihost.h"
#include "constraintengine/optionbasefeatureinfo.h"
#include "datamodel/attributes/listofvaluesitemid.h"

// The three queries resolve their path here, so they agree on which state a path means. The
// pointer stays empty when the host supplies no state, and each caller tests for that before using
// it.
SharedPtr<FeatureInfo> StateInfoManagerMkII::Find(const FeatureIdWithContext& oPath) const
{
    SharedPtr<FeatureInfo> poState;
    // The element count comes first so that a path without elements is never asked for its leaf;
    // such a path goes to the host as it stands.
    if (oPath.GetNumberOfElements() > 0 &&
        oPath.GetLeafAttributeId().IsEqual(ListOfValuesItemId(0)))
    {
        // Item 0 of a list stands for the list feature itself.
        const FeatureIdWithContext oWithout(*oPath.GetContext(),
                                            FeatureId(oPath.GetSetting().GetFeatureEnum()));
        m_poHost->GetFeatureInfo(poState, oWithout, false);
        return poState;
    }
    m_poHost->GetFeatureInfo(poState, oPath, false);
    return poState;
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetFeatureInterpretedState(
    const FeatureIdWithContext& oPath) const
{
    const SharedPtr<FeatureInfo> poState = Find(oPath);
    // A missing state gives a fresh InterpretedState of false and two empty texts, so callers get
    // an object instead of an empty pointer.
    if (!poState.Get())
        return SharedPtr<InterpretedState>(new InterpretedState(false, CVString(), CVString()));
    return poState->GetFeatureInterpretedState();
}

SharedPtr<InterpretedState> StateInfoManagerMkII::GetUnspecifiedInterpretedState(
    const FeatureIdWithContext& oPath) const
{
    const SharedPtr<FeatureInfo> poState = Find(oPath);
    if (!poState.Get())
        return SharedPtr<InterpretedState>(new InterpretedState(false, CVString(), CVString()));
    return poState->GetUnspecifiedInterpretedState();
}

// Results are appended and voStates is not cleared here, so entries already in it stay in front.
void StateInfoManagerMkII::GetOptionInterpretedStates(const FeatureIdWithContext& oPath,
                                                      const std::vector<ValueId>& voValues,
                                                      std::vector<InterpretedState>& voStates,
                                                      bool fMarkers, CVString& sInfo,
                                                      CVString& sCbr) const
{
    const SharedPtr<FeatureInfo> poState = Find(oPath);
    if (!poState.Get())
    {
        // One entry per value keeps the appended states in step with voValues: three values
        // without a state give three entries.
        for (std::size_t u = 0; u < voValues.size(); ++u)
            voStates.emplace_back(false, CVString(), CVString());
        return;
    }
    // The static_cast has no run-time check, so the kind must be tested first. For other kinds
    // nothing is appended and both texts stay as they were.
    if (poState->GetFeatureInfoKindEnum() == FeatureInfo::FIK_OPTION)
        static_cast<OptionBaseFeatureInfo&>(*poState).GetValueInterpretedStates(
            voValues, voStates, fMarkers, sInfo, sCbr);
}

void StateInfoManagerMkII::AddOptionConstrAlias(const FeatureIdWithContext& oFeature,
                                                const ValueId& oValue,
                                                const FeatureIdWithContext& oAliasedFeature,
                                                const ValueId& oAliasedValue)
{
    // The index operator makes the set for a value seen for the first time. AliasLess compares
    // oFeature alone, so a second insert for the same feature and aliased value changes nothing,
    // even when its oValue or oAliasedFeature differs.
    m_oAliases[oAliasedValue].insert(AliasRecord{oFeature, oValue, oAliasedFeature});
}
