/*
 * Drives the delay-load binding against a real probe library and compares the results of the
 * imports with the notifications that the hook received. The fixture publishes its script through
 * a global pointer; the hook appends each notification to it and answers with the pointers that
 * the test put there. Each test builds its bindings as locals, calls imports through them, then
 * unloads and forgets them, because the list of loaded bindings keeps plain pointers that must not
 * outlive the test. The cases cover first binding, unloading and rebinding, answers from the hook,
 * failures and a missing hook.
 */
#include "platform/modules/delayload.h"

#include "platform/modules/moduleloader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{

// A hook whose answers the tests choose, recording what it was told.
struct HookScript
{
    std::vector<unsigned> vuNotifications;
    void* pvPreLoadAnswer = nullptr;
    void* pvFailLoadAnswer = nullptr;
    void* pvFailProcAnswer = nullptr;
};

// A hook is a plain function pointer without a context argument, so the script has to be reachable
// globally. ScriptedHook follows the pointer unchecked: imports may be called only between SetUp
// and TearDown.
HookScript* g_poScript = nullptr;

void* ScriptedHook(unsigned uNotification, platform::DelayLoadInfo* /*pInfo*/)
{
    g_poScript->vuNotifications.push_back(uNotification);
    switch (uNotification)
    {
        case platform::kDliNotePreLoadLibrary:
            return g_poScript->pvPreLoadAnswer;
        case platform::kDliFailLoadLibrary:
            return g_poScript->pvFailLoadAnswer;
        case platform::kDliFailGetProcAddress:
            return g_poScript->pvFailProcAnswer;
        // Null lets the helper carry on, so the start, pre-lookup and end notifications are
        // recorded but change nothing.
        default:
            return nullptr;
    }
}

int FallbackValue()
{
    return 7;
}

bool IsMapped(const char* pszFile)
{
    // RTLD_NOLOAD answers a handle only for a file that is already loaded. Success still adds a
    // reference, and without the dlclose below this check would itself keep the library mapped.
    void* pvHandle = dlopen(pszFile, RTLD_NOW | RTLD_NOLOAD);
    if (pvHandle == nullptr)
        return false;
    dlclose(pvHandle);
    return true;
}

class DelayLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { g_poScript = &m_oScript; }
    void TearDown() override { g_poScript = nullptr; }

    HookScript m_oScript;
    // The address of this member, not its value, identifies the importing library in the calls
    // that unload and forget.
    platform::DelayLoadHook m_pfnHook = &ScriptedHook;
};

TEST_F(DelayLoadTest, FirstCallLoadsOnceAndLaterCallsGoStraightThrough)
{
    platform::DelayImportLibrary oLibrary("qddelayprobe.dll", &m_pfnHook);
    platform::DelayImport<int()> oValue(oLibrary, "QdDelayProbeValue");
    platform::DelayImport<int(int, int)> oAdd(oLibrary, "QdDelayProbeAdd");

    // Building the binding and its imports loads nothing; the first call does.
    EXPECT_FALSE(oLibrary.IsLoaded());
    EXPECT_EQ(oValue(), 42);
    EXPECT_TRUE(oLibrary.IsLoaded());
    EXPECT_EQ(oAdd(40, 2), 42);
    // Copied so that the repeated call can be compared with it. The two first calls give seven
    // notifications: four for the first function and three for the second, which finds the library
    // loaded.
    const std::vector<unsigned> vuFirstTwo = m_oScript.vuNotifications;
    EXPECT_EQ(oValue(), 42);
    EXPECT_EQ(m_oScript.vuNotifications, vuFirstTwo) << "a bound import asks the hook again";

    // One pre-load for the library, then each function's own steps.
    const std::vector<unsigned> vuExpected = {
        platform::kDliStartProcessing,       platform::kDliNotePreLoadLibrary,
        platform::kDliNotePreGetProcAddress, platform::kDliNoteEndProcessing,
        platform::kDliStartProcessing,       platform::kDliNotePreGetProcAddress,
        platform::kDliNoteEndProcessing};
    EXPECT_EQ(vuFirstTwo, vuExpected);

    // The upper-case name has to match the lower-case one that the binding was built with.
    EXPECT_TRUE(platform::UnloadDelayLoadedLibrary(&m_pfnHook, "QDDELAYPROBE.DLL"));
    platform::ForgetDelayImports(&m_pfnHook);
}

TEST_F(DelayLoadTest, UnloadResetsEveryImportAndTheNextCallLoadsAgain)
{
    platform::DelayImportLibrary oLibrary("qddelayprobe.dll", &m_pfnHook);
    platform::DelayImport<int()> oValue(oLibrary, "QdDelayProbeValue");
    ASSERT_EQ(oValue(), 42);
    // The mapped path is what the loader opened, so IsMapped can ask the dynamic linker about that
    // very file.
    const std::string sFile = platform::MapModuleName(u"qddelayprobe.dll").string();
    EXPECT_TRUE(IsMapped(sFile.c_str()));

    // Another library's hook variable does not name this binding.
    platform::DelayLoadHook pfnOther = &ScriptedHook;
    EXPECT_FALSE(platform::UnloadDelayLoadedLibrary(&pfnOther, "qddelayprobe.dll"));

    EXPECT_TRUE(platform::UnloadDelayLoadedLibrary(&m_pfnHook, "qddelayprobe.dll"));
    EXPECT_FALSE(oLibrary.IsLoaded());
    EXPECT_FALSE(IsMapped(sFile.c_str())) << "the binding's reference was not given back";
    EXPECT_FALSE(platform::UnloadDelayLoadedLibrary(&m_pfnHook, "qddelayprobe.dll"));

    m_oScript.vuNotifications.clear();
    EXPECT_EQ(oValue(), 42);
    // Entry 0 is the start of processing; a pre-load at entry 1 shows that the import's slot was
    // cleared and that the library was loaded anew.
    EXPECT_EQ(m_oScript.vuNotifications.at(1), platform::kDliNotePreLoadLibrary);
    EXPECT_TRUE(oLibrary.Unload());
    platform::ForgetDelayImports(&m_pfnHook);
}

TEST_F(DelayLoadTest, HookAnswersDecideWhereLibraryAndFunctionComeFrom)
{
    // The hook supplies a library loaded elsewhere: the import binds to it.
    HMODULE hProbe = platform::LoadLibrary(u"qddelayprobe.dll");
    ASSERT_NE(hProbe, nullptr);
    // The binding takes over the reference that LoadLibrary gave the test, so the test does not
    // free hProbe itself.
    m_oScript.pvPreLoadAnswer = hProbe;
    platform::DelayImportLibrary oNamedElsewhere("qdnamedelsewhere.dll", &m_pfnHook);
    platform::DelayImport<int()> oValue(oNamedElsewhere, "QdDelayProbeValue");
    EXPECT_EQ(oValue(), 42);

    // A function the library lacks: the hook's failure answer stands in.
    m_oScript.pvFailProcAnswer = reinterpret_cast<void*>(&FallbackValue);
    platform::DelayImport<int()> oMissing(oNamedElsewhere, "QdNoSuchFunction");
    // The 7 comes from FallbackValue. An answer to the failure notification counts as a binding,
    // so processing ends normally and nothing is thrown.
    EXPECT_EQ(oMissing(), 7);
    EXPECT_EQ(m_oScript.vuNotifications.back(), platform::kDliNoteEndProcessing);
    oNamedElsewhere.Unload();  // gives back the hook's reference
    platform::ForgetDelayImports(&m_pfnHook);
}

TEST_F(DelayLoadTest, FailuresRaiseTheHelpersOwnExceptionWithTheNames)
{
    const struct
    {
        const char* pszDll;
        const char* pszFunction;
        DWORD dwCode;
        unsigned uLastNotification;
    } s_aCases[] = {
        {"qdnosuchlibrary.dll", "Anything", platform::DelayLoadFailure::kModuleNotFound,
         platform::kDliFailLoadLibrary},
        {"qddelayprobe.dll", "QdNoSuchFunction", platform::DelayLoadFailure::kProcedureNotFound,
         platform::kDliFailGetProcAddress},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszDll);
        m_oScript.vuNotifications.clear();
        platform::DelayImportLibrary oLibrary(oCase.pszDll, &m_pfnHook);
        platform::DelayImport<int()> oFunction(oLibrary, oCase.pszFunction);
        try
        {
            // The call has to throw before it reaches a function; returning normally is a failure
            // of the test.
            oFunction();
            ADD_FAILURE() << "no failure raised";
        }
        catch (const platform::DelayLoadFailure& oFailure)
        {
            EXPECT_EQ(oFailure.GetCode(), oCase.dwCode);
            EXPECT_EQ(oFailure.GetDll(), oCase.pszDll);
            EXPECT_EQ(oFailure.GetProcName(), oCase.pszFunction);
            EXPECT_NE(oFailure.GetLastErrorValue(), 0u);
        }
        // The exception leaves Resolve before the end notification, so the failure notification
        // stays the last one.
        EXPECT_EQ(m_oScript.vuNotifications.back(), oCase.uLastNotification);
        // In the second case the library was loaded before the lookup failed and has to be freed;
        // in the first there is nothing to free and Unload answers false.
        oLibrary.Unload();
    }
    platform::ForgetDelayImports(&m_pfnHook);
}

TEST_F(DelayLoadTest, NoHookMeansThePlainLoad)
{
    // The hook is null, but the address of the variable still names the importing library for the
    // unload.
    platform::DelayLoadHook pfnNone = nullptr;
    platform::DelayImportLibrary oLibrary("qddelayprobe.dll", &pfnNone);
    platform::DelayImport<int(int, int)> oAdd(oLibrary, "QdDelayProbeAdd");
    EXPECT_EQ(oAdd(2, 3), 5);
    EXPECT_TRUE(platform::UnloadDelayLoadedLibrary(&pfnNone, "qddelayprobe.dll"));
    platform::ForgetDelayImports(&pfnNone);
}

}  // namespace
