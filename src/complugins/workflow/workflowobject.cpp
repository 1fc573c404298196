// The plug-in's hold on one printer's workflow library.
#include "complugins/workflow/workflowobject.h"

#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/core/eventcounters.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/ownmodule.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/testautomationsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <atomic>
#include <exception>
#include <utility>

namespace
{

// Read by `ReadWorkflowDllValue` and written by `DetermineWorkflowDllType`; both must use the same
// name, or a type once found would be searched for again at each load.
constexpr const char16_t* kWorkflowDllValue = u"VWorkflowDLL";
// The position is part of the stored data: the DWORD is the index plus 1, so 2 means
// "qdstepb.dll". Reordering would give values already stored another meaning. The names stay in
// lower case because they are compared with a lowered file name.
constexpr const char16_t* kLibraryNames[] = {u"qdstepa.dll", u"qdstepb.dll", u"qdstepc.dll"};

// Atomic because the count is shared by the whole process, while each `WorkflowObject` works
// without locks on its own caller's thread.
std::atomic<int> s_iLibraryLoads{0};

CVString& LibraryFolderForTesting()
{
    static CVString s_sFolder;
    return s_sFolder;
}

/// Logs why a library was refused, when the "WorkflowObject" trace is on.
void LogRefusal(const CVString& sText)
{
    // Leaving here keeps the log object from being made at all while the trace is off.
    if (!Logger::IsLoggingEnabledW(CVString(u"WorkflowObject")))
        return;
    Logger oLog(CVString(u"WorkflowObject.log"), CVString(u"WorkflowObject"), false);
    oLog.LogMessage(sText);
}

/// The folder the libraries are loaded from, with its trailing separator.
CVString LibraryFolder()
{
    const CVString& sOverride = LibraryFolderForTesting();
    // Callers append a file name directly, so a missing separator is added: "/opt/lib" becomes
    // "/opt/lib/", while a folder that already ends in either kind of slash stays as it is.
    if (!sOverride.IsEmpty())
        return sOverride.Right(1) == u"/" || sOverride.Right(1) == u"\\" ? sOverride
                                                                         : sOverride + u"/";
    // The path is that of the module holding this code, not of the host process, whose program may
    // lie in another folder.
    return VelkorUtilities::getPathFromFileName(
        VelkorUtilities::getModuleName(static_cast<HINSTANCE>(platform::OwnModule())));
}

/// "VWorkflowDLL" when it is a DWORD; 0 when missing, of another type or 0.
DWORD ReadWorkflowDllValue(HANDLE hPrinter)
{
    DWORD dwType = 0;
    DWORD dwValue = 0;
    DWORD cbNeeded = 0;
    const DWORD dw = Printer::GetPrinterDataExMandatoryWrapper(
        hPrinter, Printer::s_pszPrinterDriverData, kWorkflowDllValue, &dwType,
        reinterpret_cast<BYTE*>(&dwValue), sizeof(dwValue), &cbNeeded);
    // Type and size must both fit, as a short string could fill the four bytes too. The number's
    // range is not judged here: a stored 7 is returned as 7 and turned down in `LoadWorkflowDll`.
    if (dw != ERROR_SUCCESS || dwType != REG_DWORD || cbNeeded != sizeof(dwValue))
        return 0;
    return dwValue;
}

}  // namespace

// Every forwarder of an unbound object throws, naming itself.
#define QD_REQUIRE_WORKFLOW_LIBRARY()                        \
    do                                                       \
    {                                                        \
        if (m_poLibrary == nullptr)                          \
            QD_THROW(ExceptionWorkflowObjectNotInitialized); \
    } while (false)

WorkflowObject::WorkflowObject() = default;

WorkflowObject::WorkflowObject(HANDLE hPrinter)
{
    // Virtual dispatch does not reach a derived class during construction, so this class's own
    // `BindToPrinter` runs here. Its result is dropped; `IsBound` tells it afterwards.
    BindToPrinter(hPrinter);
}

WorkflowObject::~WorkflowObject()
{
    // An exception leaving a destructor would end the process. The release turns foreign
    // exceptions into the family's own, so one catch is enough.
    try
    {
        ReleaseWorkflowLibrary();
    }
    catch (const VelkorException&)
    {
    }
}

int WorkflowObject::GetLibraryLoadCount()
{
    return s_iLibraryLoads.load();
}

void WorkflowObject::SetLibraryFolderForTesting(const CVString& sFolder)
{
    LibraryFolderForTesting() = sFolder;
}

DWORD WorkflowObject::DetermineWorkflowDllType(HANDLE hPrinter)
{
    DWORD dwType = 0;
    try
    {
        // The text is lowered as a whole, so the driver's spelling of the file name does not
        // matter.
        const CVString sFile = PrintDriver()
                                   .GetDriverFiles(hPrinter, PrintDriver::FILE_WORKFLOW, CVString())
                                   .MakeLower();
        // The first match ends the loop. A driver file "QDSTEPB.DLL" fails at index 0, matches at
        // index 1 and gives type 2.
        for (DWORD i = 0; i < 3 && dwType == 0; ++i)
            if (sFile.Find(kLibraryNames[i]) >= 0)
                dwType = i + 1;
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        return 0;
    }
    // Only a type that was found is stored, so the next load can skip the search. A 0 is not
    // written, and the driver's files are searched again next time. The write stands outside the
    // try, so what it throws goes to the caller.
    if (dwType != 0)
        Printer::SetPrinterDataExMandatoryWrapper(
            hPrinter, Printer::s_pszPrinterDriverData, kWorkflowDllValue, REG_DWORD,
            reinterpret_cast<const BYTE*>(&dwType), sizeof(dwType));
    return dwType;
}

void WorkflowObject::LoadWorkflowDll(HANDLE hPrinter, HMODULE& hModule,
                                     IWorkflowLibraryObject*& poLibrary)
{
    // An object already given is left alone, and so is its module; the printer is not bound again
    // here.
    if (poLibrary != nullptr)
        return;
    try
    {
        TextResourceLoader::Initialize(hPrinter, true);
        DWORD dwType = ReadWorkflowDllValue(hPrinter);
        // A 0 covers a missing, wrongly typed or zero value alike, and each leads to the search in
        // the driver's files.
        if (dwType == 0)
            dwType = DetermineWorkflowDllType(hPrinter);
        // The range check guards the array index below. A module the caller already holds is used
        // again instead of being loaded twice.
        if (hModule == nullptr && dwType >= 1 && dwType <= 3)
        {
            const CVString sPath = LibraryFolder() + kLibraryNames[dwType - 1];
            // Never a bare name: the library comes from the plug-in's folder,
            // and a folder that cannot be told leaves the library unloaded.
            const bool fInFolder = sPath.Find(u'\\') >= 0 || sPath.Find(u'/') >= 0;
            if (fInFolder)
            {
                hModule = platform::LoadLibrary(sPath.GetView());
                if (hModule != nullptr)
                {
                    // Counted before the interface check, so a library that is refused and
                    // unloaded again still counts as a load.
                    ++s_iLibraryLoads;
                    platform::CountEvent(kWorkflowLibraryLoadEvent);
                }
            }
        }
        if (hModule != nullptr)
        {
            auto pfnVersion = reinterpret_cast<GetWorkflowInterfaceVersionFunction>(
                platform::GetProcAddress(hModule, kGetWorkflowInterfaceVersionExport));
            auto pfnGet = reinterpret_cast<GetWorkflowObjectFunction>(
                platform::GetProcAddress(hModule, kGetWorkflowObjectExport));
            // The version is compared before `pfnGet` is called, because an object built for
            // another interface could not be called through this one. When `pfnGet` returns null,
            // nothing is logged and the module is freed below.
            if (pfnGet == nullptr)
                LogRefusal(CVString(u"The workflow library has no GetWorkflowObject."));
            else if (pfnVersion == nullptr || pfnVersion() != kWorkflowInterfaceVersion)
                LogRefusal(CVString(u"The workflow library speaks another interface version."));
            else if ((poLibrary = pfnGet(0)) != nullptr)
            {
                // `poLibrary` is set before binding, so when binding throws
                // `ExceptionPrinterFailure`, the handler below still has the object to give back.
                poLibrary->BindToPrinter(hPrinter);
                TestAutomationSupport()
                    .RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(hPrinter);
            }
        }
    }
    catch (const ExceptionPrinterFailure&)
    {
        // The load ends here; an object already made goes back first.
        if (poLibrary != nullptr && hModule != nullptr)
        {
            // The object goes back through the library's own export, which must happen while the
            // module is loaded. Whatever the release throws is dropped, so that the clean-up below
            // still runs.
            if (auto pfnRelease = reinterpret_cast<ReleaseWorkflowObjectFunction>(
                    platform::GetProcAddress(hModule, kReleaseWorkflowObjectExport)))
            {
                try
                {
                    pfnRelease(poLibrary);
                }
                catch (...)
                {
                }
            }
        }
        poLibrary = nullptr;
    }
    // Failures meet here: a missing export, another version, a null object or a printer failure.
    // Without an object the module is of no use, so the caller gets both back as null.
    if (poLibrary == nullptr && hModule != nullptr)
    {
        platform::FreeLibrary(hModule);
        hModule = nullptr;
    }
}

void WorkflowObject::ReleaseWorkflowLibrary()
{
    // What the library threw outside the family, as text taken while the
    // library that holds the exception's class is still loaded.
    bool fForeign = false;
    CVString sForeign;
    if (m_poLibrary != nullptr && m_hModule != nullptr)
    {
        // The member is cleared before the call, so the object cannot be released a second time,
        // even if its release throws.
        IWorkflowLibraryObject* poLibrary = std::exchange(m_poLibrary, nullptr);
        auto pfnRelease = reinterpret_cast<ReleaseWorkflowObjectFunction>(
            platform::GetProcAddress(m_hModule, kReleaseWorkflowObjectExport));
        try
        {
            if (pfnRelease != nullptr)
                pfnRelease(poLibrary);
        }
        catch (const VelkorException&)
        {
        }
        catch (const std::exception& e)
        {
            fForeign = true;
            // The text is copied inside the handler, so the exception object is gone before the
            // module is freed. Kept any longer, its destructor could lie in unloaded code.
            sForeign = CVString(e.what());
        }
        catch (...)
        {
            fForeign = true;
            sForeign = CVString(u"an exception of an unknown type");
        }
    }
    // The members go back to the unbound state, so `BindToPrinter` can load anew and a second
    // release finds nothing to do.
    m_poLibrary = nullptr;
    if (m_hModule != nullptr)
        platform::FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_hPrinter = nullptr;
    m_fBound = false;
    // Thrown last, when the object is already unbound and the module freed, so a caller that
    // catches it finds a consistent state.
    if (fForeign)
        QD_THROW_COM(E_UNEXPECTED, u"The workflow library's release failed: %s", sForeign);
}

bool WorkflowObject::BindToPrinter(HANDLE hPrinter)
{
    if (m_fBound)
    {
        // A new handle of the printer (a later event's) is the one the
        // library writes the printer's data through from here on.
        if (hPrinter != m_hPrinter && Printer::IsValidHandle(hPrinter))
        {
            m_hPrinter = hPrinter;
            m_poLibrary->BindToPrinter(hPrinter);
        }
        return true;
    }
    // Stored before the load, so `GetPrinterHandle` returns this handle even when binding fails.
    // `m_fBound` then stays false, and the next call tries again.
    m_hPrinter = hPrinter;
    LoadWorkflowDll(hPrinter, m_hModule, m_poLibrary);
    m_fBound = m_poLibrary != nullptr;
    return m_fBound;
}

ProductData* WorkflowObject::GetProductDataObj()
{
    // The check is a macro because `QD_THROW` has to expand inside the forwarder itself to record
    // its name; a shared helper function would report its own.
    QD_REQUIRE_WORKFLOW_LIBRARY();
    return m_poLibrary->GetProductData();
}

ProductStringLoader* WorkflowObject::GetProductStringLoader()
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    return m_poLibrary->GetProductStringLoader();
}

int WorkflowObject::GetWorkFlowType()
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    return m_poLibrary->GetWorkflowType();
}

IWorkflowLibraryObject* WorkflowObject::GetWorkflowPtr()
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    // The pointer ends with `ReleaseWorkflowLibrary`, so callers must not keep it beyond that.
    return m_poLibrary;
}

void WorkflowObject::SetMsFeatureManager(IWorkflowFeatureManager* poFeatureManager)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->SetMsFeatureManager(poFeatureManager);
}

void WorkflowObject::SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* poServices)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->SetApplicationFeatureServices(poServices);
}

void WorkflowObject::SetDataSourceProviderPtr(IDataSourceProvider* poProvider)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->SetDataSourceProvider(poProvider);
}

void WorkflowObject::SetDevmodeAddress(IWorkflowDevmode* const* ppoDevmode)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    // The library gets the address of the provider's pointer, not the pointer, and reads through
    // it. That variable must therefore stay in place while the library uses it.
    m_poLibrary->SetDevmodeAddress(ppoDevmode);
}

void WorkflowObject::SetSavedSettingsMgr(SavedSettingsMgr* poManager)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->SetSavedSettingsMgr(poManager);
}

void WorkflowObject::SetUserPrivileges(BYTE bPrivileges)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->SetUserPrivileges(bPrivileges);
}

void WorkflowObject::SetPrinterEventFlag(int iFlag)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->SetPrinterEventFlag(iFlag);
}

void WorkflowObject::SetDataSourcesReady()
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    // The argument is fixed to true, so readiness cannot be withdrawn through this class.
    m_poLibrary->SetDataSourcesReady(true);
}

void WorkflowObject::InstantiateDatamodel(DWORD dwFirst, DWORD dwSecond)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    // A refusal throws the same type as an unbound object; a caller that must tell the two apart
    // can ask `IsBound`.
    if (!m_poLibrary->CanInstantiateDataModel(dwFirst, dwSecond))
        QD_THROW(ExceptionWorkflowObjectNotInitialized);
    m_poLibrary->InstantiateDataModel(dwFirst, dwSecond);
}

void WorkflowObject::LoadSettingsInitializeDataModelAndWriteDevmode(
    IWorkflowFeatureManager* poFeatureManager, int iMode, bool fFirst, bool fSecond)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    // The third argument is fixed to 1 here, so callers choose only the mode and the two flags.
    m_poLibrary->LoadSettingsInitializeDataModelAndWriteDevmode(poFeatureManager, iMode, 1, fFirst,
                                                                fSecond);
}

void WorkflowObject::UpdatePublicAndPrivateDevmodeWithDataModelData()
{
    // The hop is passed before the check, so it happens even when the object is unbound and the
    // call ends in an exception.
    platform::PassHop("WorkflowObject::UpdatePublicAndPrivateDevmodeWithDataModelData");
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->UpdatePublicAndPrivateDevmode();
}

void WorkflowObject::UpdateRegistryWithDataModelData()
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->UpdateRegistry();
}

void WorkflowObject::LoadCommonlyUsedFeaturesFromXmlConfigFile()
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    m_poLibrary->LoadCommonlyUsedFeaturesFromXmlConfigFile(1);
}

void WorkflowObject::PrinterEventDevmodeWritten(DEVMODEW* poDevmode)
{
    QD_REQUIRE_WORKFLOW_LIBRARY();
    // The DEVMODE is handed on as it came, without a null check here.
    m_poLibrary->PrinterEventDevmodeWritten(poDevmode);
}
