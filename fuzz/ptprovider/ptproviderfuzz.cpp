// Fuzz target of the print-ticket provider: the input is a ticket's bytes.
// Whatever they hold, the conversion to a DEVMODE either fails or answers a
// DEVMODE of the base's size or of a snapshot that passed the acceptance
// test, with copies held to 1-9999; validation either fails or answers a
// ticket that validates again without a conflict; completing the bytes as
// capabilities either fails or answers a document.
#include "driverpackage/qdschema/velkorptprovider.h"
#include "platform/com/commemory.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;

/// A DEVMODE of the Unidrv layout: the public part, a core-driver area of 64
/// bytes naming the block's offset, and an empty block of the plug-in.
std::vector<BYTE> BaseDevmode()
{
    constexpr std::size_t cbCore = 64;
    std::vector<BYTE> vb(Block::kMinimumDmSize + cbCore + Block::kBlockSize);
    auto* po = reinterpret_cast<DEVMODEW*>(vb.data());
    po->dmSize = Block::kMinimumDmSize;
    po->dmDriverExtra = cbCore + Block::kBlockSize;
    po->dmCopies = 1;
    po->dmOrientation = 1;
    Block::WriteU16(vb.data() + Block::kMinimumDmSize + 8, cbCore);
    Block::WriteEmptyBlock(vb.data() + Block::kMinimumDmSize + cbCore);
    return vb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    static const std::vector<BYTE> s_vbBase = BaseDevmode();
    if (cbData == 0 || cbData > 1 << 20)
        return 0;
    IUnknown* poUnknown = CreateVelkorPtProvider(nullptr);
    auto* poProvider = static_cast<IPrintOemPrintTicketProvider*>(poUnknown);
    const auto cb = static_cast<DWORD>(cbData);

    DEVMODEW* poOut = nullptr;
    ULONG cbOut = 0;
    const HRESULT hrConvert = poProvider->ConvertPrintTicketToDevMode(
        pbData, cb, static_cast<ULONG>(s_vbBase.size()),
        reinterpret_cast<const DEVMODEW*>(s_vbBase.data()), &cbOut, &poOut);
    if (SUCCEEDED(hrConvert))
    {
        if (poOut == nullptr || cbOut < Block::kMinimumDmSize ||
            (hrConvert == S_FALSE && cbOut != s_vbBase.size()) || poOut->dmCopies < 1 ||
            poOut->dmCopies > 9999)
            std::abort();
        // A scale the ticket gives lies in the core driver's range.
        const auto* poBase = reinterpret_cast<const DEVMODEW*>(s_vbBase.data());
        if (hrConvert == S_FALSE && poOut->dmScale != poBase->dmScale &&
            (poOut->dmScale < 10 || poOut->dmScale > 400))
            std::abort();
        if (Block::FindInDevmode(reinterpret_cast<const BYTE*>(poOut), cbOut) == nullptr)
            std::abort();
    }
    else if (poOut != nullptr)
    {
        std::abort();
    }
    platform::CoTaskMemFree(poOut);

    BYTE* pbTicket = nullptr;
    DWORD cbTicket = 0;
    const HRESULT hrValidate = poProvider->ValidatePrintTicket(pbData, cb, &pbTicket, &cbTicket);
    if (SUCCEEDED(hrValidate))
    {
        if (hrValidate != S_PT_NO_CONFLICT && hrValidate != S_PT_CONFLICT_RESOLVED)
            std::abort();
        BYTE* pbAgain = nullptr;
        DWORD cbAgain = 0;
        if (poProvider->ValidatePrintTicket(pbTicket, cbTicket, &pbAgain, &cbAgain) !=
            S_PT_NO_CONFLICT)
            std::abort();
        platform::CoTaskMemFree(pbAgain);
    }
    platform::CoTaskMemFree(pbTicket);

    // The same bytes as capabilities to complete (no printer bound: nothing
    // is added, but the document is read and written again).
    BYTE* pbCapabilities = nullptr;
    DWORD cbCapabilities = 0;
    const HRESULT hrComplete = poProvider->CompletePrintCapabilities(
        nullptr, 0, pbData, cb, &pbCapabilities, &cbCapabilities);
    if (SUCCEEDED(hrComplete) != (pbCapabilities != nullptr))
        std::abort();
    platform::CoTaskMemFree(pbCapabilities);
    poProvider->Release();
    return 0;
}
