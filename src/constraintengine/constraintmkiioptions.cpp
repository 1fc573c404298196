// ConstraintMkIIOptions: defaults by type, joining, comparison and dump texts.
#include "constraintengine/constraintmkiioptions.h"

#include <tuple>

namespace
{

using Options = ConstraintMkIIOptions;

// One row of a value-to-name table. The value is a plain std::int32_t, so rows for the different
// option enums share this type and can be matched with the optional fields, which store the same
// integer type.
struct Name
{
    std::int32_t iValue;
    const char16_t* pszName;
};

// An enumerator added to one of these enums needs a row in its table too, because NameOf answers
// an empty string for a value it does not find.
constexpr Name s_aTypeNames[] = {
    {Options::CT_INTERATTRIBUTE_RESTRICTION, u"CT_INTERATTRIBUTE_RESTRICTION"},
    {Options::CT_INTERATTRIBUTE_PREFERENCE, u"CT_INTERATTRIBUTE_PREFERENCE"},
    {Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION, u"CT_INTERATTRIBUTE_DEFAULT_RESTRICTION"},
    {Options::CT_INTERATTRIBUTE_SYNCHRONIZATION, u"CT_INTERATTRIBUTE_SYNCHRONIZATION"},
};
constexpr Name s_aDisableNames[] = {
    {Options::DBE_DISABLE_VALUES_ONLY, u"DBE_DISABLE_VALUES_ONLY"},
    {Options::DBE_DISABLE_CONTROLS, u"DBE_DISABLE_CONTROLS"},
    {Options::DBE_DISABLE_CONTROLS_AND_HIDE, u"DBE_DISABLE_CONTROLS_AND_HIDE"},
    {Options::DBE_DISABLE_CONTROLS_AND_CLEAR, u"DBE_DISABLE_CONTROLS_AND_CLEAR"},
    {Options::DBE_DISABLE_NOTHING, u"DBE_DISABLE_NOTHING"},
};
constexpr Name s_aRemovalNames[] = {
    {Options::CRE_ALLOW_CAPABILITY_REMOVAL, u"CRE_ALLOW_CAPABILITY_REMOVAL"},
    {Options::CRE_PREVENT_CAPABILITY_REMOVAL, u"CRE_PREVENT_CAPABILITY_REMOVAL"},
};
constexpr Name s_aFeaturePriorityNames[] = {
    {Options::DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY, u"DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY"},
    {Options::DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY,
     u"DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY"},
};
constexpr Name s_aRollbackNames[] = {
    {Options::RB_ALLOW_ROLLBACK, u"RB_ALLOW_ROLLBACK"},
    {Options::RB_PREVENT_ROLLBACK, u"RB_PREVENT_ROLLBACK"},
};
// The keys are 60 and 61, not 0 and 1. SetIsCbr(false) stores 60, which is found here as
// "CBR_FALSE".
constexpr Name s_aCbrNames[] = {
    {Options::CBR_FALSE, u"CBR_FALSE"},
    {Options::CBR_TRUE, u"CBR_TRUE"},
};
constexpr Name s_aDebugNames[] = {
    {Options::CDBG_CONSTRAINT_DEBUG_NONE, u"CDBG_CONSTRAINT_DEBUG_NONE"},
    {Options::CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE,
     u"CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE"},
    {Options::CDBG_CONSTRAINT_DEBUG_TEST, u"CDBG_CONSTRAINT_DEBUG_TEST"},
};

// Linear search in which the first match wins. N is deduced from the array, so a table can grow
// without a count to maintain. A value without a row, such as type 99, gives an empty string.
template <std::size_t N>
CVString NameOf(const Name (&aNames)[N], std::int32_t iValue)
{
    for (const Name& oName : aNames)
    {
        if (oName.iValue == iValue)
            return CVString(oName.pszName);
    }
    return CVString();
}

// fShowDefault matters only for an unspecified field. A stored value that has no row, such as 99,
// dumps as empty text even when fShowDefault is true; it does not fall back to the default text.
template <std::size_t N>
CVString FieldDump(const std::optional<std::int32_t>& oField, const Name (&aNames)[N],
                   const char16_t* pszDefault, bool fShowDefault)
{
    if (oField.has_value())
        return NameOf(aNames, *oField);
    return fShowDefault ? CVString(pszDefault) : CVString();
}

// Presence decides, not the value: joining info button ids 9 (left) and 0 (right) gives 0, because
// the right one is specified.
template <class T>
std::optional<T> Merge(const std::optional<T>& oLeft, const std::optional<T>& oRight)
{
    return oRight.has_value() ? oRight : oLeft;
}

// The message request is not an optional; a null pointer is its unspecified state. This test
// stands in for has_value() in joins and comparisons.
bool IsSet(const SharedPtr<IConstraintMsgRequest>& poRequest)
{
    return poRequest.Get() != nullptr;
}

}  // namespace

// The two extra fields are stored, so they take part in later joins like explicit ones.
// RB_ALLOW_ROLLBACK joined with a synchronization on its right gives RB_PREVENT_ROLLBACK; with the
// operands swapped, RB_ALLOW_ROLLBACK wins.
ConstraintMkIIOptions::ConstraintMkIIOptions(ConstraintType eType) : m_oType(eType)
{
    if (eType == CT_INTERATTRIBUTE_SYNCHRONIZATION)
    {
        m_oDisableBehavior = DBE_DISABLE_NOTHING;
        m_oRollback = RB_PREVENT_ROLLBACK;
    }
}

// The one-field constructors convert implicitly, so a bare enumerator can be the right operand of
// operator|. The left operand must already be an options object: two bare enumerators would
// combine as integers, for example 10 | 21 = 31.
ConstraintMkIIOptions::ConstraintMkIIOptions(DisableBehaviorEnum eBehavior)
    : m_oDisableBehavior(eBehavior)
{
}

ConstraintMkIIOptions::ConstraintMkIIOptions(AllowOrPreventCapabilityRemovalEnum eRemoval)
    : m_oCapabilityRemoval(eRemoval)
{
}

ConstraintMkIIOptions::ConstraintMkIIOptions(DisableBasedOnFeaturePriorityEnum eFeaturePriority)
    : m_oFeaturePriority(eFeaturePriority)
{
}

ConstraintMkIIOptions::ConstraintMkIIOptions(AllowOrPreventRollbackEnum eRollback)
    : m_oRollback(eRollback)
{
}

ConstraintMkIIOptions::ConstraintMkIIOptions(IsCBRConstraintEnum eCbr) : m_oCbr(eCbr) {}

ConstraintMkIIOptions::ConstraintMkIIOptions(ConstraintDebugEnum eDebug) : m_oDebug(eDebug) {}

// An id of 0 counts as specified. Such an object differs from a default one in operator==,
// although GetInfoBtnMsgId answers 0 for both.
ConstraintMkIIOptions::ConstraintMkIIOptions(unsigned int uiInfoBtnMsgId)
    : m_oInfoBtnMsgId(uiInfoBtnMsgId)
{
}

// A null request leaves the object equal to a default one, since null is the unspecified state.
ConstraintMkIIOptions::ConstraintMkIIOptions(const SharedPtr<IConstraintMsgRequest>& poRequest)
    : m_poMsgRequest(poRequest)
{
}

ConstraintMkIIOptions::ConstraintMkIIOptions(DataModelIds::ObserverPriorityEnum ePriority)
    : m_oPriority(ePriority)
{
}

// Copies field by field, so a new member must be added here by hand, and likewise in operator|,
// operator==, operator< and the dump. The defaulted copy constructor, which Clone uses, picks it
// up by itself.
ConstraintMkIIOptions& ConstraintMkIIOptions::operator=(const ConstraintMkIIOptions& oOther)
{
    if (this != &oOther)
    {
        m_oType = oOther.m_oType;
        m_oDisableBehavior = oOther.m_oDisableBehavior;
        m_oCapabilityRemoval = oOther.m_oCapabilityRemoval;
        m_oFeaturePriority = oOther.m_oFeaturePriority;
        m_oRollback = oOther.m_oRollback;
        m_oCbr = oOther.m_oCbr;
        m_oDebug = oOther.m_oDebug;
        m_oInfoBtnMsgId = oOther.m_oInfoBtnMsgId;
        m_poMsgRequest = oOther.m_poMsgRequest;
        m_oPriority = oOther.m_oPriority;
    }
    return *this;
}

// Basis for the defaults that depend on the type: an object without a type behaves as a
// restriction. The cast checks no range, so a stored 99 comes back as 99.
ConstraintMkIIOptions::ConstraintType ConstraintMkIIOptions::EffectiveType() const
{
    return static_cast<ConstraintType>(m_oType.value_or(CT_INTERATTRIBUTE_RESTRICTION));
}

ConstraintMkIIOptions::ConstraintType ConstraintMkIIOptions::GetConstraintType() const
{
    return EffectiveType();
}

// A stored behaviour is answered as it is, whatever the type. With type 11 and behaviour 21 both
// set through the setters the answer is 21; only a pass through operator| turns it into 24.
ConstraintMkIIOptions::DisableBehaviorEnum ConstraintMkIIOptions::GetDisableBehaviorEnum() const
{
    if (m_oDisableBehavior.has_value())
        return static_cast<DisableBehaviorEnum>(*m_oDisableBehavior);
    const ConstraintType eType = EffectiveType();
    return eType == CT_INTERATTRIBUTE_PREFERENCE || eType == CT_INTERATTRIBUTE_SYNCHRONIZATION
               ? DBE_DISABLE_NOTHING
               : DBE_DISABLE_VALUES_ONLY;
}

ConstraintMkIIOptions::AllowOrPreventCapabilityRemovalEnum
ConstraintMkIIOptions::GetAllowOrPreventCapabilityRemovalEnum() const
{
    return static_cast<AllowOrPreventCapabilityRemovalEnum>(
        m_oCapabilityRemoval.value_or(CRE_ALLOW_CAPABILITY_REMOVAL));
}

ConstraintMkIIOptions::DisableBasedOnFeaturePriorityEnum
ConstraintMkIIOptions::GetDisableBasedOnFeaturePriorityEnum() const
{
    return static_cast<DisableBasedOnFeaturePriorityEnum>(
        m_oFeaturePriority.value_or(DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY));
}

// The default does not look at the type. A synchronization made by SetConstraintType therefore
// still allows rollback, while one made by the constructor has the prevention stored.
ConstraintMkIIOptions::AllowOrPreventRollbackEnum
ConstraintMkIIOptions::GetAllowOrPreventRollbackEnum() const
{
    return static_cast<AllowOrPreventRollbackEnum>(m_oRollback.value_or(RB_ALLOW_ROLLBACK));
}

bool ConstraintMkIIOptions::IsCbr() const
{
    // The comparison with CBR_TRUE is needed because CBR_FALSE is 60, which would count as true if
    // used as a flag.
    return m_oCbr.has_value() && *m_oCbr == CBR_TRUE;
}

ConstraintMkIIOptions::ConstraintDebugEnum ConstraintMkIIOptions::GetConstraintDebugEnum() const
{
    return static_cast<ConstraintDebugEnum>(m_oDebug.value_or(CDBG_CONSTRAINT_DEBUG_NONE));
}

unsigned int ConstraintMkIIOptions::GetInfoBtnMsgId() const
{
    // A result of 0 does not tell an unspecified id from a stored 0.
    return m_oInfoBtnMsgId.value_or(0u);
}

DataModelIds::ObserverPriorityEnum ConstraintMkIIOptions::GetPriority() const
{
    if (m_oPriority.has_value())
        return static_cast<DataModelIds::ObserverPriorityEnum>(*m_oPriority);
    // Reached only without an explicit priority. The default branch serves restrictions, objects
    // without a type and values outside the enum.
    switch (EffectiveType())
    {
        case CT_INTERATTRIBUTE_PREFERENCE:
            return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES;
        case CT_INTERATTRIBUTE_DEFAULT_RESTRICTION:
            return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION;
        case CT_INTERATTRIBUTE_SYNCHRONIZATION:
            return DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC;
        default:
            return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS;
    }
}

// Grouping can matter, because a behaviour forced to 24 stays specified. (preference |
// DBE_DISABLE_CONTROLS) | restriction ends with type 10 and behaviour 24, whereas preference |
// (DBE_DISABLE_CONTROLS | restriction) ends with type 10 and behaviour 21.
ConstraintMkIIOptions ConstraintMkIIOptions::operator|(const ConstraintMkIIOptions& oOther) const
{
    ConstraintMkIIOptions oJoined;
    oJoined.m_oType = Merge(m_oType, oOther.m_oType);
    // Type and behaviour must both be merged before the check below, since each may come from a
    // different operand.
    oJoined.m_oDisableBehavior = Merge(m_oDisableBehavior, oOther.m_oDisableBehavior);
    // Only a restriction, or a join that leaves the type open, keeps an
    // explicit disable behaviour other than disable nothing.
    if (oJoined.m_oType.has_value() && oJoined.m_oDisableBehavior.has_value() &&
        *oJoined.m_oType != CT_INTERATTRIBUTE_RESTRICTION &&
        *oJoined.m_oDisableBehavior != DBE_DISABLE_NOTHING)
        oJoined.m_oDisableBehavior = DBE_DISABLE_NOTHING;
    oJoined.m_oCapabilityRemoval = Merge(m_oCapabilityRemoval, oOther.m_oCapabilityRemoval);
    oJoined.m_oFeaturePriority = Merge(m_oFeaturePriority, oOther.m_oFeaturePriority);
    oJoined.m_oRollback = Merge(m_oRollback, oOther.m_oRollback);
    oJoined.m_oCbr = Merge(m_oCbr, oOther.m_oCbr);
    oJoined.m_oDebug = Merge(m_oDebug, oOther.m_oDebug);
    oJoined.m_oInfoBtnMsgId = Merge(m_oInfoBtnMsgId, oOther.m_oInfoBtnMsgId);
    // A null request on the right cannot clear the one on the left.
    oJoined.m_poMsgRequest = IsSet(oOther.m_poMsgRequest) ? oOther.m_poMsgRequest : m_poMsgRequest;
    oJoined.m_oPriority = Merge(m_oPriority, oOther.m_oPriority);
    return oJoined;
}

bool ConstraintMkIIOptions::operator==(const ConstraintMkIIOptions& oOther) const
{
    if (this == &oOther)
        return true;
    bool fSameRequest = false;
    // IsEqual is called only when both requests exist. Two missing requests are equal, and a
    // single missing one makes the objects differ.
    if (!IsSet(m_poMsgRequest) || !IsSet(oOther.m_poMsgRequest))
        fSameRequest = IsSet(m_poMsgRequest) == IsSet(oOther.m_poMsgRequest);
    else
        fSameRequest = m_poMsgRequest->IsEqual(*oOther.m_poMsgRequest);
    return fSameRequest && m_oType == oOther.m_oType &&
           m_oDisableBehavior == oOther.m_oDisableBehavior &&
           m_oCapabilityRemoval == oOther.m_oCapabilityRemoval &&
           m_oFeaturePriority == oOther.m_oFeaturePriority && m_oRollback == oOther.m_oRollback &&
           m_oCbr == oOther.m_oCbr && m_oDebug == oOther.m_oDebug &&
           m_oInfoBtnMsgId == oOther.m_oInfoBtnMsgId && m_oPriority == oOther.m_oPriority;
}

// Compares nine fields lexicographically, with the type first, and turns to the request only when
// all nine agree. An object holding only CBR_TRUE sorts before one holding only type 10, because
// its type is absent.
bool ConstraintMkIIOptions::operator<(const ConstraintMkIIOptions& oOther) const
{
    // std::optional orders an absent value before every present one.
    const auto oLeft =
        std::tie(m_oType, m_oDisableBehavior, m_oCapabilityRemoval, m_oFeaturePriority, m_oRollback,
                 m_oCbr, m_oDebug, m_oInfoBtnMsgId, m_oPriority);
    // Must list the same fields in the same sequence as the left tuple. std::tie holds references,
    // so nothing is copied.
    const auto oRight =
        std::tie(oOther.m_oType, oOther.m_oDisableBehavior, oOther.m_oCapabilityRemoval,
                 oOther.m_oFeaturePriority, oOther.m_oRollback, oOther.m_oCbr, oOther.m_oDebug,
                 oOther.m_oInfoBtnMsgId, oOther.m_oPriority);
    if (oLeft != oRight)
        return oLeft < oRight;
    // An object without a request sorts before one with a request. Two without give false both
    // ways, which keeps the order strict.
    if (!IsSet(m_poMsgRequest) || !IsSet(oOther.m_poMsgRequest))
        return !IsSet(m_poMsgRequest) && IsSet(oOther.m_poMsgRequest);
    // For the order to agree with operator==, a request class must make LessThan false in both
    // directions exactly when IsEqual is true.
    return m_poMsgRequest->LessThan(*oOther.m_poMsgRequest);
}

SharedPtr<ConstraintMkIIOptions> ConstraintMkIIOptions::Clone() const
{
    // The copy holds the same request object, while its other fields can be changed without
    // touching this one.
    return SharedPtr<ConstraintMkIIOptions>(new ConstraintMkIIOptions(*this));
}

CVString ConstraintMkIIOptions::GetConstraintTypeDumpDisplayString(bool fShowDefault) const
{
    return FieldDump(m_oType, s_aTypeNames, u"*CT_INTERATTRIBUTE_RESTRICTION", fShowDefault);
}

CVString ConstraintMkIIOptions::GetDisableBehaviorDumpDisplayString(bool fShowDefault) const
{
    // The starred text is fixed and ignores the type: an unspecified preference dumps
    // *DBE_DISABLE_VALUES_ONLY, although GetDisableBehaviorEnum answers DBE_DISABLE_NOTHING.
    return FieldDump(m_oDisableBehavior, s_aDisableNames, u"*DBE_DISABLE_VALUES_ONLY",
                     fShowDefault);
}

CVString ConstraintMkIIOptions::GetAllowOrPreventCapabilityRemovalDumpDisplayString(
    bool fShowDefault) const
{
    return FieldDump(m_oCapabilityRemoval, s_aRemovalNames, u"*CRE_ALLOW_CAPABILITY_REMOVAL",
                     fShowDefault);
}

CVString ConstraintMkIIOptions::GetDisableBasedOnFeaturePriorityDumpDisplayString(
    bool fShowDefault) const
{
    return FieldDump(m_oFeaturePriority, s_aFeaturePriorityNames,
                     u"*DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY", fShowDefault);
}

CVString ConstraintMkIIOptions::GetAllowOrPreventRollbackDumpDisplayString(bool fShowDefault) const
{
    return FieldDump(m_oRollback, s_aRollbackNames, u"*RB_ALLOW_ROLLBACK", fShowDefault);
}

CVString ConstraintMkIIOptions::GetIsCbrConstraintDumpDisplayString(bool fShowDefault) const
{
    return FieldDump(m_oCbr, s_aCbrNames, u"*CBR_FALSE", fShowDefault);
}

CVString ConstraintMkIIOptions::GetConstraintDebugDumpDisplayString(bool fShowDefault) const
{
    return FieldDump(m_oDebug, s_aDebugNames, u"*CDBG_CONSTRAINT_DEBUG_NONE", fShowDefault);
}

// The default carries no star here, so with fShowDefault an unspecified id and a stored 0 read the
// same.
CVString ConstraintMkIIOptions::GetConstrInfoBtnMsgResIdDumpDisplayString(bool fShowDefault) const
{
    if (m_oInfoBtnMsgId.has_value())
        return CVString::Format(u"InfoBtnMsgResId: %u", *m_oInfoBtnMsgId);
    return fShowDefault ? CVString(u"InfoBtnMsgResId: 0") : CVString();
}

CVString ConstraintMkIIOptions::GetPriorityDumpDisplayString(bool fShowDefault) const
{
    // Names come from the shared priority lookup, not from a table in this file.
    if (m_oPriority.has_value())
        return GetObserverPriorityDisplayString(*m_oPriority);
    return fShowDefault ? CVString(u"*OBSERVER_PRIORITY_CONSTRAINTS") : CVString();
}

// The flag has no effect, and the message request is not part of the text. The trailing ", " stays
// in the result; an object with no specified field gives an empty string.
CVString ConstraintMkIIOptions::GetDumpDisplayString(bool /*fVerbose*/) const
{
    CVString sDump;
    // Whether a field is specified is passed separately from its text, because a stored value
    // without a name has an empty text. Type 99 alone therefore dumps as ", ".
    const auto Append = [&sDump](bool fSpecified, const CVString& sText)
    {
        if (fSpecified)
        {
            sDump += sText;
            sDump += u", ";
        }
    };
    Append(m_oType.has_value(), GetConstraintTypeDumpDisplayString(false));
    Append(m_oDisableBehavior.has_value(), GetDisableBehaviorDumpDisplayString(false));
    Append(m_oCapabilityRemoval.has_value(),
           GetAllowOrPreventCapabilityRemovalDumpDisplayString(false));
    Append(m_oFeaturePriority.has_value(),
           GetDisableBasedOnFeaturePriorityDumpDisplayString(false));
    Append(m_oRollback.has_value(), GetAllowOrPreventRollbackDumpDisplayString(false));
    Append(m_oCbr.has_value(), GetIsCbrConstraintDumpDisplayString(false));
    Append(m_oDebug.has_value(), GetConstraintDebugDumpDisplayString(false));
    Append(m_oInfoBtnMsgId.has_value(), GetConstrInfoBtnMsgResIdDumpDisplayString(false));
    Append(m_oPriority.has_value(), GetPriorityDumpDisplayString(false));
    return sDump;
}
