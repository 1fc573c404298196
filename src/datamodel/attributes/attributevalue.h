// AttributeValue: the base of every typed value of a setting: its kind, whether
// it is specified, its CPSS text, comparison, assignment, copying, and the
// transactor that records its changes for undo.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

class ListValue;
class Transactor;

/// A small polymorphic value. The kind is fixed at construction and never
/// changed by assignment. The specified flag takes part in `IsEqual` but not
/// in `LessThan`. Comparing or assigning values of different kinds never
/// throws: `IsEqual` and `Assign` answer false and `LessThan` orders by kind.
///
/// Every change goes between `BeginChange` and `EndChange` of the observing
/// transactor (in practice the owning `Attribute`), which is not owned and
/// is never copied with the value. The bracket is closed on every way out,
/// exceptions included.
///
/// Values belong to one thread; the frequent kinds come from that thread's
/// pools. Only `GetListValue` throws on its own account.
class QDENGINE_API AttributeValue
{
public:
    using AttributeValueEnum = ::AttributeValueEnum;
    using enum ::AttributeValueEnum;

    virtual ~AttributeValue() = default;

    /// True only for the two list kinds.
    virtual bool IsList() const { return false; }
    /// The text that the job-ticket and capabilities documents carry.
    virtual CVString GetAsCpssString() const = 0;
    /// Makes `poTransactor` (may be null) the observer; lists pass it on to
    /// their elements.
    virtual void ProcessTransactorChange(Transactor* poTransactor) { m_poObserver = poTransactor; }
    /// A deep copy without observer, allocated as its class is.
    virtual std::unique_ptr<AttributeValue> Clone() const = 0;
    /// The same as `Clone` except for lists, whose copy shares the elements.
    virtual std::unique_ptr<AttributeValue> ShallowClone() const = 0;
    /// Same kind, same specified flag and equal payload.
    virtual bool IsEqual(const AttributeValue& oOther) const = 0;
    /// Takes the flag and the payload of a value of the same kind; false (and
    /// nothing changed) for another kind.
    virtual bool Assign(const AttributeValue& oOther) = 0;
    /// Payload order within a kind, kind order between kinds.
    virtual bool LessThan(const AttributeValue& oOther) const = 0;
    /// "<kind> is Specified" or "... is Unspecified"; the classes add their payload.
    virtual CVString GetDumpDisplayString(bool fVerbose) const;
    /// Does nothing.
    virtual void Dump(bool /*fVerbose*/) const {}
    /// Whether the value may become specified (an unset option may not).
    virtual bool OkToSetToSpecified() const { return true; }
    /// `IsEqual` as if this value's specified flag were `fSpecified`; the
    /// value itself is left as it is and no change is opened.
    bool IsEqualWithSpecified(const AttributeValue& oOther, bool fSpecified) const;

    // Accessors.
    bool IsSpecified() const { return m_fSpecified; }
    AttributeValueEnum GetAttributeValueType() const { return m_eKind; }
    Transactor* GetTransactor() const { return m_poObserver; }
    /// Sets the flag inside a change; true is ignored (silently) when
    /// `OkToSetToSpecified` refuses.
    void SetIsSpecified(bool fSpecified);

    /// This value as a list; `ExceptionAttributeValueTypeMismatch` for a value
    /// that is not a list.
    ListValue& GetListValue();
    const ListValue& GetListValue() const;

    /// "AVTE_OPTION", ...; "UNKNOWN!" for a number outside 1 to 14.
    static CVString GetDebugDisplayString(AttributeValueEnum eKind);
    CVString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eKind); }

protected:
    /// Opens a change of the observer on construction and closes it on
    /// destruction, on the observer that was opened, whatever way the scope ends.
    class ChangeScope
    {
    public:
        explicit ChangeScope(AttributeValue& oValue);
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;
        ~ChangeScope();

    private:
        Transactor* m_poObserver;
    };

    /// No observer.
    AttributeValue(AttributeValueEnum eKind, bool fSpecified)
        : m_eKind(eKind), m_fSpecified(fSpecified)
    {
    }
    /// Kind and flag; the copy has no observer.
    AttributeValue(const AttributeValue& oOther)
        : m_eKind(oOther.m_eKind), m_fSpecified(oOther.m_fSpecified)
    {
    }
    /// The flag only: kind and observer stay.
    AttributeValue& operator=(const AttributeValue& oOther)
    {
        if (&oOther != this)
            m_fSpecified = oOther.m_fSpecified;
        return *this;
    }
    /// Equal specified flags (kind and payload are not looked at).
    bool operator==(const AttributeValue& oOther) const
    {
        return m_fSpecified == oOther.m_fSpecified;
    }
    /// Kind order.
    bool operator<(const AttributeValue& oOther) const { return m_eKind < oOther.m_eKind; }

    /// The observer's `BeginChange` / `EndChange`; nothing without an observer.
    void BeginChange();
    void EndChange();
    /// Sets the flag without asking `OkToSetToSpecified` (assignments copy it).
    void StoreIsSpecified(bool fSpecified) { m_fSpecified = fSpecified; }

private:
    AttributeValueEnum m_eKind;
    bool m_fSpecified;
    Transactor* m_poObserver = nullptr;  ///< not owned; null when nobody watches
};
