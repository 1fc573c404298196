// Critical sections over recursive pthread mutexes.
#include "platform/sync/criticalsection.h"

#include <new>
#include <pthread.h>

namespace platform
{

// Keeps a pthread mutex inside the raw bytes of a CriticalSection; the other functions reach it
// through MutexOf, so they need InitializeCriticalSection to have run first.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CriticalSection::m_abStorage),
              "a critical section holds one pthread mutex");

namespace
{

pthread_mutex_t& MutexOf(CriticalSection& oSection)
{
    // The bytes are declared as an array, so launder is needed to reach the mutex object created
    // in them.
    return *std::launder(reinterpret_cast<pthread_mutex_t*>(oSection.m_abStorage));
}

}  // namespace

void InitializeCriticalSection(CriticalSection& oSection)
{
    pthread_mutexattr_t oAttributes;
    pthread_mutexattr_init(&oAttributes);
    // Without this type, a holder that enters again could block on itself.
    pthread_mutexattr_settype(&oAttributes, PTHREAD_MUTEX_RECURSIVE);
    new (oSection.m_abStorage) pthread_mutex_t;
    pthread_mutex_init(&MutexOf(oSection), &oAttributes);
    pthread_mutexattr_destroy(&oAttributes);
}

void DeleteCriticalSection(CriticalSection& oSection)
{
    pthread_mutex_destroy(&MutexOf(oSection));
}

void EnterCriticalSection(CriticalSection& oSection)
{
    pthread_mutex_lock(&MutexOf(oSection));
}

bool TryEnterCriticalSection(CriticalSection& oSection)
{
    // Any error counts as not entered, not just a busy lock.
    return pthread_mutex_trylock(&MutexOf(oSection)) == 0;
}

void LeaveCriticalSection(CriticalSection& oSection)
{
    pthread_mutex_unlock(&MutexOf(oSection));
}

}  // namespace platform
