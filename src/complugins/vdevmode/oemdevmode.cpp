// Carrying the private block across the print system's convert and merge
// requests, and the default paper of a fresh public DEVMODE.
#include "complugins/vdevmode/oemdevmode.h"

#include "environment/operatingsystem.h"
#include "platform/core/eventcounters.h"
#include "platform/core/lasterror.h"
#include "platform/printsystem/documentproperties.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Block = PrivateDevmodeBlock;

bool DevmodeHoldsPublicField(const DEVMODEW* poDevmode, DWORD cbReceived, std::size_t cbFieldEnd)
{
    if (poDevmode == nullptr || cbReceived < Block::kPublicFieldsThroughDriverExtra)
        return false;
    return cbFieldEnd <= cbReceived && cbFieldEnd <= poDevmode->dmSize;
}

bool CopyOemDevmodeBlock(const tagOEMDEV* poSource, DWORD cbSource, tagOEMDEV* poTarget,
                         DWORD cbTarget)
{
    if (poSource == nullptr || poTarget == nullptr || cbTarget < Block::kBlockSize)
        return false;
    const BYTE* pbSource = poSource->abBlock;
    BYTE* pbTarget = poTarget->abBlock;
    const bool fSameSignature = cbSource >= Block::kSignatureOffset + 4 &&
                                Block::ReadU32(pbSource + Block::kSignatureOffset) ==
                                    Block::ReadU32(pbTarget + Block::kSignatureOffset);
    if (!fSameSignature)
    {
        Block::WriteEmptyBlock(pbTarget);
        return true;
    }
    const std::uint32_t uiSignature = Block::ReadU32(pbTarget + Block::kSignatureOffset);
    const std::size_t cbCopy = std::min<std::size_t>(
        {Block::ReadU32(pbSource + Block::kBlockSizeOffset), Block::kBlockSize, cbSource});
    // Through a copy: the source may overlap the target.
    BYTE abCopy[Block::kBlockSize];
    std::memcpy(abCopy, pbSource, cbCopy);
    std::memset(pbTarget, 0, Block::kBlockSize);
    std::memcpy(pbTarget, abCopy, cbCopy);
    Block::WriteHeader(pbTarget);
    Block::WriteU32(pbTarget + Block::kSignatureOffset, uiSignature);
    return true;
}

namespace
{

// The bytes of the input block that may be read: up to the end of the input
// DEVMODE when the block lies inside it, else what its size field says (at
// most the block's size).
DWORD InputBlockBytes(const OEMDMPARAM& oParam)
{
    const auto* pbBlock = static_cast<const BYTE*>(oParam.pOEMDMIn);
    const auto* pbDevmode = reinterpret_cast<const BYTE*>(oParam.pPublicDMIn);
    if (pbDevmode != nullptr)
    {
        const std::size_t cbDevmode =
            std::size_t{oParam.pPublicDMIn->dmSize} + oParam.pPublicDMIn->dmDriverExtra;
        if (pbBlock >= pbDevmode && pbBlock < pbDevmode + cbDevmode)
            return static_cast<DWORD>(cbDevmode - static_cast<std::size_t>(pbBlock - pbDevmode));
    }
    return Block::kBlockSize;
}

}  // namespace

HRESULT ProcessOemDevmodeConvertOrMerge(DWORD dwRequest, OEMDMPARAM* poParam)
{
    if (poParam == nullptr || (dwRequest != OEMDM_CONVERT && dwRequest != OEMDM_MERGE))
    {
        platform::SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    auto* poOutput = static_cast<tagOEMDEV*>(poParam->pOEMDMOut);
    const auto* poInput = static_cast<const tagOEMDEV*>(poParam->pOEMDMIn);
    if (poOutput != nullptr && poParam->cbBufSize < Block::kBlockSize)
    {
        platform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    }
    if (poInput != nullptr && poOutput != nullptr)
    {
        const DWORD cbInput = InputBlockBytes(*poParam);
        const bool fOwn = cbInput >= Block::kSignatureOffset + 4 &&
                          Block::ReadU32(poInput->abBlock + Block::kSignatureOffset) ==
                              Block::ReadU32(poOutput->abBlock + Block::kSignatureOffset);
        CopyOemDevmodeBlock(poInput, cbInput, poOutput, poParam->cbBufSize);
        // A block that is not the driver's is left out here; one whose
        // entries do not match its check sum is carried, and its entries are
        // never read. Either way the caller's DEVMODE merges without its
        // settings, and the print system's caller is told why.
        const BYTE* pbCopied = poOutput->abBlock;
        const bool fEmpty = Block::ReadU32(pbCopied + Block::kCrcOffset) == 0 &&
                            Block::ReadU16(pbCopied + Block::kEntryCountOffset) == 0;
        if (!fOwn)
            platform::CountEvent(platform::kDevmodeInputBlockNotOwn);
        else if (!fEmpty && !Block::HasVerifiedEntries(pbCopied))
            platform::CountEvent(platform::kDevmodeInputBlockDamaged);
    }
    if (dwRequest == OEMDM_MERGE && poOutput != nullptr)
        Block::WriteHeader(poOutput->abBlock);
    return S_OK;
}

bool IsLetterPaperLocale()
{
    return OperatingSystem::IsEnglishPaperSizeLocale();
}

bool SetDefaultPaperForLocale(DEVMODEW* poDevmode, DWORD cbReceived)
{
    if (!DevmodeHoldsPublicField(poDevmode, cbReceived,
                                 offsetof(DEVMODEW, dmFormName) + sizeof poDevmode->dmFormName))
        return false;
    const bool fLetter = IsLetterPaperLocale();
    poDevmode->dmPaperSize = fLetter ? 1 : 9;
    poDevmode->dmPaperWidth = fLetter ? 2159 : 2100;
    poDevmode->dmPaperLength = fLetter ? 2794 : 2970;
    std::fill(std::begin(poDevmode->dmFormName), std::end(poDevmode->dmFormName), u'\0');
    const std::u16string_view sName = fLetter ? u"Letter" : u"A4";
    std::copy(sName.begin(), sName.end(), poDevmode->dmFormName);
    poDevmode->dmFields |= DM_PAPERSIZE;
    poDevmode->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
    return true;
}
