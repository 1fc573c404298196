// VDevmode: attach and decode, typed entries, the bounded write-back, the
// lists of entry 1, the per-thread caches, and the user default DEVMODE.
#include "complugins/vdevmode/vdevmode.h"

#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/globalcaches.h"
#include "utilities/utilitiesdll/hash32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>

namespace Block = PrivateDevmodeBlock;
using namespace vdevmodetest;

namespace
{

DWORD Size(const ByteBuffer& o)
{
    return static_cast<DWORD>(o.size());
}

int DocumentValue(VDevmode& oDevmode, int iFeature = 100)
{
    return oDevmode.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(iFeature));
}

}  // namespace

TEST(VDevmodeTest, AnEmptyBlockHasNoEntries)
{
    ByteBuffer oDevmode = MakeDevmode();
    VDevmode oPrivate;
    EXPECT_EQ(oPrivate.GetUsedPrivateBlockSize(), 0u) << "never attached";
    EXPECT_FALSE(oPrivate.AttachToDevmode(AsDevmode(oDevmode), Size(oDevmode)));
    EXPECT_FALSE(oPrivate.HasAttribute(Block::kApplicationName));
    EXPECT_FALSE(oPrivate.HasAttributes());
    EXPECT_EQ(oPrivate.GetUsedPrivateBlockSize(), 62u);
    EXPECT_TRUE(oPrivate.AttachToDevmode(AsDevmode(oDevmode), Size(oDevmode), true));

    ByteBuffer oNoBlock(sizeof(DEVMODEW), 0);
    AsDevmode(oNoBlock)->dmSize = sizeof(DEVMODEW);
    EXPECT_FALSE(oPrivate.AttachToDevmode(AsDevmode(oNoBlock), Size(oNoBlock)));
    EXPECT_TRUE(oPrivate.AttachToDevmode(AsDevmode(oNoBlock), Size(oNoBlock), true));
    EXPECT_EQ(oPrivate.GetUsedPrivateBlockSize(), 0u);
    EXPECT_FALSE(oPrivate.AttachToDevmode(nullptr, 0));
    EXPECT_THROW({ VDevmode oNull(nullptr, 0); }, VelkorException);
}

TEST(VDevmodeTest, AttachEndsTheNamesWithAZero)
{
    ByteBuffer oDevmode = MakeDevmode();
    std::fill(std::begin(AsDevmode(oDevmode)->dmDeviceName),
              std::end(AsDevmode(oDevmode)->dmDeviceName), u'd');
    std::fill(std::begin(AsDevmode(oDevmode)->dmFormName),
              std::end(AsDevmode(oDevmode)->dmFormName), u'f');
    VDevmode oPrivate(AsDevmode(oDevmode), Size(oDevmode));
    EXPECT_EQ(AsDevmode(oDevmode)->dmDeviceName[31], u'\0');
    EXPECT_EQ(AsDevmode(oDevmode)->dmFormName[31], u'\0');
    EXPECT_EQ(AsDevmode(oDevmode)->dmFormName[30], u'f');
}

TEST(VDevmodeTest, TypedEntriesRoundTrip)
{
    ByteBuffer oDevmode = MakeDevmode();
    {
        VDevmode oWriter(AsDevmode(oDevmode), Size(oDevmode));
        ASSERT_TRUE(oWriter.SetAttributeDword(Block::kDefaultSource, 5));
        ASSERT_TRUE(oWriter.SetAttributeString(Block::kApplicationName, u"excel.exe"));
    }
    VDevmode oReader(AsDevmode(oDevmode), Size(oDevmode));
    DWORD dwValue = 0;
    ASSERT_TRUE(oReader.GetAttributeDword(Block::kDefaultSource, dwValue));
    EXPECT_EQ(dwValue, 5u);
    CVString sName;
    ASSERT_TRUE(oReader.GetAttributeString(Block::kApplicationName, sName));
    EXPECT_EQ(sName, u"excel.exe");
    DWORD dwUntouched = 77;
    EXPECT_FALSE(oReader.GetAttributeDword(Block::kIcmMethod, dwUntouched));
    EXPECT_EQ(dwUntouched, 77u);
    // An entry shorter than a DWORD is not read as one.
    ASSERT_TRUE(oReader.SetAttributeBytes(Block::kSavedSettingsHash, ByteBuffer{1, 2}));
    EXPECT_FALSE(oReader.GetAttributeDword(Block::kSavedSettingsHash, dwUntouched));
    EXPECT_EQ(dwUntouched, 77u);
    ASSERT_TRUE(oReader.SetAttributeBytes(Block::kSavedSettingsHash, ByteBuffer{}));
    oReader.AttachToDevmode(AsDevmode(oDevmode), Size(oDevmode));
    EXPECT_EQ(oReader.GetUsedPrivateBlockSize(), 62u + (4 + 4) + (4 + 18));

    // A string is cut when set; a stored terminating zero is dropped on read.
    VDevmode oLong(AsDevmode(oDevmode), Size(oDevmode));
    const std::u16string sLong(400, u'n');
    ASSERT_TRUE(oLong.SetAttributeString(Block::kNetworkInterface, CVString(sLong.c_str())));
    ASSERT_TRUE(oLong.GetAttributeString(Block::kNetworkInterface, sName));
    EXPECT_EQ(sName.GetLength(), static_cast<int>(VDevmode::kMaxStringEntryUnits));
    ByteBuffer oTerminated(CVString(u"ab"));
    oTerminated.appendNullChar();
    ASSERT_TRUE(oLong.SetAttributeBytes(Block::kDocumentEventText, oTerminated));
    ASSERT_TRUE(oLong.GetAttributeString(Block::kDocumentEventText, sName));
    EXPECT_EQ(sName, u"ab");
}

TEST(VDevmodeTest, TheWrittenBagByteForByte)
{
    ByteBuffer oDevmode = MakeDevmode();
    VDevmode oPrivate(AsDevmode(oDevmode), Size(oDevmode));
    ASSERT_TRUE(oPrivate.SetAttributeDword(Block::kDefaultSource, 0x0F));
    ASSERT_TRUE(oPrivate.SetAttributeString(Block::kApplicationName, u"ab"));
    const BYTE* pbBlock = BlockOf(oDevmode);
    const BYTE abPayload[] = {
        0x02, 0x00,              // 60: entry count 2
        0x02, 0x00, 0x04, 0x00,  // 62: id 2, 4 bytes
        'a',  0x00, 'b',  0x00,  // 66: "ab", no terminator
        0x0B, 0x00, 0x04, 0x00,  // 70: id 11, 4 bytes
        0x0F, 0x00, 0x00, 0x00,  // 74: 15
    };
    EXPECT_TRUE(std::equal(std::begin(abPayload), std::end(abPayload), pbBlock + 60));
    EXPECT_TRUE(
        std::all_of(pbBlock + 78, pbBlock + Block::kBlockSize, [](BYTE b) { return b == 0; }))
        << "zero fill after the entries";
    EXPECT_EQ(Block::ReadU32(pbBlock + 56),
              static_cast<std::uint32_t>(crc32(0, pbBlock + 60, 5896)));  // 56: payload CRC
    EXPECT_EQ(oPrivate.GetUsedPrivateBlockSize(), 78u);
}

TEST(VDevmodeTest, TwoEntriesWithOneIdKeepTheFirst)
{
    ByteBuffer oDevmode = MakeDevmode();
    WriteEntries(oDevmode, {{11, ByteBuffer::createFromLongValue(1)},
                            {11, ByteBuffer::createFromLongValue(2)}});
    VDevmode oPrivate(AsDevmode(oDevmode), Size(oDevmode));
    DWORD dw = 0;
    ASSERT_TRUE(oPrivate.GetAttributeDword(11, dw));
    EXPECT_EQ(dw, 1u);
    EXPECT_EQ(oPrivate.GetUsedPrivateBlockSize(), 62u + 8) << "the bag, not the stored entries";
}

TEST(VDevmodeTest, RandomBagsRoundTrip)
{
    std::mt19937 oRandom(31);
    for (int iRound = 0; iRound < 20; ++iRound)
    {
        SCOPED_TRACE(iRound);
        std::map<WORD, ByteBuffer> oExpected;
        const int iEntries = static_cast<int>(oRandom() % 12);
        for (int i = 0; i < iEntries; ++i)
        {
            ByteBuffer oValue(oRandom() % 300);
            for (BYTE& b : oValue)
                b = static_cast<BYTE>(oRandom());
            oExpected[static_cast<WORD>(2 + oRandom() % 40)] = oValue;
        }
        ByteBuffer oDevmode = MakeDevmode();
        {
            VDevmode oWriter(AsDevmode(oDevmode), Size(oDevmode));
            oWriter.SetUsePerThreadCaches(false);
            for (const auto& [wId, oValue] : oExpected)
                ASSERT_TRUE(oWriter.SetAttributeBytes(wId, oValue));
            ASSERT_TRUE(oWriter.EncodePropertyBag());
        }
        EXPECT_TRUE(Block::HasVerifiedEntries(BlockOf(oDevmode)) || oExpected.empty());
        VDevmode oReader(AsDevmode(oDevmode), Size(oDevmode));
        oReader.SetUsePerThreadCaches(false);
        for (WORD wId = 0; wId < 50; ++wId)
        {
            const ByteBuffer* poValue = oReader.GetAttributeBytes(wId);
            const auto it = oExpected.find(wId);
            ASSERT_EQ(poValue != nullptr, it != oExpected.end()) << wId;
            if (poValue != nullptr)
            {
                EXPECT_EQ(*poValue, it->second);
            }
        }
    }
}

TEST(VDevmodeTest, ABagThatDoesNotFitLeavesTheBlockAsItWas)
{
    ByteBuffer oDevmode = MakeDevmode();
    VDevmode oPrivate(AsDevmode(oDevmode), Size(oDevmode));
    ASSERT_TRUE(oPrivate.SetAttributeDword(Block::kDefaultSource, 3));
    const ByteBuffer oBefore = oDevmode;
    // 62 + (4 + 4) + (4 + 5000) + (4 + 878) = 5956 would fit exactly; one
    // byte more does not.
    ASSERT_TRUE(oPrivate.SetAttributeBytes(30, ByteBuffer(5000, 0xAA)));
    ASSERT_TRUE(oPrivate.SetAttributeBytes(31, ByteBuffer(879, 0xBB)));
    EXPECT_FALSE(oPrivate.EncodePropertyBag());
    EXPECT_EQ(oDevmode, oBefore) << "byte for byte unchanged";
    EXPECT_FALSE(oPrivate.SetAttributeDword(Block::kSavedSettingsStamp, 1));
    EXPECT_EQ(oDevmode, oBefore);
    // Back within the capacity the bag is written.
    ASSERT_TRUE(oPrivate.SetAttributeBytes(31, ByteBuffer(878 - 8, 0xBB)));
    EXPECT_TRUE(oPrivate.EncodePropertyBag());
    EXPECT_EQ(oPrivate.GetUsedPrivateBlockSize(), 5956u);

    // An unattached object keeps its changes and reports them unwritten.
    VDevmode oUnattached;
    EXPECT_TRUE(oUnattached.SetAttributeBytes(2, ByteBuffer{1}));
    EXPECT_FALSE(oUnattached.EncodePropertyBag());
}

TEST(VDevmodeTest, EntryOneSetsTheHashOfItsDocumentList)
{
    ByteBuffer oDevmode = MakeDevmode();
    VDevmode oPrivate(AsDevmode(oDevmode), Size(oDevmode));
    const ByteBuffer oState = StateWith(100, 5);
    ASSERT_TRUE(oPrivate.SetAttributeBytes(Block::kPersistedAttributes, oState));
    DWORD dwHash = 0;
    ASSERT_TRUE(oPrivate.GetAttributeDword(Block::kDocPropListHash, dwHash));
    EXPECT_EQ(dwHash, Hash32::GetHash32(ListOf(100, 5).GetAttributeBytesRawListState()));
    EXPECT_EQ(dwHash, VDevmode::GetDocPropAttributesHash(oState));

    ASSERT_TRUE(oPrivate.SetAttributeBytes(Block::kPersistedAttributes, ByteBuffer()));
    ASSERT_TRUE(oPrivate.GetAttributeDword(Block::kDocPropListHash, dwHash));
    EXPECT_EQ(dwHash, Hash32::GetHash32(AttributeBytesRawList().GetAttributeBytesRawListState()));
    EXPECT_FALSE(oPrivate.HasAttributes());

    // An entry 1 over 5400 bytes is refused: the old one and its hash stay.
    ASSERT_TRUE(oPrivate.SetAttributeBytes(Block::kPersistedAttributes, oState));
    ASSERT_TRUE(oPrivate.EncodePropertyBag());
    const ByteBuffer oBefore = oDevmode;
    EXPECT_FALSE(oPrivate.SetAttributeBytes(Block::kPersistedAttributes, ByteBuffer(5401, 1)));
    EXPECT_TRUE(oPrivate.EncodePropertyBag());
    EXPECT_EQ(oDevmode, oBefore);
    EXPECT_EQ(*oPrivate.GetAttributeBytes(Block::kPersistedAttributes), oState);
}

TEST(VDevmodeTest, TheListsOfEntryOne)
{
    ByteBuffer oDevmode = MakeDevmode();
    {
        VDevmode oWriter(AsDevmode(oDevmode), Size(oDevmode));
        ASSERT_TRUE(oWriter.SetAttributeBytes(Block::kPersistedAttributes, StateWith(100, 42)));
        // Unwritten changes: the list is empty until the bag is written.
        EXPECT_TRUE(oWriter.GetAttributeBytesIndexedListRef().IsEmpty());
        ASSERT_TRUE(oWriter.EncodePropertyBag());
    }
    VDevmode oReader(AsDevmode(oDevmode), Size(oDevmode));
    EXPECT_TRUE(oReader.HasAttributes());
    EXPECT_EQ(DocumentValue(oReader), 42);
    const AttributeBytesIndexedList& oCapabilities = oReader.GetAttributeBytesIndexedListRef(
        PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId());
    EXPECT_EQ(oCapabilities.GetIntegerValue(AttributeBytesFeatureId(7)), 9);
    EXPECT_TRUE(oReader.GetAttributeBytesIndexedListRef(AttributeBytesNameSpacesId(2)).IsEmpty());

    // A damaged entry 1 reads as no settings.
    ByteBuffer oDamaged = MakeDevmode();
    WriteEntries(oDamaged, {{1, ByteBuffer{0x10, 0, 0, 0, 1, 0, 7, 0x20, 9, 9}}});
    VDevmode oBad(AsDevmode(oDamaged), Size(oDamaged));
    EXPECT_TRUE(oBad.GetAttributeBytesIndexedListRef().IsEmpty());
    EXPECT_TRUE(oBad.HasAttributes());
}

TEST(VDevmodeTest, ACrcMismatchHoldsNoEntries)
{
    ByteBuffer oDevmode = MakeDevmode();
    WriteEntries(oDevmode, {{11, ByteBuffer::createFromLongValue(4)}});
    BlockOf(oDevmode)[56] ^= 0x01;
    VDevmode oPrivate;
    EXPECT_TRUE(oPrivate.AttachToDevmode(AsDevmode(oDevmode), Size(oDevmode)));
    EXPECT_FALSE(oPrivate.HasAttribute(11));

    // Count 0 with a non-zero CRC field is tested against the CRC.
    ByteBuffer oCounted = MakeDevmode();
    Block::WriteU32(BlockOf(oCounted) + 56, Block::ComputePayloadCrc(BlockOf(oCounted)));
    EXPECT_TRUE(oPrivate.AttachToDevmode(AsDevmode(oCounted), Size(oCounted)));
    EXPECT_EQ(oPrivate.GetUsedPrivateBlockSize(), 62u);
}

TEST(VDevmodeTest, ACorruptPayloadThatReusesASeenCrcDecodesToNothing)
{
    ByteBuffer oGood = MakeDevmode();
    WriteEntries(oGood, {{1, StateWith(100, 8)}, {11, ByteBuffer::createFromLongValue(6)}});
    VDevmode oFirst(AsDevmode(oGood), Size(oGood));
    ASSERT_EQ(DocumentValue(oFirst), 8);  // bag and list now cached under the CRC
    ByteBuffer oCorrupt = oGood;
    BlockOf(oCorrupt)[70] ^= 0xFF;  // the CRC field stays the good block's
    VDevmode oSecond(AsDevmode(oCorrupt), Size(oCorrupt));
    EXPECT_FALSE(oSecond.HasAttribute(11));
    EXPECT_EQ(DocumentValue(oSecond), 0);
    EXPECT_TRUE(oSecond.GetAttributeBytesIndexedListRef().IsEmpty());
}

namespace
{

/// Sets the last four bytes of the block so that its payload CRC is
/// `uiTarget`: CRC-32 is linear, and four bytes at the end of what it covers
/// choose its value.
void ForgePayloadCrc(BYTE* pbBlock, std::uint32_t uiTarget)
{
    std::uint32_t auTable[256];
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        auTable[i] = c;
    }
    // Backwards from the wanted register: the table index of each of the
    // last four steps, read off the register's top byte.
    std::uint32_t uiRegister = uiTarget ^ 0xFFFFFFFFu;
    BYTE abIndex[4] = {};
    for (int iStep = 3; iStep >= 0; --iStep)
    {
        const std::uint32_t uiTop = uiRegister >> 24;
        const auto* puFound =
            std::find_if(std::begin(auTable), std::end(auTable),
                         [uiTop](std::uint32_t uiEntry) { return uiEntry >> 24 == uiTop; });
        abIndex[iStep] = static_cast<BYTE>(puFound - std::begin(auTable));
        uiRegister = (uiRegister ^ *puFound) << 8;
    }
    // Forwards from the register after the bytes before the patch.
    const std::size_t cbBefore = Block::kBlockSize - 4 - Block::kCrcStart;
    uiRegister = static_cast<std::uint32_t>(
                     crc32(0, pbBlock + Block::kCrcStart, static_cast<uInt>(cbBefore))) ^
                 0xFFFFFFFFu;
    for (int iStep = 0; iStep < 4; ++iStep)
    {
        pbBlock[Block::kBlockSize - 4 + iStep] =
            static_cast<BYTE>((uiRegister ^ abIndex[iStep]) & 0xFF);
        uiRegister = (uiRegister >> 8) ^ auTable[abIndex[iStep]];
    }
    Block::WriteU32(pbBlock + Block::kCrcOffset, uiTarget);
}

}  // namespace

TEST(VDevmodeTest, TwoBlocksOfOneCrcEachDecodeAsThemselves)
{
    // One thread decodes a user's DEVMODE, then another user's DEVMODE whose
    // CRC was forged to match: the second must not read the first's entries.
    ByteBuffer oGood = MakeDevmode();
    WriteEntries(oGood, {{1, StateWith(100, 8)}, {2, ByteBuffer(CVString(u"good.exe"))}});
    ByteBuffer oEvil = MakeDevmode();
    WriteEntries(oEvil, {{1, StateWith(100, 9)}, {2, ByteBuffer(CVString(u"evil.exe"))}});
    ForgePayloadCrc(BlockOf(oEvil), Block::ReadU32(BlockOf(oGood) + Block::kCrcOffset));
    ASSERT_EQ(Block::ComputePayloadCrc(BlockOf(oEvil)),
              Block::ReadU32(BlockOf(oGood) + Block::kCrcOffset));
    ASSERT_TRUE(Block::HasVerifiedEntries(BlockOf(oEvil)));

    const struct
    {
        ByteBuffer* poDevmode;
        const char16_t* pszApplication;
        int iValue;
        const char* pszWhy;
    } aCases[] = {
        {&oGood, u"good.exe", 8, "the first user's DEVMODE fills the caches"},
        {&oEvil, u"evil.exe", 9, "the forged DEVMODE of the same CRC"},
        {&oGood, u"good.exe", 8, "the first again, after the forged one was cached"},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhy);
        VDevmode oDevmode(AsDevmode(*oCase.poDevmode), Size(*oCase.poDevmode));
        CVString sApplication;
        ASSERT_TRUE(oDevmode.GetAttributeString(Block::kApplicationName, sApplication));
        EXPECT_EQ(sApplication, oCase.pszApplication);
        EXPECT_EQ(DocumentValue(oDevmode), oCase.iValue);
    }
}

TEST(VDevmodeTest, PerThreadCachesShareBuffersWithinAThreadOnly)
{
    ByteBuffer oDevmode = MakeDevmode();
    WriteEntries(oDevmode, {{1, StateWith(100, 12)}, {2, ByteBuffer(CVString(u"app.exe"))}});
    const GlobalCaches::VDevmodeBlockKey oKey =
        GlobalCaches::MakeVDevmodeBlockKey(BlockOf(oDevmode));
    VDevmode oFirst(AsDevmode(oDevmode), Size(oDevmode));
    VDevmode oSecond(AsDevmode(oDevmode), Size(oDevmode));
    ASSERT_NE(oFirst.GetAttributeBytes(2), nullptr);
    EXPECT_EQ(oFirst.GetAttributeBytes(2), oSecond.GetAttributeBytes(2)) << "a hit shares buffers";
    EXPECT_EQ(DocumentValue(oFirst), 12);
    AttributeBytesIndexedList oCached;
    EXPECT_TRUE(GlobalCaches::CheckVDevmodeAttributeBytesIndexedListCache(
        PersistentAttributes::GetDataModelDocPropNameSpaceId(), oKey, oCached));
    EXPECT_EQ(DocumentValue(oSecond), 12);

    bool fOtherSawBag = true;
    bool fOtherDecoded = false;
    std::thread(
        [&]
        {
            fOtherSawBag = GlobalCaches::CheckVDevmodePropertyBagCache(oKey) != nullptr;
            VDevmode oOther(AsDevmode(oDevmode), Size(oDevmode));
            fOtherDecoded = oOther.HasAttribute(2) && DocumentValue(oOther) == 12;
        })
        .join();
    EXPECT_FALSE(fOtherSawBag);
    EXPECT_TRUE(fOtherDecoded);

    // Without the caches nothing is shared.
    VDevmode oOwn;
    oOwn.SetUsePerThreadCaches(false);
    oOwn.AttachToDevmode(AsDevmode(oDevmode), Size(oDevmode));
    EXPECT_NE(oOwn.GetAttributeBytes(2), oFirst.GetAttributeBytes(2));
}

TEST(VDevmodeTest, TheIcmMethodMovesIntoThePublicPart)
{
    ByteBuffer oDevmode = MakeDevmode();
    WriteEntries(oDevmode, {{11, ByteBuffer::createFromLongValue(1)},
                            {19, ByteBuffer::createFromLongValue(2)}});
    VDevmode oPrivate(AsDevmode(oDevmode), Size(oDevmode));
    ASSERT_TRUE(oPrivate.ApplyIcmMethodAttribute());
    EXPECT_EQ(AsDevmode(oDevmode)->dmICMMethod, 2u);
    VDevmode oAgain(AsDevmode(oDevmode), Size(oDevmode));
    EXPECT_FALSE(oAgain.HasAttribute(19));
    EXPECT_TRUE(oAgain.HasAttribute(11));
    EXPECT_FALSE(oAgain.ApplyIcmMethodAttribute());
}

TEST(VDevmodeTest, ABlockOverTheWordThatLocatesItIsNoBlock)
{
    // The block lies at 24 of the driver-private area, and the WORD at 114
    // of the area, inside the block, locates it: a write would erase that
    // WORD and lose the block, so there is no block to write to.
    ByteBuffer oDevmode = MakeDevmode();
    Block::WriteU16(oDevmode.data() + kPublicSize + 8, 0);
    Block::WriteU16(oDevmode.data() + kPublicSize + 114, kBlockAt);
    const ByteBuffer oBefore = oDevmode;
    VDevmode oPrivate;
    oPrivate.AttachToDevmode(AsDevmode(oDevmode), Size(oDevmode), true);
    EXPECT_EQ(oPrivate.GetOemDevmode(), nullptr);
    EXPECT_FALSE(oPrivate.SetAttributeDword(Block::kSavedSettingsStamp, 7));
    EXPECT_EQ(oDevmode, oBefore);
}

TEST(VDevmodeTest, ADevmodeThatClaimsMoreThanWasReceived)
{
    ByteBuffer oDevmode = MakeDevmode();
    WriteEntries(oDevmode, {{11, ByteBuffer::createFromLongValue(1)}});
    // The bytes end in the middle of the block: it is not there.
    std::vector<BYTE> vShort(oDevmode.begin(), oDevmode.begin() + 3000);
    VDevmode oPrivate;
    EXPECT_FALSE(oPrivate.AttachToDevmode(reinterpret_cast<DEVMODEW*>(vShort.data()),
                                          static_cast<DWORD>(vShort.size())));
    EXPECT_FALSE(oPrivate.HasAttribute(11));
    EXPECT_FALSE(oPrivate.AttachToDevmode(reinterpret_cast<DEVMODEW*>(vShort.data()), 60));
}

namespace
{

class VDevmodeUserDefaultTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(seedtest::Seed(seedtest::s_pszOfficePrinter)); }
};

}  // namespace

TEST_F(VDevmodeUserDefaultTest, LoadsTheUsersDefault)
{
    Printer oPrinter(u"Office", true);
    VDevmode oPrivate;
    EXPECT_FALSE(oPrivate.LoadUserDefaultDevmode(oPrinter.GetPrinterHandle()))
        << "the printer has no default";

    ByteBuffer oDefault = MakeDevmode();
    WriteEntries(oDefault, {{12, ByteBuffer::createFromLongValue(99)}});
    platform::PRINTER_INFO_8W oInfo{AsDevmode(oDefault)};
    ASSERT_TRUE(oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 9,
                                        reinterpret_cast<BYTE*>(&oInfo), 0));
    // The DEVMODE attached before gets its ICM method moved first.
    ByteBuffer oBefore = MakeDevmode();
    WriteEntries(oBefore, {{19, ByteBuffer::createFromLongValue(3)}});
    ASSERT_TRUE(oPrivate.AttachToDevmode(AsDevmode(oBefore), Size(oBefore)));
    ASSERT_TRUE(oPrivate.LoadUserDefaultDevmode(oPrinter.GetPrinterHandle()));
    EXPECT_EQ(AsDevmode(oBefore)->dmICMMethod, 3u);
    DWORD dw = 0;
    ASSERT_TRUE(oPrivate.GetAttributeDword(12, dw));
    EXPECT_EQ(dw, 99u);
    EXPECT_NE(oPrivate.GetPublicDevmode(), AsDevmode(oDefault)) << "held in its own buffer";
}
