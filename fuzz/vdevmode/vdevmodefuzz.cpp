// Fuzz target of the private block's reader. Each input is used twice: as the
// bytes of a whole DEVMODE, and as the payload of a valid block inside a
// well-formed DEVMODE (its first byte choosing whether the payload CRC is
// made to match), so that the entry walk is reached. Either way the DEVMODE
// goes through attach, decode, every getter, the lists of entry 1, the paper
// helpers and a write-back; a written block must verify and fit.
#include "complugins/vdevmode/oemdevmode.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "fuzzsupport.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/persistentattributes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;

using qdfuzz::Check;

void Exercise(std::vector<BYTE>& vDevmode)
{
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(vDevmode.data());
    const auto cbDevmode = static_cast<DWORD>(vDevmode.size());
    VDevmode oPrivate;
    oPrivate.SetUsePerThreadCaches((cbDevmode & 1) != 0);
    oPrivate.AttachToDevmode(poDevmode, cbDevmode, (cbDevmode & 2) != 0);
    Check(oPrivate.GetUsedPrivateBlockSize() <= Block::kBlockSize);
    for (WORD wId = 0; wId < 32; ++wId)
    {
        oPrivate.GetAttributeBytes(wId);
        CVString sText;
        oPrivate.GetAttributeString(wId, sText);
        DWORD dwValue = 0;
        oPrivate.GetAttributeDword(wId, dwValue);
    }
    oPrivate.HasAttributes();
    Check(oPrivate.GetUsedPrivateBlockSize() <= Block::kBlockSize);
    for (std::int32_t iNameSpace = 1; iNameSpace <= 3; ++iNameSpace)
        oPrivate.GetAttributeBytesIndexedListRef(AttributeBytesNameSpacesId(iNameSpace));
    oPrivate.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_TYPE));
    oPrivate.GetIntegerValueFromAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_Y_IMAGE_SHIFT));
    ApplyResolutionFromAttributes(oPrivate, nullptr);
    oPrivate.ApplyIcmMethodAttribute();

    // A write-back either fits and verifies, or leaves the block as it was.
    tagOEMDEV* poBlock = oPrivate.GetOemDevmode();
    std::vector<BYTE> vBefore;
    if (poBlock != nullptr)
        vBefore.assign(poBlock->abBlock, poBlock->abBlock + Block::kBlockSize);
    const bool fWritten = oPrivate.SetAttributeDword(Block::kSavedSettingsStamp, 7);
    if (poBlock != nullptr && fWritten)
    {
        Check(Block::HasVerifiedEntries(poBlock->abBlock));
        Check(Block::GetStoredUsedSize(poBlock->abBlock) <= Block::kBlockSize);
        VDevmode oReader(poDevmode, cbDevmode);
        DWORD dwStamp = 0;
        Check(oReader.GetAttributeDword(Block::kSavedSettingsStamp, dwStamp) && dwStamp == 7);
    }
    else if (poBlock != nullptr)
    {
        Check(std::equal(vBefore.begin(), vBefore.end(), poBlock->abBlock));
    }
    if (poBlock != nullptr)
    {
        std::vector<BYTE> vTarget(Block::kBlockSize, 0);
        Block::WriteEmptyBlock(vTarget.data());
        CopyOemDevmodeBlock(poBlock, Block::kBlockSize,
                            reinterpret_cast<tagOEMDEV*>(vTarget.data()), Block::kBlockSize);
    }
    ResolveDevmodePaperSize(nullptr, poDevmode, cbDevmode, nullptr);
    SetDefaultPaperForLocale(poDevmode, cbDevmode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    // A machine root of the process's own: the trace switch is read from the
    // registry.
    qdfuzz::EnsureMachineRoot("vdevmode");
    // The input as a whole DEVMODE, in a buffer of exactly its size.
    std::vector<BYTE> vWhole(pbData, pbData + nSize);
    Exercise(vWhole);

    // The input as the payload of a block.
    if (nSize > 0)
    {
        ByteBuffer oDevmode = vdevmodetest::MakeDevmode();
        BYTE* pbBlock = vdevmodetest::BlockOf(oDevmode);
        const std::size_t cbPayload = std::min<std::size_t>(nSize - 1, Block::kPayloadSize);
        std::memcpy(pbBlock + Block::kPayloadOffset, pbData + 1, cbPayload);
        if ((pbData[0] & 1) != 0)
            Block::WriteU32(pbBlock + Block::kCrcOffset, Block::ComputePayloadCrc(pbBlock));
        std::vector<BYTE> vPayload(oDevmode.begin(), oDevmode.end());
        Exercise(vPayload);
    }
    return 0;
}
