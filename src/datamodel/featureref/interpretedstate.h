// InterpretedState: how the user interface shows a feature or one of its values
// once the constraints have run.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// Disabled, cleared and hidden flags, the texts behind the info and the
/// restriction buttons, and the priority of the feature that constrains it
/// most. A plain value; copies share the texts' buffers.
class QDENGINE_API InterpretedState
{
public:
    /// The priority of a state that no constraint produced.
    static constexpr std::int32_t s_iUnconstrainedPriority = 10000000;

    /// Neither cleared nor hidden, priority `s_iUnconstrainedPriority`.
    InterpretedState(bool fDisabled, const CVString& sInfoBtnMsg, const CVString& sCbrBtnMsg)
        : m_fDisabled(fDisabled),
          m_sInfoBtnMsg(sInfoBtnMsg),
          m_sCbrBtnMsg(sCbrBtnMsg),
          m_iMaxConstrainingFeatPriority(s_iUnconstrainedPriority)
    {
    }
    InterpretedState(bool fDisabled, bool fCleared, bool fHidden, const CVString& sInfoBtnMsg,
                     const CVString& sCbrBtnMsg, std::int32_t iPriority)
        : m_fDisabled(fDisabled),
          m_fCleared(fCleared),
          m_fHidden(fHidden),
          m_sInfoBtnMsg(sInfoBtnMsg),
          m_sCbrBtnMsg(sCbrBtnMsg),
          m_iMaxConstrainingFeatPriority(iPriority)
    {
    }
    InterpretedState(const InterpretedState&) = default;
    InterpretedState& operator=(const InterpretedState&) = default;
    ~InterpretedState() = default;

    bool IsDisabled() const { return m_fDisabled; }
    bool IsCleared() const { return m_fCleared; }
    bool IsHidden() const { return m_fHidden; }
    CVString GetInfoBtnMsg() const { return m_sInfoBtnMsg; }
    CVString GetCbrBtnMsg() const { return m_sCbrBtnMsg; }
    bool HasInfoBtnMsg() const { return m_sInfoBtnMsg.GetLength() > 0; }
    bool HasCbrBtnMsg() const { return m_sCbrBtnMsg.GetLength() > 0; }
    std::int32_t GetMaxConstrainingFeatPriority() const { return m_iMaxConstrainingFeatPriority; }
    /// Writes nothing.
    void Dump() const {}

private:
    bool m_fDisabled = false;
    bool m_fCleared = false;
    bool m_fHidden = false;
    CVString m_sInfoBtnMsg;
    CVString m_sCbrBtnMsg;
    std::int32_t m_iMaxConstrainingFeatPriority = 0;
};
