// The fax constraints: the settings a fax job fixes on each controller
// family, the cover-sheet watermark controls and the capability-version rows.
#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "utilities/debuggingandexceptions/basicconstraintexecutioncontext.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextlifetime.h"

#include <memory>

using namespace DataModelIds;
using namespace lanfax;

namespace
{

// Turns row tables into constraints that a fax job puts on other settings, chosen by controller
// family. SetOfFamily maps a family to a row set, and the Family functions copy the matching rows
// into lists with an end mark. AddFamilyConstraints hands these to AddCommonConstraints, which
// also adds layout, media and watermark constraints and registers them all with the constraints
// integrator. The capability-version pair is registered on its own path. Both paths count in
// m_iConstraintRows and do nothing without an integrator.
enum RowSet
{
    Q,
    M,
    MB,
    T,
};

// One media size of one row set. MB occurs as a family's set for these rows alone, since
// SetOfFamily does not return it.
struct MediaRow
{
    RowSet eSet;
    std::uint32_t uiValue;
};

// fInteger decides how the row's value is compared later: false as an enumerated value through
// V(), true as a plain number.
struct ValueRow
{
    RowSet eSet;
    bool fInteger;
    LanFaxConstraintRow oRow;
};

// The row file is included once per table. Here the media macro yields an entry and the other two
// yield nothing, so rows of all kinds can stand in one file. The #undef lines let the next table
// define the macros anew; a new kind of row needs a definition in both places.
constexpr MediaRow kMediaRows[] = {
#define QD_LANFAX_MEDIA(set, value) {set, value},
#define QD_LANFAX_OPTION(set, feature, value, clear, message)
#define QD_LANFAX_INTEGER(set, feature, value, clear, message)
#include "complugins/lanfax/lanfaxconstraintrows.def"
#undef QD_LANFAX_MEDIA
#undef QD_LANFAX_OPTION
#undef QD_LANFAX_INTEGER
};

// The second pass drops the media rows and keeps option and integer rows in the order of the file,
// told apart by fInteger.
constexpr ValueRow kValueRows[] = {
#define QD_LANFAX_MEDIA(set, value)
#define QD_LANFAX_OPTION(set, feature, value, clear, message) \
    {set, false, {feature, value, clear, message}},
#define QD_LANFAX_INTEGER(set, feature, value, clear, message) \
    {set, true, {feature, value, clear, message}},
#include "complugins/lanfax/lanfaxconstraintrows.def"
#undef QD_LANFAX_MEDIA
#undef QD_LANFAX_OPTION
#undef QD_LANFAX_INTEGER
};

// Stands in the feature field of the last row and ends the walks in AddCommonConstraints, so it
// must not be used as the feature of a real row. Media lists end with kValueUnspecified instead.
constexpr std::uint32_t kEndOfTable = 4999;

/// The row set of a family's option and integer rows; false for none.
bool SetOfFamily(int iFamily, RowSet& eSet)
{
    switch (iFamily)
    {
        case 8430:
            eSet = Q;
            return true;
        // These three share their option and integer rows. They part later: 8431 may use another
        // media list, and the other two take a further step in AddFamilyConstraints.
        case 8431:
        case 8434:
        case 11159:
            eSet = M;
            return true;
        // This family has option and integer rows, but FamilyMediaSizes gives it no media list.
        case 8433:
            eSet = T;
            return true;
        // eSet is left as it was, so callers may use it only after a true result.
        default:
            return false;
    }
}

// An unknown family gives an empty vector, a known one at least the end row. AddFamilyConstraints
// relies on this when it passes null for an empty list.
std::vector<LanFaxConstraintRow> Rows(int iFamily, bool fInteger)
{
    std::vector<LanFaxConstraintRow> vo;
    RowSet eSet = Q;
    if (!SetOfFamily(iFamily, eSet))
        return vo;
    for (const ValueRow& r : kValueRows)
        if (r.eSet == eSet && r.fInteger == fInteger)
            vo.push_back(r.oRow);
    // Added even when no row matched: the reader gets a bare pointer without a length and would
    // run past the vector without this row.
    vo.push_back({kEndOfTable, 0, 0, 0});
    return vo;
}

// The usual trigger, "the job type is fax". NOT_EQUAL_TO turns it round and serves the
// capability-version pair.
Condition FaxJobCondition(tagComparisonEnum eComparison = EQUAL_TO)
{
    return Condition(ConstrainableFeature(F(kFeatJobType)), eComparison, V(kValueFax),
                     ConditionOptions());
}

// Starts from the restriction type and adds to it what the row asks for. A row with message 0 and
// clear 0 keeps the type alone; one with message 2408 and clear 1 gets the type, the message and
// disable-and-clear.
ConstraintMkIIOptions RowOptions(const LanFaxConstraintRow& r)
{
    ConstraintMkIIOptions oOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION);
    // 0 means no message. The cast picks the constructor that takes a number, not an enumerator.
    if (r.uiMessage != 0)
        oOptions = oOptions | ConstraintMkIIOptions(static_cast<unsigned int>(r.uiMessage));
    if (r.uiClear != 0)
        oOptions =
            oOptions | ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR);
    return oOptions;
}

}  // namespace

// Gives the media sizes a fax job may use on the family, closed by kValueUnspecified. The result
// is empty for an unknown family and for set T, and the caller then passes no list.
std::vector<std::uint32_t> LanFaxVerticalFeature::FamilyMediaSizes(int iFamily, bool fListB)
{
    std::vector<std::uint32_t> vo;
    RowSet eSet = Q;
    if (!SetOfFamily(iFamily, eSet) || eSet == T)
        return vo;
    // The flag counts for 8431 alone: 8431 with fListB set reads the MB rows, while 8434 with the
    // same flag stays with M.
    if (eSet == M && fListB && iFamily == 8431)
        eSet = MB;
    for (const MediaRow& r : kMediaRows)
        if (r.eSet == eSet)
            vo.push_back(r.uiValue);
    // The end mark for the pointer walk in AddCommonConstraints; it is not itself offered as a
    // size.
    vo.push_back(static_cast<std::uint32_t>(kValueUnspecified));
    return vo;
}

// Rows whose value AddCommonConstraints wraps with V() as an enumerated value.
std::vector<LanFaxConstraintRow> LanFaxVerticalFeature::FamilyOptionRows(int iFamily)
{
    return Rows(iFamily, false);
}

// Rows whose value AddCommonConstraints compares as a plain int.
std::vector<LanFaxConstraintRow> LanFaxVerticalFeature::FamilyIntegerRows(int iFamily)
{
    return Rows(iFamily, true);
}

void LanFaxVerticalFeature::AddFamilyConstraints()
{
    const int iFamily = m_oFacts.iControllerFamily;
    // The lists are held in locals because bare pointers into them are passed on; they must live
    // until AddCommonConstraints returns.
    const std::vector<std::uint32_t> vuiMedia = FamilyMediaSizes(iFamily, m_oFacts.fListB);
    const std::vector<LanFaxConstraintRow> voOptions = FamilyOptionRows(iFamily);
    const std::vector<LanFaxConstraintRow> voIntegers = FamilyIntegerRows(iFamily);
    // An empty vector has no end row to stop at, so it goes in as null, which the walks skip. No
    // boolean rows are passed from here.
    AddCommonConstraints(vuiMedia.empty() ? nullptr : vuiMedia.data(),
                         voOptions.empty() ? nullptr : voOptions.data(),
                         voIntegers.empty() ? nullptr : voIntegers.data(), nullptr);
    if (iFamily == 8434 || iFamily == 11159)
        AddKestaneConstraints();
}

void LanFaxVerticalFeature::AddKestaneConstraints()
{
    const ConstraintExecutionContextLifetime oContext(
        std::make_unique<BasicConstraintExecutionContext>(
            31502, CVString(u"LanFaxVerticalFeature::AddKestaneConstraints")));
}

void LanFaxVerticalFeature::AddCapabilityVersionConstraints()
{
    // Needs a stated version of at least 0.9: with 0.8 nothing is added, with 1.0 both constraints
    // are.
    if (m_poIntegrator == nullptr || !m_oFacts.fCapabilityVersion ||
        m_oFacts.dCapabilityVersion < 0.9)
        return;
    IConstraintsIntegratorMkII& oConstraints = m_poIntegrator->GetConstraintsIntegrator();
    const ConstraintMkIIOptions oNothing(ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
    const ConstrainableFeature oFax(F(kFeatFax));
    // The first half of a pair: while the job is not a fax, the fax feature must be unspecified.
    // The second demands the opposite for a fax job, so the feature has a value just when the job
    // type is fax.
    oConstraints.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            FaxJobCondition(NOT_EQUAL_TO),
            Condition(oFax, EQUAL_TO, V(kValueUnspecified), ConditionOptions()), oNothing)));
    oConstraints.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            FaxJobCondition(EQUAL_TO),
            Condition(oFax, NOT_EQUAL_TO, V(kValueUnspecified), ConditionOptions()), oNothing)));
    // Counted by hand, since these two do not go through the Add helper of AddCommonConstraints.
    // The number must match the definitions above.
    m_iConstraintRows += 2;
}

// Any of the four lists may be null and is then skipped. A list that is given must carry its end
// mark: kValueUnspecified for the media sizes, kEndOfTable in the feature field for the others.
void LanFaxVerticalFeature::AddCommonConstraints(const std::uint32_t* puiMediaSizes,
                                                 const LanFaxConstraintRow* poOptions,
                                                 const LanFaxConstraintRow* poIntegers,
                                                 const LanFaxConstraintRow* poBooleans)
{
    if (m_poIntegrator == nullptr)
        return;
    // A named object, so that it lasts to the end of the method; an unnamed temporary would be
    // gone before the first constraint is added.
    const ConstraintExecutionContextLifetime oContext(
        std::make_unique<BasicConstraintExecutionContext>(
            31501, CVString(u"LanFaxVerticalFeature::AddCommonConstraints")));
    IConstraintsIntegratorMkII& oConstraints = m_poIntegrator->GetConstraintsIntegrator();
    ICapabilitiesIntegrator& oCaps = m_poIntegrator->GetCapabilitiesIntegrator();
    // Constraints of this method are registered through here, which keeps m_iConstraintRows equal
    // to the number of definitions added.
    const auto Add = [&](const Condition& oTrigger, const Condition& oTarget,
                         const ConstraintMkIIOptions& oOptions)
    {
        oConstraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(oTrigger, oTarget, oOptions)));
        ++m_iConstraintRows;
    };
    // Asked before a table row is added, so a feature the device lacks gets no constraint and is
    // not counted.
    const auto Supported = [&oCaps](const FeatureIdWithContext& oPath)
    { return oCaps.IsFeatureSupported(oPath, false, false); };

    // 1. Page layout, booklet and outlines.
    if (m_fLayoutConstraints)
    {
        // These options come from a number alone and lack the restriction type that RowOptions
        // gives to table rows.
        Add(FaxJobCondition(),
            Condition(ConstrainableFeature(F(FEAT_VDRV_PAGE_LAYOUT)), EQUAL_TO, V(VAL_1_UP),
                      ConditionOptions()),
            ConstraintMkIIOptions(2408u));
        Add(FaxJobCondition(),
            Condition(ConstrainableFeature(F(FEAT_VDRV_BOOKLET)), EQUAL_TO, false,
                      ConditionOptions()),
            ConstraintMkIIOptions(2528u));
        // Outlines are off for a fax job and for a driver other than
        // PostScript: one definition for each of the two triggers.
        for (const Condition& oTrigger :
             {FaxJobCondition(), Condition(ConstrainableFeature(F(FEAT_VDRV_DRIVER_PDL)),
                                           NOT_EQUAL_TO, V(VAL_PDL_PS), ConditionOptions())})
            Add(oTrigger,
                Condition(ConstrainableFeature(F(FEAT_VDRV_PAGE_LAYOUT_OUTLINES)), EQUAL_TO,
                          V(VAL_VDRV_PAGE_LAYOUT_OUTLINES_OFF), ConditionOptions()),
                ConstraintMkIIOptions());
    }

    // 2. The media size: what the fax collection lists, else the family's.
    ValSet oSizes;
    // Set once a size has been added. It stays false for an empty list, and then no constraint
    // with an empty set is made.
    bool fSizes = false;
    std::vector<ValueId> voListed;
    // Both tests are needed: a call that succeeds with no options must still fall back to the
    // family's list.
    if (oCaps.GetOptions(P({kFeatFax, FEAT_MEDIA_COL, FEAT_VDRV_MEDIA_SIZE_OPTION}), voListed) &&
        !voListed.empty())
    {
        for (const ValueId& o : voListed)
            oSizes.Add(o.GetValueEnum());
        fSizes = true;
    }
    else if (puiMediaSizes != nullptr)
    {
        // The mark is tested before a value is used, so a list holding nothing but the mark adds
        // no size.
        for (const std::uint32_t* p = puiMediaSizes;
             *p != static_cast<std::uint32_t>(kValueUnspecified); ++p)
        {
            oSizes.Add(V(static_cast<int>(*p)));
            fSizes = true;
        }
    }
    if (fSizes)
    {
        // The size that goes with both constraints below: A4 in a metric country, Letter
        // elsewhere.
        const ConditionOptions oUnspecified(
            V(OperatingSystem().IsMetricCountry() ? kValueA4 : kValueLetter));
        // The size is held in two collections, effective and application, and is limited in both,
        // so this adds two definitions.
        for (int iCollection : {FEAT_VDRV_EFFECTIVE_COL, FEAT_VDRV_APPLICATION_COL})
            Add(FaxJobCondition(),
                Condition(ConstrainableFeature(
                              P({iCollection, FEAT_MEDIA_COL, FEAT_VDRV_MEDIA_SIZE_OPTION})),
                          EQUAL_TO, oSizes, oUnspecified),
                ConstraintMkIIOptions());
    }

    // 3. The family's option, integer and boolean rows.
    const auto RowFeature = [](std::uint32_t uiFeature)
    {
        // A table row has room for one feature number, but 175 is reached through the effective
        // media collection and needs the full path. Other numbers stand for themselves.
        return uiFeature == 175 ? ConstrainableFeature(
                                      P({FEAT_VDRV_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}))
                                : ConstrainableFeature(F(static_cast<int>(uiFeature)));
    };
    // Must treat 175 just as RowFeature does. If the two differed, support would be checked for
    // one feature and the constraint set on another.
    const auto RowPath = [](std::uint32_t uiFeature)
    {
        return uiFeature == 175 ? P({FEAT_VDRV_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})
                                : P({static_cast<int>(uiFeature)});
    };
    // The null test comes first, as a missing list has no row to look at. Rows of unsupported
    // features are passed over and the walk goes on.
    for (const LanFaxConstraintRow* p = poOptions; p != nullptr && p->uiFeature != kEndOfTable; ++p)
        if (Supported(RowPath(p->uiFeature)))
            Add(FaxJobCondition(),
                Condition(RowFeature(p->uiFeature), EQUAL_TO, V(static_cast<int>(p->uiValue)),
                          ConditionOptions()),
                RowOptions(*p));
    // Same walk, but the value goes in as a plain int and not through V(), so it is compared as a
    // number.
    for (const LanFaxConstraintRow* p = poIntegers; p != nullptr && p->uiFeature != kEndOfTable;
         ++p)
        if (Supported(RowPath(p->uiFeature)))
            Add(FaxJobCondition(),
                Condition(RowFeature(p->uiFeature), EQUAL_TO, static_cast<int>(p->uiValue),
                          ConditionOptions()),
                RowOptions(*p));
    // Only the low byte of the value decides: 1 gives true, 0x100 gives false.
    for (const LanFaxConstraintRow* p = poBooleans; p != nullptr && p->uiFeature != kEndOfTable;
         ++p)
        if (Supported(RowPath(p->uiFeature)))
            Add(FaxJobCondition(),
                Condition(RowFeature(p->uiFeature), EQUAL_TO, (p->uiValue & 0xFF) != 0,
                          ConditionOptions()),
                RowOptions(*p));

    // 4 and 5. The cover-sheet watermark controls.
    const ConstrainableFeature oWatermark(
        P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetWatermark}));
    // From here on the trigger is the chosen cover-sheet watermark and no longer the fax job:
    // oNone matches the "no watermark" entry, oNew the "new watermark" entry.
    const Condition oNone(oWatermark, EQUAL_TO, m_oNoWatermark, ConditionOptions());
    const Condition oNew(oWatermark, EQUAL_TO, m_oNewWatermark, ConditionOptions());
    const ConstraintMkIIOptions oDisable(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS);
    // Wraps the target in a DisableCondition with an empty value set, so it names no value for the
    // setting. It goes through Add and is counted like the others.
    const auto Disable = [&](const Condition& oTrigger, const ConstrainableFeature& oTarget)
    { Add(oTrigger, Condition(DisableCondition(oTarget, SET_INCLUDE, ValSet())), oDisable); };
    Disable(oNone, ConstrainableFeature(F(FEAT_VDRV_PRIV_UI_LANFAX_CS_WATERMARK_EDIT)));
    Disable(oNone, ConstrainableFeature(F(FEAT_VDRV_PRIV_UI_LANFAX_CS_WATERMARK_DELETE)));
    Disable(oNone,
            ConstrainableFeature(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetDrawMode})));
    // Unlike the controls around it, this one is also held at unspecified while no watermark is
    // chosen, and only where the device supports it.
    if (Supported(P({FEAT_RGB_MONOCHROME_GRAYLINE_MAPPING})))
        Add(oNone,
            Condition(ConstrainableFeature(F(FEAT_RGB_MONOCHROME_GRAYLINE_MAPPING)), EQUAL_TO,
                      ValSet(kValueUnspecified), ConditionOptions()),
            oDisable);
    // One definition for each of the eleven features, without a support check.
    for (int i : {2397, 2314, 2312, 2398, 2399, 2313, 2406, 2281, 2248, 2247, 2250})
        Disable(oNone, ConstrainableFeature(F(i)));
    // The preview is off without a watermark and also while the watermark
    // page is closed: a definition for each.
    for (const Condition& oTrigger :
         {oNone, Condition(ConstrainableFeature(F(FEAT_VDRV_PRIV_UI_WM)), EQUAL_TO, false,
                           ConditionOptions())})
        Disable(oTrigger, ConstrainableFeature(F(FEAT_VDRV_PRIV_UI_WATERMARK_PREVIEW)));
    // A new watermark disables only delete and edit. The draw mode and the numbered controls above
    // stay open to it, as they are tied to oNone alone.
    Disable(oNew, ConstrainableFeature(F(FEAT_VDRV_PRIV_UI_LANFAX_CS_WATERMARK_DELETE)));
    Disable(oNew, ConstrainableFeature(F(FEAT_VDRV_PRIV_UI_LANFAX_CS_WATERMARK_EDIT)));
}
