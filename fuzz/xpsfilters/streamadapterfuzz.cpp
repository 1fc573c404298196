// Fuzz target of the XPS filter's input stream adapters, which hand the
// pipeline's read stream of the spooled input to readers that take a
// seekable or a sequential stream (CPrintReadStreamToIStream,
// pfp::PrintReadStreamToSeqStream). The first byte is the count of
// operations (up to 31), each three bytes: the operation (read, seek from
// the start, the current position or the end, stat, a read through the
// sequential adapter) and a 16-bit amount; the rest is the stream's bytes,
// read in pieces of the second byte's size at most. Every read gives the
// stream's bytes at the position the seeks and reads before it left, never
// more than asked or than the stream holds, and a stat gives the stream's
// size and leaves the position where it was.
#include "filterpipeline/filterutilities/cprintreadstreamtoistream.h"
#include "fuzzsupport.h"
#include "platform/testing/memoryxpspipeline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using qdfuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    if (nSize < 2)
        return 0;
    const std::size_t nOperations = pbData[0] % 32;
    const ULONG cbPiece = pbData[1] == 0 ? 1 : pbData[1];
    const std::size_t cbProgram = std::min(nSize - 2, nOperations * 3);
    const std::uint8_t* const pbProgram = pbData + 2;
    const std::string sBytes(reinterpret_cast<const char*>(pbProgram + cbProgram),
                             nSize - 2 - cbProgram);

    auto* poStream = new platform::MemoryReadStream(sBytes);
    poStream->SetReadLimit(cbPiece);
    auto* poSeekable = new CPrintReadStreamToIStream(poStream);
    auto* poSequential = new pfp::PrintReadStreamToSeqStream(poStream);
    poStream->Release();

    std::uint64_t ullPosition = 0;
    std::vector<std::uint8_t> vb;
    for (std::size_t i = 0; i + 3 <= cbProgram; i += 3)
    {
        const std::uint8_t uiOperation = pbProgram[i] % 6;
        const std::uint32_t uiAmount =
            static_cast<std::uint32_t>(pbProgram[i + 1]) | (pbProgram[i + 2] << 8);
        switch (uiOperation)
        {
            case 0:
            case 5:
            {
                vb.assign(uiAmount + 1, 0xA5);
                ULONG cbRead = 0;
                const HRESULT hr = uiOperation == 0
                                       ? poSeekable->Read(vb.data(), uiAmount, &cbRead)
                                       : poSequential->Read(vb.data(), uiAmount, &cbRead);
                if (FAILED(hr))
                    break;
                Check(cbRead <= uiAmount && vb[uiAmount] == 0xA5);
                const std::uint64_t ullLeft =
                    ullPosition < sBytes.size() ? sBytes.size() - ullPosition : 0;
                Check(cbRead <= ullLeft);
                Check(cbRead == 0 ||
                      std::memcmp(vb.data(), sBytes.data() + ullPosition, cbRead) == 0);
                ullPosition += cbRead;
                break;
            }
            case 1:
            case 2:
            case 3:
            {
                const auto llMove = static_cast<std::int64_t>(static_cast<std::int16_t>(uiAmount));
                std::uint64_t ullNew = 0;
                if (SUCCEEDED(poSeekable->Seek(llMove, uiOperation - 1u, &ullNew)))
                    ullPosition = ullNew;
                break;
            }
            default:
            {
                STATSTG oStat{};
                if (SUCCEEDED(poSeekable->Stat(&oStat, 0)))
                {
                    Check(oStat.cbSize == sBytes.size() || sBytes.empty());
                    delete[] oStat.pwcsName;
                }
                std::uint64_t ullNow = 0;
                Check(SUCCEEDED(poSeekable->Seek(0, 1, &ullNow)) && ullNow == ullPosition);
                break;
            }
        }
    }
    poSequential->Release();
    poSeekable->Release();
    return 0;
}
