// IObserverSubject: what an observer registers for (an event, or a setting
// with a change kind and a settings instance), and what a notification
// carries to be matched against the registrations.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

/// The abstract subject. Its kind is fixed at construction; the has-wildcards
/// flag tells an observer manager whether a registration is filed with the
/// exact subjects (found by checksum) or with the wildcard subjects (matched
/// one by one). Subjects are values: managers clone them. Nothing throws.
class QDENGINE_API IObserverSubject
{
public:
    /// The kind of a subject.
    enum IObserverSubjectEnum : std::uint8_t
    {
        IOSET_EVENT = 1,
        IOSET_FEATURECHANGE = 2,
    };

    virtual ~IObserverSubject();

    /// The hash value under which exact subjects are filed.
    virtual std::uint32_t GetChecksum() const = 0;
    virtual bool IsEqual(const IObserverSubject& oOther) const = 0;
    /// Wildcards on either side match.
    virtual bool IsEqualWithWildcards(const IObserverSubject& oOther) const = 0;
    /// Only the argument's wildcards match: the test between a sent subject
    /// (this) and a registered wildcard subject (the argument).
    virtual bool IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& oOther) const = 0;
    /// Strict order; two subjects are one registration key when neither is less.
    virtual bool LessThan(const IObserverSubject& oOther) const = 0;
    /// A new copy owned by the caller.
    virtual std::unique_ptr<IObserverSubject> Clone() const = 0;
    /// "IObserverSubject(<kind>) <class name>".
    virtual CVString GetDumpDisplayString(bool fVerbose) const;
    /// Does nothing.
    virtual void Dump(bool fVerbose) const;
    /// Does nothing.
    virtual void DumpDetails(bool fVerbose) const;
    /// The event enum of an event subject; the feature enum of the setting of
    /// a feature-change subject.
    virtual std::int32_t GetEnumValue() const = 0;
    /// The value by which observer managers index wildcard registrations: a
    /// sent subject and every wildcard subject it matches
    /// (`IsEqualWithWildcardsOnlyOnRight`) share it. False when the subject
    /// has none; a registered subject without one may match any sent subject.
    virtual bool GetWildcardIndexKey(std::uint32_t& uiKey) const;

    IObserverSubjectEnum GetSubjectType() const { return m_eKind; }
    bool HasWildcards() const { return m_fHasWildcards; }
    CVString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eKind); }
    /// "IOSET_EVENT", "IOSET_FEATURECHANGE"; "UNKNOWN!" otherwise.
    static CVString GetDebugDisplayString(IObserverSubjectEnum eKind);

protected:
    IObserverSubject(IObserverSubjectEnum eKind, bool fHasWildcards)
        : m_eKind(eKind), m_fHasWildcards(fHasWildcards)
    {
    }
    IObserverSubject(const IObserverSubject& oOther) = default;
    /// Copies only the has-wildcards flag.
    IObserverSubject& operator=(const IObserverSubject& oOther)
    {
        m_fHasWildcards = oOther.m_fHasWildcards;
        return *this;
    }
    void SetHasWildcards(bool fHasWildcards) { m_fHasWildcards = fHasWildcards; }

private:
    IObserverSubjectEnum m_eKind;
    bool m_fHasWildcards;
};
