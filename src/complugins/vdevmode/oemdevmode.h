// The private block's part in the print system's DevMode requests: carrying
// it across convert and merge, and the locale's default paper of a fresh
// public DEVMODE. The block's layout is PrivateDevmodeBlock's.
#pragma once

#include "platform/exports.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

/// The private block as a type: 5956 bytes, no alignment of its own.
struct tagOEMDEV
{
    BYTE abBlock[PrivateDevmodeBlock::kBlockSize];
};
static_assert(sizeof(tagOEMDEV) == PrivateDevmodeBlock::kBlockSize && alignof(tagOEMDEV) == 1);

/// Carries the source block into the target block. When both signature
/// fields are equal: the target is cleared, the smaller of the source's size
/// field, 5956 and `cbSource` bytes are copied over it (a shorter source
/// leaves the rest zero) and the header is written again (size 5956, version
/// 1, payload 5900; the signature as copied). Otherwise the target is only
/// cleared. Nothing is read beyond `cbSource` bytes (a source of fewer than 8
/// bytes has no signature) nor written beyond `cbTarget`: false, nothing
/// written, for a null pointer or a target of fewer than 5956 bytes.
QDUI_API bool CopyOemDevmodeBlock(const tagOEMDEV* poSource, DWORD cbSource, tagOEMDEV* poTarget,
                                  DWORD cbTarget);

/// The private part of the convert (3) and merge (4) requests. A null
/// parameter block or another request: E_FAIL with the last error
/// ERROR_INVALID_PARAMETER. Convert copies the input block into the output
/// block (CopyOemDevmodeBlock); merge does the same and writes the output
/// header again. A null input or output block is no failure (nothing is
/// copied); an output buffer (cbBufSize) smaller than the block is E_FAIL with
/// ERROR_INSUFFICIENT_BUFFER and nothing written. The input block's bytes are
/// bounded by the input DEVMODE (dmSize + dmDriverExtra) when the block lies
/// inside it, else by its own size field. An input block whose signature is
/// not the output's (which leaves the output empty), or whose entries do not
/// match its check sum (which no reader decodes), counts its refusal
/// (`kDevmodeInputBlockNotOwn`, `kDevmodeInputBlockDamaged` of the print
/// system's DocumentProperties).
QDUI_API HRESULT ProcessOemDevmodeConvertOrMerge(DWORD dwRequest, OEMDMPARAM* poParam);

/// Whether the user prints on Letter paper: the paper of the user's locale,
/// else the country rule on the locale's calling code (codes 0 to 2, 50 to 59
/// and 500 to 599; a locale that cannot be read counts as code 1), as
/// OperatingSystem::IsEnglishPaperSizeLocale answers for every other caller.
QDUI_API bool IsLetterPaperLocale();

/// Writes the locale's default paper into the public DEVMODE: Letter (paper
/// 1, 2159 x 2794 tenths of a millimetre, "Letter") or A4 (paper 9, 2100 x
/// 2970, "A4"); the form name is zeroed over its 32 characters first; in
/// dmFields DM_PAPERSIZE is set and DM_PAPERLENGTH, DM_PAPERWIDTH and
/// DM_FORMNAME are cleared. False, nothing written, when the DEVMODE is null
/// or the `cbReceived` bytes or its dmSize do not hold those fields.
QDUI_API bool SetDefaultPaperForLocale(DEVMODEW* poDevmode, DWORD cbReceived);

/// Whether the DEVMODE's public part, within `cbReceived` bytes and dmSize,
/// holds the bytes up to `cbFieldEnd` (for instance offsetof + sizeof a field).
QDUI_API bool DevmodeHoldsPublicField(const DEVMODEW* poDevmode, DWORD cbReceived,
                                      std::size_t cbFieldEnd);
