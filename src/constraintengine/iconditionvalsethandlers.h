// The registrations that the media-size and tray conditions make with the
// feature handlers that compute their value sets, and the shared-set
// registry those handlers keep.
#pragma once

#include "constraintengine/valset.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <map>
#include <memory>

class MediaSizeRangeCondition;
class MediaSizeTypeCondition;
class TrayTypeCondition;

/// Registration of a media-size range condition at its specialisation: the
/// handler gives it the shared value set of its entry.
class IMediaSizeRangeConditionHandler
{
public:
    virtual ~IMediaSizeRangeConditionHandler() = default;
    virtual void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& oCondition) = 0;
};

/// The same for media-size type conditions.
class IMediaSizeTypeConditionHandler
{
public:
    virtual ~IMediaSizeTypeConditionHandler() = default;
    virtual void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& oCondition) = 0;
};

/// The same for tray conditions.
class ITrayMediaTypeHandler
{
public:
    virtual ~ITrayMediaTypeHandler() = default;
    virtual void RegisterTrayTypeCondition(TrayTypeCondition& oCondition) = 0;
};

/// One shared value set per distinct condition (by the condition's own
/// order), kept by a handler: registering a condition finds its entry or
/// makes one with an empty set, and hands the entry's set to the condition.
/// A set stays empty until the handler computes it. Keys are copies of the
/// conditions. One thread at a time.
template <class TCondition>
class ConditionValSetRegistry
{
public:
    /// Returns true when the entry is new (the handler then computes it).
    bool Register(TCondition& oCondition)
    {
        auto oKey = std::make_unique<TCondition>(oCondition);
        auto it = m_oEntries.find(oKey);
        const bool fNew = it == m_oEntries.end();
        if (fNew)
            it = m_oEntries.emplace(std::move(oKey), SharedPtr<ValSet>(new ValSet())).first;
        oCondition.SetValSet(it->second);
        return fNew;
    }
    std::size_t GetNumberOfEntries() const { return m_oEntries.size(); }
    /// Every entry's condition and shared set, for recomputation.
    template <class TFunction>
    void ForEach(TFunction fnVisit)
    {
        for (auto& oEntry : m_oEntries)
            fnVisit(*oEntry.first, *oEntry.second);
    }

private:
    struct KeyLess
    {
        bool operator()(const std::unique_ptr<TCondition>& po1,
                        const std::unique_ptr<TCondition>& po2) const
        {
            return *po1 < *po2;
        }
    };
    std::map<std::unique_ptr<TCondition>, SharedPtr<ValSet>, KeyLess> m_oEntries;
};
