// QuorinVCDs: the colour modes downloaded to a Quorin printer (its page
// "downloadedvcds.html"), which name, keep or drop the custom colour values
// "vdrv-custom-vcd-1" to "vdrv-custom-vcd-20" of "vdrv-color-output-correction"
// and of the undefined-source colour features.
#pragma once

#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"

#include <vector>

/// Event 21044, data-model mode 1, cache "VQuorinVCDs", never expiring. The
/// cache holds a 32-bit count, then per mode its name (stream form), colour
/// space and slot index (32-bit each).
class QDENGINE_API QuorinVCDs final : public ThreadedBidi
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VQuorinVCDs";
    static constexpr const char16_t* s_pszPage = u"downloadedvcds.html";

    struct ColorMode
    {
        CVString sName;
        DWORD dwColorSpace = 0;  ///< 0 CMYK, 1 RGB
        DWORD dwOrdinal = 0;     ///< 1 for the first mode read
        DWORD dwSlotIndex = 0;   ///< k of "vdrv-custom-vcd-k"; 0 when the device gave none
        bool operator==(const ColorMode&) const = default;
    };

    QuorinVCDs();
    ~QuorinVCDs() override;

    /// Quorin printers that offer "vdrv-custom-vcd-1" for colour correction.
    bool ProceedWithBidi() override;

    /// Without a device: the default names of the twenty custom values.
    void InitializeWithDefaultNames(ProductData* poProductData,
                                    ICapabilitiesIntegrator* poCapabilities);

    /// The colour modes of a page; false (nothing added) without the marker
    /// or the root. Throws the XML parser's exception for a malformed page.
    static bool ReadPage(const ByteBuffer& oPage, std::vector<ColorMode>& voModes);
    static ByteBuffer BuildCachePayload(const std::vector<ColorMode>& voModes);
    static bool ReadCachePayload(const ByteBuffer& oPayload, std::vector<ColorMode>& voModes);

    /// Names, keeps and drops the custom values by the modes' slots.
    void UpdateColorModes(const std::vector<ColorMode>& voModes);

    std::vector<ColorMode> GetDownloadedModes();
    std::vector<ColorMode> GetCachedModes();

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;

private:
    bool Download();

    std::vector<ColorMode> m_voDownloaded;  ///< under the lock
    std::vector<ColorMode> m_voCached;      ///< under the lock
    std::atomic<bool> m_bDownloaded{false};
    ICapabilitiesIntegrator* m_poDefaultsCapabilities = nullptr;
};
