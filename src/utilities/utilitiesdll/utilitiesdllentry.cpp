// Library entry of qdsupport: the Windows entry routine's work, mapped onto the
// loader's constructor, exit-time functions and the platform's thread-exit
// hook. Thread attach needs nothing; thread detach is the hook; process detach
// is the exit-time functions registered here, in reverse order of set-up.
#include "utilities/utilitiesdll/utilitiesdllentry.h"

#include "platform/modules/moduleloader.h"
#include "platform/modules/ownmodule.h"
#include "platform/threads/threadexit.h"
#include "utilities/utilitiesdll/fixedblocksizememorypool.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <cstdlib>

namespace
{

HMODULE g_hUtilitiesDllModule = nullptr;
int g_iThreadExitCookie = 0;

void ThreadDetach()
{
    UtilitiesDllPerThreadStorage::CleanUpDueToThreadDetach(false);
}

void ProcessCleanUp()
{
    UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
}

// The tear-down of step 6: the process clean-up, in the hook's order.
void ProcessDetach()
{
    const int iCookie = g_iThreadExitCookie;
    g_iThreadExitCookie = 0;
    platform::UnregisterThreadExitHook(iCookie);
    // Without a hook (its table was full) the clean-up runs here; it does
    // nothing when it has run already.
    UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
}

void InitializeTlsSlot()
{
    UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach();
}

// Runs before every other initialiser of the library's image.
__attribute__((constructor(101))) void UtilitiesDllLoad()
{
    struct Step
    {
        void (*pfnInitialize)();
        void (*pfnTearDown)();
    };
    static constexpr Step s_aoSteps[] = {
        {&FixedBlockSizeMemoryPool::InitializeManagerLock,
         &FixedBlockSizeMemoryPool::DeleteManagerLock},
        {&FixedBlockSizeMemoryPool::InitializeManager, &FixedBlockSizeMemoryPool::DestroyManager},
        {&UtilitiesDllPerThreadStorage::InitializeRegistryLock,
         &UtilitiesDllPerThreadStorage::DeleteRegistryLock},
        {&UtilitiesDllPerThreadStorage::InitializeRegistry,
         &UtilitiesDllPerThreadStorage::ReleaseRegistry},
        {&UtilitiesDllPerThreadStorage::InitializeSparePool,
         &UtilitiesDllPerThreadStorage::DestroySparePool},
        {&InitializeTlsSlot, &ProcessDetach},
    };
    for (const Step& oStep : s_aoSteps)
    {
        oStep.pfnInitialize();
        std::atexit(oStep.pfnTearDown);  // runs at exit, or when the library is unloaded
    }

    // Process attach.
    g_hUtilitiesDllModule = platform::OwnModule();
    g_iThreadExitCookie = platform::RegisterThreadExitHook(platform::kThreadExitOrderSupport,
                                                           &ThreadDetach, &ProcessCleanUp);
}

}  // namespace

HMODULE UtilitiesDllEntry::GetModuleHandle()
{
    return g_hUtilitiesDllModule;
}
