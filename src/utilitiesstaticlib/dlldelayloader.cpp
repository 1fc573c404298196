// The library's delay loader: where a delay-loaded library is looked for, the
// record of what was obtained, and unloading at the end.
#include "utilitiesstaticlib/dlldelayloader.h"

#include "platform/core/neverdestroyed.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/ownmodule.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

namespace
{

// The buffers of the narrow path functions: 261 characters with the end.
constexpr std::size_t kMaxPathCharacters = 260;

constexpr const char* kSupportLibrary = "qdsupport.dll";

bool IsSupportLibrary(const std::string& sName)
{
    return platform::CompareUpperCase(platform::Utf8ToUtf16(sName),
                                      platform::Utf8ToUtf16(kSupportLibrary)) == 0;
}

// Runs the loader's shut-down when the library goes, whatever order the
// library's other objects are destroyed in.
struct ShutDownAtExit
{
    ~ShutDownAtExit() { DllDelayLoader::Instance().ShutDown(); }
};

}  // namespace

platform::DelayLoadHook g_pfnDelayLoadNotifyHook = &DllDelayLoader::DelayLoadNotifyHook;

DllDelayLoader& DllDelayLoader::Instance()
{
    // Never destroyed: the bindings of this library may still reach the hook
    // while the library's objects go; ShutDown is what ends its work, and it
    // leaves the instance holding nothing on the heap.
    static platform::NeverDestroyed<DllDelayLoader> s_oInstance;
    static ShutDownAtExit s_oShutDown;
    return s_oInstance.Get();
}

DllDelayLoader::DllDelayLoader()
{
    platform::InitializeCriticalSection(m_oSection);
}

DllDelayLoader::~DllDelayLoader()
{
    ShutDown();
}

void DllDelayLoader::Activate(bool fThrowOnlyAfterSupportLibrary)
{
    m_fThrowOnlyAfterSupportLibrary = fThrowOnlyAfterSupportLibrary;
    m_fActive = true;
}

void DllDelayLoader::ShutDown()
{
    if (m_fShutDown)
        return;
    m_fShutDown = true;
    m_fSupportLibraryLoaded = false;
    platform::EnterCriticalSection(m_oSection);
    std::vector<std::string> vsLoaded;
    vsLoaded.swap(m_vsLoadedLibraries);
    platform::LeaveCriticalSection(m_oSection);
    for (const std::string& sName : vsLoaded)
        platform::UnloadDelayLoadedLibrary(&g_pfnDelayLoadNotifyHook, sName.c_str());
    platform::ForgetDelayImports(&g_pfnDelayLoadNotifyHook);
    // The critical section stays: the instance lives on, and a late hook call
    // returns before it reaches the section.
}

std::vector<std::string> DllDelayLoader::GetLoadedLibraries()
{
    platform::EnterCriticalSection(m_oSection);
    std::vector<std::string> vsLoaded = m_vsLoadedLibraries;
    platform::LeaveCriticalSection(m_oSection);
    return vsLoaded;
}

void* DllDelayLoader::DelayLoadNotifyHook(unsigned uNotification, platform::DelayLoadInfo* pInfo)
{
    DllDelayLoader& oLoader = Instance();
    if (!oLoader.m_fActive || oLoader.m_fShutDown)
        return nullptr;
    if (uNotification != platform::kDliNotePreLoadLibrary || pInfo == nullptr ||
        pInfo->pszDll == nullptr)
        return nullptr;

    const std::string sName = pInfo->pszDll;
    const bool fSupportLibrary = IsSupportLibrary(sName);

    // Already in the process: take a reference on it.
    HMODULE hModule = platform::GetModuleHandleEx(platform::Utf8ToUtf16(sName));
    if (hModule == nullptr)
        hModule = oLoader.LoadFromOwnFolder(sName);
    if (hModule == nullptr)
        hModule = oLoader.LoadFromDriverFolder(sName);
    if (hModule == nullptr)
    {
        // The platform's helper then fails qdsupport by itself; so it does any
        // library while the exception class is out of reach.
        if (fSupportLibrary)
            return nullptr;
        if (oLoader.m_fThrowOnlyAfterSupportLibrary && !oLoader.m_fSupportLibraryLoaded)
            return nullptr;
        ThrowDelayLoadDllLoadFailureException(sName.c_str());
    }
    return oLoader.Record(sName, fSupportLibrary, hModule);
}

HMODULE DllDelayLoader::LoadFromOwnFolder(const std::string& sName) const
{
    const std::u16string sOwnFile = platform::GetModuleFileName(platform::OwnModule());
    // A library outside the machine root reports a real path.
    const std::size_t iCut = sOwnFile.find_last_of(u"\\/");
    std::u16string sPath =
        iCut == std::u16string::npos ? std::u16string() : sOwnFile.substr(0, iCut + 1);
    sPath += platform::Utf8ToUtf16(sName);
    if (sPath.size() > kMaxPathCharacters)
        return nullptr;
    return platform::LoadLibrary(sPath);
}

HMODULE DllDelayLoader::LoadFromDriverFolder(const std::string& sName) const
{
    std::u16string sPath = platform::GetPrinterDriverDirectory();
    if (sPath.empty() || sPath.size() > kMaxPathCharacters)
        return nullptr;
    sPath += u"\\3\\";
    sPath += platform::Utf8ToUtf16(sName);
    if (sPath.size() > kMaxPathCharacters)
        return nullptr;
    return platform::LoadLibrary(sPath);
}

HMODULE DllDelayLoader::Record(const std::string& sName, bool fSupportLibrary, HMODULE hModule)
{
    platform::EnterCriticalSection(m_oSection);
    try
    {
        bool fKnown = false;
        for (const std::string& sLoaded : m_vsLoadedLibraries)
            fKnown = fKnown || sLoaded == sName;
        if (!fKnown)
        {
            m_vsLoadedLibraries.push_back(sName);
            if (fSupportLibrary)
                m_fSupportLibraryLoaded = true;
        }
    }
    catch (...)
    {
        platform::LeaveCriticalSection(m_oSection);
        throw;
    }
    platform::LeaveCriticalSection(m_oSection);
    return hModule;
}

void ThrowDelayLoadDllLoadFailureException(const char* pszLibraryName)
{
    // The trace names the library; the exception's own message stays empty.
    QD_DECLARE_SOURCE_SITE_STRINGS(s_sFile, s_sFunction);
    const CVString sLibrary(
        platform::Utf8ToUtf16(pszLibraryName != nullptr ? pszLibraryName : "").c_str());
    const ExecutionContextStack* poStack = VelkorException::PrepareThrow(
        u"ExceptionDelayLoadDllLoadFailure", sLibrary, s_sFile, __LINE__, s_sFunction, true);
    throw GetExceptionDelayLoadDllLoadFailure(CVString(), s_sFile, __LINE__, s_sFunction, poStack);
}
