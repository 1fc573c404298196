// ConstraintMkIIDefinition: one constraint as its writer states it (a
// trigger, a target and options), which the engine expands once per
// combination of contexts; and ConstraintMetaData, its free-form metadata.
#pragma once

#include "constraintengine/condition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class ConstraintEngineMkII;
class FeatureInfo;

/// The constraint stack string from which the comment lines are extracted.
class QDENGINE_API ConstraintMetaData
{
public:
    ConstraintMetaData() = default;
    explicit ConstraintMetaData(CVString sStack) : m_sStack(std::move(sStack)) {}
    ConstraintMetaData(const ConstraintMetaData&) = default;
    ConstraintMetaData& operator=(const ConstraintMetaData&) = default;
    ~ConstraintMetaData() = default;

    void SetConstraintStackString(const CVString& s) { m_sStack = s; }
    const CVString& GetConstraintStackString() const { return m_sStack; }
    /// The comments of the stack string: context names removed, lines
    /// trimmed, a "::COMMENT:: " marker starting each comment.
    std::vector<CVString> GetConstraintCommentStrings() const;

private:
    CVString m_sStack;
};

/// Handed to the engine by a writer and kept by it. Ids come from a
/// library-wide atomic counter starting at 1, taken by every construction
/// (copies included), so definitions made on several threads never share
/// one. One thread at a time otherwise.
class QDENGINE_API ConstraintMkIIDefinition
{
public:
    ConstraintMkIIDefinition();
    /// Shares the conditions' objects; copies the options.
    ConstraintMkIIDefinition(const Condition& oTrigger, const Condition& oTarget,
                             const ConstraintMkIIOptions& oOptions);
    ConstraintMkIIDefinition(const ConstraintMkIIDefinition& oOther);
    ConstraintMkIIDefinition& operator=(const ConstraintMkIIDefinition& oOther);
    ~ConstraintMkIIDefinition() = default;

    IConditionMkII& GetTriggerCondition() const { return *m_poTrigger; }
    IConditionMkII& GetTargetCondition() const { return *m_poTarget; }
    ConstraintMkIIOptions& GetConstraintOptions() const { return *m_poOptions; }
    const SharedPtr<ConstraintMetaData>& GetConstraintMetaData() const { return m_poMetaData; }
    void SetConstraintMetaData(const SharedPtr<ConstraintMetaData>& po) { m_poMetaData = po; }
    std::uint32_t GetConstraintDefinitionId() const { return m_uiId; }
    DataModelIds::ObserverPriorityEnum GetPriority() const { return m_poOptions->GetPriority(); }
    const CVString& GetDebugOriginLocationString() const { return m_sLocation; }
    const CVString& GetDebugOriginMacroString() const { return m_sMacro; }
    const CVString& GetXmlDebugOutputString() const { return m_sXml; }
    void SetDebugOriginLocationString(const CVString& s) { m_sLocation = s; }
    void SetDebugOriginMacroString(const CVString& s) { m_sMacro = s; }
    void SetXmlDebugOutputString(const CVString& s) { m_sXml = s; }
    bool GetIsXmlConstraint() const { return m_fXml; }
    void SetIsXmlConstraint() { m_fXml = true; }
    CVString GetXmlGuidString() const { return m_sGuid; }
    void SetXmlGuidString(const CVString& s) { m_sGuid = s; }
    void SetDebugOriginStrings(const CVString& sFile, long lLine, const CVString& sTrigger,
                               const CVString& sTarget, const CVString& sXml);

    /// Initialises both conditions, then gives a disable target without a
    /// disable behaviour 21 on the definition's own options.
    void Initialize(ConstraintEngineMkII* poEngine);
    /// One engine constraint per pass over the represented features.
    void AddConstraints();
    /// The engine constraints that a list of collections needs for its items
    /// from `uiFirstNewItem` on.
    void AddMissingListOfCollectionsConstraints(const SharedPtr<FeatureInfo>& poList,
                                                std::uint32_t uiFirstNewItem);
    /// Cached per path.
    bool IsListOfCollectionsFeatureInvolved(const SharedPtr<FeatureInfo>& poState);
    void GetRepresentedFeatures(std::vector<SharedRepresentedFeature>& vpoFeatures) const;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const;
    DataModelIds::FeatureParticipationInConstraintEnum DoesFeatureParticipate(
        const FeatureIdWithContext& oPath) const;
    bool Equals(const ConstraintMkIIDefinition& oOther) const;
    bool operator==(const ConstraintMkIIDefinition& oOther) const { return this == &oOther; }
    bool operator<(const ConstraintMkIIDefinition& oOther) const { return m_uiId < oOther.m_uiId; }
    void OutputXmlDebugString() const {}

private:
    static std::uint32_t TakeNextId();
    /// The passes over the represented features: each pass's combination of
    /// states. Unequal counts above one: the largest count passes, shorter
    /// entries repeat their last state.
    std::vector<std::vector<SharedPtr<FeatureInfo>>> BuildCombinations() const;
    void AddOne(const std::vector<SharedPtr<FeatureInfo>>& vpoCombination);

    ConstraintEngineMkII* m_poEngine = nullptr;  ///< not owned
    SharedPtr<IConditionMkII> m_poTrigger;
    SharedPtr<IConditionMkII> m_poTarget;
    SharedPtr<ConstraintMkIIOptions> m_poOptions;
    SharedPtr<ConstraintMetaData> m_poMetaData;
    CVString m_sLocation;
    CVString m_sMacro;
    CVString m_sXml;
    bool m_fXml = false;
    CVString m_sGuid;
    std::uint32_t m_uiId;
    struct PathLess
    {
        bool operator()(const FeatureIdWithContext& o1, const FeatureIdWithContext& o2) const
        {
            return o1.LessThan(o2);
        }
    };
    std::map<FeatureIdWithContext, bool, PathLess> m_oInvolvement;
    /// The combinations expanded so far that pass through a list of
    /// collections, by their states: a list seen growing for the first time
    /// asks again for items (the template item among them) that already
    /// have their engine constraint.
    std::vector<std::vector<const FeatureInfo*>> m_vvpoListCombinations;
};
