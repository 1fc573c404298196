#include "datamodel/attributes/featureidlist.h"

#include <algorithm>

FeatureIdList::FeatureIdList() noexcept = default;

FeatureIdList::FeatureIdList(const FeatureId& oFeature) : m_voFeatures{oFeature} {}

FeatureIdList::FeatureIdList(DataModelIds::tagFeatureEnum eFeature)
    : m_voFeatures{FeatureId(eFeature)}
{
}

FeatureIdList::FeatureIdList(const FeatureIdList& oOther) = default;
FeatureIdList::FeatureIdList(FeatureIdList&& oOther) noexcept = default;

FeatureIdList& FeatureIdList::operator=(const FeatureIdList& oOther)
{
    if (&oOther != this)
        m_voFeatures = oOther.m_voFeatures;
    return *this;
}

FeatureIdList& FeatureIdList::operator=(FeatureIdList&& oOther) noexcept = default;
FeatureIdList::~FeatureIdList() = default;

FeatureId FeatureIdList::GetFeature(std::uint32_t uIndex) const
{
    return m_voFeatures[uIndex];
}

DataModelIds::tagFeatureEnum FeatureIdList::GetFeatureEnum(std::uint32_t uIndex) const
{
    return m_voFeatures[uIndex].GetFeatureEnum();
}

bool FeatureIdList::IsFeatureInList(const FeatureId& oFeature) const
{
    return IsFeatureInList(oFeature.GetFeatureEnum());
}

bool FeatureIdList::IsFeatureInList(DataModelIds::tagFeatureEnum eFeature) const
{
    return std::any_of(m_voFeatures.begin(), m_voFeatures.end(),
                       [&](const FeatureId& o) { return o.GetFeatureEnum() == eFeature; });
}

void FeatureIdList::AddFeature(const FeatureId& oFeature)
{
    if (!IsFeatureInList(oFeature))
        m_voFeatures.push_back(oFeature);
}

void FeatureIdList::AddFeature(DataModelIds::tagFeatureEnum eFeature)
{
    if (!IsFeatureInList(eFeature))
        m_voFeatures.emplace_back(eFeature);
}

bool FeatureIdList::operator==(const FeatureIdList& oOther) const
{
    return m_voFeatures.size() == oOther.m_voFeatures.size() &&
           std::equal(m_voFeatures.begin(), m_voFeatures.end(), oOther.m_voFeatures.begin(),
                      [](const FeatureId& a, const FeatureId& b)
                      { return a.GetFeatureEnum() == b.GetFeatureEnum(); });
}

void FeatureIdList::PrepareForSharing() const
{
    for (const FeatureId& oFeature : m_voFeatures)
        oFeature.DisableEntryCache();
}
