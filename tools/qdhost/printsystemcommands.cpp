// The print-system commands: they reach the driver only through the
// libraries' exported entries, as the print system does.
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/threads/currentthread.h"
#include "qdcoredrv/coredriver.h"
#include "qdhost/json.h"
#include "qdhost/qdhost.h"
#include "qdhost/report.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qdhost
{
namespace
{

// Runs the load, create, unload-check and libraries commands, each checking its operands before a
// worker does the job. The load command goes from the printer to its configuration file, loads
// that as the core driver and lets its exported entry load the plug-in; create and unload-check
// load the plug-in themselves and use its two exported entries. These three record each call as a
// step of a Report, whose Finish ends the command and gives the exit status. A plug-in loaded here
// is freed only after DllCanUnloadNow has answered S_OK, since live objects still need its code.
int LoadLibraries(bool fJson)
{
    int iResult = kExitSuccess;
    JsonWriter oJson;
    if (fJson)
        oJson.BeginObject().Member("command", "libraries").Key("libraries").BeginArray();
    for (const char16_t* pszName :
         {u"qdsupport.dll", u"qdengine.dll", u"qdticket.dll", u"qdrender.dll", u"qdui.dll"})
    {
        HMODULE hModule = platform::LoadLibrary(pszName);
        const std::string sName = platform::Utf16ToUtf8(pszName);
        if (hModule == nullptr)
        {
            const std::string sError = platform::GetLastLoadErrorText();
            if (fJson)
                oJson.BeginObject()
                    .Member("name", sName)
                    .Member("loaded", false)
                    .Member("error", sError)
                    .EndObject();
            else
                std::printf("%-14s %s\n", sName.c_str(), sError.c_str());
            // One failure decides the exit status, but the loop goes on so that the other
            // libraries are still tried and listed.
            iResult = kExitModule;
            continue;
        }
        const std::string sPath = platform::Utf16ToUtf8(platform::GetModuleFileName(hModule));
        if (fJson)
            oJson.BeginObject()
                .Member("name", sName)
                .Member("loaded", true)
                .Member("path", sPath)
                .EndObject();
        else
            std::printf("%-14s loaded as %s\n", sName.c_str(), sPath.c_str());
        // Released before the next name is tried, so this loop holds no more than one of the
        // libraries at a time.
        platform::FreeLibrary(hModule);
    }
    if (fJson)
    {
        oJson.EndArray().EndObject();
        // The JSON text is printed once, as a whole, after the loop; the plain form prints a line
        // per library as it goes.
        std::printf("%s\n", oJson.Text().c_str());
    }
    if (iResult != kExitSuccess)
        ReportError(iResult, "libraries", "a library could not be loaded");
    return iResult;
}

// Maps the name of a failed step to an exit status. Only the start of the name is compared,
// because steps carry a suffix: "GetPrinterDriver(2)" gives kExitPrintSystem and "LoadLibrary(core
// driver)" kExitModule, while "CreateInstance" matches nothing and gives kExitCall.
int ExitForCall(const std::string& sCall)
{
    if (sCall.rfind("OpenPrinter", 0) == 0 || sCall.rfind("GetPrinterDriver", 0) == 0)
        return kExitPrintSystem;
    if (sCall.rfind("LoadLibrary", 0) == 0 || sCall.rfind("GetProcAddress", 0) == 0 ||
        sCall.rfind("FreeLibrary", 0) == 0)
        return kExitModule;
    if (sCall.rfind("DllCanUnloadNow", 0) == 0 || sCall.rfind("owner thread", 0) == 0)
        return kExitUnload;
    return kExitCall;
}

/// The configuration file of the printer's driver, the core driver.
bool GetConfigFile(Report& rReport, const std::u16string& sPrinter, std::u16string& rsConfigFile,
                   int& riExit)
{
    HANDLE hPrinter = nullptr;
    DWORD dwError = platform::OpenPrinter(sPrinter.c_str(), &hPrinter, nullptr);
    if (dwError != ERROR_SUCCESS)
    {
        const HRESULT hr = HRESULT_FROM_WIN32(static_cast<LSTATUS>(dwError));
        rReport.Step("OpenPrinter", hr, platform::Utf16ToUtf8(sPrinter));
        riExit = rReport.Finish(hr, kExitPrintSystem);
        return false;
    }
    DWORD cbNeeded = 0;
    // Called without a buffer just to learn the size. Its result is ignored, because the second
    // call reports any real error.
    platform::GetPrinterDriver(hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
    // At least one byte, so that the buffer has an address even when no size was answered.
    std::vector<BYTE> vb(cbNeeded == 0 ? 1 : cbNeeded);
    dwError = platform::GetPrinterDriver(hPrinter, nullptr, 2, vb.data(), cbNeeded, &cbNeeded);
    // Closed before the result is looked at, so that the failure and the success path both release
    // the handle.
    platform::ClosePrinter(hPrinter);
    const auto* poInfo = reinterpret_cast<const platform::DRIVER_INFO_2W*>(vb.data());
    // The order matters: the structure is read only when the call succeeded and has filled it. A
    // driver without a configuration file is reported as ERROR_FILE_NOT_FOUND, as the call itself
    // has no error to give.
    if (dwError != ERROR_SUCCESS || poInfo->pConfigFile == nullptr)
    {
        const HRESULT hr = HRESULT_FROM_WIN32(
            static_cast<LSTATUS>(dwError == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : dwError));
        rReport.Step("GetPrinterDriver(2)", hr, "no configuration file");
        riExit = rReport.Finish(hr, kExitPrintSystem);
        return false;
    }
    // Copies the text, because the pointer refers to the buffer that goes away on return.
    rsConfigFile = poInfo->pConfigFile;
    return true;
}

int Load(const Options& oOptions, const std::string& sPrinter)
{
    Report oReport(oOptions, "load " + sPrinter);
    const std::u16string sPrinter16 = platform::Utf8ToUtf16(sPrinter);
    std::u16string sConfigFile;
    int iExit = kExitSuccess;
    // The report is already finished on failure, so only the exit status is passed on.
    if (!GetConfigFile(oReport, sPrinter16, sConfigFile, iExit))
        return iExit;
    // The print system loads the driver's configuration file, the core
    // driver, which loads the plug-in.
    HMODULE hCore = platform::LoadLibrary(sConfigFile);
    oReport.Step(
        "LoadLibrary(core driver)",
        hCore != nullptr ? S_OK : HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
        hCore != nullptr ? platform::Utf16ToUtf8(sConfigFile) : platform::GetLastLoadErrorText());
    // Without the core driver there is nothing to free; the later failure path has to release it.
    if (hCore == nullptr)
        return oReport.Finish(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), kExitModule);
    auto fnLoad = reinterpret_cast<PFN_QdCoreDriverLoadPlugin>(
        platform::GetProcAddress(hCore, kQdCoreDriverLoadPlugin));
    if (fnLoad == nullptr)
    {
        oReport.Step("GetProcAddress(core driver)", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND),
                     kQdCoreDriverLoadPlugin);
        platform::FreeLibrary(hCore);
        return oReport.Finish(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), kExitModule);
    }
    // The report travels as the callback's context, so the steps made inside the core driver join
    // those recorded here.
    const HRESULT hr = fnLoad(sPrinter16.c_str(), &Report::Callback, &oReport);
    platform::FreeLibrary(hCore);
    // FailingCall names the step behind the error, and ExitForCall turns that name into the
    // status. A success code other than S_OK also ends as kExitSuccess.
    return oReport.Finish(hr, FAILED(hr) ? ExitForCall(oReport.FailingCall(hr)) : kExitSuccess);
}

/// Loads the plug-in and its two entries; false (and the exit status) when
/// either is missing.
bool LoadPluginEntries(Report& rReport, HMODULE& rhPlugin, PFN_DllGetClassObject& rfnGet,
                       PFN_DllCanUnloadNow& rfnCanUnload, int& riExit)
{
    PluginLoadFailure oFailure;
    const std::optional<PluginEntries> oEntries = LoadPlugin(oFailure);
    if (!oEntries)
    {
        // The step carries the name of the call that failed, as LoadPlugin gave it. The output
        // handle and entries stay as the caller set them.
        rReport.Step(oFailure.pszCall, oFailure.hr, oFailure.sDetail);
        riExit = rReport.Finish(oFailure.hr, kExitModule);
        return false;
    }
    rReport.Step("LoadLibrary(qdui.dll)", S_OK,
                 platform::Utf16ToUtf8(platform::GetModuleFileName(oEntries->hModule)));
    // From here on the caller holds the module and decides whether it may be freed.
    rhPlugin = oEntries->hModule;
    rfnGet = oEntries->fnGetClassObject;
    rfnCanUnload = oEntries->fnCanUnloadNow;
    return true;
}

/// A class or interface identifier: the "{...}" text or a name the print
/// system knows.
std::optional<GUID> ParseIdentifier(const std::string& s)
{
    static const struct
    {
        const char* pszName;
        GUID oGuid;
    } aoNames[] = {
        {"CLSID_OEMUI", CLSID_OEMUI},
        {"CLSID_OEMPTPROVIDER", CLSID_OEMPTPROVIDER},
        {"IUnknown", IID_IUnknown},
        {"IClassFactory", IID_IClassFactory},
        {"IPrintOemUI", IID_IPrintOemUI},
        {"IPrintOemUI2", IID_IPrintOemUI2},
        {"IPrintOemCommon", IID_IPrintOemCommon},
        {"IPrintOemUIMXDC", IID_IPrintOemUIMXDC},
        {"IPrintOemPrintTicketProvider", IID_IPrintOemPrintTicketProvider},
    };
    // Names must match exactly, including case; other text has to parse as an identifier.
    for (const auto& o : aoNames)
        if (s == o.pszName)
            return o.oGuid;
    return platform::TryParseGuid(s);
}

// Any answer but S_OK, a failure code included, reads as "objects live".
const char* CanUnloadText(HRESULT hr)
{
    return hr == S_OK ? "no objects live" : "objects live";
}

// Makes one object through the plug-in's class factory, drops it again and asks twice whether the
// plug-in could be unloaded: once while the object may be alive and once after its release.
int Create(const Options& oOptions, const std::string& sClass, const std::string& sIid)
{
    Report oReport(oOptions, "create " + sClass + " " + sIid);
    const std::optional<GUID> oClsid = ParseIdentifier(sClass);
    const std::optional<GUID> oIid = ParseIdentifier(sIid);
    if (!oClsid || !oIid)
    {
        // When both identifiers are bad, the message names the class only.
        return ReportUsageError("create", "not an identifier: " + (!oClsid ? sClass : sIid) +
                                              "; expected {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    }
    HMODULE hPlugin = nullptr;
    PFN_DllGetClassObject fnGet = nullptr;
    PFN_DllCanUnloadNow fnCanUnload = nullptr;
    int iExit = kExitSuccess;
    if (!LoadPluginEntries(oReport, hPlugin, fnGet, fnCanUnload, iExit))
        return iExit;
    void* pvFactory = nullptr;
    HRESULT hr = fnGet(*oClsid, IID_IClassFactory, &pvFactory);
    oReport.Step("DllGetClassObject", hr, platform::GuidToString(*oClsid));
    // Kept apart from the unload answers, because the result of making the object decides the exit
    // status first.
    HRESULT hrResult = hr;
    if (SUCCEEDED(hr))
    {
        auto* poFactory = static_cast<IClassFactory*>(pvFactory);
        void* pv = nullptr;
        hr = poFactory->CreateInstance(nullptr, *oIid, &pv);
        hrResult = hr;
        oReport.Step("CreateInstance", hr,
                     platform::GuidToString(*oIid) + (pv != nullptr ? ": object" : ": none"));
        // The factory goes before the question, so that its own reference cannot influence the
        // answer; what is left is the object.
        poFactory->Release();
        const HRESULT hrLive = fnCanUnload();
        oReport.Step("DllCanUnloadNow", hrLive, CanUnloadText(hrLive));
        if (SUCCEEDED(hr) && pv != nullptr)
        {
            // Release answers the references that remain. A number above 0 means something else
            // still holds the object, and the check below may then refuse the unload.
            const ULONG uLeft = static_cast<IUnknown*>(pv)->Release();
            oReport.Step("Release(object)", S_OK, std::to_string(uLeft) + " references left");
        }
    }
    const HRESULT hrUnload = fnCanUnload();
    oReport.Step("DllCanUnloadNow", hrUnload, CanUnloadText(hrUnload));
    // On a refusal the module stays loaded, as unmapping it would pull the code from under the
    // live objects.
    if (hrUnload == S_OK)
        platform::FreeLibrary(hPlugin);
    // A failed creation outranks a refused unload: if both happen, the status is kExitCall and not
    // kExitUnload.
    if (FAILED(hrResult))
        return oReport.Finish(hrResult, kExitCall);
    return oReport.Finish(hrUnload == S_OK ? S_OK : QD_E_UNLOAD_REFUSED,
                          hrUnload == S_OK ? kExitSuccess : kExitUnload);
}

// Loads the plug-in without making any object, then checks that neither objects nor its thread
// would stop it from being unloaded.
int UnloadCheck(const Options& oOptions)
{
    Report oReport(oOptions, "unload-check");
    HMODULE hPlugin = nullptr;
    PFN_DllGetClassObject fnGet = nullptr;
    PFN_DllCanUnloadNow fnCanUnload = nullptr;
    int iExit = kExitSuccess;
    if (!LoadPluginEntries(oReport, hPlugin, fnGet, fnCanUnload, iExit))
        return iExit;
    const HRESULT hr = fnCanUnload();
    oReport.Step("DllCanUnloadNow", hr, CanUnloadText(hr));
    // The thread is found by its description, so this text must match the one the thread is given;
    // with a different text the count would be 0 and the step would say "not running".
    const DWORD cOwner = platform::CountThreadsWithDescription(u"qdui owner");
    oReport.Step("owner thread", cOwner == 0 ? S_OK : QD_E_UNLOAD_REFUSED,
                 cOwner == 0 ? "not running" : "running");
    // Both conditions are needed: a thread still running the library's code would crash once that
    // code is unmapped, even with no objects live.
    if (hr == S_OK && cOwner == 0)
    {
        platform::FreeLibrary(hPlugin);
        oReport.Step("FreeLibrary(qdui.dll)", S_OK, "unloaded");
        return oReport.Finish(S_OK, kExitSuccess);
    }
    return oReport.Finish(QD_E_UNLOAD_REFUSED, kExitUnload);
}

// ---- the demo ---------------------------------------------------------------

/// Runs qdhost again with the same global options and `vsCommand`; its exit

}  // namespace

int CommandLoad(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    // A surplus operand is named in the refusal, while a missing one just gives the usage status.
    // Both checks come before the first operand is used.
    if (vsArguments.size() > 1)
        return RefuseOperand(vsArguments[1]);
    if (vsArguments.empty())
        return kExitUsage;
    // The print system's own calls follow; a printer that is not there is
    // said in words first.
    if (const int iExit = RequirePrinter("load", vsArguments[0]); iExit != kExitDone)
        return iExit;
    return Load(oOptions, vsArguments[0]);
}

// Takes exactly two operands, the class first and the interface second.
int CommandCreate(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    return vsArguments.size() == 2 ? Create(oOptions, vsArguments[0], vsArguments[1]) : kExitUsage;
}

int CommandUnloadCheck(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    return vsArguments.empty() ? UnloadCheck(oOptions) : kExitUsage;
}

// Passes on only the JSON switch, as this command writes its own output instead of using a Report.
int CommandLibraries(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    return vsArguments.empty() ? LoadLibraries(oOptions.fJson) : kExitUsage;
}

}  // namespace qdhost
