// DeviceCapabilitiesVBDS: the colour-adjustment capabilities of a printer
// with the device status service (adjustment sets, the handling of undefined
// gray, RGB, CMYK and spot-colour sources and the rendering intents per
// object type), merged into the data model while the sources integrate.
#pragma once

#include "deviceinterface/vbdsattributes.h"
#include "platform/exports.h"

#include <memory>
#include <vector>

/// Event 21050, data-model mode 1, cache "VBDSDevCaps": for each non-empty
/// answer its length (32-bit little-endian) and bytes, then a 32-bit 0.
/// Every answer downloaded is kept for the life of the object and imported
/// again by each update.
class QDENGINE_API DeviceCapabilitiesVBDS final : public VBDSAttributes
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VBDSDevCaps";
    static constexpr const char16_t* s_pszAttributes =
        u"color-adjustment-set-supported,undefined-source-gray-text-supported,"
        u"undefined-source-gray-graphics-supported,undefined-source-gray-images-supported,"
        u"undefined-source-rgb-text-supported,undefined-source-rgb-graphics-supported,"
        u"undefined-source-rgb-images-supported,undefined-source-cmyk-text-supported,"
        u"undefined-source-cmyk-graphics-supported,undefined-source-cmyk-images-supported,"
        u"undefined-spot-color-text-supported,undefined-spot-color-graphics-supported,"
        u"undefined-spot-color-images-supported,rendering-intent-text-supported,"
        u"rendering-intent-graphics-supported,rendering-intent-images-supported";

    using Answers = std::vector<std::shared_ptr<ByteBuffer>>;

    /// `sLanguage`: the product-text language of the queries.
    explicit DeviceCapabilitiesVBDS(const CVString& sLanguage);
    ~DeviceCapabilitiesVBDS() override;

    /// False also for the printers whose product code the product data list
    /// under "NOCOLORCAPABILITIESPRODUCTS" (`DeviceInterface::ProductCodes`).
    bool ProceedWithBidi() override;

    /// The cache payload of the answers, and its reader: entries up to a zero
    /// length, a length the rest cannot hold, or fewer than 4 bytes left.
    static ByteBuffer BuildCachePayload(const Answers& voAnswers);
    static Answers ReadCachePayload(const ByteBuffer& oPayload);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;

    Answers GetAnswers();
    Answers GetCachedAnswers();

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;
    void Store(ByteBuffer oAnswer) override;

private:
    Answers m_voAnswers;        ///< under the lock
    Answers m_voCachedAnswers;  ///< under the lock
    FeatureServices* m_poServices = nullptr;
};
