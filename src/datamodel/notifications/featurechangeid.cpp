// FeatureChangeId: wildcard matching and names of the change kinds.
#include "datamodel/notifications/featurechangeid.h"

using namespace DataModelIds;

// Matching tries equality and the full wildcard first, then the narrower wildcard 22013, which
// excludes only 22014. The one-sided form honours wildcards in the argument alone. The display
// functions turn a kind into its number or its name through a table that runs parallel to the
// enum.
bool FeatureChangeId::IsEqualWithWildcards(const FeatureChangeId& oOther) const
{
    if (m_eChange == oOther.m_eChange || m_eChange == FEAT_CHANGE_ANY ||
        oOther.m_eChange == FEAT_CHANGE_ANY)
        return true;
    // Equal kinds and 22001 are already settled here. With 22013 on this side, 22003 on the other
    // matches and 22014 does not.
    if (m_eChange == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
        return oOther.m_eChange != FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
    if (oOther.m_eChange == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
        return m_eChange != FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
    return false;
}

bool FeatureChangeId::IsEqualWithWildcardsOnlyOnRight(const FeatureChangeId& oOther) const
{
    if (m_eChange == oOther.m_eChange || oOther.m_eChange == FEAT_CHANGE_ANY)
        return true;
    // A wildcard on this side gets no special treatment: 22013 here against 22003 in the argument
    // is false, while the reverse is true.
    return oOther.m_eChange == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED &&
           m_eChange != FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
}

CVString FeatureChangeId::GetDumpDisplayString(bool fWithNames) const
{
    if (fWithNames)
        return CVString::Format(u"%s", GetDebugDisplayString(m_eChange));
    return CVString::Format(u"FeatureChangeId=%ld", static_cast<std::int32_t>(m_eChange));
}

CVString FeatureChangeId::GetDebugDisplayString(FeatureChangeEnum eChange)
{
    // The position is the kind minus 22001, so the rows must follow the enum without gaps; 22013
    // reads row 12. A new kind needs its row at the same place.
    static constexpr const char16_t* s_apszNames[] = {
        u"FEAT_CHANGE_ANY",
        u"FEAT_CHANGE_STATE_CHANGED",
        u"FEAT_CHANGE_VALUE_CHANGED",
        u"FEAT_CHANGE_OPTIONS_STATE_CHANGED",
        u"FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED",
        u"FEAT_CHANGE_FEATURE_IMPORTED",
        u"FEAT_CHANGE_SUPPORTED_CHANGED",
        u"FEAT_CHANGE_REQUIRED_CHANGED",
        u"FEAT_CHANGE_USER_DEFINABLE_CHANGED",
        u"FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED",
        u"FEAT_CHANGE_REQUIRED_FEATURES_CHANGED",
        u"FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED",
        u"FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED",
        u"FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED",
        u"FEAT_CHANGE_NO_MORE_FEAT_CHANGES",
    };
    // The range test keeps the subtraction below within the table, whose last row is 14 for 22015.
    if (eChange < FEAT_CHANGE_ANY || eChange > FEAT_CHANGE_NO_MORE_FEAT_CHANGES)
        return CVString(u"UNKNOWN!");
    return CVString(s_apszNames[eChange - FEAT_CHANGE_ANY]);
}
