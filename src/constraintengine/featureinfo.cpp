// FeatureInfo: caches, values, priorities, links, disabling sets and the
// interpreted states of one feature path; and the factory by value kind.
#include "constraintengine/featureinfo.h"

#include "constraintengine/booleanfeatureinfo.h"
#include "constraintengine/bytesfeatureinfo.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/contextfeatureinfo.h"
#include "constraintengine/datetimefeatureinfo.h"
#include "constraintengine/dimensionfeatureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "constraintengine/iconstraintmsggenerator.h"
#include "constraintengine/iconstraintmsgrequest.h"
#include "constraintengine/integerfeatureinfo.h"
#include "constraintengine/multioptionfeatureinfo.h"
#include "constraintengine/optionfeatureinfo.h"
#include "constraintengine/stringfeatureinfo.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/notifications/featurechangeid.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>

using namespace DataModelIds;

// Keeps, for one feature path, lazily fetched answers of the host and the sets of constraints that
// act on the feature, and turns those sets into interpreted states for display. A value change
// enters through OnValueChanged, which drops the cached value, lets the targets of constraints
// triggered by this path forget what they recorded, and marks dependants without a value of their
// own. Capability questions go to the record whose list item ids are zero, so the items of a list
// share one answer. The constraint sets are ordered by constraint number, so two constraints with
// equal numbers would count as one member.
bool ConstraintNumberLess::operator()(const ConstraintMkII* po1, const ConstraintMkII* po2) const
{
    return po1->GetConstraintNumber() < po2->GetConstraintNumber();
}

FeatureInfo::FeatureInfo(FeatureInfoKindEnum eKind, const FeatureIdWithContext& oPath,
                         ConstraintEngineMkII* poEngine)
    : m_eKind(eKind),
      m_oPath(oPath),
      m_poEngine(poEngine),
      m_poCurrentValue(),
      m_poPreviousValue(),
      m_poDefaultValue(),
      m_poSupplementalDefaultValue(),
      m_poRepresentative(),
      m_poParent(),
      m_poJobLevel()
{
    // GetHost dereferences the engine pointer, so the engine must be given and able to return its
    // host before a record is built. The initialisers above have already set m_poEngine and
    // m_oPath, which this call needs.
    GetHost().GetJobLevelFeatureInfo(m_poJobLevel, m_oPath);
}

FeatureInfo::~FeatureInfo() = default;

SharedPtr<FeatureInfo> FeatureInfo::CreateFeatureInfo(const FeatureIdWithContext& oPath,
                                                      ConstraintEngineMkII* poEngine)
{
    const SettingId& oSetting = oPath.GetSetting();
    // The unique syntax tells a list from a single value, while GetSyntax then gives the kind of
    // the elements. A list of integers is thus first seen as AVTE_LISTOFVALUES, then as
    // AVTE_INTEGER, and ends as an IntegerFeatureInfo. A list of options leaves early as a
    // MultiOptionFeatureInfo, and a single option reaches the switch.
    AttributeValueEnum eSyntax = oSetting.GetUniqueSyntax();
    const bool fList = eSyntax == AVTE_LISTOFVALUES;
    if (fList)
    {
        // A list takes the state of its elements' kind; lists of options
        // have a state of their own.
        eSyntax = oSetting.GetSyntax();
        if (eSyntax == AVTE_OPTION)
            return SharedPtr<FeatureInfo>(new MultiOptionFeatureInfo(oPath, poEngine));
    }
    switch (eSyntax)
    {
        case AVTE_OPTION:
            return SharedPtr<FeatureInfo>(new OptionFeatureInfo(oPath, poEngine));
        case AVTE_LISTOFATTRIBUTES:
            return SharedPtr<FeatureInfo>(new ContextFeatureInfo(oPath, poEngine));
        case AVTE_INTEGER:
        case AVTE_RANGEOFINTEGER:
            return SharedPtr<FeatureInfo>(new IntegerFeatureInfo(oPath, poEngine));
        case AVTE_DIMENSION:
        case AVTE_RANGEOFDIMENSION:
            return SharedPtr<FeatureInfo>(new DimensionFeatureInfo(oPath, poEngine));
        case AVTE_STRING:
            return SharedPtr<FeatureInfo>(new StringFeatureInfo(oPath, poEngine));
        case AVTE_BOOLEAN:
            return SharedPtr<FeatureInfo>(new BooleanFeatureInfo(oPath, poEngine));
        case AVTE_BYTES:
            return SharedPtr<FeatureInfo>(new BytesFeatureInfo(oPath, poEngine));
        case AVTE_DATETIME:
            return SharedPtr<FeatureInfo>(new DateTimeFeatureInfo(oPath, poEngine));
        default:
            return SharedPtr<FeatureInfo>();
    }
}

IConstraintEngineMkIIHost& FeatureInfo::GetHost() const
{
    return m_poEngine->GetHost();
}

// A path without list items, or with item ids of 0 only, stands for itself; one with item 3 is
// represented by the same path with item 0. The delegating questions below therefore recurse one
// step at most, since the zeroed path passes this test.
bool FeatureInfo::IsOwnRepresentative() const
{
    return !m_oPath.ContainsNonZeroListOfValuesItemId();
}

// Slots.

bool FeatureInfo::GetValueChanged() const
{
    // Nothing sets the flag back; the cycle stamp makes it expire. A change stamped in cycle 7
    // reads as true while the engine is in cycle 7 and as false once the engine has moved to cycle
    // 8.
    return m_fValueChanged &&
           m_uiChangedCycle == (m_poEngine != nullptr ? m_poEngine->GetCycle() : 0);
}

void FeatureInfo::OnValueChanged()
{
    m_fValueChanged = true;
    m_uiChangedCycle = m_poEngine != nullptr ? m_poEngine->GetCycle() : 0;
    // This has to come before the dependants are visited: their IsContainerSpecified may climb to
    // this record and ask whether its value is specified, and would otherwise get the old answer.
    InvalidateCachedValue();
    if (GetHost().IsBeforeConstraints())
    {
        // A change made before the constraints run becomes the new starting point, so the older
        // record is dropped and roll-back is blocked until RecordPreviousValue accepts a value
        // again.
        ClearPreviousValue();
        m_fRollbackBlocked = true;
    }
    // The loop runs over a copy because it calls out to the host; an AddDependant on this record
    // during those calls would otherwise invalidate the iteration.
    for (const FeatureIdWithContext& oPath : std::vector<FeatureIdWithContext>(m_voDependants))
    {
        SharedPtr<FeatureInfo> poDependant;
        GetHost().GetFeatureInfo(poDependant, oPath, true);
        // A dependant with a value of its own is left alone, as is one whose container has no
        // value. What remains is the dependant that exists but is unspecified.
        if (poDependant.Get() && poDependant->IsContainerSpecified() &&
            !poDependant->IsValueSpecified())
            GetHost().MarkFeatureChanged(*poDependant);
    }
}

void FeatureInfo::ResetCachedStatesAndPriority()
{
    // m_uiImmutable, m_uiStateOnly and the natural priority are kept. The emptied m_oPriority is
    // filled again from the natural priority when GetPriority is next called.
    m_uiConstraintsAllowed = m_uiSupported = m_uiRequired = m_uiUserDefinable = TRI_UNASKED;
    m_oPriority = FeaturePriority();
}

// Unlike ResetCachedStatesAndPriority, this leaves m_oPriority as it is, so a priority changed
// through the reference from GetPriority survives.
void FeatureInfo::ResetCapabilityCaches()
{
    m_uiConstraintsAllowed = m_uiSupported = m_uiRequired = m_uiUserDefinable = TRI_UNASKED;
}

void FeatureInfo::ClearPreviousValue()
{
    m_poPreviousValue = SharedPtr<AttributeValue>();
}

void FeatureInfo::ApplyDisableCondition(ConditionStateEnum eState,
                                        const ConstraintMkII* poConstraint, const ValSet&,
                                        tagSetIncludeOrExcludeEnum)
{
    // The base reacts only to interattribute restrictions that have this path in their target. The
    // value set and its mode are ignored here, because the feature is disabled as a whole.
    if (poConstraint->GetOptions().GetConstraintType() !=
            ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION ||
        !IsInTarget(poConstraint))
        return;
    // Three states count as true, the one reached through the job-level value among them. Every
    // other state, not applicable included, takes the constraint out of the set again.
    if (eState == CONDITION_TRUE || eState == CONDITION_ALWAYS_TRUE ||
        eState == CONDITION_TRUE_BY_JOB_LEVEL_VALUE)
        AddFeatureDisablingConstraint(poConstraint);
    else
        RemoveFeatureDisablingConstraint(poConstraint);
}

// Each removal announces a change only if the constraint was a member, so calling this for a
// constraint that recorded nothing is silent. The preferred and changed-by sets are not touched.
void FeatureInfo::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool)
{
    RemoveFeatureDisablingConstraint(poConstraint);
    RemoveUnspecifiedDisablingConstraint(poConstraint);
    RemoveLightUnspecifiedConstraint(poConstraint);
}

bool FeatureInfo::IsContainerSpecified()
{
    SharedPtr<FeatureInfo> poWalk = GetParentFeatureInfo();
    // Climbs from the parent to the nearest record that can be present or absent by itself: a
    // managed context parent or a list item. Plain contexts in between are passed over, and the
    // job ends the climb.
    while (poWalk.Get() && poWalk->m_oPath.GetSetting().GetFeatureEnum() != FEAT_JOB &&
           !poWalk->IsManagedContextParentOrListItem())
    {
        // The next parent is tested before it replaces poWalk, so that poWalk stays on the topmost
        // record reached instead of becoming empty. An empty poWalk after the loop means that this
        // record had no parent at all.
        SharedPtr<FeatureInfo> poNext = poWalk->GetParentFeatureInfo();
        if (!poNext.Get())
            break;
        poWalk = poNext;
    }
    // The job itself always exists.
    if (!poWalk.Get() || poWalk->m_oPath.IsFeatJob())
        return true;
    return poWalk->IsValueSpecified();
}

// The base keeps no records per value, so it gives the same answer for any set and mode.
bool FeatureInfo::AreValuesDisabled(const ValSet&, tagSetIncludeOrExcludeEnum)
{
    return true;
}

void FeatureInfo::InvalidateCachedValue()
{
    m_uiValueSpecified = TRI_UNASKED;
    m_poCurrentValue = SharedPtr<AttributeValue>();
    // Constraints with this path in their trigger were judged by the old value, so their targets
    // must drop what they recorded for them. Those that have the path only in their target are
    // skipped. The copy keeps the iteration valid if a constraint is registered during the calls.
    for (ConstraintMkII* poConstraint : std::vector<ConstraintMkII*>(m_vpoConstraints))
        if (poConstraint->DoesFeatureParticipate(m_oPath) == FEATURE_IN_TRIGGER)
            poConstraint->GetTarget().ClearCachedFeatureAndValueStates(poConstraint, true);
}

// Cached host questions.

template <typename Ask>
bool FeatureInfo::CachedAnswer(std::uint32_t& uiCache, Ask&& fnAsk)
{
    // The cache is written only after fnAsk returns. If the question throws, the cache stays
    // unasked and the next call asks again.
    if (uiCache == TRI_UNASKED)
        uiCache = fnAsk() ? TRI_YES : TRI_NO;
    return uiCache == TRI_YES;
}

bool FeatureInfo::AreConstraintsAllowed()
{
    if (!IsOwnRepresentative())
        return GetRepresentativeFeatureInfo()->AreConstraintsAllowed();
    return CachedAnswer(m_uiConstraintsAllowed,
                        [this]
                        {
                            // Both answers are stored as one. When the engine's active state
                            // changes, this record keeps the old result until one of the two reset
                            // methods runs.
                            return GetHost().AreConstraintsInvolvingFeatureAllowed(m_oPath) &&
                                   GetHost().IsConstraintEngineActive();
                        });
}

bool FeatureInfo::IsFeatureSupported()
{
    if (!IsOwnRepresentative())
        return GetRepresentativeFeatureInfo()->IsFeatureSupported();
    return CachedAnswer(m_uiSupported, [this] { return GetHost().IsFeatureSupported(m_oPath); });
}

bool FeatureInfo::IsFeatureRequired()
{
    if (!IsOwnRepresentative())
        return GetRepresentativeFeatureInfo()->IsFeatureRequired();
    return CachedAnswer(m_uiRequired, [this] { return GetHost().IsFeatureRequired(m_oPath); });
}

bool FeatureInfo::SupportsUserDefinedValues()
{
    if (!IsOwnRepresentative())
        return GetRepresentativeFeatureInfo()->SupportsUserDefinedValues();
    return CachedAnswer(m_uiUserDefinable,
                        [this] { return GetHost().SupportsUserDefinedValues(m_oPath); });
}

bool FeatureInfo::IsImmutable()
{
    if (!IsOwnRepresentative())
        return GetRepresentativeFeatureInfo()->IsImmutable();
    return CachedAnswer(m_uiImmutable,
                        [this]
                        {
                            // A feature that only carries state is not treated as immutable, even
                            // when the host calls it so. Neither reset method clears these two
                            // caches, so both answers last as long as the record.
                            const bool fStateOnly =
                                CachedAnswer(m_uiStateOnly, [this]
                                             { return GetHost().IsFeatureStateOnly(m_oPath); });
                            return GetHost().IsImmutable(m_oPath) && !fStateOnly;
                        });
}

bool FeatureInfo::IsValueSpecified()
{
    // This is asked of the record's own path and not of the representative, because the items of a
    // list can differ in value. GetSpecifiedValue fills the cache as a side effect.
    if (m_uiValueSpecified == TRI_UNASKED)
        GetSpecifiedValue();
    return m_uiValueSpecified == TRI_YES;
}

bool FeatureInfo::IsManagedContextParentOrListItem()
{
    return CachedAnswer(
        m_uiManagedParent,
        [this]
        {
            // The job is excluded before its parent type is asked for, and the element count is
            // checked before the leaf is read. The answer depends on the path alone, so it is
            // dropped only when SetListItemId changes the path.
            return (!m_oPath.IsFeatJob() &&
                    FeatureId(m_oPath.GetSetting().GetFeatureEnum()).GetParentTypeEnum() ==
                        E_MANAGED_CONTEXT_PARENT) ||
                   (m_oPath.GetNumberOfElements() > 0 &&
                    m_oPath.GetLeafAttributeId().GetAttributeIdEnum() ==
                        AttributeId::ATTRIBUTE_ID_LIST_ITEM);
        });
}

// Values.

SharedPtr<AttributeValue> FeatureInfo::GetSpecifiedValue()
{
    if (m_uiValueSpecified == TRI_UNASKED)
    {
        GetHost().GetCurrentValue(m_poCurrentValue, m_oPath);
        bool fSpecified = m_poCurrentValue.Get() && m_poCurrentValue->IsSpecified();
        // The type test must stand before the cast, which is valid only for a list. The value and
        // the tri-state are cached together, and InvalidateCachedValue drops both.
        if (fSpecified && m_poCurrentValue->GetAttributeValueType() == AVTE_LISTOFVALUES &&
            static_cast<const ListOfValues&>(*m_poCurrentValue).IsEmpty())
            fSpecified = false;
        m_uiValueSpecified = fSpecified ? TRI_YES : TRI_NO;
    }
    return m_poCurrentValue;
}

void FeatureInfo::RecordPreviousValue(const SharedPtr<AttributeValue>& poValue)
{
    // Neither the user's own change before the constraints nor an early run
    // records a value to roll back to.
    if (GetHost().IsBeforeConstraints() || GetHost().IsEarlyRun())
        return;
    // With a record of 5, another 5 returns here and leaves the roll-back block as it was, while 7
    // replaces the record and clears the block. Without a record any value passes, an empty one
    // too.
    if (m_poPreviousValue.Get())
    {
        if (!poValue.Get() || poValue->IsEqual(*m_poPreviousValue))
            return;
    }
    m_poPreviousValue = poValue;
    // A fresh record: no change from outside the engine since it.
    m_fRollbackBlocked = false;
}

SharedPtr<AttributeValue> FeatureInfo::GetDefaultValue()
{
    // A separate flag is needed because an empty pointer is a valid answer and must not lead to a
    // new question each time. The flag is not reset, so the default is fetched once per record.
    if (!m_fDefaultFetched)
    {
        GetHost().GetDefaultValue(m_poDefaultValue, m_oPath);
        m_fDefaultFetched = true;
    }
    return m_poDefaultValue;
}

SharedPtr<AttributeValue> FeatureInfo::GetSupplementalDefaultValue()
{
    if (!m_fSupplementalDefaultFetched)
    {
        GetHost().GetSupplementalDefaultValue(m_poSupplementalDefaultValue, m_oPath);
        m_fSupplementalDefaultFetched = true;
    }
    return m_poSupplementalDefaultValue;
}

// Priorities.

FeaturePriority& FeatureInfo::GetNaturalPriority()
{
    // An empty priority means not yet built. The result is returned by reference and kept, so a
    // change made through it would last, unlike one made to GetPriority's copy.
    if (!m_oNaturalPriority.IsEmpty())
        return m_oNaturalPriority;
    FeatureIdWithContext oP;
    m_oPath.GetCopyWithoutListOfValueItemIds(oP);
    const std::int32_t eLeaf = oP.IsFeatJob() ? FEAT_JOB : oP.GetSetting().GetFeatureEnum();
    std::vector<std::int32_t> viComponents;
    FeatureIdWithContext oX(oP);
    std::size_t uRemainderStart = 0;  // R is the tail of P from this element
    // Splits P into the parts the engine has an order index for. Suppose A/B/C has none, A/B has 7
    // and C alone has 12: the first round falls back to A/B and pushes 7, the remainder C then
    // gives 12, and its leaf ends the loop. Each round drops at least one element, so the guard is
    // only a backstop.
    for (std::size_t uGuard = 0; uGuard <= oP.GetNumberOfElements() + 1; ++uGuard)
    {
        std::uint32_t ui = m_poEngine->GetFeatureOrderIndex(oX);
        while (ui == 0)
        {
            const std::unique_ptr<SettingIdWithContext> poContext = oX.GetContext();
            if (poContext->IsFeatJob())
            {
                // No enclosing context is left to try, so the outermost feature of this part is
                // entered in the engine's order and takes the index it gets there. Asking for a
                // priority can therefore extend that order.
                ui = m_poEngine->AddToFeatureOrder(oX);
                break;
            }
            oX = FeatureIdWithContext(*poContext);
            ui = m_poEngine->GetFeatureOrderIndex(oX);
        }
        viComponents.push_back(static_cast<std::int32_t>(ui));
        const std::int32_t eXLeaf = oX.GetSetting().GetFeatureEnum();
        // Once the part found ends in P's own leaf feature, nothing of P remains to be ranked. If
        // P itself has an index, this happens in the first round and the priority has a single
        // component.
        if (eXLeaf == eLeaf)
            break;
        // Drop leading parts of R up to and including X's leaf feature.
        while (uRemainderStart < oP.GetNumberOfElements() &&
               static_cast<const SettingId&>(oP.GetElement(uRemainderStart)).GetFeatureEnum() !=
                   eXLeaf)
            ++uRemainderStart;
        ++uRemainderStart;
        FeatureIdWithContext oR;
        for (std::size_t u = uRemainderStart; u < oP.GetNumberOfElements(); ++u)
            oR.PushFeature(
                FeatureId(static_cast<const SettingId&>(oP.GetElement(u)).GetFeatureEnum()));
        if (oR.IsFeatJob())
            break;
        oX = oR;
    }
    // Parts were collected from the outside inwards, but the leaf's part must lead: 7, 12 from the
    // example above becomes 12, 7. Immutability is read here once and stays fixed in the natural
    // priority.
    std::reverse(viComponents.begin(), viComponents.end());
    m_oNaturalPriority = FeaturePriority(IsImmutable(), viComponents);
    return m_oNaturalPriority;
}

FeaturePriority& FeatureInfo::GetPriority()
{
    // m_oPriority is a working copy that callers can change through the reference, while the
    // natural priority stays intact as the value to return to after a reset.
    if (m_oPriority.IsEmpty())
        m_oPriority = GetNaturalPriority();
    return m_oPriority;
}

// Links.

SharedPtr<FeatureInfo> FeatureInfo::GetRepresentativeFeatureInfo()
{
    // A record that represents itself is returned directly and not stored in m_poRepresentative,
    // so it holds no link to itself.
    if (IsOwnRepresentative())
        return SharedPtr<FeatureInfo>(this, false);
    if (m_uiRepresentative == TRI_UNASKED)
    {
        FeatureIdWithContext oZero;
        m_oPath.GetCopyWithZeroedListOfValueItemIds(oZero);
        GetHost().GetFeatureInfo(m_poRepresentative, oZero, true);
        m_uiRepresentative = TRI_YES;
    }
    return m_poRepresentative;
}

SharedPtr<FeatureInfo> FeatureInfo::GetParentFeatureInfo()
{
    if (!m_fParentFetched)
    {
        // The flag is set before the host is asked, so a nested call during that lookup returns
        // the still empty link instead of asking again. For the job the link stays empty.
        m_fParentFetched = true;
        if (!m_oPath.IsFeatJob())
        {
            FeatureIdWithContext oParent;
            // The parent of a list item is the list itself, reached by stripping the item id from
            // the end of the path. Any other path has its enclosing context as parent.
            if (m_oPath.GetLeafAttributeId().GetAttributeIdEnum() ==
                AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            {
                SharedListOfValuesItemIdPtr poItem;
                oParent = FeatureIdWithContext(*m_oPath.GetWithoutLeafListOfValuesItemId(poItem));
            }
            else
                oParent = FeatureIdWithContext(*m_oPath.GetContext());
            GetHost().GetFeatureInfo(m_poParent, oParent, true);
        }
    }
    return m_poParent;
}

void FeatureInfo::AddDependant(const FeatureInfo& oDependant)
{
    // Paths are stored rather than records, so a dependant is not kept alive from here;
    // OnValueChanged looks up its record when needed. A path already listed is not added again,
    // which would mark it twice.
    for (const FeatureIdWithContext& oPath : m_voDependants)
        if (oPath.IsEqual(oDependant.m_oPath))
            return;
    m_voDependants.push_back(oDependant.m_oPath);
}

std::int64_t FeatureInfo::GetListItemIndex(const FeatureIdWithContext& oList) const
{
    const std::size_t uPosition = oList.GetNumberOfElements();
    // For a list path of two elements the item id must be element 2 of this path, so at least
    // three elements are needed. The list's own path, an unrelated path and a path with something
    // else at that place give -1, which no unsigned 32-bit item id can equal.
    if (m_oPath.GetNumberOfElements() <= uPosition || !m_oPath.StartsWith(oList))
        return -1;
    const AttributeId& oItem = m_oPath.GetElement(uPosition);
    if (oItem.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        return -1;
    return static_cast<const ListOfValuesItemId&>(oItem).GetItemIndex();
}

bool FeatureInfo::SetListItemId(const FeatureIdWithContext& oList, std::uint32_t uiItem)
{
    // Values, priorities and constraint sets move with the record to the new item id. Only what
    // was derived from the path is dropped below.
    if (GetListItemIndex(oList) < 0)
        return false;
    m_oPath.ChangeListOfValuesItemIdAt(oList.GetNumberOfElements(), ListOfValuesItemId(uiItem));
    // The links follow the path: cached ones would point at the records of
    // the old path, and two records that exchange their ids would keep each
    // other alive.
    m_uiRepresentative = TRI_UNASKED;
    m_poRepresentative = SharedPtr<FeatureInfo>();
    m_fParentFetched = false;
    m_poParent = SharedPtr<FeatureInfo>();
    m_uiManagedParent = TRI_UNASKED;
    return true;
}

// Constraint bookkeeping.

void FeatureInfo::RegisterConstraint(ConstraintMkII* poConstraint)
{
    // Duplicates are not filtered: a constraint registered twice is visited twice by
    // InvalidateCachedValue. The priorities form a set, so each appears once however many
    // constraints share it.
    m_vpoConstraints.push_back(poConstraint);
    m_oPriorities.insert(poConstraint->GetOptions().GetPriority());
}

void FeatureInfo::AnnounceChange(FeatureChangeEnum eChange)
{
    // The notification gets its own clone of the path, so a later SetListItemId on this record
    // does not alter what was announced.
    GetHost().NotifyFeatureChange(SharedSettingIdWithContextPtr(m_oPath.Clone().release()),
                                  FeatureChangeId(eChange));
}

void FeatureInfo::AddFeatureDisablingConstraint(const ConstraintMkII* poConstraint)
{
    // Only a real change of membership is announced; adding the same constraint again is silent.
    // The other add and remove methods below follow the same rule.
    if (m_oFeatureDisabling.insert(poConstraint).second)
        AnnounceChange(FEAT_CHANGE_STATE_CHANGED);
}

void FeatureInfo::RemoveFeatureDisablingConstraint(const ConstraintMkII* poConstraint)
{
    if (m_oFeatureDisabling.erase(poConstraint))
        AnnounceChange(FEAT_CHANGE_STATE_CHANGED);
}

void FeatureInfo::AddUnspecifiedDisablingConstraint(const ConstraintMkII* poConstraint)
{
    if (m_oUnspecifiedDisabling.insert(poConstraint).second)
        AnnounceChange(FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}

void FeatureInfo::RemoveUnspecifiedDisablingConstraint(const ConstraintMkII* poConstraint)
{
    if (m_oUnspecifiedDisabling.erase(poConstraint))
        AnnounceChange(FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}

void FeatureInfo::AddLightUnspecifiedConstraint(const ConstraintMkII* poConstraint)
{
    // Light constraints live in a set of their own but announce the same change, because
    // GetUnspecifiedInterpretedState reads both sets.
    if (m_oLightUnspecified.insert(poConstraint).second)
        AnnounceChange(FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}

void FeatureInfo::RemoveLightUnspecifiedConstraint(const ConstraintMkII* poConstraint)
{
    if (m_oLightUnspecified.erase(poConstraint))
        AnnounceChange(FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}

bool FeatureInfo::UpdateConstraintSet(ConstraintSet& oSet, const ConstraintMkII* poConstraint,
                                      bool fAdd, bool& fChanged)
{
    if (fAdd)
    {
        const bool fInserted = oSet.insert(poConstraint).second;
        // The result and fChanged can differ: adding a present member that has a message request
        // returns false but sets fChanged, so that its message can be shown again. On removal the
        // two are equal.
        fChanged = fInserted || poConstraint->GetOptions().GetConstraintMsgRequest().Get();
        return fInserted;
    }
    const bool fErased = oSet.erase(poConstraint) != 0;
    fChanged = fErased;
    return fErased;
}

void FeatureInfo::AddPostRunConstraint(const ConstraintMkII* poConstraint)
{
    m_oPostRun.insert(poConstraint);
}

void FeatureInfo::ReleasePostRunConstraints()
{
    // Takes the first member afresh in each round instead of iterating, since the virtual clearing
    // call may itself alter the set. Erasing by key stays valid even if the constraint has already
    // gone, and guarantees progress.
    while (!m_oPostRun.empty())
    {
        const ConstraintMkII* poConstraint = *m_oPostRun.begin();
        ClearCachedFeatureAndValueStates(poConstraint, false);
        m_oPostRun.erase(poConstraint);
    }
}

FeaturePriority FeatureInfo::GetLowestTriggerPriority(const ConstraintSet& oSet)
{
    // A candidate replaces the result when the result is higher than it.
    FeaturePriority oLowest;
    bool fFirst = true;
    for (const ConstraintMkII* poConstraint : oSet)
    {
        const FeaturePriority o = poConstraint->GetTrigger().GetLowestPriority();
        // fFirst makes the first trigger's priority the starting point, so the default-constructed
        // one is never compared. For an empty set that empty priority is the result.
        if (fFirst || FeaturePriority::IsHigherThan(oLowest, o))
        {
            oLowest = o;
            fFirst = false;
        }
    }
    return oLowest;
}

bool FeatureInfo::IsInTarget(const ConstraintMkII* poConstraint) const
{
    return poConstraint->DoesFeatureParticipate(m_oPath) == FEATURE_IN_TARGET;
}

// Evaluation helpers.

std::int32_t FeatureInfo::EvaluateUnspecifiedComparison(tagComparisonEnum eComparison,
                                                        const SharedPtr<AttributeValue>& poValue,
                                                        const ConditionOptions& oOptions)
{
    const bool fSpecified = IsValueSpecified();
    FeatureInfo* poJob = m_poJobLevel.Get();
    const auto poT = oOptions.GetTreatmentOfUnspecified();
    // Conditions may leave both treatments open. By default an unspecified value does not satisfy
    // the condition, and the job-level value is used.
    const std::int32_t iT = poT.Get() ? *poT : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    const auto poSp = oOptions.GetTreatmentOfUnspecifiedInSpecialPages();
    const std::int32_t iSp = poSp.Get() ? *poSp : ConditionOptions::USE_JOB_LEVEL_VALUE;
    const bool fOption = poValue.Get() && poValue->GetAttributeValueType() == AVTE_OPTION;
    if (!fOption)
    {
        // CMP_NOT_DECIDED hands the comparison back to the caller, since there is a value to
        // compare, either here or at job level. With neither, the treatment of unspecified
        // decides: OR_VALUE_IS_UNSPECIFIED gives CMP_TRUE, anything else CMP_FALSE.
        if (fSpecified)
            return CMP_NOT_DECIDED;
        if (poJob && iSp == 0 && poJob->IsValueSpecified())
            return CMP_NOT_DECIDED;
        return iT == ConditionOptions::OR_VALUE_IS_UNSPECIFIED ? CMP_TRUE : CMP_FALSE;
    }
    // From here on only a comparison with the unspecified option itself is answered; any other
    // option goes back to the caller undecided.
    if (static_cast<const OptionValue&>(*poValue)
            .GetValueIdValueIncludeUnspecified()
            .GetValueEnum() != VAL_UNSPECIFIED)
        return CMP_NOT_DECIDED;
    const bool fFixed = IsImmutable();
    if (eComparison == EQUAL_TO)
    {
        if (fSpecified)
            return fFixed ? CMP_FALSE_FIXED : CMP_FALSE;
        // Without a job-level record in play, an unspecified feature equals unspecified. Otherwise
        // the job level decides: a value there makes the comparison false, and none makes it true
        // by job level. The fixed variants mark answers of an immutable feature.
        if (!poJob || iSp != 0)
            return fFixed ? CMP_TRUE_FIXED : CMP_TRUE;
        return poJob->IsValueSpecified() ? CMP_FALSE : CMP_TRUE_BY_JOB_LEVEL;
    }
    if (eComparison == NOT_EQUAL_TO)
    {
        if (fSpecified)
            return fFixed ? CMP_TRUE_FIXED : CMP_TRUE;
        // Here the treatment of unspecified, not the one for special pages, lets the job-level
        // value in. An unspecified feature then differs from unspecified because the job supplies
        // a value.
        if (poJob && iT == ConditionOptions::OR_VALUE_IS_UNSPECIFIED && poJob->IsValueSpecified())
            return CMP_TRUE_BY_JOB_LEVEL;
        return fFixed ? CMP_FALSE_FIXED : CMP_FALSE;
    }
    return CMP_TRUE;
}

tagComparisonEnum FeatureInfo::GetInverseComparisonEnum(tagComparisonEnum e)
{
    // Each pair maps both ways, so applying the inverse twice gives the start again. The boundary
    // changes sides: the inverse of x < 5 is x >= 5, not x > 5.
    switch (e)
    {
        case EQUAL_TO:
            return NOT_EQUAL_TO;
        case NOT_EQUAL_TO:
            return EQUAL_TO;
        case LESS_THAN:
            return GREATER_THAN_OR_EQUAL_TO;
        case GREATER_THAN:
            return LESS_THAN_OR_EQUAL_TO;
        case LESS_THAN_OR_EQUAL_TO:
            return GREATER_THAN;
        case GREATER_THAN_OR_EQUAL_TO:
            return LESS_THAN;
        case EQUAL_TO_INVERSE_OF:
            return NOT_EQUAL_TO_INVERSE_OF;
        case NOT_EQUAL_TO_INVERSE_OF:
            return EQUAL_TO_INVERSE_OF;
        case CONTAINS:
            return DOES_NOT_CONTAIN;
        case DOES_NOT_CONTAIN:
            return CONTAINS;
        default:
            return e;
    }
}

// Interpreted states.

void FeatureInfo::AppendText(CVString& sText, const CVString& sAdd)
{
    // The test looks for a substring, not for a whole paragraph: after "Tray 2 is empty", adding
    // "Tray 2" changes nothing.
    if (sAdd.GetLength() == 0 || (sText.GetLength() > 0 && sText.Find(sAdd.GetString()) >= 0))
        return;
    if (sText.GetLength() > 0)
        sText += CVString(u"\n\n");
    sText += sAdd;
}

SharedPtr<InterpretedState> FeatureInfo::GetFeatureInterpretedState()
{
    // An unsupported feature is disabled, cleared and hidden at once, and its constraints are not
    // consulted, so no texts appear.
    if (!IsFeatureSupported())
        return SharedPtr<InterpretedState>(
            new InterpretedState(true, true, true, CVString(), CVString(), 0));
    // The flags are only ever raised, so the effects of several constraints add up: one that hides
    // and one that clears give a feature that is disabled, hidden and cleared.
    bool fDisabled = false, fHidden = false, fCleared = false;
    CVString sInfo;
    MsgRequestMap oRequests;
    for (const ConstraintMkII* poConstraint : m_oFeatureDisabling)
    {
        const ConstraintMkIIOptions& oOptions = poConstraint->GetOptions();
        switch (oOptions.GetDisableBehaviorEnum())
        {
            case ConstraintMkIIOptions::DBE_DISABLE_VALUES_ONLY:
            case ConstraintMkIIOptions::DBE_DISABLE_CONTROLS:
                fDisabled = true;
                break;
            case ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE:
                fDisabled = fHidden = true;
                break;
            case ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR:
                fDisabled = fCleared = true;
                break;
            default:
                break;
        }
        // Requests are grouped by message type. A multimap keeps equal keys in insertion order, so
        // within a type they follow the constraint numbers. This also runs for behaviours that
        // raise no flag above.
        if (oOptions.GetConstraintMsgRequest().Get())
            oRequests.emplace(oOptions.GetConstraintMsgRequest()->GetConstraintMsgTypeEnum(),
                              oOptions.GetConstraintMsgRequest());
        if (oOptions.GetInfoBtnMsgId() != 0)
            AppendText(sInfo, TextResourceLoader::LoadStringW(oOptions.GetInfoBtnMsgId()));
    }
    CVString sCbr, sExtra;
    CombineConstraintMessages(oRequests, sCbr, sExtra);
    sInfo += sExtra;
    return SharedPtr<InterpretedState>(
        new InterpretedState(fDisabled, fCleared, fHidden, sInfo, sCbr, 0));
}

SharedPtr<InterpretedState> FeatureInfo::GetUnspecifiedInterpretedState()
{
    bool fDisabled = false;
    CVString sInfo;
    MsgRequestMap oRequests;
    // Both sets are read as one, the disabling constraints first. The result can only disable the
    // unspecified choice; cleared and hidden are passed as false below.
    for (const ConstraintSet* poSet : {&m_oUnspecifiedDisabling, &m_oLightUnspecified})
        for (const ConstraintMkII* poConstraint : *poSet)
        {
            // A constraint that disables nothing leaves the unspecified
            // choice as it is: no disabling and no texts.
            const ConstraintMkIIOptions& oOptions = poConstraint->GetOptions();
            if (oOptions.GetDisableBehaviorEnum() == ConstraintMkIIOptions::DBE_DISABLE_NOTHING)
                continue;
            fDisabled = true;
            if (oOptions.GetConstraintMsgRequest().Get())
                oRequests.emplace(oOptions.GetConstraintMsgRequest()->GetConstraintMsgTypeEnum(),
                                  oOptions.GetConstraintMsgRequest());
            if (oOptions.GetInfoBtnMsgId() != 0)
                AppendText(sInfo, TextResourceLoader::LoadStringW(oOptions.GetInfoBtnMsgId()));
        }
    CVString sCbr, sExtra;
    CombineConstraintMessages(oRequests, sCbr, sExtra);
    sInfo += sExtra;
    return SharedPtr<InterpretedState>(
        new InterpretedState(fDisabled, false, false, sInfo, sCbr, 0));
}

void FeatureInfo::CombineConstraintMessages(const MsgRequestMap& oRequests, CVString& sCbrText,
                                            CVString& sOtherText) const
{
    // The header has no increment because the inner loop moves the iterator past a whole run of
    // one type. That is also why a type without a generator can simply be skipped without looping
    // forever.
    for (auto it = oRequests.begin(); it != oRequests.end();)
    {
        const std::int32_t iType = it->first;
        std::vector<SharedPtr<IConstraintMsgRequest>> vpoRun;
        for (; it != oRequests.end() && it->first == iType; ++it)
            vpoRun.push_back(it->second);
        const SharedPtr<IConstraintMsgGenerator> poGenerator =
            m_poEngine->GetConstraintMsgGenerator(
                static_cast<IConstraintMsgGenerator::ConstraintMsgTypeEnum>(iType));
        if (!poGenerator.Get())
            continue;
        // Requests of types 0, 0 and 3 lead to two generator calls: the first gets two requests
        // and fills sCbrText, the second gets one and fills sOtherText. All types other than 0
        // share that second text, separated by two line feeds.
        CVString& sText = iType == 0 ? sCbrText : sOtherText;
        if (sText.GetLength() > 0)
            sText += CVString(u"\n\n");
        sText += poGenerator->GenerateMessage(vpoRun);
    }
}

bool FeatureInfo::IsTriggerReleased(const ConstraintMkII* poConstraint)
{
    // The trigger is evaluated anew on each call rather than read from a stored state. Any state
    // not listed below, such as true by job-level value, counts as still holding.
    const ConditionStateEnum e = poConstraint->GetTrigger().EvaluateCondition();
    return e == CONDITION_FALSE || e == CONDITION_ALWAYS_FALSE || e == CONDITION_NOT_APPLICABLE;
}

void FeatureInfo::AnnounceOptionsStateChanged()
{
    GetHost().NotifyFeatureChange(
        SharedSettingIdWithContextPtr(GetFeatureIdWithContext().Clone().release()),
        FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED));
}
