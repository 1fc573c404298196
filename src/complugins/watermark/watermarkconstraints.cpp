// The constraints of the watermark feature and its type condition.
#include "complugins/watermark/watermarktypecondition.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "constraintengine/complexconditionoptions.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "environment/printdriver.h"
#include "environment/printer.h"

#include <vector>

using namespace DataModelIds;

namespace
{

// Turns a table of constraint rows into constraint definitions for the data model and supplies the
// condition that matches watermarks by type. AddWatermarkConstraints registers the button
// features, then walks the table and builds triggers and a result per row, while AddTypeConstraint
// adds the bitmap rules in code. A type condition holds no values of its own: when it is
// specialized it calls its owning feature, which hands it a value set kept in
// m_oTypeConditionSets. RefreshTypeConditionValueSets later refills those same sets from
// m_oTypeTable, so conditions already in use follow the store.
constexpr int WM_NONE = -1;
constexpr int WM_CUSTOM = -2;
// These three negatives stand in for values a table row cannot name as a plain id. Compare tests
// for WM_TRUE before it calls Value, which resolves only the other two; a WM_TRUE that reached
// Value would be cast to an option value.
constexpr int WM_TRUE = -3;

// Selects how the result of a row is built. OPTION resolves iValue through Compare, so the WM_
// constants work there; INTEGER passes iValue on as it is, so -1 would mean the number -1; DISABLE
// does not read iValue.
enum RowKind
{
    DISABLE,
    OPTION,
    INTEGER,
};

// The field order must match the initializers that both row macros produce, because the table is
// filled by position. Zero means "absent" in two fields: an iFeature2 of 0 leaves the row with one
// condition, and a uiMessage of 0 leaves a disabled control without a message.
struct ConstraintRow
{
    int iRow;
    int iFeature1;
    tagComparisonEnum eComparison1;
    int iValue1;
    int iFeature2;
    tagComparisonEnum eComparison2;
    int iValue2;
    bool fMediaSizesDiffer;
    bool fEither;  ///< the trigger holds when either condition holds
    RowKind eKind;
    int iTarget;
    int iValue;
    unsigned int uiMessage;
};

constexpr tagComparisonEnum EQ = EQUAL_TO;
constexpr tagComparisonEnum NE = NOT_EQUAL_TO;

// The macro a row is written with decides fEither; the other arguments are the same for both. Rows
// numbered below kFirstPdlRow have to come first, since the loop in AddWatermarkConstraints stops
// at the first higher row when the PDL rows are not wanted.
constexpr ConstraintRow kRows[] = {
#define QD_WATERMARK_ROW(row, f1, c1, v1, f2, c2, v2, media, kind, target, value, message) \
    {row, f1, c1, v1, f2, c2, v2, (media) != 0, false, kind, target, value, message},
#define QD_WATERMARK_EITHER_ROW(row, f1, c1, v1, f2, c2, v2, media, kind, target, value, message) \
    {row, f1, c1, v1, f2, c2, v2, (media) != 0, true, kind, target, value, message},
#include "complugins/watermark/watermarkconstraintrows.def"
#undef QD_WATERMARK_EITHER_ROW
#undef QD_WATERMARK_ROW
};

/// The first row that needs the PDL constraints.
constexpr int kFirstPdlRow = 20;

using featurepath::Feature;

// Builds a three-level path from the given collection down to its media size option, so that the
// sizes of two collections can be compared with each other.
FeatureIdWithContext MediaSizePath(int iCollection)
{
    FeatureIdWithContext oPath(FeatureId(Feature(iCollection)));
    oPath.PushFeature(FeatureId(Feature(FEAT_MEDIA_COL)));
    oPath.PushFeature(FeatureId(Feature(FEAT_VDRV_MEDIA_SIZE_OPTION)));
    return oPath;
}

}  // namespace

// ---------------------------------------------------------------------------
// The type condition

WatermarkTypeCondition::WatermarkTypeCondition(const ConstrainableFeature& oFeature,
                                               tagComparisonEnum eComparison, int iType,
                                               WatermarkVerticalFeature& oOwner,
                                               const ConditionOptions& oOptions)
    : MultiValueCondition(oFeature, eComparison, ValSet(), oOptions, DCE_WATERMARK_TYPE_CONDITION),
      m_iType(iType),
      m_poOwner(&oOwner)
{
}

// The constructor passes an empty ValSet to the base, so the condition has nothing to match until
// this runs. The base is specialized first and the owner then sets the shared set, which keeps the
// base step from having the last word on the values.
void WatermarkTypeCondition::Specialize(ConstraintMkII* poConstraint,
                                        const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                        std::uint32_t& uIndex, bool fIsTrigger)
{
    MultiValueCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    m_poOwner->OnTypeConditionSpecialized(*this);
}

SharedPtr<IConditionMkII> WatermarkTypeCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new WatermarkTypeCondition(*this));
}

// Rebuilds the condition from its constructor arguments instead of copying it, so the new one
// starts with an empty set and gets the shared one at its own Specialize. Clone, in contrast, goes
// through the copy constructor.
SharedPtr<IConditionMkII> WatermarkTypeCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new WatermarkTypeCondition(GetConstrainableFeature(),
                                                                GetComparisonEnum(), m_iType,
                                                                *m_poOwner, GetConditionOptions()));
}

bool WatermarkTypeCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (this == &oOther)
        return true;
    // The class check has to come before the cast below, which is valid only for another
    // WatermarkTypeCondition. The owner is not part of the comparison.
    if (oOther.GetDerivedClassEnum() != GetDerivedClassEnum() ||
        !MultiValueCondition::IsEqual(oOther))
        return false;
    return m_iType == static_cast<const WatermarkTypeCondition&>(oOther).m_iType;
}

// ---------------------------------------------------------------------------
// The feature's side

void WatermarkVerticalFeature::FillTypeValueSet(const TypeConditionKey& oKey, ValSet& oSet) const
{
    // The order of this unpacking is the order in which OnTypeConditionSpecialized builds the key.
    // The method only adds values, so a caller that wants old ones gone clears the set first.
    const auto [iType, eComparison, eTreatment] = oKey;
    // The condition's types as the store's: bitmap 1, text 2, any.
    const int iStoreType = iType == WatermarkTypeCondition::TYPE_BITMAP ? 1
                           : iType == WatermarkTypeCondition::TYPE_TEXT ? 2
                                                                        : -1;
    for (const auto& [iValue, iEntryType] : m_oTypeTable)
        if (iStoreType < 0 || iEntryType == iStoreType)
            oSet.Add(static_cast<tagValueEnum>(iValue));
    // The set lists the values that count as a match. "Equal, or unspecified" therefore needs the
    // unspecified value in it, and so does "not equal, and not unspecified", where being in the
    // set makes the condition fail. With a text entry 3 and a bitmap entry 7, the latter form for
    // bitmaps gives the value of 7 plus VAL_UNSPECIFIED.
    if ((eComparison == EQUAL_TO && eTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED) ||
        (eComparison == NOT_EQUAL_TO &&
         eTreatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED))
        oSet.Add(VAL_UNSPECIFIED);
}

void WatermarkVerticalFeature::OnTypeConditionSpecialized(WatermarkTypeCondition& oCondition)
{
    // One set per kind of condition, shared by every condition of that kind,
    // so that a change of the store reaches them all.
    const TypeConditionKey oKey{
        oCondition.GetWatermarkType(), static_cast<int>(oCondition.GetComparisonEnum()),
        static_cast<int>(oCondition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified())};
    auto it = m_oTypeConditionSets.find(oKey);
    if (it == m_oTypeConditionSets.end())
    {
        SharedPtr<ValSet> poSet(new ValSet());
        FillTypeValueSet(oKey, *poSet);
        it = m_oTypeConditionSets.emplace(oKey, poSet).first;
    }
    oCondition.SetValSet(it->second);
}

void WatermarkVerticalFeature::RefreshTypeConditionValueSets()
{
    for (auto& [oKey, poSet] : m_oTypeConditionSets)
    {
        // The sets are changed in place because conditions hold them by shared pointer; putting a
        // new set in the map would leave those conditions on the old one. While the type table is
        // empty, the earlier values are kept.
        if (!m_oTypeTable.empty())
            poSet->Clear();
        FillTypeValueSet(oKey, *poSet);
    }
}

std::uint64_t WatermarkVerticalFeature::ReadDriverCapability() const
{
    // Without a valid printer handle the value read last is kept. Both bits that
    // AddWatermarkConstraints tests, 0x80000 and 0x400, lie within the mask 0x807C0.
    if (!Printer::IsValidHandle(m_hPrinter))
        return m_ullDriverCapability;
    return PrintDriver().GetDriverCapability(m_hPrinter, 0x807C0);
}

void WatermarkVerticalFeature::AddTypeConstraint()
{
    if (m_poIntegrator == nullptr)
        return;
    // Bitmap watermarks are not allowed while booklet is on, nor on a PDL
    // other than XPS: one definition for each of the two triggers.
    const Condition oResult(
        WatermarkTypeCondition(ConstrainableFeature(Feature(FEAT_VDRV_WATERMARK)), NOT_EQUAL_TO,
                               WatermarkTypeCondition::TYPE_BITMAP, *this, ConditionOptions()));
    for (const Condition& oTrigger : {Condition(ConstrainableFeature(Feature(FEAT_VDRV_BOOKLET)),
                                                EQUAL_TO, true, ConditionOptions()),
                                      Condition(ConstrainableFeature(Feature(FEAT_VDRV_DRIVER_PDL)),
                                                NOT_EQUAL_TO, VAL_PDL_XPS, ConditionOptions())})
        m_poIntegrator->GetConstraintsIntegrator().AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(
                new ConstraintMkIIDefinition(oTrigger, oResult, ConstraintMkIIOptions())));
}

// The capability is read and the row count reset even when there is no integrator, so both members
// are current after each call. The none and custom values must be set beforehand, because Value
// reads them while the rows are built.
void WatermarkVerticalFeature::AddWatermarkConstraints()
{
    m_ullDriverCapability = ReadDriverCapability();
    m_iConstraintRows = 0;
    if (m_poIntegrator == nullptr)
        return;
    IConstraintsIntegratorMkII& oConstraints = m_poIntegrator->GetConstraintsIntegrator();
    FeatureIdList oButtons;
    for (int i : {2011, 2012, 2013, 2014})
        oButtons.AddFeature(Feature(i));
    m_poIntegrator->GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
        FeatureIdWithContext(), oButtons, true);

    // Either bit alone drops the PDL rows: 0x80040 & 0x80400 is 0x80000, so they are left out,
    // while 0x200 & 0x80400 is 0, so they stay if the constraints are enabled.
    const bool fPdlRows = m_fConstraintsEnabled && (m_ullDriverCapability & (0x80000 | 0x400)) == 0;
    const auto Value = [this](int iValue)
    {
        return iValue == WM_NONE     ? m_oNoneValue
               : iValue == WM_CUSTOM ? m_oCustomValue
                                     : ValueId(static_cast<tagValueEnum>(iValue));
    };
    const auto Compare = [&](int iFeature, tagComparisonEnum eComparison, int iValue)
    {
        if (iValue == WM_TRUE)
            return Condition(ConstrainableFeature(Feature(iFeature)), eComparison, true,
                             ConditionOptions());
        return Condition(ConstrainableFeature(Feature(iFeature)), eComparison, Value(iValue),
                         ConditionOptions());
    };
    for (const ConstraintRow& r : kRows)
    {
        if (r.iRow >= kFirstPdlRow && !fPdlRows)
            break;
        // A trigger of "either" is one definition per condition (a
        // condition's `operator|` is a conjunction).
        std::vector<Condition> voTriggers{Compare(r.iFeature1, r.eComparison1, r.iValue1)};
        if (r.iFeature2 != 0 && r.fEither)
            voTriggers.push_back(Compare(r.iFeature2, r.eComparison2, r.iValue2));
        else if (r.iFeature2 != 0)
            voTriggers.front() =
                voTriggers.front() | Compare(r.iFeature2, r.eComparison2, r.iValue2);
        // The size comparison is joined to the first trigger only; a second trigger made by an
        // "either" row does not carry it.
        if (r.fMediaSizesDiffer)
            voTriggers.front() =
                voTriggers.front() |
                Condition(ConstrainableFeature(MediaSizePath(477)), NOT_EQUAL_TO,
                          ConstrainableFeature(MediaSizePath(478)), ConditionOptions());
        Condition oResult;
        ConstraintMkIIOptions oOptions;
        switch (r.eKind)
        {
            case DISABLE:
                oResult = Condition(DisableCondition(ConstrainableFeature(Feature(r.iTarget)),
                                                     SET_INCLUDE, ValSet()));
                oOptions = ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS);
                if (r.uiMessage != 0)
                    oOptions = oOptions | ConstraintMkIIOptions(r.uiMessage);
                break;
            case OPTION:
                oResult = Compare(r.iTarget, EQUAL_TO, r.iValue);
                break;
            case INTEGER:
                oResult = Condition(ConstrainableFeature(Feature(r.iTarget)), EQUAL_TO, r.iValue,
                                    ConditionOptions());
                break;
        }
        for (const Condition& oTrigger : voTriggers)
            oConstraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
                new ConstraintMkIIDefinition(oTrigger, oResult, oOptions)));
        // Counts table rows, not definitions: an "either" row adds two definitions but one to this
        // count.
        ++m_iConstraintRows;
    }
}
