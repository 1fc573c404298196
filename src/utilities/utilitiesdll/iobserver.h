// IObserver and ObserverRef: the base of everything that receives the data
// model's notifications, and the counted reference through which a
// notification source reaches an observer without owning it.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <atomic>
#include <cstdint>
#include <set>

class INotification;
class ObserverRef;

/// Anything that can receive a notification. Each object, a copy included,
/// takes the next observer id from a process-wide counter (from 0, raised
/// atomically, so that no two observers ever share an id). It records
/// every reference it hands out, ordered by priority and then observer id,
/// and on destruction tells each of them that it is gone, so that holders can
/// skip it. Used by one thread at a time.
class QDSUPPORT_API IObserver
{
public:
    /// No references; the next id.
    IObserver();
    /// Tells every reference handed out that the observer is gone, then
    /// releases the observer's own copies of them.
    virtual ~IObserver();

    virtual std::uint32_t GetObserverId() const;
    /// The derived observer's reaction to a notification.
    virtual void ProcessNotification(const INotification& oNotification,
                                     std::uint32_t uiPriority) = 0;
    /// "IObserver " and the object's dynamic class name ("IObserver class
    /// MediaHandler").
    virtual CVString GetObserverClassNameHeirarchy() const;
    /// `GetObserverClassNameHeirarchy`; the flag has no effect.
    virtual CVString GetDumpDisplayString(bool bFlag = false) const;
    /// Does nothing.
    virtual void Dump(bool bFlag = false) const;

    /// A new reference to this observer with `uiPriority`, in a new owning
    /// shared pointer (count block from the calling thread's pool). Every
    /// reference is recorded, also a second one with the same priority; the
    /// observer keeps a counted copy, so a reference lives at least as long
    /// as its observer.
    SharedPtr<ObserverRef> GetObserverRef(std::uint32_t uiPriority);

protected:
    /// A copy is a new observer: a fresh id and no references.
    IObserver(const IObserver& oOther);
    /// Keeps this observer's own id and references.
    IObserver& operator=(const IObserver& oOther);

private:
    friend struct IObserverTestAccess;

    /// The references handed out, by priority and then observer id.
    std::multiset<SharedPtr<ObserverRef>> m_oObserverRefs;
    std::uint32_t m_uiObserverId;

    /// The next id to hand out.
    static std::atomic<std::uint32_t> s_uiLastObserverId;
};

/// One registration of an observer: the observer (not owned unless ownership
/// is taken), its id, its priority and whether it still exists. Only
/// `IObserver` makes references. A reference that outlives its observer stays
/// a valid object that reports the observer gone. Ordered and compared by
/// priority and then observer id. Used by one thread at a time.
class QDSUPPORT_API ObserverRef final
{
public:
    /// When ownership was taken and the observer still exists, deletes the
    /// observer; exceptions from that are swallowed.
    ~ObserverRef();
    ObserverRef(const ObserverRef&) = delete;
    ObserverRef& operator=(const ObserverRef&) = delete;

    /// Delivers the notification to the observer with this reference's own
    /// priority (the argument is not used); nothing when the observer is
    /// gone. Exceptions from the observer pass unchanged.
    virtual void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority);
    /// An empty text.
    virtual CVString GetDumpDisplayString();
    /// Does nothing.
    virtual void Dump(bool bFlag = false);

    bool DoesObserverExist() const { return m_bObserverExists; }
    std::uint32_t GetObserverPriority() const { return m_uiPriority; }
    std::uint32_t GetObserverId() const { return m_uiObserverId; }
    /// The observer, or null once it is gone.
    IObserver* GetObserver() const { return m_poObserver; }
    /// From now on the reference deletes the observer when it is destroyed
    /// first; ownership is never given back.
    void TakeOwnership() { m_bTakesOwnership = true; }
    /// The observer is gone: clears the pointer and the exists flag.
    void ObserverBeingDestroyed();

    bool operator==(const ObserverRef& oOther) const
    {
        return m_uiPriority == oOther.m_uiPriority && m_uiObserverId == oOther.m_uiObserverId;
    }
    bool operator<(const ObserverRef& oOther) const
    {
        if (m_uiPriority != oOther.m_uiPriority)
            return m_uiPriority < oOther.m_uiPriority;
        return m_uiObserverId < oOther.m_uiObserverId;
    }

private:
    friend class IObserver;

    ObserverRef(IObserver* poObserver, std::uint32_t uiPriority);

    IObserver* m_poObserver;
    bool m_bTakesOwnership;
    std::uint32_t m_uiObserverId;
    bool m_bObserverExists;
    std::uint32_t m_uiPriority;
};
