// The media-size and tray conditions: construction, registration with their
// handlers, identity and cloning.
#include "constraintengine/mediasizeconditions.h"

#include "constraintengine/featureinfo.h"
#include "datamodel/attributes/listofvaluesitemid.h"

#include <algorithm>

using namespace DataModelIds;

namespace
{

constexpr tagFeatureEnum kMediaCol = FEAT_MEDIA_COL;

// Each call allocates a new path object, so a caller that wants to compare results must use
// IsEqual, not the pointers. The item number counts only while no feature state is set; once one
// is, its own path is copied and uiItem is ignored.
SharedPtr<FeatureIdWithContext> BoundOrDefault(const SharedPtr<FeatureInfo>& poState,
                                               std::uint32_t uiItem)
{
    if (poState.Get())
        return SharedPtr<FeatureIdWithContext>(
            new FeatureIdWithContext(poState->GetFeatureIdWithContext()));
    return SharedPtr<FeatureIdWithContext>(
        new FeatureIdWithContext(FeatureId(kMediaCol), ListOfValuesItemId(uiItem)));
}

// Orders by bound path (both bound) and then by the interpreted treatment of
// unspecified; 0 when equal so far, -1 less, 1 greater.
int CompareCommon(const SimpleCondition& o1, const SimpleCondition& o2)
{
    // Bound paths are compared by value, so two distinct FeatureInfo objects with the same path
    // still tie. In the mixed case an unbound condition sorts before a bound one, and two unbound
    // conditions tie and go on to the next key.
    if (o1.GetFeatureInfo().Get() && o2.GetFeatureInfo().Get())
    {
        const FeatureIdWithContext& oP1 = o1.GetFeatureInfo()->GetFeatureIdWithContext();
        const FeatureIdWithContext& oP2 = o2.GetFeatureInfo()->GetFeatureIdWithContext();
        if (oP1.LessThan(oP2))
            return -1;
        if (!oP1.IsEqual(oP2))
            return 1;
    }
    else if (o1.GetFeatureInfo().Get() != o2.GetFeatureInfo().Get())
        return o1.GetFeatureInfo().Get() ? 1 : -1;
    // Only this one setting is read from the options. The comparison enum is not looked at, so
    // with equal paths and options an EQUAL_TO and a NOT_EQUAL_TO condition tie here.
    const std::int32_t i1 = o1.GetConditionOptions().GetInterpretedTreatmentOfUnspecified();
    const std::int32_t i2 = o2.GetConditionOptions().GetInterpretedTreatmentOfUnspecified();
    return i1 < i2 ? -1 : (i1 == i2 ? 0 : 1);
}

// Expands a combined kind into the kinds it covers; a simple kind comes back as a one-element
// vector. The order of the elements matters, because equality and ordering of type conditions
// compare the vectors element by element. A new combined kind also needs its reverse case in
// GetPageSizeType, or that method will answer with the first member.
std::vector<PageSizeTypeEnum> Members(PageSizeTypeEnum e)
{
    switch (e)
    {
        case PST_ANY_CUSTOM:
            return {PST_VELKOR_CUSTOM, PST_TRANSIENT, PST_MS_CUSTOM};
        case PST_ANY_VELKOR_NAMED:
            return {PST_VELKOR_STANDARD, PST_VELKOR_ENVELOPE};
        case PST_ANY_VELKOR_OR_MS_NAMED:
            return {PST_VELKOR_STANDARD, PST_VELKOR_ENVELOPE, PST_MS_STANDARD};
        case PST_ANY_STANDARD_SIZE:
            return {PST_VELKOR_STANDARD, PST_MS_STANDARD};
        default:
            return {e};
    }
}

}  // namespace

// MediaSizeRangeCondition.

MediaSizeRangeCondition::MediaSizeRangeCondition(
    const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
    const Dimension& oMinProcess, const Dimension& oMaxProcess, const Dimension& oMinCross,
    const Dimension& oMaxCross, IMediaSizeRangeConditionHandler& oHandler,
    const ConditionOptions& oOptions, DerivedClassEnum eClass)
    : MultiValueCondition(oFeature, eComparison, ValSet(), oOptions, eClass),
      m_oMinProcess(oMinProcess),
      m_oMaxProcess(oMaxProcess),
      m_oMinCross(oMinCross),
      m_oMaxCross(oMaxCross),
      m_poHandler(&oHandler)
{
}

SharedPtr<FeatureIdWithContext> MediaSizeRangeCondition::GetMediaSizeOptionFeature() const
{
    return BoundOrDefault(GetFeatureInfo(), 168);
}

void MediaSizeRangeCondition::Specialize(ConstraintMkII* poConstraint,
                                         const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                         std::uint32_t& uIndex, bool fIsTrigger)
{
    MultiValueCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    // Registration follows the base call because the ordering starts with the feature state: a
    // condition registered while still unbound would sort as unbound against conditions that are
    // already bound.
    m_poHandler->RegisterMediaSizeRangeCondition(*this);
}

// Copies the condition as it stands, including the pointer to the same handler, which must outlive
// the copy too. Nothing here registers the copy with that handler.
SharedPtr<IConditionMkII> MediaSizeRangeCondition::Clone() const
{
    auto* po = new MediaSizeRangeCondition(*this);
    // An override set on the original belongs to its own evaluation, so the copy starts without
    // one.
    po->SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    return SharedPtr<IConditionMkII>(po);
}

// Builds the copy from the defining arguments instead of the copy constructor, so it starts with
// an empty value set and has to go through Specialize to be registered. The class enum is passed
// on because IsEqual compares it. A subclass needs its own override, since this one creates a
// plain MediaSizeRangeCondition.
SharedPtr<IConditionMkII> MediaSizeRangeCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(
        GetConstrainableFeature(), GetComparisonEnum(), m_oMinProcess, m_oMaxProcess, m_oMinCross,
        m_oMaxCross, *m_poHandler, GetConditionOptions(), GetDerivedClassEnum()));
}

bool MediaSizeRangeCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (this == &oOther)
        return true;
    // The enum test comes first because it is what justifies the static_cast further down. Unlike
    // operator==, this method leaves the shared part of the comparison to the base class and not
    // to CompareCommon.
    if (oOther.GetDerivedClassEnum() != GetDerivedClassEnum() ||
        !MultiValueCondition::IsEqual(oOther))
        return false;
    const auto& o = static_cast<const MediaSizeRangeCondition&>(oOther);
    return m_oMinProcess == o.m_oMinProcess && m_oMaxProcess == o.m_oMaxProcess &&
           m_oMinCross == o.m_oMinCross && m_oMaxCross == o.m_oMaxCross;
}

// Has to stay in step with operator<: two conditions are equal exactly when neither is less. A new
// field that tells conditions apart must therefore go into both operators, and into IsEqual.
bool MediaSizeRangeCondition::operator==(const MediaSizeRangeCondition& o) const
{
    return CompareCommon(*this, o) == 0 && m_oMinProcess == o.m_oMinProcess &&
           m_oMaxProcess == o.m_oMaxProcess && m_oMinCross == o.m_oMinCross &&
           m_oMaxCross == o.m_oMaxCross;
}

bool MediaSizeRangeCondition::operator<(const MediaSizeRangeCondition& o) const
{
    const int iCommon = CompareCommon(*this, o);
    if (iCommon != 0)
        return iCommon < 0;
    // Each bound as one integer of thousandths of a millimetre, the same
    // rounding for "less" and for "equal": a strict weak order.
    const Dimension* apMine[] = {&m_oMinProcess, &m_oMaxProcess, &m_oMinCross, &m_oMaxCross};
    const Dimension* apTheirs[] = {&o.m_oMinProcess, &o.m_oMaxProcess, &o.m_oMinCross,
                                   &o.m_oMaxCross};
    // The first bound that differs decides. For 100 to 200 against 100 to 210, with equal cross
    // bounds, the minimum ties at 100000 and the maximum gives 200000 < 210000, so the result is
    // true.
    for (int i = 0; i < 4; ++i)
    {
        if (*apMine[i] < *apTheirs[i])
            return true;
        // Neither less nor equal means greater, so the later bounds must not be consulted. Without
        // this exit, bounds starting (5, 1) and (4, 2) would each be less than the other: 1 < 2
        // one way, 4 < 5 the other.
        if (!(*apMine[i] == *apTheirs[i]))
            return false;
    }
    return false;
}

// MediaSizeTypeCondition.

MediaSizeTypeCondition::MediaSizeTypeCondition(const ConstrainableFeature& oFeature,
                                               tagComparisonEnum eComparison,
                                               PageSizeTypeEnum eKind,
                                               IMediaSizeTypeConditionHandler& oHandler,
                                               const ConditionOptions& oOptions,
                                               DerivedClassEnum eClass)
    : MultiValueCondition(oFeature, eComparison, ValSet(), oOptions, eClass),
      m_veKinds(Members(eKind)),
      m_poHandler(&oHandler)
{
}

// Stores the kinds exactly as given. A combined kind in the vector is not expanded, and the
// caller's order is kept and counts in comparisons.
MediaSizeTypeCondition::MediaSizeTypeCondition(const ConstrainableFeature& oFeature,
                                               tagComparisonEnum eComparison,
                                               const std::vector<PageSizeTypeEnum>& veKinds,
                                               IMediaSizeTypeConditionHandler& oHandler,
                                               const ConditionOptions& oOptions,
                                               DerivedClassEnum eClass)
    : MultiValueCondition(oFeature, eComparison, ValSet(), oOptions, eClass),
      m_veKinds(veKinds),
      m_poHandler(&oHandler)
{
}

// Reverses Members: it looks for a combined kind whose members are exactly the stored ones. An
// empty vector gives the enum value 0.
PageSizeTypeEnum MediaSizeTypeCondition::GetPageSizeType() const
{
    // Membership ignores position, so {PST_MS_STANDARD, PST_VELKOR_STANDARD} is still recognised
    // as PST_ANY_STANDARD_SIZE, although it is not equal to a condition that stores the same kinds
    // the other way round.
    auto fnHas = [&](PageSizeTypeEnum e)
    { return std::find(m_veKinds.begin(), m_veKinds.end(), e) != m_veKinds.end(); };
    // The size is checked before the members, otherwise the three kinds of
    // PST_ANY_VELKOR_OR_MS_NAMED would also match the two-kind sets they contain.
    if (m_veKinds.size() == 3)
    {
        if (fnHas(PST_VELKOR_CUSTOM) && fnHas(PST_TRANSIENT) && fnHas(PST_MS_CUSTOM))
            return PST_ANY_CUSTOM;
        if (fnHas(PST_VELKOR_STANDARD) && fnHas(PST_VELKOR_ENVELOPE) && fnHas(PST_MS_STANDARD))
            return PST_ANY_VELKOR_OR_MS_NAMED;
    }
    else if (m_veKinds.size() == 2)
    {
        if (fnHas(PST_VELKOR_STANDARD) && fnHas(PST_VELKOR_ENVELOPE))
            return PST_ANY_VELKOR_NAMED;
        if (fnHas(PST_VELKOR_STANDARD) && fnHas(PST_MS_STANDARD))
            return PST_ANY_STANDARD_SIZE;
    }
    // Any other vector: its first kind (the handlers read the vector).
    return m_veKinds.empty() ? PageSizeTypeEnum(0) : m_veKinds.front();
}

SharedPtr<FeatureIdWithContext> MediaSizeTypeCondition::GetMediaSizeOptionFeature() const
{
    return BoundOrDefault(GetFeatureInfo(), 168);
}

void MediaSizeTypeCondition::Specialize(ConstraintMkII* poConstraint,
                                        const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                        std::uint32_t& uIndex, bool fIsTrigger)
{
    // As with the range condition, the base step has to come before the handler sees the
    // condition.
    MultiValueCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    m_poHandler->RegisterMediaSizeTypeCondition(*this);
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::Clone() const
{
    auto* po = new MediaSizeTypeCondition(*this);
    po->SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    return SharedPtr<IConditionMkII>(po);
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::CloneToPreSpecializeState() const
{
    // Passes the vector, not GetPageSizeType(), which would lose kinds when no combined kind fits:
    // {PST_MS_CUSTOM, PST_PRIVATE} would shrink to PST_MS_CUSTOM alone.
    return SharedPtr<IConditionMkII>(
        new MediaSizeTypeCondition(GetConstrainableFeature(), GetComparisonEnum(), m_veKinds,
                                   *m_poHandler, GetConditionOptions(), GetDerivedClassEnum()));
}

bool MediaSizeTypeCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (this == &oOther)
        return true;
    if (oOther.GetDerivedClassEnum() != GetDerivedClassEnum() ||
        !MultiValueCondition::IsEqual(oOther))
        return false;
    return m_veKinds == static_cast<const MediaSizeTypeCondition&>(oOther).m_veKinds;
}

bool MediaSizeTypeCondition::operator==(const MediaSizeTypeCondition& o) const
{
    return CompareCommon(*this, o) == 0 && m_veKinds == o.m_veKinds;
}

bool MediaSizeTypeCondition::operator<(const MediaSizeTypeCondition& o) const
{
    const int iCommon = CompareCommon(*this, o);
    if (iCommon != 0)
        return iCommon < 0;
    // Compares by enum value, element by element, and a vector that is a prefix of the other is
    // less: the two kinds of PST_ANY_VELKOR_NAMED sort before the three of
    // PST_ANY_VELKOR_OR_MS_NAMED. Ties occur only for identical vectors, which matches operator==.
    return std::lexicographical_compare(m_veKinds.begin(), m_veKinds.end(), o.m_veKinds.begin(),
                                        o.m_veKinds.end());
}

// TrayTypeCondition.

TrayTypeCondition::TrayTypeCondition(const ConstrainableFeature& oFeature,
                                     tagComparisonEnum eComparison, std::uint32_t uiCriterion,
                                     ITrayMediaTypeHandler& oHandler,
                                     const ConditionOptions& oOptions)
    : MultiValueCondition(oFeature, eComparison, ValSet(), oOptions, DCE_TRAY_TYPE_CONDITION),
      m_uiCriterion(uiCriterion),
      m_poHandler(&oHandler)
{
}

SharedPtr<FeatureIdWithContext> TrayTypeCondition::GetTrayOptionFeature() const
{
    return BoundOrDefault(GetFeatureInfo(), 193);
}

void TrayTypeCondition::Specialize(ConstraintMkII* poConstraint,
                                   const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                   std::uint32_t& uIndex, bool fIsTrigger)
{
    MultiValueCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    m_poHandler->RegisterTrayTypeCondition(*this);
}

SharedPtr<IConditionMkII> TrayTypeCondition::Clone() const
{
    auto* po = new TrayTypeCondition(*this);
    po->SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    return SharedPtr<IConditionMkII>(po);
}

SharedPtr<IConditionMkII> TrayTypeCondition::CloneToPreSpecializeState() const
{
    // No class enum is handed over, because the constructor fixes it to DCE_TRAY_TYPE_CONDITION.
    return SharedPtr<IConditionMkII>(new TrayTypeCondition(GetConstrainableFeature(),
                                                           GetComparisonEnum(), m_uiCriterion,
                                                           *m_poHandler, GetConditionOptions()));
}

bool TrayTypeCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (this == &oOther)
        return true;
    // Comparing with the constant is enough because the class is final. The class declares no
    // operator< or operator==, so this is the comparison to extend when a field is added.
    if (oOther.GetDerivedClassEnum() != DCE_TRAY_TYPE_CONDITION ||
        !MultiValueCondition::IsEqual(oOther))
        return false;
    return m_uiCriterion == static_cast<const TrayTypeCondition&>(oOther).m_uiCriterion;
}
