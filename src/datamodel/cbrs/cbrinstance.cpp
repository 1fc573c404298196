/*
 * Turns one restriction item of the settings into a context and an ordered list of restrictions,
 * and registers constraint definitions for them. `Create` reads the context first, then the item's
 * other children as possible replacement values, then the groups, whose capabilities are
 * translated into restrictions that may take one of those replacements. The order of the list
 * matters: `AddConstraints` puts the context and all restrictions but the last into the trigger
 * and the last into the target, so an item with several restrictions forbids their combination.
 * Copies share the restrictions, which are constant, but own their context.
 */
#include "datamodel/cbrs/cbrinstance.h"

#include "constraintengine/condition.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/cbrs/cbrconstraintservices.h"
#include "datamodel/cbrs/cbrsettingsnode.h"
#include "datamodel/settings/settings.h"

#include <algorithm>
#include <map>
#include <utility>

namespace
{

using namespace DataModelIds;

constexpr auto kFeatJob = FEAT_VDRV_JOB;
constexpr auto kFeatSaveDisposition = FEAT_SAVE_DISPOSITION;
constexpr auto kFeatJobType = FEAT_VDRV_JOB_TYPE;
constexpr auto kFeatJobHoldUntil = FEAT_JOB_HOLD_UNTIL;
constexpr auto kFeatMedia = FEAT_MEDIA;
constexpr auto kFeatInputTray = FEAT_INPUT_TRAY;
constexpr auto kFeatContext = FEAT_CONTEXT;
constexpr auto kFeatRestricted = FEAT_RESTRICTED;
constexpr auto kFeatRestrictedAllBut = FEAT_RESTRICTED_ALL_BUT;
constexpr auto kFeatSaveContext = FEAT_SAVE_CONTEXT;

constexpr auto kValNone = VAL_SAVE_DISPOSITION_NONE;
constexpr auto kValSaveOnly = VAL_SAVE_ONLY;
constexpr auto kValPrintSave = VAL_PRINT_SAVE;
constexpr auto kValPublic = VAL_SAVE_CONTEXT_PUBLIC;
constexpr auto kValPrivate = VAL_SAVE_CONTEXT_PRIVATE;
constexpr auto kValPersonalRelease = VAL_PERSONAL_RELEASE;
constexpr auto kValNormalPrint = VAL_NORMAL_PRINT;
constexpr auto kValSave = VAL_SAVE;
constexpr auto kValPersonalPrint = VAL_PERSONAL_PRINT;

// The job features that stand for a job type.
struct JobTypeMapping
{
    std::int32_t iFeature;
    std::int32_t iJobType;
};
// `AddJobFeatures` walks this table from the top, so its order, not that of the settings, decides
// the order of the job-type restrictions.
constexpr JobTypeMapping kJobTypeMappings[] = {
    {642, 7899},  // proof-print: proof-print
    {332, 7894},  // fax-out-col: fax
    {638, 7891},  // job-password: secure-print
    {636, 7901},  // job-print-with-saved-jobs: print-with
    {827, 7893},  // job-hold-until-time: delayed-print
};

// The kinds are told by their kind numbers, as the settings store tells
// them: each belongs to one class.
const ListValue* AsList(const AttributeValue* po)
{
    // Null stands for both a missing value and one that is not a list, so callers treat the two
    // alike. The cast relies on `IsList`.
    return po != nullptr && po->IsList() ? static_cast<const ListValue*>(po) : nullptr;
}

bool Contains(const std::vector<ValueId>& vo, tagValueEnum e)
{
    return std::find(vo.begin(), vo.end(), ValueId(e)) != vo.end();
}

// A capability child of a group: its key and its listed identifiers.
struct Capability
{
    tagFeatureEnum eFeature;
    CapabilityTypeEnum eType;
    // A listed identifier lands in one of these two lists according to its own kind, whatever the
    // capability type says; the type decides later which list is used.
    std::vector<ValueId> voValues;
    std::vector<FeatureId> voFeatures;
};

// An item of a capability's list: a specified option adds its value or
// feature to the capability's identifiers.
void ReadListedId(const Attribute& oItem, Capability& oCap)
{
    const AttributeValue* poElement = oItem.GetAttributeValuePtr();
    // The type check has to come before the cast to `OptionValue` below. Unspecified entries are
    // left out, so a list made up of them counts as empty.
    if (poElement == nullptr || poElement->GetAttributeValueType() != AVTE_OPTION ||
        !poElement->IsSpecified())
        return;
    const AttributeId& oValue = static_cast<const OptionValue&>(*poElement).GetValue();
    if (oValue.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_VALUE)
        oCap.voValues.push_back(static_cast<const ValueId&>(oValue));
    else if (oValue.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
        oCap.voFeatures.push_back(static_cast<const FeatureId&>(oValue));
}

}  // namespace

// A child of the item other than its context and groups: a replacement value
// for the restricted feature of the same name.
struct CbrInstance::Other
{
    FeatureId oFeature;
    // Null when the child has no specified value; the entry then offers no replacement.
    std::unique_ptr<AttributeValue> poValue;
};

// The default context has no conditions, so `AddConstraints` finds an empty trigger and registers
// nothing for an instance left with it.
CbrInstance::CbrInstance()
    : IConstraintMsgRequest(IConstraintMsgGenerator::CMT_CBR_MESSAGE),
      m_poContext(std::make_unique<CbrContext>())
{
}

// The context must not be null. `m_fInForce` is read from it before the pointer is moved, which
// needs that member to be declared ahead of `m_poContext`.
CbrInstance::CbrInstance(std::unique_ptr<CbrContext> poContext)
    : IConstraintMsgRequest(IConstraintMsgGenerator::CMT_CBR_MESSAGE),
      m_fInForce(poContext->Applies()),
      m_poContext(std::move(poContext))
{
}

// The context is cloned, while the restrictions are shared: they are held as pointers to const, so
// neither copy can change them for the other.
CbrInstance::CbrInstance(const CbrInstance& oOther)
    : IConstraintMsgRequest(oOther),
      m_fInForce(oOther.m_fInForce),
      m_poContext(std::make_unique<CbrContext>(*oOther.m_poContext)),
      m_vpoRestrictions(oOther.m_vpoRestrictions)
{
}

CbrInstance::~CbrInstance() = default;

SharedPtr<CbrInstance> CbrInstance::Create(const CbrSettingsNode& oItem, std::int32_t iDelta,
                                           const ValueId& oApplication, const std::tm& tmLocal)
{
    // A context that names nothing drops the item, but one that does not apply now still gives an
    // instance. That instance is merely not in force.
    std::unique_ptr<CbrContext> poContext =
        CbrContext::Create(oItem.Child(kFeatContext), iDelta, oApplication, tmLocal);
    if (poContext == nullptr)
        return SharedPtr<CbrInstance>();
    std::unique_ptr<CbrInstance> poInstance(new CbrInstance(std::move(poContext)));
    if (!poInstance->ReadRestrictions(oItem))
        return SharedPtr<CbrInstance>();
    return SharedPtr<CbrInstance>(poInstance.release());
}

bool CbrInstance::ReadRestrictions(const CbrSettingsNode& oItem)
{
    // One list serves both groups. `Add` removes the entries it uses, and what is left at the end
    // is discarded.
    std::vector<Other> voOthers;
    if (const ListValue* poItem = AsList(oItem.GetValue()))
    {
        poItem->ForEachAttribute(
            [&voOthers](const Attribute& oChild)
            {
                const AttributeId& oId = oChild.GetAttributeId();
                if (oId.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
                    return;
                const tagFeatureEnum e = static_cast<const FeatureId&>(oId).GetFeatureEnum();
                if (e == kFeatContext || e == kFeatRestricted || e == kFeatRestrictedAllBut)
                    return;
                const AttributeValue* poValue = oChild.GetAttributeValuePtr();
                // Cloned because the restriction keeps the replacement for itself, apart from the
                // settings it was read from.
                voOthers.push_back({FeatureId(e), poValue != nullptr && poValue->IsSpecified()
                                                      ? poValue->Clone()
                                                      : nullptr});
            });
    }
    if (!ReadGroup(oItem.Child(kFeatRestricted), true, voOthers) ||
        !ReadGroup(oItem.Child(kFeatRestrictedAllBut), false, voOthers))
        return false;
    // An item whose groups yield no restriction is refused, so an instance from `Create` has at
    // least one, as `GetFirstRestrictedFeature` needs.
    return !m_vpoRestrictions.empty();
}

bool CbrInstance::ReadGroup(const CbrSettingsNode& oGroup, bool fRestricted,
                            std::vector<Other>& voOthers)
{
    const ListValue* poGroup = AsList(oGroup.GetValue());
    // A missing group is no error and adds nothing. False is kept for a group that is not
    // understood, and it makes `Create` drop the whole item, including restrictions already read.
    if (poGroup == nullptr)
        return true;
    // Only an empty "restricted-all-but" is understood.
    if (!fRestricted && poGroup->GetNumberOfAttributes() != 0)
        return false;

    std::vector<Capability> voCapabilities;
    voCapabilities.reserve(poGroup->GetNumberOfAttributes());
    poGroup->ForEachAttribute(
        [&voCapabilities](const Attribute& oChild)
        {
            const AttributeId& oChildId = oChild.GetAttributeId();
            if (oChildId.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
                return;
            const auto& oId = static_cast<const CapabilityId&>(oChildId);
            Capability oCap{oId.GetFeatureEnum(), oId.GetCapabilityTypeEnum(), {}, {}};
            if (const ListValue* poList = AsList(oChild.GetAttributeValuePtr()))
                poList->ForEachAttribute([&oCap](const Attribute& oItem)
                                         { ReadListedId(oItem, oCap); });
            voCapabilities.push_back(std::move(oCap));
        });
    // Capabilities in the order of their identifiers: feature, then type.
    if (voCapabilities.size() > 1)
        std::stable_sort(voCapabilities.begin(), voCapabilities.end(),
                         [](const Capability& o1, const Capability& o2)
                         {
                             // Sorting makes the restrictions independent of the order in which
                             // the settings list different capabilities. That order counts,
                             // because the last restriction becomes the target and
                             // `HasSameRestrictions` compares by position. Being stable, the sort
                             // leaves capabilities with equal keys in their listed order.
                             if (o1.eFeature != o2.eFeature)
                                 return o1.eFeature < o2.eFeature;
                             return o1.eType < o2.eType;
                         });
    // Removes the first capability with this key and returns it, or an empty one when there is
    // none. Whatever is taken gets its special treatment below and no longer reaches the general
    // loop at the end, even if it adds no restriction.
    const auto Take = [&voCapabilities](tagFeatureEnum eFeature, CapabilityTypeEnum eType)
    {
        Capability oFound{eFeature, eType, {}, {}};
        for (auto it = voCapabilities.begin(); it != voCapabilities.end(); ++it)
            if (it->eFeature == eFeature && it->eType == eType)
            {
                oFound = std::move(*it);
                voCapabilities.erase(it);
                // The erase has invalidated the iterator, so the loop must not go on.
                break;
            }
        return oFound;
    };

    AddJobFeatures(Take(kFeatJob, CAPTYPE_SUPPORTED_FEATURES).voFeatures, true, fRestricted,
                   voOthers);

    const Capability oMedia = Take(kFeatMedia, CAPTYPE_SUPPORTED_VALUES);
    // Values listed for the media feature restrict the input tray, not the media feature itself.
    if (!oMedia.voValues.empty())
        Add(FeatureId(kFeatInputTray), oMedia.voValues, fRestricted, voOthers);

    // Disposition and save context are taken together because they are read as a pair: a save
    // context counts only beside save-only or print-save. With save-only and public, the result is
    // one restriction of the save context to public and none of the job type.
    const Capability oDispositions = Take(kFeatSaveDisposition, CAPTYPE_SUPPORTED_VALUES);
    const Capability oContexts = Take(kFeatSaveContext, CAPTYPE_SUPPORTED_VALUES);
    if (!oDispositions.voValues.empty() || !oContexts.voValues.empty())
    {
        const std::vector<ValueId>& vo = oDispositions.voValues;
        if (Contains(vo, kValNone))
            Add(FeatureId(kFeatJobType), {ValueId(kValNormalPrint)}, fRestricted, voOthers);
        if (Contains(vo, kValSaveOnly) || Contains(vo, kValPrintSave))
        {
            const bool fPublic = Contains(oContexts.voValues, kValPublic);
            const bool fPrivate = Contains(oContexts.voValues, kValPrivate);
            if (fPublic)
                Add(FeatureId(kFeatSaveContext), {ValueId(kValPublic)}, fRestricted, voOthers);
            if (fPrivate)
                Add(FeatureId(kFeatSaveContext), {ValueId(kValPrivate)}, fRestricted, voOthers);
            // Without a save context to narrow it down, saving as such is restricted, through the
            // job type.
            if (!fPublic && !fPrivate)
                for (tagValueEnum e : {kValSaveOnly, kValPrintSave})
                    if (Contains(vo, e))
                        Add(FeatureId(kFeatJobType), {ValueId(kValSave)}, fRestricted, voOthers);
        }
    }

    // Only personal-release has a counterpart among the job types; other hold-until values are
    // taken out here and add nothing.
    if (Contains(Take(kFeatJobHoldUntil, CAPTYPE_SUPPORTED_VALUES).voValues, kValPersonalRelease))
        Add(FeatureId(kFeatJobType), {ValueId(kValPersonalPrint)}, fRestricted, voOthers);

    for (Capability& o : voCapabilities)
    {
        // Feature lists of other capabilities are not mapped to job types. Capability types other
        // than these two are passed over, and so is an empty list of values.
        if (o.eType == CAPTYPE_SUPPORTED_FEATURES)
            AddJobFeatures(std::move(o.voFeatures), false, fRestricted, voOthers);
        else if (o.eType == CAPTYPE_SUPPORTED_VALUES && !o.voValues.empty())
            Add(FeatureId(o.eFeature), std::move(o.voValues), fRestricted, voOthers);
    }
    return true;
}

void CbrInstance::AddJobFeatures(std::vector<FeatureId> voFeatures, bool fMapJobTypes,
                                 bool fRestricted, std::vector<Other>& voOthers)
{
    // For the list {638, 332} the table meets 332 first, so the restriction on job type 7894 comes
    // before the one on 7891. Both features leave the list, so they are not also restricted as
    // plain features below.
    if (fMapJobTypes)
        for (const JobTypeMapping& o : kJobTypeMappings)
        {
            const FeatureId oFeature(static_cast<tagFeatureEnum>(o.iFeature));
            const auto it = std::find(voFeatures.begin(), voFeatures.end(), oFeature);
            if (it == voFeatures.end())
                continue;
            voFeatures.erase(it);
            Add(FeatureId(kFeatJobType), {ValueId(static_cast<tagValueEnum>(o.iJobType))},
                fRestricted, voOthers);
        }
    // A listed feature must stay unspecified: every value but "unspecified"
    // is forbidden.
    for (const FeatureId& o : voFeatures)
        Add(o, {ValueId(VAL_UNSPECIFIED)}, !fRestricted, voOthers);
}

void CbrInstance::Add(const FeatureId& oFeature, std::vector<ValueId> voValues, bool fRestricted,
                      std::vector<Other>& voOthers)
{
    // The replacement is moved out and its entry erased, so only the first restriction on a
    // feature receives it; a later one on the same feature gets none from the item.
    std::unique_ptr<AttributeValue> poReplacement;
    for (auto it = voOthers.begin(); it != voOthers.end(); ++it)
        if (it->oFeature == oFeature)
        {
            poReplacement = std::move(it->poValue);
            voOthers.erase(it);
            break;
        }
    // Normal print falls back to personal print when the item names no replacement or an
    // unspecified one. Restrictions on other job types stay without a replacement.
    if (poReplacement == nullptr && oFeature.GetFeatureEnum() == kFeatJobType &&
        Contains(voValues, kValNormalPrint))
        poReplacement = std::make_unique<OptionValue>(ValueId(kValPersonalPrint));
    AddRestriction(std::make_shared<const CbrRestriction>(oFeature, std::move(voValues),
                                                          std::move(poReplacement), fRestricted));
}

void CbrInstance::AddRestriction(std::shared_ptr<const CbrRestriction> poRestriction)
{
    m_vpoRestrictions.push_back(std::move(poRestriction));
}

const FeatureId& CbrInstance::GetFirstRestrictedFeature() const
{
    // The list must not be empty, as there is no check here; `FirstRestrictsValue` makes its own.
    return m_vpoRestrictions.front()->GetFeature();
}

bool CbrInstance::FirstRestrictsValue(const FeatureId& oFeature, const ValueId& oValue) const
{
    if (m_vpoRestrictions.empty())
        return false;
    const CbrRestriction& o = *m_vpoRestrictions.front();
    // A restriction that forbids everything except its values answers false, even for a value in
    // its list.
    return o.GetFeature() == oFeature && o.IsRestricted() &&
           std::find(o.GetValues().begin(), o.GetValues().end(), oValue) != o.GetValues().end();
}

// Compares pairwise in list order and leaves the contexts out, so items for different users can
// have the same restrictions.
bool CbrInstance::HasSameRestrictions(const CbrInstance& oOther) const
{
    if (m_vpoRestrictions.size() != oOther.m_vpoRestrictions.size())
        return false;
    for (std::size_t i = 0; i < m_vpoRestrictions.size(); ++i)
        if (!(*m_vpoRestrictions[i] == *oOther.m_vpoRestrictions[i]))
            return false;
    return true;
}

bool CbrInstance::IsEqual(const IConstraintMsgRequest& oOther) const
{
    // Identity, not content: two instances read from equal settings are different requests.
    return GetConstraintMsgTypeEnum() == oOther.GetConstraintMsgTypeEnum() && this == &oOther;
}

bool CbrInstance::LessThan(const IConstraintMsgRequest& oOther) const
{
    if (GetConstraintMsgTypeEnum() != oOther.GetConstraintMsgTypeEnum())
        return GetConstraintMsgTypeEnum() < oOther.GetConstraintMsgTypeEnum();
    // `std::less` gives a total order even for pointers to unrelated objects, which a plain `<`
    // does not promise. It agrees with `IsEqual`, as neither of two requests is less only when
    // they are the same object.
    return std::less<const IConstraintMsgRequest*>()(this, &oOther);
}

// `poSelf` is the share of the request that goes into the definition's options; the restrictions
// and the context are read from this object.
void CbrInstance::AddConstraints(const SharedPtr<CbrInstance>& poSelf,
                                 CbrConstraintServices& oServices, FeatureServices& oEvents) const
{
    if (!m_fInForce)
        return;
    // Every restriction is done after at most six passes (the trays'); the
    // bound only guards against a rule that never finishes.
    constexpr std::uint32_t kMaxPasses = 6;
    for (std::uint32_t uPass = 0; uPass < kMaxPasses; ++uPass)
    {
        // Both conditions start afresh in each pass, and the pass number tells a restriction which
        // part of its work is due. Each pass can therefore yield a definition of its own.
        Condition oTrigger;
        Condition oTarget;
        m_poContext->AddContextConditions(oServices, oTrigger);
        bool fDone = true;
        // Checked before any restriction is added: otherwise restrictions in the trigger would
        // make it non-empty and the item would bind without its context. When it is empty, `fDone`
        // stays true and the first pass is the last.
        if (!oTrigger.IsEmpty())
            for (std::size_t i = 0; i < m_vpoRestrictions.size(); ++i)
            {
                // With restrictions R0, R1 and R2, the trigger becomes context, R0 and R1 with
                // EQUAL_TO, and the target R2 with NOT_EQUAL_TO. A single restriction goes
                // straight into the target, leaving the context alone as trigger.
                const bool fLast = i + 1 == m_vpoRestrictions.size();
                if (!m_vpoRestrictions[i]->AddCondition(
                        oServices, oEvents, uPass, fLast ? oTarget : oTrigger,
                        fLast ? DataModelIds::NOT_EQUAL_TO : DataModelIds::EQUAL_TO))
                    fDone = false;
            }
        // A pass that leaves the target empty registers nothing, but later passes still run while
        // a restriction reports that it is not done.
        if (!oTrigger.IsEmpty() && !oTarget.IsEmpty())
        {
            // The instance's request, a default restriction that prevents
            // the removal of capabilities: set in one object, as the join of
            // the three single options gives it.
            ConstraintMkIIOptions oOptions(poSelf.StaticCast<IConstraintMsgRequest>());
            oOptions.SetConstraintType(
                ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION);
            oOptions.SetAllowOrPreventCapabilityRemovalEnum(
                ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
            oServices.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
                new ConstraintMkIIDefinition(oTrigger, oTarget, oOptions)));
        }
        if (fDone)
            break;
    }
}
