// The driver's settings read out of the private block of a ticket's DEVMODE
// snapshot and committed back.
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"

#include "datamodel/attributes/datamodelids.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/globalcaches.h"
#include "utilities/utilitiesdll/privatedevmodeblock_testsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <initializer_list>

using namespace printschematest;

namespace
{

constexpr std::size_t kPublic = 220;
constexpr std::size_t kBlockAt = 24;  // offset of the block in the driver-extra area

ByteBuffer Bytes(std::initializer_list<int> aValues)
{
    ByteBuffer o;
    for (const int i : aValues)
        o.push_back(static_cast<BYTE>(i));
    return o;
}

// "ABRL" and feature `iFeature` with the integer `iValue`.
AttributeBytesRawList ListOf(int iFeature, int iValue)
{
    return AttributeBytesRawList(
        Bytes({'A', 'B', 'R', 'L', 0x02, iFeature, 0, 0, 0, 0x03, 0x00, iValue, 0, 0, 0}));
}

// A persistent-attributes state: document properties {100: iDocument},
// device capabilities {7: 9}.
ByteBuffer StateWith(int iDocument)
{
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       ListOf(100, iDocument));
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                       ListOf(7, 9));
    return PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
}

struct Record
{
    std::uint16_t wType;
    ByteBuffer oData;
    int iLengthOverride = -1;  ///< a length field that differs from the data
};

BYTE* BlockOf(ByteBuffer& oDevmode)
{
    return oDevmode.data() + kPublic + kBlockAt;
}

std::uint32_t ReadU32(const BYTE* pb)
{
    std::uint32_t dw;
    std::memcpy(&dw, pb, 4);
    return dw;
}

// zlib's CRC-32 of block bytes 60 to 5955: an independent computation.
std::uint32_t BlockCrc(const BYTE* pbBlock)
{
    return static_cast<std::uint32_t>(crc32(0, pbBlock + 60, 5956 - 60));
}

// A DEVMODE (dmSize 220, dmDriverExtra 5980) whose private block, found
// through the u16 at offset 8 of the driver-extra area, holds the records.
ByteBuffer MakeDevmode(const std::vector<Record>& vRecords)
{
    ByteBuffer oBytes(kPublic + 5980, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = kPublic;
    oPublic.dmDriverExtra = 5980;
    std::memcpy(oBytes.data(), &oPublic, sizeof oPublic);
    const std::uint16_t wOffset = kBlockAt;
    std::memcpy(oBytes.data() + kPublic + 8, &wOffset, 2);
    BYTE* pbBlock = BlockOf(oBytes);
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, 1, 5900};
    std::memcpy(pbBlock, auiHeader, sizeof auiHeader);
    const auto wCount = static_cast<std::uint16_t>(vRecords.size());
    std::memcpy(pbBlock + 60, &wCount, 2);
    std::size_t iPos = 62;
    for (const Record& oRecord : vRecords)
    {
        const auto wLength = static_cast<std::uint16_t>(
            oRecord.iLengthOverride >= 0 ? oRecord.iLengthOverride : oRecord.oData.size());
        std::memcpy(pbBlock + iPos, &oRecord.wType, 2);
        std::memcpy(pbBlock + iPos + 2, &wLength, 2);
        std::memcpy(pbBlock + iPos + 4, oRecord.oData.data(), oRecord.oData.size());
        iPos += 4 + oRecord.oData.size();
    }
    const std::uint32_t uiCrc = BlockCrc(pbBlock);
    std::memcpy(pbBlock + 56, &uiCrc, 4);
    return oBytes;
}

std::vector<Record> UsualRecords(const ByteBuffer& oState)
{
    return {{5, Bytes({'a', 'b', 'c', 'd'})},
            {1, oState},
            {23, Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
            {7, Bytes({1, 2, 3})}};
}

int DocumentValue(PrintTicketAttributeBytesReaderWriter& oReader, bool* pbFound = nullptr)
{
    oReader.GetAttributeBytesIndexedListRef();
    return oReader.GetIntegerValueFromAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_Y_IMAGE_SHIFT), pbFound);
}

}  // namespace

TEST(PrintTicketAttributeBytesReaderWriterTest, ReadsEachNameSpace)
{
    PrintTicketAttributeBytesReaderWriter oReader;
    oReader.SetDevmode(MakeDevmode(UsualRecords(StateWith(5))));
    bool bFound = false;
    EXPECT_EQ(DocumentValue(oReader, &bFound), 5);
    EXPECT_TRUE(bFound);
    const AttributeBytesIndexedList& oCapabilities = oReader.GetAttributeBytesIndexedListRef(
        PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId());
    EXPECT_FALSE(oCapabilities.IsEmpty());
    EXPECT_EQ(oCapabilities.GetNumberOfAttributeBytes(), 1u);
    // The device-properties name space is not in the state.
    EXPECT_TRUE(oReader.GetAttributeBytesIndexedListRef(AttributeBytesNameSpacesId(2)).IsEmpty());
    EXPECT_EQ(DocumentValue(oReader), 5);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, UnreadableBlocksGiveAnEmptyList)
{
    ByteBuffer oBadCrc = MakeDevmode(UsualRecords(StateWith(5)));
    BlockOf(oBadCrc)[56] ^= 0x01;
    ByteBuffer oBadState = MakeDevmode(UsualRecords(Bytes({1, 2, 3, 4, 5, 6, 7, 8})));
    ByteBuffer oVersion2 = MakeDevmode(UsualRecords(StateWith(5)));
    BlockOf(oVersion2)[8] = 2;
    ByteBuffer oShort = MakeDevmode(UsualRecords(StateWith(5)));
    oShort.resize(oShort.size() - 1);
    static const struct
    {
        const char* pszCase;
        ByteBuffer oDevmode;
    } s_aCases[] = {
        {"CRC off by one bit", oBadCrc},
        {"type-1 record of 5401 bytes ends the walk",
         MakeDevmode({{1, ByteBuffer(5401, 0)}, {1, StateWith(5)}})},
        {"type-1 data past the block's end", MakeDevmode({{1, StateWith(5), 6000}})},
        {"state that does not decode", oBadState},
        {"version 2", oVersion2},
        {"fewer bytes than dmSize + dmDriverExtra", oShort},
        {"no records", MakeDevmode({})},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        PrintTicketAttributeBytesReaderWriter oReader;
        oReader.SetDevmode(oCase.oDevmode);
        EXPECT_TRUE(oReader.GetAttributeBytesIndexedListRef().IsEmpty());
    }
    PrintTicketAttributeBytesReaderWriter oNothing;
    EXPECT_TRUE(oNothing.GetAttributeBytesIndexedListRef().IsEmpty());
    EXPECT_EQ(oNothing.GetPublicDevmodePtr(), nullptr);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, LocatingTheBlock)
{
    for (const auto& oCase : privatedevmodeblocktest::FindBlockCases())
    {
        SCOPED_TRACE(oCase.pszCase);
        std::vector<BYTE> vExact(oCase.oDevmode.begin(), oCase.oDevmode.end());
        const BYTE* pbFound = PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(
            vExact.data(), vExact.size());
        EXPECT_EQ(pbFound == nullptr ? -1 : pbFound - vExact.data(), oCase.iExpectedAt);
    }
    EXPECT_THROW(PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(
                     static_cast<const BYTE*>(nullptr), 0),
                 VelkorException);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, ReadingTwiceDoesNotParseAgain)
{
    PrintTicketAttributeBytesReaderWriter oReader;
    oReader.SetDevmode(MakeDevmode(UsualRecords(StateWith(5))));
    const AttributeBytesIndexedList* poFirst = &oReader.GetAttributeBytesIndexedListRef();
    // Spoil the block under the reader: the list already built is answered.
    reinterpret_cast<BYTE*>(oReader.GetPublicDevmodePtr())[kPublic + kBlockAt + 56] ^= 0x01;
    EXPECT_EQ(&oReader.GetAttributeBytesIndexedListRef(), poFirst);
    EXPECT_EQ(DocumentValue(oReader), 5);
    // After dropping it, the spoilt block is read again: nothing.
    oReader.ClearCachedIndexedList();
    EXPECT_TRUE(oReader.GetAttributeBytesIndexedListRef().IsEmpty());
}

TEST(PrintTicketAttributeBytesReaderWriterTest, WritingAShorterStateShiftsTheRecordsAfterIt)
{
    // A long type-1 record: the state with 500 bytes of padding after it in
    // the record's data.
    ByteBuffer oLong = StateWith(5);
    oLong.resize(oLong.size() + 500, 0x5A);
    ByteBuffer oDevmode = MakeDevmode(UsualRecords(oLong));
    BYTE* pbOld = BlockOf(oDevmode);
    ByteBuffer oOldBlock(pbOld, 5956);

    class Writer : public PrintTicketAttributeBytesReaderWriter
    {
    public:
        using PrintTicketAttributeBytesReaderWriter::WritePersistedAttributesToDevmodePropertyBag;
    } oWriter;
    oWriter.SetDevmode(oDevmode);
    const ByteBuffer oState = StateWith(6);
    oWriter.WritePersistedAttributesToDevmodePropertyBag(oState);

    const BYTE* pbBlock =
        reinterpret_cast<BYTE*>(oWriter.GetPublicDevmodePtr()) + kPublic + kBlockAt;
    EXPECT_EQ(ReadU32(pbBlock), 5956u);
    EXPECT_EQ(ReadU32(pbBlock + 56), BlockCrc(pbBlock));
    // Record 0 unchanged; record 1 holds the new state.
    const std::size_t iState = 62 + 4 + 4 + 4;
    EXPECT_EQ(std::memcmp(pbBlock + 62, oOldBlock.data() + 62, 8), 0);
    std::uint16_t wLength;
    std::memcpy(&wLength, pbBlock + iState - 2, 2);
    EXPECT_EQ(wLength, oState.size());
    EXPECT_EQ(ByteBuffer(pbBlock + iState, static_cast<DWORD>(oState.size())), oState);
    // Records 2 and 3 follow directly, the type-23 data cleared in front.
    const BYTE* pbNext = pbBlock + iState + oState.size();
    const std::size_t iOldNext = iState + oLong.size();
    EXPECT_EQ(pbNext[0], 23);
    EXPECT_EQ(ReadU32(pbNext + 4), 0u);
    EXPECT_EQ(pbNext[8], 0xEE);
    EXPECT_EQ(pbNext[9], 0xEE);
    EXPECT_EQ(std::memcmp(pbNext + 10, oOldBlock.data() + iOldNext + 10, 7), 0);
    // The bytes freed at the block's end are zero.
    const std::size_t cbFreed = oLong.size() - oState.size();
    for (std::size_t i = 5956 - cbFreed; i < 5956; ++i)
        ASSERT_EQ(pbBlock[i], 0) << i;
    // And it reads back.
    PrintTicketAttributeBytesReaderWriter oReader;
    oReader.SetDevmode(ByteBuffer(reinterpret_cast<BYTE*>(oWriter.GetPublicDevmodePtr()),
                                  static_cast<DWORD>(oDevmode.size())));
    EXPECT_EQ(DocumentValue(oReader), 6);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, CrcIsRewrittenWithoutAType1Record)
{
    ByteBuffer oDevmode = MakeDevmode({{23, Bytes({9, 9, 9, 9, 9})}});
    BlockOf(oDevmode)[56] ^= 0xFF;
    class Writer : public PrintTicketAttributeBytesReaderWriter
    {
    public:
        using PrintTicketAttributeBytesReaderWriter::WritePersistedAttributesToDevmodePropertyBag;
    } oWriter;
    oWriter.SetDevmode(oDevmode);
    oWriter.WritePersistedAttributesToDevmodePropertyBag(StateWith(1));
    const BYTE* pbBlock =
        reinterpret_cast<BYTE*>(oWriter.GetPublicDevmodePtr()) + kPublic + kBlockAt;
    EXPECT_EQ(ReadU32(pbBlock + 56), BlockCrc(pbBlock));
    EXPECT_EQ(ReadU32(pbBlock + 66), 0u);
    EXPECT_EQ(pbBlock[70], 9);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, CommitWritesTheChangeIntoTheTicket)
{
    const ByteBuffer oDevmode = MakeDevmode(UsualRecords(StateWith(5)));
    PrintTicketXmlDocument oTicket(Load(Ticket("", "vk")));
    ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                  reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
              S_OK);

    PrintTicketAttributeBytesReaderWriter oWriter(&oTicket, true);
    ASSERT_EQ(DocumentValue(oWriter), 5);
    AttributeBytesIndexedList& oList = oWriter.GetAttributeBytesIndexedListRef();
    oList.DeleteAllAttributeBytes();
    oList.ImportFromRawList(ListOf(100, 6));
    oWriter.CommitChangesToPrintTicket();

    PrintTicketAttributeBytesReaderWriter oReader(&oTicket, true);
    EXPECT_EQ(DocumentValue(oReader), 6);
    // The device capabilities were carried over.
    EXPECT_FALSE(oReader
                     .GetAttributeBytesIndexedListRef(
                         PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId())
                     .IsEmpty());
    PrintSchemaDomNodeList vSnapshots;
    oTicket.GetDomDocPtr()->SelectNodes(u"//psf:ParameterInit", PrintSchemaDomNode(), vSnapshots);
    EXPECT_EQ(vSnapshots.size(), 1u);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, AListFromTheCacheIsNotCommitted)
{
    // A state of its own, so that the cache entry (kept for the thread) meets
    // no other test's block.
    const ByteBuffer oDevmode = MakeDevmode(UsualRecords(StateWith(77)));
    ByteBuffer oBlock(oDevmode.data() + kPublic + kBlockAt, 5956);
    AttributeBytesIndexedList oCached;
    oCached.ImportFromRawList(ListOf(100, 42));
    GlobalCaches::AddVDevmodeAttributeBytesIndexedListCacheEntry(
        u"test", PersistentAttributes::GetDataModelDocPropNameSpaceId(),
        GlobalCaches::MakeVDevmodeBlockKey(oBlock.data()), oCached);

    PrintTicketXmlDocument oTicket(Load(Ticket("", "vk")));
    oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
        reinterpret_cast<const DEVMODEW*>(oDevmode.data()));
    CVString sBefore;
    oTicket.get_xml(&sBefore);

    PrintTicketAttributeBytesReaderWriter oCachedReader(&oTicket, false);
    EXPECT_EQ(DocumentValue(oCachedReader), 42);
    oCachedReader.CommitChangesToPrintTicket();
    CVString sAfter;
    oTicket.get_xml(&sAfter);
    EXPECT_EQ(sAfter, sBefore);

    PrintTicketAttributeBytesReaderWriter oBypassing(&oTicket, true);
    EXPECT_EQ(DocumentValue(oBypassing), 77);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, AssignmentTakesTheListOver)
{
    PrintTicketAttributeBytesReaderWriter oSource;
    oSource.SetDevmode(MakeDevmode(UsualRecords(StateWith(5))));
    const AttributeBytesIndexedList* poList = &oSource.GetAttributeBytesIndexedListRef();
    PrintTicketAttributeBytesReaderWriter oTarget;
    oTarget = oSource;
    EXPECT_EQ(&oTarget.GetAttributeBytesIndexedListRef(), poList);
    EXPECT_EQ(DocumentValue(oTarget), 5);
    // The source rebuilds its own from its bytes.
    EXPECT_NE(&oSource.GetAttributeBytesIndexedListRef(), poList);
    EXPECT_EQ(DocumentValue(oSource), 5);
}

TEST(PrintTicketAttributeBytesReaderWriterTest, WritingWithoutADevmodeDoesNothing)
{
    class Writer : public PrintTicketAttributeBytesReaderWriter
    {
    public:
        using PrintTicketAttributeBytesReaderWriter::WritePersistedAttributesToDevmodePropertyBag;
    } oWriter;
    EXPECT_NO_THROW(oWriter.WritePersistedAttributesToDevmodePropertyBag(StateWith(1)));
    EXPECT_EQ(oWriter.GetPublicDevmodePtr(), nullptr);
    EXPECT_NO_THROW(oWriter.CommitChangesToPrintTicket());
}
