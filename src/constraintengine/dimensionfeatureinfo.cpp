// DimensionFeatureInfo: lengths compared to the nearest whole unit of the
// value compared against, candidates classified against the supported range
// and the restrictions in force, the window search and the narrowing of the
// supported range in whole millimetres.
#include "constraintengine/dimensionfeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"

#include <cmath>

using namespace DataModelIds;

namespace
{

// Tolerance given to Dimension::IsEquivalent, a little under half of whichever unit the caller
// passes along.
constexpr double kThreshold = 0.499999;
// Used where no compared value supplies a unit, and throughout the preference checks and the
// narrowing of the supported range.
constexpr Dimension::UnitsEnum kMillimetres = Dimension::UNITS_MILLIMETERS;

// Null and unspecified values both answer false, so a true result is enough to allow the cast in
// LengthOf.
bool IsLength(const AttributeValue* po)
{
    return po && po->GetAttributeValueType() == AVTE_DIMENSION && po->IsSpecified();
}

bool IsRange(const AttributeValue* po)
{
    return po && po->GetAttributeValueType() == AVTE_RANGEOFDIMENSION && po->IsSpecified();
}

Dimension LengthOf(const AttributeValue& o)
{
    return static_cast<const DimensionValue&>(o).GetDimensionValue();
}

// Casts without checking; callers have to establish with IsRange that the value is a range.
RangeOfDimension RangeOf(const AttributeValue& o)
{
    const auto& oRange = static_cast<const RangeOfDimensionValue&>(o);
    return RangeOfDimension(oRange.GetLowerBound(), oRange.GetUpperBound());
}

// A range counts as its lower bound, so 100 to 200 mm reads as 100 mm. The output is left
// untouched when false is returned.
bool CandidateLength(const AttributeValue* po, Dimension& o)
{
    if (IsLength(po))
        o = LengthOf(*po);
    else if (IsRange(po))
        o = static_cast<const RangeOfDimensionValue&>(*po).GetLowerBound();
    else
        return false;
    return true;
}

/// One whole unit of `eUnit` away from `o` (rounded to the unit first).
Dimension Step(const Dimension& o, Dimension::UnitsEnum eUnit, int iSteps)
{
    // Rounding first keeps the result on a whole unit: from 10.4 mm one step up gives 11 and one
    // step down gives 9, not 11.4 and 9.4.
    return Dimension(std::round(o.GetDoubleValue(eUnit)) + iSteps, eUnit);
}

bool Equivalent(const Dimension& oA, const Dimension& oB, Dimension::UnitsEnum eUnit)
{
    return Dimension::IsEquivalent(oA, oB, eUnit, 0, kThreshold);
}

}  // namespace

DimensionFeatureInfo::DimensionFeatureInfo(const FeatureIdWithContext& oPath,
                                           ConstraintEngineMkII* poEngine)
    : RangeFeatureInfo(FIK_DIMENSION, oPath, poEngine)
{
}

DimensionFeatureInfo::~DimensionFeatureInfo() = default;

// The value tests of the range base.

bool DimensionFeatureInfo::ReadCandidate(const AttributeValue* po, Dimension& v)
{
    return CandidateLength(po, v);
}

bool DimensionFeatureInfo::IsSingleValue(const AttributeValue* po)
{
    return IsLength(po);
}

bool DimensionFeatureInfo::IsRangeValue(const AttributeValue* po)
{
    return IsRange(po);
}

bool DimensionFeatureInfo::IsInRangeValue(const AttributeValue& oRange, const Dimension& v)
{
    return RangeOf(oRange).IsInRange(v);
}

bool DimensionFeatureInfo::CompareWithValue(const Dimension& v, tagComparisonEnum e,
                                            const AttributeValue& oValue)
{
    // The unit of the value compared against decides how coarse the equality is, not the unit of
    // the candidate. The value must be a single length, because LengthOf casts unchecked.
    return CompareDimensions(v, e, LengthOf(oValue), LengthOf(oValue).GetUnits());
}

bool DimensionFeatureInfo::IsSupported(const Dimension& v)
{
    return GetSupportedRange().IsInRange(v);
}

// Caches.

const RangeOfDimension& DimensionFeatureInfo::GetSupportedRange()
{
    // The host is asked once; the answer stays until ResetCapabilityCaches or ApplyRangeCapability
    // drops it. The returned reference points into the cached object, so it must not be kept
    // across either of those calls.
    if (!m_poSupportedRange.Get())
    {
        Dimension oLower, oUpper;
        GetHost().GetDimensionRange(GetFeatureIdWithContext(), oLower, oUpper);
        m_poSupportedRange = SharedPtr<RangeOfDimension>(new RangeOfDimension(oLower, oUpper));
    }
    return *m_poSupportedRange;
}

Dimension DimensionFeatureInfo::GetCurrentDimension()
{
    if (!m_poCurrentDimension.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        Dimension o(0.0, Dimension::UNITS_INCHES);
        // No value, or one that is neither a length nor a range, reads as zero inches, so
        // comparisons still have a length to work with.
        if (!poValue.Get() || !CandidateLength(poValue.Get(), o))
            o = Dimension(0.0, Dimension::UNITS_INCHES);
        m_poCurrentDimension = SharedPtr<Dimension>(new Dimension(o));
    }
    return *m_poCurrentDimension;
}

void DimensionFeatureInfo::InvalidateCachedValue()
{
    // Only the current length depends on the feature's value; the supported range comes from the
    // host and is kept.
    m_poCurrentDimension = SharedPtr<Dimension>();
    ValueBaseFeatureInfo::InvalidateCachedValue();
}

void DimensionFeatureInfo::ResetCapabilityCaches()
{
    m_poSupportedRange = SharedPtr<RangeOfDimension>();
    ValueBaseFeatureInfo::ResetCapabilityCaches();
}

bool DimensionFeatureInfo::IsFixedValue(const Dimension& oValue)
{
    // An immutable feature is fixed whatever the length. Otherwise the supported range must
    // consist of this single length, tested exactly and without the tolerance used elsewhere.
    if (IsImmutable())
        return true;
    const RangeOfDimension& oRange = GetSupportedRange();
    return oRange.GetLowerBound() == oValue && oRange.GetUpperBound() == oValue;
}

// Comparisons.

bool DimensionFeatureInfo::CompareDimensions(const Dimension& oA, tagComparisonEnum eComparison,
                                             const Dimension& oB, Dimension::UnitsEnum eUnit)
{
    // Equivalence is settled first and overrules the raw order. If 100.2 mm is equivalent to 100
    // mm, GREATER_THAN is false and GREATER_THAN_OR_EQUAL_TO is true, although 100.2 is the larger
    // number. This keeps the six comparisons consistent: exactly one of less, equal and greater
    // holds.
    const bool fEquivalent = Equivalent(oA, oB, eUnit);
    switch (eComparison)
    {
        case EQUAL_TO:
            return fEquivalent;
        case NOT_EQUAL_TO:
            return !fEquivalent;
        case LESS_THAN:
            return !fEquivalent && oA < oB;
        case GREATER_THAN:
            return !fEquivalent && oA > oB;
        case LESS_THAN_OR_EQUAL_TO:
            return fEquivalent || oA < oB;
        case GREATER_THAN_OR_EQUAL_TO:
            return fEquivalent || oA > oB;
        default:
            return false;
    }
}

std::int32_t DimensionFeatureInfo::EvaluateComparison(tagComparisonEnum eComparison,
                                                      const SharedPtr<AttributeValue>& poValue,
                                                      const ConditionOptions& oOptions)
{
    // The shared handling of unspecified values goes first; only CMP_NOT_DECIDED lets the
    // comparison of lengths go ahead.
    const std::int32_t iPre = EvaluateUnspecifiedComparison(eComparison, poValue, oOptions);
    if (iPre != CMP_NOT_DECIDED)
        return iPre;
    const bool fJobLevel = UsesJobLevelValue(oOptions);
    // The cast relies on the job-level info of a length feature being a DimensionFeatureInfo as
    // well.
    const Dimension oCurrent =
        fJobLevel
            ? static_cast<DimensionFeatureInfo&>(*GetJobLevelFeatureInfo()).GetCurrentDimension()
            : GetCurrentDimension();
    bool fHolds = false;
    // The two bounds select all six comparisons, which relies on their enumerators lying between
    // EQUAL_TO and GREATER_THAN_OR_EQUAL_TO. Ranges take part only in equality and inequality,
    // answered by whether the current length lies inside; other combinations answer CMP_TRUE.
    if (IsLength(poValue.Get()) && eComparison >= EQUAL_TO &&
        eComparison <= GREATER_THAN_OR_EQUAL_TO)
    {
        const Dimension oValue = LengthOf(*poValue);
        fHolds = CompareDimensions(oCurrent, eComparison, oValue, oValue.GetUnits());
    }
    else if (IsRange(poValue.Get()) && (eComparison == EQUAL_TO || eComparison == NOT_EQUAL_TO))
        fHolds = RangeOf(*poValue).IsInRange(oCurrent) == (eComparison == EQUAL_TO);
    else
        return CMP_TRUE;
    return ComparisonAnswer(fHolds, fJobLevel, fHolds && IsFixedValue(oCurrent));
}

std::int32_t DimensionFeatureInfo::GetRestrictionLevel(const Dimension& oValue)
{
    // Restrictions are looked up before default restrictions, so a length disabled by both reports
    // 1. The answer 2 means that only a default restriction stands in the way, and 0 that nothing
    // does.
    if (IsDisabledByMap(oValue, m_mapRestrictedValues))
        return 1;
    return IsDisabledByMap(oValue, m_mapDefaultRestrictedValues) ? 2 : 0;
}

bool DimensionFeatureInfo::IsCurrentValueOtherwisePreferred(const ConstraintMkII* poConstraint)
{
    const Dimension oCurrent = GetCurrentDimension();
    // Both ends are widened by the millimetre tolerance, so a length a fraction outside the range
    // still counts as inside.
    const auto fnIn = [&](const RangeOfDimension& oRange)
    {
        return (Equivalent(oCurrent, oRange.GetLowerBound(), kMillimetres) ||
                oCurrent > oRange.GetLowerBound()) &&
               (Equivalent(oCurrent, oRange.GetUpperBound(), kMillimetres) ||
                oCurrent < oRange.GetUpperBound());
    };
    for (const auto& oEntry : m_mapPreferredValues)
    {
        const AttributeValue* po = oEntry.second.poValue.Get();
        const tagComparisonEnum e = oEntry.second.eComparison;
        // The asking constraint's own preference must not count, since the question is whether
        // another one already favours the current value.
        if (oEntry.first == poConstraint || IsUnspecifiedValue(po))
            continue;
        if (IsLength(po) && e >= EQUAL_TO && e <= GREATER_THAN_OR_EQUAL_TO &&
            CompareDimensions(oCurrent, e, LengthOf(*po), kMillimetres))
            return true;
        if (IsRange(po) &&
            ((e == EQUAL_TO && fnIn(RangeOf(*po))) || (e == NOT_EQUAL_TO && !fnIn(RangeOf(*po)))))
            return true;
    }
    return false;
}

void DimensionFeatureInfo::NormalizeValue(SharedPtr<AttributeValue>& poValue)
{
    // Turns a range into the single length at its lower bound, so 100 to 200 mm becomes 100 mm.
    // Other values, null included, stay as they are.
    if (IsRange(poValue.Get()))
        poValue = SharedPtr<AttributeValue>(new DimensionValue(
            static_cast<const RangeOfDimensionValue&>(*poValue).GetLowerBound()));
}

// The search.

bool DimensionFeatureInfo::NarrowWindow(RangeOfDimension& oWindow,
                                        std::vector<RangeOfDimension>& voExcluded,
                                        const ConstrainedValue& oEntry)
{
    // Applies one condition to the search window. True lets the caller carry on with the window
    // and exclusions as they now stand; false makes it abandon this pass.
    const AttributeValue* po = oEntry.poValue.Get();
    const tagComparisonEnum e = oEntry.eComparison;
    // Every length differs from unspecified, so NOT_EQUAL_TO holds without narrowing; no length
    // can satisfy the other comparisons.
    if (IsUnspecifiedValue(po))
        return e == NOT_EQUAL_TO;
    if (IsRange(po))
    {
        if (e == EQUAL_TO)
        {
            oWindow = oWindow.Intersect(RangeOf(*po));
            return true;
        }
        if (e == NOT_EQUAL_TO)
            voExcluded.push_back(RangeOf(*po));
        return false;
    }
    if (!IsLength(po))
        return false;
    const Dimension d = LengthOf(*po);
    // The condition's own unit sets both the tolerance and the size of a step past a strict bound.
    const Dimension::UnitsEnum eUnit = d.GetUnits();
    const Dimension oLower = oWindow.GetLowerBound(), oUpper = oWindow.GetUpperBound();
    switch (e)
    {
        case EQUAL_TO:
            // A window of 100 to 300 mm with 250 shrinks to 250 alone; with 400 it stays as it was
            // and the condition fails.
            if (CompareDimensions(d, GREATER_THAN_OR_EQUAL_TO, oLower, eUnit) &&
                CompareDimensions(d, LESS_THAN_OR_EQUAL_TO, oUpper, eUnit))
            {
                oWindow = RangeOfDimension(d, d);
                return true;
            }
            return false;
        case NOT_EQUAL_TO:
            // When the window is already just this length, excluding it would leave nothing to
            // pick.
            if (Equivalent(d, oLower, eUnit) && Equivalent(d, oUpper, eUnit))
                return false;
            // A length in the middle cannot be cut out of one continuous window, so it is kept on
            // the side as a range of a single point for PickValue to skip.
            if (oWindow.IsInRange(d))
                voExcluded.push_back(RangeOfDimension(d, d));
            return true;
        case LESS_THAN:
            // With a window of 100 to 300 mm, less than 250 gives 100 to 249, less than 400
            // changes nothing, and less than 100 fails.
            if (CompareDimensions(oLower, GREATER_THAN_OR_EQUAL_TO, d, eUnit))
                return false;
            if (CompareDimensions(oUpper, GREATER_THAN_OR_EQUAL_TO, d, eUnit))
                oWindow = RangeOfDimension(oLower, Step(d, eUnit, -1));
            return true;
        case GREATER_THAN:
            // The mirror case: greater than 250 turns 100 to 300 mm into 251 to 300.
            if (CompareDimensions(oUpper, LESS_THAN_OR_EQUAL_TO, d, eUnit))
                return false;
            if (CompareDimensions(oLower, LESS_THAN_OR_EQUAL_TO, d, eUnit))
                oWindow = RangeOfDimension(Step(d, eUnit, 1), oUpper);
            return true;
        case LESS_THAN_OR_EQUAL_TO:
            if (CompareDimensions(oLower, GREATER_THAN, d, eUnit))
                return false;
            // The bound itself is allowed here, so the window ends at it without a step.
            if (CompareDimensions(oUpper, GREATER_THAN, d, eUnit))
                oWindow = RangeOfDimension(oLower, d);
            return true;
        case GREATER_THAN_OR_EQUAL_TO:
            if (CompareDimensions(oUpper, LESS_THAN, d, eUnit))
                return false;
            if (CompareDimensions(oLower, LESS_THAN, d, eUnit))
                oWindow = RangeOfDimension(d, oUpper);
            return true;
        default:
            return false;
    }
}

Dimension DimensionFeatureInfo::PickValue(const RangeOfDimension& oWindow,
                                          const std::vector<RangeOfDimension>& voExcluded,
                                          Dimension::UnitsEnum eUnit)
{
    // The search favours the smallest length. The lower bound is taken unrounded if nothing
    // excludes it; otherwise candidates move to whole units, so from an excluded 100.4 mm the next
    // one is 101.
    Dimension oCandidate = oWindow.GetLowerBound();
    const auto fnExcluded = [&](const Dimension& o)
    {
        for (const RangeOfDimension& oRange : voExcluded)
            if (oRange.IsInRange(o))
                return true;
        return false;
    };
    // Each step moves up by at least half a unit, even after rounding down, so the loop reaches
    // the upper bound.
    while (oCandidate < oWindow.GetUpperBound() && fnExcluded(oCandidate))
        oCandidate = Step(oCandidate, eUnit, 1);
    return oCandidate;
}

std::int32_t DimensionFeatureInfo::TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                                     tagComparisonEnum eComparison,
                                                     const ConditionOptions&,
                                                     SharedPtr<AttributeValue>& poFound,
                                                     bool fWithDefaultRestrictions)
{
    const Dimension::UnitsEnum eUnit =
        IsLength(poValue.Get()) ? LengthOf(*poValue).GetUnits()
        : IsRange(poValue.Get())
            ? static_cast<const RangeOfDimensionValue&>(*poValue).GetLowerBound().GetUnits()
            : kMillimetres;
    const ConstrainedValue oCondition{eComparison, poValue};
    // A copy, because narrowing must not touch the cached supported range.
    RangeOfDimension oWindow = GetSupportedRange();
    std::vector<RangeOfDimension> voExcluded;
    bool fOk = true;
    // Stops at the first restriction that cannot be met, since the pass has then already failed.
    for (auto it = m_mapRestrictedValues.begin(); fOk && it != m_mapRestrictedValues.end(); ++it)
        fOk = NarrowWindow(oWindow, voExcluded, it->second);
    if (fWithDefaultRestrictions)
        for (auto it = m_mapDefaultRestrictedValues.begin();
             fOk && it != m_mapDefaultRestrictedValues.end(); ++it)
            fOk = NarrowWindow(oWindow, voExcluded, it->second);
    // The condition comes last, so it is tested against what the restrictions have left.
    if (fOk && NarrowWindow(oWindow, voExcluded, oCondition))
    {
        poFound =
            SharedPtr<AttributeValue>(new DimensionValue(PickValue(oWindow, voExcluded, eUnit)));
        return SEARCH_FOUND;
    }
    // The first pass may have left the window half narrowed, so the second starts afresh and
    // applies the condition alone. With 100 to 300 mm supported, a restriction to less than 150
    // and a condition equal to 200, the first pass fails on 100 to 149 and this one finds 200,
    // reported as SEARCH_MEETS_CONDITION_ONLY so the caller knows the restrictions were left out.
    oWindow = GetSupportedRange();
    voExcluded.clear();
    // The condition does not fit even the supported range; poFound is left unset by this call.
    if (!NarrowWindow(oWindow, voExcluded, oCondition))
        return SEARCH_NONE;
    poFound = SharedPtr<AttributeValue>(new DimensionValue(PickValue(oWindow, voExcluded, eUnit)));
    return SEARCH_MEETS_CONDITION_ONLY;
}

void DimensionFeatureInfo::RecordUnspecifiedPreviousValue()
{
    // The length itself carries no meaning; the flag set next is what marks the value as
    // unspecified.
    SharedPtr<AttributeValue> poPrevious(new DimensionValue(Dimension()));
    poPrevious->SetIsSpecified(false);
    RecordPreviousValue(poPrevious);
}

// Capabilities.

bool DimensionFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& poValue)
{
    // Unspecified is acceptable only while the feature is not required, and only as null or as a
    // value of a kind this feature can take, an option included.
    if (IsUnspecifiedValue(poValue.Get()))
        return (!poValue.Get() || poValue->GetAttributeValueType() == AVTE_DIMENSION ||
                poValue->GetAttributeValueType() == AVTE_RANGEOFDIMENSION ||
                poValue->GetAttributeValueType() == AVTE_OPTION) &&
               !IsFeatureRequired();
    if (IsLength(poValue.Get()))
        return GetSupportedRange().IsInRange(LengthOf(*poValue));
    if (IsRange(poValue.Get()))
    {
        // Both ends must be supported; a range that merely overlaps the supported one is refused.
        const RangeOfDimension oRange = RangeOf(*poValue);
        return GetSupportedRange().IsInRange(oRange.GetLowerBound()) &&
               GetSupportedRange().IsInRange(oRange.GetUpperBound());
    }
    return false;
}

bool DimensionFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum eComparison,
                                                    const SharedPtr<AttributeValue>& poValue,
                                                    const ConditionOptions&)
{
    if (IsUnspecifiedValue(poValue.Get()))
        return eComparison == EQUAL_TO ? !IsFeatureRequired() : true;
    Dimension o;
    // Values that are not lengths or ranges are not judged here and count as satisfiable.
    if (!CandidateLength(poValue.Get(), o))
        return true;
    const RangeOfDimension& oRange = GetSupportedRange();
    if (eComparison == EQUAL_TO)
        return oRange.IsInRange(o);
    // Being different is impossible only when the feature must have a value and the supported
    // range leaves just one, equal to the length asked about.
    if (eComparison == NOT_EQUAL_TO)
        return !(IsFeatureRequired() && oRange.IsInRange(o) &&
                 Equivalent(oRange.GetLowerBound(), oRange.GetUpperBound(), kMillimetres));
    return true;
}

void DimensionFeatureInfo::ApplyRangeCapability(tagComparisonEnum eComparison,
                                                const AttributeValue& oValue)
{
    // The bounds are copied because the cached range they come from is dropped at the end of this
    // method.
    const Dimension oL = GetSupportedRange().GetLowerBound();
    const Dimension oU = GetSupportedRange().GetUpperBound();
    const auto fnLE = [](const Dimension& oA, const Dimension& oB)
    { return CompareDimensions(oA, LESS_THAN_OR_EQUAL_TO, oB, kMillimetres); };
    Dimension oA, oB;
    // A single length is handled as a range whose two ends coincide, which lets the exclusion
    // branch treat both kinds alike.
    if (IsLength(&oValue))
        oA = oB = LengthOf(oValue);
    else if (IsRange(&oValue))
    {
        oA = RangeOf(oValue).GetLowerBound();
        oB = RangeOf(oValue).GetUpperBound();
    }
    else
        return;
    // A side that is not moved keeps its old bound. With 100 to 300 mm supported, excluding 80 to
    // 150 moves the lower end to 151, and excluding 250 to 300 moves the upper end to 249.
    Dimension oNewL = oL, oNewU = oU;
    if (eComparison == EQUAL_TO)
    {
        if (IsLength(&oValue))
        {
            // A required length outside the supported range is ignored, as it would leave nothing
            // supported.
            if (!fnLE(oL, oA) || !fnLE(oA, oU))
                return;
            oNewL = oNewU = oA;
        }
        else
        {
            // The intersection of both ranges: 100 to 300 mm with 200 to 400 gives 200 to 300.
            oNewL = oA > oL ? oA : oL;
            oNewU = oB < oU ? oB : oU;
        }
    }
    else if (eComparison == NOT_EQUAL_TO)
    {
        // An excluded length or range that touches one end moves that end a
        // millimetre past it; one inside the range or covering it changes
        // nothing.
        if (fnLE(oA, oL) && fnLE(oL, oB) && !fnLE(oU, oB))
            oNewL = Step(oB, kMillimetres, 1);
        else if (fnLE(oU, oB) && fnLE(oA, oU) && !fnLE(oA, oL))
            oNewU = Step(oA, kMillimetres, -1);
        else
            return;
    }
    else
        return;
    // Nothing is recorded when neither end moved by a noticeable amount, or when the ends crossed:
    // 100 to 200 mm required to lie in 300 to 400 gives 300 to 200 and is dropped.
    if ((Equivalent(oNewL, oL, kMillimetres) && Equivalent(oNewU, oU, kMillimetres)) ||
        oNewU < oNewL)
        return;
    GetHost().AddDimensionRangeCapability(GetFeatureIdWithContext(), oNewL, oNewU);
    // Dropped after the host has been told, so the next GetSupportedRange asks the host again and
    // does not answer with the old bounds.
    m_poSupportedRange = SharedPtr<RangeOfDimension>();
}
