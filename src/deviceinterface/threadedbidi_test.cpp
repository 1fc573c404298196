// The base of the device-data objects, through a device-data object of the
// tests' own that downloads a page from the fixture printer's web server:
// which termination mode and data-model mode download on the caller's thread,
// start the controller or do nothing, with no cache, a fresh one or a stale
// one; how results reach the data model (only while its thread pumps, one
// post at a time); the pause of periodic objects; update-now; the cache
// age; and shutdown while the printer stalls.
#include "deviceinterface/threadedbidi.h"

#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/notifications/eventnotification.h"
#include "platform/events/namedevent.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/windows/messagewindow.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/registry/datacache.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

constexpr DataModelIds::EventEnum s_eEvent = DataModelIds::EVENT_UPDATE_JOB_STATUS_DATA;
// PageBidi and WaitedForBidi both cache under this value name, and DateCache looks for the same
// name when it changes a stored time, so the writer and the search must keep sharing it.
constexpr const char16_t* s_pszValueName = u"VTestBidi";

/// GET of `sTarget` from the loopback server at `iPort`: the body of a 200
/// answer, false otherwise. Looks at the stop event every 20 ms, as the
/// device readers' transactions do.
bool HttpGet(int iPort, const std::string& sTarget, HANDLE hStop, std::string& sBody)
{
    const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in oAddress = {};
    oAddress.sin_family = AF_INET;
    oAddress.sin_port = htons(static_cast<std::uint16_t>(iPort));
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) != 0)
    {
        ::close(iSocket);
        return false;
    }
    const std::string sRequest =
        "GET " + sTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(iSocket, sRequest.data(), sRequest.size(), MSG_NOSIGNAL);
    std::string sData;
    bool bComplete = false;
    for (;;)
    {
        // The stop event is looked at before each read, with a wait of 0 that only tests it.
        // Leaving here keeps bComplete false, so a page cut off by a stop is reported as a failure
        // even if its head had already arrived.
        if (platform::WaitForEvents(1, &hStop, 0) == WAIT_OBJECT_0)
            break;  // stopped: whatever arrived is no answer
        pollfd oPoll{iSocket, POLLIN, 0};
        // Twenty milliseconds without data lead back to the stop test above. A server that sends
        // nothing more but keeps the connection open is therefore left through the stop event, not
        // through a time-out of this function.
        if (::poll(&oPoll, 1, 20) <= 0)
            continue;
        char ach[4096];
        const ssize_t n = ::recv(iSocket, ach, sizeof ach, 0);
        // A connection closed before the announced length has arrived also leaves bComplete false,
        // so a shortened page never counts as an answer.
        if (n <= 0)
            break;
        sData.append(ach, static_cast<std::size_t>(n));
        // Both searches run over everything received so far, because a header or the blank line
        // may be split between two reads.
        const std::size_t iHead = sData.find("\r\n\r\n");
        const std::size_t iLength = sData.find("Content-Length: ");
        if (iHead != std::string::npos && iLength != std::string::npos && iLength < iHead &&
            sData.size() >= iHead + 4 + std::stoul(sData.substr(iLength + 16)))
        {
            bComplete = true;
            break;
        }
    }
    ::close(iSocket);
    const std::size_t iHead = sData.find("\r\n\r\n");
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // status line and not a later occurrence in the page.
    if (!bComplete || sData.rfind("HTTP/1.1 200", 0) != 0 || iHead == std::string::npos)
        return false;
    sBody = sData.substr(iHead + 4);
    return true;
}

/// A device-data object that downloads one page. It records which thread
/// asked for each download, what it handed to the data model and what it
/// cached.
class PageBidi final : public ThreadedBidi
{
public:
    // The constructing thread becomes the owner: the base records it, and m_oOwner below takes the
    // same thread's identifier.
    PageBidi(_DataModelMode eMode, int iPort, std::string sTarget, LONG lMaximumAge = 600)
        : ThreadedBidi(s_eEvent, eMode, CVString(s_pszValueName), s_dwCommonCacheSeed, lMaximumAge),
          m_iPort(iPort),
          m_sTarget(std::move(sTarget))
    {
    }
    // The download lambda uses m_oMutex and m_sDownloaded through this. They are destroyed right
    // after this body, before the base destructor runs, so the threads must have ended here.
    ~PageBidi() override { ShutDownThreads(); }

    // These counters are atomic because download threads and the controller raise them while the
    // test thread reads them. This one counts downloads begun, including those that fail or are
    // stopped.
    std::atomic<int> m_iDownloads{0};
    std::atomic<int> m_iDownloadsAskedByOwner{0};
    // Counts how often the base asked for a payload, whether or not one was given or the registry
    // took it.
    std::atomic<int> m_iCacheWrites{0};
    int m_iApplied = 0;  // owner thread only
    int m_iAppliedFromCache = 0;
    bool m_bAppliedOffOwnerThread = false;
    std::string m_sApplied;
    std::string m_sCachedOnRead;

    // Returns a copy made under the lock, so the caller can go on using it while a later download
    // replaces the string.
    std::string Downloaded()
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return m_sDownloaded;
    }

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override
    {
        // Tells a download started directly inside Initialize from one started by the controller:
        // the first asks on the owner's thread, the second on the controller's. The tests read
        // this count instead of measuring time.
        if (std::this_thread::get_id() == m_oOwner)
            ++m_iDownloadsAskedByOwner;
        return StartDownload(
            [this]
            {
                ++m_iDownloads;
                std::string sBody;
                if (!HttpGet(m_iPort, m_sTarget, GetStopEvent(), sBody))
                    return false;
                // The lock is taken only after the page has arrived, so Downloaded() on another
                // thread never waits for the network.
                std::lock_guard<std::mutex> oLock(m_oMutex);
                m_sDownloaded = sBody;
                return true;
            });
    }
    bool UpdateDataModelWithBidiInfo() override
    {
        if (std::this_thread::get_id() != m_oOwner)
            m_bAppliedOffOwnerThread = true;
        const std::string s = Downloaded();
        // An empty string stands for "nothing downloaded yet". A page with an empty body would
        // look the same, so the routes used for hand-over have a non-empty body.
        if (s.empty())
            return false;
        ++m_iApplied;
        m_sApplied = s;
        return true;
    }
    bool UpdateDataModelWithCachedBidiInfo() override
    {
        ++m_iAppliedFromCache;
        return true;
    }
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override
    {
        ++m_iCacheWrites;
        const std::string s = Downloaded();
        oPayload.assign(s.begin(), s.end());
        return !s.empty();
    }
    // Accepts every payload, so IsCachedDataUnpacked depends only on whether the base could read
    // one.
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override
    {
        m_sCachedOnRead.assign(oPayload.begin(), oPayload.end());
        return true;
    }

private:
    const int m_iPort;
    const std::string m_sTarget;
    const std::thread::id m_oOwner = std::this_thread::get_id();
    std::mutex m_oMutex;
    std::string m_sDownloaded;
};

/// A device-data object whose download, which the caller waits for, records
/// the thread it ran on and answers as told (or throws).
class WaitedForBidi final : public ThreadedBidi
{
public:
    // Yes and No are returned as the download's answer. Throws leaves the download by an
    // exception, which the base has to turn into a failed download instead of passing it on to
    // Initialize.
    enum class Answer
    {
        Yes,
        No,
        Throws
    };

    explicit WaitedForBidi(Answer eAnswer)
        : ThreadedBidi(s_eEvent, DATA_MODEL_MODE_DETACHED, CVString(s_pszValueName),
                       s_dwCommonCacheSeed, 600),
          m_eAnswer(eAnswer)
    {
    }
    ~WaitedForBidi() override { ShutDownThreads(); }

    // Needs no lock: the tests read it only after Initialize has returned, and in the mode they
    // use Initialize waits until the download has ended.
    std::thread::id m_oRanOn;

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override
    {
        return RunDownloadOnConstructingThread(
            [this]
            {
                m_oRanOn = std::this_thread::get_id();
                if (m_eAnswer == Answer::Throws)
                    throw std::runtime_error("no answer");
                return m_eAnswer == Answer::Yes;
            });
    }
    bool UpdateDataModelWithBidiInfo() override { return false; }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    // Offers no payload, so these objects leave no cache behind and each start has to download.
    bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
    bool UnpackCachedDataBytes(const ByteBuffer&) override { return false; }

private:
    const Answer m_eAnswer;
};

class ThreadedBidiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ProductData::ResetStaticsForTesting();
        // A fatal failure inside a helper ends only that helper. The macro also ends SetUp, so no
        // printer is opened on a print system that was not seeded.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[port "Standard TCP/IP Port" "IP_127.0.0.1"]
[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="IP_127.0.0.1"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), 0u);
        m_poProduct = std::make_unique<ProductData>(m_hPrinter, CVString(),
                                                    ProductData::Unspecified, CVString());
        m_oServer.SetRoute("/status", fixtureprinter::Route{200, "status one"});
    }
    void TearDown() override
    {
        // The product data was built from the printer handle, so it goes before the handle is
        // closed.
        m_poProduct.reset();
        platform::ClosePrinter(m_hPrinter);
    }

    /// The page of the tests with its answer 100 ms late, so that a download
    /// still runs when the data model connects.
    void SetStatus(const std::string& sBody)
    {
        m_oServer.SetRoute("/status", fixtureprinter::Route{200, sBody, 100});
    }

    std::unique_ptr<PageBidi> NewBidi(_DataModelMode eMode, const std::string& sTarget = "/status",
                                      LONG lMaximumAge = 600)
    {
        return std::make_unique<PageBidi>(eMode, m_oServer.Port(), sTarget, lMaximumAge);
    }

    /// Writes "cached" as the cache of port `sPort`, dated `llAgeSeconds` ago.
    void WriteCache(const CVString& sPort, std::int64_t llAgeSeconds)
    {
        {
            // The writing object lives in a block of its own, so it is gone before the stored time
            // is changed. Its body "cached" differs from the "status ..." pages, which lets a test
            // tell a cached answer from a downloaded one.
            auto po = NewBidi(DATA_MODEL_MODE_DETACHED, "/cached");
            m_oServer.SetRoute("/cached", fixtureprinter::Route{200, "cached"});
            // A detached object in this mode downloads and caches on the calling thread whatever
            // cache exists, so the value is written when Initialize returns and the helper can be
            // used again for the same port.
            po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, sPort, m_poProduct.get(), false);
            ASSERT_EQ(po->m_iCacheWrites, 1);
        }
        ASSERT_TRUE(DateCache(sPort, llAgeSeconds));
    }

    /// Moves the time stored with the cached value of port `sPort`
    /// `llAgeSeconds` into the past.
    static bool DateCache(const CVString& sPort, std::int64_t llAgeSeconds)
    {
        // The leading backslash makes the comparison below match the whole last part of a key and
        // not just the end of a longer port name. The port name is used as given, so it must
        // contain no comma or backslash, which the base would cut or replace.
        const std::u16string sPortKey = u"\\" + std::u16string(sPort.GetView());
        platform::IRegistryStore& oStore = platform::IRegistryStore::Default();
        // A std::function rather than auto, because the lambda calls itself by name to go down
        // into the subkeys.
        std::function<bool(const std::u16string&)> fnVisit = [&](const std::u16string& sKey)
        {
            std::vector<std::u16string> vsKeys;
            std::vector<platform::RegistryValue> voValues;
            if (oStore.ListKey(sKey, vsKeys, voValues) != ERROR_SUCCESS)
                return false;
            for (platform::RegistryValue& oValue : voValues)
            {
                // The size tests come first: without them the subtraction in the compare, or the
                // one that finds the trailer, would wrap around for a short key or value.
                if (oValue.sName != s_pszValueName ||
                    oValue.vbData.size() < DataCache::s_cbTrailer ||
                    sKey.size() < sPortKey.size() ||
                    sKey.compare(sKey.size() - sPortKey.size(), sPortKey.size(), sPortKey) != 0)
                    continue;
                const auto iNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
                // Converts to the FILETIME scale: nanoseconds become 100 ns units, and the
                // constant moves the start from 1970 back to 1601. An age of 601 seconds subtracts
                // 6010000000 units; an age of -1 adds 10000000 and so gives a time one second
                // ahead.
                const std::uint64_t ullTime = static_cast<std::uint64_t>(
                    iNs / 100 + 116444736000000000ll - llAgeSeconds * 10000000ll);
                // The time fills the first eight bytes of the trailer, lowest byte first. Only
                // these are overwritten, so the payload and the rest of the trailer stay as
                // DataCache wrote them.
                const std::size_t iTime = oValue.vbData.size() - DataCache::s_cbTrailer;
                for (int i = 0; i < 8; ++i)
                    oValue.vbData[iTime + i] = static_cast<std::uint8_t>(ullTime >> (8 * i));
                return oStore.SetValue(sKey, oValue.sName, oValue.dwType, oValue.vbData) ==
                       ERROR_SUCCESS;
            }
            for (const std::u16string& sSub : vsKeys)
            {
                std::u16string sChild = sKey;
                sChild += u'\\';
                sChild += sSub;
                if (fnVisit(sChild))
                    return true;
            }
            return false;
        };
        // The second hive is walked only when the first held no matching value or the change
        // failed there.
        return fnVisit(u"HKEY_LOCAL_MACHINE") || fnVisit(u"HKEY_CURRENT_USER");
    }

    /// Dispatches the calling thread's messages until `fnDone` holds (or 10 s).
    static bool PumpUntil(const std::function<bool()>& fnDone)
    {
        const auto tEnd = std::chrono::steady_clock::now() + 10s;
        // The condition is tested before any message is taken, so a condition that already holds
        // dispatches nothing. The deadline is looked at once per round, and a condition or handler
        // that blocks can overrun it.
        while (!fnDone())
        {
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            MSG oMessage;
            // With a null window the queue of the whole calling thread is served. It must
            // therefore be the thread that constructed the object, or its 0x8000 message is never
            // seen.
            while (platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE))
                platform::DispatchMessage(&oMessage);
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    static constexpr const char16_t* s_pszPort = u"IP_127.0.0.1";

    fixtureprinter::TestHttpServer m_oServer;
    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
    // Serves both as the observers and as the feature services in the calls below. The objects
    // under test are locals of the test bodies, so they are gone before this member is.
    TestDataModel m_oModel;
};

// --- which path a start takes ------------------------------------------------------

TEST_F(ThreadedBidiTest, TerminationAndDataModelModesChooseTheCallersThreadTheControllerOrNothing)
{
    // For each termination mode, nine letters: data-model modes 0, 1 and 2,
    // each with no cache, a fresh cache and a stale one. S: downloaded on the
    // caller's thread inside Initialize; C: downloaded by the controller;
    // '-': no download.
    struct Case
    {
        _TerminationMode eMode;
        const char* pszExpected;
    };
    // The letters follow from the policies. Mode 3 always starts the controller, yet a detached
    // object refreshes a missing or stale cache on the caller's thread first: "SCS". Mode 2
    // downloads only without a fresh cache, so the non-blocking row is "C-C".
    const Case aCases[] = {
        {TERMINATION_MODE_DOWNLOAD_AND_CACHE,
         "SSS"
         "SSS"
         "CCC"},
        {TERMINATION_MODE_CACHE_ONLY,
         "---"
         "---"
         "---"},
        {TERMINATION_MODE_ONCE_WHEN_STALE,
         "SSS"
         "SSS"
         "C-C"},
        {TERMINATION_MODE_ONCE,
         "SCS"
         "CCC"
         "CCC"},
        {TERMINATION_MODE_BACKGROUND_CACHE,
         "SCS"
         "CCC"
         "CCC"},
        // Termination mode 5 of a detached object does not look at the age.
        {TERMINATION_MODE_PERIODIC,
         "SSS"
         "CCC"
         "CCC"},
    };
    const _DataModelMode aeModes[] = {DATA_MODEL_MODE_DETACHED, DATA_MODEL_MODE_ATTACHED,
                                      DATA_MODEL_MODE_NON_BLOCKING};
    for (const Case& oCase : aCases)
        for (int iModel = 0; iModel < 3; ++iModel)
            for (int iCache = 0; iCache < 3; ++iCache)
            {
                // For termination mode 2, data-model mode 2 and a fresh cache the index is 2 * 3 +
                // 1 = 7, which in "SSSSSSC-C" is '-'.
                const char chExpected = oCase.pszExpected[iModel * 3 + iCache];
                SCOPED_TRACE(testing::Message() << "termination mode " << oCase.eMode
                                                << ", data-model mode " << iModel << ", cache "
                                                << (iCache == 0   ? "none"
                                                    : iCache == 1 ? "fresh"
                                                                  : "stale"));
                // Each combination has a port, and so a cache, of its own.
                const CVString sPort(
                    std::u16string(u"IP_10.0.") +
                    std::u16string(1, static_cast<char16_t>(u'a' + oCase.eMode)) + u"." +
                    std::u16string(1, static_cast<char16_t>(u'a' + iModel * 3 + iCache)));
                // The ages lie on either side of the objects' maximum of 600 seconds. The port
                // name spells the combination: termination mode 2, data-model mode 1 and a stale
                // cache give "IP_10.0.c.f".
                if (iCache == 1)
                    WriteCache(sPort, 10);
                else if (iCache == 2)
                    WriteCache(sPort, 601);
                // A new object, separate from the one that wrote the cache, so its counters start
                // at zero.
                auto po = NewBidi(aeModes[iModel]);
                po->Initialize(oCase.eMode, sPort, m_poProduct.get(), false);
                // Read before the data model is connected, so it shows what Initialize alone did.
                // Both 'C' and '-' expect zero here; they are told apart further down.
                EXPECT_EQ(po->m_iDownloadsAskedByOwner > 0, chExpected == 'S');
                if (chExpected == 'S')
                {
                    EXPECT_EQ(po->m_iDownloads, 1) << "the download ended inside Initialize";
                    EXPECT_EQ(po->m_iCacheWrites, 1) << "and was cached";
                }
                // A stale cache is read and unpacked too; its age only decides whether a download
                // follows.
                EXPECT_EQ(po->IsCachedDataUnpacked(), iCache != 0);
                if (iCache != 0)
                {
                    EXPECT_EQ(po->m_sCachedOnRead, "cached");
                }
                // The controller's download, once the data model is there.
                po->UpdateDataModel(&m_oModel, &m_oModel, nullptr);
                if (chExpected == 'C')
                {
                    // Every controller caches its download, after handing it
                    // over where the object is attached and the mode hands over.
                    EXPECT_TRUE(PumpUntil([&] { return po->m_iCacheWrites > 0; }));
                    // Data-model mode 0 forces the after-download policy to 1, which only caches.
                    // Of the termination modes, 2, 3 and 5 have a policy that hands over (0 or 2),
                    // while 0 and 4 have 1 and 3. Because the hand-over comes before caching,
                    // m_sApplied is already set once the cache write has been seen.
                    const bool bHandsOver =
                        iModel != 0 && (oCase.eMode == TERMINATION_MODE_ONCE_WHEN_STALE ||
                                        oCase.eMode == TERMINATION_MODE_ONCE ||
                                        oCase.eMode == TERMINATION_MODE_PERIODIC);
                    if (bHandsOver)
                    {
                        EXPECT_EQ(po->m_sApplied, "status one");
                    }
                    EXPECT_FALSE(po->m_bAppliedOffOwnerThread);
                }
                if (chExpected == '-')
                {
                    // Checked after UpdateDataModel, so connecting the data model did not start a
                    // download either.
                    EXPECT_EQ(po->m_iDownloads, 0);
                }
                po.reset();
            }
}

TEST_F(ThreadedBidiTest, AStartWithoutPortOrWithoutProductDataTouchesNeitherDeviceNorCache)
{
    auto poNoPort = NewBidi(DATA_MODEL_MODE_DETACHED);
    poNoPort->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(), m_poProduct.get(), false);
    EXPECT_EQ(poNoPort->m_iDownloads, 0);
    // The start ends before the registry key is formed, since AllowEmptyPortCaseToExecute keeps
    // its default of false.
    EXPECT_TRUE(poNoPort->GetRegistryKey().IsEmpty());

    auto poNoProduct = NewBidi(DATA_MODEL_MODE_DETACHED);
    poNoProduct->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(u"IP_1.2.3.4,2"), nullptr,
                            false);
    // The port name is cut at its comma, so ",2" is missing from the key. The download still
    // succeeds because PageBidi connects to the test server's own port number and not to the
    // address in the port name.
    EXPECT_EQ(poNoProduct->GetRegistryKey(), CVString(u"PrinterPorts\\IP_1.2.3.4"));
    EXPECT_EQ(poNoProduct->m_iDownloads, 1);
    EXPECT_EQ(poNoProduct->m_iCacheWrites, 0) << "no printer handle, no cache";

    // A second start after a download does nothing.
    poNoProduct->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(u"IP_1.2.3.4"), nullptr,
                            true);
    EXPECT_EQ(poNoProduct->m_iDownloads, 1);
    // The second call passed true, and the object keeps that flag although it starts no download.
    EXPECT_TRUE(poNoProduct->IsShortTimeout());
}

// --- the cache age ------------------------------------------------------------------

TEST_F(ThreadedBidiTest, ACacheIsFreshBelowItsMaximumAgeAndStaleFromItOrInTheFuture)
{
    struct Case
    {
        std::int64_t llAge;
        LONG lMaximum;
        bool bFresh;
    };
    // An age of 599 is below 600 and fresh, while 600 itself is already stale. A time one second
    // ahead is stale as well. A maximum of -1 skips the age altogether, so even a time far in the
    // future counts as fresh. The cases 599 and -1 rely on Initialize reading the cache within a
    // second of its dating.
    const Case aCases[] = {
        {599, 600, true}, {600, 600, false},   {100000, -1, true},
        {-1, 600, false}, {-100000, -1, true},
    };
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << "age " << oCase.llAge << ", maximum " << oCase.lMaximum);
        WriteCache(CVString(s_pszPort), oCase.llAge);
        // Termination mode 3, detached: a stale cache is refreshed at once.
        auto po = NewBidi(DATA_MODEL_MODE_DETACHED, "/status", oCase.lMaximum);
        po->Initialize(TERMINATION_MODE_ONCE, CVString(s_pszPort), m_poProduct.get(), false);
        // The flag describes the cache that was read: it is still set here after the refresh
        // inside Initialize.
        EXPECT_EQ(po->IsStale(), !oCase.bFresh);
        // Counts the owner's requests and not m_iDownloads, because with a fresh cache this mode
        // still starts a controller that may already have begun a download of its own.
        EXPECT_EQ(po->m_iDownloadsAskedByOwner, oCase.bFresh ? 0 : 1);
    }
}

// --- hand-over ----------------------------------------------------------------------

TEST_F(ThreadedBidiTest, BackgroundResultsArriveOnlyWhileTheOwnerPumpsAndArePostedOnce)
{
    auto po = NewBidi(DATA_MODEL_MODE_ATTACHED);
    SetStatus("status one");
    // A pause of a minute keeps a second cycle, and so a second post, out of the test.
    po->SetRefreshRate(60000);
    po->InitializeWithDataModel(TERMINATION_MODE_PERIODIC, CVString(s_pszPort), m_poProduct.get(),
                                &m_oModel, &m_oModel, nullptr);
    ASSERT_TRUE(po->IsControllerRunning());
    // The controller re-posts every 500 ms; without pumping nothing is applied
    // and the repeats merge into the one message in the queue.
    for (int i = 0; i < 1000 && po->Downloaded().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    // Long enough for at least two repeats, due 500 and 1000 ms after the first post, so a queue
    // that did not merge them would hold several messages.
    std::this_thread::sleep_for(1300ms);
    EXPECT_EQ(po->m_iApplied, 0);
    int iPosts = 0;
    MSG oMessage;
    // Takes the messages by hand instead of through PumpUntil so that they can be counted before
    // they are dispatched.
    while (platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE))
    {
        if (oMessage.message == kMessageOnlyWindowEventMessage)
        {
            ++iPosts;
            EXPECT_EQ(oMessage.lParam, static_cast<LPARAM>(s_eEvent));
        }
        platform::DispatchMessage(&oMessage);
    }
    EXPECT_EQ(iPosts, 1);
    EXPECT_EQ(po->m_iApplied, 1) << "the message, dispatched, applied the result";
    EXPECT_EQ(po->m_sApplied, "status one");
    EXPECT_FALSE(po->m_bAppliedOffOwnerThread);
    // The controller caches only after the data model has taken the result, so the write can
    // follow the dispatch above by a moment.
    EXPECT_TRUE(PumpUntil([&] { return po->m_iCacheWrites == 1; }));
}

TEST_F(ThreadedBidiTest, UpdateNowAppliesADownloadThatStartedAfterTheRequest)
{
    auto po = NewBidi(DATA_MODEL_MODE_ATTACHED);
    SetStatus("status one");
    po->SetRefreshRate(60000);
    po->InitializeWithDataModel(TERMINATION_MODE_PERIODIC, CVString(s_pszPort), m_poProduct.get(),
                                &m_oModel, &m_oModel, nullptr);
    // Waiting for the cache write as well as the hand-over makes sure the first cycle is finished
    // and the controller is in its pause of a minute.
    ASSERT_TRUE(PumpUntil([&] { return po->m_iApplied == 1 && po->m_iCacheWrites == 1; }));
    SetStatus("status two");
    po->UpdateImmediately();
    // No messages are pumped between the request and this check: UpdateImmediately waits for the
    // new download and applies it itself on the calling thread. The count of 2 shows that the
    // request cut the pause short.
    EXPECT_EQ(po->m_sApplied, "status two");
    EXPECT_EQ(po->m_iDownloads, 2);
    EXPECT_FALSE(po->m_bAppliedOffOwnerThread);
    // An object without a running controller does nothing.
    auto poCacheOnly = NewBidi(DATA_MODEL_MODE_ATTACHED);
    // This mode has download policy 0, so no controller exists that could take the request.
    poCacheOnly->Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(s_pszPort), m_poProduct.get(),
                            false);
    poCacheOnly->UpdateImmediately();
    EXPECT_EQ(poCacheOnly->m_iDownloads, 0);
}

TEST_F(ThreadedBidiTest, ARefreshRateOfZeroStartsTheNextDownloadAtOnce)
{
    auto po = NewBidi(DATA_MODEL_MODE_ATTACHED);
    po->SetRefreshRate(0);
    po->InitializeWithDataModel(TERMINATION_MODE_PERIODIC, CVString(s_pszPort), m_poProduct.get(),
                                &m_oModel, &m_oModel, nullptr);
    // Without a pause between the cycles each download follows the one
    // before as soon as the data model has taken its result: three within a
    // second and a half, where a pause of seconds would allow one.
    const auto tEnd = std::chrono::steady_clock::now() + 1500ms;
    // The condition also becomes true at the deadline, so the loop ends after 1.5 seconds at the
    // latest and the expectation below judges the count. Pumping is needed because each cycle
    // waits until its result has been taken.
    PumpUntil([&] { return po->m_iDownloads >= 3 || std::chrono::steady_clock::now() > tEnd; });
    EXPECT_GE(po->m_iDownloads, 3);
}

TEST_F(ThreadedBidiTest, AnEventDeliveredByTheDataModelAppliesOnceAndShutDownStopsTheController)
{
    auto po = NewBidi(DATA_MODEL_MODE_ATTACHED);
    SetStatus("status one");
    po->SetRefreshRate(60000);
    po->InitializeWithDataModel(TERMINATION_MODE_PERIODIC, CVString(s_pszPort), m_poProduct.get(),
                                &m_oModel, &m_oModel, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return po->m_iApplied == 1; }));
    // The object hears this event because connecting to the data model registered it. The
    // controller has stopped by the time ProcessEvent returns, although its pause had up to a
    // minute to run.
    m_oModel.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS)));
    EXPECT_FALSE(po->IsControllerRunning());
    // Shutting down ends the threads but keeps the window, which lasts as long as the object.
    EXPECT_GE(ThreadedBidi::GetWindowClassUsers(), 1);
}

TEST_F(ThreadedBidiTest, ADownloadTheCallerWaitsForRunsOnTheConstructingThreadOnly)
{
    using Answer = WaitedForBidi::Answer;
    const struct
    {
        Answer eAnswer;
        bool bStartElsewhere;  // Initialize on a thread other than the constructing one
        bool bSuccess;
    } aCases[] = {
        {Answer::Yes, false, true}, {Answer::No, false, false},    {Answer::Throws, false, false},
        {Answer::Yes, true, true},  {Answer::Throws, true, false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << "answer " << static_cast<int>(oCase.eAnswer)
                                        << (oCase.bStartElsewhere ? ", started elsewhere" : ""));
        // Constructed on the test thread in every case, so bStartElsewhere changes only the thread
        // that calls Initialize.
        WaitedForBidi oBidi(oCase.eAnswer);
        std::thread::id oStarter = std::this_thread::get_id();
        const auto fnStart = [&]
        {
            oStarter = std::this_thread::get_id();
            oBidi.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                             m_poProduct.get(), false);
        };
        if (oCase.bStartElsewhere)
            std::thread(fnStart).join();
        else
            fnStart();
        EXPECT_EQ(oBidi.GetBidiSuccessStatus(), oCase.bSuccess) << "answered inside Initialize";
        if (oCase.bStartElsewhere)
        {
            // Away from the constructing thread the download must get a thread of its own. It may
            // run neither on the starter nor on the constructing thread, hence the two
            // comparisons.
            EXPECT_NE(oBidi.m_oRanOn, oStarter) << "a thread of its own";
            EXPECT_NE(oBidi.m_oRanOn, std::this_thread::get_id());
        }
        else
        {
            EXPECT_EQ(oBidi.m_oRanOn, std::this_thread::get_id());
        }
        // Started once: a second start does nothing.
        oBidi.m_oRanOn = std::thread::id();
        // The field was reset to the identifier that stands for no thread, so a second download
        // would show by overwriting it. This call comes from the constructing thread even where
        // the first one did not.
        oBidi.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                         m_poProduct.get(), false);
        EXPECT_EQ(oBidi.m_oRanOn, std::thread::id());
    }
}

// --- shutdown ----------------------------------------------------------------------

TEST_F(ThreadedBidiTest, ShutDownResetsAStopSetBeforeItStartedOrAfterAnEarlierShutDown)
{
    const EventNotification oShutDown{EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS)};
    for (const bool bStarted : {false, true})
    {
        SCOPED_TRACE(bStarted ? "after a download" : "never started");
        auto po = NewBidi(DATA_MODEL_MODE_DETACHED);
        if (bStarted)
            po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                           m_poProduct.get(), false);
        // The handle is fetched once and used in both rounds, because a shutdown resets the event
        // and does not replace it.
        HANDLE hStop = po->GetStopEvent();
        // The first round stops an object that has not been shut down yet, the second one that
        // has; both must leave the event ready for a new start.
        for (int iRound = 0; iRound < 2; ++iRound)
        {
            po->SignalStopEvent();
            // The event is a manual-reset one, so this test does not clear it and the change seen
            // below comes from the shutdown.
            EXPECT_EQ(platform::WaitForEvents(1, &hStop, 0), WAIT_OBJECT_0);
            // Handed over directly, since this object was never connected to a data model and so
            // is not registered for the event.
            po->ProcessNotification(oShutDown, 0);
            EXPECT_EQ(platform::WaitForEvents(1, &hStop, 0), WAIT_TIMEOUT) << "round " << iRound;
        }
    }
}

TEST_F(ThreadedBidiTest, ShutdownReturnsWhileThePrinterStallsAPage)
{
    // The page's headers come and then nothing: the download ends at the
    // stop event. CTest's time-out catches a hang.
    const int iUsers = ThreadedBidi::GetWindowClassUsers();
    {
        auto po = NewBidi(DATA_MODEL_MODE_ATTACHED, "/stall");
        po->InitializeWithDataModel(TERMINATION_MODE_PERIODIC, CVString(s_pszPort),
                                    m_poProduct.get(), &m_oModel, &m_oModel, nullptr);
        // The request has reached the server, so the download is under way when the object is
        // destroyed at the end of the block.
        ASSERT_TRUE(PumpUntil([&] { return !m_oServer.Requests().empty(); }));
        EXPECT_EQ(ThreadedBidi::GetWindowClassUsers(), iUsers + 1);
    }
    // Compared with the count taken at the start and not with zero, so windows of other objects in
    // the process do not matter.
    EXPECT_EQ(ThreadedBidi::GetWindowClassUsers(), iUsers);
    {
        // Detached and stale: the download runs inside Initialize; another
        // thread's stop ends it there.
        auto po = NewBidi(DATA_MODEL_MODE_DETACHED, "/stall");
        // The server still lists the requests of the first half, so the stopper waits for one more
        // than these.
        const std::size_t nBefore = m_oServer.Requests().size();
        std::thread oStopper(
            [&]
            {
                while (m_oServer.Requests().size() <= nBefore)
                    std::this_thread::sleep_for(5ms);
                // This is the one public operation that may be called from a thread other than the
                // owner's, which is busy inside Initialize at this moment.
                po->SignalStopEvent();
            });
        po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort), m_poProduct.get(),
                       false);
        // Joined before the block ends, because the thread uses po and nBefore by reference.
        oStopper.join();
        // A stopped download counts as failed, and the base asks for a payload only after a
        // successful one.
        EXPECT_EQ(po->m_iCacheWrites, 0);
    }
}

}  // namespace
