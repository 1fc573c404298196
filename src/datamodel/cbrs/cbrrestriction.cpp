/*
 * Compares and orders restrictions by their values as sets, and turns a restriction into
 * conditions for the constraint engine. AddCondition works in passes counted from 0: each call
 * adds one condition to the same handle, and true marks the last pass. Most features need a single
 * pass, while a restriction to color alone takes two and input trays take two or six. The later
 * passes restrict related features, with values mapped to theirs, or the same feature under
 * another path.
 */
#include "datamodel/cbrs/cbrrestriction.h"

#include "constraintengine/complexconditionoptions.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/contextset.h"
#include "constraintengine/iconditionmkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/cbrs/cbrconstraintservices.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservices.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace
{

// Order and repeats drop out here, so a restriction listing a, b, a equals one listing b, a.
std::set<ValueId> AsSet(const std::vector<ValueId>& vo)
{
    return std::set<ValueId>(vo.begin(), vo.end());
}

}  // namespace

CbrRestriction::CbrRestriction(const FeatureId& oFeature, std::vector<ValueId> voValues,
                               std::unique_ptr<AttributeValue> poReplacement, bool fRestricted)
    : m_oFeature(oFeature), m_poReplacement(std::move(poReplacement)), m_fRestricted(fRestricted)
{
    // An all-but restriction is turned into a negated comparison in AddCondition; with
    // "unspecified" among the values, a setting left unspecified does not count as a forbidden
    // one.
    if (!fRestricted)
        voValues.emplace_back(DataModelIds::VAL_UNSPECIFIED);
    m_poValues = std::make_shared<const std::vector<ValueId>>(std::move(voValues));
}

bool CbrRestriction::operator==(const CbrRestriction& oOther) const
{
    if (!(m_oFeature == oOther.m_oFeature) || m_fRestricted != oOther.m_fRestricted ||
        AsSet(*m_poValues) != AsSet(*oOther.m_poValues))
        return false;
    // Past this check both replacements are null or neither is, which the dereference below relies
    // on.
    if ((m_poReplacement == nullptr) != (oOther.m_poReplacement == nullptr))
        return false;
    return m_poReplacement == nullptr || m_poReplacement->IsEqual(*oOther.m_poReplacement);
}

// Each criterion decides only where the two differ and otherwise falls through to the next, so
// that restrictions equal under operator== come out as neither less nor greater.
bool CbrRestriction::operator<(const CbrRestriction& oOther) const
{
    if (!(m_oFeature == oOther.m_oFeature))
        return m_oFeature < oOther.m_oFeature;
    if (m_fRestricted != oOther.m_fRestricted)
        return !m_fRestricted;
    const bool fMine = m_poReplacement != nullptr;
    const bool fTheirs = oOther.m_poReplacement != nullptr;
    if (fMine != fTheirs)
        return fMine;
    // Equality is asked first, because a false from LessThan alone could not tell equal from
    // greater, and equal replacements must go on to the values.
    if (fMine && !m_poReplacement->IsEqual(*oOther.m_poReplacement))
        return m_poReplacement->LessThan(*oOther.m_poReplacement);
    const std::set<ValueId> oMine = AsSet(*m_poValues);
    const std::set<ValueId> oTheirs = AsSet(*oOther.m_poValues);
    // A set that is the beginning of another comes first: {1, 2} sorts before {1, 2, 3}, and that
    // before {1, 3}.
    return std::lexicographical_compare(oMine.begin(), oMine.end(), oTheirs.begin(), oTheirs.end());
}

namespace
{

using namespace DataModelIds;

constexpr auto kFeatSides = FEAT_SIDES;
constexpr auto kFeatJobType = FEAT_VDRV_JOB_TYPE;
constexpr auto kFeatColorEffects = FEAT_COLOR_EFFECTS_TYPE;
constexpr auto kFeatColorAdjustmentSet = FEAT_COLOR_ADJUSTMENT_SET;
constexpr auto kFeatInputTray = FEAT_INPUT_TRAY;
constexpr auto kFeatUiTray = FEAT_VDRV_PRIV_UI_TRAY;
constexpr auto kFeatSeparator = FEAT_VDRV_SEPARATOR_COL;
constexpr auto kFeatCoverFront = FEAT_COVER_FRONT;
constexpr auto kFeatCoverBack = FEAT_COVER_BACK;
constexpr auto kFeatSaveContext = FEAT_SAVE_CONTEXT;
constexpr auto kFeatSaveDisposition = FEAT_SAVE_DISPOSITION;
constexpr auto kFeatJobSaveDisposition = FEAT_JOB_SAVE_DISPOSITION;
constexpr auto kFeatSaveInfo = FEAT_SAVE_INFO;
constexpr auto kValProofPrint = VAL_PROOF_PRINT;
constexpr auto kValColor = VAL_COLOR;
constexpr auto kValMonochrome = VAL_UNDEFINED_SOURCE_RGB_IMAGES_MONOCHROME_GRAYSCALE;
constexpr auto kEventColorRestricted = EVENT_COLOR_RESTRICTED;
constexpr auto kEventSidesRestricted = EVENT_SIDES_RESTRICTED;
constexpr auto kEventProofPrintRestricted = EVENT_PROOF_PRINT_RESTRICTED;

// Conditions nest to the left: after three calls the handle holds the first two joined, and that
// joined with the third.
void Join(Condition& oHandle, const Condition& oNew)
{
    if (oHandle.IsEmpty())
        oHandle = oNew;
    else
        oHandle = Condition(oHandle, oNew, ComplexConditionOptions());
}

void Send(FeatureServices& oEvents, EventEnum e)
{
    oEvents.ProcessEvent(EventNotification(EventId(e)));
}

// A replacement as a condition's value option, by its kind.
ConditionOptions ReplacementOption(const AttributeValue& oValue)
{
    if (const auto* po = dynamic_cast<const OptionValue*>(&oValue))
    {
        if (const auto* poValue = dynamic_cast<const ValueId*>(&po->GetValue()))
            return ConditionOptions(*poValue);
        // Default options are still a value option to AddCondition, so a replacement of a kind not
        // handled here keeps the batch's shared options from being used alone.
        return ConditionOptions();
    }
    if (const auto* po = dynamic_cast<const IntegerValue*>(&oValue))
        return ConditionOptions(static_cast<std::int32_t>(po->GetValue()));
    if (const auto* po = dynamic_cast<const DimensionValue*>(&oValue))
        return ConditionOptions(po->GetDimensionValue());
    if (const auto* po = dynamic_cast<const StringValue*>(&oValue))
        return ConditionOptions(po->GetValue());
    if (const auto* po = dynamic_cast<const BooleanValue*>(&oValue))
        return ConditionOptions(po->GetValue());
    return ConditionOptions();
}

}  // namespace

// Values outside the cases below are dropped, so the result may be shorter than the input or
// empty.
std::vector<ValueId> CbrRestriction::MapTrayValues(const std::vector<ValueId>& voTrays)
{
    std::vector<ValueId> vo;
    for (const ValueId& o : voTrays)
    {
        const std::int32_t e = o.GetValueEnum();
        if (e >= 7153 && e <= 7161)
        {
            // One tray becomes two values at the same offset: 7155 gives 10408 and 10417. The two
            // target ranges, 10406 to 10414 and 10415 to 10423, do not overlap.
            vo.emplace_back(static_cast<tagValueEnum>(10406 + (e - 7153)));
            vo.emplace_back(static_cast<tagValueEnum>(10415 + (e - 7153)));
        }
        else if (e == 7151)
            for (std::int32_t i : {10424, 10425, 10426, 10427})
                vo.emplace_back(static_cast<tagValueEnum>(i));
        else if (e == 7165)
            vo.emplace_back(VAL_UNSPECIFIED);
    }
    return vo;
}

// The caller starts with uPass 0 and counts up with the same handle until the result is true. Each
// call adds exactly one condition, the last one included.
bool CbrRestriction::AddCondition(CbrConstraintServices& oServices, FeatureServices& oEvents,
                                  std::uint32_t uPass, Condition& oHandle,
                                  tagComparisonEnum eComparison) const
{
    // The options are made once, from the replacement (the first pass only)
    // or the mapped tray replacement (the later passes), and the sides'
    // treatment of special pages.
    std::optional<ConditionOptions> ooValueOption;
    if (uPass == 0 && m_poReplacement != nullptr)
        ooValueOption.emplace(ReplacementOption(*m_poReplacement));

    FeatureId oFeature = m_oFeature;
    // The restriction's own values unless a pass maps them.
    const std::vector<ValueId>* pvoValues = m_poValues.get();
    // Declared at function level because pvoValues may point to it until the condition is built at
    // the end.
    std::vector<ValueId> voMapped;
    FeatureIdWithContext oPath;
    bool fPath = false;
    bool fInverse = !m_fRestricted;
    bool fDone = true;
    // Taken from the member, not from oFeature, so the tests below still see the restricted
    // feature after a pass has swapped oFeature for a related one.
    const tagFeatureEnum eFeature = m_oFeature.GetFeatureEnum();

    if (eFeature == kFeatSides)
        Send(oEvents, kEventSidesRestricted);
    // An all-but list also holds "unspecified", so proof print as the only value means that proof
    // print itself is restricted.
    if (eFeature == kFeatJobType && pvoValues->size() == 1 &&
        (*pvoValues)[0] == ValueId(kValProofPrint))
        Send(oEvents, kEventProofPrintRestricted);
    // Applies only where color is the sole restricted value; with a second value listed, the
    // restriction is done after one plain pass.
    if (eFeature == kFeatColorEffects && m_fRestricted && pvoValues->size() == 1 &&
        (*pvoValues)[0] == ValueId(kValColor))
    {
        if (uPass == 0)
        {
            fDone = false;
            Send(oEvents, kEventColorRestricted);
        }
        else
        {
            oFeature = FeatureId(kFeatColorAdjustmentSet);
            voMapped = {ValueId(kValMonochrome)};
            pvoValues = &voMapped;
            // A restricted list starts with fInverse false, so this makes it true: EQUAL_TO
            // becomes NOT_EQUAL_TO, and the condition concerns every color adjustment other than
            // the mapped value.
            fInverse = !fInverse;
        }
    }
    // Pass 0 takes the tray in the job or special page contexts, and pass 1 takes it under the
    // separator. Passes 2 to 5 repeat this with the mapped values of the other tray feature:
    // without a path, then under the separator, the front cover and the back cover.
    if (eFeature == kFeatInputTray)
    {
        const auto UnderPath = [&](tagFeatureEnum ePath)
        {
            oPath = FeatureIdWithContext(FeatureId(ePath));
            fPath = true;
        };
        if (uPass == 0)
            fDone = false;
        else if (uPass == 1)
        {
            UnderPath(kFeatSeparator);
            // Where the second tray feature does not exist, passes 2 to 5 would have nothing to
            // restrict, so pass 1 is the last.
            fDone = !FeatureId::DoesFeatureIdExist(kFeatUiTray);
        }
        else
        {
            oFeature = FeatureId(kFeatUiTray);
            voMapped = MapTrayValues(*m_poValues);
            pvoValues = &voMapped;
            fDone = uPass >= 5;
            if (uPass == 3)
                UnderPath(kFeatSeparator);
            else if (uPass == 4)
                UnderPath(kFeatCoverFront);
            else if (uPass == 5)
                UnderPath(kFeatCoverBack);
            if (m_poReplacement != nullptr)
                if (const auto* po = dynamic_cast<const OptionValue*>(m_poReplacement.get()))
                    if (const auto* poValue = dynamic_cast<const ValueId*>(&po->GetValue()))
                    {
                        const std::vector<ValueId> voReplacement = MapTrayValues({*poValue});
                        // A condition offers one replacement, so the first mapped value is taken:
                        // 7154 maps to 10407 and 10416, and 10407 is offered. A replacement that
                        // maps to nothing leaves the option unset.
                        if (!voReplacement.empty())
                            ooValueOption.emplace(voReplacement.front());
                    }
        }
    }
    // The save context lies two levels down, below the save info of the job save disposition; the
    // save disposition lies directly below the latter. The feature itself is appended to the path
    // further on.
    if (eFeature == kFeatSaveContext)
    {
        oPath = FeatureIdWithContext(FeatureId(kFeatJobSaveDisposition));
        oPath.PushSetting(FeatureId(kFeatSaveInfo));
        fPath = true;
    }
    else if (eFeature == kFeatSaveDisposition)
    {
        oPath = FeatureIdWithContext(FeatureId(kFeatJobSaveDisposition));
        fPath = true;
    }
    // Only EQUAL_TO and NOT_EQUAL_TO are expected; the flip would turn anything else into
    // EQUAL_TO.
    if (fInverse)
        eComparison = eComparison == EQUAL_TO ? NOT_EQUAL_TO : EQUAL_TO;

    // A path ties the condition to one place in the settings; without one it covers the contexts
    // that the batch supplies.
    const ConstrainableFeature oConstrainable =
        fPath
            ? ConstrainableFeature(FeatureIdWithContext(oPath, oFeature))
            : ConstrainableFeature(oFeature, oServices.GetJobOrSpecialPageContexts(), SET_INCLUDE);
    const bool fSides = eFeature == kFeatSides;
    // Without a value option the batch's shared options serve.
    if (ooValueOption && fSides)
    {
        const ConditionOptions oJoined =
            *ooValueOption | oServices.GetUnspecifiedInSpecialPagesOptions();
        ooValueOption.emplace(oJoined);
    }
    const ConditionOptions& oOptions = ooValueOption ? *ooValueOption
                                       : fSides ? oServices.GetUnspecifiedInSpecialPagesOptions()
                                                : oServices.GetNoConditionOptions();
    Join(oHandle, Condition(oConstrainable, eComparison, ValSet(*pvoValues), oOptions));
    return fDone;
}
