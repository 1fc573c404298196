// CbrMessageIndex: what a CBR message needs of the current restriction list,
// found once per import: the instances by the display name of the feature
// they restrict first, and which instances restrict alike and which stand
// in equal contexts.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/cbrs/cbrlist.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/// Keeps a share of the list it indexes. Used on the data model's thread.
class QDENGINE_API CbrMessageIndex final
{
public:
    /// `fnName` gives a feature's display name; it is asked once per feature.
    CbrMessageIndex(std::shared_ptr<const CbrList> poList,
                    std::function<CVString(const FeatureId&)> fnName);

    /// The display name of the feature, loaded on its first use.
    const CVString& GetFeatureName(const FeatureId& oFeature);

    /// Appends to `oMessage` (the instances of the requests) every instance
    /// of the list, in list order, whose first restricted feature has the
    /// display name of one in the message, that restricts exactly as one of
    /// the message does, and whose context no instance of the message that
    /// restricts alike has; the groups of names are taken in the order in
    /// which the message first names them.
    void AddInstancesRestrictingAlike(CbrList& oMessage);

private:
    /// Classes of equal objects: an id per class, found by a hash that equal
    /// objects share and then by equality.
    template <typename T>
    class Classes
    {
    public:
        Classes(std::function<std::size_t(const T&)> fnHash,
                std::function<bool(const T&, const T&)> fnEqual)
            : m_fnHash(std::move(fnHash)), m_fnEqual(std::move(fnEqual))
        {
        }
        /// The class of `o`; a new one when none holds an equal object (`o`
        /// must then outlive the classes).
        std::uint32_t Add(const T& o);
        /// The class of `o`; none when no class holds an equal object.
        std::optional<std::uint32_t> Find(const T& o) const;

    private:
        std::function<std::size_t(const T&)> m_fnHash;
        std::function<bool(const T&, const T&)> m_fnEqual;
        std::unordered_multimap<std::size_t, std::pair<const T*, std::uint32_t>> m_mapByHash;
        std::uint32_t m_uNext = 0;
    };

    std::shared_ptr<const CbrList> m_poList;
    std::function<CVString(const FeatureId&)> m_fnName;
    std::unordered_map<std::int32_t, CVString> m_mapNames;
    /// List positions by the display name of their first restricted feature.
    std::unordered_map<std::u16string, std::vector<std::uint32_t>> m_mapByName;
    Classes<CbrInstance> m_oRestrictionClasses;
    Classes<CbrContext> m_oContextClasses;
    /// Per list position: its restrictions' class and its context's class.
    std::vector<std::uint32_t> m_vuRestrictionClass;
    std::vector<std::uint32_t> m_vuContextClass;
};
