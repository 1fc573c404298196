// The rule that finds the private block, its header, the used-size walk and the
// entry reader and writer.
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include "utilities/utilitiesdll/privatedevmodeblock_testsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace Block = PrivateDevmodeBlock;

// Checks the block functions on hand-built byte buffers, comparing their answers with literal
// offsets and sizes and with checksums that zlib computes directly. Finding is driven by the case
// table that other finders share, while the later tests start from a fresh 5956-byte block and
// patch single fields, so no test depends on another. The layout they rely on is a count WORD at
// 60, then entries from 62, each an id WORD, a length WORD and the value bytes. The last two tests
// close the circle: the walk is first checked against entries stored by hand, then used to read
// back what the writer produced.
TEST(PrivateDevmodeBlockTest, FindsTheBlockByTheSharedCases)
{
    for (const auto& oCase : privatedevmodeblocktest::FindBlockCases())
    {
        SCOPED_TRACE(oCase.pszCase);
        // A copy of exactly the bytes received, so that AddressSanitizer sees
        // any read beyond them.
        std::vector<BYTE> vExact(oCase.oDevmode.begin(), oCase.oDevmode.end());
        const BYTE* pbFound = Block::FindInDevmode(vExact.data(), vExact.size());
        // The pointer becomes an offset from the DEVMODE's start, so a block 24 bytes into the
        // private area of a 220-byte DEVMODE is expected at 244, and no block is -1.
        const std::ptrdiff_t iAt = pbFound == nullptr ? -1 : pbFound - vExact.data();
        EXPECT_EQ(iAt, oCase.iExpectedAt);
    }
    // A null pointer must give null even when the byte count claims that there is enough data.
    EXPECT_EQ(Block::FindInDevmode(static_cast<const BYTE*>(nullptr), 10000), nullptr);
}

TEST(PrivateDevmodeBlockTest, TheReadableSizeIsTheSmallerOfReceivedAndClaimed)
{
    // dmSize 220 plus dmDriverExtra 100 claims 320 of the 400 bytes.
    const ByteBuffer oDevmode = privatedevmodeblocktest::MakeDevmode(220, 100, 400, 0, 0, {});
    EXPECT_EQ(Block::GetReadableSize(oDevmode.data(), 400), 320u);
    EXPECT_EQ(Block::GetReadableSize(oDevmode.data(), 300), 300u);
    // With 71 bytes the buffer ends inside dmDriverExtra, which occupies bytes 70 and 71, so the
    // claimed size cannot be read and the answer is 0.
    EXPECT_EQ(Block::GetReadableSize(oDevmode.data(), 71), 0u);
}

TEST(PrivateDevmodeBlockTest, EmptyBlockAndVerification)
{
    // The fill is not zero, so any byte that WriteEmptyBlock leaves untouched shows up in the
    // comparisons below.
    std::vector<BYTE> vBlock(Block::kBlockSize, 0xAB);
    Block::WriteEmptyBlock(vBlock.data());
    // Header: 5956, "VLN1" as bytes 31 4E 4C 56, version 1, payload 5900.
    const BYTE abHeader[16] = {0x44, 0x17, 0, 0, 0x31, 0x4E, 0x4C, 0x56,
                               1,    0,    0, 0, 0x0C, 0x17, 0,    0};
    EXPECT_TRUE(std::equal(abHeader, abHeader + 16, vBlock.begin()));
    EXPECT_TRUE(std::all_of(vBlock.begin() + 16, vBlock.end(), [](BYTE b) { return b == 0; }));
    EXPECT_FALSE(Block::HasVerifiedEntries(vBlock.data())) << "the empty bag is not tested";
    // With no entries the used size is still 62: the 60 bytes before the payload and the count
    // WORD.
    EXPECT_EQ(Block::GetStoredUsedSize(vBlock.data()), 62u);

    // Count 0 with a CRC field that is not 0 is tested against the CRC.
    Block::WriteU32(vBlock.data() + Block::kCrcOffset,
                    static_cast<std::uint32_t>(crc32(0, vBlock.data() + 60, 5896)));
    EXPECT_TRUE(Block::HasVerifiedEntries(vBlock.data()));
    EXPECT_EQ(Block::ComputePayloadCrc(vBlock.data()),
              static_cast<std::uint32_t>(crc32(0, vBlock.data() + 60, 5896)));
    // Byte 100 lies in the range the CRC covers, 60 to 5955, but is not part of the count, so only
    // the checksum can notice this change.
    vBlock[100] = 1;
    EXPECT_FALSE(Block::HasVerifiedEntries(vBlock.data()));
}

// The CRC field is never updated here: the used size follows from the count and the lengths alone,
// whether or not the checksum matches.
TEST(PrivateDevmodeBlockTest, UsedSizeWalk)
{
    std::vector<BYTE> vBlock(Block::kBlockSize, 0);
    Block::WriteEmptyBlock(vBlock.data());
    Block::WriteU16(vBlock.data() + 60, 2);
    Block::WriteU16(vBlock.data() + 62 + 2, 10);      // entry of 10 bytes
    Block::WriteU16(vBlock.data() + 62 + 14 + 2, 6);  // entry of 6 bytes
    // The first entry takes 4 + 10 bytes and ends at 76, the second takes 4 + 6 and ends at 86.
    EXPECT_EQ(Block::GetStoredUsedSize(vBlock.data()), 62u + 14 + 10);

    // An entry that claims past the end counts the block as full.
    Block::WriteU16(vBlock.data() + 62 + 2, 0xFFFF);
    EXPECT_EQ(Block::GetStoredUsedSize(vBlock.data()), Block::kBlockSize);
    // A walk that ends two bytes before the end: fewer than four bytes left.
    Block::WriteU16(vBlock.data() + 60, 2);
    // The length is 5888, so the first entry ends at 62 + 4 + 5888 = 5954. The count still asks
    // for a second entry, whose head does not fit in the last two bytes.
    Block::WriteU16(vBlock.data() + 62 + 2, static_cast<std::uint16_t>(5956 - 62 - 4 - 2));
    EXPECT_EQ(Block::GetStoredUsedSize(vBlock.data()), Block::kBlockSize);
}

TEST(PrivateDevmodeBlockTest, TheEntryWalkHandsOverWholeEntriesAndSaysWhereItStopped)
{
    struct Entry
    {
        std::uint16_t wId;
        std::size_t cbValue;
    };
    struct Case
    {
        const char* pszCase;
        std::uint16_t cCounted;
        std::vector<Entry> voStored;  ///< id and length as stored, values zero
        Block::EntryWalkEnd eExpected;
        std::size_t cExpectedWhole;
        // For a walk that stops early this is the offset of the entry that did not fit, not the
        // place where its value would have ended. In the row with a value one byte too long, the
        // second head at 70 is readable, but its value would run from 74 to 5957, so 70 is
        // expected.
        std::size_t cbExpectedEnd;
    };
    const Case aoCases[] = {
        {"no entries", 0, {}, Block::EntryWalkEnd::kComplete, 0, 62},
        {"two entries, a third stored but not counted",
         2,
         {{1, 10}, {23, 4}, {7, 2}},
         Block::EntryWalkEnd::kComplete,
         2,
         62 + 14 + 8},
        {"an id twice: both handed over",
         2,
         {{5, 1}, {5, 3}},
         Block::EntryWalkEnd::kComplete,
         2,
         62 + 5 + 7},
        {"the last value ends on the block's last byte",
         1,
         {{1, 5956 - 62 - 4}},
         Block::EntryWalkEnd::kComplete,
         1,
         5956},
        {"a value one byte past the end",
         2,
         {{3, 4}, {1, 5956 - 62 - 8 - 4 + 1}},
         Block::EntryWalkEnd::kValueOutside,
         1,
         62 + 8},
        {"fewer than four bytes left for the next head",
         2,
         {{1, 5956 - 62 - 4 - 2}},
         Block::EntryWalkEnd::kHeadOutside,
         1,
         5956 - 2},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        std::vector<BYTE> vBlock(Block::kBlockSize, 0);
        Block::WriteEmptyBlock(vBlock.data());
        Block::WriteU16(vBlock.data() + Block::kEntryCountOffset, oCase.cCounted);
        std::size_t cbAt = Block::kFirstEntryOffset;
        for (const Entry& o : oCase.voStored)
        {
            // Only heads are written, as the values stay zero, so a head that fits is enough even
            // when its length points past the block.
            if (cbAt + 4 > vBlock.size())
                break;
            Block::WriteU16(vBlock.data() + cbAt, o.wId);
            Block::WriteU16(vBlock.data() + cbAt + 2, static_cast<std::uint16_t>(o.cbValue));
            cbAt += 4 + o.cbValue;
        }
        std::vector<Entry> voSeen;
        std::size_t cbEnd = 0;
        const Block::EntryWalkEnd eEnd = Block::WalkEntries(
            vBlock.data(),
            [&](std::uint16_t wId, const BYTE* pbValue, std::size_t cbValue)
            {
                // Each value lies inside the block.
                EXPECT_GE(pbValue, vBlock.data());
                // Equality is allowed because a value may end exactly at the block's end, as the
                // 5890-byte one does.
                EXPECT_LE(pbValue + cbValue, vBlock.data() + vBlock.size());
                voSeen.push_back({wId, cbValue});
            },
            &cbEnd);
        EXPECT_EQ(eEnd, oCase.eExpected);
        EXPECT_EQ(cbEnd, oCase.cbExpectedEnd);
        // This must stop the test on a mismatch, since the loop below uses the same index into
        // voStored.
        ASSERT_EQ(voSeen.size(), oCase.cExpectedWhole);
        for (std::size_t i = 0; i < voSeen.size(); ++i)
        {
            EXPECT_EQ(voSeen[i].wId, oCase.voStored[i].wId);
            EXPECT_EQ(voSeen[i].cbValue, oCase.voStored[i].cbValue);
        }
        // The used size counts a walk that stopped early as a full block.
        EXPECT_EQ(Block::GetStoredUsedSize(vBlock.data()),
                  eEnd == Block::EntryWalkEnd::kComplete ? oCase.cbExpectedEnd : Block::kBlockSize);
    }
}

TEST(PrivateDevmodeBlockTest, TheEntryWriterWritesWhatTheWalkReadsBackUnderAMatchingCrc)
{
    // The length is 5874, so this entry ends at 5940 and the two DWORD entries of 8 bytes each
    // bring the end to exactly 5956.
    const std::vector<BYTE> vbLong(Block::kBlockSize - 62 - 4 - 8 - 8, 0x5A);
    const BYTE abName[] = {'a', 0, 'b', 0};
    const BYTE abDword[] = {1, 2, 3, 4};
    struct Case
    {
        const char* pszCase;
        std::vector<Block::Entry> voEntries;
    };
    const Case aoCases[] = {
        {"no entries", {}},
        {"one string", {{Block::kApplicationName, abName, sizeof abName}}},
        {"an empty value and a DWORD",
         {{Block::kPresenceMarker, nullptr, 0}, {Block::kDefaultSource, abDword, 4}}},
        {"the block filled to its last byte",
         {{Block::kPersistedAttributes, vbLong.data(), vbLong.size()},
          {Block::kDefaultSource, abDword, 4},
          {Block::kSavedSettingsHash, abDword, 4}}},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Old entries and fill, under a header that the writer leaves alone.
        std::vector<BYTE> vBlock(Block::kBlockSize, 0xEE);
        Block::WriteHeader(vBlock.data());
        // The copy stops at 56, before the CRC field, because the writer has to change that field.
        const std::vector<BYTE> vbHeader(vBlock.begin(), vBlock.begin() + 56);
        Block::WriteEntries(vBlock.data(), oCase.voEntries);

        EXPECT_TRUE(std::equal(vbHeader.begin(), vbHeader.end(), vBlock.begin()));
        // The checksum runs to the end of the block, so it covers the zeros after the last entry
        // too. It is also stored for an empty list, unlike the zero CRC field of WriteEmptyBlock.
        EXPECT_EQ(Block::ReadU32(vBlock.data() + Block::kCrcOffset),
                  static_cast<std::uint32_t>(crc32(0, vBlock.data() + 60, 5896)));
        EXPECT_EQ(Block::ReadU16(vBlock.data() + 60), oCase.voEntries.size());
        std::vector<std::pair<std::uint16_t, std::vector<BYTE>>> voRead;
        std::size_t cbEnd = 0;
        EXPECT_EQ(Block::WalkEntries(
                      vBlock.data(),
                      [&](std::uint16_t wId, const BYTE* pb, std::size_t cb)
                      { voRead.emplace_back(wId, std::vector<BYTE>(pb, pb + cb)); },
                      &cbEnd),
                  Block::EntryWalkEnd::kComplete);
        ASSERT_EQ(voRead.size(), oCase.voEntries.size());
        for (std::size_t i = 0; i < voRead.size(); ++i)
        {
            const Block::Entry& o = oCase.voEntries[i];
            EXPECT_EQ(voRead[i].first, o.wId);
            EXPECT_EQ(voRead[i].second, o.cbValue == 0
                                            ? std::vector<BYTE>()
                                            : std::vector<BYTE>(o.pbValue, o.pbValue + o.cbValue));
        }
        // Three sizes must agree: where the walk ended, what GetUsedSize predicts from the list
        // alone, and what is measured in the stored block. For the empty value and the DWORD that
        // is 62 + 4 + 8 = 74.
        EXPECT_EQ(cbEnd, Block::GetUsedSize(oCase.voEntries));
        EXPECT_EQ(Block::GetStoredUsedSize(vBlock.data()), cbEnd);
        // For the filled block cbEnd equals the block size, so this range is empty and the check
        // holds trivially.
        EXPECT_TRUE(std::all_of(vBlock.begin() + static_cast<std::ptrdiff_t>(cbEnd), vBlock.end(),
                                [](BYTE b) { return b == 0; }))
            << "the old entries and fill are gone";
    }
}
