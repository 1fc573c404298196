// DEVMODEs with a private block and persisted-attributes states for the tests
// of the block, VDevmode, its fuzz target and its benchmarks.
#pragma once

#include "complugins/vdevmode/oemdevmode.h"
#include "datamodel/attributes/datamodelids.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstring>
#include <utility>
#include <vector>

namespace vdevmodetest
{

/// dmSize of the DEVMODEs made here, and where their block lies in the
/// driver-private area (through the WORD at offset 8).
inline constexpr std::size_t kPublicSize = 220;
inline constexpr std::size_t kBlockAt = 24;
inline constexpr std::size_t kDevmodeSize =
    kPublicSize + kBlockAt + PrivateDevmodeBlock::kBlockSize;

/// A DEVMODE whose private block is empty.
inline ByteBuffer MakeDevmode()
{
    ByteBuffer oBytes(kDevmodeSize, 0);
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    poDevmode->dmSize = kPublicSize;
    poDevmode->dmDriverExtra = static_cast<WORD>(kBlockAt + PrivateDevmodeBlock::kBlockSize);
    PrivateDevmodeBlock::WriteU16(oBytes.data() + kPublicSize + 8, kBlockAt);
    PrivateDevmodeBlock::WriteEmptyBlock(oBytes.data() + kPublicSize + kBlockAt);
    return oBytes;
}

inline DEVMODEW* AsDevmode(ByteBuffer& oBytes)
{
    return reinterpret_cast<DEVMODEW*>(oBytes.data());
}

inline BYTE* BlockOf(ByteBuffer& oBytes)
{
    return oBytes.data() + kPublicSize + kBlockAt;
}

/// Writes the entries into the block as they stand (ids in the given order,
/// duplicates kept), with a matching payload CRC.
inline void WriteEntries(ByteBuffer& oBytes,
                         const std::vector<std::pair<WORD, ByteBuffer>>& vEntries)
{
    namespace Block = PrivateDevmodeBlock;
    std::vector<Block::Entry> voEntries;
    for (const auto& [wId, oValue] : vEntries)
        voEntries.push_back(Block::Entry{wId, oValue.data(), oValue.size()});
    Block::WriteEntries(BlockOf(oBytes), voEntries);
}

/// A list with integer feature `iFeature` = `iValue` and option feature 36
/// ("vdrv-job-type") = `iJobType`.
inline AttributeBytesRawList ListOf(int iFeature, int iValue, int iJobType = 0)
{
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature), AttributeBytesIntegerValue(iValue));
    if (iJobType != 0)
        oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_TYPE),
                                AttributeBytesOptionValue(AttributeBytesValueId(iJobType)));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    return oRaw;
}

/// A persisted-attributes state: document properties {iFeature: iValue,
/// 36: iJobType}, device capabilities {7: 9}.
inline ByteBuffer StateWith(int iFeature, int iValue, int iJobType = 0)
{
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       ListOf(iFeature, iValue, iJobType));
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                       ListOf(7, 9));
    return PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
}

}  // namespace vdevmodetest
