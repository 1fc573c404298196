// The stand-in core driver's rendering side: job items kept per device context.
#include "qdcoredrv/renderer.h"

#include "platform/core/text.h"
#include "platform/exports.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

constexpr int kStoreItem = static_cast<int>(0xF43574AAu);
constexpr int kItemSize = static_cast<int>(0xF43574ABu);
constexpr int kFetchItem = static_cast<int>(0xF43574ACu);

std::uint32_t ReadU32(const void* pv)
{
    const auto* pb = static_cast<const BYTE*>(pv);
    return static_cast<std::uint32_t>(pb[0]) | static_cast<std::uint32_t>(pb[1]) << 8 |
           static_cast<std::uint32_t>(pb[2]) << 16 | static_cast<std::uint32_t>(pb[3]) << 24;
}

std::vector<BYTE> U32Bytes(std::uint32_t u)
{
    return {static_cast<BYTE>(u), static_cast<BYTE>(u >> 8), static_cast<BYTE>(u >> 16),
            static_cast<BYTE>(u >> 24)};
}

/// The renderer of one driver: the items of each of its contexts.
class Renderer final : public platform::IEscapeResponder
{
public:
    void SetOptions(DWORD dwOptions)
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        m_dwOptions = dwOptions;
    }

    void OnCreateContext(HDC hdc, const DEVMODEW* pDevMode) override
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        auto& mItems = m_mJobs[hdc];
        mItems.clear();
        if (pDevMode != nullptr)
        {
            const auto* pb = reinterpret_cast<const BYTE*>(pDevMode);
            mItems[1].assign(pb, pb + pDevMode->dmSize + pDevMode->dmDriverExtra);
        }
    }

    void OnStartDoc(HDC hdc, DWORD dwJobId) override
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        auto& mItems = m_mJobs[hdc];
        mItems[11] = U32Bytes(0);
        mItems[16] = U32Bytes(dwJobId);
    }

    int OnEscape(HDC hdc, int iCode, int cbIn, const void* pvIn, int cbOut, void* pvOut) override
    {
        if (iCode != kStoreItem && iCode != kItemSize && iCode != kFetchItem)
            return 1;  // not the renderer's: taken
        if (pvIn == nullptr || cbIn < 4)
            return 0;
        const std::uint32_t uiItem = ReadU32(pvIn);
        std::lock_guard<std::mutex> oGuard(m_oLock);
        auto& mItems = m_mJobs[hdc];
        if (iCode == kStoreItem)
        {
            if (cbIn < 8)
                return 0;
            const std::uint32_t cbData = ReadU32(static_cast<const BYTE*>(pvIn) + 4);
            if (cbData > static_cast<std::uint32_t>(cbIn) - 8)
                return 0;
            const BYTE* pb = static_cast<const BYTE*>(pvIn) + 8;
            mItems[uiItem].assign(pb, pb + cbData);
            return 1;
        }
        if (pvOut == nullptr || cbOut < 0)
            return 0;
        const auto it = mItems.find(uiItem);
        if (iCode == kItemSize)
        {
            if (cbOut < 4)
                return 0;
            const std::vector<BYTE> vbSize =
                U32Bytes(it != mItems.end() ? static_cast<std::uint32_t>(it->second.size()) : 0);
            std::memcpy(pvOut, vbSize.data(), 4);
            return 1;
        }
        if ((m_dwOptions & QD_RENDERER_FAIL_FETCHES) != 0)
            return 0;
        auto* pbOut = static_cast<BYTE*>(pvOut);
        std::memset(pbOut, 0, static_cast<std::size_t>(cbOut));
        if (it != mItems.end())
            std::memcpy(pbOut, it->second.data(),
                        std::min(it->second.size(), static_cast<std::size_t>(cbOut)));
        return 1;
    }

    void OnDeleteContext(HDC hdc) override
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        m_mJobs.erase(hdc);
    }

private:
    std::mutex m_oLock;
    DWORD m_dwOptions = 0;
    std::map<HDC, std::map<std::uint32_t, std::vector<BYTE>>> m_mJobs;
};

/// The renderers by upper-cased driver name; never destroyed, as contexts
/// keep the renderer they were made with.
std::map<std::u16string, std::unique_ptr<Renderer>>& Renderers()
{
    static auto* s_pm = new std::map<std::u16string, std::unique_ptr<Renderer>>;
    return *s_pm;
}

std::mutex& RenderersLock()
{
    static auto* s_po = new std::mutex;
    return *s_po;
}

}  // namespace

extern "C" QD_EXPORT HRESULT QdCoreDriverInstallRenderer(const WCHAR* pszDriverName,
                                                         DWORD dwOptions)
{
    if (pszDriverName == nullptr)
        return E_POINTER;
    std::lock_guard<std::mutex> oGuard(RenderersLock());
    auto& po = Renderers()[platform::UpperCase(pszDriverName)];
    if (po == nullptr)
        po = std::make_unique<Renderer>();
    po->SetOptions(dwOptions);
    platform::SetEscapeResponder(pszDriverName, po.get());
    return S_OK;
}

extern "C" QD_EXPORT HRESULT QdCoreDriverRemoveRenderer(const WCHAR* pszDriverName)
{
    if (pszDriverName == nullptr)
        return E_POINTER;
    platform::SetEscapeResponder(pszDriverName, nullptr);
    return S_OK;
}
