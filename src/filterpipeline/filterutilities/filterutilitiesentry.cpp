// Library entry of qdticket: on load the module handle is recorded and the
// library marked ready, and its delay loader becomes active; nothing else runs
// at load.
#include "filterpipeline/filterutilities/filterutilitiesdebug.h"
#include "platform/exports.h"
#include "platform/modules/ownmodule.h"
#include "platform/wintypes.h"
#include "utilitiesstaticlib/dlldelayloader.h"

namespace
{

constexpr DWORD kProcessAttach = 1;

struct LoadTimeState
{
    HINSTANCE hModule = nullptr;
    bool fReady = false;
};

LoadTimeState g_oState;

BOOL DllMain(HINSTANCE hModule, DWORD dwReason, void* /*pvReserved*/)
{
    if (dwReason == kProcessAttach)
    {
        g_oState.hModule = hModule;
        g_oState.fReady = true;
        // As in the other libraries that delay-load: a missing library
        // raises the support library's exception only once that library is
        // at hand.
        DllDelayLoader::Instance().Activate(true);
    }
    return TRUE;
}

__attribute__((constructor)) void OnLibraryLoad()
{
    DllMain(platform::OwnModule(), kProcessAttach, nullptr);
}

}  // namespace

bool IsFilterUtilitiesLibraryReady()
{
    return g_oState.fReady;
}

HINSTANCE GetFilterUtilitiesModule()
{
    return g_oState.hModule;
}
