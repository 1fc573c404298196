// The printers and objects of the settings API's tests: two printers of the
// print system whose stored DEVMODEs carry a private block, and objects made
// through the class factory with the data model of a given feature manager.
#pragma once

#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace settingsapitest
{

using FeatureManagerMaker = std::function<std::unique_ptr<IWorkflowFeatureManager>(VDevmode&)>;

inline std::string Narrow(const WCHAR* psz)
{
    std::string s;
    for (; psz != nullptr && *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

/// Seeds the printers "Api", "Api 2" and "Api Locked" (which the process's
/// user may not administer) and stores oStored as the level-8
/// and level-9 DEVMODE of "Api". Fails the test on a failure.
inline void SeedPrinters(ByteBuffer& oStored)
{
    std::string sError;
    ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Api"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[port "Local Port" "API:"]
[printer "Api"]
"Driver"="Api"
"Port"="API:"
[printerdata "Api" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
[printer "Api 2"]
"Driver"="Api"
"Port"="API:"
[printerdata "Api 2" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
[printer "Api Locked"]
"Driver"="Api"
"Port"="API:"
"AdministerUsers"="nobody-here"
)",
                                        sError),
              0u)
        << sError;
    HANDLE h = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    ASSERT_EQ(platform::OpenPrinter(u"Api", &h, &oDefaults), 0u);
    platform::PRINTER_INFO_9W oInfo{reinterpret_cast<DEVMODEW*>(oStored.data())};
    Printer oPrinter;
    ASSERT_TRUE(oPrinter.SetPrinterInfo(h, 9, reinterpret_cast<BYTE*>(&oInfo), 0));
    ASSERT_TRUE(oPrinter.SetPrinterInfo(h, 8, reinterpret_cast<BYTE*>(&oInfo), 0));
    platform::ClosePrinter(h);
}

/// A new object through the class factory whose data model the maker's
/// feature manager gives.
inline IVelkorDriverSettingsHelper* Create(const FeatureManagerMaker& fnMaker)
{
    void* pvFactory = nullptr;
    EXPECT_EQ(OemDllGetClassObject(CLSID_VelkorPrintDriverApi, IID_IClassFactory, &pvFactory),
              S_OK);
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pv = nullptr;
    EXPECT_EQ(poFactory->CreateInstance(nullptr, IID_IVelkorDriverSettingsHelper, &pv), S_OK);
    poFactory->Release();
    auto* po = static_cast<IVelkorDriverSettingsHelper*>(pv);
    dynamic_cast<VelkorPrintDriverApiHandler*>(po)->GetWorkflowObject().SetFeatureManagerMaker(
        [fnMaker](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
        { return fnMaker(oDevmode); });
    return po;
}

}  // namespace settingsapitest
