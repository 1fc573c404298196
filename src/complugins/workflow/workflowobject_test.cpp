// Tests of the workflow link: choosing and loading the workflow library by
// path, the mends of its release, the data-source provider's order and
// caches, the reusable data model's locks, and a DEVMODE merged through the
// loaded library end to end.
#include "complugins/workflow/workflowobject.h"

#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "complugins/verticalfeatures/advsecureprintverticalfeature.h"
#include "complugins/verticalfeatures/cacverticalfeature.h"
#include "complugins/verticalfeatures/finishingverticalfeature.h"
#include "complugins/verticalfeatures/jobaccountingverticalfeature.h"
#include "complugins/verticalfeatures/ldapprintverticalfeature.h"
#include "complugins/verticalfeatures/printwarningverticalfeature.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
using namespace workflowmergetest;

// The printers are built so that the choice of library can be told apart by result. "Text" stores
// the string "2" but its driver names qdstepc before qdstepb, so an answer of 3 shows that the
// string was not read as a number. "Missing" and "Nothing" have no printer data at all and differ
// only in whether their driver's dependent files name a step library.
constexpr const char* kFixture = R"([driver "Flow A"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepa.dll"
[driver "Flow BC"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepc.dll;qdstepb.dll"
[driver "Flow None"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll"
[port "Local Port" "FLOW:"]
[printer "Two"]
"Driver"="Flow A"
"Port"="FLOW:"
[printer "Seven"]
"Driver"="Flow A"
"Port"="FLOW:"
[printer "Text"]
"Driver"="Flow BC"
"Port"="FLOW:"
[printer "Missing"]
"Driver"="Flow BC"
"Port"="FLOW:"
[printer "Nothing"]
"Driver"="Flow None"
"Port"="FLOW:"
[printer "Three"]
"Driver"="Flow A"
"Port"="FLOW:"
[printer "One"]
"Driver"="Flow A"
"Port"="FLOW:"
[printerdata "One" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
[printerdata "Two" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000002
"VlkDeviceSettings"=hex:10,00,00,00,01,00,07,20,05,00,04,00
[printerdata "Seven" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000007
[printerdata "Text" "PrinterDriverData"]
"VWorkflowDLL"="2"
[printerdata "Three" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000003
)";

/// The printer data "VWorkflowDLL": its type and, for a DWORD, its value.
struct StoredValue
{
    // Zero doubles as "no such value": the case "Nothing" expects both fields still 0 after the
    // read.
    DWORD dwType = 0;
    DWORD dwValue = 0;
};

// The return code is not looked at, because a missing value is an expected outcome here; callers
// judge by the type alone.
StoredValue ReadWorkflowDll(HANDLE hPrinter)
{
    StoredValue o;
    BYTE ab[64] = {};
    DWORD cbNeeded = 0;
    Printer::GetPrinterDataExMandatoryWrapper(hPrinter, Printer::s_pszPrinterDriverData,
                                              u"VWorkflowDLL", &o.dwType, ab, sizeof(ab),
                                              &cbNeeded);
    // The value is copied only when the type is REG_DWORD. The raw bytes of a string would
    // otherwise pass for a number, so for other types dwValue stays 0. memcpy avoids reading the
    // byte array through a DWORD pointer.
    if (o.dwType == REG_DWORD)
        std::memcpy(&o.dwValue, ab, sizeof(o.dwValue));
    return o;
}

CVString LibraryFolder()
{
    // The path carries no separator at its end, so callers put "/" in front of whatever they
    // append.
    return CVString(platform::GetLibraryFolder().u16string());
}

/// The loaded module of a library file, or null.
HMODULE LoadedModule(const CVString& sPath)
{
    // The lookup must not keep the module loaded itself: tests call it while a library is bound
    // and later expect null for the same path after the release.
    return platform::GetModuleHandle(sPath.GetView());
}

// Seeds the print system anew for each test and owns the printer handles. Workflow objects are
// locals of the test body, so they are destroyed before TearDown closes the handles they were
// bound with.
class WorkflowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper only returns from that helper. The wrapper makes SetUp
        // stop as well, so no test body runs on a print system that was not seeded.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kFixture));
        WorkflowObject::SetLibraryFolderForTesting(LibraryFolder());
    }
    void TearDown() override
    {
        // The folder is static state of WorkflowObject. Without this reset the folder of one test,
        // such as one of the fault folders, would still be in force for the next.
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        for (HANDLE h : m_vhOpen)
            platform::ClosePrinter(h);
    }
    // Opens with full access because tests write through the handle, for instance the
    // "VWorkflowDLL" value or the user's default DEVMODE. The fixture keeps the handle, so callers
    // must not close it.
    HANDLE Open(const char16_t* pszName)
    {
        HANDLE h = nullptr;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        // This has to be an EXPECT: the fatal ASSERT macros return without a value and so do not
        // compile in a function that returns a handle.
        EXPECT_EQ(platform::OpenPrinter(pszName, &h, &oDefaults), 0u);
        m_vhOpen.push_back(h);
        return h;
    }

    // Handles to close in TearDown, in the order they were opened.
    std::vector<HANDLE> m_vhOpen;
};

// ---------------------------------------------------------------------------
// Choosing and loading the library

TEST_F(WorkflowTest, TheWorkflowDllValueChoosesTheLibrary)
{
    const struct
    {
        const char16_t* pszPrinter;
        int iLoadedType;      ///< 0: nothing loaded
        DWORD dwStoredType;   ///< the value's type afterwards
        DWORD dwStoredValue;  ///< for a DWORD
    } aoCases[] = {
        // The value holds whatever the dependent files say.
        {u"Two", 2, REG_DWORD, 2},
        // No library of that number: nothing loaded, nothing rewritten.
        {u"Seven", 0, REG_DWORD, 7},
        // A string: determined from the dependent files and written as a DWORD.
        {u"Text", 3, REG_DWORD, 3},
        // Missing, with qdstepc and qdstepb named: the first file that names one.
        {u"Missing", 3, REG_DWORD, 3},
        // Missing, and no dependent file names one: nothing loaded or written.
        {u"Nothing", 0, 0, 0},
    };
    for (const auto& oCase : aoCases)
    {
        // The pointer difference gives the index of the case. It works only because oCase is a
        // reference into aoCases; a copy would have an address of its own.
        SCOPED_TRACE(&oCase - aoCases);
        HANDLE h = Open(oCase.pszPrinter);
        // The counter is static and runs on over all tests in the process, so only its growth from
        // here on means anything.
        const int iLoadsBefore = WorkflowObject::GetLibraryLoadCount();
        // The constructor itself binds to the printer: it reads or determines the type, loads the
        // library and, where needed, stores the type. The checks below therefore need no further
        // call.
        WorkflowObject oWorkflow(h);
        EXPECT_EQ(oWorkflow.IsBound(), oCase.iLoadedType != 0);
        if (oCase.iLoadedType != 0)
        {
            EXPECT_EQ(oWorkflow.GetWorkFlowType(), oCase.iLoadedType);
            EXPECT_EQ(WorkflowObject::GetLibraryLoadCount(), iLoadsBefore + 1);
        }
        else
        {
            // An unbound object refuses access with an exception instead of handing out a null
            // pointer.
            EXPECT_THROW(oWorkflow.GetWorkflowPtr(), ExceptionWorkflowObjectNotInitialized);
            EXPECT_EQ(WorkflowObject::GetLibraryLoadCount(), iLoadsBefore);
        }
        // Read back only after the binding, since that is when a determined type is written. For
        // "Text" the stored string has by then become the DWORD 3, while for "Seven" the 7 is
        // still there although it led to no library.
        const StoredValue oStored = ReadWorkflowDll(h);
        EXPECT_EQ(oStored.dwType, oCase.dwStoredType);
        EXPECT_EQ(oStored.dwValue, oCase.dwStoredValue);
    }
}

TEST_F(WorkflowTest, ABoundObjectKeepsItsLibraryAndReleasesIt)
{
    HANDLE h = Open(u"Two");
    // Type 2 stands for the library with the letter b. The printer's driver names only qdstepa, so
    // finding this file loaded also shows that the stored value won.
    const CVString sPath = LibraryFolder() + u"/libqdstepb.so";
    {
        WorkflowObject oWorkflow(h);
        ASSERT_TRUE(oWorkflow.IsBound());
        IWorkflowLibraryObject* poLibrary = oWorkflow.GetWorkflowPtr();
        // Binding again to the same printer reports success but must keep the object already held,
        // since callers may still hold the pointer from GetWorkflowPtr.
        EXPECT_TRUE(oWorkflow.BindToPrinter(h));
        EXPECT_EQ(oWorkflow.GetWorkflowPtr(), poLibrary);
        EXPECT_NE(LoadedModule(sPath), nullptr);
        // A second load with an object given changes nothing.
        HMODULE hModule = nullptr;
        IWorkflowLibraryObject* poGiven = poLibrary;
        const int iLoads = WorkflowObject::GetLibraryLoadCount();
        // Both parameters are passed by reference and can be filled in. With poGiven already set
        // the call returns early, so hModule stays null and the load counter stands still.
        WorkflowObject::LoadWorkflowDll(h, hModule, poGiven);
        EXPECT_EQ(hModule, nullptr);
        EXPECT_EQ(poGiven, poLibrary);
        EXPECT_EQ(WorkflowObject::GetLibraryLoadCount(), iLoads);
        // The places whose workflows are not built answer defined results.
        EXPECT_LT(poLibrary->DocumentPropertySheets(nullptr, 0), 0);
        EXPECT_LT(poLibrary->DevicePropertySheets(nullptr, 0), 0);
        EXPECT_EQ(poLibrary->DocumentEvent(WorkflowDocumentEvent{h}, nullptr), S_OK);
        // Released by hand inside the block, so the destructor at its end then meets an object
        // that is already unbound and must cope with that.
        oWorkflow.ReleaseWorkflowLibrary();
        EXPECT_FALSE(oWorkflow.IsBound());
        EXPECT_THROW(oWorkflow.GetProductDataObj(), ExceptionWorkflowObjectNotInitialized);
    }
    // Null here means that loads and releases balanced. Had the second BindToPrinter or the extra
    // LoadWorkflowDll taken another reference to the module, it would still be loaded.
    EXPECT_EQ(LoadedModule(sPath), nullptr);
}

TEST_F(WorkflowTest, FaultyLibrariesLeaveNothingBoundAndAreUnloaded)
{
    // "Seven" starts with a number that no library has. The value is overwritten with 1 below, so
    // that binding looks for the qdstepa library in whatever folder is set.
    HANDLE h = Open(u"Seven");
    static constexpr DWORD kOne = 1;
    // The fault builds stand as "qdstepa.dll" in folders of their own.
    ASSERT_EQ(Printer::SetPrinterDataExMandatoryWrapper(
                  h, Printer::s_pszPrinterDriverData, u"VWorkflowDLL", REG_DWORD,
                  reinterpret_cast<const BYTE*>(&kOne), sizeof(kOne)),
              0u);
    const struct
    {
        int iFault;
        bool fBinds;
        // Whether the exception of the release reaches the caller; either way the object must end
        // unbound and the module unloaded.
        bool fReleaseThrows;
    } aoCases[] = {
        {1, false, false},  // no "GetWorkflowObject"
        {2, false, false},  // another interface version
        {3, true, false},   // the release throws a member of the family: swallowed
        {4, true, true},    // the release throws a class of the library's own
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.iFault);
        const CVString sFolder =
            LibraryFolder() + CVString::Format(u"/qdstepfaults/%d/", oCase.iFault);
        const CVString sFile = sFolder + u"libqdstepa.so";
        // Must come before the object is constructed, because the constructor loads from the
        // folder set at that moment.
        WorkflowObject::SetLibraryFolderForTesting(sFolder);
        WorkflowObject oWorkflow(h);
        EXPECT_EQ(oWorkflow.IsBound(), oCase.fBinds);
        if (!oCase.fBinds)
        {
            EXPECT_THROW(oWorkflow.GetWorkflowPtr(), ExceptionWorkflowObjectNotInitialized);
            // A library that was loaded but then rejected has to be unloaded by the failed binding
            // itself: the object is unbound, so no later release would do it.
            EXPECT_EQ(LoadedModule(sFile), nullptr);
            continue;
        }
        EXPECT_NE(LoadedModule(sFile), nullptr);
        if (oCase.fReleaseThrows)
        {
            try
            {
                oWorkflow.ReleaseWorkflowLibrary();
                // Reached only when the release returns normally; without it a release that
                // swallowed the exception would pass unnoticed.
                ADD_FAILURE() << "no exception";
            }
            catch (const VelkorComException& e)
            {
                // An exception class unknown to the caller does not cross over as it is. It
                // arrives as a VelkorComException with E_UNEXPECTED, and its text still carries
                // the library's own message.
                EXPECT_EQ(e.GetHresult(), E_UNEXPECTED);
                // Find answers a position, or a negative number when the text is absent, so 0 or
                // more means that it was found.
                EXPECT_GE(e.GetExceptionMesage().Find(u"workflow library fault"), 0);
            }
        }
        else
        {
            EXPECT_NO_THROW(oWorkflow.ReleaseWorkflowLibrary());
        }
        // These checks run for the throwing release too. They hold the rule that the object is
        // cleared and the module freed before the exception leaves, so the destructor finds
        // nothing left to release.
        EXPECT_FALSE(oWorkflow.IsBound());
        EXPECT_THROW(oWorkflow.GetWorkflowPtr(), ExceptionWorkflowObjectNotInitialized);
        EXPECT_EQ(LoadedModule(sFile), nullptr);
    }
}

// ---------------------------------------------------------------------------
// The data-source provider

/// A data source that integrates nothing; its id tells it apart.
class NamedDataSource final : public DataSource
{
public:
    explicit NamedDataSource(int iId) : m_iId(iId) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}
    // Equals the number of the place the source is put in; Ids compares the two, so a source
    // listed under a wrong place is noticed.
    int m_iId;
};

std::vector<int> Ids(DataSourceProviderWithDataSources& oProvider)
{
    WorkflowDataSourceList vSources;
    oProvider.GetDataSources(vSources);
    std::vector<int> viIds;
    for (const auto& [iId, poSource] : vSources)
    {
        if (const auto* poNamed = dynamic_cast<NamedDataSource*>(poSource))
        {
            EXPECT_EQ(poNamed->m_iId, iId);
        }
        viIds.push_back(iId);
    }
    return viIds;
}

using Ds = DataSourceProviderWithDataSources;

/// Sets a maker of a NamedDataSource for every source made when missing.
void SetMakers(Ds& oProvider)
{
    // The lambda must capture e by value: makers run later, when a source is first needed, and by
    // then the loop variable is gone.
    for (Ds::DataSourceIdEnum e :
         {Ds::DS_DEVICE_CAPABILITIES, Ds::DS_LAYOUT, Ds::DS_JOB_ACCOUNTING, Ds::DS_SECURE_PRINT,
          Ds::DS_DIRECTORY_PRINTING, Ds::DS_FINISHING, Ds::DS_WATERMARK, Ds::DS_LAN_FAX})
        oProvider.SetDataSourceMaker(e, [e] { return std::make_unique<NamedDataSource>(e); });
}

/// A feature manager whose data-source part is a NamedDataSource of id 1.
class NamedFeatureManager final : public IWorkflowFeatureManager
{
public:
    void SetCurrentMsSettingsFromDataModel(FeatureServices&, int, bool) override {}
    void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices&, int) override {}
    // The source is a member here, so the reference is good only as long as the manager lives;
    // whoever owns the manager also keeps the source alive.
    DataSource& GetDataSourcePart() override { return m_oSource; }
    NamedDataSource m_oSource{1};
};

TEST(DataSourceProviderTest, DataSourcesComeInTheirOrder)
{
    Ds oProvider;
    // The classes built so far.
    EXPECT_EQ(Ids(oProvider), (std::vector<int>{4, 2, 3, 10, 11, 9, 0, 6}));
    // The layout source is both a data source and a feature manager of its own. The next line
    // checks that the special getter and the general one answer the same object rather than making
    // two.
    EXPECT_NE(dynamic_cast<LayoutFeatureManager*>(oProvider.GetDataSource(Ds::DS_LAYOUT)), nullptr);
    EXPECT_EQ(oProvider.GetLayoutFeatureManager(), oProvider.GetDataSource(Ds::DS_LAYOUT));
    SetMakers(oProvider);
    EXPECT_EQ(Ids(oProvider), (std::vector<int>{4, 2, 3, 10, 11, 9, 0, 6}));
    // Places 1, 5 and 7 are absent from the list until something is set. Their position comes from
    // the provider's fixed order and not from the order of these calls: 1 follows 4, 5 follows 10
    // and 7 follows 9.
    oProvider.SetMsFeatureManagerObject(std::make_unique<NamedFeatureManager>());
    oProvider.SetDataSource(Ds::DS_USER_PREFERENCE, std::make_unique<NamedDataSource>(5));
    oProvider.SetDataSource(Ds::DS_SAVED_SETTINGS, std::make_unique<NamedDataSource>(7));
    EXPECT_EQ(Ids(oProvider), (std::vector<int>{4, 1, 2, 3, 10, 5, 11, 9, 7, 0, 6}));
}

TEST_F(WorkflowTest, NuggetsAreCurrentWhileTheInstallableOptionsStay)
{
    HANDLE h = Open(u"Two");
    DataSourceProvider oProvider;
    // The answer has three values: 0xFF when nothing is stored, 1 when the stored nuggets still
    // fit the installable options, and 0 when they are out of date.
    EXPECT_EQ(oProvider.AreDataModelInfoNuggetsCurrent(h), 0xFF);  // nothing stored
    // The length is given by hand and leaves out the closing null of the literal; for "nuggets"
    // that is 7.
    const ByteBuffer oNuggets(reinterpret_cast<const BYTE*>("nuggets"), 7);
    const ByteBuffer oAutoConfig(reinterpret_cast<const BYTE*>("auto-config 1"), 13);
    // Opens the cache under the registry key of the port "FLOW:", where the provider also keeps
    // its values. The test can thus change "VAutoConfig" behind the provider's back and read the
    // state it stored.
    DataCache oPort(reinterpret_cast<HKEY>(h),
                    VelkorUtilities::ConvertPortNameToRegistryKey(CVString(u"FLOW:")), 0xFFFFFFFF,
                    true);
    // Has to be stored before the nuggets, because SetDataModelInfoNuggets records the state of
    // the options as they are at that moment.
    ASSERT_TRUE(oPort.SetCachedValue(u"VAutoConfig", oAutoConfig));
    oProvider.SetDataModelInfoNuggets(h, oNuggets);
    EXPECT_EQ(oProvider.AreDataModelInfoNuggetsCurrent(h), 1);
    ByteBuffer oRead;
    oProvider.GetDataModelInfoNuggets(h, oRead);
    EXPECT_EQ(oRead, oNuggets);

    // The state is the CRC-32 of "VAutoConfig" with the register started at
    // the CRC-32 of the stored device settings (zlib takes its complement).
    const DWORD dwState =
        static_cast<DWORD>(oPort.GetCachedLongValue(u"VInstallableOptionsState", -1, nullptr));
    const std::filesystem::path oFolder = testfolder::FreshFolder("workflownuggets");
    const std::filesystem::path oSettings = oFolder / "settings";
    const std::filesystem::path oAuto = oFolder / "auto";
    // The same twelve bytes as "VlkDeviceSettings" of the printer "Two" in kFixture. The two must
    // be changed together, or the checksum worked out below no longer matches.
    const BYTE abSettings[] = {0x10, 0, 0, 0, 1, 0, 7, 0x20, 5, 0, 4, 0};
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the file.
    std::ofstream(oSettings, std::ios::binary)
        .write(reinterpret_cast<const char*>(abSettings), sizeof(abSettings));
    std::ofstream(oAuto, std::ios::binary)
        .write(reinterpret_cast<const char*>(oAutoConfig.data()), 13);
    // The checksum is worked out by a second, independent implementation. crc32 complements its
    // start value to get the register, so passing the complement of the first checksum starts the
    // register at exactly that checksum.
    const toolrunner::ToolResult oPython = toolrunner::RunTool(
        "python3 -c \"import sys, zlib; s = open(sys.argv[1], 'rb').read(); "
        "a = open(sys.argv[2], 'rb').read(); print(zlib.crc32(a, zlib.crc32(s) ^ 0xFFFFFFFF))\" " +
        toolrunner::Quoted(oSettings) + " " + toolrunner::Quoted(oAuto));
    ASSERT_EQ(oPython.iExitCode, 0);
    // Python prints the checksum as an unsigned decimal with a line end. The state is therefore
    // cast to DWORD above and gets "\n" added here.
    EXPECT_EQ(std::to_string(dwState) + "\n", oPython.sOutput);

    // Only the last character differs from the text stored before. That changes the checksum and
    // so turns the answer from 1 to 0, although the nuggets themselves were not touched.
    ASSERT_TRUE(oPort.SetCachedValue(
        u"VAutoConfig", ByteBuffer(reinterpret_cast<const BYTE*>("auto-config 2"), 13)));
    EXPECT_EQ(oProvider.AreDataModelInfoNuggetsCurrent(h), 0);
    oProvider.DeleteDataModelInfoNuggets(h);
    EXPECT_EQ(oProvider.AreDataModelInfoNuggetsCurrent(h), 0xFF);
    // A deleted value reads as empty into a buffer that held the old one.
    oProvider.GetDataModelInfoNuggets(h, oRead);
    EXPECT_TRUE(oRead.empty());
}

TEST_F(WorkflowTest, TheFirstDeleteWorksOnThePrintersOwnCache)
{
    HANDLE h = Open(u"Two");
    DataSourceProvider oFirst;
    // Must be the first call on a fresh provider, since the path of its cache depends on which
    // operation makes it. After a delete the path has no "PrinterPorts" in it.
    oFirst.DeleteDataModelState(h);
    ASSERT_NE(oFirst.GetCache(), nullptr);
    EXPECT_LT(oFirst.GetCache()->GetCachePath().Find(u"PrinterPorts"), 0);
    // A second provider is needed because the first already holds its cache. Here the first call
    // is a question about the state, and that one picks the path under "PrinterPorts".
    DataSourceProvider oSecond;
    EXPECT_EQ(oSecond.IsDataModelStateCurrent(h), 0xFF);
    ASSERT_NE(oSecond.GetCache(), nullptr);
    EXPECT_GE(oSecond.GetCache()->GetCachePath().Find(u"PrinterPorts"), 0);
}

// ---------------------------------------------------------------------------
// The reusable data model and the merge through the library

void UsePrinterFeatureManager(WorkflowObjectWithReusableDataModel& oWorkflow,
                              PrinterFeatureManager** ppoMade)
{
    // Makes the workflow use a PrinterFeatureManager and reports the made object through ppoMade.
    // The pointer variable must still exist when the maker runs, which is during the later
    // preparation and not in this call.
    oWorkflow.SetFeatureManagerMaker(
        [ppoMade](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
        {
            // The raw pointer is taken before the move below empties po. The workflow owns the
            // manager afterwards, so the reported pointer is only for looking at it while the
            // workflow keeps it.
            auto po = std::make_unique<PrinterFeatureManager>(oDevmode);
            *ppoMade = po.get();
            return std::unique_ptr<IWorkflowFeatureManager>(std::move(po));
        });
}

TEST_F(WorkflowTest, AStandInDevmodeIsMergedThroughTheLoadedLibrary)
{
    HANDLE h = Open(u"Two");
    // poDevmode points into this buffer and the merge writes back in place. That is why the
    // results can be read from oBytes at the end, and why the buffer must not be resized in
    // between.
    ByteBuffer oBytes = MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    WorkflowObjectWithReusableDataModel oWorkflow;
    PrinterFeatureManager* poManager = nullptr;
    UsePrinterFeatureManager(oWorkflow, &poManager);
    const int iLoadsBefore = WorkflowObject::GetLibraryLoadCount();
    // The printer's name (level 4) asked of the print system; each read is
    // a size probe and a fetch.
    int nNameCalls = 0;
    // Returning 0 injects no error, so the calls go on as usual and the hook only counts them.
    platform::SetPrintSystemFaultHookForTesting(
        [&nNameCalls](const platform::PrintSystemCall& o) -> DWORD
        {
            if (o.eCall == platform::PrintSystemCallEnum::GetPrinter && o.dwLevel == 4)
                ++nNameCalls;
            return 0;
        });
    // Taken before the preparation: when the last lock goes, the library is unbound and the data
    // model released. As it is declared after oWorkflow, it is also destroyed before it.
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(
        oWorkflow.PrepareForMode(2, h, poDevmode, static_cast<DWORD>(oBytes.size()), nullptr));
    ASSERT_NE(poManager, nullptr);
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                              nullptr, true));
    // Taken off while nNameCalls still exists, since the hook holds a reference to that local
    // variable.
    platform::SetPrintSystemFaultHookForTesting(nullptr);
    // Each step reads the name once for each handle it asks about (the data
    // sources open some of their own), not once for each question: the data
    // sources ask well over a hundred times.
    EXPECT_LE(nNameCalls / 2, 16);
    EXPECT_EQ(oWorkflow.GetWorkflowPtr()->GetDataModelBuildCount(), 1);
    // One load of the library for the whole merge: the data sources read the
    // product data of the bound object instead of binding their own.
    EXPECT_EQ(WorkflowObject::GetLibraryLoadCount(), iLoadsBefore + 1);
    EXPECT_EQ(poManager->m_iReads, 1);
    EXPECT_GE(poManager->m_iWrites, 1);
    // The constraint moved the output bin off the stacker; sides stayed.
    EXPECT_EQ(DocumentProperty(oBytes, FEAT_SIDES), VAL_TWO_SIDED_LONG);
    EXPECT_EQ(DocumentProperty(oBytes, FEAT_OUTPUT_BIN), VAL_STACKER1);
    // The public field must agree with the private document property: 2 is DMDUP_VERTICAL,
    // two-sided printing turned on the long edge.
    EXPECT_EQ(poDevmode->dmDuplex, 2);
}

TEST_F(WorkflowTest, WithoutAMakerTheCoreDriversSettingsManagerIsDataSourceOne)
{
    HANDLE h = Open(u"Two");
    ByteBuffer oBytes = MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    WorkflowObjectWithReusableDataModel oWorkflow;
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(
        oWorkflow.PrepareForMode(2, h, poDevmode, static_cast<DWORD>(oBytes.size()), nullptr));
    // The getter answers the general interface; the cast proves which class was made when no maker
    // was set.
    auto* poManager = dynamic_cast<MsFeatureManager*>(oWorkflow.GetMsFeatureManager());
    ASSERT_NE(poManager, nullptr);
    // Unlike the manager of the provider test, which holds its source as a member, this manager is
    // itself the data source.
    EXPECT_EQ(&poManager->GetDataSourcePart(), static_cast<DataSource*>(poManager));
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                              nullptr, true));
    EXPECT_EQ(oWorkflow.GetWorkflowPtr()->GetDataModelBuildCount(), 1);
}

TEST_F(WorkflowTest, TheWorkflowTypeDecidesTheCommonConfigurationAndTheMode)
{
    {
        // Type 3 reads the model last chosen for the printer.
        RegistryKey oUser(HKEY_CURRENT_USER, false);
        // The key lies in the user's part of the registry under the converted printer name. The
        // surrounding block closes both keys before any workflow reads the value.
        RegistryKey oKey = RegistryKey::CreateRegistryKey(
            oUser,
            User::GetUserBasePathFromRegistry(true) +
                VelkorUtilities::ConvertPrinterNameToRegistryKey(CVString(u"Three"), nullptr),
            platform::KEY_ALL_ACCESS, false);
        oKey.SetStringValue(CVString(u"LastChosenModel"), CVString(u"Model Z"));
    }
    const struct
    {
        const char16_t* pszPrinter;
        // For type 1 the name is that of the printer's driver, "Flow A"; for type 3 it is the
        // "LastChosenModel" written above.
        const char16_t* pszModel;  ///< the common configuration read for; empty: not read
        int iMode;                 ///< the mode the data model was built with
    } aoCases[] = {
        {u"One", u"Flow A", 2},
        {u"Two", u"", 3},
        {u"Three", u"Model Z", 2},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(&oCase - aoCases);
        HANDLE h = Open(oCase.pszPrinter);
        WorkflowObjectWithReusableDataModel oWorkflow;
        WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
        ASSERT_TRUE(oWorkflow.PrepareForMode(1, h, nullptr, 0, nullptr));
        // The arguments are the same for the three printers, including the 2. Type 2 nevertheless
        // ends in mode 3, so the difference comes from the type alone.
        ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
            oWorkflow, h, 2, 0, nullptr, false));
        EXPECT_EQ(std::u16string(oWorkflow.GetLastCommonConfigurationModel().GetView()),
                  oCase.pszModel);
        EXPECT_EQ(oWorkflow.GetLastRefreshMode(), oCase.iMode);
    }
}

TEST_F(WorkflowTest, NestedLocksShareTheDataModelAndKeepWatermarkAndFax)
{
    HANDLE h = Open(u"Two");
    WorkflowObjectWithReusableDataModel oWorkflow;
    // With makers set, the kept sources can be recognised later by plain pointer comparison,
    // without depending on the real classes.
    SetMakers(oWorkflow);
    DataSource* poWatermark = nullptr;
    DataSource* poFax = nullptr;
    {
        WorkflowObjectWithReusableDataModelLock oOuter(oWorkflow);
        ASSERT_TRUE(oWorkflow.PrepareForMode(1, h, nullptr, 0, nullptr));
        poWatermark = oWorkflow.GetDataSource(Ds::DS_WATERMARK);
        poFax = oWorkflow.GetDataSource(Ds::DS_LAN_FAX);
        ASSERT_NE(poWatermark, nullptr);
        {
            WorkflowObjectWithReusableDataModelLock oInner(oWorkflow);
            // Locks are counted: the inner one raises the count to 2, and its end must leave
            // binding, sources and data model alone, as the checks after the block show.
            EXPECT_EQ(oWorkflow.GetUseCount(), 2);
        }
        EXPECT_TRUE(oWorkflow.IsBound());
        EXPECT_NE(oWorkflow.GetDataSource(Ds::DS_LAYOUT), nullptr);
        EXPECT_EQ(oWorkflow.GetDataModelReleaseCount(), 0);
    }
    // Only the end of the outermost lock releases the data model, and it does so exactly once for
    // both locks.
    EXPECT_EQ(oWorkflow.GetDataModelReleaseCount(), 1);
    EXPECT_FALSE(oWorkflow.IsBound());
    // Asking for a source that was dropped answers null and does not make a new one. Watermark and
    // fax must come back as the very objects made under the first lock.
    EXPECT_EQ(oWorkflow.GetDataSource(Ds::DS_LAYOUT), nullptr);
    EXPECT_EQ(oWorkflow.GetDataSource(Ds::DS_WATERMARK), poWatermark);
    EXPECT_EQ(oWorkflow.GetDataSource(Ds::DS_LAN_FAX), poFax);
    // Without a feature manager maker mode 2 cannot attach a manager.
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    EXPECT_THROW(oWorkflow.PrepareForMode(2, h, nullptr, 0, nullptr),
                 ExceptionWorkflowObjectCreateMsFeatureMgrFailed);
}

/// A secure-print data source that supports the passcode "job-password"
/// with 4 to 8 characters of "0123456789".
class PasscodeDataSource final : public DataSource
{
public:
    // The feature is first announced at the root, which the empty path stands for. Its length
    // range and characters are then hung on the feature's own path, where the passcode questions
    // look for them.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        const FeatureIdWithContext oPath{FeatureId(FEAT_JOB_PASSWORD)};
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                   FeatureId(FEAT_JOB_PASSWORD), true);
        oCaps.AddIntegerRangeCapability(oPath, 4, 8);
        oCaps.AddSupportedCharactersCapability(oPath, CVString(u"0123456789"));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

TEST_F(WorkflowTest, PasscodeRulesComeFromTheStringCapabilities)
{
    HANDLE h = Open(u"Two");
    ByteBuffer oBytes = MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    WorkflowObjectWithReusableDataModel oWorkflow;
    PrinterFeatureManager* poManager = nullptr;
    UsePrinterFeatureManager(oWorkflow, &poManager);
    // Set before the preparation, so that the secure-print place is filled with this source and
    // its rules reach the data model.
    oWorkflow.SetDataSourceMaker(Ds::DS_SECURE_PRINT,
                                 [] { return std::make_unique<PasscodeDataSource>(); });
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(
        oWorkflow.PrepareForMode(2, h, poDevmode, static_cast<DWORD>(oBytes.size()), nullptr));
    IWorkflowLibraryObject* poLibrary = oWorkflow.GetWorkflowPtr();
    // Starts as true so that the check for false proves the call wrote the flag.
    bool fFound = true;
    EXPECT_EQ(poLibrary->GetPasscodeLimit(h, 2, fFound), 0);  // no data model yet
    EXPECT_FALSE(fFound);
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                              nullptr, true));
    // Kind 2 asks for the shortest passcode and kind 3 for the longest, which gives the 4 and 8 of
    // the range above. For the other kinds the limit is 0, so the flag is what tells "no rule"
    // from a limit.
    const struct
    {
        int iKind;
        bool fFound;
        int iLimit;
    } aoLimits[] = {{2, true, 4}, {3, true, 8}, {5, false, 0}, {6, false, 0}, {9, false, 0}};
    for (const auto& oCase : aoLimits)
    {
        SCOPED_TRACE(oCase.iKind);
        EXPECT_EQ(poLibrary->GetPasscodeLimit(h, oCase.iKind, fFound), oCase.iLimit);
        EXPECT_EQ(fFound, oCase.fFound);
    }
    CVString sCharacters;
    poLibrary->GetPasscodeCharacters(sCharacters, h, 4, fFound);
    EXPECT_TRUE(fFound);
    EXPECT_EQ(std::u16string(sCharacters.GetView()), u"0123456789");
    poLibrary->GetPasscodeCharacters(sCharacters, h, 7, fFound);
    EXPECT_FALSE(fFound);
}

TEST_F(WorkflowTest, NuggetsAreCopiedToTheUser)
{
    HANDLE h = Open(u"Two");
    DataSourceProvider oProvider;
    const ByteBuffer oNuggets(reinterpret_cast<const BYTE*>("machine nuggets"), 15);
    oProvider.SetDataModelInfoNuggets(h, oNuggets);
    oProvider.CopyDataModelInfoNuggetsToUser(h);
    // Deleting the machine's copy after copying shows that the user's value stands on its own; a
    // copy that merely referred to the first would now be empty.
    oProvider.DeleteDataModelInfoNuggets(h);  // the machine's copy
    ByteBuffer oMachine;
    oProvider.GetDataModelInfoNuggets(h, oMachine);
    EXPECT_TRUE(oMachine.empty());
    DataCache oUser(h, HKEY_LOCAL_MACHINE,
                    VelkorUtilities::ConvertPortNameToRegistryKey(CVString(u"FLOW:")), 0xFFFFFFFF,
                    true);
    // The cache is made on the machine's root and then switched, so the same port path is read
    // below the current user.
    oUser.SetHKEY(HKEY_CURRENT_USER);
    ByteBuffer oRead;
    oUser.GetCachedBytesValue(u"VDataModelInfoNuggets", oRead, nullptr);
    EXPECT_EQ(oRead, oNuggets);
}

TEST_F(WorkflowTest, ANullDevmodeTakesThePrintersUserDefault)
{
    HANDLE h = Open(u"Two");
    ByteBuffer oDefault = MakeStandInDevmode();
    // The 7 marks this DEVMODE, so the check at the end can tell that it was the one taken.
    reinterpret_cast<DEVMODEW*>(oDefault.data())->dmCopies = 7;
    // Level 9 sets the user's default. Its structure has the same layout as level 8, a single
    // DEVMODE pointer, so this type serves for both.
    platform::PRINTER_INFO_8W oInfo{reinterpret_cast<DEVMODEW*>(oDefault.data())};
    Printer oPrinter(h);
    ASSERT_TRUE(oPrinter.SetPrinterInfo(h, 9, reinterpret_cast<BYTE*>(&oInfo), 0));
    WorkflowObjectWithReusableDataModel oWorkflow;
    PrinterFeatureManager* poManager = nullptr;
    UsePrinterFeatureManager(oWorkflow, &poManager);
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    // Unbound, nothing can be made.
    EXPECT_THROW(oWorkflow.CreateMsFeatureManagerFromDevmode(h, nullptr, 0, nullptr, nullptr),
                 ExceptionWorkflowObjectNotInitialized);
    ASSERT_TRUE(oWorkflow.BindToPrinter(h));
    // False does not mean that no manager was made: the following checks find the made manager
    // attached and the default DEVMODE in use.
    EXPECT_FALSE(oWorkflow.CreateMsFeatureManagerFromDevmode(h, nullptr, 0, nullptr, nullptr));
    ASSERT_NE(poManager, nullptr);
    EXPECT_EQ(oWorkflow.GetMsFeatureManager(), poManager);
    ASSERT_NE(oWorkflow.GetVDevmode().GetPublicDevmode(), nullptr);
    EXPECT_EQ(oWorkflow.GetVDevmode().GetPublicDevmode()->dmCopies, 7);
}

TEST(WorkflowDevmodeCopyTest, TheCopyHoldsThePublicAndPrivatePart)
{
    WorkflowObjectWithReusableDataModel oWorkflow;
    EXPECT_EQ(oWorkflow.KeepDevmodeCopy(nullptr), nullptr);
    ByteBuffer oBytes = MakeStandInDevmode();
    // Resized before poDevmode is taken, since growing the buffer may move it. The added bytes lie
    // beyond the sizes that the DEVMODE itself declares.
    oBytes.resize(oBytes.size() + 16, 0xEE);  // bytes after dmSize + dmDriverExtra
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    const BYTE* pbCopy = oWorkflow.KeepDevmodeCopy(poDevmode);
    ASSERT_NE(pbCopy, nullptr);
    // The extent of the copy follows from the header alone: the public part of dmSize bytes
    // followed by the private part of dmDriverExtra bytes.
    const std::size_t cbKept = poDevmode->dmSize + poDevmode->dmDriverExtra;
    EXPECT_EQ(std::memcmp(pbCopy, oBytes.data(), cbKept), 0);
    // A DEVMODE that declares no public part is refused in the same way as a null pointer, even
    // though the bytes are still there.
    poDevmode->dmSize = 0;
    EXPECT_EQ(oWorkflow.KeepDevmodeCopy(poDevmode), nullptr);
}

TEST_F(WorkflowTest, FamilyExceptionsOfTheLibraryAreCaughtByTheirClass)
{
    // The fault build 3 throws ExceptionInvalidArgument from its release.
    const CVString sFile = LibraryFolder() + u"/qdstepfaults/3/libqdstepa.so";
    // Loaded directly, without WorkflowObject, so that the exception arrives here unchanged
    // instead of being swallowed as it is in the release.
    HMODULE hModule = platform::LoadLibrary(sFile.GetView());
    ASSERT_NE(hModule, nullptr);
    auto pfnRelease = reinterpret_cast<ReleaseWorkflowObjectFunction>(
        platform::GetProcAddress(hModule, kReleaseWorkflowObjectExport));
    ASSERT_NE(pfnRelease, nullptr);
    // Catching by class across the library boundary works only if both sides agree on the identity
    // of the exception type; this is what the swallowing of family exceptions rests on.
    EXPECT_THROW(pfnRelease(nullptr), ExceptionInvalidArgument);
    // Freed only after the exception has been caught and destroyed, since its code may lie in the
    // library.
    platform::FreeLibrary(hModule);
}

TEST_F(WorkflowTest, AnUnboundObjectEndsThePreparationWithFalse)
{
    HANDLE h = Open(u"Seven");  // no library of that number
    WorkflowObjectWithReusableDataModel oWorkflow;
    // Called without a preparation or a lock. The missing library is reported by the result here,
    // whereas CreateMsFeatureManagerFromDevmode throws on an unbound object.
    EXPECT_FALSE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                               nullptr, true));
    EXPECT_FALSE(oWorkflow.IsBound());
}

}  // namespace

TEST_F(WorkflowTest, TheMergeHandsEachVerticalFeatureItsPrinterProductDataAndLibrary)
{
    HANDLE h = Open(u"Two");
    ByteBuffer oBytes = MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    WorkflowObjectWithReusableDataModel oWorkflow;
    PrinterFeatureManager* poManager = nullptr;
    UsePrinterFeatureManager(oWorkflow, &poManager);
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(
        oWorkflow.PrepareForMode(2, h, poDevmode, static_cast<DWORD>(oBytes.size()), nullptr));
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                              nullptr, true));
    IWorkflowLibraryObject* poLibrary = oWorkflow.GetWorkflowPtr();
    ASSERT_NE(poLibrary, nullptr);
    // Taken from the bound library object, to be compared below with what the features were given:
    // they must share this one and not load product data of their own.
    ProductData* poProduct = poLibrary->GetProductData();
    // Each getter answers the data source of its place, as the data model
    // got it.
    EXPECT_EQ(static_cast<DataSource*>(oWorkflow.GetJobAccountingVerticalFeature()),
              oWorkflow.GetDataSource(DataSourceProviderWithDataSources::DS_JOB_ACCOUNTING));
    EXPECT_EQ(static_cast<DataSource*>(oWorkflow.GetAdvSecurePrintVerticalFeature()),
              oWorkflow.GetDataSource(DataSourceProviderWithDataSources::DS_SECURE_PRINT));
    EXPECT_EQ(static_cast<DataSource*>(oWorkflow.GetLDAPPrintVerticalFeature()),
              oWorkflow.GetDataSource(DataSourceProviderWithDataSources::DS_DIRECTORY_PRINTING));
    EXPECT_EQ(static_cast<DataSource*>(oWorkflow.GetFinishingVerticalFeature()),
              oWorkflow.GetDataSource(DataSourceProviderWithDataSources::DS_FINISHING));
    // Job accounting and directory printing work with the library object and
    // the product data of the bound printer; finishing knows the printer.
    EXPECT_EQ(oWorkflow.GetJobAccountingVerticalFeature()->GetWorkflowLibrary(), poLibrary);
    EXPECT_EQ(oWorkflow.GetLDAPPrintVerticalFeature()->GetWorkflowLibrary(), poLibrary);
    EXPECT_EQ(oWorkflow.GetLDAPPrintVerticalFeature()->GetProductData(), poProduct);
    EXPECT_EQ(oWorkflow.GetFinishingVerticalFeature()->GetPrinter(), h);
    // The smart-card and PDF-reader warning features are kept from one job
    // to the next.
    CACVerticalFeature* poCard = oWorkflow.GetCACVerticalFeature();
    PrintWarningVerticalFeature* poWarning = oWorkflow.GetPrintWarningVerticalFeature();
    ASSERT_NE(poCard, nullptr);
    ASSERT_NE(poWarning, nullptr);
    // Runs under the same lock and without a new PrepareForMode, so the binding stays as it was
    // and only the merge is repeated.
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                              nullptr, true));
    EXPECT_EQ(oWorkflow.GetCACVerticalFeature(), poCard);
    EXPECT_EQ(oWorkflow.GetPrintWarningVerticalFeature(), poWarning);
}
