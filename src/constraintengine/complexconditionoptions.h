// ComplexConditionOptions: how a broken conjunction may be repaired.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>

/// One optional choice; copies share it. One thread at a time.
class QDENGINE_API ComplexConditionOptions
{
public:
    /// Stored in constraint files; never renumber.
    enum ChangePreferenceEnum : std::int32_t
    {
        CHANGE_LOWEST_PRIORITY = 0,  ///< the implicit choice
        CHANGE_ALL = 1,
    };

    ComplexConditionOptions() : m_poChange() {}
    ComplexConditionOptions(ChangePreferenceEnum eChange)  // NOLINT
        : m_poChange(new ChangePreferenceEnum(eChange))
    {
    }
    ComplexConditionOptions(const ComplexConditionOptions& oOther) = default;
    ComplexConditionOptions& operator=(const ComplexConditionOptions& oOther) = default;
    ~ComplexConditionOptions() = default;

    ChangePreferenceEnum GetChangePreferenceEnum() const
    {
        return m_poChange.Get() ? *m_poChange : CHANGE_LOWEST_PRIORITY;
    }
    const ChangePreferenceEnum* GetChangePreferencePtr() const { return m_poChange.Get(); }
    bool operator==(const ComplexConditionOptions& oOther) const;
    CVString GetDumpDisplayString(bool fVerbose) const;
    void Dump(bool /*fVerbose*/, std::uint64_t /*uiIndent*/) const {}

private:
    SharedPtr<ChangePreferenceEnum> m_poChange;  ///< empty while implicit
};
