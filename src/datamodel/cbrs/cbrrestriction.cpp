#include "datamodel/cbrs/cbrrestriction.h"

#include <algorithm>
#include <set>
#include <utility>

namespace
{

std::set<ValueId> AsSet(const std::vector<ValueId>& vo)
{
    return std::set<ValueId>(vo.begin(), vo.end());
}

}  // namespace

CbrRestriction::CbrRestriction(const FeatureId& oFeature, std::vector<ValueId> voValues,
                               std::unique_ptr<AttributeValue> poReplacement, bool fRestricted)
    : m_oFeature(oFeature), m_poReplacement(std::move(poReplacement)), m_fRestricted(fRestricted)
{
    if (!fRestricted)
        voValues.emplace_back(DataModelIds::VAL_UNSPECIFIED);
    m_poValues = std::make_shared<const std::vector<ValueId>>(std::move(voValues));
}

bool CbrRestriction::operator==(const CbrRestriction& oOther) const
{
    if (!(m_oFeature == oOther.m_oFeature) || m_fRestricted != oOther.m_fRestricted ||
        AsSet(*m_poValues) != AsSet(*oOther.m_poValues))
        return false;
    if ((m_poReplacement == nullptr) != (oOther.m_poReplacement == nullptr))
        return false;
    return m_poReplacement == nullptr || m_poReplacement->IsEqual(*oOther.m_poReplacement);
}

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
    if (fMine && !m_poReplacement->IsEqual(*oOther.m_poReplacement))
        return m_poReplacement->LessThan(*oOther.m_poReplacement);
    const std::set<ValueId> oMine = AsSet(*m_poValues);
    const std::set<ValueId> oTheirs = AsSet(*oOther.m_poValues);
    return std::lexicographical_compare(oMine.begin(), oMine.end(), oTheirs.begin(), oTheirs.end());
}
