// IObserver and ObserverRef: observers and the references that reach them.
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::atomic<std::uint32_t> IObserver::s_uiLastObserverId{0};

// Equal ids would make two recipients one in the delivery order, so the
// counter is raised atomically even though observers are made on one thread
// at a time as a rule.
IObserver::IObserver() : m_uiObserverId(s_uiLastObserverId.fetch_add(1)) {}

IObserver::IObserver(const IObserver& /*oOther*/) : m_uiObserverId(s_uiLastObserverId.fetch_add(1))
{
}

IObserver& IObserver::operator=(const IObserver& /*oOther*/)
{
    return *this;
}

IObserver::~IObserver()
{
    for (const SharedPtr<ObserverRef>& poRef : m_oObserverRefs)
        poRef->ObserverBeingDestroyed();
    m_oObserverRefs.clear();
}

std::uint32_t IObserver::GetObserverId() const
{
    return m_uiObserverId;
}

CVString IObserver::GetObserverClassNameHeirarchy() const
{
    // The platform's type information gives mangled names; shown as "class X".
    const char* pszMangled = typeid(*this).name();
    int iStatus = 0;
    std::unique_ptr<char, void (*)(void*)> pszDemangled(
        abi::__cxa_demangle(pszMangled, nullptr, nullptr, &iStatus), std::free);
    const char* pszName = iStatus == 0 && pszDemangled ? pszDemangled.get() : pszMangled;
    return CVString::Format(u"IObserver %s", CVString(u"class ") + CVString(pszName));
}

CVString IObserver::GetDumpDisplayString(bool /*bFlag*/) const
{
    return GetObserverClassNameHeirarchy();
}

void IObserver::Dump(bool /*bFlag*/) const {}

SharedPtr<ObserverRef> IObserver::GetObserverRef(std::uint32_t uiPriority)
{
    std::unique_ptr<ObserverRef> poNew(new ObserverRef(this, uiPriority));
    SharedPtr<ObserverRef> poRef(poNew.get());
    static_cast<void>(poNew.release());
    // The id is set before the reference joins the ordered set, whose order
    // it takes part in.
    poRef->m_uiObserverId = GetObserverId();
    m_oObserverRefs.insert(poRef);
    return poRef;
}

ObserverRef::ObserverRef(IObserver* poObserver, std::uint32_t uiPriority)
    : m_poObserver(poObserver),
      m_bTakesOwnership(false),
      m_uiObserverId(0),
      m_bObserverExists(true),
      m_uiPriority(uiPriority)
{
}

ObserverRef::~ObserverRef()
{
    if (m_bObserverExists && m_bTakesOwnership && m_poObserver != nullptr)
    {
        IObserver* poObserver = m_poObserver;
        m_poObserver = nullptr;
        try
        {
            delete poObserver;
        }
        catch (...)
        {
            // A destructor must not throw; the observer is gone either way.
        }
    }
}

void ObserverRef::ProcessNotification(const INotification& oNotification,
                                      std::uint32_t /*uiPriority*/)
{
    Dump(true);
    if (!m_bObserverExists || m_poObserver == nullptr)
        return;
    // The notification's own debug dump (it writes nothing) is left out: the
    // notification classes belong to the core library.
    m_poObserver->ProcessNotification(oNotification, m_uiPriority);
}

CVString ObserverRef::GetDumpDisplayString()
{
    return CVString();
}

void ObserverRef::Dump(bool /*bFlag*/) {}

void ObserverRef::ObserverBeingDestroyed()
{
    m_poObserver = nullptr;
    m_bObserverExists = false;
}
