/*
 * Sorts the instances of a restriction list once, so that a message can later be filled up by
 * comparing small numbers instead of whole objects. The constructor groups list positions by
 * display name and gives each position a class number for its restrictions and another for its
 * context. Classes finds those numbers by hash first and equality second, so the hash functions
 * here must agree with the equalities passed beside them. AddInstancesRestrictingAlike looks up
 * the requests' classes, then walks the name groups and appends what is still lacking.
 */
#include "datamodel/cbrs/cbrmessageindex.h"

#include "datamodel/cbrs/cbrcontext.h"
#include "datamodel/cbrs/cbrinstance.h"
#include "datamodel/cbrs/cbrrestriction.h"

#include <set>
#include <unordered_set>

namespace
{

// The result depends on the order of the calls, so equal objects must feed their parts in the same
// order.
void Mix(std::size_t& uHash, std::size_t uValue)
{
    uHash ^= uValue + 0x9e3779b97f4a7c15ULL + (uHash << 6) + (uHash >> 2);
}

/// The values as a set compares them: each once, in ascending order.
void MixValues(std::size_t& uHash, const std::vector<ValueId>& vo)
{
    // The vectors {5, 3, 5} and {3, 5} both mix the size 2, then 3, then 5, and so hash alike.
    std::set<std::int32_t> oValues;
    for (const ValueId& o : vo)
        oValues.insert(static_cast<std::int32_t>(o.GetValueEnum()));
    // The size goes first to mark where one run of values ends and the next begins.
    Mix(uHash, oValues.size());
    for (const std::int32_t i : oValues)
        Mix(uHash, static_cast<std::size_t>(i));
}

/// Of what `CbrInstance::HasSameRestrictions` compares: the features, flags
/// and value sets, and whether a replacement is given.
std::size_t HashRestrictions(const CbrInstance& o)
{
    std::size_t uHash = o.GetRestrictions().size();
    for (const auto& po : o.GetRestrictions())
    {
        Mix(uHash, static_cast<std::size_t>(po->GetFeature().GetFeatureEnum()));
        Mix(uHash, po->IsRestricted() ? 1 : 0);
        // Replacements of different value hash alike, which costs at most one more equality test.
        Mix(uHash, po->GetReplacement() != nullptr ? 1 : 0);
        MixValues(uHash, po->GetValues());
    }
    return uHash;
}

/// Of what `CbrContext::operator==` compares.
std::size_t HashContext(const CbrContext& o)
{
    std::size_t uHash = 0;
    // Each flag has its own bit: a context that applies and is time restricted, with no other flag
    // set, mixes 33.
    Mix(uHash, (o.Applies() ? 1U : 0U) | (o.IsUserRestricted() ? 2U : 0U) |
                   (o.IsApplicationMatched() ? 4U : 0U) | (o.HasApplications() ? 8U : 0U) |
                   (o.HasAllButApplications() ? 16U : 0U) | (o.IsTimeRestricted() ? 32U : 0U) |
                   (o.IsTimeInForce() ? 64U : 0U));
    Mix(uHash, std::hash<std::u16string_view>()(o.GetUserName().GetView()));
    Mix(uHash, std::hash<std::u16string_view>()(o.GetUserDomain().GetView()));
    Mix(uHash, static_cast<std::size_t>(o.GetCallingApplication().GetValueEnum()));
    if (o.HasApplications())
        MixValues(uHash, o.GetApplications());
    if (o.HasAllButApplications())
        MixValues(uHash, o.GetAllButApplications());
    if (o.IsTimeRestricted() && o.GetJobCreationTimes() != nullptr)
        Mix(uHash, o.GetJobCreationTimes()->GetHash());
    return uHash;
}

}  // namespace

// Ids count up from 0 as new classes appear: adding A, B and an equal of A returns 0, 1 and 0. The
// address of the first member is kept, not a copy; for the index those are objects of the list
// that m_poList holds.
template <typename T>
std::uint32_t CbrMessageIndex::Classes<T>::Add(const T& o)
{
    const std::size_t uHash = m_fnHash(o);
    const auto oRange = m_mapByHash.equal_range(uHash);
    for (auto it = oRange.first; it != oRange.second; ++it)
        if (m_fnEqual(*it->second.first, o))
            return it->second.second;
    m_mapByHash.emplace(uHash, std::make_pair(&o, m_uNext));
    return m_uNext++;
}

// Adds nothing, so looking up an instance of a message leaves no pointer to it in the classes.
template <typename T>
std::optional<std::uint32_t> CbrMessageIndex::Classes<T>::Find(const T& o) const
{
    const auto oRange = m_mapByHash.equal_range(m_fnHash(o));
    for (auto it = oRange.first; it != oRange.second; ++it)
        if (m_fnEqual(*it->second.first, o))
            return it->second.second;
    return std::nullopt;
}

CbrMessageIndex::CbrMessageIndex(std::shared_ptr<const CbrList> poList,
                                 std::function<CVString(const FeatureId&)> fnName)
    : m_poList(std::move(poList)),
      m_fnName(std::move(fnName)),
      m_oRestrictionClasses(HashRestrictions, [](const CbrInstance& a, const CbrInstance& b)
                            { return a.HasSameRestrictions(b); }),
      m_oContextClasses(HashContext,
                        [](const CbrContext& a, const CbrContext& b) { return a == b; })
{
    // The parameter has been moved from by now, so the list is read through the member; it must
    // not be null.
    const std::size_t uSize = m_poList->GetSize();
    m_vuRestrictionClass.reserve(uSize);
    m_vuContextClass.reserve(uSize);
    for (std::uint32_t u = 0; u < uSize; ++u)
    {
        const CbrInstance& o = *m_poList->GetCbrInstance(u);
        const CVString& sName = GetFeatureName(o.GetFirstRestrictedFeature());
        // Positions are pushed in ascending order, which is what keeps each group in list order.
        // Features that share a display name share a group.
        m_mapByName[std::u16string(sName.GetView())].push_back(u);
        m_vuRestrictionClass.push_back(m_oRestrictionClasses.Add(o));
        m_vuContextClass.push_back(m_oContextClasses.Add(o.GetContext()));
    }
}

const CVString& CbrMessageIndex::GetFeatureName(const FeatureId& oFeature)
{
    const auto iFeature = static_cast<std::int32_t>(oFeature.GetFeatureEnum());
    auto it = m_mapNames.find(iFeature);
    if (it == m_mapNames.end())
        it = m_mapNames.emplace(iFeature, m_fnName(oFeature)).first;
    return it->second;
}

void CbrMessageIndex::AddInstancesRestrictingAlike(CbrList& oMessage)
{
    // An instance joins only beside one that restricts alike, so the classes
    // of restrictions that can gain instances are those of the requests; an
    // instance that joins brings its context to its class, so that a later
    // one in an equal context stays out. A name's group once walked gains
    // nothing from a second walk.
    std::unordered_map<std::uint32_t, std::unordered_set<std::uint32_t>> mapContexts;
    // The count is taken before anything is appended. Instances that join carry a name already
    // walked, so they need no turn of their own.
    const std::size_t uRequests = oMessage.GetSize();
    for (std::uint32_t u = 0; u < uRequests; ++u)
    {
        const CbrInstance& o = *oMessage.GetCbrInstance(u);
        const std::optional<std::uint32_t> ouRestrictions = m_oRestrictionClasses.Find(o);
        if (!ouRestrictions)
            continue;  // restricts unlike every instance of the list
        const std::optional<std::uint32_t> ouContext = m_oContextClasses.Find(o.GetContext());
        // A context unlike every one of the list matches none of them.
        std::unordered_set<std::uint32_t>& oContexts = mapContexts[*ouRestrictions];
        // Without a known context the set just made still marks these restrictions as requested,
        // so instances of the list can join.
        if (ouContext)
            oContexts.insert(*ouContext);
    }
    std::unordered_set<std::u16string> oWalked;
    // This needs a loop of its own: every request's context must be recorded first, or an instance
    // could join for one request although a later one already covers its context.
    for (std::uint32_t u = 0; u < uRequests; ++u)
    {
        const CVString& sName =
            GetFeatureName(oMessage.GetCbrInstance(u)->GetFirstRestrictedFeature());
        std::u16string sKey(sName.GetView());
        if (!oWalked.insert(sKey).second)
            continue;
        const auto itGroup = m_mapByName.find(sKey);
        if (itGroup == m_mapByName.end())
            continue;
        for (const std::uint32_t uAt : itGroup->second)
        {
            const auto itContexts = mapContexts.find(m_vuRestrictionClass[uAt]);
            if (itContexts == mapContexts.end())
                continue;
            // If positions 0, 1 and 2 share a class, have contexts 0, 0 and 1, and a request holds
            // context 1, only position 0 joins: it brings context 0, which then keeps position 1
            // out.
            if (itContexts->second.insert(m_vuContextClass[uAt]).second)
                oMessage.Add(*m_poList->GetCbrInstance(uAt));
        }
    }
}
