// The context of a context-based restriction item: the user it is for, the
// applications it applies to or spares, and its time windows; and whether it
// applies to the printing application at the local time.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "datamodel/cbrs/cbrtimerestriction.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

class CbrConstraintServices;
class CbrSettingsNode;
class Condition;

/// Plain value; copies are deep. Used on one thread at a time; throws what
/// the settings store throws while it is read.
class QDENGINE_API CbrContext final
{
public:
    CbrContext() = default;
    CbrContext(const CbrContext& oOther);
    CbrContext& operator=(const CbrContext& oOther);

    /// The context read from `oContext` (an item's "context"); null when it
    /// names no user, no application list and no time window.
    static std::unique_ptr<CbrContext> Create(const CbrSettingsNode& oContext, std::int32_t iDelta,
                                              const ValueId& oApplication, const std::tm& tmLocal);

    bool operator==(const CbrContext& oOther) const;

    /// Adds the context's conditions to `oTrigger` when the context applies:
    /// the user, the applications, the exempt applications, the time.
    void AddContextConditions(CbrConstraintServices& oServices, Condition& oTrigger) const;

    bool Applies() const { return m_fApplies; }
    bool IsUserRestricted() const { return m_fUserRestricted; }
    const CVString& GetUserName() const { return m_sUserName; }
    const CVString& GetUserDomain() const { return m_sUserDomain; }
    const ValueId& GetCallingApplication() const { return m_oCallingApplication; }
    bool IsApplicationMatched() const { return m_fApplicationMatched; }
    bool HasApplications() const { return m_fApplicationsPresent; }
    const std::vector<ValueId>& GetApplications() const { return m_voApplications; }
    bool HasAllButApplications() const { return m_fAllButPresent; }
    const std::vector<ValueId>& GetAllButApplications() const { return m_voAllBut; }
    bool IsTimeRestricted() const { return m_fTimeRestricted; }
    bool IsTimeInForce() const { return m_fTimeInForce; }
    /// The time windows; null when not time restricted.
    const CbrTimeRestriction* GetJobCreationTimes() const { return m_poTimes.get(); }

private:
    bool m_fApplies = true;
    bool m_fUserRestricted = false;
    CVString m_sUserName;
    CVString m_sUserDomain;
    ValueId m_oCallingApplication{DataModelIds::VAL_UNKNOWN_APPLICATION};
    bool m_fApplicationMatched = false;
    bool m_fApplicationsPresent = false;
    std::vector<ValueId> m_voApplications;
    bool m_fAllButPresent = false;
    std::vector<ValueId> m_voAllBut;
    bool m_fTimeRestricted = false;
    bool m_fTimeInForce = false;
    std::unique_ptr<CbrTimeRestriction> m_poTimes;
};
