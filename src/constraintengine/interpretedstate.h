// InterpretedState: how a feature or one of its values stands for the user
// interface after the constraints have run.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// A plain value handed out by the per-feature states, the state-information
/// manager and the capability nodes.
class QDENGINE_API InterpretedState
{
public:
    /// The priority of a state that no constraint produced.
    static constexpr std::int32_t s_iUnconstrainedPriority = 10000000;

    /// Neither cleared nor hidden; the unconstrained priority.
    InterpretedState(bool fDisabled, const CVString& sInfoBtnMsg, const CVString& sCbrBtnMsg)
        : m_fDisabled(fDisabled),
          m_sInfoBtnMsg(sInfoBtnMsg),
          m_sCbrBtnMsg(sCbrBtnMsg),
          m_iMaxConstrainingFeatPriority(s_iUnconstrainedPriority)
    {
    }
    InterpretedState(bool fDisabled, bool fCleared, bool fHidden, const CVString& sInfoBtnMsg,
                     const CVString& sCbrBtnMsg, std::int32_t iMaxConstrainingFeatPriority)
        : m_fDisabled(fDisabled),
          m_fCleared(fCleared),
          m_fHidden(fHidden),
          m_sInfoBtnMsg(sInfoBtnMsg),
          m_sCbrBtnMsg(sCbrBtnMsg),
          m_iMaxConstrainingFeatPriority(iMaxConstrainingFeatPriority)
    {
    }
    InterpretedState(const InterpretedState& oOther) = default;
    InterpretedState& operator=(const InterpretedState& oOther) = default;
    ~InterpretedState() = default;

    bool IsDisabled() const { return m_fDisabled; }
    bool IsCleared() const { return m_fCleared; }
    bool IsHidden() const { return m_fHidden; }
    CVString GetInfoBtnMsg() const { return m_sInfoBtnMsg; }
    CVString GetCbrBtnMsg() const { return m_sCbrBtnMsg; }
    bool HasInfoBtnMsg() const { return m_sInfoBtnMsg.GetLength() > 0; }
    bool HasCbrBtnMsg() const { return m_sCbrBtnMsg.GetLength() > 0; }
    std::int32_t GetMaxConstrainingFeatPriority() const { return m_iMaxConstrainingFeatPriority; }
    void Dump() const {}

private:
    /// Not used inside the system; the priority is the unconstrained one.
    InterpretedState() = default;

    bool m_fDisabled = false;
    bool m_fCleared = false;
    bool m_fHidden = false;
    CVString m_sInfoBtnMsg;
    CVString m_sCbrBtnMsg;
    std::int32_t m_iMaxConstrainingFeatPriority = s_iUnconstrainedPriority;
};
