// AutoConfigVBDS: the installed options, web links, job-accounting demand and
// finishing templates of a printer with the device status service, imported
// into the data model (replacing lists) when the current settings are updated.
#pragma once

#include "deviceinterface/vbdsattributes.h"
#include "platform/exports.h"

/// Event 21049, data-model mode 1, cache "VBDSCaps" (the processed answer).
class QDENGINE_API AutoConfigVBDS final : public VBDSAttributes
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VBDSCaps";
    static constexpr const char16_t* s_pszAttributes =
        u"installable-options-actual-col,web-link-system,web-link-support,"
        u"web-link-support-branding,job-accounting-required,finishing-template-supported";

    /// `sLanguage`: the product-text language of the queries.
    explicit AutoConfigVBDS(const CVString& sLanguage);
    ~AutoConfigVBDS() override;

    /// An answer already cleaned by `ProcessAnswer`, with every space removed
    /// within "installable-output-delivery-unit-actual"; nothing else changes.
    static std::string ProcessOptionsAnswer(std::string sAnswer);

    void UpdateCurrentSettings(FeatureServices& oServices) override;

    ByteBuffer GetAnswer();
    ByteBuffer GetCachedAnswer();

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;
    void Store(ByteBuffer oAnswer) override;

private:
    ByteBuffer m_oAnswer;        ///< under the lock
    ByteBuffer m_oCachedAnswer;  ///< under the lock
};
