// "qdhost print --fax": the job's DEVMODE made a LAN fax job, as the fax
// page of the printing preferences leaves it: job type fax, a cover sheet
// with the recipients and the sender shown, the sender's name and
// organisation on it, Letter size.
#include "qdhost/qdhost.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstring>
#include <exception>
#include <map>

namespace qdhost
{
namespace
{

namespace Block = PrivateDevmodeBlock;

// The fax settings of the job's document properties (keywords of the data
// model): vdrv-job-type and its value fax, fax-out-col and its members.
constexpr int kJobType = 36;
// A value of the feature kJobType, not a feature itself. Both kinds are plain ints, so swapping
// the arguments of Option would still compile.
constexpr int kJobTypeFax = 7894;
constexpr int kFax = 332;
constexpr int kCoverSheet = 334;
constexpr int kCoverSheetOn = 8211;
constexpr int kRecipientInfo = 335;
constexpr int kRecipientsShown = 8360;
constexpr int kSenderInfo = 336;
constexpr int kSenderShown = 8370;
constexpr int kCoverSheetCol = 363;
constexpr int kSenderName = 366;
constexpr int kOrganisation = 367;
constexpr int kCoverSheetDrawMode = 372;
constexpr int kDrawBlended = 7172;
constexpr int kCoverSheetWidth = 375;
constexpr int kCoverSheetLength = 376;

void Option(AttributeBytesIndexedList& o, int iFeature, int iValue)
{
    o.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                        AttributeBytesOptionValue(AttributeBytesValueId(iValue)));
}

// Nests one list in another as the value of a feature. The caller fills the inner list before the
// call: the cover sheet members go into the fax list, and that one into the settings.
void Collection(AttributeBytesIndexedList& o, int iFeature,
                const AttributeBytesIndexedList& oMembers)
{
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oMembers);
    o.SetAttributeBytes(AttributeBytesFeatureId(iFeature), AttributeBytesListValue(1, oRaw));
}

}  // namespace

// Edits the private block inside vbDevmode in place; the vector keeps its size. Each explicit
// refusal comes before the first write to the block, so it leaves the DEVMODE as it was.
bool MakeFaxJobDevmode(std::vector<BYTE>& vbDevmode, const CVString& sSender,
                       const CVString& sOrganisation)
{
    // This points into the vector's own storage, so the vector must not be resized while the block
    // is in use.
    BYTE* pbBlock = Block::FindInDevmode(vbDevmode.data(), vbDevmode.size());
    if (pbBlock == nullptr)
        return false;
    try
    {
        // The block's entries, by id.
        std::map<WORD, ByteBuffer> mEntries;
        // Without verified entries the map stays empty, and the block is rebuilt with just the two
        // entries set below.
        if (Block::HasVerifiedEntries(pbBlock))
        {
            // The last entry of an id wins; a value past the block's end
            // refuses the whole block.
            if (Block::WalkEntries(pbBlock,
                                   [&](WORD wId, const BYTE* pbValue, std::size_t cbValue) {
                                       mEntries[wId] =
                                           ByteBuffer(pbValue, static_cast<DWORD>(cbValue));
                                   }) == Block::EntryWalkEnd::kValueOutside)
                return false;
        }

        // The document properties with the fax settings added.
        AttributeBytesNameSpaces oNameSpaces;
        // With no persisted entry the name spaces start empty, and the document properties are
        // created from nothing.
        if (const auto it = mEntries.find(Block::kPersistedAttributes); it != mEntries.end())
            oNameSpaces =
                PersistentAttributes(it->second, false, nullptr).GetAttributeBytesNameSpaces();
        const AttributeBytesNameSpacesId oDocProps =
            PersistentAttributes::GetDataModelDocPropNameSpaceId();
        AttributeBytesRawList oRaw;
        if (oNameSpaces.Exists(oDocProps))
            oNameSpaces.GetNameSpaceAttributes(oDocProps, oRaw);
        AttributeBytesIndexedList oSettings;
        // Starting from the stored list carries the job's other document properties over; an empty
        // list here would drop them when the name space is set again.
        oSettings.ImportFromRawList(oRaw);

        AttributeBytesIndexedList oCover;
        oCover.SetAttributeBytes(AttributeBytesFeatureId(kSenderName),
                                 AttributeBytesStringValue(sSender));
        oCover.SetAttributeBytes(AttributeBytesFeatureId(kOrganisation),
                                 AttributeBytesStringValue(sOrganisation));
        // Letter size in tenths of a millimetre: 8.5 inches x 254 = 2159 wide, 11 inches x 254 =
        // 2794 long.
        oCover.SetAttributeBytes(AttributeBytesFeatureId(kCoverSheetWidth),
                                 AttributeBytesIntegerValue(2159));
        oCover.SetAttributeBytes(AttributeBytesFeatureId(kCoverSheetLength),
                                 AttributeBytesIntegerValue(2794));
        Option(oCover, kCoverSheetDrawMode, kDrawBlended);
        AttributeBytesIndexedList oFax;
        Option(oFax, kCoverSheet, kCoverSheetOn);
        Option(oFax, kRecipientInfo, kRecipientsShown);
        Option(oFax, kSenderInfo, kSenderShown);
        Collection(oFax, kCoverSheetCol, oCover);
        // The job type sits beside the fax collection at the top level of the settings, not inside
        // it.
        Option(oSettings, kJobType, kJobTypeFax);
        Collection(oSettings, kFax, oFax);

        AttributeBytesRawList oNewRaw;
        // The same raw list is stored in the name space and hashed below. A change to the settings
        // after this point would reach neither, and a change to only one of the two uses would
        // make the hash disagree with the list.
        oNewRaw.ImportFromIndexedList(oSettings);
        oNameSpaces.SetNameSpaceAttributes(oDocProps, oNewRaw);
        const ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
        // Checked before the map or the block is changed, as a state above the limit must not be
        // written.
        if (oState.size() > Block::kMaxPersistentState)
            return false;
        mEntries[Block::kPersistedAttributes] = oState;
        // The hash covers the document property list alone, not the whole persisted state with its
        // other name spaces.
        mEntries[Block::kDocPropListHash] = ByteBuffer::createFromLongValue(
            static_cast<LONG>(Hash32::GetHash32(oNewRaw.GetAttributeBytesRawListState())));

        // The entries written back, in the order of their ids.
        std::size_t cbUsed = Block::kEmptyUsedSize;
        // Adds up what the write loop below will use: a head and the value for each entry. Values
        // of 10 and 4 bytes add two heads and 14 bytes.
        for (const auto& [wId, oValue] : mEntries)
            cbUsed += Block::kEntryHeadSize + oValue.size();
        if (cbUsed > Block::kBlockSize)
            return false;
        // Clears the old payload so that no remains of longer entries stay behind the new ones.
        // The map must hold the values by now, since their source is wiped here.
        std::memset(pbBlock + Block::kPayloadOffset, 0, Block::kPayloadSize);
        Block::WriteU16(pbBlock + Block::kEntryCountOffset,
                        static_cast<std::uint16_t>(mEntries.size()));
        std::size_t iAt = Block::kFirstEntryOffset;
        // Each entry is a 16-bit id, a 16-bit value length and the value, with the next entry
        // directly behind it. The map iterates in ascending id, which gives the order.
        for (const auto& [wId, oValue] : mEntries)
        {
            Block::WriteU16(pbBlock + iAt, wId);
            Block::WriteU16(pbBlock + iAt + 2, static_cast<std::uint16_t>(oValue.size()));
            // An empty value is a head with length 0; the copy is skipped because an empty buffer
            // may have no data pointer.
            if (!oValue.empty())
                std::memcpy(pbBlock + iAt + Block::kEntryHeadSize, oValue.data(), oValue.size());
            iAt += Block::kEntryHeadSize + oValue.size();
        }
        // Comes last because it is computed from the finished payload; a later write there would
        // leave the stored checksum stale.
        Block::WriteU32(pbBlock + Block::kCrcOffset, Block::ComputePayloadCrc(pbBlock));
        return true;
    }
    catch (const std::exception&)
    {
        // A standard exception from the attribute or buffer classes becomes the same refusal as an
        // unsuitable block; the caller gets no reason.
        return false;
    }
}

}  // namespace qdhost
