/*
 * Reads the context of one restriction item from the settings, decides for a given application and
 * local time whether it applies, and later turns it into trigger conditions for the constraint
 * engine. `Create` does the reading and deciding and stores the outcome in flags; the other
 * methods only read them, so the answer stays that of the moment the context was created.
 * `AddContextConditions` extends a condition the caller owns, with the context set and options its
 * batch shares. The time windows are held by pointer, so copying clones them and comparison looks
 * at their contents.
 */
#include "datamodel/cbrs/cbrcontext.h"

#include "constraintengine/complexconditionoptions.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/cbrs/cbrconstraintservices.h"
#include "datamodel/cbrs/cbrsettingsnode.h"

#include <algorithm>
#include <set>

namespace
{

constexpr auto kFeatUserName = DataModelIds::FEAT_USER_NAME;
constexpr auto kFeatApplications = DataModelIds::FEAT_APPLICATIONS;
constexpr auto kFeatAllBut = DataModelIds::FEAT_APPLICATIONS_ALL_BUT;
constexpr auto kFeatUserRestricted = DataModelIds::FEAT_VDRV_CBR_USER_RESTRICTED;
constexpr auto kFeatTimeRestricted = DataModelIds::FEAT_VDRV_CBR_TIME_RESTRICTED;
constexpr auto kFeatCreatorName = DataModelIds::FEAT_CREATOR_NAME_PDL;
constexpr auto kFeatUserDomain = DataModelIds::FEAT_USER_DOMAIN;

bool Contains(const std::vector<ValueId>& vo, const ValueId& o)
{
    return std::find(vo.begin(), vo.end(), o) != vo.end();
}

// Drops order and duplicates, so that the lists {A, B} and {B, A, B} compare equal.
std::set<ValueId> AsSet(const std::vector<ValueId>& vo)
{
    return std::set<ValueId>(vo.begin(), vo.end());
}

}  // namespace

// Written out because the `unique_ptr` member rules out the implicit copy. A new field has to be
// added here, in the assignment and in the comparison.
CbrContext::CbrContext(const CbrContext& oOther)
    : m_fApplies(oOther.m_fApplies),
      m_fUserRestricted(oOther.m_fUserRestricted),
      m_sUserName(oOther.m_sUserName),
      m_sUserDomain(oOther.m_sUserDomain),
      m_oCallingApplication(oOther.m_oCallingApplication),
      m_fApplicationMatched(oOther.m_fApplicationMatched),
      m_fApplicationsPresent(oOther.m_fApplicationsPresent),
      m_voApplications(oOther.m_voApplications),
      m_fAllButPresent(oOther.m_fAllButPresent),
      m_voAllBut(oOther.m_voAllBut),
      m_fTimeRestricted(oOther.m_fTimeRestricted),
      m_fTimeInForce(oOther.m_fTimeInForce),
      m_poTimes(oOther.m_poTimes ? std::make_unique<CbrTimeRestriction>(*oOther.m_poTimes)
                                 : nullptr)
{
}

CbrContext& CbrContext::operator=(const CbrContext& oOther)
{
    if (this == &oOther)
        return *this;
    m_fApplies = oOther.m_fApplies;
    m_fUserRestricted = oOther.m_fUserRestricted;
    m_sUserName = oOther.m_sUserName;
    m_sUserDomain = oOther.m_sUserDomain;
    m_oCallingApplication = oOther.m_oCallingApplication;
    m_fApplicationMatched = oOther.m_fApplicationMatched;
    m_fApplicationsPresent = oOther.m_fApplicationsPresent;
    m_voApplications = oOther.m_voApplications;
    m_fAllButPresent = oOther.m_fAllButPresent;
    m_voAllBut = oOther.m_voAllBut;
    m_fTimeRestricted = oOther.m_fTimeRestricted;
    m_fTimeInForce = oOther.m_fTimeInForce;
    // The clone is built before the old windows are released. A source without windows clears the
    // pointer, which keeps it in step with `m_fTimeRestricted`.
    m_poTimes =
        oOther.m_poTimes ? std::make_unique<CbrTimeRestriction>(*oOther.m_poTimes) : nullptr;
    return *this;
}

std::unique_ptr<CbrContext> CbrContext::Create(const CbrSettingsNode& oContext, std::int32_t iDelta,
                                               const ValueId& oApplication, const std::tm& tmLocal)
{
    auto po = std::make_unique<CbrContext>();
    // Only a specified user name makes the context user restricted. The domain is read for its
    // value alone: a domain without a user name does not keep the result from being null.
    po->m_fUserRestricted =
        oContext.Child(kFeatUserName).GetStringValue(po->m_sUserName) == SETTING_SPECIFIED;
    oContext.Child(kFeatUserDomain).GetStringValue(po->m_sUserDomain);
    po->m_oCallingApplication = oApplication;

    // A specified but empty list counts as absent; otherwise it would match no application and
    // switch the item off.
    po->m_fApplicationsPresent =
        oContext.Child(kFeatApplications).GetListOfOptionValues(po->m_voApplications) ==
            SETTING_SPECIFIED &&
        !po->m_voApplications.empty();
    po->m_fAllButPresent =
        oContext.Child(kFeatAllBut).GetListOfOptionValues(po->m_voAllBut) == SETTING_SPECIFIED &&
        !po->m_voAllBut.empty();

    // The all-but list is asked first: an application in both lists fails it
    // and then passes the applications list.
    if (po->m_fApplicationsPresent || po->m_fAllButPresent)
    {
        // Either list can give the match. With all-but {A} and applications {B}, B and an unlisted
        // C pass the first test, while A fails both and the context does not apply to it.
        if ((po->m_fAllButPresent && !Contains(po->m_voAllBut, oApplication)) ||
            (po->m_fApplicationsPresent && Contains(po->m_voApplications, oApplication)))
            po->m_fApplicationMatched = true;
        if (!po->m_fApplicationMatched)
            po->m_fApplies = false;
    }

    if (std::unique_ptr<CbrTimeRestriction> poTimes = CbrTimeRestriction::Create(oContext, iDelta))
    {
        po->m_fTimeRestricted = true;
        po->m_fTimeInForce = poTimes->IsInForce(tmLocal);
        // `m_fApplies` starts true and is only cleared in this method, so a matched application
        // does not outweigh a closed time window.
        if (!po->m_fTimeInForce)
            po->m_fApplies = false;
        po->m_poTimes = std::move(poTimes);
    }

    // Null means that nothing restricts the context, and `CbrInstance::Create` then drops the
    // item. A context that merely does not apply now is still returned, with `Applies()` false.
    if (!po->m_fUserRestricted && !po->m_fApplicationsPresent && !po->m_fAllButPresent &&
        !po->m_fTimeRestricted)
        return nullptr;
    return po;
}

bool CbrContext::operator==(const CbrContext& oOther) const
{
    if (m_fApplies != oOther.m_fApplies || m_fUserRestricted != oOther.m_fUserRestricted ||
        m_sUserName != oOther.m_sUserName || m_sUserDomain != oOther.m_sUserDomain ||
        m_oCallingApplication != oOther.m_oCallingApplication ||
        m_fApplicationMatched != oOther.m_fApplicationMatched ||
        m_fApplicationsPresent != oOther.m_fApplicationsPresent ||
        m_fAllButPresent != oOther.m_fAllButPresent ||
        m_fTimeRestricted != oOther.m_fTimeRestricted || m_fTimeInForce != oOther.m_fTimeInForce)
        return false;
    if (m_fApplicationsPresent && AsSet(m_voApplications) != AsSet(oOther.m_voApplications))
        return false;
    if (m_fAllButPresent && AsSet(m_voAllBut) != AsSet(oOther.m_voAllBut))
        return false;
    // The time flags are equal by now, and `Create` sets the flag together with `m_poTimes`, so
    // neither pointer is null here.
    if (m_fTimeRestricted && !(*m_poTimes == *oOther.m_poTimes))
        return false;
    return true;
}

void CbrContext::AddContextConditions(CbrConstraintServices& oServices, Condition& oTrigger) const
{
    // `oTrigger` stays as it was, and `CbrInstance::AddConstraints` adds no definition for a
    // trigger that is still empty.
    if (!m_fApplies)
        return;
    const auto Join = [&oTrigger](const Condition& oNew) {
        // The first condition replaces an empty trigger; each later one is combined with what is
        // already there, so the trigger grows in the order of the calls below.
        oTrigger = oTrigger.IsEmpty() ? oNew : Condition(oTrigger, oNew, ComplexConditionOptions());
    };
    // The features are tested in the job context, whose set the batch's
    // conditions share.
    const auto Job = [&oServices](DataModelIds::tagFeatureEnum eFeature)
    {
        return ConstrainableFeature(FeatureId(eFeature), oServices.GetJobContexts(),
                                    DataModelIds::SET_INCLUDE);
    };
    const ConditionOptions& oOptions = oServices.GetNoConditionOptions();
    // The user is tested through a boolean job feature; the name and domain read by `Create` take
    // no part in the condition.
    if (m_fUserRestricted)
        Join(Condition(Job(kFeatUserRestricted), DataModelIds::EQUAL_TO, true, oOptions));
    if (m_fApplicationsPresent)
        Join(Condition(Job(kFeatCreatorName), DataModelIds::EQUAL_TO, ValSet(m_voApplications),
                       oOptions));
    if (m_fAllButPresent)
        Join(Condition(Job(kFeatCreatorName), DataModelIds::NOT_EQUAL_TO, ValSet(m_voAllBut),
                       oOptions));
    if (m_fTimeRestricted && m_fTimeInForce)
        Join(Condition(Job(kFeatTimeRestricted), DataModelIds::EQUAL_TO, true, oOptions));
}
