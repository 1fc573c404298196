// IObserverSubject: names and diagnostics of subjects.
#include "datamodel/notifications/iobserversubject.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

IObserverSubject::~IObserverSubject() = default;

CVString IObserverSubject::GetDumpDisplayString(bool /*fVerbose*/) const
{
    // Applied to *this, typeid gives the class of the actual object, so derived subjects without
    // their own override still show their name.
    const char* pszMangled = typeid(*this).name();
    int iStatus = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> pszDemangled(
        abi::__cxa_demangle(pszMangled, nullptr, nullptr, &iStatus), std::free);
    // If demangling fails, the mangled name is printed instead of a null pointer.
    const char* pszName = iStatus == 0 && pszDemangled ? pszDemangled.get() : pszMangled;
    return CVString::Format(u"IObserverSubject(%s) %s", GetTypeDebugDisplayString(),
                            CVString(pszName));
}

void IObserverSubject::Dump(bool /*fVerbose*/) const {}

bool IObserverSubject::GetWildcardIndexKey(std::uint32_t& /*uiKey*/) const
{
    // Without a key the subject may match anything; uiKey stays unset.
    return false;
}

void IObserverSubject::DumpDetails(bool /*fVerbose*/) const {}

CVString IObserverSubject::GetDebugDisplayString(IObserverSubjectEnum eKind)
{
    switch (eKind)
    {
        case IOSET_EVENT:
            return CVString(u"IOSET_EVENT");
        case IOSET_FEATURECHANGE:
            return CVString(u"IOSET_FEATURECHANGE");
    }
    // Reached by a value cast from a number that is no enumerator.
    return CVString(u"UNKNOWN!");
}
