// Library entry of qdengine: what happens when the library is loaded, when a
// thread that used it ends, and when the process exits or the library is
// unloaded.
//
// Load: the start record is taken, the named locks "FeatureIdStringMapResource"
// and "ValueIdStringMapResource" are made (no operation takes them: the maps
// they would guard are per thread), and the per-thread clean-up is registered
// with the platform's ordered thread-exit hook, ahead of the support library's,
// so that a thread's block (whose objects hold the support library's count
// blocks) goes before the support library's pools.
// Thread end: the thread's block is freed.
// Process exit or unload: the blocks still alive are merged into the exiting
// thread's and freed, then the vocabularies shared by all threads go.
#include "datamodel/attributes/capabilityvocabulary.h"
#include "datamodel/attributes/featurevocabulary.h"
#include "datamodel/attributes/valuevocabulary.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"
#include "platform/exports.h"
#include "platform/modules/ownmodule.h"
#include "platform/threads/threadexit.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilitiesstaticlib/dlldelayloader.h"

#include <chrono>
#include <cstdint>

namespace
{

// The reasons of the entry routine.
enum EntryReason : DWORD
{
    kProcessDetach = 0,
    kProcessAttach = 1,
    kThreadAttach = 2,
    kThreadDetach = 3,
};

struct LoadTimeState
{
    HINSTANCE hModule = nullptr;
    bool fAttached = false;
    int iThreadExitCookie = 0;
    /// The timer's value and the wall-clock time at load, and the timer's
    /// value at detach; read by no other part of the system.
    std::int64_t iStartTicks = 0;
    std::int64_t iStartTime = 0;
    std::int64_t iDetachTicks = 0;
    CriticalResource* poFeatureIdStringMapResource = nullptr;
    CriticalResource* poValueIdStringMapResource = nullptr;
};

LoadTimeState g_oState;

std::int64_t TimerTicks()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void ThreadExit()
{
    CoreDllPerThreadStorage::CleanUpDueToThreadDetach();
}

void ProcessExit()
{
    CoreDllPerThreadStorage::CleanUpDueToDllProcessDetach();
    // Every thread's dictionaries are gone; the vocabularies they looked into
    // go last.
    CapabilityVocabulary::ReleaseProcessVocabulary();
    ValueVocabulary::ReleaseProcessVocabulary();
    FeatureVocabulary::ReleaseProcessVocabulary();
}

BOOL DllMain(HINSTANCE hModule, DWORD dwReason, void* /*pvReserved*/)
{
    switch (dwReason)
    {
        case kProcessAttach:
            g_oState.hModule = hModule;
            g_oState.fAttached = true;
            g_oState.iStartTicks = TimerTicks();
            g_oState.iStartTime = std::chrono::system_clock::now().time_since_epoch().count();
            g_oState.poFeatureIdStringMapResource =
                new CriticalResource(u"FeatureIdStringMapResource");
            g_oState.poValueIdStringMapResource = new CriticalResource(u"ValueIdStringMapResource");
            g_oState.iThreadExitCookie = platform::RegisterThreadExitHook(
                platform::kThreadExitOrderEngine, &ThreadExit, &ProcessExit);
            // qdengine links qdsupport, so a missing library always raises.
            DllDelayLoader::Instance().Activate(false);
            break;
        case kThreadDetach:
            ThreadExit();
            break;
        case kProcessDetach:
            // Runs the process clean-up unless the support library's exit ran it first.
            platform::UnregisterThreadExitHook(g_oState.iThreadExitCookie);
            g_oState.iThreadExitCookie = 0;
            g_oState.iDetachTicks = TimerTicks();
            delete g_oState.poValueIdStringMapResource;
            delete g_oState.poFeatureIdStringMapResource;
            g_oState.poValueIdStringMapResource = nullptr;
            g_oState.poFeatureIdStringMapResource = nullptr;
            g_oState.fAttached = false;
            break;
        default:
            break;
    }
    return TRUE;
}

__attribute__((constructor)) void OnLibraryLoad()
{
    DllMain(platform::OwnModule(), kProcessAttach, nullptr);
}

__attribute__((destructor)) void OnLibraryUnload()
{
    DllMain(g_oState.hModule, kProcessDetach, nullptr);
}

}  // namespace
