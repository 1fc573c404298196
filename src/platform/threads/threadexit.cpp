// The ordered thread-exit hook over one pthread key. A pthread key's destructor
// runs after the thread's C++ thread_local objects are gone and before its
// thread-local memory is released, which is the point at which Windows tells
// libraries that a thread detaches. All state here is constant-initialised and
// never destroyed, so threads that end while the process exits find it intact.
#include "platform/threads/threadexit.h"

#include <dlfcn.h>
#include <pthread.h>

namespace platform
{

namespace
{

constexpr int kMaxHooks = 16;

struct Hook
{
    int iCookie;  // 0: free entry
    int iOrder;
    unsigned uiSequence;
    ThreadExitFunction pfnThreadExit;
    ThreadExitFunction pfnProcessExit;
    bool fProcessExitDone;
};

Hook g_aoHooks[kMaxHooks];
int g_iNextCookie = 1;
unsigned g_uiNextSequence = 1;
// Readers: threads running their exit callbacks. Writer: (un)registration.
pthread_rwlock_t g_oHooksLock = PTHREAD_RWLOCK_INITIALIZER;
pthread_once_t g_oKeyOnce = PTHREAD_ONCE_INIT;
pthread_key_t g_oKey;
thread_local bool t_fWatched = false;

// The hooks in the order they run: ascending order, then registration.
int SortedHooks(Hook** apoSorted)
{
    int cHooks = 0;
    for (Hook& oHook : g_aoHooks)
    {
        if (oHook.iCookie != 0)
            apoSorted[cHooks++] = &oHook;
    }
    for (int i = 1; i < cHooks; ++i)
    {
        Hook* poHook = apoSorted[i];
        int j = i;
        while (j > 0 && (apoSorted[j - 1]->iOrder > poHook->iOrder ||
                         (apoSorted[j - 1]->iOrder == poHook->iOrder &&
                          apoSorted[j - 1]->uiSequence > poHook->uiSequence)))
        {
            apoSorted[j] = apoSorted[j - 1];
            --j;
        }
        apoSorted[j] = poHook;
    }
    return cHooks;
}

void RunThreadExitHooks(void* /*pvValue*/)
{
    // The key's value is cleared before this runs; a callback that creates new
    // per-thread state watches the thread again and gets another round.
    t_fWatched = false;
    pthread_rwlock_rdlock(&g_oHooksLock);
    Hook* apoSorted[kMaxHooks];
    const int cHooks = SortedHooks(apoSorted);
    for (int i = 0; i < cHooks; ++i)
    {
        if (!apoSorted[i]->fProcessExitDone && apoSorted[i]->pfnThreadExit != nullptr)
            apoSorted[i]->pfnThreadExit();
    }
    pthread_rwlock_unlock(&g_oHooksLock);
}

void CreateKey()
{
    // The key's destructor is code of this library: keep the library loaded for
    // the life of the process, as the system libraries are.
    Dl_info oInfo;
    if (dladdr(reinterpret_cast<void*>(&CreateKey), &oInfo) != 0 && oInfo.dli_fname != nullptr)
        dlopen(oInfo.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    pthread_key_create(&g_oKey, &RunThreadExitHooks);
}

}  // namespace

int RegisterThreadExitHook(int iOrder, ThreadExitFunction pfnThreadExit,
                           ThreadExitFunction pfnProcessExit)
{
    pthread_once(&g_oKeyOnce, &CreateKey);
    pthread_rwlock_wrlock(&g_oHooksLock);
    int iCookie = 0;
    for (Hook& oHook : g_aoHooks)
    {
        if (oHook.iCookie == 0)
        {
            iCookie = g_iNextCookie++;
            oHook = Hook{iCookie, iOrder, g_uiNextSequence++, pfnThreadExit, pfnProcessExit, false};
            break;
        }
    }
    pthread_rwlock_unlock(&g_oHooksLock);
    return iCookie;
}

void UnregisterThreadExitHook(int iCookie)
{
    if (iCookie == 0)
        return;
    pthread_rwlock_wrlock(&g_oHooksLock);
    Hook* poTarget = nullptr;
    for (Hook& oHook : g_aoHooks)
    {
        if (oHook.iCookie == iCookie)
            poTarget = &oHook;
    }
    if (poTarget == nullptr)
    {
        pthread_rwlock_unlock(&g_oHooksLock);
        return;
    }
    Hook* apoSorted[kMaxHooks];
    const int cHooks = SortedHooks(apoSorted);
    // Mark first, then run without the lock: a process clean-up may end
    // threads or take locks that threads in their exit callbacks wait for.
    ThreadExitFunction apfnToRun[kMaxHooks];
    int cToRun = 0;
    for (int i = 0; i < cHooks; ++i)
    {
        Hook* poHook = apoSorted[i];
        if (poHook->iOrder > poTarget->iOrder ||
            (poHook->iOrder == poTarget->iOrder && poHook->uiSequence > poTarget->uiSequence))
            break;
        if (poHook->fProcessExitDone)
            continue;
        poHook->fProcessExitDone = true;
        apfnToRun[cToRun++] =
            poHook->pfnProcessExit != nullptr ? poHook->pfnProcessExit : poHook->pfnThreadExit;
    }
    pthread_rwlock_unlock(&g_oHooksLock);

    for (int i = 0; i < cToRun; ++i)
    {
        if (apfnToRun[i] != nullptr)
            apfnToRun[i]();
    }

    pthread_rwlock_wrlock(&g_oHooksLock);
    for (Hook& oHook : g_aoHooks)
    {
        if (oHook.iCookie == iCookie)
            oHook = Hook{};
    }
    pthread_rwlock_unlock(&g_oHooksLock);
}

void WatchCurrentThreadExit()
{
    if (t_fWatched)
        return;
    pthread_once(&g_oKeyOnce, &CreateKey);
    // Any non-null value makes the key's destructor run for this thread.
    pthread_setspecific(g_oKey, reinterpret_cast<void*>(1));
    t_fWatched = true;
}

}  // namespace platform
