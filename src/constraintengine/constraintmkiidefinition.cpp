// ConstraintMkIIDefinition: construction, initialisation, expansion into
// engine constraints and the origin texts; ConstraintMetaData's comments.
#include "constraintengine/constraintmkiidefinition.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/featureinfo.h"

#include <algorithm>
#include <atomic>
#include <iostream>

using namespace DataModelIds;

namespace
{

// Turns a trigger, a target and options into engine constraints, one for each usable combination
// of the feature states that the two conditions represent. Initialize has to run first, because it
// stores the engine pointer that AddOne uses and prepares both conditions. AddConstraints then
// lets BuildCombinations pair the states by position and passes each combination to AddOne, while
// AddMissingListOfCollectionsConstraints passes on only those that touch new list items. AddOne
// remembers combinations that go through lists, so these two paths may overlap without adding
// duplicates. Splitting the metadata's stack string into comments is independent of all this.
std::atomic<std::uint32_t> g_uiNextConstraintDefinitionId{1};

constexpr const char16_t* kContextNames[] = {
    u"CECIE_ADD_DI_COMMON_CONSTRAINTS",  u"CECIE_ADD_DI_KEST_CONSTRAINTS",
    u"CECIE_ADD_DI_PENDRIX_CONSTRAINTS", u"CECIE_ADD_DI_MORVANE_CONSTRAINTS",
    u"CECIE_ADD_DI_XPS_CONSTRAINTS",     u"CECIE_ADD_DI_TULLIS_CONSTRAINTS",
    u"CECIE_ADD_DI_QUORIN_CONSTRAINTS",  u"CECIE_ADD_UI_COMMON_CONSTRAINTS",
    u"CECIE_ADD_UI_KEST_CONSTRAINTS",    u"CECIE_ADD_UI_PENDRIX_CONSTRAINTS",
    u"CECIE_ADD_UI_MORVANE_CONSTRAINTS", u"CECIE_ADD_UI_TULLIS_CONSTRAINTS",
    u"CECIE_ADD_UI_QUORIN_CONSTRAINTS",  u"CECIE_NOT_SPECIFIED",
};

// An empty string counts as blank too, since the loop then never runs.
bool IsBlank(const CVString& s)
{
    for (int i = 0; i < s.GetLength(); ++i)
        if (s[i] != u' ' && s[i] != u'\t' && s[i] != u'\r' && s[i] != u'\n')
            return false;
    return true;
}

}  // namespace

std::vector<CVString> ConstraintMetaData::GetConstraintCommentStrings() const
{
    CVString sRest = m_sStack;
    // Names are cut out before the split, so a line that held nothing but a name turns blank and
    // is skipped below.
    for (const char16_t* pszName : kContextNames)
        sRest.Replace(pszName, u"");
    std::vector<CVString> vsResult;
    CVString sComment;
    for (CVString sLine : sRest.Tokenize(u'\n'))
    {
        sLine.TrimLeft();
        sLine.TrimRight();
        if (IsBlank(sLine))
            continue;
        // The marker may stand anywhere in the line; text in front of it stays in the new comment,
        // because only the marker itself is removed.
        if (sLine.Find(u"::COMMENT:: ") >= 0)
        {
            // The next marker is what closes a comment, so each comment closed here ends in a line
            // break, while the last one, pushed after the loop, has none.
            if (!IsBlank(sComment))
            {
                sComment += CVString(u"\r\n");
                vsResult.push_back(sComment);
            }
            sComment = CVString();
            sLine.Replace(u"::COMMENT:: ", u"");
            sComment += sLine;
        }
        else
        {
            // A line without a marker continues the current comment after one space: "first" and
            // "more" become "first more". Text before the first marker is kept as a comment of its
            // own, with that space in front.
            CVString sJoined = sComment;
            sJoined += CVString(u" ");
            sJoined += sLine;
            sComment = sJoined;
        }
    }
    if (!IsBlank(sComment))
        vsResult.push_back(sComment);
    return vsResult;
}

std::uint32_t ConstraintMkIIDefinition::TakeNextId()
{
    // fetch_add returns the value before the increment, so the first definition gets 1, and the
    // read and the step are one atomic operation.
    return g_uiNextConstraintDefinitionId.fetch_add(1);
}

// Sets no conditions or options. Initialize, Equals and the expansion dereference them, so assign
// a complete definition to this one before using it.
ConstraintMkIIDefinition::ConstraintMkIIDefinition() : m_uiId(TakeNextId()) {}

// The options are copied into a new object because Initialize may change them; the caller's object
// stays as it was. The conditions are shared, so initialising them here affects other holders of
// the same objects.
ConstraintMkIIDefinition::ConstraintMkIIDefinition(const Condition& oTrigger,
                                                   const Condition& oTarget,
                                                   const ConstraintMkIIOptions& oOptions)
    : m_poTrigger(oTrigger.GetICondition()),
      m_poTarget(oTarget.GetICondition()),
      m_poOptions(new ConstraintMkIIOptions(oOptions)),
      m_poMetaData(new ConstraintMetaData()),
      m_uiId(TakeNextId())
{
}

// Conditions, options and metadata are shared with the source, so a later change to the options
// shows in both. The id is new, which makes the copy order after its source.
ConstraintMkIIDefinition::ConstraintMkIIDefinition(const ConstraintMkIIDefinition& oOther)
    : m_poEngine(oOther.m_poEngine),
      m_poTrigger(oOther.m_poTrigger),
      m_poTarget(oOther.m_poTarget),
      m_poOptions(oOther.m_poOptions),
      m_poMetaData(oOther.m_poMetaData),
      m_sLocation(oOther.m_sLocation),
      m_sMacro(oOther.m_sMacro),
      m_fXml(oOther.m_fXml),
      m_uiId(TakeNextId())
{
}

// The id is left alone: operator< sorts by it, so assigning to a definition doesn't move its place
// in an ordering.
ConstraintMkIIDefinition& ConstraintMkIIDefinition::operator=(const ConstraintMkIIDefinition& o)
{
    if (this != &o)
    {
        m_poEngine = o.m_poEngine;
        m_poTrigger = o.m_poTrigger;
        m_poTarget = o.m_poTarget;
        m_poOptions = o.m_poOptions;
        m_poMetaData = o.m_poMetaData;
        m_sLocation = o.m_sLocation;
        m_sMacro = o.m_sMacro;
    }
    return *this;
}

// The stored GUID selects the wording, so SetXmlGuidString has to be called before this.
void ConstraintMkIIDefinition::SetDebugOriginStrings(const CVString& sFile, long lLine,
                                                     const CVString& sTrigger,
                                                     const CVString& sTarget, const CVString& sXml)
{
    if (m_sGuid.GetLength() == 0)
    {
        m_sLocation = CVString::Format(u"Added in %s - Line: %ld", sFile, lLine);
        m_sMacro = CVString::Format(u"ADD_CONSTRAINT( %s, %s );", sTrigger, sTarget);
    }
    else if (sTarget.Find(u"*shpTriggerCondition") < 0)
    {
        m_sLocation = CVString::Format(u"Added in %s - Line: %ld", sFile, lLine);
        m_sMacro =
            CVString::Format(u"ADD_CONSTRAINT( %s, %s, L\"%s\" );", sTrigger, sTarget, m_sGuid);
    }
    else
    {
        // Here the text comes from the GUID and the XML alone; file, line and trigger are ignored,
        // and the macro is emptied so that none from an earlier call remains.
        m_sLocation = CVString::Format(u"Added in Master.vcq file - GUID: %s", m_sGuid);
        m_sMacro = CVString();
        m_sXml = sXml;
    }
}

void ConstraintMkIIDefinition::Initialize(ConstraintEngineMkII* poEngine)
{
    m_poEngine = poEngine;
    m_poTrigger->Initialize(poEngine, GetPriority());
    m_poTarget->Initialize(poEngine, GetPriority());
    // This default must be in place before AddConstraints, because AddOne passes these options to
    // each engine constraint. A behaviour the writer chose is kept.
    if (m_poTarget->GetDerivedClassEnum() == IConditionMkII::DCE_DISABLE_CONDITION &&
        !m_poOptions->IsDisableBehaviorSpecified())
        m_poOptions->SetDisableBehaviorEnum(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS);
}

// Trigger entries must come before target entries: ConstraintMkII binds the first states of a
// combination to the trigger and the following ones to the target.
void ConstraintMkIIDefinition::GetRepresentedFeatures(
    std::vector<SharedRepresentedFeature>& vpoFeatures) const
{
    m_poTrigger->GetRepresentedFeatures(vpoFeatures);
    m_poTarget->GetRepresentedFeatures(vpoFeatures);
}

void ConstraintMkIIDefinition::GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const
{
    m_poTrigger->GetParticipatingFeatureIds(voFeatures);
    m_poTarget->GetParticipatingFeatureIds(voFeatures);
}

FeatureParticipationInConstraintEnum ConstraintMkIIDefinition::DoesFeatureParticipate(
    const FeatureIdWithContext& oPath) const
{
    // The trigger is asked first, so a feature used on both sides is reported as being in the
    // trigger.
    if (m_poTrigger->DoesFeatureParticipate(oPath))
        return FEATURE_IN_TRIGGER;
    if (m_poTarget->DoesFeatureParticipate(oPath))
        return FEATURE_IN_TARGET;
    return FEATURE_NOT_PARTICIPATING;
}

// Compares content only: ids, origin strings and metadata play no part. operator== is stricter and
// tests for the same object.
bool ConstraintMkIIDefinition::Equals(const ConstraintMkIIDefinition& oOther) const
{
    if (this == &oOther)
        return true;
    return m_poTrigger->IsEqual(*oOther.m_poTrigger) && m_poTarget->IsEqual(*oOther.m_poTarget) &&
           *m_poOptions == *oOther.m_poOptions;
}

std::vector<std::vector<SharedPtr<FeatureInfo>>> ConstraintMkIIDefinition::BuildCombinations() const
{
    std::vector<SharedRepresentedFeature> vpoEntries;
    GetRepresentedFeatures(vpoEntries);
    // The largest count passes; shorter entries repeat their last state, so
    // states pair by position and never as a cross product.
    std::size_t uPasses = 1;
    bool fUnequal = false;
    for (const auto& poEntry : vpoEntries)
    {
        const std::size_t u = poEntry->vpoStates.size();
        // A count of 1 is no mismatch, as a single state is meant to be repeated. Counts 1 and 3
        // pass silently; 2 and 3 set the flag, which only causes a log line.
        if (u > 1 && uPasses > 1 && u != uPasses)
            fUnequal = true;
        if (u > uPasses)
            uPasses = u;
    }
    if (fUnequal)
        std::clog << "ConstraintMkIIDefinition " << m_uiId
                  << ": represented features have different context counts\n";
    // A pass in which a condition's feature has no state (a value kind without
    // a state class, or a feature the host cannot give one) cannot be
    // specialised: it is left out, and the definition constrains only the
    // passes it can.
    std::vector<std::vector<SharedPtr<FeatureInfo>>> vvpoCombinations;
    for (std::size_t uPass = 0; uPass < uPasses; ++uPass)
    {
        std::vector<SharedPtr<FeatureInfo>> vpoCombination;
        bool fComplete = true;
        for (const auto& poEntry : vpoEntries)
        {
            // This test must precede the index computation, where size() - 1 would wrap around for
            // an empty entry. An entry without states rules out every pass.
            if (poEntry->vpoStates.empty())
            {
                fComplete = false;
                break;
            }
            // With 2 trigger states and 3 target states the passes use the index pairs (0,0),
            // (1,1) and (1,2).
            const std::size_t u = std::min(uPass, poEntry->vpoStates.size() - 1);
            if (!poEntry->vpoStates[u].Get())
            {
                fComplete = false;
                break;
            }
            vpoCombination.push_back(poEntry->vpoStates[u]);
        }
        if (fComplete)
            vvpoCombinations.push_back(std::move(vpoCombination));
        else
            std::clog << "ConstraintMkIIDefinition " << m_uiId << ": pass " << uPass
                      << " left out: a condition's feature has no state\n";
    }
    return vvpoCombinations;
}

void ConstraintMkIIDefinition::AddOne(const std::vector<SharedPtr<FeatureInfo>>& vpoCombination)
{
    // A combination through a list of collections gets one engine constraint:
    // the first growth of a list asks from item 0 on, whose states the
    // expansion at initialisation already bound.
    std::vector<const FeatureInfo*> vpoStates;
    bool fThroughList = false;
    for (const auto& poState : vpoCombination)
    {
        // States are compared by address, so two combinations match only if they hold the same
        // state objects in the same order.
        vpoStates.push_back(poState.Get());
        if (poState->GetFeatureIdWithContext().ContainsListOfValuesOfListOfAttributes())
            fThroughList = true;
    }
    if (fThroughList)
    {
        if (std::find(m_vvpoListCombinations.begin(), m_vvpoListCombinations.end(), vpoStates) !=
            m_vvpoListCombinations.end())
            return;
        m_vvpoListCombinations.push_back(std::move(vpoStates));
    }
    m_poEngine->AddConstraint(SharedPtr<ConstraintMkII>(
        new ConstraintMkII(m_poEngine, *m_poTrigger, *m_poTarget, *m_poOptions, m_sLocation,
                           m_sMacro, m_sXml, vpoCombination)));
}

// Combinations without a list state are not remembered, so a second call would add their
// constraints again.
void ConstraintMkIIDefinition::AddConstraints()
{
    for (const auto& vpoCombination : BuildCombinations())
        AddOne(vpoCombination);
}

void ConstraintMkIIDefinition::AddMissingListOfCollectionsConstraints(
    const SharedPtr<FeatureInfo>& poList, std::uint32_t uiFirstNewItem)
{
    const FeatureIdWithContext& oList = poList->GetFeatureIdWithContext();
    FeatureIdWithContext oKey(oList);
    oKey.PushListOfValuesItemId(ListOfValuesItemId(uiFirstNewItem));
    for (const auto& vpoCombination : BuildCombinations())
    {
        bool fNew = false;
        for (const auto& poState : vpoCombination)
        {
            const FeatureIdWithContext& oPath = poState->GetFeatureIdWithContext();
            // A state is new if it lies under this list at or after the key, the list's path plus
            // the first new item. The last test takes in paths below that item itself, however
            // LessThan ranks a path against its own prefix.
            if (oPath.StartsWith(oList) &&
                (oKey.LessThan(oPath) || oKey.IsEqual(oPath) || oPath.StartsWith(oKey)))
                fNew = true;
        }
        // One new state is enough, since the other side may be repeating an older one.
        if (fNew)
            AddOne(vpoCombination);
    }
}

bool ConstraintMkIIDefinition::IsListOfCollectionsFeatureInvolved(
    const SharedPtr<FeatureInfo>& poState)
{
    const FeatureIdWithContext& oPath = poState->GetFeatureIdWithContext();
    // Negative answers are cached as well, and no entry is removed here, so the first answer for a
    // path stands for the definition's lifetime.
    const auto it = m_oInvolvement.find(oPath);
    if (it != m_oInvolvement.end())
        return it->second;
    const bool f =
        m_poTrigger->DoesContextParticipate(oPath) || m_poTarget->DoesContextParticipate(oPath);
    m_oInvolvement.emplace(oPath, f);
    return f;
}
