// IStateInfoManager: what the user interface and the capability views ask of
// the constraint engine about how a feature, its unspecified choice and its
// values are shown.
#pragma once

#include "constraintengine/interpretedstate.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <vector>

class FeatureIdWithContext;
class ValueId;

/// The engine's state-information side. The data model hands it to
/// capability views as a pointer that may be null; a view built without one
/// shows every feature and value enabled, with empty button texts. The
/// queries change nothing in the engine. Used on the thread of the data
/// model.
class IStateInfoManager
{
public:
    virtual ~IStateInfoManager() = default;

    /// The state in which the user interface shows the feature's control.
    virtual SharedPtr<InterpretedState> GetFeatureInterpretedState(
        const FeatureIdWithContext& oPath) const = 0;
    /// The state of the feature's unspecified choice.
    virtual SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(
        const FeatureIdWithContext& oPath) const = 0;
    /// One state per value of `voValues`, in their order, appended to
    /// `voStates`, and the combined info-button and restriction-button texts.
    virtual void GetOptionInterpretedStates(const FeatureIdWithContext& oPath,
                                            const std::vector<ValueId>& voValues,
                                            std::vector<InterpretedState>& voStates, bool fMarkers,
                                            CVString& sCombinedInfoBtnMsg,
                                            CVString& sCombinedCbrBtnMsg) const = 0;
    /// Records that `oValue` of `oFeature` goes with `oAliasedValue` of
    /// `oAliasedFeature`.
    virtual void AddOptionConstrAlias(const FeatureIdWithContext& oFeature, const ValueId& oValue,
                                      const FeatureIdWithContext& oAliasedFeature,
                                      const ValueId& oAliasedValue) = 0;
};
