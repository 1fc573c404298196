// FeatureIdList: a small ordered list of features without repeats.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "platform/exports.h"

#include <cstdint>
#include <vector>

/// An ordered vector of features; adding a feature whose number is already in
/// the list changes nothing. Belongs to one thread like its elements.
class QDENGINE_API FeatureIdList
{
public:
    FeatureIdList() noexcept;
    explicit FeatureIdList(const FeatureId& oFeature);
    explicit FeatureIdList(DataModelIds::tagFeatureEnum eFeature);
    FeatureIdList(const FeatureIdList& oOther);
    FeatureIdList(FeatureIdList&& oOther) noexcept;
    FeatureIdList& operator=(const FeatureIdList& oOther);
    FeatureIdList& operator=(FeatureIdList&& oOther) noexcept;
    ~FeatureIdList();

    std::uint32_t GetNumberOfFeatures() const
    {
        return static_cast<std::uint32_t>(m_voFeatures.size());
    }
    bool IsEmpty() const { return m_voFeatures.empty(); }
    /// A copy of the element. Requires: `uIndex` < `GetNumberOfFeatures()`.
    FeatureId GetFeature(std::uint32_t uIndex) const;
    DataModelIds::tagFeatureEnum GetFeatureEnum(std::uint32_t uIndex) const;
    bool IsFeatureInList(const FeatureId& oFeature) const;
    bool IsFeatureInList(DataModelIds::tagFeatureEnum eFeature) const;

    void AddFeature(const FeatureId& oFeature);
    void AddFeature(DataModelIds::tagFeatureEnum eFeature);

    /// The same numbers in the same order.
    bool operator==(const FeatureIdList& oOther) const;

    const std::vector<FeatureId>& GetFeatures() const { return m_voFeatures; }

    /// Makes the list safe to share between threads: its identifiers stop
    /// caching their entries.
    void PrepareForSharing() const;

private:
    std::vector<FeatureId> m_voFeatures;
};
