// ConstraintMkII: one executable instance of a constraint definition for one
// combination of contexts, and its run.
#pragma once

#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconditionmkii.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <vector>

class ConstraintEngineMkII;
class FeatureInfo;

/// Owned by the engine; the bound feature states refer to it by plain
/// pointer. Runs only inside a cycle of the host, on the data model's thread.
class QDENGINE_API ConstraintMkII
{
public:
    /// Runs beyond this number in one cycle do nothing.
    static constexpr std::uint32_t kMaxRunsPerCycle = 50;
    /// Disable scopes.
    enum DisableScopeEnum : std::int32_t
    {
        DS_NOTHING = 0,
        DS_FEATURE = 1,
        DS_VALUES = 2,
    };

    /// Takes pre-specialised clones and binds them: the trigger consumes the
    /// first states of the combination, the target the following ones.
    ConstraintMkII(ConstraintEngineMkII* poEngine, const IConditionMkII& oTrigger,
                   const IConditionMkII& oTarget, const ConstraintMkIIOptions& oOptions,
                   const CVString& sLocation, const CVString& sMacro, const CVString& sXml,
                   const std::vector<SharedPtr<FeatureInfo>>& vpoCombination);
    ConstraintMkII(const ConstraintMkII&) = delete;
    ConstraintMkII& operator=(const ConstraintMkII&) = delete;
    ~ConstraintMkII() = default;

    void Run();
    /// 0 trigger, 1 target, 2 neither.
    DataModelIds::FeatureParticipationInConstraintEnum DoesFeatureParticipate(
        const FeatureIdWithContext& oPath) const;
    DisableScopeEnum GetDisableScope() const;

    // Accessors.
    ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_poEngine; }
    IConditionMkII& GetTrigger() const { return *m_poTrigger; }
    IConditionMkII& GetTarget() const { return *m_poTarget; }
    ConstraintMkIIOptions& GetOptions() const { return *m_poOptions; }
    std::uint32_t GetConstraintNumber() const { return m_uiNumber; }
    bool HasRun() const { return m_fHasRun; }
    /// The runs in the engine's current cycle.
    std::uint32_t GetRunCount() const;

private:
    /// The per-pass working state: priorities and failed members of the two
    /// sides, kept for the length of one pass.
    struct Pass
    {
        FeaturePriority oP1, oP2;
        SharedPtr<IConditionMkII> poF1, poF2;
    };
    bool IsApplicable();
    void Withdraw();
    IConditionMkII::RectifyConditionResultEnum AttemptOn(IConditionMkII& oCondition,
                                                         DataModelIds::ConditionStateEnum eRequest,
                                                         bool fForce,
                                                         IConditionMkII::RectifyConditionEnum eHow,
                                                         FeaturePriority& oPriority,
                                                         SharedPtr<IConditionMkII>& poFailed);
    void RestrictionPass(bool& fApplied, bool& fCapability, bool fDefault);
    void EnforcingPass(Pass& oPass, DataModelIds::ConditionStateEnum eRequest,
                       DataModelIds::ConditionStateEnum eTargetState, bool& fApplied,
                       bool& fCapability, bool fDefault);
    void PreferencePass(bool& fApplied);
    void SynchronizationPass(bool& fApplied);

    ConstraintEngineMkII* m_poEngine;  ///< not owned
    SharedPtr<IConditionMkII> m_poTrigger;
    SharedPtr<IConditionMkII> m_poTarget;
    SharedPtr<ConstraintMkIIOptions> m_poOptions;
    CVString m_sLocation;
    CVString m_sMacro;
    CVString m_sXml;
    std::uint32_t m_uiNumber;
    bool m_fHasRun = false;
    bool m_fApplied = true;
    bool m_fCapabilityLevel = false;
    bool m_fEngaged = false;
    std::uint32_t m_uiRunCount = 0;
    std::uint64_t m_uiRunCycle = 0;  ///< the engine's cycle of m_uiRunCount
    bool m_fCapLogged = false;       ///< the run cap was logged in this cycle
};
