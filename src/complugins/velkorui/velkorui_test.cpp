/*
 * Drives a VelkorUI object through its COM interface and checks result codes, reference counts,
 * last-error values and effects on disk. The tests that need a plug-in hold it in a PluginHolder,
 * which gives back its reference at scope end; state that the interface does not expose is read
 * through Object(). Two tests run from tables: the GetInfo rows are independent and share one
 * plug-in, while each publish case gets a fresh one because its steps build on each other.
 */
#include "complugins/velkorui/velkorui.h"

#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/testhelpers_internal.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "environment/printdriver.h"
#include "platform/core/lasterror.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

/// A plug-in object made the way the print system makes one.
using velkoruitest::CreatePlugin;

// Owns the single reference that CreatePlugin hands over and drops it on scope exit, also when an
// ASSERT leaves the test early. Don't copy a holder: each copy would release that same reference.
struct PluginHolder
{
    PluginHolder() : po(CreatePlugin()) {}
    ~PluginHolder() { po->Release(); }
    // Reaches the concrete class for getters that the interface lacks. The cast result is
    // dereferenced unchecked, so po must really be a VelkorUI.
    VelkorUI& Object() { return *dynamic_cast<VelkorUI*>(po); }
    IPrintOemUI2* po;
};

// One GetInfo call: the first three fields are the input, the rest the expected outcome.
struct GetInfoCase
{
    DWORD dwMode;
    DWORD cbBuffer;  ///< 0: null buffer
    bool fNeededPointer;
    HRESULT hr;
    DWORD dwNeeded;  ///< 0xEEEEEEEE: left unchanged
    DWORD dwBuffer;  ///< 0xEEEEEEEE: left unchanged
    DWORD dwLastError;
};

TEST(VelkorUiGetInfo, ModesBufferSizesAndNeededSize)
{
    // A filler that no row expects as a written value, so "left unchanged" can be told from a
    // written 0, as in the row for mode 4 with 4 bytes.
    constexpr DWORD kUnchanged = 0xEEEEEEEE;
    // The failing rows also fix the order of the checks. A missing needed-size pointer wins over a
    // short buffer: size 0 without the pointer gives ERROR_INVALID_PARAMETER, not
    // ERROR_INSUFFICIENT_BUFFER. An unknown mode leaves the needed size alone, while a short
    // buffer sets it to 4.
    const GetInfoCase aoCases[] = {
        {OEMGI_GETSIGNATURE, 4, true, S_OK, 4, 0x564C4E31, 0},
        {OEMGI_GETVERSION, 4, true, S_OK, 4, 1, 0},
        {OEMGI_GETREQUESTEDHELPERINTERFACES, 8, true, S_OK, 4, 1, 0},
        {OEMGI_GETPUBLISHERINFO, 4, true, E_FAIL, 0, kUnchanged, ERROR_NOT_SUPPORTED},
        {OEMGI_GETSIGNATURE, 3, true, E_FAIL, 4, kUnchanged, ERROR_INSUFFICIENT_BUFFER},
        {OEMGI_GETVERSION, 0, true, E_FAIL, 4, kUnchanged, ERROR_INSUFFICIENT_BUFFER},
        {OEMGI_GETREQUESTEDHELPERINTERFACES, 2, true, E_FAIL, 4, kUnchanged,
         ERROR_INSUFFICIENT_BUFFER},
        // The size test comes first for mode 4 too.
        {OEMGI_GETPUBLISHERINFO, 3, true, E_FAIL, 4, kUnchanged, ERROR_INSUFFICIENT_BUFFER},
        {OEMGI_GETINTERFACEVERSION, 4, true, E_FAIL, kUnchanged, kUnchanged,
         ERROR_INVALID_PARAMETER},
        {0, 4, true, E_FAIL, kUnchanged, kUnchanged, ERROR_INVALID_PARAMETER},
        {6, 4, true, E_FAIL, kUnchanged, kUnchanged, ERROR_INVALID_PARAMETER},
        {OEMGI_GETSIGNATURE, 4, false, E_FAIL, kUnchanged, kUnchanged, ERROR_INVALID_PARAMETER},
        {OEMGI_GETSIGNATURE, 0, false, E_FAIL, kUnchanged, kUnchanged, ERROR_INVALID_PARAMETER},
    };
    PluginHolder oPlugin;
    for (const GetInfoCase& o : aoCases)
    {
        SCOPED_TRACE("mode " + std::to_string(o.dwMode) + " size " + std::to_string(o.cbBuffer) +
                     (o.fNeededPointer ? "" : " no needed-size"));
        // Two elements, because one row passes 8 bytes. Only the first may be written, which the
        // check of adwBuffer[1] confirms.
        DWORD adwBuffer[2] = {kUnchanged, kUnchanged};
        DWORD dwNeeded = kUnchanged;
        // Cleared for each row; otherwise a row could pass on the code left by the previous one,
        // as neighbouring rows expect the same error.
        platform::SetLastError(0);
        EXPECT_EQ(oPlugin.po->GetInfo(o.dwMode, o.cbBuffer == 0 ? nullptr : adwBuffer, o.cbBuffer,
                                      o.fNeededPointer ? &dwNeeded : nullptr),
                  o.hr);
        EXPECT_EQ(dwNeeded, o.dwNeeded);
        EXPECT_EQ(adwBuffer[0], o.dwBuffer);
        EXPECT_EQ(adwBuffer[1], kUnchanged);
        EXPECT_EQ(platform::GetLastError(), o.dwLastError);
    }
}

TEST(VelkorUiGetInfo, SignatureReadsVln1FromTheLowByte)
{
    PluginHolder oPlugin;
    char ac[4];
    DWORD dwNeeded = 0;
    ASSERT_EQ(oPlugin.po->GetInfo(OEMGI_GETSIGNATURE, ac, 4, &dwNeeded), S_OK);
    // The signature 0x564C4E31 lies in memory low byte first: 0x31, 0x4E, 0x4C, 0x56, which are
    // the characters 1, N, L, V.
    EXPECT_EQ(std::string(ac, 4), "1NLV");
}

// One PublishDriverInterface call: the first two flags say what the helper offers, the rest what
// must hold afterwards. Held helpers accumulate over the steps of a case.
struct PublishStep
{
    bool fDriverUi;
    bool fCoreHelper;
    HRESULT hr;
    // 0 before the first call, 2 once a core helper is held, 1 after a call that leaves none held,
    // even a failed one.
    DWORD dwState;
    bool fDriverUiHeld;
    bool fCoreHelperHeld;
    // S_OK exactly in the steps where a core helper is held.
    HRESULT hrHideDocument;
};

struct PublishCase
{
    const char* pszName;
    std::vector<PublishStep> vSteps;
};

TEST(VelkorUiPublish, SequencesOfHelpers)
{
    // A call takes at most one interface. With an object offering both, the first call takes the
    // core helper (state 2, no driver UI helper) and the second call the driver UI helper. Once
    // both are held, even an object offering neither gets S_OK.
    const PublishCase aoCases[] = {
        {"core helper only", {{false, true, S_OK, 2, false, true, S_OK}}},
        {"driver UI helper only", {{true, false, S_OK, 1, true, false, E_NOTIMPL}}},
        {"driver UI helper, then core helper",
         {{true, false, S_OK, 1, true, false, E_NOTIMPL},
          {false, true, S_OK, 2, true, true, S_OK}}},
        {"one object offering both: the core helper is taken first",
         {{true, true, S_OK, 2, false, true, S_OK}, {true, true, S_OK, 2, true, true, S_OK}}},
        {"neither", {{false, false, E_FAIL, 1, false, false, E_NOTIMPL}}},
        {"neither after a driver UI helper: the core query's failure",
         {{true, false, S_OK, 1, true, false, E_NOTIMPL},
          {false, false, E_NOINTERFACE, 1, true, false, E_NOTIMPL}}},
        {"both held: nothing asked",
         {{false, true, S_OK, 2, false, true, S_OK},
          {true, false, S_OK, 2, true, true, S_OK},
          {false, false, S_OK, 2, true, true, S_OK}}},
    };
    for (const PublishCase& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Declared outside the plug-in's scope so that the helpers outlive it and their counts can
        // be read after its release. The unique_ptr keeps each helper at a fixed address while the
        // vector grows.
        std::vector<std::unique_ptr<TestCoreDriverHelper>> vpoHelpers;
        {
            PluginHolder oPlugin;
            EXPECT_EQ(oPlugin.Object().GetPublicationState(), 0u);
            EXPECT_EQ(oPlugin.po->HideStandardUI(OEMCUIP_DOCPROP), E_NOTIMPL);
            for (const PublishStep& oStep : o.vSteps)
            {
                vpoHelpers.push_back(
                    std::make_unique<TestCoreDriverHelper>(oStep.fDriverUi, oStep.fCoreHelper));
                EXPECT_EQ(oPlugin.po->PublishDriverInterface(vpoHelpers.back()->AsUnknown()),
                          oStep.hr);
                EXPECT_EQ(oPlugin.Object().GetPublicationState(), oStep.dwState);
                EXPECT_EQ(oPlugin.Object().GetDriverUiHelper() != nullptr, oStep.fDriverUiHeld);
                EXPECT_EQ(oPlugin.Object().GetCoreHelper() != nullptr, oStep.fCoreHelperHeld);
                EXPECT_EQ(oPlugin.po->HideStandardUI(OEMCUIP_DOCPROP), oStep.hrHideDocument);
                // The printer property sheet gets E_NOTIMPL whichever helpers are held.
                EXPECT_EQ(oPlugin.po->HideStandardUI(OEMCUIP_PRNPROP), E_NOTIMPL);
            }
        }
        // The plug-in let go of every helper it took.
        for (const auto& po : vpoHelpers)
            EXPECT_EQ(po->GetReferences(), 0u);
    }
}

TEST(VelkorUiIdentity, AnswersOnlyItsThreeInterfaces)
{
    PluginHolder oPlugin;
    for (const GUID& riid : {IID_IUnknown, IID_IPrintOemUI, IID_IPrintOemUI2})
    {
        void* pv = nullptr;
        EXPECT_EQ(oPlugin.po->QueryInterface(riid, &pv), S_OK);
        // All three interfaces must yield the very same address as po.
        EXPECT_EQ(pv, static_cast<void*>(oPlugin.po));
        // The query raised the count to 2, so this release must report the holder's one remaining
        // reference.
        EXPECT_EQ(oPlugin.po->Release(), 1u);
    }
    for (const GUID& riid : {IID_IPrintOemCommon, IID_IPrintOemUIMXDC, IID_IClassFactory})
    {
        // Starts non-null, so the check below proves that a refused query clears the pointer.
        void* pv = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(oPlugin.po->QueryInterface(riid, &pv), E_NOINTERFACE);
        EXPECT_EQ(pv, nullptr);
    }
    EXPECT_EQ(oPlugin.po->AddRef(), 2u);
    EXPECT_EQ(oPlugin.po->Release(), 1u);
}

TEST(VelkorUiSlots, UnimplementedSlotsAndDriverEvent)
{
    PluginHolder oPlugin;
    EXPECT_EQ(oPlugin.po->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(oPlugin.po->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                            nullptr),
              E_NOTIMPL);
    EXPECT_EQ(oPlugin.po->FontInstallerDlgProc(nullptr, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(oPlugin.po->UpdateExternalFonts(nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(oPlugin.po->DriverEvent(1, 3, nullptr, 0), S_OK);
    DriverLoadedContext& r1 = oPlugin.Object().GetDriverLoadedContext();
    // Both calls must return the same object, not a new context each time.
    EXPECT_EQ(&oPlugin.Object().GetDriverLoadedContext(), &r1);
}

TEST(VelkorUiSlots, ADriverEventRemovesTheProductDataFoldersNoPrinterUses)
{
    const CVString sRoot = PrintDriver::GetVelkorDriverDataFilePath(CVString()) + u"\\Product Data";
    std::filesystem::path oRoot;
    // Turns the Windows-style path into one std::filesystem can use. It has to be an ASSERT: with
    // oRoot left empty, the steps below would work on relative paths in the current directory.
    ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sRoot), oRoot), 0);
    // A product's folder that no printer uses, a folder of another name and
    // a file of a product folder's name.
    std::filesystem::create_directories(oRoot / "qdORPHANTZ");
    // Makes the folder non-empty, so removing it takes a recursive delete. The temporary stream
    // closes at the end of the statement, before the event runs.
    std::ofstream(oRoot / "qdORPHANTZ" / "file.txt") << "x";
    std::filesystem::create_directories(oRoot / "Public");
    std::ofstream(oRoot / "qdLOOSETZ") << "a file, not a folder";
    PluginHolder oPlugin;
    EXPECT_EQ(oPlugin.po->DriverEvent(1, 3, nullptr, 0), S_OK);
    EXPECT_FALSE(std::filesystem::exists(oRoot / "qdORPHANTZ"));
    EXPECT_TRUE(std::filesystem::exists(oRoot / "Public"));
    EXPECT_TRUE(std::filesystem::exists(oRoot / "qdLOOSETZ"));
    // Deletes the whole root, so no other test can rely on files kept there.
    std::filesystem::remove_all(oRoot);
}

TEST(VelkorUiWorkflow, TheOutermostLockReleasesTheDataModel)
{
    PluginHolder oPlugin;
    WorkflowObjectWithReusableDataModel& rPerCall = oPlugin.Object().GetPerCallWorkflowObject();
    WorkflowObjectWithReusableDataModel& rReusable = oPlugin.Object().GetReusableWorkflowObject();
    EXPECT_EQ(rPerCall.GetUseCount(), 0);
    // The reusable object starts with one use already counted, which is what keeps its data model
    // alive below.
    EXPECT_EQ(rReusable.GetUseCount(), 1);
    {
        WorkflowObjectWithReusableDataModelLock oOuter(rPerCall);
        {
            WorkflowObjectWithReusableDataModelLock oInner(rPerCall);
            EXPECT_EQ(rPerCall.GetUseCount(), 2);
        }
        // The inner lock only brought the count from 2 back to 1; the release comes when it
        // reaches 0.
        EXPECT_EQ(rPerCall.GetDataModelReleaseCount(), 0);
    }
    EXPECT_EQ(rPerCall.GetDataModelReleaseCount(), 1);
    EXPECT_EQ(rPerCall.GetUseCount(), 0);
    // An exception unwinding through the lock releases as well.
    try
    {
        WorkflowObjectWithReusableDataModelLock oLock(rPerCall);
        throw 1;
    }
    catch (int)
    {
    }
    // One release from the nested locks and one from the unwound lock.
    EXPECT_EQ(rPerCall.GetDataModelReleaseCount(), 2);
    {
        // The count goes from 1 to 2 and back to 1, never to 0, so nothing is released.
        WorkflowObjectWithReusableDataModelLock oLock(rReusable);
    }
    EXPECT_EQ(rReusable.GetDataModelReleaseCount(), 0);
}

TEST(VelkorUiNames, PrinterEventNames)
{
    // Besides named codes, the rows probe the gaps and edges: 8 lies between two named codes, 11
    // and 10505 directly follow one, and -1 is negative. Each must give "UNKNOWN" rather than a
    // null pointer.
    const struct
    {
        int iCode;
        const char* pszName;
    } aoCases[] = {
        {0, "PRINTER_EVENT_CONFIGURATION_CHANGE"},
        {3, "PRINTER_EVENT_INITIALIZE"},
        {7, "PRINTER_EVENT_ATTRIBUTES_CHANGED"},
        {8, "UNKNOWN"},
        {9, "PRINTER_EVENT_ADD_CONNECTION_NO_UI"},
        {10, "PRINTER_EVENT_DELETE_CONNECTION_NO_UI"},
        {11, "UNKNOWN"},
        {10500, "V_UPGRADE_PRINTER_CALLBACK"},
        {10504, "V_NOVELL_IPRINT_TERMSERV_USERPRINTER_INSTALL_CALLBACK"},
        {10505, "UNKNOWN"},
        {-1, "UNKNOWN"},
    };
    for (const auto& o : aoCases)
        EXPECT_STREQ(GetPrinterEventName(o.iCode), o.pszName) << o.iCode;
}

}  // namespace
