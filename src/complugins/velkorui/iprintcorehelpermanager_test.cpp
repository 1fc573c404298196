// Tests of the core-helper manager: null in the spooler, the published
// helper of this process only, and a settings session in an application
// that gets the helper through the stand-in core driver, whose UI module
// goes with the session.
#include "complugins/velkorui/iprintcorehelpermanager.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/testhelpers_internal.h"
#include "complugins/velkorui/velkorprintdriverapi_testsupport.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

constexpr std::int32_t kNormal = VelkorPrintDriverApiHandler::kNormalCallerA;

class CoreHelperManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        m_oStored = workflowmergetest::MakeStandInDevmode();
        settingsapitest::SeedPrinters(m_oStored);
        // "Bare": the core driver finds no UI plug-in among the driver's
        // files, so binding publishes nothing.
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Bare"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdstepa.dll"
[printer "Bare"]
"Driver"="Bare"
"Port"="API:"
)",
                                            sError),
                  0u)
            << sError;
        ASSERT_EQ(platform::OpenPrinter(u"Bare", &m_hBare, nullptr), 0u);
        // The print system keeps a configuration module loaded once it ran
        // one of its requests: what a manager loads goes with it only when
        // the module was not loaded before the test.
        m_fCoreModuleLoadedBefore = IsCoreModuleLoaded();
    }
    void TearDown() override
    {
        // The items live in the process's job data, past the handle: a later
        // test of the job data must find none left.
        VirtualizedPDevJobDataMgr(INVALID_HANDLE_VALUE, m_hBare, 1024, 1).RemoveJobEntry();
        platform::ClosePrinter(m_hBare);
        WorkflowObject::SetLibraryFolderForTesting(CVString());
    }

    /// Stores items 40 and 41 for the printer as a publisher would.
    static void StoreItems(HANDLE hPrinter, const ByteBuffer& oPointer, DWORD dwProcess)
    {
        VirtualizedPDevJobDataMgr oJobData(INVALID_HANDLE_VALUE, hPrinter, 1024, 1);
        oJobData.SetJobDataBlock(IPrintCoreHelperManager::kHelperPointerItem, oPointer);
        oJobData.SetJobDataDword(IPrintCoreHelperManager::kHelperProcessItem, dwProcess);
    }
    static ByteBuffer PointerBytes(const void* pv)
    {
        return ByteBuffer(reinterpret_cast<const BYTE*>(&pv), static_cast<DWORD>(sizeof pv));
    }
    static bool IsCoreModuleLoaded()
    {
        return platform::GetModuleHandle(u"unidrvui.dll") != nullptr;
    }

    /// Lets the next provider made by this library's class factory hand the
    /// print-ticket provider library its publisher again: an earlier request
    /// of the core driver in the process may have loaded the plug-in
    /// library's own file, whose factory's publisher came first and stays.
    static void ForgetThePublisher()
    {
        HMODULE hSchema = platform::GetModuleHandle(u"qdschema.dll");
        if (hSchema == nullptr)
            return;
        auto fnSet = reinterpret_cast<void (*)(void (*)(HANDLE, IUnknown*))>(
            platform::GetProcAddress(hSchema, "SetVelkorPtHelperPublisher"));
        ASSERT_NE(fnSet, nullptr);
        fnSet(nullptr);
    }

    ByteBuffer m_oStored;
    HANDLE m_hBare = nullptr;
    bool m_fCoreModuleLoadedBefore = false;
};

TEST_F(CoreHelperManagerTest, TheSpoolerAnswersNullAndLoadsNothing)
{
    TestCoreDriverHelper oHelper(false, true);
    StoreItems(m_hBare, PointerBytes(static_cast<IPrintCoreHelper*>(&oHelper)),
               static_cast<DWORD>(::getpid()));
    for (const DWORD dwContext : {platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE,
                                  platform::PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST,
                                  platform::PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE})
    {
        SCOPED_TRACE(dwContext);
        const platform::ScopedPrintExecutionContext oContext(dwContext);
        IPrintCoreHelperManager oManager;
        EXPECT_EQ(oManager.GetPrintCoreHelper(m_hBare), nullptr);
        EXPECT_FALSE(oManager.HasLoadedModule());
        EXPECT_EQ(IsCoreModuleLoaded(), m_fCoreModuleLoadedBefore);
        // Nor does the spooler publish.
        IPrintCoreHelperManager::PublishPrintCoreHelper(reinterpret_cast<HANDLE>(0x51),
                                                        oHelper.AsUnknown());
        EXPECT_EQ(oHelper.GetReferences(), 0u);
    }
}

TEST_F(CoreHelperManagerTest, OnlyAnEightBytePointerOfThisProcessIsTaken)
{
    TestCoreDriverHelper oHelper(false, true);
    auto* poHelper = static_cast<IPrintCoreHelper*>(&oHelper);
    const DWORD dwSelf = static_cast<DWORD>(::getpid());
    const struct
    {
        const char* pszCase;
        ByteBuffer oPointer;
        DWORD dwProcess;
        bool fTaken;
    } aCases[] = {
        {"this process", PointerBytes(poHelper), dwSelf, true},
        {"another process", PointerBytes(poHelper), dwSelf + 1, false},
        {"a short block", ByteBuffer(4, 0x11), dwSelf, false},
        {"a long block", ByteBuffer(16, 0x11), dwSelf, false},
    };
    const platform::ScopedPrintExecutionContext oContext(
        platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        StoreItems(m_hBare, oCase.oPointer, oCase.dwProcess);
        {
            IPrintCoreHelperManager oManager;
            EXPECT_EQ(oManager.GetPrintCoreHelper(m_hBare), oCase.fTaken ? poHelper : nullptr);
            // The bind found no plug-in, but the core driver's module was loaded.
            EXPECT_TRUE(oManager.HasLoadedModule());
            if (oCase.fTaken)
            {
                // Kept once had, whatever the items say later.
                StoreItems(m_hBare, ByteBuffer(), 0);
                EXPECT_EQ(oManager.GetPrintCoreHelper(m_hBare), poHelper);
            }
        }
        EXPECT_EQ(IsCoreModuleLoaded(), m_fCoreModuleLoadedBefore);
    }
    EXPECT_EQ(oHelper.GetReferences(), 0u);
}

TEST_F(CoreHelperManagerTest, PublishingStoresTheHelperAndWithdrawingRemovesIt)
{
    TestCoreDriverHelper oHelper(true, true);
    const platform::ScopedPrintExecutionContext oContext(
        platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    IPrintCoreHelperManager::PublishPrintCoreHelper(m_hBare, oHelper.AsUnknown());
    // The publisher's caller keeps the reference.
    EXPECT_EQ(oHelper.GetReferences(), 0u);
    {
        IPrintCoreHelperManager oManager;
        EXPECT_EQ(oManager.GetPrintCoreHelper(m_hBare), static_cast<IPrintCoreHelper*>(&oHelper));
    }
    IPrintCoreHelperManager::PublishPrintCoreHelper(m_hBare, nullptr);
    IPrintCoreHelperManager oManager;
    EXPECT_EQ(oManager.GetPrintCoreHelper(m_hBare), nullptr);

    // An object without the core helper's interface publishes nothing.
    TestCoreDriverHelper oDriverUiOnly(true, false);
    IPrintCoreHelperManager::PublishPrintCoreHelper(m_hBare, oDriverUiOnly.AsUnknown());
    IPrintCoreHelperManager oOther;
    EXPECT_EQ(oOther.GetPrintCoreHelper(m_hBare), nullptr);
}

TEST_F(CoreHelperManagerTest, ASettingsSessionInAnApplicationGetsTheCoreDriversHelper)
{
    const platform::ScopedPrintExecutionContext oContext(
        platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    // This library's class factory hands the print-ticket provider library
    // its publisher when it makes a provider; a plug-in library the core
    // driver loads later leaves it as it is.
    ASSERT_NO_FATAL_FAILURE(ForgetThePublisher());
    void* pvFactory = nullptr;
    ASSERT_EQ(OemDllGetClassObject(CLSID_OEMPTPROVIDER, IID_IClassFactory, &pvFactory), S_OK);
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pvProvider = nullptr;
    ASSERT_EQ(poFactory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, &pvProvider),
              S_OK);
    static_cast<IUnknown*>(pvProvider)->Release();

    IPrintCoreHelper* poSeen = nullptr;
    ASSERT_EQ(poFactory->CreateInstance(nullptr, IID_IVelkorDriverSettingsHelper, &pvProvider),
              S_OK);
    poFactory->Release();
    auto* poApi = static_cast<IVelkorDriverSettingsHelper*>(pvProvider);
    // The reference goes whatever ends the test, so no object outlives it.
    std::unique_ptr<IVelkorDriverSettingsHelper, void (*)(IVelkorDriverSettingsHelper*)> oApi(
        poApi, [](IVelkorDriverSettingsHelper* po) { po->Release(); });
    auto* poHandler = dynamic_cast<VelkorPrintDriverApiHandler*>(poApi);
    poHandler->GetWorkflowObject().SetFeatureManagerMaker(
        [&poSeen](HANDLE, VDevmode& oDevmode, IPrintCoreHelper* poHelper,
                  ApplicationFeatureServicesBase*)
        {
            poSeen = poHelper;
            return std::unique_ptr<IWorkflowFeatureManager>(
                std::make_unique<workflowmergetest::PrinterFeatureManager>(oDevmode));
        });
    ASSERT_EQ(poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
    FeatureServices* poServices = nullptr;
    ASSERT_EQ(poHandler->GetFeatureServices(poServices), S_OK);

    // The stand-in core driver's own helper: it knows its settings' keywords.
    ASSERT_NE(poSeen, nullptr);
    void* pv = nullptr;
    ASSERT_EQ(poSeen->QueryInterface(IID_IPrintCoreHelper, &pv), S_OK);
    static_cast<IUnknown*>(pv)->Release();
    const char* const* ppszFeatures = nullptr;
    DWORD cFeatures = 0;
    ASSERT_EQ(poSeen->EnumFeatures(&ppszFeatures, &cFeatures), S_OK);
    EXPECT_GT(cFeatures, 0u);
    EXPECT_TRUE(IsCoreModuleLoaded());

    oApi.reset();
    EXPECT_EQ(IsCoreModuleLoaded(), m_fCoreModuleLoadedBefore);
}

}  // namespace
