// OptionWithState: one value an option feature offers, with the state in which
// the user interface shows it.
#pragma once

#include "constraintengine/interpretedstate.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"

/// A value and its interpreted state; a copyable value of the option
/// capability view.
class QDENGINE_API OptionWithState
{
public:
    OptionWithState(const ValueId& oValue, const InterpretedState& oState)
        : m_oValue(oValue), m_oState(oState)
    {
    }
    OptionWithState(const OptionWithState&) = default;
    OptionWithState& operator=(const OptionWithState&) = default;
    virtual ~OptionWithState() = default;
    /// Writes nothing.
    virtual void Dump() const {}

    const ValueId& GetValueId() const { return m_oValue; }
    const InterpretedState& GetInterpretedState() const { return m_oState; }
    /// The display string of the value's dictionary entry;
    /// `ExceptionUnknownKeyRequest` for a value the thread's dictionary lacks.
    CVString GetOptionDisplayString() const { return m_oValue.GetDisplayString(); }

private:
    bool IsDisabled() const { return m_oState.IsDisabled(); }

    ValueId m_oValue;
    InterpretedState m_oState;
};
