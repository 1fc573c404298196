// Tests of the second level of the merged-DEVMODE caches: hits by source and
// result hash, conflicting entries, records that disagree with the index,
// pruning by age and use, the slot claim raced by processes, read-only
// processes, clearing (also for a missing slot file) and the validity check.
#include "complugins/velkorui/devmodemergecache.h"

#include "complugins/velkorui/devmodecache_testsupport.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace
{

using namespace devmodecachetest;

// Pins the exact text of index names and values, because other processes read back what this class
// writes to the registry.
TEST(DevmodeMergeCacheFormatTest, EntryNamesAndValues)
{
    // Names are hexadecimal without padding, so 0xAB gives "AB" and not "000000AB". Tests below
    // that open entries by name rely on this.
    EXPECT_EQ(DevmodeMergeCache::FormatEntryName(0xAB, 0x1234CDEF).GetView(), u"AB-1234CDEF");
    EXPECT_EQ(DevmodeMergeCache::FormatEntryValue(7, 0xBEEF, 0x5F5E1000).GetView(),
              u"I00000007_C0000beef_T5f5e1000");
    // The slot width of eight digits is a minimum: 4294967295 has ten digits and is written in
    // full, so a parser must not assume a fixed length.
    EXPECT_EQ(DevmodeMergeCache::FormatEntryValue(DevmodeMergeCache::kNoSlot, 0, 0).GetView(),
              u"I4294967295_C00000000_T00000000");
    // 29 is the highest real slot. The rejected texts lack the time, carry one character after it,
    // or are empty: the whole text has to match, not just its beginning.
    const struct
    {
        const char16_t* pszValue;
        bool fParsed;
        DWORD dwSlot;
    } aCases[] = {
        {u"I00000029_C0000beef_T00000001", true, 29},
        {u"I4294967295_C00000000_T00000000", true, DevmodeMergeCache::kNoSlot},
        {u"I00000001_C0000beef", false, 0},
        {u"I00000001_C0000beef_T00000001x", false, 0},
        {u"", false, 0},
    };
    for (const auto& o : aCases)
    {
        DWORD dwSlot = 0, dwChecksum = 0, dwTime = 0;
        EXPECT_EQ(
            DevmodeMergeCache::ParseEntryValue(CVString(o.pszValue), dwSlot, dwChecksum, dwTime),
            o.fParsed)
            << CVString(o.pszValue).GetLength();
        // The slot is compared only after a successful parse, so this test promises nothing about
        // the outputs of a failed one.
        if (o.fParsed)
        {
            EXPECT_EQ(dwSlot, o.dwSlot);
        }
    }
}

TEST(DevmodeMergeCacheFormatTest, TheChecksumCoversTheRecordThroughTheUsedBlock)
{
    ByteBuffer oDevmode = MakeMergedDevmode(u"app.exe");
    // The twelve zero bytes stand for the header: slot number 0, checksum 0 and time 0, with the
    // DEVMODE following at offset 12.
    ByteBuffer oRecord(12, 0);
    oRecord.insert(oRecord.end(), oDevmode.begin(), oDevmode.end());
    // The checksum lies inside the range it covers, so a writer hashes before filling the field
    // and a reader after. Both must get the same number, whether the field holds 0x11111111 or 0.
    PrivateDevmodeBlock::WriteU32(oRecord.data() + 4, 0x11111111);
    const DWORD dw = DevmodeMergeCache::ComputeRecordChecksum(oRecord.data(), oRecord.size());
    PrivateDevmodeBlock::WriteU32(oRecord.data() + 4, 0);
    EXPECT_EQ(DevmodeMergeCache::ComputeRecordChecksum(oRecord.data(), oRecord.size()), dw)
        << "the checksum field counts as 0";
    // The unused tail of the block is not hashed itself, but the block's
    // payload CRC that covers it is, so a torn tail is still caught.
    ByteBuffer oTail = oRecord;
    oTail.back() ^= 1;
    EXPECT_NE(DevmodeMergeCache::ComputeRecordChecksum(oTail.data(), oTail.size()), dw);
    ByteBuffer oPublic = oRecord;
    // Skips the 12 header bytes and changes byte 100 of the DEVMODE, which lies in its public
    // part.
    oPublic[12 + 100] ^= 1;
    EXPECT_NE(DevmodeMergeCache::ComputeRecordChecksum(oPublic.data(), oPublic.size()), dw);
    ByteBuffer oTime = oRecord;
    // Changes the lowest byte of the time field. As the time is hashed too, a record cannot take
    // on another time and keep its checksum.
    oTime[8] ^= 1;
    EXPECT_NE(DevmodeMergeCache::ComputeRecordChecksum(oTime.data(), oTime.size()), dw);
}

// Each helper makes a cache object of its own, so the constructor's validity check runs on every
// call and nothing passes from one call to the next except through the registry and the slot file.
// The tests thereby see what a series of separate requests would see.
class MergeCacheTest : public PrinterFixture
{
protected:
    void SetUp() override
    {
        PrinterFixture::SetUp();
        // Both overrides are static and the read-only one counts for objects made afterwards, so
        // they are set before a test makes its first cache.
        DevmodeMergeCache::SetReadOnlyForTesting(false);
        DevmodeMergeCache::SetTimeForTesting(kNow);
    }
    void TearDown() override
    {
        // The overrides outlive the fixture. Left in place, they would give later tests in this
        // process a stopped clock and forced write access.
        DevmodeMergeCache::SetReadOnlyForTesting(std::nullopt);
        DevmodeMergeCache::SetTimeForTesting(std::nullopt);
        PrinterFixture::TearDown();
    }

    std::int32_t Write(DWORD dwIn, DWORD dwOut, const ByteBuffer& oDevmode)
    {
        DevmodeMergeCache oCache(m_hPrinter);
        return oCache.WriteDevmodeToCache(dwIn, dwOut, AsConstDevmode(oDevmode), Size(oDevmode));
    }
    // A hit changes the entry: it raises "Hits" and moves "Last" to the current test time, so an
    // extra call can alter later checks of use and pruning order. A `cbExpected` of 0 selects the
    // usual test size and therefore cannot be used to ask for zero bytes.
    bool Read(DWORD dwHash, ByteBuffer* poOut = nullptr, DWORD cbExpected = 0)
    {
        DevmodeMergeCache oCache(m_hPrinter);
        ByteBuffer oOut;
        const bool fHit = oCache.TryToGetAppIndependentMergedDevmodeFromCache(
            cbExpected ? cbExpected : static_cast<DWORD>(vdevmodetest::kDevmodeSize), dwHash, oOut);
        // Checked on every read in these tests: the output holds bytes exactly when the call
        // reports a hit.
        EXPECT_EQ(fHit, !oOut.empty());
        if (poOut)
            *poOut = oOut;
        return fHit;
    }
    // An entries key that cannot be opened gives an empty list, so a cleared level and a level
    // without entries look the same here. Making the cache object can itself clear a stale level
    // before the listing.
    std::vector<CVString> Entries()
    {
        DevmodeMergeCache oCache(m_hPrinter);
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        RegistryKey oKey(nullptr, false);
        std::vector<CVString> vs;
        if (RegistryKey::OpenRegistryKey(oKey, oRoot, oCache.GetEntriesKeyName(),
                                         platform::KEY_READ))
            oKey.EnumKeyNames(vs);
        return vs;
    }
    // Opened with full access because tests also use the key to falsify index values. The
    // expectation does not stop the test, so a wrong name comes back as an unusable key.
    RegistryKey OpenEntry(const CVString& sName)
    {
        DevmodeMergeCache oCache(m_hPrinter);
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        RegistryKey oKey(nullptr, false);
        EXPECT_TRUE(RegistryKey::OpenRegistryKey(
            oKey, oRoot, oCache.GetEntriesKeyName() + u"\\" + sName, platform::KEY_ALL_ACCESS));
        return oKey;
    }
    // The cache made here may delete a slot file that no entry reaches, so tests take the path
    // while an entry still names a written record and keep it for later.
    std::filesystem::path SlotFile()
    {
        DevmodeMergeCache oCache(m_hPrinter);
        std::filesystem::path o;
        EXPECT_EQ(platform::MapWindowsPath(oCache.GetSlotFileName().GetView(), o), 0);
        return o;
    }

    static constexpr DWORD kNow = 1700000000;
    ByteBuffer m_oMerged = MakeMergedDevmode(u"merged.exe");
};

TEST_F(MergeCacheTest, AnEntryHitsBySourceAndByResult)
{
    EXPECT_FALSE(Read(0x111));
    EXPECT_EQ(Write(0x111, 0x222, m_oMerged), 1);
    ByteBuffer oOut;
    ASSERT_TRUE(Read(0x111, &oOut));
    EXPECT_EQ(oOut, m_oMerged);
    // Five seconds later, so that "Last" can be told apart from "Created", which has to stay at
    // the time of the write.
    DevmodeMergeCache::SetTimeForTesting(kNow + 5);
    EXPECT_TRUE(Read(0x222));
    EXPECT_FALSE(Read(0x333));
    // Record length and offsets follow from the DEVMODE size, so the size is part of the match
    // even though the hash is known.
    EXPECT_FALSE(Read(0x111, nullptr, Size(m_oMerged) - 2)) << "another size is a miss";

    RegistryKey oEntry = OpenEntry(u"111-222");
    // Two hits: the reads by 0x111 and by 0x222. Neither the unknown hash 0x333 nor the read with
    // the wrong size counts.
    EXPECT_EQ(oEntry.GetLongValue(u"Hits", 0), 2);
    EXPECT_EQ(oEntry.GetStringValue(u"Last", CVString()).GetView(), u"1700000005");
    EXPECT_EQ(oEntry.GetStringValue(u"Created", CVString()).GetView(), u"1700000000");

    EXPECT_EQ(Write(0, 0x444, m_oMerged), 2) << "an incoming hash of 0 names the result twice";
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_TRUE(OpenEntry(u"444-444").IsKeyValid());
}

TEST(DevmodeMergeCacheFormatTest, CopiesRangesReadOnlyInTheFormWritten)
{
    using Range = DevmodeMergeCache::CopiesRange;
    EXPECT_EQ(DevmodeMergeCache::FormatCopiesRange({1, 999}).GetView(), u"1-999");
    // Both limits are inclusive, and a range of one value such as 5-5 is valid. "01-999" has sound
    // numbers but is refused, since the formatter would never write that leading zero.
    const struct
    {
        const char16_t* pszValue;
        std::optional<Range> ooRange;
    } aCases[] = {
        {u"1-999", Range{1, 999}}, {u"1-9999", Range{1, 9999}}, {u"5-5", Range{5, 5}},
        {u"", std::nullopt},       {u"0-999", std::nullopt},    {u"1-10000", std::nullopt},
        {u"9-2", std::nullopt},    {u"01-999", std::nullopt},   {u"1-999x", std::nullopt},
        {u" 1-999", std::nullopt}, {u"1-", std::nullopt},
    };
    for (const auto& o : aCases)
    {
        const std::u16string_view sValue(o.pszValue);
        SCOPED_TRACE(std::string(sValue.begin(), sValue.end()));
        EXPECT_EQ(DevmodeMergeCache::ParseCopiesRange(CVString(o.pszValue)), o.ooRange);
    }
}

TEST_F(MergeCacheTest, AnEntryKeepsTheCopiesRangeItWasWrittenWith)
{
    const auto fnRead = [this](DWORD dwHash)
    {
        DevmodeMergeCache oCache(m_hPrinter);
        ByteBuffer oOut;
        // Starts out holding 1 to 9999, so a result without a value proves that the call cleared
        // it and did not merely leave it alone.
        std::optional<DevmodeMergeCache::CopiesRange> ooCopies{DevmodeMergeCache::CopiesRange{}};
        const bool fHit = oCache.TryToGetAppIndependentMergedDevmodeFromCache(
            static_cast<DWORD>(vdevmodetest::kDevmodeSize), dwHash, oOut, ooCopies);
        EXPECT_TRUE(fHit);
        return ooCopies;
    };
    {
        DevmodeMergeCache oCache(m_hPrinter);
        EXPECT_EQ(oCache.WriteDevmodeToCache(0x51, 0x52, AsConstDevmode(m_oMerged), Size(m_oMerged),
                                             DevmodeMergeCache::CopiesRange{1, 999}),
                  1);
    }
    // Source and result hash lead to the same entry, so both must give the same range.
    EXPECT_EQ(fnRead(0x51), (DevmodeMergeCache::CopiesRange{1, 999}));
    EXPECT_EQ(fnRead(0x52), (DevmodeMergeCache::CopiesRange{1, 999}));
    // The same entry written again without a range keeps none of the old one.
    EXPECT_EQ(Write(0x51, 0x52, m_oMerged), 1);
    // The rewrite goes to the same entry name, "51-52". Had the old "Copies" value survived, 1 to
    // 999 would be applied to a DEVMODE written without a known range.
    EXPECT_EQ(fnRead(0x51), std::nullopt);
    // A value another program wrote is no range.
    {
        DevmodeMergeCache oCache(m_hPrinter);
        EXPECT_EQ(oCache.WriteDevmodeToCache(0x51, 0x52, AsConstDevmode(m_oMerged), Size(m_oMerged),
                                             DevmodeMergeCache::CopiesRange{2, 50}),
                  1);
    }
    EXPECT_EQ(fnRead(0x51), (DevmodeMergeCache::CopiesRange{2, 50}));
    // 65535 is above the limit of 9999. The lambda still expects a hit: a bad range costs only the
    // range, not the cached DEVMODE.
    OpenEntry(u"51-52").SetStringValue(u"Copies", CVString(u"1-65535"));
    EXPECT_EQ(fnRead(0x51), std::nullopt);
}

TEST_F(MergeCacheTest, ANewResultForAKnownSourceReplacesTheOldEntry)
{
    Write(0xA, 0xB, m_oMerged);
    // Shares result B with the first entry but has another source. It must survive the next write,
    // because only entries of source A with a result other than D conflict with it.
    Write(0xC, 0xB, m_oMerged);
    ByteBuffer oOther = MakeMergedDevmode(u"other.exe");
    Write(0xA, 0xD, oOther);
    // A set, so that the comparison does not depend on the order in which the registry lists the
    // keys.
    std::set<std::u16string> s;
    for (const CVString& sName : Entries())
        s.insert(std::u16string(sName.GetView()));
    EXPECT_EQ(s, (std::set<std::u16string>{u"A-D", u"C-B"}));
    ByteBuffer oOut;
    ASSERT_TRUE(Read(0xA, &oOut));
    EXPECT_EQ(oOut, oOther);
}

TEST_F(MergeCacheTest, ARecordThatDisagreesWithTheIndexIsAMiss)
{
    Write(0x1, 0x2, m_oMerged);
    RegistryKey oEntry = OpenEntry(u"1-2");
    const CVString sValue = oEntry.GetStringValue(u"1-2", CVString());
    DWORD dwSlot = 0, dwChecksum = 0, dwTime = 0;
    ASSERT_TRUE(DevmodeMergeCache::ParseEntryValue(sValue, dwSlot, dwChecksum, dwTime));
    // The file offset below is computed from this number. An entry without a slot would hold
    // 4294967295 and send the test far outside the file.
    ASSERT_LT(dwSlot, 30u);
    EXPECT_EQ(dwTime, kNow);
    const std::size_t cbRecord = m_oMerged.size() + 12;
    const std::filesystem::path oFile = SlotFile();

    const struct
    {
        const char* pszCase;
        std::size_t uOffset;       ///< in the record; the byte is flipped
        const char16_t* pszIndex;  ///< null: the index stays
    } aCases[] = {
        {"the record's time", 8, nullptr},
        {"the record's checksum", 4, nullptr},
        {"the record's slot number", 0, nullptr},
        {"a byte of the DEVMODE", 12 + 30, nullptr},
        {"the index's time", 0, u"T"},
        {"the index's checksum", 0, u"C"},
    };
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        // Every case begins with a hit, which proves that the previous case put its byte or index
        // value back and that this case fails for its own reason.
        ASSERT_TRUE(Read(0x1));
        std::fstream f(oFile, std::ios::in | std::ios::out | std::ios::binary);
        if (o.pszIndex)
        {
            // Only one of the two fields is altered per case, so the comparisons of time and
            // checksum are each tested alone.
            const DWORD dwBadChecksum = *o.pszIndex == u'C' ? dwChecksum ^ 1 : dwChecksum;
            const DWORD dwBadTime = *o.pszIndex == u'T' ? dwTime + 1 : dwTime;
            oEntry.SetStringValue(
                u"1-2", DevmodeMergeCache::FormatEntryValue(dwSlot, dwBadChecksum, dwBadTime));
            EXPECT_FALSE(Read(0x1));
            oEntry.SetStringValue(u"1-2", sValue);
            continue;
        }
        // With slot 2 and offset 8, for example, this is 2 * (n + 12) + 8, the time field of the
        // third record.
        const std::streamoff llAt = static_cast<std::streamoff>(dwSlot * cbRecord + o.uOffset);
        f.seekg(llAt);
        char c = 0;
        f.read(&c, 1);
        // Reading moved the position on by one byte, and a file stream needs a seek between a read
        // and a write anyway.
        f.seekp(llAt);
        const char cBad = static_cast<char>(c ^ 1);
        f.write(&cBad, 1);
        // The cache opens the file by itself, so the changed byte has to leave this stream's
        // buffer before the read.
        f.flush();
        EXPECT_FALSE(Read(0x1));
        f.seekp(llAt);
        // Needs no flush: the stream is closed at the end of this round, before the next round
        // reads.
        f.write(&c, 1);
    }
    EXPECT_TRUE(Read(0x1)) << "mended, it hits again";
}

TEST_F(MergeCacheTest, ThirtyEntriesArePrunedToTwentyEightBeforeAWrite)
{
    // One second apart, so each entry has its own "Last" and the order of least recent use is
    // unambiguous.
    for (DWORD dw = 1; dw <= 30; ++dw)
    {
        DevmodeMergeCache::SetTimeForTesting(kNow + dw);
        ASSERT_EQ(Write(dw, 0x1000 + dw, m_oMerged), static_cast<std::int32_t>(dw));
    }
    // Entry 1 was read last, so entries 2 and 3 are the least recently used.
    DevmodeMergeCache::SetTimeForTesting(kNow + 40);
    ASSERT_TRUE(Read(1));
    DevmodeMergeCache::SetTimeForTesting(kNow + 41);
    // With 30 entries present, the write first prunes to 28 and then adds its own, which makes 29.
    // Entry 1 now has "Last" at kNow + 40, so the oldest are entries 2 and 3 with kNow + 2 and
    // kNow + 3.
    EXPECT_EQ(Write(31, 0x2000, m_oMerged), 29);
    std::set<std::u16string> s;
    for (const CVString& sName : Entries())
        s.insert(std::u16string(sName.GetView()));
    EXPECT_EQ(s.size(), 29u);
    EXPECT_TRUE(s.contains(u"1-1001"));
    EXPECT_FALSE(s.contains(u"2-1002"));
    EXPECT_FALSE(s.contains(u"3-1003"));
    EXPECT_TRUE(s.contains(u"1F-2000"));
    EXPECT_TRUE(Read(0x1F));
    std::array<std::int32_t, 30> aiCounts{};
    DevmodeMergeCache oCache(m_hPrinter);
    EXPECT_EQ(oCache.GetSlotUsage(aiCounts), 29);
    for (std::int32_t i : aiCounts)
        EXPECT_LE(i, 1) << "no slot is named twice";
}

TEST_F(MergeCacheTest, ExpiredAndFutureEntriesArePruned)
{
    // The age limit is 604800 seconds. An entry of exactly that age stays, as only a greater age
    // expires, while a creation time even one second ahead of the clock is enough for deletion.
    const struct
    {
        const char* pszCase;
        DWORD dwCreated;
        bool fKept;
    } aCases[] = {
        {"exactly seven days old", kNow - 604800, true},
        {"one second more", kNow - 604801, false},
        {"created in the future", kNow + 1, false},
        {"created now", kNow, true},
    };
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        DevmodeMergeCache::SetTimeForTesting(o.dwCreated);
        ASSERT_EQ(Write(0x5, 0x6, m_oMerged), 1);
        DevmodeMergeCache::SetTimeForTesting(kNow);
        DevmodeMergeCache oCache(m_hPrinter);
        // The limit of 28 is far above the single entry, so a deletion here can only come from its
        // age.
        EXPECT_EQ(oCache.PruneCache(28), o.fKept ? 1 : 0);
        EXPECT_EQ(Entries().size(), o.fKept ? 1u : 0u);
        // The next case expects its write to return 1, which holds only if the level is empty
        // again.
        oCache.ClearCache();
    }
}

TEST_F(MergeCacheTest, AReadOnlyProcessReadsButNeverWrites)
{
    Write(0x1, 0x2, m_oMerged);
    DevmodeMergeCache::SetReadOnlyForTesting(true);
    DevmodeMergeCache oCache(m_hPrinter);
    EXPECT_TRUE(oCache.IsReadOnly());
    EXPECT_EQ(oCache.WriteDevmodeToCache(0x3, 0x4, AsConstDevmode(m_oMerged), Size(m_oMerged)), 0);
    EXPECT_FALSE(oCache.ClearCache());
    // Returns 0 although the entry is still there, as the following read shows. In a read-only
    // process the result does not tell how many entries are left.
    EXPECT_EQ(oCache.PruneCache(0), 0);
    EXPECT_TRUE(Read(0x1));
    // A writable process would clear the level and delete the flag. A read-only one has to leave
    // both, so that the flag still reaches a process that can act on it.
    WriteUserValue(u"2ndLevelDmCacheDirty", false, 1);
    EXPECT_TRUE(Read(0x1)) << "nor does it clear for the flag";
    EXPECT_EQ(ReadUserValue(u"2ndLevelDmCacheDirty", false), 1);
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_EQ(OpenEntry(u"1-2").GetLongValue(u"Hits", 0), 0) << "hits are not counted";
}

TEST_F(MergeCacheTest, TheDirtyFlagAndAMissingSlotFileClearTheLevel)
{
    Write(0x1, 0x2, m_oMerged);
    WriteUserValue(u"2ndLevelDmCacheDirty", false, 1);
    EXPECT_FALSE(Read(0x1));
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(ReadUserValue(u"2ndLevelDmCacheDirty", false), -1) << "the flag is deleted";

    Write(0x1, 0x2, m_oMerged);
    // A slot file cut short: the record cannot be read, but the index stays.
    const std::filesystem::path oFile = SlotFile();
    // 100 bytes are fewer than a single record needs, so the read fails whichever slot the entry
    // holds.
    std::filesystem::resize_file(oFile, 100);
    EXPECT_FALSE(Read(0x1));
    EXPECT_EQ(Entries().size(), 1u);
    // No slot file at all: every entry has lost its record.
    std::filesystem::remove(oFile);
    EXPECT_FALSE(Read(0x1));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(MergeCacheTest, ASlotFileThatNoEntryReachesGoesWithTheNextCache)
{
    const struct
    {
        const char* pszCase;
        bool fClaimOnly;  ///< the entry holds a claim whose record was never written
        bool fCleared;    ///< the level was cleared after the write
        bool fReadOnly;   ///< the next cache is made in a read-only process
        bool fKept;
    } aCases[] = {
        {"an entry names the written record", false, false, false, true},
        {"a writer ended after its claim", true, false, false, false},
        {"the level was cleared", false, true, false, false},
        {"a read-only process never deletes", true, false, true, true},
    };
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        DevmodeMergeCache::SetReadOnlyForTesting(false);
        {
            // Cases start from an empty level. This runs after write access has been restored,
            // since clearing does nothing in a read-only process.
            DevmodeMergeCache oCache(m_hPrinter);
            oCache.ClearCache();
        }
        Write(0x1, 0x2, m_oMerged);
        const std::filesystem::path oFile = SlotFile();
        ASSERT_TRUE(std::filesystem::exists(oFile));
        if (o.fClaimOnly)
        {
            RegistryKey oEntry = OpenEntry(u"1-2");
            DWORD dwSlot = 0, dwChecksum = 0, dwTime = 0;
            ASSERT_TRUE(DevmodeMergeCache::ParseEntryValue(
                oEntry.GetStringValue(u"1-2", CVString()), dwSlot, dwChecksum, dwTime));
            // A slot with checksum 0 and time 0 is a claim: the slot is taken, but the index does
            // not yet name a written record. This is the state left when a writer ends between
            // claiming and completing its entry.
            oEntry.SetStringValue(u"1-2", DevmodeMergeCache::FormatEntryValue(dwSlot, 0, 0));
        }
        if (o.fCleared)
        {
            DevmodeMergeCache oCache(m_hPrinter);
            ASSERT_TRUE(oCache.ClearCache());
        }
        DevmodeMergeCache::SetReadOnlyForTesting(o.fReadOnly);
        // No operation is called on this object, so a file that disappears was deleted by the
        // constructor.
        const DevmodeMergeCache oNext(m_hPrinter);
        EXPECT_EQ(std::filesystem::exists(oFile), o.fKept);
        DevmodeMergeCache::SetReadOnlyForTesting(false);
        // The claim case is left out because its entry names no valid record, so its kept file has
        // nothing to read.
        if (o.fKept && !o.fClaimOnly)
        {
            EXPECT_TRUE(Read(0x1));
        }
    }
}

TEST_F(MergeCacheTest, TheSlotFileIsTheUsersAlone)
{
    Write(0x1, 0x2, m_oMerged);
    const std::filesystem::path oFile = SlotFile();
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(oFile).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(oFile.parent_path()).permissions() & perms::all,
              perms::owner_all);
    // A link in place of the file is not followed.
    std::filesystem::remove(oFile);
    // Lies outside the slot folder and holds one byte, so anything written through the link would
    // show as a changed size.
    const std::filesystem::path oElsewhere = oFile.parent_path().parent_path() / "elsewhere";
    std::ofstream(oElsewhere) << "x";
    std::filesystem::create_symlink(oElsewhere, oFile);
    Write(0x3, 0x4, m_oMerged);
    EXPECT_EQ(std::filesystem::file_size(oElsewhere), 1u);
    EXPECT_FALSE(Read(0x3));
}

TEST_F(MergeCacheTest, AChangedInstallTimeOrDeviceSettingsClearTheLevel)
{
    SetInstallTime(100);
    SetDeviceSettings(720, 1);
    {
        // No install time has been stored yet, which counts as a change. This first object also
        // records the current values, so the entry written next is not cleared by the following
        // check.
        DevmodeMergeCache oCache(m_hPrinter);
        EXPECT_TRUE(oCache.WasInstallTimeChanged()) << "the first run too";
    }
    Write(0x1, 0x2, m_oMerged);
    {
        DevmodeMergeCache oCache(m_hPrinter);
        EXPECT_FALSE(oCache.WasInstallTimeChanged());
    }
    EXPECT_TRUE(Read(0x1));
    SetDeviceSettings(720, 2);
    EXPECT_FALSE(Read(0x1));
    Write(0x1, 0x2, m_oMerged);
    SetInstallTime(200);
    {
        // This object notices the new install time and clears the level. The read after it finds
        // nothing because the entry is already gone.
        DevmodeMergeCache oCache(m_hPrinter);
        EXPECT_TRUE(oCache.WasInstallTimeChanged());
    }
    EXPECT_FALSE(Read(0x1));
}

TEST_F(MergeCacheTest, TwoWritersNeverShareASlot)
{
    // Two processes write twelve entries each at once; every entry that holds
    // a slot holds its own, and reads back its own DEVMODE.
    Signal oGo1, oGo2;
    // The returned function holds the signal by reference, so both signals must live until the
    // children have ended. The base number is copied.
    auto Writer = [this](const Signal& oGo, DWORD dwBase)
    {
        return [this, &oGo, dwBase]
        {
            if (!oGo.Wait())
                return false;
            for (DWORD dw = 0; dw < 12; ++dw)
            {
                // The paper size carries the entry's own number, so a record read through the
                // wrong entry can be recognised afterwards.
                ByteBuffer oDevmode = MakeMergedDevmode(u"w", static_cast<short>(dwBase + dw));
                Write(dwBase + dw, dwBase + dw, oDevmode);
            }
            return true;
        };
    };
    const pid_t pid1 = StartChild(Writer(oGo1, 0x100));
    const pid_t pid2 = StartChild(Writer(oGo2, 0x200));
    // Raised only after both children have been started, so that their writes overlap and compete
    // for slots.
    oGo1.Raise();
    oGo2.Raise();
    EXPECT_EQ(WaitChild(pid1), 0);
    EXPECT_EQ(WaitChild(pid2), 0);

    DevmodeMergeCache oCache(m_hPrinter);
    std::array<std::int32_t, 30> aiCounts{};
    // Two writers with twelve entries each give 24, which is below 30, so no pruning can hide a
    // lost entry.
    EXPECT_EQ(oCache.GetSlotUsage(aiCounts), 24);
    int nHits = 0;
    for (DWORD dwBase : {0x100u, 0x200u})
        for (DWORD dw = 0; dw < 12; ++dw)
        {
            ByteBuffer oOut;
            // A miss is allowed, since a writer that loses the race for a slot leaves an entry
            // without a record. Up to four of the 24 may miss; a hit with another entry's DEVMODE
            // is never accepted.
            if (!Read(dwBase + dw, &oOut))
                continue;
            ++nHits;
            EXPECT_EQ(vdevmodetest::AsDevmode(oOut)->dmPaperSize, static_cast<short>(dwBase + dw));
        }
    for (std::int32_t i : aiCounts)
        EXPECT_LE(i, 1);
    EXPECT_GE(nHits, 20) << "a lost claim only leaves an entry without a slot";
}

}  // namespace

namespace
{

using namespace devmodecachetest;

TEST_F(MergeCacheTest, NoLevelKeepsADevmodeThatHoldsAJobPasscode)
{
    // The last row is the control: its DEVMODE is built in the same way and must be kept by both
    // levels, so the refusals above it come from the feature and not from how the test data is
    // made.
    const struct
    {
        int iFeature;
        bool fKept;
    } aCases[] = {{638, false}, {640, false}, {965, false}, {720, true}};
    DWORD dwHash = 0x10;
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(o.iFeature);
        // Each case gets its own hash, 0x11 to 0x14, so a read cannot be answered by the entry of
        // an earlier case.
        ++dwHash;
        ByteBuffer oDevmode = vdevmodetest::MakeDevmode();
        vdevmodetest::WriteEntries(oDevmode,
                                   {{WORD{1}, vdevmodetest::StateWith(o.iFeature, 1234)}});
        EXPECT_EQ(Write(dwHash, dwHash, oDevmode) > 0, o.fKept);
        EXPECT_EQ(Read(dwHash), o.fKept);

        Devmode1stLevelCache oFirst(m_hPrinter);
        // The hash goes in as the paper size, which gives every case a different incoming DEVMODE
        // for the first level as well.
        const ByteBuffer oIncoming = MakeMergedDevmode(u"in.exe", static_cast<short>(dwHash));
        const DWORD dwKey = ComputeDevmodeCacheHash(AsConstDevmode(oIncoming), Size(oIncoming));
        oFirst.WriteDevmodeToCache(dwKey, AsConstDevmode(oIncoming), Size(oIncoming),
                                   AsConstDevmode(oDevmode), Size(oDevmode));
        ByteBuffer oOut;
        oFirst.TryToGetMergedDevmodeFrom1stLevelCache(dwKey, AsConstDevmode(oIncoming),
                                                      Size(oIncoming), oOut);
        // The first level is judged by its output alone: the refused DEVMODE must not come back,
        // even when asked for with the same key and incoming DEVMODE it was offered with.
        EXPECT_EQ(!oOut.empty(), o.fKept);
    }
}

}  // namespace
