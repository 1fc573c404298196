// Fuzz target of the per-job renderer data as the print-time code reads it
// back over the job's device context: the rendering side's answers to the
// item-size and item-fetch escapes (their results, the sizes they claim and
// the bytes they give) come from the input, in the order the escapes are
// made. Each item is read as a block, a number and a text; a read either
// fails with nothing or gives what the renderer answered.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// Answers every escape from the input: one byte chooses the result (0
/// fails, 1 answers -1, else the byte itself), then the size escape takes
/// four bytes of size claimed and the fetch escape two bytes of how many of
/// the following bytes it copies out. A claim is held below 16 MiB unless it
/// is one of the sizes past what an item may have (the high bit set), so that
/// runs measure the reading, not the allocation of blocks of gigabytes.
class InputRenderer final : public platform::IEscapeResponder
{
public:
    void Reset(const std::uint8_t* pb, std::size_t cb)
    {
        m_pb = pb;
        m_cb = cb;
    }

    void OnCreateContext(HDC, const DEVMODEW*) override {}
    void OnStartDoc(HDC, DWORD, const WCHAR*) override {}
    void OnPage(HDC, bool) override {}
    void OnEndDoc(HDC, bool) override {}
    void OnDeleteContext(HDC) override {}
    int OnEscape(HDC, int iCode, int, const void*, int cbOut, void* pvOut) override
    {
        const std::uint8_t uiResult = Take();
        const int iResult = uiResult == 0 ? 0 : uiResult == 1 ? -1 : uiResult;
        auto* const pbOut = static_cast<std::uint8_t*>(pvOut);
        if (iCode == VirtualizedPDevJobDataMgr::kItemSizeEscape && pbOut != nullptr && cbOut >= 4)
        {
            for (int i = 0; i < 4; ++i)
                pbOut[i] = Take();
            if ((pbOut[3] & 0x80) == 0)
                pbOut[3] = 0;
        }
        else if (iCode == VirtualizedPDevJobDataMgr::kFetchItemEscape && pbOut != nullptr &&
                 cbOut > 0)
        {
            const std::size_t cbWanted = static_cast<std::size_t>(Take()) | (Take() << 8);
            const std::size_t cbCopy = std::min({cbWanted, m_cb, static_cast<std::size_t>(cbOut)});
            std::memcpy(pbOut, m_pb, cbCopy);
            m_pb += cbCopy;
            m_cb -= cbCopy;
        }
        return iResult;
    }

private:
    std::uint8_t Take()
    {
        if (m_cb == 0)
            return 0;
        --m_cb;
        return *m_pb++;
    }

    const std::uint8_t* m_pb = nullptr;
    std::size_t m_cb = 0;
};

InputRenderer g_oRenderer;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    static const bool s_fInstalled = []
    {
        platform::SetEscapeResponder(u"Fuzz Renderer", &g_oRenderer);
        return true;
    }();
    Check(s_fInstalled);
    g_oRenderer.Reset(pbData, nSize);
    HDC hdc = platform::CreateDCW(u"Fuzz Renderer", u"Fuzz Printer", nullptr, nullptr);
    Check(hdc != nullptr);
    {
        // No capability bit of the shared path: the items come from the renderer.
        VirtualizedPDevJobDataMgr oJobData(hdc, nullptr, 0, 0);
        Check(oJobData.IsGdiPath());
        for (const std::int32_t iItem : {VirtualizedPDevJobDataMgr::kJobDataBlockItem, 11, 16})
        {
            ByteBuffer oBlock;
            if (!oJobData.GetJobDataBlock(iItem, oBlock))
                Check(oBlock.empty());
            DWORD dwValue = 7;
            if (!oJobData.GetJobDataDword(iItem, dwValue))
                Check(dwValue == 0);
            CVString sText(u"x");
            if (!oJobData.GetJobDataString(iItem, sText))
                Check(sText.IsEmpty());
        }
    }
    platform::DeleteDC(hdc);
    return 0;
}
