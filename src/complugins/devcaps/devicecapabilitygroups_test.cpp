/*
 * Runs ReadCapabilityGroup and the validity and checksum helpers over group values built in
 * memory, and compares the answers with figures written out by hand. The values come from the test
 * support header as raw bytes with a stamped checksum. A call names a group, its value and an
 * index, and gives back a count or a single number through dwResult and records through the output
 * buffer. Who is asking is carried by the context, made by Application or Spooler and adjusted by
 * some tests. Vectors from MakeAllGroups are indexed by the group enum, so their order must match
 * it.
 */
#include "complugins/devcaps/devicecapabilitygroups.h"

#include "complugins/devcaps/devicecapabilitygroups_testsupport.h"
#include "utilities/utilitiesdll/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <vector>

using namespace devcaps;
using namespace devcapstest;

namespace
{

DevCapsReadContext Application()
{
    DevCapsReadContext o;
    o.sUnspecifiedName = CVString(u"Unspecified");
    o.sNoBinName = CVString(u"None");
    return o;
}

// Starts from Application so that the two callers differ in fSpooler alone; the padding test
// compares their answers side by side and relies on that.
DevCapsReadContext Spooler()
{
    DevCapsReadContext o = Application();
    o.fSpooler = true;
    return o;
}

// Names lie in fixed slots of cch characters, so slot i starts at i * cch: slot 2 of the
// 24-character bin names starts at character 48. The vector must hold at least (i + 1) * cch
// characters.
std::u16string Slot(const std::vector<WCHAR>& v, std::size_t i, std::size_t cch)
{
    return std::u16string(NameOf(v.data() + i * cch, cch).GetString());
}

}  // namespace

TEST(DeviceCapabilityGroupsTest, ChecksumIsSeededCrcWithTheFieldZero)
{
    // An independent computation with zlib over the value with its checksum
    // field cleared.
    for (const ByteBuffer& oValue : MakeAllGroups())
    {
        for (int i = 0; i < DCG_COUNT; ++i)
        {
            const auto eGroup = static_cast<DevCapsGroupEnum>(i);
            // Every value is tried against every group, so pairs that do not fit together are
            // skipped here rather than counted as failures.
            if (!IsGroupValueValid(eGroup, oValue))
                continue;
            ByteBuffer oCleared = oValue;
            // The papers header begins with the forms sum, which puts its checksum at byte 4; the
            // other groups have theirs at byte 0.
            std::memset(oCleared.data() + (eGroup == DCG_PAPERS ? 4 : 0), 0, 4);
            // zlib inverts the starting value it is given, so the seed goes in inverted and the
            // CRC register really starts at kChecksumSeed.
            const uLong ulZlib = crc32(kChecksumSeed ^ 0xFFFFFFFFu, oCleared.data(),
                                       static_cast<uInt>(oCleared.size()));
            EXPECT_EQ(GetStoredGroupChecksum(eGroup, oValue), ulZlib);
        }
    }
}

TEST(DeviceCapabilityGroupsTest, UnsoundValuesAreRefused)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    struct Case
    {
        const char* pszName;
        DevCapsGroupEnum eGroup;
        ByteBuffer oValue;
        bool fValid;
    };
    ByteBuffer oBadCrc = vo[DCG_BINS];
    // Byte 10 lies behind the count in bytes 4 to 7, so the list still has a plausible length and
    // the stale checksum is what gives the change away.
    oBadCrc[10] ^= 1;
    ByteBuffer oLyingCount = vo[DCG_BINS];
    oLyingCount[4] = 4;  // claims four bins, holds three
    // Stamped again after the edit; otherwise the checksum would already refuse the value and the
    // count check would not be reached.
    StampGroupChecksum(DCG_BINS, oLyingCount);
    // All ten records are present and the checksum is right, so the refusal rests on the number of
    // entries.
    ByteBuffer oOverCapacity = MakeResolutions(std::vector<Resolution>(10, {1, 300, 300}));
    ByteBuffer oShortDevCaps(vo[DCG_DEVICE_VALUES].begin(), vo[DCG_DEVICE_VALUES].begin() + 40);
    // A papers header with a count of zero is a sound, empty list, while a value of no bytes is
    // refused. A change to the validity check has to keep these two apart.
    std::vector<Case> vCases = {
        {"sound papers", DCG_PAPERS, vo[DCG_PAPERS], true},
        {"sound resolutions", DCG_RESOLUTIONS, vo[DCG_RESOLUTIONS], true},
        {"empty", DCG_STAPLE, ByteBuffer(), false},
        {"bad checksum", DCG_BINS, oBadCrc, false},
        {"count beyond the bytes", DCG_BINS, oLyingCount, false},
        {"count beyond the capacity", DCG_RESOLUTIONS, oOverCapacity, false},
        {"short device values", DCG_DEVICE_VALUES, oShortDevCaps, false},
        {"papers header only", DCG_PAPERS, MakePapers({}), true},
    };
    for (const Case& c : vCases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(IsGroupValueValid(c.eGroup, c.oValue), c.fValid);
    }
}

TEST(DeviceCapabilityGroupsTest, ListIndexesWriteTheirRecords)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    DWORD dwResult = 0;
    // The filler shows where writing stops: four papers fill slots 0 to 3 and slot 4 must still
    // read 0xAAAA.
    std::vector<WORD> vw(8, 0xAAAA);
    ASSERT_EQ(ReadCapabilityGroup(DCG_PAPERS, &vo[DCG_PAPERS], DC_PAPERS, vw.data(), kNoCount,
                                  &dwResult, Application()),
              S_OK);
    EXPECT_EQ(dwResult, 4u);
    EXPECT_EQ(std::vector<WORD>(vw.begin(), vw.begin() + 5),
              (std::vector<WORD>{1, 9, 20, 256, 0xAAAA}));

    std::vector<POINT> vpt(4);
    ReadCapabilityGroup(DCG_PAPERS, &vo[DCG_PAPERS], DC_PAPERSIZE, vpt.data(), kNoCount, &dwResult,
                        Application());
    EXPECT_EQ(vpt[1].x, 2100);
    EXPECT_EQ(vpt[1].y, 2970);

    std::vector<WCHAR> vNames(std::size_t{24} * 3);
    ReadCapabilityGroup(DCG_BINS, &vo[DCG_BINS], DC_BINNAMES, vNames.data(), kNoCount, &dwResult,
                        Application());
    EXPECT_EQ(Slot(vNames, 2, 24), u"Tray 2");

    // A pair takes 8 bytes, with the bin number in bytes 0 and 1 and the tray value from byte 4.
    // Tray 1 is the second pair, so its number is at byte 8 and the low byte of 6601, which is
    // 201, at byte 12.
    std::vector<BYTE> vPairs(std::size_t{3} * 8, 0xEE);
    EXPECT_EQ(ReadCapabilityGroup(DCG_BINS, &vo[DCG_BINS], VLK_DC_BINVALUEENUMPAIRS, vPairs.data(),
                                  kNoCount, &dwResult, Application()),
              kPrivateSuccess);
    EXPECT_EQ(vPairs[8], 1);
    EXPECT_EQ(vPairs[10], 0xEE);  // the two bytes after the bin number stay
    EXPECT_EQ(vPairs[12], 6601 & 0xFF);

    std::vector<WCHAR> vMulti(std::size_t{65} * 4, 0xFFFF);
    ReadCapabilityGroup(DCG_PAPERS, &vo[DCG_PAPERS], VLK_DC_PAPERNAMES_MULTI_SZ, vMulti.data(),
                        kNoCount, &dwResult, Application());
    // The explicit length is needed because a plain literal would end at its first null. It adds
    // up as 7 + 3 + 13 + 7 characters for the names with their terminators, plus 1 for the closing
    // null.
    const std::u16string sExpected = std::u16string(u"Letter\0A4\0Envelope #10\0Custom\0\0", 31);
    EXPECT_EQ(std::u16string(vMulti.data(), sExpected.size()), sExpected);

    std::vector<WCHAR> vReady(std::size_t{65} * 2, 0xFFFF);
    ReadCapabilityGroup(DCG_MEDIA_READY, &vo[DCG_MEDIA_READY], VLK_DC_MEDIAREADY_MULTI_SZ,
                        vReady.data(), kNoCount, &dwResult, Application());
    // Paper and media type are joined by a comma and a space, but A4 has an empty type and so
    // stands alone. The length is 14 + 3 + 1.
    const std::u16string sReady = std::u16string(u"Letter, Plain\0A4\0\0", 18);
    EXPECT_EQ(std::u16string(vReady.data(), sReady.size()), sReady);
}

TEST(DeviceCapabilityGroupsTest, SpoolerCountsArePadded)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    struct Case
    {
        DevCapsGroupEnum eGroup;
        WORD wIndex;
        DWORD dwCaller;
        DWORD dwSpooler;
        DWORD dwApplication;
    };
    // A null output buffer asks for the count alone. The spooler's answer is raised to a floor of
    // 374 papers, 64 bins or media types, or 16 resolutions; a caller's 400 lifts the paper count
    // further, while a caller's 2 leaves bins at 64. Dependent files are not padded. The
    // application gets the real number whatever the caller passes.
    const Case s_aCases[] = {
        {DCG_PAPERS, DC_PAPERS, kNoCount, 374, 4},
        {DCG_PAPERS, DC_PAPERNAMES, 400, 400, 4},
        {DCG_BINS, DC_BINS, 2, 64, 3},
        {DCG_MEDIA_TYPES, DC_MEDIATYPES, kNoCount, 64, 3},
        {DCG_RESOLUTIONS, DC_ENUMRESOLUTIONS, kNoCount, 16, 2},  // 200 dpi left out
        {DCG_RESOLUTIONS, VLK_DC_ENUMRESOLUTIONS, kNoCount, 16, 3},
        {DCG_DEPENDENT_FILES, DC_FILEDEPENDENCIES, kNoCount, 2, 2},
    };
    for (const Case& c : s_aCases)
    {
        SCOPED_TRACE(c.wIndex);
        DWORD dwResult = 0;
        ReadCapabilityGroup(c.eGroup, &vo[c.eGroup], c.wIndex, nullptr, c.dwCaller, &dwResult,
                            Spooler());
        EXPECT_EQ(dwResult, c.dwSpooler);
        ReadCapabilityGroup(c.eGroup, &vo[c.eGroup], c.wIndex, nullptr, c.dwCaller, &dwResult,
                            Application());
        EXPECT_EQ(dwResult, c.dwApplication);
    }
}

TEST(DeviceCapabilityGroupsTest, ExtraSlotsRepeatTheDefaults)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    DevCapsReadContext oContext = Spooler();
    oContext.dwSlotLimit = 6;  // the count answered before was 6
    // With this flag off the padding paper is number 9, A4, although Letter comes first in the
    // list.
    oContext.fEnglishPaperSizes = false;
    DWORD dwResult = 0;
    std::vector<WORD> vw(6);
    ReadCapabilityGroup(DCG_PAPERS, &vo[DCG_PAPERS], DC_PAPERS, vw.data(), kNoCount, &dwResult,
                        oContext);
    EXPECT_EQ(dwResult, 6u);
    EXPECT_EQ(vw, (std::vector<WORD>{1, 9, 20, 256, 9, 9}));  // A4 pads

    std::vector<WORD> vBins(6);
    ReadCapabilityGroup(DCG_BINS, &vo[DCG_BINS], DC_BINS, vBins.data(), kNoCount, &dwResult,
                        oContext);
    // The three real bins come first, then bin 15, the automatic one, fills slots 3 to 5.
    EXPECT_EQ(vBins, (std::vector<WORD>{15, 1, 2, 15, 15, 15}));

    std::vector<DWORD> vTypes(6);
    ReadCapabilityGroup(DCG_MEDIA_TYPES, &vo[DCG_MEDIA_TYPES], DC_MEDIATYPES, vTypes.data(),
                        kNoCount, &dwResult, oContext);
    EXPECT_EQ(vTypes, (std::vector<DWORD>{5001, 6800, 6801, 5001, 5001, 5001}));

    // The 200 dpi entry is left out for this index, so there are two real records and the padding
    // already starts at slot 2.
    std::vector<POINT> vRes(6);
    ReadCapabilityGroup(DCG_RESOLUTIONS, &vo[DCG_RESOLUTIONS], DC_ENUMRESOLUTIONS, vRes.data(),
                        kNoCount, &dwResult, oContext);
    EXPECT_EQ(vRes[1].x, 1200);
    EXPECT_EQ(vRes[2].x, 600);  // the default entry repeats
    EXPECT_EQ(vRes[5].y, 600);
}

TEST(DeviceCapabilityGroupsTest, OutputNeverPassesTheSlotLimit)
{
    const ByteBuffer oPapers = MakeManyPapers(40);
    struct Case
    {
        bool fSpooler;
        DWORD dwCaller;
        DWORD dwLimit;
        DWORD dwWritten;
    };
    // For the application the result is the smallest of the 40 records, the caller's count and the
    // slot limit: 50 and 45 still give 40. The spooler's list is padded past the 40 records, so
    // there the limit decides, giving 5 or 374.
    const Case s_aCases[] = {
        {false, kNoCount, kNoCount, 40}, {false, 10, kNoCount, 10},  {false, kNoCount, 7, 7},
        {true, kNoCount, 5, 5},          {true, kNoCount, 374, 374}, {false, 50, 45, 40},
    };
    for (const Case& c : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fSpooler << " " << c.dwCaller << " " << c.dwLimit);
        DevCapsReadContext oContext = c.fSpooler ? Spooler() : Application();
        oContext.dwSlotLimit = c.dwLimit;
        // 400 records leave room behind the largest case of 374, so the check one past the end
        // stays inside the vector.
        std::vector<DevCapsPaperEntry> vo(400);
        std::memset(vo.data(), 0xCD, vo.size() * sizeof(DevCapsPaperEntry));
        DWORD dwResult = 0;
        ReadCapabilityGroup(DCG_PAPERS, &oPapers, VLK_DC_PAPER_DATABASE, vo.data(), c.dwCaller,
                            &dwResult, oContext);
        EXPECT_EQ(dwResult, c.dwWritten);
        // No paper in the list has the number 0xCDCD, so this pair of checks pins the end exactly:
        // the last counted record was written and the next one was not touched.
        EXPECT_NE(vo[c.dwWritten - 1].wPaperNumber, 0xCDCD);
        EXPECT_EQ(vo[c.dwWritten].wPaperNumber, 0xCDCD);
    }
}

TEST(DeviceCapabilityGroupsTest, StandardPapersOnlyForTheTwoPrograms)
{
    const ByteBuffer oPapers = MakePapers({{1, 2159, 2794, 6430, 25001, u"Letter"},
                                           {300, 1000, 1000, 7000, 25005, u"My form"},
                                           {20, 1048, 2413, 6500, 25002, u"Env"},
                                           {256, 2159, 2794, 6430, 25008, u"Custom"},
                                           {120, 1000, 1000, 6000, 25003, u"Drv"}});
    DevCapsReadContext oContext = Application();
    oContext.fStandardPapersOnly = true;
    DWORD dwResult = 0;
    std::vector<WORD> vw(5, 0);
    ReadCapabilityGroup(DCG_PAPERS, &oPapers, DC_PAPERS, vw.data(), kNoCount, &dwResult, oContext);
    EXPECT_EQ(dwResult, 3u);
    // Papers 300 and 256 are dropped and the others close up in their stored order, so the count
    // is 3 and the last two slots keep their zeros.
    EXPECT_EQ(vw, (std::vector<WORD>{1, 20, 120, 0, 0}));
}

TEST(DeviceCapabilityGroupsTest, DeviceValuesAnswerByValidBits)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    DevCapsDeviceValues oNone{};
    const ByteBuffer oEmpty = MakeDeviceValues(oNone);
    struct Case
    {
        WORD wIndex;
        DWORD dwOld;
        DWORD dwFull;
        DWORD dwEmpty;
    };
    // dwFull is the answer when the valid bits are set, dwEmpty when none is. Without its bit an
    // index mostly leaves the old 7 in place, but DC_COLORDEVICE and the bin mapping status fall
    // to 0. DC_COLORDEVICE also answers 0 for an old 0 on a colour device. Extents pack the width
    // into the low word and the length into the high word; a stored rate unit of 7700 is answered
    // as 1.
    const Case s_aCases[] = {
        {DC_MINEXTENT, 7, 762u | (1270u << 16), 7},
        {DC_MAXEXTENT, 7, 3048u | (4572u << 16), 7},
        {DC_DUPLEX, 7, 1, 7},
        {DC_COPIES, 7, 999, 7},
        {DC_PRINTRATE, 7, 41, 7},
        {DC_PRINTRATEUNIT, 7, 1, 7},
        {DC_PRINTERMEM, 7, 512, 7},
        {DC_PRINTRATEPPM, 7, 40, 7},
        {DC_COLORDEVICE, 1, 1, 0},
        {DC_COLORDEVICE, 0, 0, 0},
        {VLK_DC_BINS_MAPPING_STATUS, 7, 1, 0},
        {VLK_DC_COLORDEVICE, 7, 1, 7},
        {VLK_DC_DEVICECOLLATE, 7, 1, 7},
    };
    for (const Case& c : s_aCases)
    {
        SCOPED_TRACE(c.wIndex);
        DWORD dwResult = c.dwOld;
        // The old answer goes in twice, as the count argument and preset in dwResult.
        ReadCapabilityGroup(DCG_DEVICE_VALUES, &vo[DCG_DEVICE_VALUES], c.wIndex, nullptr, c.dwOld,
                            &dwResult, Application());
        EXPECT_EQ(dwResult, c.dwFull);
        // The first call may have replaced the old answer, so it is set again before the value
        // without valid bits is read.
        dwResult = c.dwOld;
        ReadCapabilityGroup(DCG_DEVICE_VALUES, &oEmpty, c.wIndex, nullptr, c.dwOld, &dwResult,
                            Application());
        EXPECT_EQ(dwResult, c.dwEmpty);
    }
}

// With no media loaded the result is the 5 passed in, not 0, and the call still succeeds.
TEST(DeviceCapabilityGroupsTest, EmptyMediaReadyAnswersTheCallersCount)
{
    const ByteBuffer oEmpty = MakeMediaReady({});
    DWORD dwResult = 0;
    EXPECT_EQ(ReadCapabilityGroup(DCG_MEDIA_READY, &oEmpty, DC_MEDIAREADY, nullptr, 5, &dwResult,
                                  Application()),
              S_OK);
    EXPECT_EQ(dwResult, 5u);
}

// fPrivateSuccess changes the success code for a public index as well, but it does not hide a
// failure: a null value still gives E_FAIL.
TEST(DeviceCapabilityGroupsTest, ModeTwoAndPrivateIndexesAnswerThePrivateCode)
{
    const ByteBuffer oStaple = MakeStaple(1);
    DevCapsReadContext oContext = Application();
    DWORD dwResult = 0;
    EXPECT_EQ(ReadCapabilityGroup(DCG_STAPLE, &oStaple, DC_STAPLE, nullptr, 0, &dwResult, oContext),
              S_OK);
    EXPECT_EQ(dwResult, 1u);
    oContext.fPrivateSuccess = true;
    EXPECT_EQ(ReadCapabilityGroup(DCG_STAPLE, &oStaple, DC_STAPLE, nullptr, 0, &dwResult, oContext),
              kPrivateSuccess);
    EXPECT_EQ(ReadCapabilityGroup(DCG_STAPLE, nullptr, DC_STAPLE, nullptr, 0, &dwResult, oContext),
              E_FAIL);
}
