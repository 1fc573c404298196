// FeatureChangeId: the kind of a change of one setting (its value, its state,
// its support), with the two wildcards that registrations use.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

namespace DataModelIds
{

/// The kinds of setting changes. Stored with registrations; never renumber.
enum FeatureChangeEnum : std::int32_t
{
    FEAT_CHANGE_ANY = 22001,  ///< wildcard: every kind; the parent of all others
    FEAT_CHANGE_STATE_CHANGED = 22002,
    FEAT_CHANGE_VALUE_CHANGED = 22003,  ///< every settings change the stores report
    FEAT_CHANGE_OPTIONS_STATE_CHANGED = 22004,
    FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED = 22005,
    FEAT_CHANGE_FEATURE_IMPORTED = 22006,
    FEAT_CHANGE_SUPPORTED_CHANGED = 22007,
    FEAT_CHANGE_REQUIRED_CHANGED = 22008,
    FEAT_CHANGE_USER_DEFINABLE_CHANGED = 22009,
    FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED = 22010,       ///< a value change of a 24004 capability
    FEAT_CHANGE_REQUIRED_FEATURES_CHANGED = 22011,        ///< the same for 24007
    FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED = 22012,  ///< the same for 24008
    /// Wildcard: every kind but 22014; what a registration without a kind uses.
    FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED = 22013,
    /// A collection or a list of collections was created or became specified.
    FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED = 22014,
    FEAT_CHANGE_NO_MORE_FEAT_CHANGES = 22015,  ///< end of the range; never sent
};

}  // namespace DataModelIds

/// A small value holding one `FeatureChangeEnum`; 22001 by default. Nothing
/// throws.
class QDENGINE_API FeatureChangeId
{
public:
    FeatureChangeId() = default;
    FeatureChangeId(DataModelIds::FeatureChangeEnum eChange)  // NOLINT(google-explicit-constructor)
        : m_eChange(eChange)
    {
    }

    /// 22001 or 22013.
    bool IsWildcard() const
    {
        return m_eChange == DataModelIds::FEAT_CHANGE_ANY ||
               m_eChange == DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED;
    }
    bool HasParent() const { return !IsWildcard(); }
    /// Always 22001.
    FeatureChangeId GetParent() const { return FeatureChangeId(); }
    /// Kinds match when equal, when one side is 22013 and the other is not
    /// 22014, or when either side is 22001.
    bool IsEqualWithWildcards(const FeatureChangeId& oOther) const;
    /// The same with the wildcards of the argument only.
    bool IsEqualWithWildcardsOnlyOnRight(const FeatureChangeId& oOther) const;

    bool operator==(const FeatureChangeId& oOther) const { return m_eChange == oOther.m_eChange; }
    bool operator!=(const FeatureChangeId& oOther) const { return m_eChange != oOther.m_eChange; }
    bool operator<(const FeatureChangeId& oOther) const { return m_eChange < oOther.m_eChange; }

    DataModelIds::FeatureChangeEnum GetFeatureChangeEnum() const { return m_eChange; }
    /// With names: the kind's name; without: "FeatureChangeId=" and the number.
    CVString GetDumpDisplayString(bool fWithNames) const;

    /// The enumerator's name; "UNKNOWN!" for any other number.
    static CVString GetDebugDisplayString(DataModelIds::FeatureChangeEnum eChange);

private:
    DataModelIds::FeatureChangeEnum m_eChange = DataModelIds::FEAT_CHANGE_ANY;
};
