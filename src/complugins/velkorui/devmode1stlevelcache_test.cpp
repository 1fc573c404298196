// Tests of the first level of the merged-DEVMODE caches: the DEVMODE hash, the
// in-memory store's eviction, keys and hits, the invalidation through the
// counter, the device settings and the install time (also across processes),
// the colour-group check, and the spooler's copy that never writes past the
// caller's DEVMODE.
#include "complugins/velkorui/devmode1stlevelcache.h"

#include "complugins/velkorui/devmodecache_testsupport.h"
#include "environment/colorprinting.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{

using namespace devmodecachetest;

// The low byte, the high byte and a fixed 7, so different numbers give different key bytes up to
// 65535: 101 gives {101, 0, 7} and 258 gives {2, 1, 7}.
ByteBuffer Key(int i)
{
    return ByteBuffer{static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 7};
}

TEST(ComputeDevmodeCacheHashTest, OnlyADevmodeWithAValidBlockHasAKey)
{
    ByteBuffer oMerged = MakeMergedDevmode(u"app.exe");
    const DWORD dwHash = ComputeDevmodeCacheHash(AsConstDevmode(oMerged), Size(oMerged));
    EXPECT_NE(dwHash, 0u);
    EXPECT_EQ(ComputeDevmodeCacheHash(AsConstDevmode(oMerged), Size(oMerged)), dwHash);

    // 220 zeroed bytes with just dmSize set: dmDriverExtra stays 0, so there is no private area in
    // which a block could be found.
    ByteBuffer oPublicOnly(220, 0);
    vdevmodetest::AsDevmode(oPublicOnly)->dmSize = 220;
    ByteBuffer oBadSignature = oMerged;
    // One flipped bit in the block is enough to lose the key. It is made in a copy because the
    // last case below still needs the intact DEVMODE.
    vdevmodetest::BlockOf(oBadSignature)[4] ^= 1;
    const struct
    {
        const char* pszCase;
        const DEVMODEW* poDevmode;
        DWORD cb;
    } aCases[] = {
        {"no DEVMODE", nullptr, 0},
        {"no private area", AsConstDevmode(oPublicOnly), Size(oPublicOnly)},
        {"a block with a wrong signature", AsConstDevmode(oBadSignature), Size(oBadSignature)},
        {"fewer bytes held than the block needs", AsConstDevmode(oMerged), Size(oMerged) - 1},
    };
    for (const auto& o : aCases)
        EXPECT_EQ(ComputeDevmodeCacheHash(o.poDevmode, o.cb), 0u) << o.pszCase;
}

TEST(ComputeDevmodeCacheHashTest, PublicFieldsAndEntriesChangeTheKey)
{
    // Each variant differs from the base in one argument, so each inequality tests one input of
    // the hash by itself: a public field for the first, the block's entries for the second.
    ByteBuffer oMerged = MakeMergedDevmode(u"app.exe");
    const DWORD dwHash = ComputeDevmodeCacheHash(AsConstDevmode(oMerged), Size(oMerged));
    ByteBuffer oOtherPaper = MakeMergedDevmode(u"app.exe", 1);
    ByteBuffer oOtherEntries = MakeMergedDevmode(u"other.exe");
    EXPECT_NE(ComputeDevmodeCacheHash(AsConstDevmode(oOtherPaper), Size(oOtherPaper)), dwHash);
    EXPECT_NE(ComputeDevmodeCacheHash(AsConstDevmode(oOtherEntries), Size(oOtherEntries)), dwHash);
}

// Drives the process-wide store directly, without a printer or registry. The members are public
// because the case table's lambdas reach them through an InMemoryCacheTest reference, which
// protected access would refuse inside a TEST_F body. The store outlives each test, so it is reset
// both before and after.
class InMemoryCacheTest : public testing::Test
{
public:
    void SetUp() override { Cache().ResetForTesting(); }
    void TearDown() override { Cache().ResetForTesting(); }
    static DevmodeInMemoryCache& Cache() { return DevmodeInMemoryCache::GetInstance(); }

    /// The hashes 1 to n, each under its own key bytes.
    void Fill(int n)
    {
        for (int i = 1; i <= n; ++i)
            Cache().Store(m_sBucket, m_oStamp, static_cast<DWORD>(i), Key(i), ByteBuffer{1, 2});
    }
    // A hit is not neutral: it raises the entry's hit count and refreshes its last use, so a read
    // changes which entries a later cut removes. Use Missing to look without that effect.
    bool Read(int i)
    {
        ByteBuffer oOut;
        return Cache().Lookup(m_sBucket, m_oStamp, static_cast<DWORD>(i), Key(i), oOut);
    }
    std::set<DWORD> Missing(int n)
    {
        // Works on a copy of the entries instead of calling Lookup, so that checking what is left
        // does not alter the ratings.
        const auto mEntries = Cache().GetEntriesForTesting(m_sBucket);
        std::set<DWORD> s;
        for (int i = 1; i <= n; ++i)
            if (!mEntries.contains(static_cast<DWORD>(i)))
                s.insert(static_cast<DWORD>(i));
        return s;
    }

    CVString m_sBucket = u"user\\printer\\MergedDms\\1stLevel";
    // Stays at its zero defaults throughout a test. Passing another stamp to Store or Lookup would
    // empty the bucket and spoil the counts.
    Devmode1stLevelStamp m_oStamp;
};

// Both ends are included: Range(1, 20) holds twenty hashes, the size of one cut.
std::set<DWORD> Range(DWORD dwFirst, DWORD dwLast)
{
    std::set<DWORD> s;
    for (DWORD dw = dwFirst; dw <= dwLast; ++dw)
        s.insert(dw);
    return s;
}

// Worked with the Bucket weights (4 a hit, -1 a tick of age, -3 a tick idle) at clock 100: unread
// entry 1 rates -100 - 300 = -400 and entry 20 rates -81 - 243 = -324, so 1 to 20 go. Read once at
// clock 100, entry 1 rates 4 - 100 - 0 = -96, far above unread entry 30 at -71 - 213 = -284, so 11
// to 30 go instead.
TEST_F(InMemoryCacheTest, The101stStoreEvictsTheTwentyTheRatingNames)
{
    // Each case fills 100 entries (hashes 1 to 100, clock 0 to 99), reads some
    // of them, then stores hash 101: the 20 with the lowest rating go.
    const struct
    {
        const char* pszCase;
        std::function<void(InMemoryCacheTest&)> fnBefore;
        std::set<DWORD> sEvicted;
    } aCases[] = {
        {"nothing read: the oldest twenty", [](InMemoryCacheTest&) {}, Range(1, 20)},
        {"the ten oldest read once: the next twenty",
         [](InMemoryCacheTest& o)
         {
             for (int i = 1; i <= 10; ++i)
                 EXPECT_TRUE(o.Read(i));
         },
         Range(11, 30)},
        {"entry 1 stored again: it counts a read",
         [](InMemoryCacheTest& o)
         { Cache().Store(o.m_sBucket, o.m_oStamp, 1, Key(1), ByteBuffer{3}); },
         Range(2, 21)},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Cache().ResetForTesting();
        Fill(100);
        oCase.fnBefore(*this);
        // The bound is reached but not passed: 100 entries may stay, and storing hash 1 again
        // replaces an entry instead of adding one. The next store must be the one that cuts.
        EXPECT_TRUE(Missing(100).empty());
        Cache().Store(m_sBucket, m_oStamp, 101, Key(101), ByteBuffer{9});
        EXPECT_EQ(Missing(100), oCase.sEvicted);
        EXPECT_TRUE(Cache().GetEntriesForTesting(m_sBucket).contains(101)) << "the new one stays";
        // 100 entries less the 20 evicted, plus the new one.
        EXPECT_EQ(Cache().GetEntriesForTesting(m_sBucket).size(), 81u);
    }
}

TEST_F(InMemoryCacheTest, EntriesStoredAfterACutHoldOnlyTheirOwnBytesAndCounts)
{
    // Every entry read three times: the cut removes the oldest twenty, each
    // with hits and longer bytes; the nineteen stores after it (up to the
    // bound again) must start from nothing of theirs.
    Fill(100);
    // Reads do not move the clock, so afterwards all entries share 3 hits and last use 100. Age
    // alone is left to rank them, which makes the oldest twenty the ones to go.
    for (int iRound = 0; iRound < 3; ++iRound)
        for (int i = 1; i <= 100; ++i)
            ASSERT_TRUE(Read(i));
    Cache().Store(m_sBucket, m_oStamp, 101, Key(101), ByteBuffer{9});
    const std::set<DWORD> sCut = Missing(100);
    ASSERT_EQ(sCut.size(), 20u);
    // The cut left 81 entries, and 19 more bring the bucket back to exactly 100, so no second cut
    // disturbs the check. The 20 removed entries may serve as spare nodes for these stores.
    for (int i = 102; i <= 120; ++i)
        Cache().Store(m_sBucket, m_oStamp, static_cast<DWORD>(i), Key(i),
                      ByteBuffer{static_cast<BYTE>(i)});
    // Copied before the lookups in the loop below, which count hits; the expected 0 hits holds for
    // this copy and not for the live entries afterwards.
    const auto mEntries = Cache().GetEntriesForTesting(m_sBucket);
    EXPECT_EQ(mEntries.size(), 100u);
    for (int i = 102; i <= 120; ++i)
    {
        SCOPED_TRACE(i);
        const auto& oEntry = mEntries.at(static_cast<DWORD>(i));
        EXPECT_EQ(oEntry.oBytes, ByteBuffer{static_cast<BYTE>(i)});
        EXPECT_EQ(oEntry.oKey, Key(i));
        EXPECT_EQ(oEntry.iHits, 0);
        EXPECT_EQ(oEntry.iCreated, i - 1);
        EXPECT_EQ(oEntry.iLastUsed, i - 1);
        ByteBuffer oOut;
        EXPECT_TRUE(Cache().Lookup(m_sBucket, m_oStamp, static_cast<DWORD>(i), Key(i), oOut));
        EXPECT_EQ(oOut, ByteBuffer{static_cast<BYTE>(i)});
    }
    // The cut entries may still exist as spare nodes, but their old hash and key must no longer
    // find them.
    for (DWORD dw : sCut)
        EXPECT_FALSE(Read(static_cast<int>(dw))) << dw;
}

// Clock trace: hash 5 is created at 0 and hash 6 at 1, which leaves the clock at 2. The second
// store of 5 sets its last use to 2 without a tick, so hash 7 is created at 2 and not at 3.
TEST_F(InMemoryCacheTest, StoringAHashTwiceReplacesTheBytesAndCountsAHit)
{
    Cache().Store(m_sBucket, m_oStamp, 5, Key(5), ByteBuffer{1});
    Cache().Store(m_sBucket, m_oStamp, 6, Key(6), ByteBuffer{1});
    Cache().Store(m_sBucket, m_oStamp, 5, Key(5), ByteBuffer{2, 2});
    const auto mEntries = Cache().GetEntriesForTesting(m_sBucket);
    ASSERT_EQ(mEntries.size(), 2u);
    const auto& oEntry = mEntries.at(5);
    EXPECT_EQ(oEntry.oBytes, (ByteBuffer{2, 2}));
    EXPECT_EQ(oEntry.iHits, 1);
    EXPECT_EQ(oEntry.iCreated, 0);
    EXPECT_EQ(oEntry.iLastUsed, 2) << "the clock counts inserts only";
    Cache().Store(m_sBucket, m_oStamp, 7, Key(7), ByteBuffer{1});
    EXPECT_EQ(Cache().GetEntriesForTesting(m_sBucket).at(7).iCreated, 2);
}

TEST_F(InMemoryCacheTest, KeyZeroAndCollisionsNeverHit)
{
    Cache().Store(m_sBucket, m_oStamp, 0, Key(0), ByteBuffer{1});
    EXPECT_TRUE(Cache().GetEntriesForTesting(m_sBucket).empty()) << "0 is no key";
    ByteBuffer oOut;
    EXPECT_FALSE(Cache().Lookup(m_sBucket, m_oStamp, 0, Key(0), oOut));

    // Hash 42 with the key bytes of 1, then asked for with those of 2, stands for two DEVMODEs
    // whose 32-bit hashes collide. Without the comparison of key bytes the second would receive
    // the merge made for the first.
    Cache().Store(m_sBucket, m_oStamp, 42, Key(1), ByteBuffer{1, 2, 3});
    EXPECT_FALSE(Cache().Lookup(m_sBucket, m_oStamp, 42, Key(2), oOut))
        << "the same hash of other bytes is a miss";
    EXPECT_TRUE(oOut.empty());
    EXPECT_TRUE(Cache().Lookup(m_sBucket, m_oStamp, 42, Key(1), oOut));
    EXPECT_EQ(oOut, (ByteBuffer{1, 2, 3}));
    EXPECT_FALSE(Cache().Lookup(u"another bucket", m_oStamp, 42, Key(1), oOut));
}

// Each case moves one member of the stamp away from zero, so a comparison that left out that
// member would fail its own case.
TEST_F(InMemoryCacheTest, AMovedStampEmptiesTheBucketOnce)
{
    const struct
    {
        const char* pszCase;
        Devmode1stLevelStamp oNew;
    } aCases[] = {
        {"counter", {1, 0, 0}},
        {"device settings", {0, 5, 0}},
        {"install time", {0, 0, 9}},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Cache().ResetForTesting();
        Cache().Store(m_sBucket, m_oStamp, 3, Key(3), ByteBuffer{1});
        ByteBuffer oOut;
        EXPECT_FALSE(Cache().Lookup(m_sBucket, oCase.oNew, 3, Key(3), oOut));
        // The lookup before has already made the bucket remember the new stamp, so this store and
        // the next lookup must not empty it again. The byte 2 in place of 1 shows that the hit is
        // the new entry.
        Cache().Store(m_sBucket, oCase.oNew, 3, Key(3), ByteBuffer{2});
        EXPECT_TRUE(Cache().Lookup(m_sBucket, oCase.oNew, 3, Key(3), oOut));
        EXPECT_EQ(oOut, ByteBuffer{2});
    }
}

TEST(CopyCachedDevmodeTest, OnlyABufferOfTheCallersOwnLengthIsCopied)
{
    ByteBuffer oCaller = MakeMergedDevmode(u"caller.exe");
    const std::size_t cbOwn = oCaller.size();
    const struct
    {
        const char* pszCase;
        std::size_t cbCached;
        bool fCopied;
    } aCases[] = {
        {"the same length", cbOwn, true},
        {"longer", cbOwn + 300, false},
        {"shorter", cbOwn - 1, false},
        {"empty", 0, false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The caller's DEVMODE in a heap block of exactly its own size, so a
        // write past it is caught by the address checker.
        auto pbOut = std::make_unique<BYTE[]>(cbOwn);
        // The copy takes the expected length from the caller's own dmSize and dmDriverExtra, so
        // the output must already hold a real DEVMODE.
        std::memcpy(pbOut.get(), oCaller.data(), cbOwn);
        // The filler 0xAB marks copied bytes, while the first 220 come from the caller, so that
        // the cached DEVMODE claims the caller's sizes and just the buffer's length differs
        // between the cases.
        ByteBuffer oCached(oCase.cbCached, 0xAB);
        if (oCase.cbCached >= 220)
            std::memcpy(oCached.data(), oCaller.data(), 220);
        EXPECT_EQ(Devmode1stLevelCache::CopyCachedDevmode(
                      oCached, reinterpret_cast<DEVMODEW*>(pbOut.get()), static_cast<DWORD>(cbOwn)),
                  oCase.fCopied);
        EXPECT_EQ(pbOut[cbOwn - 1], oCase.fCopied ? 0xAB : oCaller[cbOwn - 1]);
    }
    // A DEVMODE that claims more than the bytes held is not written either.
    auto pbShort = std::make_unique<BYTE[]>(cbOwn - 10);
    // The cached length equals what this DEVMODE claims, so the first condition holds and the
    // refusal must come from the count of bytes held, which is 10 short.
    std::memcpy(pbShort.get(), oCaller.data(), cbOwn - 10);
    EXPECT_FALSE(Devmode1stLevelCache::CopyCachedDevmode(
        oCaller, reinterpret_cast<DEVMODEW*>(pbShort.get()), static_cast<DWORD>(cbOwn - 10)));
}

// Goes through the front object with a printer and the registry. Each Hit and Store builds a new
// Devmode1stLevelCache, as a merge request does, so the constructor's validity check runs each
// time and sees registry changes made between two calls.
class FirstLevelTest : public PrinterFixture
{
protected:
    /// A merge's first-level round: a hit answers the stored bytes.
    bool Hit(const ByteBuffer& oIncoming, ByteBuffer* poOut = nullptr)
    {
        Devmode1stLevelCache oCache(m_hPrinter);
        ByteBuffer oOut;
        oCache.TryToGetMergedDevmodeFrom1stLevelCache(
            ComputeDevmodeCacheHash(AsConstDevmode(oIncoming), Size(oIncoming)),
            AsConstDevmode(oIncoming), Size(oIncoming), oOut);
        if (poOut)
            *poOut = oOut;
        return !oOut.empty();
    }
    void Store(const ByteBuffer& oIncoming, const ByteBuffer& oMerged)
    {
        Devmode1stLevelCache oCache(m_hPrinter);
        oCache.WriteDevmodeToCache(
            ComputeDevmodeCacheHash(AsConstDevmode(oIncoming), Size(oIncoming)),
            AsConstDevmode(oIncoming), Size(oIncoming), AsConstDevmode(oMerged), Size(oMerged));
    }

    // The two differ in their entries, so a hit that handed back the incoming DEVMODE instead of
    // the merge would be noticed.
    ByteBuffer m_oIncoming = MakeMergedDevmode(u"in.exe");
    ByteBuffer m_oMerged = MakeMergedDevmode(u"merged.exe");
};

TEST_F(FirstLevelTest, AStoredMergeHitsUntilTheCounterIsRaised)
{
    EXPECT_FALSE(Hit(m_oIncoming));
    Store(m_oIncoming, m_oMerged);
    ByteBuffer oOut;
    ASSERT_TRUE(Hit(m_oIncoming, &oOut));
    EXPECT_EQ(oOut, m_oMerged);

    Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
    EXPECT_FALSE(Hit(m_oIncoming));
    EXPECT_EQ(ReadUserValue(u"1stLevelDmMemCacheDirty", false), 1) << "readers leave it";
    // The bucket now remembers counter 1, so a new merge can be stored and hit although the
    // counter was never set back. The next invalidation takes it from 1 to 2.
    Store(m_oIncoming, m_oMerged);
    EXPECT_TRUE(Hit(m_oIncoming));
    Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(m_hPrinter);
    EXPECT_EQ(ReadUserValue(u"1stLevelDmMemCacheDirty", false), 2);
    EXPECT_FALSE(Hit(m_oIncoming));
}

TEST_F(FirstLevelTest, ADevmodeWithoutEntriesIsNotStored)
{
    ByteBuffer oEmpty = vdevmodetest::MakeDevmode();
    Store(m_oIncoming, oEmpty);
    EXPECT_FALSE(Hit(m_oIncoming));
    Devmode1stLevelCache oCache(m_hPrinter);
    // The hash is 1 and not 0, so the refusal has to come from the missing DEVMODEs and not from
    // the rule that 0 is no key.
    oCache.WriteDevmodeToCache(1, nullptr, 0, nullptr, 0);
    EXPECT_TRUE(
        DevmodeInMemoryCache::GetInstance().GetEntriesForTesting(oCache.GetBucketKey()).empty());
}

// ReadUserValue gives -1 for a missing value; its flag chooses the MergedDms subkey (true) or the
// per-printer key above it (false). The first run finds nothing recorded and so has no change to
// report. A later change records the new value and also raises the counter, through which other
// processes learn of it.
TEST_F(FirstLevelTest, DeviceSettingsAndInstallTimeChangesEmptyTheBucket)
{
    SetDeviceSettings(720, 1);
    SetInstallTime(100);
    Store(m_oIncoming, m_oMerged);
    EXPECT_NE(ReadUserValue(u"L1CacheDevSettingsHash", true), -1) << "the first run records";
    EXPECT_EQ(ReadUserValue(u"L1CacheDriverInstallTimeLo", true), 100);
    EXPECT_EQ(ReadUserValue(u"1stLevelDmMemCacheDirty", false), -1) << "and invalidates nothing";
    ASSERT_TRUE(Hit(m_oIncoming));

    SetDeviceSettings(720, 2);
    EXPECT_FALSE(Hit(m_oIncoming));
    EXPECT_EQ(ReadUserValue(u"1stLevelDmMemCacheDirty", false), 1) << "other processes are told";
    Store(m_oIncoming, m_oMerged);
    ASSERT_TRUE(Hit(m_oIncoming));

    SetInstallTime(200);
    EXPECT_FALSE(Hit(m_oIncoming));
    EXPECT_EQ(ReadUserValue(u"L1CacheDriverInstallTimeLo", true), 200);
}

// Each process has its own copy of the store, so the registry counter is the one thing that links
// them. The order matters: both readers must have hit before the writer starts, and they look
// again after it has ended.
TEST_F(FirstLevelTest, ACounterRaisedByAThirdProcessClearsTheBucketsOfBothReaders)
{
    Store(m_oIncoming, m_oMerged);
    ASSERT_TRUE(Hit(m_oIncoming));
    // Two readers inherit the stored merge; each says whether it hits before
    // and after a third process raises the counter.
    Signal oReady1, oReady2, oGo1, oGo2;
    auto Reader = [&](const Signal& oReady, const Signal& oGo)
    {
        return [&, this]
        {
            const bool fBefore = Hit(m_oIncoming);
            oReady.Raise();
            if (!oGo.Wait())
                return false;
            // The child succeeds if it hit before the counter moved and missed afterwards; without
            // the first part, a reader that never held the merge would pass too.
            return fBefore && !Hit(m_oIncoming);
        };
    };
    const pid_t pid1 = StartChild(Reader(oReady1, oGo1));
    const pid_t pid2 = StartChild(Reader(oReady2, oGo2));
    ASSERT_TRUE(oReady1.Wait());
    ASSERT_TRUE(oReady2.Wait());
    const pid_t pidWriter = StartChild(
        [this]
        {
            Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
            return true;
        });
    EXPECT_EQ(WaitChild(pidWriter), 0);
    oGo1.Raise();
    oGo2.Raise();
    EXPECT_EQ(WaitChild(pid1), 0) << "the first reader dropped its merge";
    EXPECT_EQ(WaitChild(pid2), 0) << "and so did the second";
    EXPECT_FALSE(Hit(m_oIncoming)) << "and this process too";
}

// The fixture's printer is named Office, and the client user here is the user running the test.
// With the user's name in the key, two users of one printer do not share merges.
TEST_F(FirstLevelTest, SpoolerBucketsAreKeptPerClientUser)
{
    const CVString sKey = Devmode1stLevelCache::GetSpoolerBucketKey(m_hPrinter);
    EXPECT_EQ(sKey.GetView(), (u"Office\\" + std::u16string(User::GetUserNameW().GetView())));
}

// Both settings are process-wide, so TearDown puts back the defaults for the tests that follow.
// With the interval at zero each call checks anew; at 10 seconds the answer to the first case
// would be reused for the others.
class GroupMembershipTest : public PrinterFixture
{
protected:
    void SetUp() override
    {
        PrinterFixture::SetUp();
        SetGroupMembershipCheckIntervalForTesting(std::chrono::steady_clock::duration::zero());
        SetNetworkAliveProbeForTesting([] { return false; });
    }
    void TearDown() override
    {
        SetNetworkAliveProbeForTesting(nullptr);
        SetGroupMembershipCheckIntervalForTesting(std::chrono::seconds(10));
        PrinterFixture::TearDown();
    }
};

TEST_F(GroupMembershipTest, LosingTheColourGroupInvalidatesEveryLevel)
{
    // The directory cannot be asked here, so the user is not authorised.
    const struct
    {
        const char* pszCase;
        int iControl;
        LONG lLast;
        bool fInvalidated;
        LONG lStored;
    } aCases[] = {
        {"authorised before, not now", 9466, 1, true, 0},
        {"not authorised before", 9466, 0, false, 0},
        {"the control is off", 9467, 1, false, 1},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        SetDeviceSettings(658, oCase.iControl, u"Color Printers");
        WriteUserValue(u"LastGroupMembership", true, oCase.lLast);
        // The counters are written as 0 and not left missing, because a missing one reads as -1
        // and would pass for an invalidation in the comparison with 0 below.
        WriteUserValue(u"1stLevelDmMemCacheDirty", false, 0);
        WriteUserValue(u"2ndLevelDmCacheDirty", false, 0);
        WriteUserValue(u"PtPcCachesDirty", false, 0);
        CheckGroupMembershipChange(m_hPrinter);
        for (const char16_t* psz :
             {u"1stLevelDmMemCacheDirty", u"2ndLevelDmCacheDirty", u"PtPcCachesDirty"})
            EXPECT_EQ(ReadUserValue(psz, false) != 0, oCase.fInvalidated);
        EXPECT_EQ(ReadUserValue(u"LastGroupMembership", true), oCase.lStored);
    }
}

TEST_F(GroupMembershipTest, TheAnswerIsKeptForTheInterval)
{
    SetDeviceSettings(658, 9466, u"Color Printers");
    SetGroupMembershipCheckIntervalForTesting(std::chrono::hours(1));
    CheckGroupMembershipChange(m_hPrinter);
    EXPECT_EQ(ReadUserValue(u"LastGroupMembership", true), 0);
    // Makes it look as if the user had been authorised. A second real check would see 1 turn to 0
    // and raise the counters, so a counter that is still missing shows that the kept answer was
    // used.
    WriteUserValue(u"LastGroupMembership", true, 1);
    CheckGroupMembershipChange(m_hPrinter);
    EXPECT_EQ(ReadUserValue(u"1stLevelDmMemCacheDirty", false), -1) << "not asked again yet";
}

}  // namespace
