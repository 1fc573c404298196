// DevCapInterface: the device-capabilities file of the product data (product
// data file 10), loaded when the object starts; it never asks the device.
#pragma once

#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// A device-data object apart from the data model whose `Initialize` loads
/// the file and goes no further. A file that cannot be loaded leaves the
/// content empty.
class QDENGINE_API DevCapInterface final : public ThreadedBidi
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VDevCapInterface";

    DevCapInterface();
    ~DevCapInterface() override;

    /// Loads the file; false, so that no download starts.
    bool ProceedWithBidi() override;

    const ByteBuffer& GetFileContent() const { return m_oFileContent; }
    const CVString& GetFilePath() const { return m_sFilePath; }

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override { return nullptr; }
    bool UpdateDataModelWithBidiInfo() override { return false; }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer&) override { return false; }

private:
    ByteBuffer m_oFileContent;
    ByteBuffer m_oUnused;
    CVString m_sFilePath;
};
