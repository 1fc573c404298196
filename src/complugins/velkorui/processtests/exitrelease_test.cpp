// A process that exits with plug-in objects still alive releases each of
// them once, from the registry of living objects.
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/testhelpers_internal.h"
#include "complugins/velkorui/velkorui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

/// Runs a child that creates one plug-in object, holds `cExtraReferences`
/// more references on it and exits; answers what the child's helper wrote
/// when the plug-in released it.
std::string RunChild(int cExtraReferences)
{
    int aiPipe[2];
    if (pipe(aiPipe) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(aiPipe[0]);
        // Outlives every static object of the process.
        static TestCoreDriverHelper* s_poHelper = new TestCoreDriverHelper(true, false);
        const int iFd = aiPipe[1];
        s_poHelper->fnOnRelease = [iFd](ULONG) { (void)!write(iFd, "R", 1); };
        IClassFactory* poFactory = nullptr;
        if (OemDllGetClassObject(CLSID_OEMUI, IID_IClassFactory,
                                 reinterpret_cast<void**>(&poFactory)) != S_OK)
            _exit(3);
        IPrintOemUI2* poPlugin = nullptr;
        if (poFactory->CreateInstance(nullptr, IID_IPrintOemUI2,
                                      reinterpret_cast<void**>(&poPlugin)) != S_OK)
            _exit(4);
        poFactory->Release();
        poPlugin->PublishDriverInterface(s_poHelper->AsUnknown());
        for (int i = 0; i < cExtraReferences; ++i)
            poPlugin->AddRef();
        static IPrintOemUI2* s_poKept = poPlugin;  // reachable, so no leak is reported
        (void)s_poKept;
        std::exit(0);  // static destruction runs, the registry with it
    }
    close(aiPipe[1]);
    std::string s;
    char c;
    while (read(aiPipe[0], &c, 1) == 1)
        s += c;
    close(aiPipe[0]);
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0)
        return "child failed " + std::to_string(iStatus);
    return s;
}

TEST(LiveObjectRegistryAtExit, ReleasesEachLivingObjectOnce)
{
    // One reference: the one release destroys the object, which lets go of
    // the helper.
    EXPECT_EQ(RunChild(0), "R");
    // Two references: one release leaves the object alive, so the helper is
    // never let go of.
    EXPECT_EQ(RunChild(1), "");
}

}  // namespace
