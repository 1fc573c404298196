/*
 * Runs the print system's calls against a registry store filled from a short seed text and checks
 * their records, sizes and error codes. The fixture seeds the store first, then opens one printer
 * twice, with full access and with default access, so a test can set one right against the other.
 * Tests about repeated reading wrap the default store in a counting one, install it for a scope
 * and compare call counts before and after a step. The last tests run without the fixture and feed
 * the seed parser its own texts and source folders.
 */
#include "platform/printsystem/printsystem.h"

#include "platform/core/lasterror.h"
#include "platform/identity/identity.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem_internal.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/sqliteregistrystore.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "platform/testing/scopedregistrystore.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{

// One driver, a network port and a printer that only "alice" may administer
// beside an open one.
constexpr const char* kFixture = R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdsupport.dll;QDPRODUCT.CAB"
"Manufacturer"="Velkor"
"Provider"="Velkor"
"DriverDate"="2015-06-10"
"DriverVersion"="5.433.8.0"
"Previous Names"="Old Name"

[port "Standard TCP/IP Port" "IP_10.1.2.3"]
"IPAddress"="10.1.2.3"
"HostName"="printer.example"

[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="IP_10.1.2.3"
"Location"="Second floor"

[printer "Locked"]
"Driver"="Velkor Test Driver"
"Port"="LPT1:"
"AdministerUsers"="alice"

[printerdata "Office" "PrinterDriverData"]
"vProdUID"="ABCD"
"VWorkflowDLL"=dword:00000001
)";

// Each test gets a new fixture object, so the seed text is applied and both handles are opened
// again before every body. A test may therefore delete the printer, replace its driver or change
// its port without restoring anything for the next one.
class PrintSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns from that helper alone. The wrapper makes it end
        // SetUp as well, so no handle is opened on a store that was only half seeded.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kFixture));
        // The aggregate's fields are data type, default DEVMODE and desired access. The two nulls
        // leave the first two unspecified, and only the access matters here.
        PRINTER_DEFAULTSW oAll{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_EQ(OpenPrinter(u"Office", &m_hAdmin, &oAll), ERROR_SUCCESS);
        // Null defaults ask for no particular access. The handle can read printer data and start
        // jobs, but the error table below expects ERROR_ACCESS_DENIED when it writes data, deletes
        // keys or pauses the printer.
        ASSERT_EQ(OpenPrinter(u"Office", &m_hUse, nullptr), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The results are ignored on purpose. TearDown also runs after a SetUp that failed, when a
        // handle may still be null, and after a test that has deleted the printer behind these
        // handles.
        ClosePrinter(m_hAdmin);
        ClosePrinter(m_hUse);
        // The hook is global to the print system, and the one installed below captures a local
        // counter by reference. Left in place it would answer calls of later tests and write to a
        // variable that no longer exists.
        SetPrintSystemFaultHookForTesting(nullptr);
    }

    // Opened with PRINTER_ALL_ACCESS on "Office", which has no list of administrators, so the open
    // succeeds whoever runs the tests.
    HANDLE m_hAdmin = nullptr;
    // A second handle on the same printer. Tests use it to show what needs the administer right,
    // and that a record kept for one handle does not serve another during a call.
    HANDLE m_hUse = nullptr;
};

/// Runs a size-probing call three ways: no buffer, one byte short, exact.
template <typename Fn>
void ExpectSizeProbe(Fn fnCall, DWORD dwTooSmall)
{
    DWORD cbNeeded = 0;
    // With no buffer the call must fail with the given code and still report the size. If that
    // needed 12 bytes, the calls below would pass 11, which must fail and report 12 again, and
    // then 12, which must succeed.
    EXPECT_EQ(fnCall(nullptr, 0, &cbNeeded), dwTooSmall);
    // Fatal because a size of zero would make cbNeeded - 1 wrap to the largest DWORD and tell the
    // callee that the buffer is huge. The assertion leaves this helper only, so a caller's loop
    // goes on with its next case.
    ASSERT_GT(cbNeeded, 0u);
    EXPECT_EQ(GetLastError(), dwTooSmall);
    // Sixteen guard bytes follow the needed size, and everything starts as 0xCD. A changed first
    // byte betrays a write into the short buffer, and a changed byte at index cbNeeded betrays a
    // write past the end.
    std::vector<BYTE> vb(cbNeeded + 16, 0xCD);
    DWORD cbAgain = 0;
    EXPECT_EQ(fnCall(vb.data(), cbNeeded - 1, &cbAgain), dwTooSmall);
    EXPECT_EQ(cbAgain, cbNeeded);
    EXPECT_EQ(vb[0], 0xCD) << "a short buffer is left untouched";
    EXPECT_EQ(fnCall(vb.data(), cbNeeded, &cbAgain), ERROR_SUCCESS);
    EXPECT_EQ(vb[cbNeeded], 0xCD) << "nothing is written past the needed size";
}

TEST_F(PrintSystemTest, EveryRecordCallFollowsTheSizeProbeProtocol)
{
    HANDLE hAdmin = m_hAdmin;
    DWORD dwJob = 0;
    // The job must exist before the table is run, because the GetJob and EnumJobs cases need a
    // record to measure. With no job EnumJobs succeeds with an empty answer, as the deletion test
    // shows, and the probe would fail here.
    ASSERT_EQ(StartDocPrinter(hAdmin, u"doc", nullptr, &dwJob), ERROR_SUCCESS);
    // A null printer name opens the server itself. The forms are listed through this handle, while
    // the GetForm case goes through the printer's handle.
    HANDLE hServer = nullptr;
    ASSERT_EQ(OpenPrinter(nullptr, &hServer, nullptr), ERROR_SUCCESS);
    // The enumerating calls share this counter as a place to put their count. Its value is not
    // checked here; the tests of the single calls look at counts.
    DWORD cReturned = 0;
    const struct
    {
        const char* pszCall;
        // Each lambda has a type of its own, so std::function gives the table one common type with
        // the buffer, size and needed-size parameters that ExpectSizeProbe passes. The lambdas
        // capture by reference and must run while the locals above are alive.
        std::function<DWORD(BYTE*, DWORD, DWORD*)> fn;
        // Two codes are in use for the same situation: calls that return printer, driver, port,
        // form or job records answer ERROR_INSUFFICIENT_BUFFER, and those that read printer data
        // or its keys answer ERROR_MORE_DATA.
        DWORD dwTooSmall;
    } aCases[] = {
        {"GetPrinter 1",
         [&](BYTE* pb, DWORD cb, DWORD* pcb) { return GetPrinter(hAdmin, 1, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetPrinter 2",
         [&](BYTE* pb, DWORD cb, DWORD* pcb) { return GetPrinter(hAdmin, 2, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetPrinter 4",
         [&](BYTE* pb, DWORD cb, DWORD* pcb) { return GetPrinter(hAdmin, 4, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetPrinter 5",
         [&](BYTE* pb, DWORD cb, DWORD* pcb) { return GetPrinter(hAdmin, 5, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetPrinterDriver 3",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return GetPrinterDriver(hAdmin, nullptr, 3, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetPrinterDriver 6",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return GetPrinterDriver(hAdmin, nullptr, 6, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetPrinterDriverDirectory",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return GetPrinterDriverDirectory(nullptr, nullptr, 1, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"EnumPrinters 2",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, pb, cb, pcb, &cReturned); },
         ERROR_INSUFFICIENT_BUFFER},
        {"EnumPorts 2",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return EnumPorts(nullptr, 2, pb, cb, pcb, &cReturned); },
         ERROR_INSUFFICIENT_BUFFER},
        {"EnumPrinterDrivers 6",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return EnumPrinterDrivers(nullptr, nullptr, 6, pb, cb, pcb, &cReturned); },
         ERROR_INSUFFICIENT_BUFFER},
        {"EnumForms",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return EnumForms(hServer, 1, pb, cb, pcb, &cReturned); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetForm",
         [&](BYTE* pb, DWORD cb, DWORD* pcb) { return GetForm(hAdmin, u"A4", 1, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetJob 2",
         [&](BYTE* pb, DWORD cb, DWORD* pcb) { return GetJob(hAdmin, dwJob, 2, pb, cb, pcb); },
         ERROR_INSUFFICIENT_BUFFER},
        {"EnumJobs 1",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return EnumJobs(hAdmin, 0, 10, 1, pb, cb, pcb, &cReturned); },
         ERROR_INSUFFICIENT_BUFFER},
        {"GetPrinterDataEx",
         [&](BYTE* pb, DWORD cb, DWORD* pcb) {
             // The null argument is the place for the value's type, so this case also covers a
             // caller who does not ask for it.
             return GetPrinterDataEx(hAdmin, u"PrinterDriverData", u"vProdUID", nullptr, pb, cb,
                                     pcb);
         },
         ERROR_MORE_DATA},
        {"EnumPrinterDataEx",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return EnumPrinterDataEx(hAdmin, u"PrinterDriverData", pb, cb, pcb, &cReturned); },
         ERROR_MORE_DATA},
        {"EnumPrinterKey",
         [&](BYTE* pb, DWORD cb, DWORD* pcb)
         { return EnumPrinterKey(hAdmin, u"", reinterpret_cast<WCHAR*>(pb), cb, pcb); },
         ERROR_MORE_DATA},
    };
    for (const auto& oCase : aCases)
    {
        // The helper's assertions all report the same lines, so without the trace a failure would
        // not tell which call broke the protocol.
        SCOPED_TRACE(oCase.pszCall);
        ExpectSizeProbe(oCase.fn, oCase.dwTooSmall);
    }
    ClosePrinter(hServer);
}

TEST_F(PrintSystemTest, ASizeProbeAndItsFetchReadThePrinterOnce)
{
    using Op = FaultInjectingRegistryStore::OperationEnum;
    // Forwards to the default store and counts each kind of operation. It is declared before the
    // scope that installs it, so it is destroyed after that scope ends and is never the installed
    // store once gone.
    FaultInjectingRegistryStore oCounting(IRegistryStore::Default());
    const ScopedRegistryStore oScope(oCounting);
    // Asks for the size alone and returns a buffer of exactly that size, which is what a caller
    // does before its fetch. What the probe read is expected to be kept for the next matching
    // fetch on this thread.
    auto Probe = [&](DWORD dwLevel)
    {
        DWORD cbNeeded = 0;
        EXPECT_EQ(GetPrinter(m_hAdmin, dwLevel, nullptr, 0, &cbNeeded), ERROR_INSUFFICIENT_BUFFER);
        return std::vector<BYTE>(cbNeeded);
    };
    auto Fetch = [&](DWORD dwLevel, std::vector<BYTE>& vb)
    {
        DWORD cbNeeded = 0;
        EXPECT_EQ(
            GetPrinter(m_hAdmin, dwLevel, vb.data(), static_cast<DWORD>(vb.size()), &cbNeeded),
            ERROR_SUCCESS);
    };

    std::vector<BYTE> vb = Probe(2);
    // Taken after the probe, so that an unchanged count after the fetch means the fetch listed no
    // key at all and answered from the probe's reading.
    const int nAfterProbe = oCounting.GetCallCount(Op::ListKey);
    Fetch(2, vb);
    EXPECT_EQ(oCounting.GetCallCount(Op::ListKey), nAfterProbe) << "the fetch took the probe's";
    EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(vb.data())->pLocation),
              u"Second floor");
    // The probe's record serves one fetch only.
    Fetch(2, vb);
    EXPECT_GT(oCounting.GetCallCount(Op::ListKey), nAfterProbe);

    // A probe of another level, or a change on the thread between probe and
    // fetch, makes the fetch read the printer again, and it sees the change.
    std::vector<BYTE> vbLevel4 = Probe(4);
    // The order matters: level 4 was probed first and level 2 after it. The later probe takes the
    // place of the earlier one, so the level 4 fetch finds nothing kept for it and has to list the
    // key again.
    vb = Probe(2);
    int nBefore = oCounting.GetCallCount(Op::ListKey);
    Fetch(4, vbLevel4);
    EXPECT_GT(oCounting.GetCallCount(Op::ListKey), nBefore);

    // This pair fetches a complete record to edit. SetPrinter at level 2 takes the whole record,
    // so the fields that are not meant to change have to come from the printer itself.
    std::vector<BYTE> vbChanged = Probe(2);
    Fetch(2, vbChanged);
    const std::u16string sLocation = u"Third floor";
    // The record now points at a local string outside its buffer. That string has to live until
    // SetPrinter below has returned, and it is compared with the result afterwards.
    reinterpret_cast<PRINTER_INFO_2W*>(vbChanged.data())->pLocation =
        const_cast<WCHAR*>(sLocation.c_str());
    // The probe comes before the change, so its size belongs to the old location. The new one,
    // with 11 characters against 12, still fits into that buffer, so the fetch can succeed after
    // reading the printer again.
    vb = Probe(2);
    ASSERT_EQ(SetPrinter(m_hAdmin, 2, vbChanged.data(), 0), ERROR_SUCCESS);
    nBefore = oCounting.GetCallCount(Op::ListKey);
    Fetch(2, vb);
    EXPECT_GT(oCounting.GetCallCount(Op::ListKey), nBefore);
    EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(vb.data())->pLocation),
              sLocation);

    // A job started between probe and fetch is counted.
    vb = Probe(2);
    DWORD dwJob = 0;
    ASSERT_EQ(StartDocPrinter(m_hAdmin, u"doc", nullptr, &dwJob), ERROR_SUCCESS);
    // The record is read anew after the job was started and may differ from the one that was
    // probed. The extra room keeps a slightly larger record from failing the fetch, which would
    // hide the job count being tested.
    vb.resize(vb.size() + 64);
    Fetch(2, vb);
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(vb.data())->cJobs, 1u);

    // The driver's record the same way.
    DWORD cbDriver = 0;
    ASSERT_EQ(GetPrinterDriver(m_hAdmin, nullptr, 3, nullptr, 0, &cbDriver),
              ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> vbDriver(cbDriver);
    // The baseline is taken between the driver's probe and its fetch, so equality below shows that
    // GetPrinterDriver keeps a probe's reading just as GetPrinter does.
    nBefore = oCounting.GetCallCount(Op::ListKey);
    ASSERT_EQ(GetPrinterDriver(m_hAdmin, nullptr, 3, vbDriver.data(), cbDriver, &cbDriver),
              ERROR_SUCCESS);
    EXPECT_EQ(oCounting.GetCallCount(Op::ListKey), nBefore);
    EXPECT_EQ(std::u16string(reinterpret_cast<const DRIVER_INFO_3W*>(vbDriver.data())->pName),
              u"Velkor Test Driver");
}

/// The configuration file of the handle's driver, read by a probe and a
/// fetch as a driver reads it; empty when the driver cannot be read.
std::u16string TryConfigFile(HANDLE h)
{
    DWORD cbNeeded = 0;
    // A probe that can find the record must say that the buffer is too small. Any other answer
    // means there is no record to fetch, which is reported as an empty string and not as a test
    // failure, since the threaded test expects it at times.
    if (GetPrinterDriver(h, nullptr, 3, nullptr, 0, &cbNeeded) != ERROR_INSUFFICIENT_BUFFER)
        return {};
    std::vector<BYTE> vb(cbNeeded);
    // The fetch can fail although the probe worked, for instance when another thread rewrites the
    // driver's key between the two. That counts as no driver too.
    if (GetPrinterDriver(h, nullptr, 3, vb.data(), cbNeeded, &cbNeeded) != ERROR_SUCCESS)
        return {};
    const auto* po = reinterpret_cast<const DRIVER_INFO_3W*>(vb.data());
    if (vb.empty() || po->pConfigFile == nullptr)
        return {};
    // Copied before the return, because the pointer in the record leads into the local buffer and
    // dies with it.
    const std::u16string s(po->pConfigFile);
    // Keeps what follows the last backslash, so a path ending in "\3\qdui.dll" gives "qdui.dll".
    // Without a backslash the search returns npos, and npos + 1 wraps to 0, which leaves the whole
    // string.
    return s.substr(s.find_last_of(u'\\') + 1);
}

std::u16string ConfigFile(HANDLE h)
{
    // The strict form for places where the driver must be readable. It records a non-fatal
    // failure, since a fatal assertion cannot be used in a function that returns a value, and
    // hands back the empty string so the caller's comparison fails as well.
    std::u16string s = TryConfigFile(h);
    EXPECT_FALSE(s.empty()) << "the driver's record cannot be read";
    return s;
}

/// Adds the driver, or replaces it, with the configuration file given.
DWORD PutDriver(const char16_t* pszName, const char16_t* pszConfigFile)
{
    // Value initialisation leaves every field that is not set below null. The structure and the
    // strings it points to need to last only until AddPrinterDriver returns.
    DRIVER_INFO_3W oDriver{};
    // The same version that the seeded driver reports in the catalogue test, where it also names
    // the "3" folder below the driver directory.
    oDriver.cVersion = 3;
    oDriver.pName = const_cast<WCHAR*>(pszName);
    oDriver.pDriverPath = const_cast<WCHAR*>(u"qdrender.dll");
    oDriver.pDataFile = const_cast<WCHAR*>(u"qd.gpd");
    oDriver.pConfigFile = const_cast<WCHAR*>(pszConfigFile);
    return AddPrinterDriver(nullptr, 3, reinterpret_cast<const BYTE*>(&oDriver));
}

/// Runs `fn` on a thread of its own, as another process would change the
/// store: this thread's readings do not see it happen.
template <typename Fn>
void Elsewhere(Fn fn)
{
    std::thread oThread(fn);
    // Waiting here makes the change complete before the caller's next line and lets the function
    // capture locals by reference. An ASSERT inside the function ends the function on that thread,
    // not the test, so the caller's later checks still run.
    oThread.join();
}

TEST_F(PrintSystemTest, ACallIntoTheDriverReadsItsRecordOnceUntilAChange)
{
    using Op = FaultInjectingRegistryStore::OperationEnum;
    FaultInjectingRegistryStore oCounting(IRegistryStore::Default());
    const ScopedRegistryStore oStore(oCounting);
    // Adds up both ways of reading the store, listing a key and querying one value. An unchanged
    // sum means that the record came from memory and not merely by another kind of read.
    const auto Reads = [&]
    { return oCounting.GetCallCount(Op::ListKey) + oCounting.GetCallCount(Op::QueryValue); };

    {
        // Marks a call into the driver made with this handle. The inner block bounds it, so the
        // reading after the block is outside any call.
        const printsystem_internal::DriverCallScope oCall(m_hAdmin);
        EXPECT_EQ(ConfigFile(m_hAdmin), u"qdui.dll");
        int nBefore = Reads();
        EXPECT_EQ(ConfigFile(m_hAdmin), u"qdui.dll");
        // The first reading is allowed to go to the store, and only the second is measured. Each
        // reading is a probe and a fetch, so neither of the two may touch the store here.
        EXPECT_EQ(Reads(), nBefore) << "the driver's own reading takes the call's record";

        // Another handle is read from the store.
        nBefore = Reads();
        // Both handles refer to the same printer and driver, but the scope was opened for the
        // other handle. The result is not compared; only the fact that the store was read counts.
        ConfigFile(m_hUse);
        EXPECT_GT(Reads(), nBefore);

        // The driver changed during the call: the next reading sees it.
        ASSERT_EQ(PutDriver(u"Velkor Test Driver", u"other.dll"), ERROR_SUCCESS);
        // The change is made on the same thread while the scope is still open. If the record were
        // held blindly until the end of the call, this would still give "qdui.dll".
        EXPECT_EQ(ConfigFile(m_hAdmin), u"other.dll");
    }
    // Outside a call the record is read again.
    const int nBefore = Reads();
    // The file is still the one set above, so the value alone could not tell a kept record from a
    // fresh one. The count below does.
    EXPECT_EQ(ConfigFile(m_hAdmin), u"other.dll");
    EXPECT_GT(Reads(), nBefore);
}

TEST_F(PrintSystemTest, ALaterCallTakesTheRecordOfAnEarlierOneUntilThePrinterOrItsDriverChanges)
{
    using Op = FaultInjectingRegistryStore::OperationEnum;
    FaultInjectingRegistryStore oCounting(IRegistryStore::Default());
    const ScopedRegistryStore oStore(oCounting);
    // Plays one complete call into the driver: opens a scope, reads the configuration file and
    // reports how many keys were listed. Value queries are left out of the count because checking
    // the change stamp shows up as a query and not as a listing.
    const auto InACall = [&](int& rnListings)
    {
        const printsystem_internal::DriverCallScope oCall(m_hUse);
        const int nBefore = oCounting.GetCallCount(Op::ListKey);
        std::u16string s = ConfigFile(m_hUse);
        rnListings = oCounting.GetCallCount(Op::ListKey) - nBefore;
        return s;
    };
    int nListings = 0;
    EXPECT_EQ(InACall(nListings), u"qdui.dll");
    EXPECT_EQ(InACall(nListings), u"qdui.dll");
    // The count comes from the second call, since each run of the lambda overwrites it. It is
    // checked in a statement of its own, after the run that sets it.
    EXPECT_EQ(nListings, 0) << "the second call took the first one's record";

    // The driver replaced elsewhere, with another configuration file.
    Elsewhere([] { EXPECT_EQ(PutDriver(u"Velkor Test Driver", u"other.dll"), ERROR_SUCCESS); });
    EXPECT_EQ(InACall(nListings), u"other.dll");
    EXPECT_GT(nListings, 0);

    // The printer given another driver elsewhere.
    Elsewhere(
        [this]
        {
            ASSERT_EQ(PutDriver(u"Second Driver", u"second.dll"), ERROR_SUCCESS);
            DWORD cbNeeded = 0;
            // The size is asked for on this thread, and the fetch and the SetPrinter follow on it
            // too, so the whole change is made away from the thread that holds the kept record.
            GetPrinter(m_hAdmin, 2, nullptr, 0, &cbNeeded);
            std::vector<BYTE> vb(cbNeeded);
            ASSERT_EQ(GetPrinter(m_hAdmin, 2, vb.data(), cbNeeded, &cbNeeded), ERROR_SUCCESS);
            // A literal has static storage, so the record may point at it although it lies outside
            // the buffer. The other fields keep the values just fetched, and only the driver's
            // name changes.
            reinterpret_cast<PRINTER_INFO_2W*>(vb.data())->pDriverName =
                const_cast<WCHAR*>(u"Second Driver");
            ASSERT_EQ(SetPrinter(m_hAdmin, 2, vb.data(), 0), ERROR_SUCCESS);
        });
    EXPECT_EQ(InACall(nListings), u"second.dll");
    EXPECT_EQ(InACall(nListings), u"second.dll");
    // The first of the two calls had to read the new driver, and the second is served from it.
    // Keeping records thus resumes after a change and is not switched off by it.
    EXPECT_EQ(nListings, 0);

    // Without a stamp (one that could not be rewritten is removed) nothing
    // is taken from an earlier call.
    ASSERT_EQ(IRegistryStore::Default().DeleteValue(printsystem_internal::kPrintRoot,
                                                    printsystem_internal::kChangeStampValue),
              ERROR_SUCCESS);
    EXPECT_EQ(InACall(nListings), u"second.dll");
    EXPECT_GT(nListings, 0);
    // A second call without a stamp lists keys again. So the first one did not leave a record for
    // later use either, because there is nothing to check its age against.
    EXPECT_EQ(InACall(nListings), u"second.dll");
    EXPECT_GT(nListings, 0);
}

TEST_F(PrintSystemTest, TheChangeStampIsReadAgainOnceAnythingWasWrittenToItsHive)
{
    using Op = FaultInjectingRegistryStore::OperationEnum;
    FaultInjectingRegistryStore oCounting(IRegistryStore::Default());
    const ScopedRegistryStore oStore(oCounting);
    // Returns the stamp and, through the reference, how many value queries it cost on this store.
    // A cost of 0 means the stamp was answered from what an earlier read had learned.
    const auto Read = [&](int& rnReads)
    {
        const int nBefore = oCounting.GetCallCount(Op::QueryValue);
        const std::uint64_t ui = printsystem_internal::ReadChangeStamp();
        rnReads = oCounting.GetCallCount(Op::QueryValue) - nBefore;
        return ui;
    };
    int nReads = 0;
    const std::uint64_t uiFirst = Read(nReads);
    // Zero is the answer for a missing stamp, as the checks after the deletion show. A store that
    // was just seeded must therefore give something else, or the rest of the test would prove
    // nothing.
    ASSERT_NE(uiFirst, 0u);
    EXPECT_EQ(Read(nReads), uiFirst);
    EXPECT_EQ(nReads, 0) << "nothing was written to the hive since";

    // Writes straight into the store by another connection, as another
    // process writes, around the print system.
    SqliteRegistryStore oOther({SqliteRegistryStore::GetDefaultFolder(), "", 2000});
    // Any value different from the first would do, since it has to be recognisable as the one
    // written here. It is copied to bytes below because the store takes raw data.
    const std::uint64_t uiNew = uiFirst + 2;
    std::uint8_t ab[sizeof uiNew];
    std::memcpy(ab, &uiNew, sizeof ab);
    ASSERT_EQ(oOther.SetValue(printsystem_internal::kPrintRoot,
                              printsystem_internal::kChangeStampValue, REG_QWORD, ab),
              ERROR_SUCCESS);
    EXPECT_EQ(Read(nReads), uiNew);
    // Exactly one query: the write is noticed and the stamp read once. More would mean that it is
    // read repeatedly for a single change.
    EXPECT_EQ(nReads, 1);
    // The key has nothing to do with printing, but it lies in the same hive. The stamp's value
    // stays the same and only the cost of one query shows that the write was noticed.
    ASSERT_EQ(oOther.SetValue(u"HKLM\\SOFTWARE\\Unrelated", u"V", REG_DWORD, ab), ERROR_SUCCESS);
    EXPECT_EQ(Read(nReads), uiNew);
    EXPECT_EQ(nReads, 1) << "any write of the hive has the stamp read again";
    ASSERT_EQ(oOther.DeleteValue(printsystem_internal::kPrintRoot,
                                 printsystem_internal::kChangeStampValue),
              ERROR_SUCCESS);
    EXPECT_EQ(Read(nReads), 0u);
    // The absence of the stamp is remembered like a value. The first read after the deletion
    // learns of it, and this second one costs no query.
    EXPECT_EQ(Read(nReads), 0u);
    EXPECT_EQ(nReads, 0);

    // A store that cannot vouch for what it holds has every call read.
    oCounting.InjectFault(Op::DeleteKey, ERROR_ACCESS_DENIED, u"HKLM\\SOFTWARE\\Elsewhere");
    // The answer stays 0 since the stamp was deleted above. What differs from the previous read is
    // the cost, which rises from 0 queries to 1 with nothing written in between.
    EXPECT_EQ(Read(nReads), 0u);
    EXPECT_EQ(nReads, 1);
}

TEST_F(PrintSystemTest, APrinterOpenedByNameUnderAStampIsReadOnceUntilAChange)
{
    using Op = FaultInjectingRegistryStore::OperationEnum;
    FaultInjectingRegistryStore oCounting(IRegistryStore::Default());
    const ScopedRegistryStore oStore(oCounting);
    const auto Open = [&](const WCHAR* pszName, int& rnReads)
    {
        // Read before the baseline is taken, so the query that the stamp itself may cost is not
        // counted as part of opening the printer.
        const std::uint64_t uiStamp = printsystem_internal::ReadChangeStamp();
        const int nBefore = oCounting.GetCallCount(Op::QueryValue);
        HANDLE h = nullptr;
        const DWORD dw = printsystem_internal::OpenPrinterUnderStamp(pszName, uiStamp, &h);
        // Measured straight after the open. The GetPrinter calls below read the store as well and
        // would otherwise spoil the count of 0 expected for a name already checked.
        rnReads = oCounting.GetCallCount(Op::QueryValue) - nBefore;
        std::u16string sName;
        if (dw == ERROR_SUCCESS)
        {
            DWORD cbNeeded = 0;
            GetPrinter(h, 2, nullptr, 0, &cbNeeded);
            std::vector<BYTE> vb(cbNeeded);
            if (GetPrinter(h, 2, vb.data(), cbNeeded, &cbNeeded) == ERROR_SUCCESS)
                sName = reinterpret_cast<const PRINTER_INFO_2W*>(vb.data())->pPrinterName;
            // The name was copied into a string first, since it pointed into the buffer, and the
            // handle is closed only when the open succeeded.
            ClosePrinter(h);
        }
        return std::make_pair(dw, sName);
    };
    int nReads = 0;
    // The name is asked for in lower case and comes back as stored. An open by name therefore
    // finds the printer in any case, while its record shows the seeded spelling.
    EXPECT_EQ(Open(u"office", nReads),
              std::make_pair(DWORD{ERROR_SUCCESS}, std::u16string(u"Office")));
    EXPECT_GT(nReads, 0);
    EXPECT_EQ(Open(u"OFFICE", nReads),
              std::make_pair(DWORD{ERROR_SUCCESS}, std::u16string(u"Office")));
    // The third spelling is served by the check made for the first, so what is kept for a name
    // must be found without regard to case.
    EXPECT_EQ(nReads, 0) << "the name was checked under this stamp already";
    EXPECT_EQ(Open(u"No Such Printer", nReads).first, DWORD{ERROR_INVALID_PRINTER_NAME});

    // The printer deleted elsewhere: it cannot be opened any more.
    Elsewhere(
        []
        {
            // Opens a handle of its own with full access, because DeletePrinter refuses a handle
            // that may only use the printer. The handle is closed even though its printer is gone
            // by then.
            HANDLE h = nullptr;
            PRINTER_DEFAULTSW oAdmin{nullptr, nullptr, PRINTER_ALL_ACCESS};
            ASSERT_EQ(OpenPrinter(u"Office", &h, &oAdmin), ERROR_SUCCESS);
            ASSERT_EQ(DeletePrinter(h), ERROR_SUCCESS);
            ClosePrinter(h);
        });
    // The name was checked successfully twice before. The deletion moves the stamp on, and the new
    // stamp passed by the lambda keeps the old check from being used.
    EXPECT_EQ(Open(u"Office", nReads).first, DWORD{ERROR_INVALID_PRINTER_NAME});
}

TEST_F(PrintSystemTest, CallsOnManyThreadsShareTheKeptRecordsSafely)
{
    // Calls on several threads while the driver is replaced, back and forth:
    // every reading names one of the two files (a reading made while the
    // driver's key is being rewritten may find no driver), and a call after
    // the last change names the last one.
    std::atomic<bool> fStop{false};
    // Counted with an atomic and asserted after the threads have ended, so the readers need no
    // fatal assertions inside their loops.
    std::atomic<int> nWrong{0};
    std::vector<std::thread> voReaders;
    voReaders.reserve(4);
    for (int i = 0; i < 4; ++i)
        voReaders.emplace_back(
            [&, i]
            {
                // Every thread opens its own handle, but only threads 0 and 2 read through theirs.
                // Threads 1 and 3 share the fixture's handle, so both separate handles and one
                // used by two threads at once are covered.
                HANDLE h = nullptr;
                ASSERT_EQ(OpenPrinter(u"Office", &h, nullptr), ERROR_SUCCESS);
                while (!fStop.load())
                {
                    // A new scope in each pass makes each reading a call of its own, which is the
                    // case where a record may be taken from an earlier call, possibly one made by
                    // another thread.
                    const printsystem_internal::DriverCallScope oCall(i % 2 == 0 ? h : m_hUse);
                    const std::u16string s = TryConfigFile(i % 2 == 0 ? h : m_hUse);
                    // An empty name is accepted as the moment of rewriting. Any third name would
                    // be a mixed or damaged record.
                    if (!s.empty() && s != u"qdui.dll" && s != u"other.dll")
                        ++nWrong;
                    // The printer opened by name under the stamp, as a
                    // capability query opens it.
                    HANDLE hByName = nullptr;
                    // Here no failure is accepted. Replacing the driver does not touch the
                    // printer's own key, so the name has to stay valid the whole time.
                    if (printsystem_internal::OpenPrinterUnderStamp(
                            u"Office", printsystem_internal::ReadChangeStamp(), &hByName) !=
                        ERROR_SUCCESS)
                        ++nWrong;
                    else
                        ClosePrinter(hByName);
                }
                ClosePrinter(h);
            });
    // Even passes write "other.dll" and odd ones "qdui.dll". The last pass is 19 and leaves
    // "qdui.dll", so the extra call after the loop is a real change and its file name tells the
    // final state from the one before.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(PutDriver(u"Velkor Test Driver", i % 2 == 0 ? u"other.dll" : u"qdui.dll"),
                  ERROR_SUCCESS);
    ASSERT_EQ(PutDriver(u"Velkor Test Driver", u"other.dll"), ERROR_SUCCESS);
    // Set after the last change, so the readers run through all of the replacements. The joins
    // have to finish before the counter is read and before the locals they use go away.
    fStop = true;
    for (std::thread& o : voReaders)
        o.join();
    EXPECT_EQ(nWrong.load(), 0);
    // A fresh call after all threads have stopped. A record kept from an earlier state of the
    // driver would show here as the wrong file.
    const printsystem_internal::DriverCallScope oCall(m_hUse);
    EXPECT_EQ(ConfigFile(m_hUse), u"other.dll");
}

TEST_F(PrintSystemTest, RecordsPointIntoTheCallersBuffer)
{
    DWORD cbNeeded = 0;
    // Only the size is wanted, so the expected failure is not checked. The size-probe test covers
    // that code.
    GetPrinter(m_hAdmin, 2, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vb(cbNeeded);
    ASSERT_EQ(GetPrinter(m_hAdmin, 2, vb.data(), cbNeeded, &cbNeeded), ERROR_SUCCESS);
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(vb.data());
    // The printer is local, and the field is null instead of an empty string.
    EXPECT_EQ(p->pServerName, nullptr);
    EXPECT_EQ(std::u16string(p->pPrinterName), u"Office");
    EXPECT_EQ(std::u16string(p->pPortName), u"IP_10.1.2.3");
    EXPECT_EQ(std::u16string(p->pDriverName), u"Velkor Test Driver");
    EXPECT_EQ(std::u16string(p->pLocation), u"Second floor");
    // The seed text names neither a print processor nor a data type, so this value and the next
    // are what the print system fills in by itself.
    EXPECT_EQ(std::u16string(p->pPrintProcessor), u"winprint");
    EXPECT_EQ(std::u16string(p->pDatatype), u"RAW");
    EXPECT_EQ(p->pDevMode, nullptr);
    EXPECT_TRUE(p->Attributes & PRINTER_ATTRIBUTE_LOCAL);
    // The comment is not in the seed text either, yet it must be a string inside the buffer and
    // not null. The range check below would fail for a null pointer.
    for (const WCHAR* psz : {p->pPrinterName, p->pPortName, p->pDriverName, p->pComment})
    {
        // Strings start after the fixed part of the record and end within the buffer, so a caller
        // may copy or free the buffer as one block.
        EXPECT_GE(reinterpret_cast<const BYTE*>(psz), vb.data() + sizeof(PRINTER_INFO_2W));
        EXPECT_LT(reinterpret_cast<const BYTE*>(psz), vb.data() + vb.size());
    }
}

TEST_F(PrintSystemTest, ErrorCodesAreTheSpoolersOnes)
{
    // A handle that was valid once. The first case checks that closing it makes it unusable, which
    // is a different case from the null and the invalid values beside it.
    HANDLE hClosed = nullptr;
    ASSERT_EQ(OpenPrinter(u"Office", &hClosed, nullptr), ERROR_SUCCESS);
    ClosePrinter(hClosed);
    const BYTE abData[4] = {1, 2, 3, 4};
    DWORD cb = 0;
    HANDLE h = nullptr;
    HANDLE hServer = nullptr;
    ASSERT_EQ(OpenPrinter(nullptr, &hServer, nullptr), ERROR_SUCCESS);
    PRINTER_DEFAULTSW oBadType{const_cast<WCHAR*>(u"NOT A TYPE"), nullptr, 0};
    // Three descriptions built on one another. Each copy repairs the fault of the one before and
    // brings in the next: an unknown driver, then an unknown port with a real driver, then a name
    // already taken with both real. Every AddPrinter case thus has one reason to fail.
    PRINTER_INFO_2W oNoDriver{};
    oNoDriver.pPrinterName = const_cast<WCHAR*>(u"New");
    oNoDriver.pDriverName = const_cast<WCHAR*>(u"No Such Driver");
    oNoDriver.pPortName = const_cast<WCHAR*>(u"LPT1:");
    PRINTER_INFO_2W oNoPort = oNoDriver;
    oNoPort.pDriverName = const_cast<WCHAR*>(u"Velkor Test Driver");
    oNoPort.pPortName = const_cast<WCHAR*>(u"NOPORT:");
    PRINTER_INFO_2W oExisting = oNoPort;
    oExisting.pPrinterName = const_cast<WCHAR*>(u"OFFICE");
    oExisting.pPortName = const_cast<WCHAR*>(u"LPT1:");
    // The calls run while the table is being built, in the order of its rows, and the loop only
    // compares the stored results. The cases may share cb and h for that reason, but a case that
    // changed the store would affect the rows after it.
    const struct
    {
        const char* pszCase;
        DWORD dwResult;
        DWORD dwExpected;
    } aCases[] = {
        {"closed handle", GetPrinter(hClosed, 2, nullptr, 0, &cb), ERROR_INVALID_HANDLE},
        {"null handle",
         GetPrinterDataEx(nullptr, u"PrinterDriverData", u"x", nullptr, nullptr, 0, &cb),
         ERROR_INVALID_HANDLE},
        {"invalid handle value", ClosePrinter(INVALID_HANDLE_VALUE), ERROR_INVALID_HANDLE},
        {"unknown printer", OpenPrinter(u"Nobody", &h, nullptr), ERROR_INVALID_PRINTER_NAME},
        {"unknown data type", OpenPrinter(u"Office", &h, &oBadType), ERROR_INVALID_DATATYPE},
        {"level 3", GetPrinter(m_hAdmin, 3, nullptr, 0, &cb), ERROR_INVALID_LEVEL},
        {"driver level 4", GetPrinterDriver(m_hAdmin, nullptr, 4, nullptr, 0, &cb),
         ERROR_INVALID_LEVEL},
        {"missing value",
         GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"Nothing", nullptr, nullptr, 0, &cb),
         ERROR_FILE_NOT_FOUND},
        {"missing key", GetPrinterDataEx(m_hUse, u"NoKey", u"vProdUID", nullptr, nullptr, 0, &cb),
         ERROR_FILE_NOT_FOUND},
        {"empty key", GetPrinterDataEx(m_hUse, u"", u"vProdUID", nullptr, nullptr, 0, &cb),
         ERROR_INVALID_PARAMETER},
        {"doubled backslash", SetPrinterDataEx(m_hAdmin, u"A\\\\B", u"v", REG_BINARY, abData, 4),
         ERROR_INVALID_PARAMETER},
        {"write with a use handle",
         SetPrinterDataEx(m_hUse, u"PrinterDriverData", u"v", REG_BINARY, abData, 4),
         ERROR_ACCESS_DENIED},
        {"delete with a use handle", DeletePrinterDataEx(m_hUse, u"PrinterDriverData", u"vProdUID"),
         ERROR_ACCESS_DENIED},
        {"delete key with a use handle", DeletePrinterKey(m_hUse, u"PrinterDriverData"),
         ERROR_ACCESS_DENIED},
        {"pause with a use handle", SetPrinter(m_hUse, 0, nullptr, PRINTER_CONTROL_PAUSE),
         ERROR_ACCESS_DENIED},
        {"delete missing value", DeletePrinterDataEx(m_hAdmin, u"PrinterDriverData", u"Nothing"),
         ERROR_FILE_NOT_FOUND},
        {"enum missing key", EnumPrinterKey(m_hAdmin, u"NoKey", nullptr, 0, &cb),
         ERROR_FILE_NOT_FOUND},
        {"unknown driver", AddPrinter(nullptr, 2, reinterpret_cast<BYTE*>(&oNoDriver), &h),
         ERROR_UNKNOWN_PRINTER_DRIVER},
        {"unknown port", AddPrinter(nullptr, 2, reinterpret_cast<BYTE*>(&oNoPort), &h),
         ERROR_UNKNOWN_PORT},
        {"existing printer (any case)",
         AddPrinter(nullptr, 2, reinterpret_cast<BYTE*>(&oExisting), &h),
         ERROR_PRINTER_ALREADY_EXISTS},
        {"driver in use", DeletePrinterDriver(nullptr, nullptr, u"Velkor Test Driver"),
         ERROR_PRINTER_DRIVER_IN_USE},
        {"other environment", GetPrinterDriver(m_hAdmin, u"Windows NT x86", 3, nullptr, 0, &cb),
         ERROR_INVALID_ENVIRONMENT},
        {"built-in form", DeleteForm(hServer, u"Letter"), ERROR_ACCESS_DENIED},
        {"unknown form", GetForm(hServer, u"No Form", 1, nullptr, 0, &cb), ERROR_INVALID_FORM_NAME},
        {"unknown job", GetJob(m_hAdmin, 987654, 2, nullptr, 0, &cb), ERROR_INVALID_PARAMETER},
        {"unknown port channel", OpenPrinter(u",XcvPort NOPORT:", &h, nullptr),
         ERROR_INVALID_PRINTER_NAME},
        {"remove unknown port", DeletePort(u"NOPORT:"), ERROR_UNKNOWN_PORT},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(oCase.dwResult, oCase.dwExpected);
    }
    // Called once more because GetLastError gives the code of the most recent call only, and the
    // table has run many others since its own row for this name.
    EXPECT_EQ(OpenPrinter(u"Nobody", &h, nullptr), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME) << "failures leave their code behind";
    ClosePrinter(hServer);
}

TEST_F(PrintSystemTest, AddedFormsAreTheUsersUnlessADriverAddsThem)
{
    HANDLE hServer = nullptr;
    ASSERT_EQ(OpenPrinter(nullptr, &hServer, nullptr), ERROR_SUCCESS);
    const struct
    {
        // The flags passed to AddForm and those expected back. They agree except in the last row,
        // where a caller's claim to add a built-in form is stored as a user's form.
        const char16_t* pszName;
        DWORD dwFlags;
        DWORD dwStored;
    } ao[] = {{u"Added User Form", FORM_USER, FORM_USER},
              {u"Added Printer Form", FORM_PRINTER, FORM_PRINTER},
              {u"Added Claimed Built-in", FORM_BUILTIN, FORM_USER}};
    for (const auto& o : ao)
    {
        SCOPED_TRACE(static_cast<int>(o.dwFlags));
        // FORM_INFO_1W holds a pointer to writable characters, so the literal is copied into a
        // string whose data can be handed over without a cast.
        std::u16string sName = o.pszName;
        FORM_INFO_1W oForm{o.dwFlags, sName.data(), {100000, 200000}, {0, 0, 100000, 200000}};
        ASSERT_EQ(AddForm(hServer, 1, reinterpret_cast<const BYTE*>(&oForm)), ERROR_SUCCESS);
        DWORD cb = 0;
        EXPECT_EQ(GetForm(hServer, o.pszName, 1, nullptr, 0, &cb), ERROR_INSUFFICIENT_BUFFER);
        // The buffer is read as a FORM_INFO_1W, so it is allocated in units with the strictest
        // alignment. The division rounds down and the 1 makes up for it: 70 bytes in units of 32
        // give 70 / 32 + 1 = 3 units, or 96 bytes.
        std::vector<std::max_align_t> vb(cb / sizeof(std::max_align_t) + 1);
        ASSERT_EQ(GetForm(hServer, o.pszName, 1, reinterpret_cast<BYTE*>(vb.data()),
                          static_cast<DWORD>(vb.size() * sizeof(std::max_align_t)), &cb),
                  ERROR_SUCCESS);
        EXPECT_EQ(reinterpret_cast<const FORM_INFO_1W*>(vb.data())->Flags, o.dwStored);
        // Only the user's and the printer's own can be deleted.
        EXPECT_EQ(DeleteForm(hServer, o.pszName), ERROR_SUCCESS);
    }
    ClosePrinter(hServer);
}

TEST_F(PrintSystemTest, FormsAreNumberedBuiltInFirstThenInTheOrderAdded)
{
    // A form's number is its place in the list: the built-in forms keep
    // theirs whatever is added, and an added form keeps its own after them.
    HANDLE hServer = nullptr;
    ASSERT_EQ(OpenPrinter(nullptr, &hServer, nullptr), ERROR_SUCCESS);
    // Lists the forms in the order of enumeration and copies each name, since the records point
    // into a buffer that ends with the lambda. The first call only supplies the size, and the
    // count used for the loop is that of the second.
    const auto Names = [hServer]
    {
        DWORD cb = 0;
        DWORD c = 0;
        EnumForms(hServer, 1, nullptr, 0, &cb, &c);
        std::vector<std::max_align_t> vb(cb / sizeof(std::max_align_t) + 1);
        EXPECT_EQ(EnumForms(hServer, 1, reinterpret_cast<BYTE*>(vb.data()),
                            static_cast<DWORD>(vb.size() * sizeof(std::max_align_t)), &cb, &c),
                  ERROR_SUCCESS);
        std::vector<std::u16string> vs;
        for (DWORD i = 0; i < c; ++i)
            vs.emplace_back(reinterpret_cast<const FORM_INFO_1W*>(vb.data())[i].pName);
        return vs;
    };
    const std::vector<std::u16string> vsBefore = Names();
    // Added in the reverse of alphabetical order. A list sorted by name would put "Alpha Added"
    // first, so the comparison can tell sorting from keeping the order of creation.
    for (std::u16string sName : {std::u16string(u"Zeta Added"), std::u16string(u"Alpha Added")})
    {
        FORM_INFO_1W oForm{FORM_USER, sName.data(), {100000, 200000}, {0, 0, 100000, 200000}};
        ASSERT_EQ(AddForm(hServer, 1, reinterpret_cast<const BYTE*>(&oForm)), ERROR_SUCCESS);
    }
    std::vector<std::u16string> vsExpected = vsBefore;
    vsExpected.push_back(u"Zeta Added");
    vsExpected.push_back(u"Alpha Added");
    // Compares the whole list and not just its tail, so a built-in form that moved or vanished
    // when the others were added would fail too.
    EXPECT_EQ(Names(), vsExpected);
    ASSERT_FALSE(vsBefore.empty());
    EXPECT_EQ(vsBefore.front(), u"A3");
    for (const char16_t* psz : {u"Zeta Added", u"Alpha Added"})
        EXPECT_EQ(DeleteForm(hServer, psz), ERROR_SUCCESS);
    ClosePrinter(hServer);
}

TEST_F(PrintSystemTest, PrinterDataOfEveryTypeComesBackByteForByte)
{
    const std::u16string sText = u"Velkor \u00e9\u20ac";
    // Room for the terminator is included. The text has 9 characters, so the vector has (9 + 1) *
    // 2 = 20 bytes, of which 18 are copied and the last two stay zero.
    std::vector<BYTE> vbText((sText.size() + 1) * 2, 0);
    std::memcpy(vbText.data(), sText.data(), sText.size() * 2);
    const struct
    {
        const char16_t* pszName;
        DWORD dwType;
        // Some rows do not suit their type on purpose: text without a terminator, a REG_DWORD of
        // two bytes, a type number of its own and values without data. The store must hand back
        // the bytes as given, neither completing nor cutting them.
        std::vector<BYTE> vbData;
    } aCases[] = {
        {u"None", REG_NONE, {}},
        {u"Text", REG_SZ, vbText},
        {u"TextWithoutTerminator", REG_SZ, {u'A', 0, u'B', 0}},
        {u"Expand", REG_EXPAND_SZ, {u'%', 0, u'X', 0, u'%', 0, 0, 0}},
        {u"Binary", REG_BINARY, {0, 0xFF, 0x10, 0}},
        {u"EmptyBinary", REG_BINARY, {}},
        {u"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {u"ShortDword", REG_DWORD, {1, 2}},
        {u"Multi", REG_MULTI_SZ, {u'a', 0, 0, 0, u'b', 0, 0, 0, 0, 0}},
        {u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"OwnType", 0x12345, {9, 8, 7}},
        {u"", REG_SZ, {u'D', 0, 0, 0}},  // the key's default value
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(
            std::string(oCase.pszName, oCase.pszName + std::u16string_view(oCase.pszName).size()));
        ASSERT_EQ(SetPrinterDataEx(m_hAdmin, u"PrinterDriverData\\Round Trip", oCase.pszName,
                                   oCase.dwType, oCase.vbData.data(),
                                   static_cast<DWORD>(oCase.vbData.size())),
                  ERROR_SUCCESS);
        DWORD dwType = 0, cbNeeded = 0;
        // Larger than the longest case, which has 20 bytes, so no probe is needed. The fill makes
        // bytes that were not written stand out as 0xEE once the vector is cut to the reported
        // size.
        std::vector<BYTE> vb(64, 0xEE);
        // Written through the administering handle and read through the other, with the key
        // spelled in a different case. Both must lead to the same value.
        ASSERT_EQ(GetPrinterDataEx(m_hUse, u"printerdriverdata\\ROUND TRIP", oCase.pszName, &dwType,
                                   vb.data(), static_cast<DWORD>(vb.size()), &cbNeeded),
                  ERROR_SUCCESS);
        EXPECT_EQ(dwType, oCase.dwType);
        vb.resize(cbNeeded);
        EXPECT_EQ(vb, oCase.vbData);
    }

    // Enumeration gives every value in the order of creation.
    DWORD cbNeeded = 0, cValues = 0;
    EnumPrinterDataEx(m_hUse, u"PrinterDriverData\\Round Trip", nullptr, 0, &cbNeeded, &cValues);
    std::vector<BYTE> vb(cbNeeded);
    ASSERT_EQ(EnumPrinterDataEx(m_hUse, u"PrinterDriverData\\Round Trip", vb.data(), cbNeeded,
                                &cbNeeded, &cValues),
              ERROR_SUCCESS);
    // Fatal, since the loop below indexes the table by this count. Equality also shows that the
    // reads above created nothing and that the unnamed value is listed like the others.
    ASSERT_EQ(cValues, std::size(aCases));
    const auto* p = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(vb.data());
    for (std::size_t i = 0; i < cValues; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(p[i].pValueName), aCases[i].pszName);
        // The size of the name is in bytes and includes the terminator: "Text" gives (4 + 1) * 2 =
        // 10, and the unnamed value gives 2.
        EXPECT_EQ(p[i].cbValueName, (std::u16string_view(aCases[i].pszName).size() + 1) * 2);
        EXPECT_EQ(p[i].dwType, aCases[i].dwType);
        ASSERT_EQ(p[i].cbData, aCases[i].vbData.size());
        // For a value without data only the size of 0 is checked, and the test makes no claim
        // about the pointer.
        if (p[i].cbData)
        {
            EXPECT_EQ(std::memcmp(p[i].pData, aCases[i].vbData.data(), p[i].cbData), 0);
        }
    }
}

TEST_F(PrintSystemTest, KeysNestAndAreListedAsOneMultiString)
{
    const BYTE ab[1] = {1};
    // Each write creates the keys on its path that do not exist yet, so the first one makes "Sub"
    // as well as "Deep". "With" is never written to itself and still appears in the listing below.
    for (const char16_t* pszKey : {u"PrinterDriverData\\Sub\\Deep", u"PrinterDriverData\\Other",
                                   u"With\\Back", u"Percent%Key"})
        ASSERT_EQ(SetPrinterDataEx(m_hAdmin, pszKey, u"v", REG_BINARY, ab, 1), ERROR_SUCCESS);
    auto fnKeys = [&](const char16_t* pszKey)
    {
        DWORD cb = 0;
        // Even a key without subkeys needs room for one terminator, so the probe fails with this
        // code in every case the lambda is used for.
        EXPECT_EQ(EnumPrinterKey(m_hUse, pszKey, nullptr, 0, &cb), ERROR_MORE_DATA);
        // The call counts bytes and the string counts characters of two bytes each. The question
        // marks would show in the comparison if the call left a part of its reported size
        // unwritten.
        std::u16string s(cb / 2, u'?');
        EXPECT_EQ(EnumPrinterKey(m_hUse, pszKey, s.data(), cb, &cb), ERROR_SUCCESS);
        return s;
    };
    // Names are sorted, not in order of creation: "Sub" came first. The length is given because
    // construction from a plain literal would stop at the first null: 5 + 1 for "Other", 3 + 1 for
    // "Sub" and 1 closing null make 11.
    EXPECT_EQ(fnKeys(u"PrinterDriverData"), std::u16string(u"Other\0Sub\0\0", 11));
    // An empty name lists the keys directly below the printer. The lengths are 11 + 1, 17 + 1 and
    // 4 + 1 with a closing null, 36 in all. The percent sign and the nested "With" show that names
    // are stored unaltered and split at the backslash.
    EXPECT_EQ(fnKeys(u""), std::u16string(u"Percent%Key\0PrinterDriverData\0With\0\0", 36));
    // A key that exists but has nothing below it gives a single null. A missing key is a different
    // case and answers ERROR_FILE_NOT_FOUND in the error table.
    EXPECT_EQ(fnKeys(u"PrinterDriverData\\Sub\\Deep"), std::u16string(u"\0", 1));
    // "Sub" still holds "Deep", so the deletion has to take a whole subtree.
    ASSERT_EQ(DeletePrinterKey(m_hAdmin, u"PrinterDriverData\\Sub"), ERROR_SUCCESS);
    EXPECT_EQ(fnKeys(u"PrinterDriverData"), std::u16string(u"Other\0\0", 7));
    DWORD cb = 0;
    EXPECT_EQ(GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"vProdUID", nullptr, nullptr, 0, &cb),
              ERROR_MORE_DATA)
        << "removing a subkey keeps its parent's values";
}

TEST_F(PrintSystemTest, AdministeringIsGrantedOnlyToListedUsers)
{
    PRINTER_DEFAULTSW oAll{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    HANDLE hAlice = CreateTokenHandle(MakeLocalUserToken(u"alice", 1001));
    HANDLE hBob = CreateTokenHandle(MakeLocalUserToken(u"bob", 1002));
    // From here on this thread acts as bob, who is not in the list of "Locked". The right to
    // administer is decided when the printer is opened, by the identity of the thread at that
    // moment.
    ASSERT_TRUE(ImpersonateLoggedOnUser(hBob));
    EXPECT_EQ(OpenPrinter(u"Locked", &h, &oAll), ERROR_ACCESS_DENIED);
    EXPECT_EQ(OpenPrinter(u"Locked", &h, nullptr), ERROR_SUCCESS) << "using stays open to all";
    ClosePrinter(h);
    EXPECT_EQ(OpenPrinter(u"Office", &h, &oAll), ERROR_SUCCESS) << "no list: everyone";
    ClosePrinter(h);
    // Replaces bob's identity directly, without going back first. The printer's name is then given
    // in capitals to show that the list is found whatever the spelling.
    ASSERT_TRUE(ImpersonateLoggedOnUser(hAlice));
    EXPECT_EQ(OpenPrinter(u"LOCKED", &h, &oAll), ERROR_SUCCESS);
    ClosePrinter(h);
    // The thread must get its own identity back before the tokens are closed, or the following
    // tests on this thread would run as alice.
    RevertToSelf();
    CloseTokenHandle(hAlice);
    CloseTokenHandle(hBob);
}

TEST_F(PrintSystemTest, APrinterOpensByItsKeyWhicheverOfItsValuesItLacks)
{
    // Opening reads only the stored name and, to administer, the list of who
    // may: a key without them still names a printer, and a missing list
    // still lets everyone administer while a present one is still checked.
    const std::u16string sPrinters =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
    IRegistryStore& rStore = IRegistryStore::Default();
    // Creates the key directly in the store, with no values in it, which AddPrinter would not do
    // for a record that needs a driver and a port.
    ASSERT_EQ(rStore.CreateKey(sPrinters + u"Bare", false, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
    // Takes away the stored name but leaves the list of administrators, so the two can be told
    // apart: the printer must open by its key, and bob must still be refused.
    ASSERT_EQ(rStore.DeleteValue(sPrinters + u"Locked", u"Name"), ERROR_SUCCESS);
    // Bob is not in the list of "Locked", so that row can fail for him. "Bare" has no list, and he
    // may administer it.
    HANDLE hBob = CreateTokenHandle(MakeLocalUserToken(u"bob", 1002));
    ASSERT_TRUE(ImpersonateLoggedOnUser(hBob));
    const struct
    {
        const char* pszCase;
        const char16_t* pszPrinter;
        DWORD dwAccess;
        DWORD dwExpected;
    } aCases[] = {
        {"a key without values, to use", u"Bare", PRINTER_ACCESS_USE, ERROR_SUCCESS},
        {"a key without values, to administer", u"Bare", PRINTER_ALL_ACCESS, ERROR_SUCCESS},
        {"no stored name, to use", u"Locked", PRINTER_ACCESS_USE, ERROR_SUCCESS},
        {"no stored name, the list still checked", u"Locked", PRINTER_ALL_ACCESS,
         ERROR_ACCESS_DENIED},
        {"no key", u"Nobody", PRINTER_ACCESS_USE, ERROR_INVALID_PRINTER_NAME},
        {"no key, to administer", u"Nobody", PRINTER_ALL_ACCESS, ERROR_INVALID_PRINTER_NAME},
    };
    for (const auto& oCase : aCases)
    {
        PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, oCase.dwAccess};
        HANDLE h = nullptr;
        EXPECT_EQ(OpenPrinter(oCase.pszPrinter, &h, &oDefaults), oCase.dwExpected) << oCase.pszCase;
        // The handle starts as null in each pass, so this closes those that were opened and skips
        // the cases meant to fail.
        if (h != nullptr)
            ClosePrinter(h);
    }
    RevertToSelf();
    CloseTokenHandle(hBob);
}

TEST_F(PrintSystemTest, DriverRecordsCarryTheFileCatalogueInTheDriverDirectory)
{
    DWORD cb = 0;
    GetPrinterDriverDirectory(nullptr, nullptr, 1, nullptr, 0, &cb);
    // The call counts bytes, so half of that is the number of characters including the terminator.
    // The terminator is removed after the call, since the string would otherwise compare unequal
    // and break the paths built from it.
    std::u16string sDirectory(cb / 2, u'\0');
    ASSERT_EQ(GetPrinterDriverDirectory(nullptr, nullptr, 1,
                                        reinterpret_cast<BYTE*>(sDirectory.data()), cb, &cb),
              ERROR_SUCCESS);
    sDirectory.pop_back();
    EXPECT_EQ(sDirectory, u"C:\\Windows\\System32\\spool\\DRIVERS\\x64");

    GetPrinterDriver(m_hUse, nullptr, 6, nullptr, 0, &cb);
    std::vector<BYTE> vb(cb);
    ASSERT_EQ(GetPrinterDriver(m_hUse, nullptr, 6, vb.data(), cb, &cb), ERROR_SUCCESS);
    const auto* p = reinterpret_cast<const DRIVER_INFO_6W*>(vb.data());
    EXPECT_EQ(p->cVersion, 3u);
    EXPECT_EQ(std::u16string(p->pEnvironment), u"Windows x64");
    // The record carries full paths although the seed gives bare file names. They are made of the
    // driver directory, a folder named after the version and the file's name.
    EXPECT_EQ(std::u16string(p->pDriverPath), sDirectory + u"\\3\\qdrender.dll");
    EXPECT_EQ(std::u16string(p->pConfigFile), sDirectory + u"\\3\\qdui.dll");
    // The seed separates the dependent files by a semicolon, and the record gives them as a
    // multi-string: each full path ends in a null and one more null closes the list. The nulls are
    // added as characters because a literal added with + would end at its first null.
    const std::u16string sDependent = sDirectory + u"\\3\\qdsupport.dll" + u'\0' + sDirectory +
                                      u"\\3\\QDPRODUCT.CAB" + u'\0' + u'\0';
    EXPECT_EQ(std::u16string(p->pDependentFiles, sDependent.size()), sDependent);
    // Ten characters are read from the record: 8 of the name, its null and the closing null.
    EXPECT_EQ(std::u16string(p->pszzPreviousNames, 10), std::u16string(u"Old Name\0\0", 10));
    EXPECT_EQ(p->dwlDriverVersion, 0x0005'01B1'0008'0000ull);
    // 2015-06-10 00:00 UTC in 100-ns ticks since 1601.
    const std::uint64_t uiTicks =
        (std::uint64_t(p->ftDriverDate.dwHighDateTime) << 32) | p->ftDriverDate.dwLowDateTime;
    // From 1601-01-01 to 2015-06-10 there are 151370 days. Times 86400 seconds and 10000000 ticks
    // per second, that gives this number.
    EXPECT_EQ(uiTicks, 130783680000000000ull);
    EXPECT_EQ(std::u16string(p->pszMfgName), u"Velkor");
}

TEST_F(PrintSystemTest, PortChannelAnswersThePortsValues)
{
    HANDLE hXcv = nullptr;
    ASSERT_EQ(OpenPrinter(u",XcvPort IP_10.1.2.3", &hXcv, nullptr), ERROR_SUCCESS);
    BYTE ab[522];
    // The status starts at a value that none of the checks expects, so a call that forgot to set
    // it would be noticed.
    DWORD cbNeeded = 0, dwStatus = 99;
    // Two results have to be looked at. The return value says whether the question reached the
    // port, and dwStatus is the port's answer to it, so the missing and the too small cases below
    // still return ERROR_SUCCESS.
    ASSERT_EQ(XcvData(hXcv, u"HostName", nullptr, 0, ab, sizeof ab, &cbNeeded, &dwStatus),
              ERROR_SUCCESS);
    EXPECT_EQ(dwStatus, ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(ab)), u"printer.example");
    EXPECT_EQ(XcvData(hXcv, u"DeviceID", nullptr, 0, ab, sizeof ab, &cbNeeded, &dwStatus),
              ERROR_SUCCESS);
    EXPECT_EQ(dwStatus, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(XcvData(hXcv, u"IPAddress", nullptr, 0, ab, 4, &cbNeeded, &dwStatus), ERROR_SUCCESS);
    EXPECT_EQ(dwStatus, ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(cbNeeded, 18u);
    ClosePrinter(hXcv);

    DWORD cb = 0, cPorts = 0;
    EnumPorts(nullptr, 2, nullptr, 0, &cb, &cPorts);
    std::vector<BYTE> vb(cb);
    ASSERT_EQ(EnumPorts(nullptr, 2, vb.data(), cb, &cb, &cPorts), ERROR_SUCCESS);
    const auto* p = reinterpret_cast<const PORT_INFO_2W*>(vb.data());
    // The list may hold other ports besides the seeded one, so the test searches for it instead of
    // relying on its place or on the count.
    bool fFound = false;
    for (DWORD i = 0; i < cPorts; ++i)
        if (std::u16string(p[i].pPortName) == u"IP_10.1.2.3")
        {
            fFound = true;
            EXPECT_EQ(std::u16string(p[i].pMonitorName), u"Standard TCP/IP Port");
        }
    EXPECT_TRUE(fFound);
}

TEST_F(PrintSystemTest, ThePortChannelFindsItsPortAmongManyInAnyCase)
{
    ASSERT_EQ(AddPortWithValues(u"Standard TCP/IP Port", u"IP_A", {{u"HostName", u"a.example"}}),
              0u);
    ASSERT_EQ(AddPortWithValues(u"Standard TCP/IP Port", u"IP_B", {{u"HostName", u"b.example"}}),
              0u);
    ASSERT_EQ(AddPortWithValues(u"USB Monitor", u"USB001", {{u"HostName", u"usb.example"}}), 0u);
    // A name that two monitors hold: the later monitor's port is the one.
    const std::u16string sHost(u"dup.example");
    // Written straight into the other monitor's key, which gives a second "IP_A" beside the one
    // added above. The size includes the terminator: (11 + 1) * 2 = 24 bytes.
    ASSERT_EQ(IRegistryStore::Default().SetValue(
                  u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\"
                  u"USB Monitor\\Ports\\IP_A",
                  u"HostName", REG_SZ,
                  std::span(reinterpret_cast<const std::uint8_t*>(sHost.c_str()),
                            (sHost.size() + 1) * 2)),
              0u);
    // "file:" is a port that opens but has no host, so its status differs while the open succeeds.
    // "IP_C" does not exist and must already fail to open, so its last two columns are not used.
    const struct
    {
        const char16_t* pszPort;
        bool fOpens;
        DWORD dwStatus;
        const char16_t* pszHost;
    } s_aCases[] = {
        {u"IP_A", true, ERROR_SUCCESS, u"dup.example"},
        {u"ip_b", true, ERROR_SUCCESS, u"b.example"},
        {u"USB001", true, ERROR_SUCCESS, u"usb.example"},
        {u"file:", true, ERROR_FILE_NOT_FOUND, u""},
        {u"IP_C", false, 0, u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(
            std::string(oCase.pszPort, oCase.pszPort + std::u16string(oCase.pszPort).size()));
        HANDLE hXcv = nullptr;
        const std::u16string sOpen = std::u16string(u",XcvPort ") + oCase.pszPort;
        const DWORD dwOpen = OpenPrinter(sOpen.c_str(), &hXcv, nullptr);
        EXPECT_EQ(dwOpen == ERROR_SUCCESS, oCase.fOpens);
        if (dwOpen != ERROR_SUCCESS)
            continue;
        // Starts as all zeros, so a question without an answer leaves an empty string to compare
        // with.
        WCHAR szHost[64] = {};
        DWORD cbNeeded = 0, dwStatus = 99;
        EXPECT_EQ(XcvData(hXcv, u"HostName", nullptr, 0, reinterpret_cast<BYTE*>(szHost),
                          sizeof szHost, &cbNeeded, &dwStatus),
                  ERROR_SUCCESS);
        EXPECT_EQ(dwStatus, oCase.dwStatus);
        EXPECT_EQ(std::u16string(szHost), oCase.pszHost);
        ClosePrinter(hXcv);
    }
}

TEST_F(PrintSystemTest, AWsdDeviceAnswersTheHostOfItsFirstWebAddress)
{
    static const struct
    {
        // The rows cover what is passed over and what is cut off. Schemes other than http and
        // https are skipped, the scheme is matched in any case, and port, path and the brackets of
        // an IPv6 address are removed. An address with a user part or an empty host does not
        // count, and the search goes on with the next.
        const char16_t* pszAddresses;
        DWORD dwExpected;
        const char16_t* pszHost;
    } s_aCases[] = {
        {u"http://10.1.2.9:5357/dev", ERROR_SUCCESS, u"10.1.2.9"},
        {u"soap.udp://239.255.255.250:3702 HTTPS://mfp.example/x", ERROR_SUCCESS, u"mfp.example"},
        {u"http://[fe80::1]:5357/dev", ERROR_SUCCESS, u"fe80::1"},
        {u"http://host.example", ERROR_SUCCESS, u"host.example"},
        {u"http://user@evil.example/ http://10.0.0.2/", ERROR_SUCCESS, u"10.0.0.2"},
        {u"http://[]/ http:// ftp://files.example/", ERROR_FILE_NOT_FOUND, u"before"},
        {u"", ERROR_FILE_NOT_FOUND, u"before"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.pszAddresses,
                                 oCase.pszAddresses + std::u16string(oCase.pszAddresses).size()));
        // Each pass adds the device under the same name, so the new addresses have to replace
        // those of the pass before. Otherwise a later row would still find an earlier host.
        ASSERT_EQ(AddWsdDevice(u"urn:uuid:1", {{u"XAddrs", oCase.pszAddresses}}), ERROR_SUCCESS);
        // A failing search must leave the caller's string alone, and this text shows whether it
        // did.
        std::u16string sHost = u"before";
        EXPECT_EQ(FindWsdDeviceHost(u"urn:uuid:1", sHost), oCase.dwExpected);
        EXPECT_EQ(sHost, oCase.pszHost);
    }
    std::u16string sHost;
    EXPECT_EQ(FindWsdDeviceHost(u"urn:uuid:never", sHost), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindWsdDeviceHost(u"", sHost), ERROR_INVALID_PARAMETER);
}

TEST_F(PrintSystemTest, JobsKeepTheirParametersAndPlaces)
{
    DWORD dwFirst = 0, dwSecond = 0;
    ASSERT_EQ(StartDocPrinter(m_hUse, u"first", nullptr, &dwFirst), ERROR_SUCCESS);
    ASSERT_EQ(StartDocPrinter(m_hUse, u"second", u"NT EMF 1.008", &dwSecond), ERROR_SUCCESS);
    EXPECT_GT(dwSecond, dwFirst);

    // Probes and fetches one job into the caller's vector and returns a pointer into it. The next
    // use with the same vector overwrites the record, so an earlier pointer must not be used
    // afterwards.
    auto fnJob = [&](DWORD dwJob, std::vector<BYTE>& vb)
    {
        DWORD cb = 0;
        GetJob(m_hUse, dwJob, 2, nullptr, 0, &cb);
        vb.assign(cb, 0);
        EXPECT_EQ(GetJob(m_hUse, dwJob, 2, vb.data(), cb, &cb), ERROR_SUCCESS);
        return reinterpret_cast<JOB_INFO_2W*>(vb.data());
    };
    std::vector<BYTE> vb;
    JOB_INFO_2W* p = fnJob(dwSecond, vb);
    EXPECT_EQ(p->Position, 2u);
    EXPECT_EQ(std::u16string(p->pDatatype), u"NT EMF 1.008");
    EXPECT_EQ(std::u16string(p->pParameters), u"");
    // The fetched record is edited in place and handed back whole, so the other fields return with
    // their current values. This must happen before the vector is filled again.
    p->pParameters = const_cast<WCHAR*>(u"vdrv=1;secure=0");
    // Tells SetJob to leave the job where it is. The check of position 2 after the call confirms
    // that nothing moved.
    p->Position = JOB_POSITION_UNSPECIFIED;
    ASSERT_EQ(SetJob(m_hUse, dwSecond, 2, vb.data(), 0), ERROR_SUCCESS);
    p = fnJob(dwSecond, vb);
    EXPECT_EQ(std::u16string(p->pParameters), u"vdrv=1;secure=0");
    EXPECT_EQ(std::u16string(p->pDocument), u"second");
    EXPECT_EQ(p->Position, 2u);

    ASSERT_EQ(SetJob(m_hUse, dwFirst, 0, nullptr, JOB_CONTROL_DELETE), ERROR_SUCCESS);
    // Positions are counted over the jobs still present, so the second job moves from 2 to 1 when
    // the first is deleted, while its id stays valid.
    p = fnJob(dwSecond, vb);
    EXPECT_EQ(p->Position, 1u);
    DWORD cb = 0;
    EXPECT_EQ(GetJob(m_hUse, dwFirst, 1, nullptr, 0, &cb), ERROR_INVALID_PARAMETER);

    // Another user may read the job but not change it, nor read its client
    // job data, which holds passcodes and ids; the printer's administrators
    // and the service identity read it.
    HANDLE hBob = CreateTokenHandle(MakeLocalUserToken(u"bob", 1002));
    ASSERT_TRUE(ImpersonateLoggedOnUser(hBob));
    EXPECT_EQ(SetJob(m_hUse, dwSecond, 0, nullptr, JOB_CONTROL_PAUSE), ERROR_ACCESS_DENIED);
    // Fetched through the same handle as before, so the difference comes from the identity of the
    // thread and not from the handle's access.
    p = fnJob(dwSecond, vb);
    EXPECT_EQ(std::u16string(p->pDocument), u"second");
    EXPECT_EQ(std::u16string(p->pParameters), u"") << "not the owner's";
    DWORD cbList = 0;
    DWORD cJobs = 0;
    // The listing is a second way to the same record, so it has to blank the parameters too. It
    // holds one job because the first was deleted above.
    EnumJobs(m_hUse, 0, 10, 2, nullptr, 0, &cbList, &cJobs);
    std::vector<BYTE> vbList(cbList);
    ASSERT_EQ(EnumJobs(m_hUse, 0, 10, 2, vbList.data(), cbList, &cbList, &cJobs), ERROR_SUCCESS);
    ASSERT_EQ(cJobs, 1u);
    EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_2W*>(vbList.data())->pParameters), u"");
    DWORD cbAdmin = 0;
    GetJob(m_hAdmin, dwSecond, 2, nullptr, 0, &cbAdmin);
    std::vector<BYTE> vbAdmin(cbAdmin);
    // The thread still acts as bob here. The handle was opened with full access earlier, and that
    // right is enough to see the parameters.
    ASSERT_EQ(GetJob(m_hAdmin, dwSecond, 2, vbAdmin.data(), cbAdmin, &cbAdmin), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_2W*>(vbAdmin.data())->pParameters),
              u"vdrv=1;secure=0")
        << "an administrator's handle";
    RevertToSelf();
    CloseTokenHandle(hBob);
    HANDLE hSystem = CreateTokenHandle(MakeSystemToken());
    ASSERT_TRUE(ImpersonateLoggedOnUser(hSystem));
    p = fnJob(dwSecond, vb);
    EXPECT_EQ(std::u16string(p->pParameters), u"vdrv=1;secure=0") << "the service identity";
    RevertToSelf();
    CloseTokenHandle(hSystem);
}

TEST_F(PrintSystemTest, LevelsFiveSevenAndNineAreWrittenAndRead)
{
    // All levels are fetched into the one vector, so each call ends the life of the record before
    // it. The checks on one level must be finished before the next level is fetched.
    auto fnGet = [&](DWORD dwLevel, std::vector<BYTE>& vb)
    {
        DWORD cb = 0;
        GetPrinter(m_hAdmin, dwLevel, nullptr, 0, &cb);
        vb.assign(cb, 0);
        EXPECT_EQ(GetPrinter(m_hAdmin, dwLevel, vb.data(), cb, &cb), ERROR_SUCCESS);
        return vb.data();
    };
    std::vector<BYTE> vb;
    auto* p7 = reinterpret_cast<PRINTER_INFO_7W*>(fnGet(7, vb));
    EXPECT_EQ(p7->dwAction, DSPRINT_UNPUBLISH);
    EXPECT_EQ(p7->pszObjectGUID, nullptr);
    PRINTER_INFO_7W o7{nullptr, DSPRINT_PUBLISH};
    ASSERT_EQ(SetPrinter(m_hAdmin, 7, reinterpret_cast<BYTE*>(&o7), 0), ERROR_SUCCESS);
    p7 = reinterpret_cast<PRINTER_INFO_7W*>(fnGet(7, vb));
    ASSERT_NE(p7->pszObjectGUID, nullptr);
    // A GUID in text form has 36 characters, and the braces around it make 38.
    EXPECT_EQ(std::u16string(p7->pszObjectGUID).size(), 38u);
    auto* p4 = reinterpret_cast<PRINTER_INFO_4W*>(fnGet(4, vb));
    // Publishing was requested at level 7 and shows at level 4, so the levels are views of one
    // stored state.
    EXPECT_TRUE(p4->Attributes & PRINTER_ATTRIBUTE_PUBLISHED);

    DEVMODEW oDevMode{};
    oDevMode.dmSize = sizeof(DEVMODEW);
    oDevMode.dmCopies = 3;
    PRINTER_INFO_9W o9{&oDevMode};
    // Set through the use handle and read back below through the administering one, so the setting
    // belongs to the user and not to the handle.
    ASSERT_EQ(SetPrinter(m_hUse, 9, reinterpret_cast<BYTE*>(&o9), 0), ERROR_SUCCESS)
        << "the per-user default needs only the use right";
    auto* p9 = reinterpret_cast<PRINTER_INFO_9W*>(fnGet(9, vb));
    ASSERT_NE(p9->pDevMode, nullptr);
    EXPECT_EQ(p9->pDevMode->dmCopies, 3);
    auto* p8 = reinterpret_cast<PRINTER_INFO_8W*>(fnGet(8, vb));
    EXPECT_EQ(p8->pDevMode, nullptr) << "the per-user default is not the printer's";

    PRINTER_INFO_5W o5{const_cast<WCHAR*>(u"Office"), const_cast<WCHAR*>(u"FILE:"), 0x40, 1, 2};
    ASSERT_EQ(SetPrinter(m_hAdmin, 5, reinterpret_cast<BYTE*>(&o5), 0), ERROR_SUCCESS);
    auto* p5 = reinterpret_cast<PRINTER_INFO_5W*>(fnGet(5, vb));
    EXPECT_EQ(std::u16string(p5->pPortName), u"FILE:");
    EXPECT_EQ(p5->TransmissionRetryTimeout, 2u);
}

TEST_F(PrintSystemTest, FaultHookFailsTheChosenCallOnly)
{
    int iCalls = 0;
    // The hook is asked about each call and its answer becomes the call's result, where
    // ERROR_SUCCESS means that the call goes ahead as usual. It captures the counter by reference,
    // and TearDown removes it.
    SetPrintSystemFaultHookForTesting(
        [&](const PrintSystemCall& o) -> DWORD
        {
            if (o.eCall == PrintSystemCallEnum::GetPrinterDataEx && o.sName == u"VWorkflowDLL")
            {
                ++iCalls;
                return ERROR_MORE_DATA;
            }
            if (o.eCall == PrintSystemCallEnum::GetPrinter && o.dwLevel == 5)
                return ERROR_INVALID_LEVEL;
            return ERROR_SUCCESS;
        });
    BYTE ab[64];
    DWORD cb = 0, dwType = 0;
    EXPECT_EQ(GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"VWorkflowDLL", &dwType, ab,
                               sizeof ab, &cb),
              ERROR_MORE_DATA);
    // The seeded value is a REG_DWORD of 4 bytes. The buffer has 64, so only the hook can be the
    // reason for this failure, and the size is still filled in.
    EXPECT_EQ(cb, 4u) << "the needed size is the real one";
    EXPECT_EQ(
        GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"vProdUID", &dwType, ab, sizeof ab, &cb),
        ERROR_SUCCESS);
    EXPECT_EQ(GetPrinter(m_hUse, 5, ab, sizeof ab, &cb), ERROR_INVALID_LEVEL);
    EXPECT_EQ(GetPrinter(m_hUse, 4, ab, sizeof ab, &cb), ERROR_SUCCESS);
    // The other value was read through the same call but did not match by name, so just one call
    // was counted.
    EXPECT_EQ(iCalls, 1);
}

TEST_F(PrintSystemTest, DeletingAPrinterRemovesItsDataAndJobs)
{
    DWORD dwJob = 0;
    ASSERT_EQ(StartDocPrinter(m_hAdmin, u"doc", nullptr, &dwJob), ERROR_SUCCESS);
    EXPECT_EQ(DeletePrinter(m_hUse), ERROR_ACCESS_DENIED);
    // The access check comes first: the use handle was refused above and must have left the
    // printer in place for this call to succeed.
    ASSERT_EQ(DeletePrinter(m_hAdmin), ERROR_SUCCESS);
    HANDLE h = nullptr;
    EXPECT_EQ(OpenPrinter(u"Office", &h, nullptr), ERROR_INVALID_PRINTER_NAME);
    // Creates a printer of the same name without data or jobs. Anything left from the deleted one
    // would appear under this name, so finding nothing proves that it was removed.
    ASSERT_NO_FATAL_FAILURE(
        seedtest::Seed("[printer \"Office\"]\n\"Driver\"=\"Velkor Test Driver\"\n"
                       "\"Port\"=\"FILE:\"\n"));
    ASSERT_EQ(OpenPrinter(u"Office", &h, nullptr), ERROR_SUCCESS);
    DWORD cb = 0, cJobs = 0;
    EXPECT_EQ(GetPrinterDataEx(h, u"PrinterDriverData", u"vProdUID", nullptr, nullptr, 0, &cb),
              ERROR_FILE_NOT_FOUND);
    // With no job to report the call succeeds without a buffer instead of asking for a larger one.
    EXPECT_EQ(EnumJobs(h, 0, 10, 1, nullptr, 0, &cb, &cJobs), ERROR_SUCCESS);
    EXPECT_EQ(cJobs, 0u);
    ClosePrinter(h);
}

TEST_F(PrintSystemTest, AProbeAndTheFetchAfterItSeeOneStateOfTheValue)
{
    const std::u16string sKey =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office\\"
        u"PrinterDriverData";
    // Writes to the store without going through the print system, so this thread is not told of
    // the change and what its probe read stays kept.
    auto fnStoreDirectly = [&](std::vector<std::uint8_t> vb) {
        ASSERT_EQ(IRegistryStore::Default().SetValue(sKey, u"State", REG_BINARY, vb),
                  ERROR_SUCCESS);
    };
    fnStoreDirectly({1, 1});
    DWORD cb = 0;
    ASSERT_EQ(GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"State", nullptr, nullptr, 0, &cb),
              ERROR_MORE_DATA);
    fnStoreDirectly({2, 2, 2});  // another process's write, between probe and fetch
    BYTE ab[8] = {};
    // Passes the probe's 2 bytes while the store already holds 3. A fetch that read the store
    // again would answer ERROR_MORE_DATA, and a caller who relied on the size would fail.
    ASSERT_EQ(GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"State", nullptr, ab, cb, &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(cb, 2u) << "the fetch answers the probe's state";
    EXPECT_EQ(ab[0], 1);
    // The fetch above used up the kept reading, so this call goes to the store and gives the 3 new
    // bytes.
    ASSERT_EQ(GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"State", nullptr, ab, sizeof ab, &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(cb, 3u) << "a later read sees the change";

    // A change made through the print system on the same thread drops the probe's reading.
    ASSERT_EQ(GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"State", nullptr, nullptr, 0, &cb),
              ERROR_MORE_DATA);
    const BYTE abNew[1] = {9};
    ASSERT_EQ(SetPrinterDataEx(m_hAdmin, u"PrinterDriverData", u"State", REG_BINARY, abNew, 1),
              ERROR_SUCCESS);
    // The probe reported 3 bytes and the value now has 1, so the new data fits and the fetch can
    // succeed. Had the old reading been kept, it would give 3 bytes of 2.
    ASSERT_EQ(GetPrinterDataEx(m_hUse, u"PrinterDriverData", u"State", nullptr, ab, cb, &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(cb, 1u);
    EXPECT_EQ(ab[0], 9);
}

TEST(PrintSystemSeedTest, ReportsTheLineOfAFault)
{
    const struct
    {
        const char* pszText;
        const char* pszError;
    } aCases[] = {
        {"\"Name\"=\"x\"\n", "line 1: a value before the first section"},
        {"; c\n[printer \"P\"\n", "line 2: not a section header"},
        {"[gadget \"P\"]\n", "line 1: unknown section [gadget]"},
        {"[port \"Only One\"]\n", "line 1: [port] takes 2 quoted name(s)"},
        {"[driver \"D\"]\n\"Driver\"=\"a.dll\"\nnonsense\n", "line 3: not a registry value"},
        {"[form \"F\"]\n\"Size\"=\"10\"\n", "line 1: a form needs \"Size\"=\"cx,cy\""},
        {"[printer \"P\"]\n\"Driver\"=\"None\"\n\"Port\"=\"LPT1:\"\n",
         "line 1: [printer \"P\"] failed with code 1797"},
        {"[file \"C:\\x.ini\"]\n\"Source\"=\"x.ini\"\n",
         "line 1: [file] needs the folder of the seed file"},
        {"[file \"C:\\x.ini\"]\n", "line 1: [file] needs a \"Source\""},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszText);
        std::string sError;
        EXPECT_NE(SeedPrintSystem(oCase.pszText, sError), ERROR_SUCCESS);
        EXPECT_EQ(sError, oCase.pszError);
    }
    HANDLE h = nullptr;
    // The failed sections must not leave a printer behind, although one of them gave a complete
    // header for "P" and failed only when it was added.
    EXPECT_EQ(OpenPrinter(u"P", &h, nullptr), ERROR_INVALID_PRINTER_NAME);
}

TEST(PrintSystemSeedTest, AFileSectionCopiesFromBelowTheSourceFolderOnly)
{
    // The process id keeps test runs at the same time from sharing, and removing, each other's
    // folder.
    const std::filesystem::path oFolder =
        std::filesystem::temp_directory_path() / ("qdseed-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(oFolder / "package");
    // The stream is a temporary that closes at the end of the statement, so the contents are on
    // disk before the seed reads the file.
    std::ofstream(oFolder / "package" / "qd.ini") << "[Defs]\n";
    // Lies beside the source folder and exists, so the refusals below must come from the check on
    // the path and not from a missing file.
    std::ofstream(oFolder / "outside.ini") << "secret\n";
    const std::string sFolder = (oFolder / "package").string();
    std::string sError;
    ASSERT_EQ(SeedPrintSystem("[file \"C:\\Drivers\\New\\qd.ini\"]\n\"Source\"=\"qd.ini\"\n",
                              sError, sFolder),
              ERROR_SUCCESS)
        << sError;
    std::filesystem::path oTarget;
    ASSERT_EQ(MapWindowsPath(u"C:\\Drivers\\New\\qd.ini", oTarget), ERROR_SUCCESS);
    std::ifstream oCopy(oTarget);
    std::string sLine;
    std::getline(oCopy, sLine);
    EXPECT_EQ(sLine, "[Defs]");
    // The second path starts by going down, but "sub/.." cancels out and the next ".." leaves the
    // folder. A check that looked only at the beginning of the path would let it through.
    for (const char* pszSource : {"../outside.ini", "sub/../../outside.ini"})
    {
        SCOPED_TRACE(pszSource);
        const std::string sText =
            std::string("[file \"C:\\Drivers\\o.ini\"]\n\"Source\"=\"") + pszSource + "\"\n";
        EXPECT_NE(SeedPrintSystem(sText, sError, sFolder), ERROR_SUCCESS);
        EXPECT_EQ(sError, "line 1: [file] \"Source\" must stay below the seed file's folder");
    }
    // A path that stays inside the folder but names no file must fail as well; the message is not
    // checked here.
    EXPECT_NE(
        SeedPrintSystem("[file \"C:\\x.ini\"]\n\"Source\"=\"missing.ini\"\n", sError, sFolder),
        ERROR_SUCCESS);
    std::filesystem::remove_all(oFolder);
}

TEST(PrintSystemSeedTest, AFileSectionTakesTheFirstSourceFolderThatHoldsTheFile)
{
    const std::filesystem::path oFolder =
        std::filesystem::temp_directory_path() / ("qdseed-folders-" + std::to_string(getpid()));
    std::filesystem::create_directories(oFolder / "seed");
    std::filesystem::create_directories(oFolder / "built");
    // The same name in both folders with different text, so the copied line tells which folder was
    // used.
    std::ofstream(oFolder / "seed" / "both.ini") << "from the seed's folder\n";
    std::ofstream(oFolder / "built" / "both.ini") << "from the built folder\n";
    std::ofstream(oFolder / "built" / "built.cab") << "built\n";
    std::ofstream(oFolder / "outside.ini") << "secret\n";
    // The order is the order of the search. The seed's folder comes first and wins for "both.ini",
    // and "built.cab" is found only in the second.
    const std::vector<std::string> vsFolders = {(oFolder / "seed").string(),
                                                (oFolder / "built").string()};
    // Maps a Windows path to the file behind it and returns the first line. If nothing was copied
    // there the line stays empty and the comparison fails.
    const auto fnCopied = [](const char16_t* pszTarget)
    {
        std::filesystem::path oTarget;
        EXPECT_EQ(MapWindowsPath(pszTarget, oTarget), ERROR_SUCCESS);
        std::string sLine;
        std::getline(std::ifstream(oTarget), sLine);
        return sLine;
    };
    std::string sError;
    ASSERT_EQ(SeedPrintSystem("[file \"C:\\Drivers\\Two\\both.ini\"]\n\"Source\"=\"both.ini\"\n"
                              "[file \"C:\\Drivers\\Two\\built.cab\"]\n\"Source\"=\"built.cab\"\n",
                              sError, vsFolders),
              ERROR_SUCCESS)
        << sError;
    EXPECT_EQ(fnCopied(u"C:\\Drivers\\Two\\both.ini"), "from the seed's folder");
    EXPECT_EQ(fnCopied(u"C:\\Drivers\\Two\\built.cab"), "built");
    // No folder lets a source climb out of it, and a file in none fails.
    EXPECT_NE(
        SeedPrintSystem("[file \"C:\\o.ini\"]\n\"Source\"=\"../outside.ini\"\n", sError, vsFolders),
        ERROR_SUCCESS);
    EXPECT_NE(
        SeedPrintSystem("[file \"C:\\x.ini\"]\n\"Source\"=\"missing.ini\"\n", sError, vsFolders),
        ERROR_SUCCESS);
    std::filesystem::remove_all(oFolder);
}

}  // namespace
}  // namespace platform
