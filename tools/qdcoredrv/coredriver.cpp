// The stand-in core driver's load sequence.
#include "qdcoredrv/coredriver.h"

#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "platform/exports.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/threads/currentthread.h"
#include "qdcoredrv/coredriver_internal.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace qdcoredrv
{

// Asks twice: first with no buffer to learn the size, then with a buffer of that size. roFiles is
// filled only after both calls went as expected.
DWORD ReadDriverFiles(HANDLE hPrinter, DriverFiles& roFiles)
{
    DWORD cbNeeded = 0;
    DWORD dwError = platform::GetPrinterDriver(hPrinter, nullptr, 3, nullptr, 0, &cbNeeded);
    // The probe has to fail with ERROR_INSUFFICIENT_BUFFER. A success without a buffer delivered
    // no data, so it becomes ERROR_INVALID_DATA and the caller does not take empty files for a
    // good answer.
    if (dwError != ERROR_INSUFFICIENT_BUFFER)
        return dwError == ERROR_SUCCESS ? ERROR_INVALID_DATA : dwError;
    std::vector<BYTE> vb(cbNeeded);
    dwError = platform::GetPrinterDriver(hPrinter, nullptr, 3, vb.data(), cbNeeded, &cbNeeded);
    if (dwError != ERROR_SUCCESS)
        return dwError;
    // The string pointers of the structure are not owned by it and die with the buffer at the
    // latest, so the strings are copied into roFiles before returning.
    const auto* poInfo = reinterpret_cast<const platform::DRIVER_INFO_3W*>(vb.data());
    if (poInfo->pConfigFile != nullptr)
        roFiles.sConfigFile = poInfo->pConfigFile;
    // The list is a run of zero-terminated strings closed by an empty one. For "a.dll", "bc.dll"
    // and the empty end, psz moves on by 5 + 1 and then 6 + 1 characters and stops at the zero. A
    // null list gives no files.
    for (const WCHAR* psz = poInfo->pDependentFiles; psz != nullptr && *psz != 0;)
    {
        roFiles.vsDependentFiles.emplace_back(psz);
        psz += roFiles.vsDependentFiles.back().size() + 1;
    }
    return ERROR_SUCCESS;
}

/// The file name part of a Windows-form path.
std::u16string FileName(const std::u16string& sPath)
{
    // For C:\drv\x.dll the last backslash is at index 6 and the result starts at 7, "x.dll". A
    // name without a backslash comes back whole; a forward slash does not separate.
    const std::size_t i = sPath.find_last_of(u'\\');
    return i == std::u16string::npos ? sPath : sPath.substr(i + 1);
}

/// The first dependent file, other than the core driver itself, that is an
/// in-process server (exports both COM entries); loaded, or null.
HMODULE LoadPlugin(const DriverFiles& roFiles, std::u16string& rsPlugin)
{
    // Only file names are compared, in upper case, so the core driver is recognised in another
    // directory or spelling too.
    const std::u16string sSelf = platform::UpperCase(FileName(roFiles.sConfigFile));
    for (const std::u16string& sPath : roFiles.vsDependentFiles)
    {
        if (platform::UpperCase(FileName(sPath)) == sSelf)
            continue;
        // The exports can only be looked up in a loaded module, so each candidate is loaded first
        // and freed again if it does not qualify.
        HMODULE hModule = platform::LoadLibrary(sPath);
        if (hModule == nullptr)
            continue;  // a file of the package that is not there
        if (platform::GetProcAddress(hModule, "DllGetClassObject") != nullptr &&
            platform::GetProcAddress(hModule, "DllCanUnloadNow") != nullptr)
        {
            // The load reference passes to the caller, who has to free it. rsPlugin is written
            // only here and keeps its old value when null is returned.
            rsPlugin = sPath;
            return hModule;
        }
        platform::FreeLibrary(hModule);
    }
    return nullptr;
}

}  // namespace qdcoredrv

namespace
{

using namespace qdcoredrv;

/// The plug-in's owner thread, by its description.
constexpr const char16_t* kOwnerThreadDescription = u"qdui owner";
// An upper bound for the polling in WaitForOwnerThread; a thread that ends earlier ends the wait
// earlier.
constexpr int kOwnerThreadWaitMilliseconds = 3000;

// Pads to eight digits, so 0x40 becomes "0x00000040". That is ten characters and the terminator,
// which fits the buffer of 16.
std::string Hex(DWORD dw)
{
    char ach[16];
    std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(dw));
    return ach;
}

/// Reports the calls and remembers the first failure.
class Sequence
{
public:
    // pvContext is not looked at, only handed back with each report. A null fnReport is allowed
    // and turns the reports off, while failures are still remembered.
    Sequence(QdCoreDriverReport fnReport, void* pvContext)
        : m_fnReport(fnReport), m_pvContext(pvContext)
    {
    }
    /// Reports the call; a failure counts unless `fFailureIsAnAnswer`.
    bool Step(const char* pszCall, HRESULT hr, const std::string& sAnswer,
              bool fFailureIsAnAnswer = false)
    {
        // The answer is often a temporary string of the caller, so its text is valid only during
        // the callback; a receiver that wants to keep it must copy it.
        if (m_fnReport != nullptr)
            m_fnReport(m_pvContext, pszCall, hr, sAnswer.c_str());
        // The first failure stays: after E_FAIL, a later E_UNEXPECTED is reported but does not
        // change the result.
        if (FAILED(hr) && !fFailureIsAnAnswer && SUCCEEDED(m_hrFirstFailure))
            m_hrFirstFailure = hr;
        // Tells the caller whether to go on. With fFailureIsAnAnswer this is true even for a
        // failed hr, so a caller that needs the call's product must test hr as well.
        return SUCCEEDED(hr) || fFailureIsAnAnswer;
    }
    HRESULT Result() const { return m_hrFirstFailure; }

private:
    QdCoreDriverReport m_fnReport;
    void* m_pvContext;
    HRESULT m_hrFirstFailure = S_OK;
};

// On failure the report shows the byte count the plug-in asked for instead of the value.
DWORD GetInfoValue(Sequence& rSequence, IPrintOemUI* poPlugin, DWORD dwMode, const char* pszCall)
{
    DWORD dwValue = 0;
    DWORD cbNeeded = 0;
    const HRESULT hr = poPlugin->GetInfo(dwMode, &dwValue, sizeof dwValue, &cbNeeded);
    rSequence.Step(pszCall, hr,
                   SUCCEEDED(hr) ? Hex(dwValue) : "needed " + std::to_string(cbNeeded));
    return dwValue;
}

std::string PublicationState(const DriverUiHelper& roDriverUi, const CoreHelper& roCore,
                             int cPublished)
{
    // State 2 needs a core helper that the plug-in kept, not just one that was offered: with a
    // count of 1 after the second publication the state stays 1. The core driver's own reference
    // is why 1 is subtracted from the counts below.
    const int iState = roCore.Count() > 1 ? 2 : cPublished > 0 ? 1 : 0;
    return "publication state " + std::to_string(iState) + ", driver UI helper held " +
           std::to_string(roDriverUi.Count() - 1) + ", core helper held " +
           std::to_string(roCore.Count() - 1);
}

/// A new plug-in object, and whether the plug-in's owner thread runs now.
std::string ObjectAnswer()
{
    // A snapshot of this moment, so it has to be taken straight after CreateInstance.
    return platform::CountThreadsWithDescription(kOwnerThreadDescription) != 0
               ? "object, owner thread running"
               : "object, no owner thread";
}

/// Drives the plug-in object from creation to release.
void DrivePlugin(Sequence& rSequence, IClassFactory* poFactory, HANDLE hPrinter)
{
    void* pv = nullptr;
    // The newer interface is tried first. Its refusal is passed as an answer, because the older
    // interface is still to come; only when that fails too does the sequence record a failure.
    HRESULT hr = poFactory->CreateInstance(nullptr, IID_IPrintOemUI2, &pv);
    IPrintOemUI* poPlugin = nullptr;
    if (rSequence.Step("CreateInstance(IPrintOemUI2)", hr, SUCCEEDED(hr) ? ObjectAnswer() : "",
                       true) &&
        SUCCEEDED(hr))
        poPlugin = static_cast<IPrintOemUI2*>(pv);
    else
    {
        hr = poFactory->CreateInstance(nullptr, IID_IPrintOemUI, &pv);
        if (!rSequence.Step("CreateInstance(IPrintOemUI)", hr, SUCCEEDED(hr) ? ObjectAnswer() : ""))
            return;
        // The void pointer is cast to exactly the interface that was asked for; a cast to another
        // one could give a wrong address.
        poPlugin = static_cast<IPrintOemUI*>(pv);
    }

    GetInfoValue(rSequence, poPlugin, OEMGI_GETSIGNATURE, "GetInfo(OEMGI_GETSIGNATURE)");
    GetInfoValue(rSequence, poPlugin, OEMGI_GETVERSION, "GetInfo(OEMGI_GETVERSION)");
    GetInfoValue(rSequence, poPlugin, OEMGI_GETREQUESTEDHELPERINTERFACES,
                 "GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES)");

    // Both helpers live in this stack frame and their Release only counts down, never deletes. The
    // plug-in must give up its references before this function returns.
    DriverUiHelper oDriverUi;
    CoreHelper oCore;
    hr = poPlugin->PublishDriverInterface(static_cast<IPrintOemDriverUI*>(&oDriverUi));
    rSequence.Step("PublishDriverInterface(IPrintOemDriverUI)", hr,
                   PublicationState(oDriverUi, oCore, 1));
    hr = poPlugin->PublishDriverInterface(static_cast<IPrintCoreHelper*>(&oCore));
    rSequence.Step("PublishDriverInterface(IPrintCoreHelper)", hr,
                   PublicationState(oDriverUi, oCore, 2));

    // A plug-in without a private block answers the size request with a
    // failure; that is an answer, not a fault of the sequence.
    OEMDMPARAM oParam{};
    oParam.cbSize = sizeof oParam;
    oParam.hPrinter = hPrinter;
    // Apart from its size and the printer the parameter block is zero, so the plug-in gets no
    // buffers and can only report the size through cbBufSize.
    hr = poPlugin->DevMode(OEMDM_SIZE, &oParam);
    rSequence.Step("DevMode(OEMDM_SIZE)", hr,
                   SUCCEEDED(hr) ? std::to_string(oParam.cbBufSize) + " bytes"
                                 : std::string("no private block"),
                   true);

    void* pvUi2 = nullptr;
    // HideStandardUI belongs to IPrintOemUI2, so it is asked only where the plug-in offers that
    // interface. The extra reference is released again before the final Release, so that it does
    // not show in the count left.
    if (SUCCEEDED(poPlugin->QueryInterface(IID_IPrintOemUI2, &pvUi2)))
    {
        auto* poUi2 = static_cast<IPrintOemUI2*>(pvUi2);
        hr = poUi2->HideStandardUI(OEMCUIP_DOCPROP);
        rSequence.Step("HideStandardUI(OEMCUIP_DOCPROP)", hr,
                       hr == S_OK ? "hides the standard pages" : "keeps the standard pages", true);
        poUi2->Release();
    }

    const ULONG uLeft = poPlugin->Release();
    rSequence.Step("Release(plug-in)", S_OK,
                   std::to_string(uLeft) + " references left; driver UI helper held " +
                       std::to_string(oDriverUi.Count() - 1) + ", core helper held " +
                       std::to_string(oCore.Count() - 1));
    // A count of 1 is the core driver's own reference; anything else is recorded as a failure of
    // the sequence.
    if (oDriverUi.Count() != 1 || oCore.Count() != 1)
        rSequence.Step("helpers released", E_UNEXPECTED, "the plug-in kept a helper");
}

/// Waits for the plug-in's owner thread to end; the milliseconds waited, or
/// -1 when it still runs.
int WaitForOwnerThread()
{
    // The first check comes before any sleep, so a thread already gone gives 0. The result adds up
    // the nominal sleeps and is not read from a clock: gone at the third check gives 20.
    for (int iWaited = 0; iWaited <= kOwnerThreadWaitMilliseconds; iWaited += 10)
    {
        if (platform::CountThreadsWithDescription(kOwnerThreadDescription) == 0)
            return iWaited;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace

extern "C" QD_EXPORT HRESULT QdCoreDriverLoadPlugin(const WCHAR* pszPrinter,
                                                    QdCoreDriverReport fnReport, void* pvContext)
{
    Sequence oSequence(fnReport, pvContext);
    // This comes back without any report, since no call of the sequence has been made yet.
    if (pszPrinter == nullptr)
        return E_POINTER;
    const std::string sPrinter = platform::Utf16ToUtf8(pszPrinter);
    HANDLE hPrinter = nullptr;
    DWORD dwError = platform::OpenPrinter(pszPrinter, &hPrinter, nullptr);
    if (!oSequence.Step("OpenPrinter", HRESULT_FROM_WIN32(static_cast<LSTATUS>(dwError)), sPrinter))
        return oSequence.Result();

    DriverFiles oFiles;
    dwError = ReadDriverFiles(hPrinter, oFiles);
    std::string sPlugin;
    // The steps from here on are nested instead of returning early, so that every path after a
    // successful open reaches ClosePrinter.
    if (oSequence.Step("GetPrinterDriver(3)", HRESULT_FROM_WIN32(static_cast<LSTATUS>(dwError)),
                       "configuration file " + platform::Utf16ToUtf8(FileName(oFiles.sConfigFile)) +
                           ", " + std::to_string(oFiles.vsDependentFiles.size()) +
                           " dependent files"))
    {
        std::u16string sPluginPath;
        HMODULE hPlugin = LoadPlugin(oFiles, sPluginPath);
        if (oSequence.Step("LoadLibrary(plug-in)",
                           hPlugin != nullptr ? S_OK : HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                           hPlugin != nullptr ? platform::Utf16ToUtf8(sPluginPath)
                                              : std::string("no dependent file is a plug-in")))
        {
            // Neither address is tested for null here, because LoadPlugin returns only modules in
            // which both names were found.
            auto fnGetClassObject = reinterpret_cast<PFN_DllGetClassObject>(
                platform::GetProcAddress(hPlugin, "DllGetClassObject"));
            auto fnCanUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(
                platform::GetProcAddress(hPlugin, "DllCanUnloadNow"));
            void* pv = nullptr;
            const HRESULT hr = fnGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pv);
            if (oSequence.Step("DllGetClassObject(CLSID_OEMUI, IClassFactory)", hr,
                               SUCCEEDED(hr) ? "factory" : ""))
            {
                auto* poFactory = static_cast<IClassFactory*>(pv);
                DrivePlugin(oSequence, poFactory, hPrinter);
                // The factory goes before the unload question, since a live factory can be a
                // reason for the plug-in to refuse.
                oSequence.Step("Release(factory)", S_OK,
                               std::to_string(poFactory->Release()) + " references left");
            }
            // By COM convention a refusal is S_FALSE, which counts as success in SUCCEEDED. It is
            // mapped to QD_E_UNLOAD_REFUSED so that Sequence records it as a failure.
            const HRESULT hrUnload = fnCanUnloadNow();
            oSequence.Step("DllCanUnloadNow", hrUnload == S_OK ? S_OK : QD_E_UNLOAD_REFUSED,
                           hrUnload == S_OK ? "may be unloaded" : "objects live");
            // Unloading the module while its thread still runs would take the code away under that
            // thread, so its end is awaited even after the plug-in agreed.
            const int iWaited = WaitForOwnerThread();
            oSequence.Step("owner thread", iWaited >= 0 ? S_OK : QD_E_UNLOAD_REFUSED,
                           iWaited >= 0 ? "ended after " + std::to_string(iWaited) + " ms"
                                        : std::string("still running"));
            // The plug-in is unloaded only once it said that it may be.
            if (hrUnload == S_OK && iWaited >= 0)
                oSequence.Step("FreeLibrary(plug-in)",
                               platform::FreeLibrary(hPlugin)
                                   ? S_OK
                                   : HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE),
                               "unloaded");
        }
    }
    platform::ClosePrinter(hPrinter);
    return oSequence.Result();
}
