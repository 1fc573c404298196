// IStateInfoManager: what the capability views ask of the constraint engine
// about how the user interface shows a feature and its values.
#pragma once

#include "constraintengine/interpretedstate.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <vector>

class FeatureIdWithContext;
class SettingIdWithContext;
class ValueId;

/// The constraint engine's state-information side. The data model hands it
/// to capability views as a pointer that may be null; a view built without
/// one shows every feature and value enabled, with empty button texts. Used
/// on the thread of the data model.
class IStateInfoManager
{
public:
    virtual ~IStateInfoManager() = default;

    /// The state in which the user interface shows the feature.
    virtual SharedPtr<InterpretedState> GetFeatureInterpretedState(
        const SettingIdWithContext& oPath) const = 0;
    /// The state shown while the feature is unspecified.
    virtual SharedPtr<InterpretedState> GetUnspecifiedFeatureInterpretedState(
        const SettingIdWithContext& oPath) const = 0;
    /// One state per value of `voValues`, in their order, appended to
    /// `voStates`, and the combined info-button and restriction-button texts.
    virtual void GetOptionInterpretedStates(const SettingIdWithContext& oPath,
                                            const std::vector<ValueId>& voValues,
                                            std::vector<InterpretedState>& voStates,
                                            bool fPlaceholder, CVString& sCombinedInfoBtnMsg,
                                            CVString& sCombinedCbrBtnMsg) const = 0;
};
