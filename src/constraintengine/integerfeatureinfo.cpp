// IntegerFeatureInfo: numbers compared in 64 bits, candidates classified
// against the supported intervals and the restrictions in force, the
// interval search for a value and the narrowing of the supported range.
#include "constraintengine/integerfeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"

#include <algorithm>
#include <limits>

using namespace DataModelIds;

namespace
{

// The 32-bit limits are held in 64 bits so that they mix with interval bounds in std::min and
// std::max, and so that a step of one past either limit does not overflow.
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

bool IsInteger(const AttributeValue* po)
{
    // An unspecified value fails this test even when its type is integer, so callers have to deal
    // with unspecified values separately. Null is accepted and gives false.
    return po && po->GetAttributeValueType() == AVTE_INTEGER && po->IsSpecified();
}

bool IsRange(const AttributeValue* po)
{
    return po && po->GetAttributeValueType() == AVTE_RANGEOFINTEGER && po->IsSpecified();
}

std::int64_t NumberOf(const AttributeValue& o)
{
    // The cast is unchecked: the value must have passed IsInteger first.
    return static_cast<const IntegerValue&>(o).GetValue();
}

const RangeOfIntegerValue& RangeOf(const AttributeValue& o)
{
    // The cast is unchecked here too, so IsRange has to hold for the value. The result refers into
    // the argument and lives no longer than it does.
    return static_cast<const RangeOfIntegerValue&>(o);
}

bool IsInRange(const AttributeValue& oRange, std::int64_t i)
{
    // Both bounds belong to the range: 3..8 holds 3 and 8.
    return RangeOf(oRange).GetLowerBound() <= i && i <= RangeOf(oRange).GetUpperBound();
}

/// The number a specified candidate stands for (a range by its lower bound).
bool CandidateNumber(const AttributeValue* po, std::int64_t& i)
{
    // On false, `i` keeps what the caller put there. A range of 3..8 is read as 3, the same number
    // NormalizeValue turns it into.
    if (IsInteger(po))
        i = NumberOf(*po);
    else if (IsRange(po))
        i = RangeOf(*po).GetLowerBound();
    else
        return false;
    return true;
}

}  // namespace

IntegerFeatureInfo::IntegerFeatureInfo(const FeatureIdWithContext& oPath,
                                       ConstraintEngineMkII* poEngine)
    : RangeFeatureInfo(FIK_INTEGER, oPath, poEngine)
{
}

IntegerFeatureInfo::~IntegerFeatureInfo() = default;

// The value tests of the range base.

bool IntegerFeatureInfo::ReadCandidate(const AttributeValue* po, std::int64_t& v)
{
    return CandidateNumber(po, v);
}

bool IntegerFeatureInfo::IsSingleValue(const AttributeValue* po)
{
    return IsInteger(po);
}

bool IntegerFeatureInfo::IsRangeValue(const AttributeValue* po)
{
    return IsRange(po);
}

bool IntegerFeatureInfo::IsInRangeValue(const AttributeValue& oRange, const std::int64_t& v)
{
    // `oRange` must have passed IsRangeValue, since its bounds are read through an unchecked cast.
    return IsInRange(oRange, v);
}

bool IntegerFeatureInfo::CompareWithValue(const std::int64_t& v, tagComparisonEnum e,
                                          const AttributeValue& oValue)
{
    // `oValue` must be a specified single number, because NumberOf casts without looking at the
    // type.
    return CompareIntegers(v, e, NumberOf(oValue));
}

bool IntegerFeatureInfo::IsSupported(const std::int64_t& v)
{
    return IsInSupportedRanges(v);
}

// Caches.

const std::vector<RangeOfInteger>& IntegerFeatureInfo::GetSupportedRanges()
{
    // The test is on the pointer and not on the content, so an empty answer from the host is
    // cached as well and not asked for again.
    if (!m_poSupportedRanges.Get())
    {
        m_poSupportedRanges =
            SharedPtr<std::vector<RangeOfInteger>>(new std::vector<RangeOfInteger>());
        GetHost().GetIntegerRanges(GetFeatureIdWithContext(), *m_poSupportedRanges);
    }
    // The reference points into the cache. Do not keep it across ResetCapabilityCaches or
    // ApplyRangeCapability, which both let go of the vector.
    return *m_poSupportedRanges;
}

std::int32_t IntegerFeatureInfo::GetCurrentInteger()
{
    // A feature with no specified number is cached as 0, so a caller cannot tell that case from a
    // real 0 and must check for a specified value itself where it matters.
    if (!m_poCurrentInteger.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        std::int64_t i = 0;
        if (!poValue.Get() || !CandidateNumber(poValue.Get(), i))
            i = 0;
        m_poCurrentInteger =
            SharedPtr<std::int32_t>(new std::int32_t(static_cast<std::int32_t>(i)));
    }
    return *m_poCurrentInteger;
}

void IntegerFeatureInfo::InvalidateCachedValue()
{
    // The number is derived from the feature's value, so it has to go whenever the base drops its
    // cached value; otherwise comparisons would go on using the old number.
    m_poCurrentInteger = SharedPtr<std::int32_t>();
    ValueBaseFeatureInfo::InvalidateCachedValue();
}

void IntegerFeatureInfo::ResetCapabilityCaches()
{
    // The next call of GetSupportedRanges asks the host again.
    m_poSupportedRanges = SharedPtr<std::vector<RangeOfInteger>>();
    ValueBaseFeatureInfo::ResetCapabilityCaches();
}

bool IntegerFeatureInfo::IsInSupportedRanges(std::int64_t i)
{
    const std::vector<RangeOfInteger>& vo = GetSupportedRanges();
    // No ranges means no limit, so every number passes. Otherwise one range that holds the number
    // is enough.
    if (vo.empty())
        return true;
    for (const RangeOfInteger& o : vo)
        if (o.GetLowerBound() <= i && i <= o.GetUpperBound())
            return true;
    return false;
}

bool IntegerFeatureInfo::IsFixedValue(std::int64_t i)
{
    // An immutable feature counts as fixed whatever `i` is.
    if (IsImmutable())
        return true;
    // Otherwise the number is fixed only when the capabilities leave it alone, as 5 is with the
    // single range 5..5. Without ranges, or with several, nothing is fixed.
    const std::vector<RangeOfInteger>& vo = GetSupportedRanges();
    return vo.size() == 1 && vo[0].GetLowerBound() == i && vo[0].GetUpperBound() == i;
}

// Comparisons.

bool IntegerFeatureInfo::CompareIntegers(std::int64_t iA, tagComparisonEnum eComparison,
                                         std::int64_t iB)
{
    switch (eComparison)
    {
        case EQUAL_TO:
            return iA == iB;
        case NOT_EQUAL_TO:
            return iA != iB;
        case LESS_THAN:
            return iA < iB;
        case GREATER_THAN:
            return iA > iB;
        case LESS_THAN_OR_EQUAL_TO:
            return iA <= iB;
        case GREATER_THAN_OR_EQUAL_TO:
            return iA >= iB;
        // A comparison outside the six above counts as holding. Callers for which that would be a
        // wrong yes test the comparison first.
        default:
            return true;
    }
}

std::int32_t IntegerFeatureInfo::EvaluateComparison(tagComparisonEnum eComparison,
                                                    const SharedPtr<AttributeValue>& poValue,
                                                    const ConditionOptions& oOptions)
{
    // This has to come first: further down, a feature without a specified value would be compared
    // as if it were 0.
    const std::int32_t iPre = EvaluateUnspecifiedComparison(eComparison, poValue, oOptions);
    if (iPre != CMP_NOT_DECIDED)
        return iPre;
    const bool fJobLevel = UsesJobLevelValue(oOptions);
    // The cast relies on the job-level state of a number feature being an IntegerFeatureInfo too.
    const std::int64_t iCurrent =
        fJobLevel ? static_cast<IntegerFeatureInfo&>(*GetJobLevelFeatureInfo()).GetCurrentInteger()
                  : GetCurrentInteger();
    bool fHolds = false;
    if (IsRange(poValue.Get()))
    {
        // Against a range only "inside" and "outside" have a meaning. An ordering comparison is
        // answered with true, so it never counts as violated.
        if (eComparison == EQUAL_TO)
            fHolds = IsInRange(*poValue, iCurrent);
        else if (eComparison == NOT_EQUAL_TO)
            fHolds = !IsInRange(*poValue, iCurrent);
        else
            return CMP_TRUE;
    }
    else if (IsInteger(poValue.Get()))
    {
        // Negated in 64 bits: the negation of the least 32-bit number has no
        // 32-bit form.
        const std::int64_t iValue = NumberOf(*poValue);
        // The inverse comparisons are answered here directly, without ComparisonAnswer: a current
        // 5 equals the inverse of -5.
        if (eComparison == EQUAL_TO_INVERSE_OF)
            return iCurrent == -iValue ? CMP_TRUE : CMP_FALSE;
        if (eComparison == NOT_EQUAL_TO_INVERSE_OF)
            return iCurrent != -iValue ? CMP_TRUE : CMP_FALSE;
        // This depends on the six plain comparisons lying between these two enumerators. Anything
        // else is answered as true.
        if (eComparison < EQUAL_TO || eComparison > GREATER_THAN_OR_EQUAL_TO)
            return CMP_TRUE;
        fHolds = CompareIntegers(iCurrent, eComparison, iValue);
    }
    else
        return CMP_TRUE;
    // Whether the number is fixed matters only when the comparison holds, so the supported ranges
    // are not consulted for one that fails.
    return ComparisonAnswer(fHolds, fJobLevel, fHolds && IsFixedValue(iCurrent));
}

std::int32_t IntegerFeatureInfo::GetRestrictionLevel(std::int64_t i)
{
    // The order decides the answer: a number disabled in both maps reports 1, and 2 is left for
    // those that only the default restrictions disable.
    if (IsDisabledByMap(i, m_mapRestrictedValues))
        return 1;
    return IsDisabledByMap(i, m_mapDefaultRestrictedValues) ? 2 : 0;
}

bool IntegerFeatureInfo::IsCurrentValueOtherwisePreferred(const ConstraintMkII* poConstraint)
{
    const std::int64_t iCurrent = GetCurrentInteger();
    // Looks for one preference, from a constraint other than the given one, that the current
    // number already meets. Preferences for an unspecified value are passed over.
    for (const auto& oEntry : m_mapPreferredValues)
    {
        const AttributeValue* po = oEntry.second.poValue.Get();
        const tagComparisonEnum e = oEntry.second.eComparison;
        if (oEntry.first == poConstraint || IsUnspecifiedValue(po))
            continue;
        // The bounds on the comparison are needed because CompareIntegers answers true for those
        // it does not know, which would make such an entry look like a met preference.
        if (IsInteger(po) && e >= EQUAL_TO && e <= GREATER_THAN_OR_EQUAL_TO &&
            CompareIntegers(iCurrent, e, NumberOf(*po)))
            return true;
        if (IsRange(po) && ((e == EQUAL_TO && IsInRange(*po, iCurrent)) ||
                            (e == NOT_EQUAL_TO && !IsInRange(*po, iCurrent))))
            return true;
    }
    return false;
}

void IntegerFeatureInfo::NormalizeValue(SharedPtr<AttributeValue>& poValue)
{
    // Only a specified range is replaced, 3..8 by 3 for example; single numbers, unspecified
    // values and null stay as they are.
    if (IsRange(poValue.Get()))
        poValue = SharedPtr<AttributeValue>(new IntegerValue(RangeOf(*poValue).GetLowerBound()));
}

// The search.

void IntegerFeatureInfo::NarrowIntervals(std::vector<Interval>& voList,
                                         const ConstrainedValue& oEntry)
{
    const AttributeValue* po = oEntry.poValue.Get();
    const tagComparisonEnum e = oEntry.eComparison;
    if (IsUnspecifiedValue(po))
    {
        // No number can meet a demand to be unspecified, so no candidates remain. Any other
        // comparison with an unspecified value leaves all of them.
        if (e == EQUAL_TO)
            voList.clear();
        return;
    }
    std::vector<Interval> voOut;
    if (IsRange(po))
    {
        const std::int64_t iLo = RangeOf(*po).GetLowerBound(), iHi = RangeOf(*po).GetUpperBound();
        // Ordering comparisons with a range do not narrow anything; the list stays as it was.
        if (e != EQUAL_TO && e != NOT_EQUAL_TO)
            return;
        for (const Interval& o : voList)
        {
            // Two closed intervals overlap when each starts no later than the other ends.
            const bool fMeets = o.iLower <= iHi && iLo <= o.iUpper;
            if (e == EQUAL_TO)
            {
                // Keeps the common part: 1..10 with a demand for 5..20 becomes 5..10.
                if (fMeets)
                    voOut.push_back({std::max(o.iLower, iLo), std::min(o.iUpper, iHi)});
                continue;
            }
            if (!fMeets)
                voOut.push_back(o);
            else if (o.iLower < iLo && o.iUpper > iHi)
            {
                // The excluded range lies strictly inside and splits the interval, upper part
                // first, which steers PickInteger: 1..10 without 4..6 gives 7..10 and then 1..3,
                // so 7 is picked. An interval that the range covers matches none of these branches
                // and drops out.
                voOut.push_back({iHi + 1, o.iUpper});
                voOut.push_back({o.iLower, iLo - 1});
            }
            else if (o.iLower < iLo)
                voOut.push_back({o.iLower, iLo - 1});
            else if (o.iUpper > iHi)
                voOut.push_back({iHi + 1, o.iUpper});
        }
        voList.swap(voOut);
        return;
    }
    if (!IsInteger(po))
        return;
    const std::int64_t v = NumberOf(*po);
    // Upper parts split off by NOT_EQUAL_TO are gathered apart, so that they can be put before
    // everything else at the end.
    std::vector<Interval> voFront;
    for (const Interval& o : voList)
    {
        switch (e)
        {
            case EQUAL_TO:
                if (o.iLower <= v && v <= o.iUpper)
                    voOut.push_back({v, v});
                break;
            case NOT_EQUAL_TO:
                if (v < o.iLower || v > o.iUpper)
                    voOut.push_back(o);
                else if (o.iLower < v && v < o.iUpper)
                {
                    // With 5 excluded, 1..10 leaves 1..4 in place and sends 6..10 to the front.
                    // When the number sits on an end, the interval just loses that end, and a
                    // one-number interval disappears.
                    voOut.push_back({o.iLower, v - 1});
                    voFront.push_back({v + 1, o.iUpper});
                }
                else if (o.iLower < o.iUpper)
                    voOut.push_back(o.iLower == v ? Interval{v + 1, o.iUpper}
                                                  : Interval{o.iLower, v - 1});
                break;
            case LESS_THAN:
                // The test keeps empty intervals out of the list: one that starts at or above `v`
                // has no number below it. The three cases that follow guard in the same way.
                if (o.iLower < v)
                    voOut.push_back({o.iLower, std::min(o.iUpper, v - 1)});
                break;
            case GREATER_THAN:
                if (o.iUpper > v)
                    voOut.push_back({std::max(o.iLower, v + 1), o.iUpper});
                break;
            case LESS_THAN_OR_EQUAL_TO:
                if (o.iLower <= v)
                    voOut.push_back({o.iLower, std::min(o.iUpper, v)});
                break;
            case GREATER_THAN_OR_EQUAL_TO:
                if (o.iUpper >= v)
                    voOut.push_back({std::max(o.iLower, v), o.iUpper});
                break;
            default:
                // An unknown comparison restricts nothing.
                voOut.push_back(o);
                break;
        }
    }
    // Split-off upper parts go to the front, the latest split first.
    std::reverse(voFront.begin(), voFront.end());
    // The order is part of the result, because PickInteger reads only the first interval: 1..10
    // and 20..30 without 5 become 6..10, 1..4, 20..30.
    voFront.insert(voFront.end(), voOut.begin(), voOut.end());
    voList.swap(voFront);
}

std::int32_t IntegerFeatureInfo::PickInteger(const std::vector<Interval>& voList)
{
    // The list must not be empty; TryFallbackValues checks that before each call.
    const Interval& o = voList.front();
    if (o.iLower <= 0 && 0 <= o.iUpper)
        return 0;
    // An interval open towards the bottom would otherwise give the least 32-bit number: up to -5
    // it gives -5, while 6..10 gives 6. The cast fits because narrowing only ever shrinks the
    // starting intervals.
    return static_cast<std::int32_t>(o.iLower == kMin ? o.iUpper : o.iLower);
}

std::int32_t IntegerFeatureInfo::TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                                   tagComparisonEnum eComparison,
                                                   const ConditionOptions&,
                                                   SharedPtr<AttributeValue>& poFound,
                                                   bool fWithDefaultRestrictions)
{
    const auto fnStart = [this]
    {
        // Each search needs a fresh list, since NarrowIntervals changes the one it is given.
        // Without supported ranges the whole 32-bit range is open.
        std::vector<Interval> vo;
        for (const RangeOfInteger& o : GetSupportedRanges())
            vo.push_back({o.GetLowerBound(), o.GetUpperBound()});
        if (vo.empty())
            vo.push_back({kMin, kMax});
        return vo;
    };
    const ConstrainedValue oCondition{eComparison, poValue};
    std::vector<Interval> voList = fnStart();
    // First search: the number must satisfy the restrictions and the condition. With 1..10
    // supported, 3 excluded and the condition "less than 5", the list goes from 4..10, 1..2 to
    // 4..4, 1..2, and 4 is found.
    for (const auto& oEntry : m_mapRestrictedValues)
        NarrowIntervals(voList, oEntry.second);
    if (fWithDefaultRestrictions)
        for (const auto& oEntry : m_mapDefaultRestrictedValues)
            NarrowIntervals(voList, oEntry.second);
    NarrowIntervals(voList, oCondition);
    if (!voList.empty())
    {
        poFound = SharedPtr<AttributeValue>(new IntegerValue(PickInteger(voList)));
        return SEARCH_FOUND;
    }
    // Second search: the restrictions are left out and only the supported ranges and the condition
    // count. If 3 is excluded but the condition demands 3, it is found here, and the result tells
    // the caller that restrictions are still broken.
    voList = fnStart();
    NarrowIntervals(voList, oCondition);
    // `poFound` is left untouched when nothing is found.
    if (voList.empty())
        return SEARCH_NONE;
    poFound = SharedPtr<AttributeValue>(new IntegerValue(PickInteger(voList)));
    return SEARCH_MEETS_CONDITION_ONLY;
}

void IntegerFeatureInfo::RecordUnspecifiedPreviousValue()
{
    SharedPtr<AttributeValue> poPrevious(new IntegerValue(0));
    // The 0 only gives the recorded value its integer type; it has to be marked unspecified before
    // it is recorded, or it would be taken for a real 0.
    poPrevious->SetIsSpecified(false);
    RecordPreviousValue(poPrevious);
}

// Capabilities.

bool IntegerFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& poValue)
{
    // Leaving the feature out is possible only while it is not required, and the unspecified value
    // must be null or of one of these three kinds.
    if (IsUnspecifiedValue(poValue.Get()))
        return (!poValue.Get() || poValue->GetAttributeValueType() == AVTE_INTEGER ||
                poValue->GetAttributeValueType() == AVTE_RANGEOFINTEGER ||
                poValue->GetAttributeValueType() == AVTE_OPTION) &&
               !IsFeatureRequired();
    if (IsInteger(poValue.Get()))
        return IsInSupportedRanges(NumberOf(*poValue));
    if (IsRange(poValue.Get()))
    {
        const std::vector<RangeOfInteger>& vo = GetSupportedRanges();
        if (vo.empty())
            return true;
        // An overlap is enough: 5..20 counts as supported when 1..10 is, although 11..20 is not.
        for (const RangeOfInteger& o : vo)
            if (o.GetLowerBound() <= RangeOf(*poValue).GetUpperBound() &&
                RangeOf(*poValue).GetLowerBound() <= o.GetUpperBound())
                return true;
    }
    return false;
}

bool IntegerFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum eComparison,
                                                  const SharedPtr<AttributeValue>& poValue,
                                                  const ConditionOptions&)
{
    const std::vector<RangeOfInteger>& vo = GetSupportedRanges();
    // Without ranges there is no limit, and this answer comes before the check for an unspecified
    // value.
    if (vo.empty())
        return true;
    // To be unspecified is possible only for a feature that is not required, to be specified is
    // always possible, and an ordering comparison with no number cannot be met.
    if (IsUnspecifiedValue(poValue.Get()))
        return eComparison == EQUAL_TO ? !IsFeatureRequired() : eComparison == NOT_EQUAL_TO;
    if (IsRange(poValue.Get()))
    {
        if (eComparison == EQUAL_TO)
            return true;
        if (eComparison != NOT_EQUAL_TO)
            return false;
        std::int64_t iLo = RangeOf(*poValue).GetLowerBound(),
                     iHi = RangeOf(*poValue).GetUpperBound();
        for (const RangeOfInteger& o : vo)
        {
            iLo = std::max<std::int64_t>(iLo, o.GetLowerBound());
            iHi = std::min<std::int64_t>(iHi, o.GetUpperBound());
            if (iLo > iHi)
                return false;
        }
        return true;
    }
    if (!IsInteger(poValue.Get()))
        return true;
    const std::int64_t v = NumberOf(*poValue);
    std::int64_t iLeast = 1000000, iGreatest = -1000000;
    for (const RangeOfInteger& o : vo)
    {
        iLeast = std::min<std::int64_t>(iLeast, o.GetLowerBound());
        iGreatest = std::max<std::int64_t>(iGreatest, o.GetUpperBound());
    }
    switch (eComparison)
    {
        case EQUAL_TO:
            return IsInSupportedRanges(v);
        case NOT_EQUAL_TO:
        {
            if (!IsFeatureRequired() || !IsInSupportedRanges(v))
                return true;
            // The feature is required and supports `v`, so some other number must be available. A
            // range that is not exactly `v`..`v` has one.
            for (const RangeOfInteger& o : vo)
                if (o.GetLowerBound() != v || o.GetUpperBound() != v)
                    return true;
            return false;
        }
        // The ordering cases need only the outermost bounds, whatever gaps lie between the ranges:
        // with 1..10 and 20..30, "less than 1" fails and "greater than 29" can be met.
        case LESS_THAN:
            return iLeast < v;
        case GREATER_THAN:
            return iGreatest > v;
        case LESS_THAN_OR_EQUAL_TO:
            return iLeast <= v;
        case GREATER_THAN_OR_EQUAL_TO:
            return iGreatest >= v;
        default:
            return true;
    }
}

void IntegerFeatureInfo::ApplyRangeCapability(tagComparisonEnum eComparison,
                                              const AttributeValue& oValue)
{
    const std::vector<RangeOfInteger>& vo = GetSupportedRanges();
    // Several ranges give no bounds to work from.
    if (vo.size() > 1)
        return;
    // With no range reported, the narrowing starts from the full 32-bit range, so the first
    // constraint can create a limit.
    const std::int64_t iL = vo.empty() ? kMin : vo[0].GetLowerBound();
    const std::int64_t iU = vo.empty() ? kMax : vo[0].GetUpperBound();
    std::int64_t iA = 0, iB = 0;
    // A single number is treated as a range with equal ends, so the code below serves both.
    if (IsInteger(&oValue))
        iA = iB = NumberOf(oValue);
    else if (IsRange(&oValue))
    {
        iA = RangeOf(oValue).GetLowerBound();
        iB = RangeOf(oValue).GetUpperBound();
    }
    else
        return;
    std::int64_t iNewL = iL, iNewU = iU;
    // From 1..10, a demand for 5..20 leaves 5..10, excluding 1..3 leaves 4..10, and excluding
    // 8..12 leaves 1..7.
    if (eComparison == EQUAL_TO)
    {
        if (IsInteger(&oValue))
        {
            if (iA < iL || iA > iU)
                return;
        }
        iNewL = std::max(iL, iA);
        iNewU = std::min(iU, iB);
    }
    else if (eComparison == NOT_EQUAL_TO)
    {
        // An excluded number or range that touches one end moves that end
        // past it; one inside the range or covering it changes nothing.
        if (iA <= iL && iB >= iL && iB < iU)
            iNewL = iB + 1;
        else if (iB >= iU && iA <= iU && iA > iL)
            iNewU = iA - 1;
        else
            return;
    }
    else
        return;
    // Nothing is passed on when the range stays the same or would become empty, as when 20..30 is
    // demanded of 1..10; the old range then remains in force.
    if ((iNewL == iL && iNewU == iU) || iNewL > iNewU)
        return;
    GetHost().AddIntegerRangeCapability(GetFeatureIdWithContext(), static_cast<int>(iNewL),
                                        static_cast<int>(iNewU));
    // The host now holds a narrower range, so the cached copy is dropped and the next query reads
    // it anew. This has to come last, because `vo` refers into the cached vector.
    m_poSupportedRanges = SharedPtr<std::vector<RangeOfInteger>>();
}
