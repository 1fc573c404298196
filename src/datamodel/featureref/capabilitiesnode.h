// CapabilitiesNode: the base of the capability views that feature references
// hand out: what a feature allows and how the user interface shows it.
#pragma once

#include "constraintengine/interpretedstate.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"

#include <cstdint>

class CapabilitiesManager;
class FeaturePolicies;
class IStateInfoManager;

/// The kind of a capability view; never renumber.
enum CapabilityEnum : std::int32_t
{
    CAPABILITY_LIST_OF_FEATURES = 1,
    CAPABILITY_OPTION = 2,
    CAPABILITY_RANGE = 3,
    CAPABILITY_RANGE_OF_DIMENSION = 4,
    CAPABILITY_BOOLEAN = 5,
    CAPABILITY_RESOLUTION = 6,
    CAPABILITY_STRING = 7,
};

/// A snapshot taken when it is built: the feature's path without its CPSS
/// context settings, whether it is required, read-only or state-only, and the
/// interpreted states of the feature and of its unspecified value (enabled
/// with empty texts when no state-info manager is given). It does not follow
/// later changes of the settings or capabilities. Owned by whoever asked for
/// it; used on the thread of its data model.
class QDENGINE_API CapabilitiesNode
{
public:
    virtual ~CapabilitiesNode() = default;
    virtual CapabilityEnum GetCapabilityType() const = 0;
    /// Writes nothing.
    virtual void Dump() const {}

    bool IsRequired() const { return m_fRequired; }
    bool IsReadOnly() const { return m_fReadOnly; }
    bool IsUnknownFeature() const { return m_fUnknownFeature; }
    bool IsStateOnlyFeature() const { return m_fStateOnly; }
    const InterpretedState& GetInterpretedState() const { return m_oInterpretedState; }
    const InterpretedState& GetUnspecifiedInterpretedState() const
    {
        return m_oUnspecifiedInterpretedState;
    }

protected:
    /// The capabilities manager is not used here; the views use it.
    CapabilitiesNode(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                     const CapabilitiesManager& oCapabilities,
                     const IStateInfoManager* poStateInfo);
    CapabilitiesNode(const CapabilitiesNode&) = default;
    CapabilitiesNode& operator=(const CapabilitiesNode&) = delete;

    /// The path without CPSS context settings.
    const FeatureIdWithContext& GetFeatureIdWithContextRef() const { return m_oPath; }

private:
    bool IsDisabled() const { return m_oInterpretedState.IsDisabled(); }

    FeatureIdWithContext m_oPath;
    bool m_fRequired;
    bool m_fReadOnly;
    bool m_fUnknownFeature = false;
    bool m_fStateOnly;
    InterpretedState m_oInterpretedState;
    InterpretedState m_oUnspecifiedInterpretedState;
};
